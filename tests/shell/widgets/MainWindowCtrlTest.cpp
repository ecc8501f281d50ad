// The main window on the offscreen platform: its toolbar with the server switch, the page switching
// rules, files handed to the Convert page, address events (also while a modal is up) and the page
// menu routing.

#include "MainWindowCtrl.h"
#include "FSTabIndicator.h"

#include "AFSwitchControl.h"
#include "AddToTaskAnimationWnd.h"
#include "AppPaths.h"
#include "CameraDeviceManager.h"
#include "ConvertTestSupport.h"
#include "ConvertViewCtrl.h"
#include "DeviceConnectBubble.h"
#include "DeviceMediaLoadWndCtrl.h"
#include "DeviceMediaTableViewCtrl.h"
#include "DownloadViewCtrl.h"
#include "DownloadedItem.h"
#include "DownloadingViewCtr.h"
#include "FakeDeviceFramework.h"
#include "FeedBack.h"
#include "GaCollectManager.h"
#include "KeyedArchiver.h"
#include "MAAttachedWindow.h"
#include "MGHoverButton.h"
#include "MGPopupButton.h"
#include "MainWindowNotifications.h"
#include "MediaItemViewCtr.h"
#include "MenuItemView.h"
#include "NotificationCenter.h"
#include "QelDeviceHub.h"
#include "SlicesManager.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "TimeSchedulerModel.h"
#include "TimeSchedulerViewCtrl.h"
#include "TimingAlertWnd.h"
#include "ToolBoxItemView.h"
#include "ToolBoxViewCtrl.h"
#include "TransferViewCtrl.h"
#include "UIManager.h"
#include "UserDefaults.h"
#include "VolumeSource.h"
#include "WidgetHelpers.h"
#include "ZQMobileDeviceDataSource.h"
#include "ZQToolBar.h"
#include "ZQToolBarItem.h"

#include <QCursor>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace ConvertTestSupport;
using namespace Qt::StringLiterals;

namespace {

QStringList labels(const ZQToolBar &bar)
{
    QStringList result;
    for (ZQToolBarItem *item : bar.allBarItem())
        result << item->label();
    return result;
}

QVariant record(const QString &path)
{
    auto item = std::make_shared<DownloadedItem>();
    item->setFilePath(path);
    return keyedObjectVariant(item);
}

// "drelvo://" followed by the Base64 of the request's fields.
QString schemeRequest(const QString &fields)
{
    return u"drelvo://"_s + QString::fromLatin1(fields.toUtf8().toBase64());
}

// Carries one page menu action.
class UploadTarget : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void clickUploadingToYouTube() { }
};

class MainWindow : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        loader = new FakeMediaLoader;
        ZQMediaLoader::setDefaultMediaLoader(std::unique_ptr<ZQMediaLoader>(loader));
    }
    void TearDown() override
    {
        ctrl.reset();
        ConvertFixture::TearDown();
    }

    MainWindowCtrl &make(bool serverSwitchOn)
    {
        ctrl = std::make_unique<MainWindowCtrl>(serverSwitchOn);
        return *ctrl;
    }
    QMainWindow &shown(MainWindowCtrl &main)
    {
        main.window()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.window()));
        return *main.window();
    }
    void clickItem(MainWindowCtrl &main, int tag)
    {
        ZQToolBar *bar = main.mainToolBar();
        ZQToolBarItem *item = bar->toolBarItemWithTag(tag);
        ASSERT_NE(item, nullptr);
        bar->repaint(); // frames come from the last painting
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->getItemFrame(item).center().toPoint());
    }
    // An empty file the fake loader answers for as a clip of that length.
    QString media(const QString &name, double length = 2.0)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        loader->setItems(path, {FakeMediaLoader::makeItem(path, length)});
        return path;
    }
    QStringList waiting(MainWindowCtrl &main) const
    {
        return main.downloadCtrl() ? main.downloadCtrl()->downloadingViewCtr()->waitingTexts() : QStringList();
    }

    QTemporaryDir folder;
    FakeMediaLoader *loader = nullptr;
    std::unique_ptr<MainWindowCtrl> ctrl;
};

} // namespace

TEST_F(MainWindow, ToolbarShowsDownloadOnlyWhileTheServerSwitchIsOff)
{
    UIManager::reloadConfigs(); // the built skin, for the items' pictures
    const auto unload = qScopeGuard([] { SlicesManager::defaultManager().removeAllConfigs(); });
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        MainWindowCtrl &main = make(on);
        QMainWindow *window = main.window();
        EXPECT_EQ(window, WidgetHelpers::applicationMainWindow());
        EXPECT_EQ(main.allowDownload(), !on);
        const QStringList expected = on ? QStringList {u"Convert"_s, u"Transfer"_s, u"Toolbox"_s}
                                        : QStringList {u"Convert"_s, u"Download"_s, u"Transfer"_s, u"Toolbox"_s};
        EXPECT_EQ(labels(*main.mainToolBar()), expected);
        // Every item has its pictures; one without sits out of line with the others.
        for (ZQToolBarItem *item : main.mainToolBar()->allBarItem()) {
            SCOPED_TRACE(item->label().toStdString());
            EXPECT_FALSE(item->image().isNull());
            EXPECT_FALSE(item->selectedImage().isNull());
            EXPECT_FALSE(item->alternateImage().isNull());
        }
        // English: items 68 wide, 26 apart, the bar centred in the window.
        shown(main);
        const int width = on ? 256 : 350;
        EXPECT_EQ(main.mainToolBar()->width(), width);
        EXPECT_NEAR(main.mainToolBar()->x(), (main.window()->width() - width) / 2.0, 1.0);
        // The start-up sequence showed Convert and made (but did not show) the Toolbox page, and the
        // Download page whose queue resumes unfinished downloads without being shown.
        EXPECT_EQ(main.currentScene(), main.convertCtrl());
        EXPECT_NE(main.toolboxCtrl(), nullptr);
        EXPECT_EQ(main.downloadCtrl() != nullptr, !on);
        EXPECT_EQ(main.contentView(), main.convertCtrl());
        EXPECT_EQ(main.mainToolBar()->selectedItem()->tag(), 0);
        EXPECT_FALSE(main.isHasTask());
        EXPECT_FALSE(main.isScreenRecording());
    }
}

TEST_F(MainWindow, ServerSwitchLaterTakesDownloadAwayAndBack)
{
    MainWindowCtrl &main = make(false);
    shown(main);
    main.gotoDownloadView();
    ASSERT_EQ(main.currentScene(), main.downloadCtrl());

    main.gotoToolboxView(false); // made, not shown
    main.setServerSwitchState(true);
    EXPECT_TRUE(main.toolboxCtrl()->riskSwitchState()) << "the Toolbox page follows the switch";
    EXPECT_EQ(labels(*main.mainToolBar()), (QStringList {u"Convert"_s, u"Transfer"_s, u"Toolbox"_s}));
    EXPECT_EQ(main.mainToolBar()->width(), 256);
    EXPECT_NEAR(main.mainToolBar()->x(), (main.window()->width() - 256) / 2.0, 1.0);
    // The Download page gave way to Convert.
    EXPECT_EQ(main.currentScene(), main.convertCtrl());
    EXPECT_EQ(main.mainToolBar()->selectedItem()->tag(), 0);

    main.setServerSwitchState(false);
    EXPECT_FALSE(main.toolboxCtrl()->riskSwitchState());
    EXPECT_EQ(labels(*main.mainToolBar()), (QStringList {u"Convert"_s, u"Download"_s, u"Transfer"_s, u"Toolbox"_s}));
    EXPECT_EQ(main.mainToolBar()->width(), 350);
    EXPECT_EQ(main.mainToolBar()->selectedItem()->tag(), 0);
}

TEST_F(MainWindow, PagesAreMadeOnceAndKeepTheirState)
{
    MainWindowCtrl &main = make(false);
    shown(main);
    ConvertViewCtrl *convert = main.convertCtrl();
    const QString a = media(u"a.mp4"_s, 2.0);

    clickItem(main, 1);
    DownloadViewCtrl *download = main.downloadCtrl();
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(main.currentScene(), download);
    EXPECT_EQ(main.contentView(), download);
    download->changeToDownloadingView();
    download->downloadingViewCtr()->addMediaDownloadTask(u"https://example.org/v"_s, {});

    // Files queued while the Convert page is away load when it is shown again.
    convert->addFilesFromOtherModel({a});
    clickItem(main, 0);
    EXPECT_EQ(main.currentScene(), convert);
    ASSERT_TRUE(waitFor([&] { return titles(convert->convertingList()).size() == 1; }, 10000));

    // Back on the Download page: the same page, still on its running list with its request.
    main.gotoDownloadView();
    EXPECT_EQ(main.downloadCtrl(), download);
    EXPECT_TRUE(download->isShowingDownloadingView());
    EXPECT_EQ(waiting(main), QStringList {u"Waiting: https://example.org/v"_s});
    EXPECT_EQ(main.convertCtrl(), convert);

    // The selected Convert item's action shows the page again, and queued files load again.
    main.gotoConvertView();
    const QString b = media(u"b.mp4"_s, 2.0);
    convert->addFilesFromOtherModel({b});
    main.toolBarItemChanged(main.mainToolBar()->toolBarItemWithTag(0));
    ASSERT_TRUE(waitFor([&] { return titles(convert->convertingList()).size() == 2; }, 10000));

    // Burn and Edit have no page; making the Toolbox page does not show it.
    main.gotoToolboxView(false);
    EXPECT_EQ(main.currentScene(), convert);
    main.gotoBurnView();
    main.gotoEditView(true);
    EXPECT_EQ(main.currentScene(), convert);

    // The Toolbox item shows the tiles; opening a tool is a usage event for the analytics client.
    clickItem(main, 4);
    EXPECT_EQ(main.currentScene(), main.toolboxCtrl());
    EXPECT_EQ(main.contentView(), main.toolboxCtrl());
    EXPECT_EQ(main.mainToolBar()->selectedItem()->tag(), 4);
    ASSERT_FALSE(main.toolboxCtrl()->toolboxItem(1)->isHidden());
    EXPECT_TRUE(main.toolboxCtrl()->toolboxItem(1)->isVisibleTo(main.window()));
    ToolBoxViewCtrl::Hooks hooks;
    hooks.runModal = [](QDialog &) { return 0; };
    hooks.remind = [](QWidget *, const QString &, const QString &) {};
    main.toolboxCtrl()->setHooks(hooks);
    GaCollectManager &analytics = GaCollectManager::shareNewGaCollectManager();
    const qsizetype before = analytics.pendingCount();
    main.toolboxCtrl()->toolItemNofityHandle({{ToolBoxViewCtrl::kToolbarItemTypeKey, 1}}, main.toolboxCtrl());
    EXPECT_NE(analytics.pendingCount(), before);
    clickItem(main, 0);
    EXPECT_EQ(main.currentScene(), convert);
}

TEST_F(MainWindow, BodyTakesAViewFromAnotherThreadOnTheMainThread)
{
    MainWindowCtrl &main = make(false);
    shown(main);
    QWidget page;
    std::thread worker([&] { main.addSubviewToBodyView(&page); });
    worker.join();
    EXPECT_EQ(main.contentView(), main.convertCtrl());
    ASSERT_TRUE(waitFor([&] { return main.contentView() == &page; }, 2000));
    // Out of the body again before it goes.
    main.gotoConvertView();
    page.setParent(nullptr);
}

TEST_F(MainWindow, ThemeChangeReskinsTheWindow)
{
    MainWindowCtrl &main = make(false);
    shown(main);
    main.clickFeedback();
    ASSERT_NE(main.feedback(), nullptr);
    EXPECT_TRUE(main.feedback()->productLogPaths().contains(AppPaths::logsFolder()));
    main.feedback()->close();

    const auto before = main.titleLabel()->palette().color(QPalette::WindowText);
    ThemeManager::share().setTheme(ThemeManager::lightTheme());
    ASSERT_TRUE(waitFor([&] { return ThemeManager::share().theme() == ThemeManager::lightTheme(); }, 2000));
    const QColor after = main.titleLabel()->palette().color(QPalette::WindowText);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, QColor(ThemeColor::commonTextColor()));
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    ASSERT_TRUE(waitFor([&] { return ThemeManager::share().theme() == ThemeManager::darkTheme(); }, 2000));
}

TEST_F(MainWindow, ConvertLeadsBackFromAPageWithoutAnItem)
{
    // With the switch on an address still shows the Download page, which has no item then; the
    // Convert item must still lead back.
    MainWindowCtrl &main = make(true);
    shown(main);
    main.handleGetURLEvent(u"https://example.org/watch?v=1"_s);
    ASSERT_EQ(main.currentScene(), main.downloadCtrl());
    clickItem(main, 0);
    EXPECT_EQ(main.currentScene(), main.convertCtrl());

    main.gotoTransferView();
    ASSERT_EQ(main.currentScene(), main.transferCtrl());
    clickItem(main, 0);
    EXPECT_EQ(main.currentScene(), main.convertCtrl());
}

TEST_F(MainWindow, TheTabBarFollowsThePageHoweverItIsShown)
{
    MainWindowCtrl &main = make(false);
    shown(main);
    // The bar slides there (0.2 s); a busy machine may take much longer to run the animation.
    const auto barUnder = [&](int tag) {
        return waitFor(
            [&] {
                const QRectF item = main.toolBarItemFrame(tag);
                const QRect bar = main.tabIndicator()->indicatorView()->geometry();
                return qAbs(bar.x() - int(item.x())) <= 1 && qAbs(bar.width() - int(item.width())) <= 1;
            },
            10000);
    };
    main.handleGetURLEvent(u"https://example.org/watch?v=1"_s);
    EXPECT_TRUE(barUnder(1));
    main.openFiles({}); // files from another start show the Convert page
    EXPECT_TRUE(barUnder(0));
}

TEST_F(MainWindow, ThePageTabsAreAStopInTheTabChainAndKeysSwitchPages)
{
    MainWindowCtrl &main = make(false);
    QMainWindow &window = shown(main);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ZQToolBar *bar = main.mainToolBar();
    const auto pageTag = [&] {
        QObject *scene = main.currentScene();
        if (scene && scene == main.downloadCtrl())
            return 1;
        if (scene && scene == main.transferCtrl())
            return 3;
        if (scene && scene == main.toolboxCtrl())
            return 4;
        return scene && scene == main.convertCtrl() ? 0 : -1;
    };
    const auto tabFrom = [&](Qt::Key key) {
        QWidget *from = QApplication::focusWidget();
        QTest::keyClick(from ? from : &window, key);
    };
    // Tab, and Shift+Tab the other way round, come to the page tabs.
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        window.setFocus();
        bool reached = false;
        for (int i = 0; i < 100 && !reached; ++i) {
            tabFrom(key);
            reached = bar->hasFocus();
        }
        ASSERT_TRUE(reached) << "key " << key;
    }
    ASSERT_EQ(main.currentScene(), main.convertCtrl());
    // The selected tab shows the focus mark, and none once the focus has moved on.
    bar->repaint();
    const QImage focused = bar->grab().toImage();

    // The arrows go from tab to tab, Home and End to the ends, as on a tab bar; the page follows.
    const struct
    {
        Qt::Key key;
        int tag;
    } arrows[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 3}, {Qt::Key_Left, 1}, {Qt::Key_End, 4},
                  {Qt::Key_Right, 4}, {Qt::Key_Home, 0},  {Qt::Key_Left, 0}, {Qt::Key_Right, 1}};
    for (const auto &arrow : arrows) {
        QTest::keyClick(bar, arrow.key);
        EXPECT_EQ(pageTag(), arrow.tag) << "key " << arrow.key;
        EXPECT_EQ(bar->selectedItem()->tag(), arrow.tag) << "key " << arrow.key;
        EXPECT_TRUE(bar->hasFocus());
    }
    QTest::keyClick(bar, Qt::Key_Home);
    tabFrom(Qt::Key_Tab);
    ASSERT_FALSE(bar->hasFocus());
    EXPECT_NE(bar->grab().toImage(), focused);

    // From anywhere in the window, Ctrl+Tab and Ctrl+Page Down go to the next page, Ctrl+Shift+Tab
    // and Ctrl+Page Up to the previous one, round the ends.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int tag;
    } shortcuts[]
        = {{Qt::Key_Tab, Qt::ControlModifier, 1},      {Qt::Key_PageDown, Qt::ControlModifier, 3},
           {Qt::Key_PageDown, Qt::ControlModifier, 4}, {Qt::Key_Tab, Qt::ControlModifier, 0},
           {Qt::Key_PageUp, Qt::ControlModifier, 4},   {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 3}};
    for (const auto &shortcut : shortcuts) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, shortcut.key, shortcut.modifiers);
        EXPECT_EQ(pageTag(), shortcut.tag) << "key " << shortcut.key;
    }
}

TEST_F(MainWindow, EveryToolboxTileCanBeReachedInTheSmallestWindow)
{
    // The window made small first and the Toolbox shown then, and the other way round.
    for (const bool shrinkFirst : {true, false}) {
        MainWindowCtrl &main = make(false);
        QMainWindow &window = shown(main);
        const QSize smallest = window.minimumSize();
        ASSERT_FALSE(smallest.isEmpty());
        if (shrinkFirst)
            window.resize(smallest);
        clickItem(main, 4);
        ASSERT_EQ(main.currentScene(), main.toolboxCtrl());
        if (!shrinkFirst)
            window.resize(smallest);
        ASSERT_TRUE(waitFor([&] { return window.size() == smallest; }, 10000));
        QApplication::processEvents();
        ToolBoxViewCtrl *page = main.toolboxCtrl();
        QScrollArea *area = page->scrollArea();
        const QRect inWindow(QPoint(0, 0), window.size());
        const QRect viewport(area->viewport()->mapTo(&window, QPoint(0, 0)), area->viewport()->size());
        // The area is on show in the window, under the page header.
        EXPECT_TRUE(inWindow.contains(viewport)) << shrinkFirst;
        EXPECT_GE(viewport.top(), main.mainToolBar()->mapTo(&window, QPoint(0, main.mainToolBar()->height())).y());
        for (int type = 0; type < ToolBoxViewCtrl::kTileCount; ++type) {
            ToolBoxItemView *tile = page->toolboxItem(type);
            if (tile->isHidden())
                continue;
            area->ensureWidgetVisible(tile, 0, 0);
            const QRect frame(tile->mapTo(&window, QPoint(0, 0)), tile->size());
            EXPECT_TRUE(viewport.contains(frame)) << "tile " << type << (shrinkFirst ? " shrunk first" : "");
        }
        // So are the headings.
        for (QLabel *heading : page->findChildren<QLabel *>()) {
            if (heading->isHidden())
                continue;
            area->ensureWidgetVisible(heading, 0, 0);
            const QRect frame(heading->mapTo(&window, QPoint(0, 0)), heading->size());
            EXPECT_TRUE(viewport.contains(frame)) << heading->text().toStdString();
        }
        ctrl.reset();
    }
}

TEST_F(MainWindow, FilesHandedToConvertWaitUntilThePageShows)
{
    MainWindowCtrl &main = make(false);
    shown(main);
    main.gotoDownloadView();
    const QString a = media(u"first.mp4"_s), b = media(u"second.mkv"_s, 3.0);

    NotificationCenter::defaultCenter().post(
        MainWindowNotifications::AddToConverterNotification, nullptr,
        {{MainWindowNotifications::itemsKey, QVariantList {record(a), record(b)}}});
    // The page on show stays, a picture flies toward Convert, nothing is loaded yet.
    EXPECT_EQ(main.currentScene(), main.downloadCtrl());
    ASSERT_NE(main.animationWindow(), nullptr);
    EXPECT_EQ(main.animationWindow()->layers().size(), 1u);
    // It flies inside the main window, over the whole of it: a translucent window of its own over the
    // screen shows black for the whole flight where no compositing manager runs.
    EXPECT_FALSE(main.animationWindow()->isWindow());
    EXPECT_EQ(main.animationWindow()->window(), main.window());
    EXPECT_EQ(main.animationWindow()->geometry(), main.window()->rect());
    EXPECT_TRUE(main.animationWindow()->isVisible());
    QTest::qWait(50);
    EXPECT_TRUE(titles(main.convertCtrl()->convertingList()).isEmpty());

    main.gotoConvertView();
    ASSERT_TRUE(waitFor([&] { return titles(main.convertCtrl()->convertingList()).size() == 2; }, 10000));
    EXPECT_EQ(titles(main.convertCtrl()->convertingList()), (QStringList {u"first"_s, u"second"_s}));

    // To the Transfer page: the records whole, each once; the page is made but not shown. Each post
    // flies a picture (the first flight may have landed by now on a busy machine).
    const QVariant c = record(u"/media/c.mp4"_s);
    const auto flying = main.animationWindow()->layers().size();
    for (int i = 0; i < 2; ++i)
        NotificationCenter::defaultCenter().post(MainWindowNotifications::AddToTransferNotification, nullptr,
                                                 {{MainWindowNotifications::itemsKey, QVariantList {c}}});
    ASSERT_NE(main.transferCtrl(), nullptr);
    EXPECT_EQ(main.transferCtrl()->waitingItems().size(), 1);
    EXPECT_EQ(main.currentScene(), main.convertCtrl());
    EXPECT_EQ(main.animationWindow()->layers().size(), flying + 2);
}

// What becomes of files sent to the Transfer page is said by the control that sent them, where the user
// looks, not under the toolbar over the header of the page on show.
TEST_F(MainWindow, TheTransferNoticeShowsByTheControlThatSentTheFiles)
{
    MainWindowCtrl &main = make(false);
    QMainWindow &window = shown(main);
    main.gotoDownloadView();
    const auto send = [](const QString &path) {
        NotificationCenter::defaultCenter().post(MainWindowNotifications::AddToTransferNotification, nullptr,
                                                 {{MainWindowNotifications::itemsKey, QVariantList {record(path)}}});
    };
    const auto arrowPoint = [&] {
        auto *bubble = qobject_cast<MAAttachedWindow *>(main.deviceBubble()->tipLabel()->window());
        return bubble ? bubble->point() : QPoint(-1, -1);
    };
    // Clicked: the pointer is on the control.
    const QPoint pressed(window.width() / 2, window.height() - 80);
    QCursor::setPos(window.mapToGlobal(pressed));
    send(u"/media/clicked.mp4"_s);
    ASSERT_TRUE(main.deviceBubble()->isShown());
    EXPECT_EQ(arrowPoint(), pressed);
    main.deviceBubble()->hiddenTipsWindow();

    // Pressed from the keyboard, the pointer elsewhere: below the focused control.
    QCursor::setPos(window.mapToGlobal(QPoint(-200, -200)));
    QWidget *control = main.downloadCtrl()->oneConverterSwitch();
    control->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), control);
    send(u"/media/typed.mp4"_s);
    ASSERT_TRUE(main.deviceBubble()->isShown());
    EXPECT_EQ(arrowPoint(), control->mapTo(&window, QPoint(control->width() / 2, control->height())));
}

TEST_F(MainWindow, RequestBeforeTheWindowMakesThePageQuietly)
{
    MainWindowCtrl &main = make(false);
    const QString a = media(u"early.mp4"_s, 2.0);
    NotificationCenter::defaultCenter().post(MainWindowNotifications::AddToConverterNotification, nullptr,
                                             {{MainWindowNotifications::itemsKey, QVariantList {record(a)}}});
    ASSERT_NE(main.convertCtrl(), nullptr);
    EXPECT_FALSE(main.isWindowLoaded());
    // The start-up sequence shows the Convert page, which loads what waited.
    shown(main);
    ASSERT_TRUE(waitFor([&] { return titles(main.convertCtrl()->convertingList()).size() == 1; }, 10000));
}

TEST_F(MainWindow, AddressEventsReachTheDownloadList)
{
    MainWindowCtrl &main = make(false);
    shown(main);
    // The events are stamped by a clock the test moves: each is handled before the next is given, and
    // on a busy machine handling one can take longer than the second a repeat is measured in.
    double now = 10.0;
    main.setURLEventClock([&now] { return now; });
    main.handleGetURLEvent(schemeRequest(u"pageUrl=https://example.org/a-ZQ-GUES-resolution=MP3"_s));
    EXPECT_EQ(main.currentScene(), main.downloadCtrl());
    EXPECT_TRUE(main.downloadCtrl()->isShowingDownloadingView());
    EXPECT_EQ(waiting(main), QStringList {u"Waiting: https://example.org/a"_s});
    EXPECT_EQ(main.downloadCtrl()->downloadingViewCtr()->waitingParams().value(0).value(u"Contents"_s), 4);

    // Addresses given together (on one command line, say) are each a download; the same address again
    // within a second is the same event again.
    main.gotoConvertView();
    for (const char *address : {"https://example.org/b", "https://example.org/c", "https://example.org/d",
                                "https://example.org/c", "https://example.org/b"})
        main.handleGetURLEvent(QString::fromLatin1(address));
    EXPECT_EQ(waiting(main),
              (QStringList {u"Waiting: https://example.org/a"_s, u"Waiting: https://example.org/b"_s,
                            u"Waiting: https://example.org/c"_s, u"Waiting: https://example.org/d"_s}));
    // An address without a page still shows the page.
    main.gotoConvertView();
    main.handleGetURLEvent(schemeRequest(u"title=nothing"_s));
    EXPECT_EQ(main.currentScene(), main.downloadCtrl());
    EXPECT_EQ(waiting(main).size(), 4);
    // A second after its taking, the same address is a download of its own.
    now += 1.0;
    main.handleGetURLEvent(u"https://example.org/b"_s);
    EXPECT_EQ(waiting(main).size(), 5);
    EXPECT_EQ(waiting(main).value(4), u"Waiting: https://example.org/b"_s);
}

TEST_F(MainWindow, AddressEventsWaitWhileAModalIsUp)
{
    MainWindowCtrl &main = make(false);
    QMainWindow &window = shown(main);
    const QString first = schemeRequest(u"pageUrl=https://example.org/1"_s);
    const QString second = schemeRequest(u"pageUrl=https://example.org/2"_s);

    struct Case
    {
        const char *what;
        Qt::WindowModality modality;
        bool parented;
    };
    const Case cases[] = {
        {"a sheet on the main window", Qt::WindowModal, true},
        {"a modal window", Qt::ApplicationModal, false},
    };
    int expected = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        main.gotoConvertView();
        QDialog dialog(c.parented ? &window : nullptr);
        dialog.setWindowModality(c.modality);
        dialog.resize(300, 120);
        dialog.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(main.hasAttachedSheet(), c.parented);

        main.handleGetURLEvent(first);
        main.handleGetURLEvent(second);
        QTest::qWait(50);
        EXPECT_EQ(main.pendingURLEventCount(), 2);
        EXPECT_EQ(main.currentScene(), main.convertCtrl());
        EXPECT_EQ(waiting(main).size(), expected);

        dialog.close();
        ASSERT_TRUE(waitFor([&] { return main.pendingURLEventCount() == 0; }, 5000));
        expected += 2;
        ASSERT_EQ(waiting(main).size(), expected);
        // In the order they came.
        EXPECT_EQ(waiting(main).mid(expected - 2),
                  (QStringList {u"Waiting: https://example.org/1"_s, u"Waiting: https://example.org/2"_s}));
        EXPECT_EQ(main.currentScene(), main.downloadCtrl());
    }
}

TEST_F(MainWindow, SheetsHangUnderTheToolbar)
{
    MainWindowCtrl &main = make(false);
    QMainWindow &window = shown(main);
    QDialog sheet(&window);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.resize(300, 120);
    sheet.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // Its top at the tab line, over the top of the page.
    const QWidget *page = main.contentView();
    const int pageTop = page->mapToGlobal(QPoint(0, 0)).y();
    EXPECT_EQ(sheet.y(), pageTop - 2);
    sheet.close();
}

TEST_F(MainWindow, PageMenuActionsGoToThePagesTarget)
{
    MainWindowCtrl &main = make(false);
    QMainWindow &window = shown(main);
    const QString upload = u"clickUploadingToYouTube:"_s;
    // The conversion list answers the upload actions; with no rows they are disabled.
    EXPECT_EQ(main.forwardingTargetForSelector(upload), &main.convertCtrl()->convertingList());
    EXPECT_FALSE(main.validateMenuItem(upload));

    UploadTarget target;
    main.setMenuTargetResolver(
        [&](QObject *scene) { return scene == main.convertCtrl() ? static_cast<QObject *>(&target) : nullptr; });
    EXPECT_EQ(main.forwardingTargetForSelector(upload), &target);
    EXPECT_TRUE(main.validateMenuItem(upload));
    EXPECT_EQ(main.forwardingTargetForSelector(u"clickUploadingToVimeo:"_s), nullptr);

    QDialog sheet(&window);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_FALSE(main.validateMenuItem(upload));
    sheet.close();
    EXPECT_TRUE(main.validateMenuItem(upload));

    // Another page on show has no target.
    main.gotoDownloadView();
    EXPECT_EQ(main.forwardingTargetForSelector(upload), nullptr);
    EXPECT_FALSE(main.validateMenuItem(upload));

    // The Download page's list answers its queue commands; an empty queue offers none.
    main.setMenuTargetResolver({});
    const QString deleteAll = u"clickDeleteAllMenuItem:"_s;
    EXPECT_EQ(main.forwardingTargetForSelector(deleteAll),
              static_cast<QObject *>(main.downloadCtrl()->downloadingViewCtr()));
    EXPECT_FALSE(main.validateMenuItem(deleteAll));
    EXPECT_EQ(main.forwardingTargetForSelector(upload), nullptr);
}

TEST_F(MainWindow, OpenFilesAndTitle)
{
    MainWindowCtrl &main = make(false);
    const QString a = media(u"opened.mp4"_s, 2.0);
    main.window();
    main.gotoDownloadView();
    main.openFiles({a});
    EXPECT_EQ(main.currentScene(), main.convertCtrl());
    ASSERT_TRUE(waitFor([&] { return titles(main.convertCtrl()->convertingList()).size() == 1; }, 10000));

    main.raiseWindow();
    EXPECT_TRUE(main.window()->isVisible());
    main.setWindowTitle(u"Vantiqa Pro"_s);
    main.setWindowTitle(QString());
    EXPECT_EQ(main.windowTitle(), u"Vantiqa Pro"_s);
    EXPECT_EQ(main.window()->windowTitle(), u"Vantiqa Pro"_s);
}

TEST_F(MainWindow, MediaBrowserTogglesAndFeedsThePageOnShow)
{
    MainWindowCtrl &main = make(false);
    shown(main);
    ASSERT_NE(main.mediaBrowserWindow(), nullptr);
    EXPECT_FALSE(main.mediaBrowserWindow()->isVisible());
    // The offscreen screen is narrower than both windows side by side: the browser waits at its right
    // edge, hidden until asked for.
    const QRect visible = main.window()->screen()->availableGeometry();
    ASSERT_LT(visible.width(), main.window()->width() + 370);
    EXPECT_EQ(main.mediaBrowserWindow()->x(), visible.x() + visible.width() - 320);
    EXPECT_TRUE(UserDefaults::standard().boolForKey(u"com.hidden.window.mediabrowser.app"_s));
    QTest::mouseClick(main.mediaBrowserButton(), Qt::LeftButton);
    EXPECT_TRUE(main.isMediaBrowserShown());
    EXPECT_TRUE(main.mediaBrowserWindow()->isVisible());
    // Its close box fades it out; the window is kept.
    main.mediaBrowserWindow()->close();
    EXPECT_FALSE(main.isMediaBrowserShown());
    ASSERT_TRUE(waitFor([&] { return !main.mediaBrowserWindow()->isVisible(); }, 2000));
    EXPECT_NE(main.mediaBrowserWindow(), nullptr);

    const QString a = media(u"browsed.mp4"_s, 2.0);
    const QString b = media(u"browsed2.mp4"_s, 1.0);
    // Loaded on the Convert page; from a page without a list of its own (Toolbox, Download) the Convert
    // page comes forward and takes them, rather than the files being dropped without a word.
    main.gotoConvertView();
    main.importMediasFromMediaBrowers({{a, u"Browsed"_s}});
    ASSERT_TRUE(waitFor([&] { return titles(main.convertCtrl()->convertingList()).size() == 1; }, 10000));
    main.gotoToolboxView(true);
    main.importMediasFromMediaBrowers({{b, u"Browsed"_s}});
    EXPECT_EQ(main.currentScene(), main.convertCtrl());
    ASSERT_TRUE(waitFor([&] { return titles(main.convertCtrl()->convertingList()).size() == 2; }, 10000));
    main.gotoDownloadView();
    main.importMediasFromMediaBrowers({{media(u"browsed3.mp4"_s, 1.0), u"Browsed"_s}});
    EXPECT_EQ(main.currentScene(), main.convertCtrl());
    ASSERT_TRUE(waitFor([&] { return titles(main.convertCtrl()->convertingList()).size() == 3; }, 10000));
}

// --- The after-tasks action ---------------------------------------------------------------------------

namespace {

class AfterTasks : public MainWindow
{
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        TimeSchedulerModel::resetForTesting();
        MainWindowCtrl &main = make(false);
        shown(main);
        main.setTimingCountdown(3, 20);
        main.setQuitHandler([this] { ++quits; });
        main.setProblemReporter([this](const QString &problem) { problems << problem; });
    }
    void TearDown() override
    {
        MainWindow::TearDown();
        TimeSchedulerModel::resetForTesting();
    }
    // A choice made as the user makes it: the Convert page's button opens the menu, an item is clicked.
    void choose(qint64 code)
    {
        ctrl->convertCtrl()->timeScheduleButton().click();
        ASSERT_TRUE(ctrl->timeSchedulerViewCtrl()->isMenuShown());
        MenuItemView *item = ctrl->timeSchedulerViewCtrl()->menuItem(code);
        QTest::mouseClick(item, Qt::LeftButton, {}, item->rect().center());
        ASSERT_EQ(TimeSchedulerModel::share().timeMode(), code);
        // A choice closes the menu.
        EXPECT_FALSE(ctrl->timeSchedulerViewCtrl()->isMenuShown());
    }
    static void endOfTasks()
    {
        NotificationCenter::defaultCenter().post(MainWindowNotifications::TimeForScheduledTask);
    }
    int fired() const { return power->powerOffCalls + power->suspendCalls + quits; }
    bool counting() const { return ctrl->timingAlertWnd() && ctrl->timingAlertWnd()->isVisible(); }

    int quits = 0;
    QStringList problems;
};

} // namespace

TEST_F(AfterTasks, EachChosenActionFiresOnceWhenTheCountdownEnds)
{
    struct Row
    {
        qint64 code;
        int powerOff, suspend, quit;
        const char *commit;
    };
    const Row rows[] = {{2, 1, 0, 0, "Shutdown Now"}, {3, 0, 1, 0, "Sleep Now"}, {4, 0, 0, 1, "Quit Now"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        power->powerOffCalls = power->suspendCalls = quits = 0;
        choose(row.code);
        endOfTasks();
        ASSERT_TRUE(waitFor([&] { return counting(); }, 5000));
        EXPECT_EQ(ctrl->timingAlertWnd()->nowButton()->title(), QLatin1String(row.commit));
        EXPECT_EQ(ctrl->timingAlertWnd()->windowModality(), Qt::WindowModal);
        EXPECT_EQ(fired(), 0);
        ASSERT_TRUE(waitFor([&] { return fired() > 0; }, 5000));
        QTest::qWait(150); // several more ticks: nothing fires again
        EXPECT_EQ(power->powerOffCalls, row.powerOff);
        EXPECT_EQ(power->suspendCalls, row.suspend);
        EXPECT_EQ(quits, row.quit);
        EXPECT_FALSE(counting());
    }
    EXPECT_TRUE(problems.isEmpty());
}

TEST_F(AfterTasks, CancelKeepsTheChoiceAndFiresNothing)
{
    choose(TimeSchedulerModel::Sleep);
    ctrl->setTimingCountdown(30, 1000);
    endOfTasks();
    ASSERT_TRUE(waitFor([&] { return counting(); }, 5000));
    ctrl->timingAlertWnd()->cancelButton()->click();
    EXPECT_FALSE(counting());
    QTest::qWait(100);
    EXPECT_EQ(fired(), 0);
    EXPECT_EQ(TimeSchedulerModel::share().timeMode(), TimeSchedulerModel::Sleep);

    // The next end of tasks counts down again.
    ctrl->setTimingCountdown(1, 20);
    endOfTasks();
    ASSERT_TRUE(waitFor([&] { return power->suspendCalls == 1; }, 5000));
}

TEST_F(AfterTasks, NothingIsCountedWhileATaskRunsNorWithoutAnActingChoice)
{
    // Nothing chosen at a new start, and Do nothing: no countdown.
    for (const qint64 code : {0, 1}) {
        if (code)
            choose(code);
        endOfTasks();
        QTest::qWait(100);
        EXPECT_FALSE(counting());
    }
    EXPECT_EQ(power->canPowerOffCalls + power->canSuspendCalls, 0);

    choose(TimeSchedulerModel::ShutDown);
    UserDefaults::standard().setObject(u"GeneralAlertSound"_s, false);
    FakeConvertTaskFactory factory;
    ConvertingViewCtrl &list = ctrl->convertCtrl()->convertingList();
    list.addMediaFiles({fakeItem(u"/src/a.mp4"_s)});
    list.getMediaNodeArray().at(0)->clickStart();
    ASSERT_EQ(factory.tasks.size(), 1);
    factory.tasks.at(0)->fakeStart();
    ASSERT_TRUE(ctrl->isHasTask());
    EXPECT_EQ(power->heldInhibitors(), 1);
    endOfTasks();
    QTest::qWait(150);
    EXPECT_FALSE(counting());
    EXPECT_EQ(fired(), 0);

    // When the last task ends the list itself says so, and the action follows.
    factory.tasks.at(0)->fakeEnd(IM_ConvertTask::Succeeded);
    EXPECT_EQ(power->heldInhibitors(), 0);
    ASSERT_TRUE(waitFor([&] { return power->powerOffCalls == 1; }, 5000));
}

TEST_F(AfterTasks, APlatformThatCannotDoItIsSaidSoInsteadOfCounting)
{
    power->allowPowerOff = false;
    choose(TimeSchedulerModel::ShutDown);
    endOfTasks();
    ASSERT_TRUE(waitFor([&] { return !problems.isEmpty(); }, 5000));
    EXPECT_FALSE(counting());
    EXPECT_EQ(power->powerOffCalls, 0);

    // A request the system refuses is reported too.
    power->allowPowerOff = true;
    power->actionsSucceed = false;
    problems.clear();
    endOfTasks();
    ASSERT_TRUE(waitFor([&] { return !problems.isEmpty(); }, 5000));
    EXPECT_EQ(power->powerOffCalls, 1);
}

TEST_F(AfterTasks, ChoiceRestylesBothScheduleButtonsAndTheMenuStartsEmpty)
{
    for (qint64 code = 1; code <= 4; ++code)
        EXPECT_FALSE(ctrl->timeSchedulerViewCtrl()->menuItem(code)->isSelected());
    MGHoverButton &bar = ctrl->convertCtrl()->timeScheduleButton();
    MGHoverButton &strip = ctrl->convertCtrl()->convertedTimeScheduleButton();
    EXPECT_EQ(bar.normalSliceName(), u"Slice-picture-188_"_s);
    choose(TimeSchedulerModel::Quit);
    for (MGHoverButton *button : {&bar, &strip}) {
        EXPECT_EQ(button->normalSliceName(), u"Slice-picture-1152_"_s);
        EXPECT_EQ(button->toolTip(), u"Quit"_s);
        EXPECT_FALSE(button->accessibleName().isEmpty());
    }
    EXPECT_TRUE(ctrl->timeSchedulerViewCtrl()->menuItem(4)->isSelected());
    EXPECT_FALSE(ctrl->timeSchedulerViewCtrl()->menuItem(2)->isSelected());
}

TEST(TimingAlert, TheLineCountsDownFromOneSecondLessThanTheDuration)
{
    TimingAlertWnd alert;
    alert.setTickInterval(200);
    alert.countDownByCode(4, 30, nullptr);
    ASSERT_TRUE(waitFor([&] { return alert.remainingSeconds() == 29; }, 2000));
    EXPECT_EQ(alert.countdownLabel()->text(), u"Quit Vantiqa in 29 seconds."_s);
    alert.clickCancelButton();
    EXPECT_FALSE(alert.isCounting());
}

#include "MainWindowCtrlTest.moc"

TEST_F(MainWindow, PhoneVideosAddedInTheImportWindowBecomeConvertRows)
{
    ZQMobileDeviceDataSource::resetForTesting();
    auto hubOwned = std::make_unique<QelDeviceHub>();
    QelDeviceHub &hub = *hubOwned;
    QelDeviceHub::installForTesting(std::move(hubOwned));
    auto backendOwned = std::make_unique<FakeDeviceBackend>();
    FakeDeviceBackend *backend = backendOwned.get();
    hub.addBackend(std::move(backendOwned));
    hub.startQelDeviceHubListen();
    class NoVolumes : public VolumeSource
    {
        void startWatching() override { }
    };
    CameraDeviceManager::setSharedCameraDeviceManager(
        std::make_unique<CameraDeviceManager>(std::make_unique<NoVolumes>()));
    auto phone = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, u"Pixel"_s, u"PX1"_s);
    for (int i = 0; i < 2; ++i) {
        const QString path = u"/sdcard/DCIM/clip%1.mp4"_s.arg(i);
        phone->store->files.insert(path, 1000);
        phone->video->firstFolder()->append(std::make_shared<FakeMedia>(phone->store, i + 1, path, 1000, true));
    }
    backend->plug(phone);

    MainWindowCtrl &main = make(false);
    shown(main);
    main.gotoDownloadView();
    NotificationCenter::defaultCenter().post(MainWindowNotifications::AddMediaItemFromMobileDevicesNotification);
    auto *window = main.window()->findChild<DeviceMediaLoadWndCtrl *>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitFor([&] { return window->tableViewCtrl() && window->deviceMedias().size() == 2; }, 10000));
    for (const ZQMediaNodePtr &node : window->deviceMedias())
        loader->setItems(node->localPath(), {FakeMediaLoader::makeItem(node->localPath(), 2)});
    window->tableViewCtrl()->selectAll(1);
    window->clickAddToConvertBtn();
    ASSERT_TRUE(waitFor([&] { return titles(main.convertCtrl()->convertingList()).size() == 2; }, 10000));
    EXPECT_EQ(main.currentScene(), main.convertCtrl());

    ctrl.reset();
    CameraDeviceManager::setSharedCameraDeviceManager(nullptr);
    QelDeviceHub::installForTesting(nullptr);
    ZQMobileDeviceDataSource::resetForTesting();
}
