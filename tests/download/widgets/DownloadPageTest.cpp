// The Download page and its list of running downloads over a fake engine, offscreen: requests from
// pasting, dropping and address events, the rows' texts per state, and the queue's commands.

#include "AppPaths.h"
#include "ColorRef.h"
#include "DLoadingItemViewCtr.h"
#include "DataBaseManager.h"
#include "DownloadNode.h"
#include "DownloadTableView.h"
#include "DownloadViewCtrl.h"
#include "DownloadedItem.h"
#include "DownloadedItemRowLook.h"
#include "DownloadedViewCtrl.h"
#include "DownloadingActionViewCtrl.h"
#include "DownloadingTexts.h"
#include "DownloadingViewCtr.h"
#include "FakeMediaDownloadTaskDispatcher.h"
#include "HumanReadable.h"
#include "LibraryBusyWait.h"
#include "MGAnimationView.h"
#include "MGHoverButton.h"
#include "MainWindowMainMenu.h"
#include "NotificationCenter.h"
#include "QelFetchKit.h"
#include "SpecialFiles.h"
#include "ThemeManager.h"
#include "UIManager.h"
#include "UserDefaults.h"
#include "WKDataColleciton.h"
#include "Watchdog.h"
#include "ZQUrlLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <iterator>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

bool buttonShown(const MGHoverButton *button)
{
    return !button->isHidden() && button->isEnabled();
}

class DownloadPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QelFetchKit::setDispatcherFactoryForTesting([this](const QVariantMap &) {
            auto made = std::make_unique<FakeMediaDownloadTaskDispatcher>();
            engine = made.get();
            return made;
        });
        DataBaseManager::installDefaultForTesting(std::make_unique<DataBaseManager>());
        page = std::make_unique<DownloadViewCtrl>();
        page->resize(900, 600);
        list = page->downloadingViewCtr();
        list->setConfirmForTesting([this](int type) {
            confirmations << type;
            return confirmAnswer;
        });
        list->setNoticeForTesting([this](const QString &message) { notices << message; });
    }
    void TearDown() override
    {
        page.reset();
        QelFetchKit::setDispatcherFactoryForTesting({});
        LibraryBusyWait::liftEndOfWaits(); // a quit's end of waits
    }
    // A new page, shown, over the library installed now: its note on the library.
    const QLabel *reopenedWarning()
    {
        page = std::make_unique<DownloadViewCtrl>();
        list = page->downloadingViewCtr();
        page->resize(900, 600);
        page->show();
        return page->libraryWarning();
    }
    void paste(const QString &text, int type = 2)
    {
        QGuiApplication::clipboard()->setText(text);
        page->pasteUrl(type);
    }
    DLoadingItemViewCtr *row(int index)
    {
        list->refreshDownloadingItem();
        return list->rowForDisplayIndex(index);
    }
    ZQMediaDownloadTaskPtr add(const QString &url) { return list->addMediaDownloadTask(url, {}); }

    FakeMediaDownloadTaskDispatcher *engine = nullptr;
    std::unique_ptr<DownloadViewCtrl> page;
    DownloadingViewCtr *list = nullptr;
    QList<int> confirmations;
    int confirmAnswer = 1;
    QStringList notices;
};

} // namespace

TEST_F(DownloadPage, PastingRequestsTheCleanedAddress)
{
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->calls.value(0).startsWith(u"load:"_s)); // the saved queue comes back first
    EXPECT_TRUE(engine->preferences.contains(u"download-max-tasks"_s)); // every preference before any request
    EXPECT_TRUE(engine->preferences.contains(u"download-auto-resume"_s));

    // The guard against a double click goes by a clock of the test's, not by how fast the machine is.
    qint64 now = 100000;
    page->setPasteClockForTesting([&now] { return now; });
    paste(u"  www.example.org/v?id=1\nsecond line "_s);
    ASSERT_EQ(engine->requests.size(), 1);
    EXPECT_EQ(engine->requests[0].first, u"http://www.example.org/v?id=1"_s);
    EXPECT_EQ(engine->requests[0].second, (QVariantMap {{u"Contents"_s, 2}}));
    // A second click right after is the same click.
    now += 799;
    paste(u"https://example.org/other"_s);
    EXPECT_EQ(engine->requests.size(), 1);
    now += 1; // 800 ms after the click that counted
    paste(u"HTTPS://example.org/a%20b c"_s, 4);
    ASSERT_EQ(engine->requests.size(), 2);
    EXPECT_EQ(engine->requests[1].first, u"HTTPS://example.org/a%20b%20c"_s);
    EXPECT_EQ(engine->requests[1].second, (QVariantMap {{u"Contents"_s, 4}}));
    EXPECT_TRUE(page->isShowingDownloadingView());
    EXPECT_EQ(page->stateInfoText(), u"2 items"_s);
}

TEST_F(DownloadPage, WithoutAnAddressThePasteDialogAsks)
{
    std::optional<QString> typed = u"https://example.org/typed"_s;
    int asked = 0;
    page->setPasteDialogForTesting([&] {
        ++asked;
        return typed;
    });
    paste(u"no address here"_s);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(engine->requests.size(), 1);
    EXPECT_EQ(engine->requests[0].first, u"https://example.org/typed"_s);
    QTest::qWait(850);
    typed.reset(); // closed
    paste(u"still nothing"_s);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(engine->requests.size(), 1);
}

TEST_F(DownloadPage, RequestDictionariesFollowTheWayOfAdding)
{
    UserDefaults &defaults = UserDefaults::standard();
    const QString youtube = u"https://www.youtube.com/watch?v=abc"_s;
    // Automatic mode, audio wanted, no caller contents: audio only, no subtitles.
    defaults.setObject(u"YouTubeAutoDownloadMode"_s, true);
    defaults.setObject(u"DesiredDownloadFormat"_s, u"Audio"_s);
    list->addMediaDownloadTaskIsShowOptions(youtube, std::nullopt, true);
    EXPECT_EQ(engine->requests.last().second, (QVariantMap {{u"Contents"_s, 4}}));
    // Download-then-convert: video, with the default captions when they are on.
    defaults.setObject(u"values.DownAndConvertOneMode"_s, true);
    defaults.setObject(u"AutoDownloadYouTubeCaptions"_s, true);
    defaults.setObject(u"SubtitleDefaultLanguage"_s, u"fr"_s);
    list->addMediaDownloadTaskIsShowOptions(youtube, std::nullopt, true);
    EXPECT_EQ(engine->requests.last().second, (QVariantMap {{u"Contents"_s, 10}, {u"SubtitleCode"_s, u"fr"_s}}));
    defaults.setObject(u"AutoDownloadYouTubeCaptions"_s, false);
    list->addMediaDownloadTaskIsShowOptions(youtube, std::nullopt, true);
    EXPECT_EQ(engine->requests.last().second, (QVariantMap {{u"Contents"_s, 2}}));
    // A playlist page from "Download MP3".
    engine->contentOfURL.insert(u"https://a.org/list"_s, 16);
    list->addMediaDownloadTask(u"https://a.org/list"_s, {{u"Contents"_s, 4}});
    EXPECT_EQ(engine->requests.last().second, (QVariantMap {{u"Contents"_s, 20}}));
    // Neither a video nor a playlist: nothing, and the user is told.
    engine->contentOfURL.insert(u"https://a.org/none"_s, 0);
    const qsizetype before = engine->requests.size();
    EXPECT_FALSE(list->addMediaDownloadTask(u"https://a.org/none"_s, {}));
    EXPECT_FALSE(list->addMediaDownloadTask(std::nullopt, {}));
    EXPECT_EQ(engine->requests.size(), before);
    EXPECT_EQ(notices.size(), 1);

    // The options window: cancelled adds nothing; Download with no resolution asks for audio.
    defaults.setObject(u"YouTubeAutoDownloadMode"_s, false);
    defaults.setObject(u"values.DownAndConvertOneMode"_s, false);
    int answer = 0;
    list->setOptionsRunnerForTesting(
        [&](const QString &, const QVariantMap &, QVariantMap &request, ZQMediaDownloadTaskPtr &) {
            request.insert(u"Contents"_s, 4);
            return answer;
        });
    EXPECT_FALSE(list->addMediaDownloadTaskIsShowOptions(youtube, std::nullopt, true));
    EXPECT_EQ(engine->requests.size(), before);
    answer = 1;
    list->addMediaDownloadTaskIsShowOptions(youtube, std::nullopt, true);
    EXPECT_EQ(engine->requests.last().second, (QVariantMap {{u"Contents"_s, 4}}));
}

// The options window is for the video site's own pages, known by their host; a page elsewhere that
// only names the site in its path or query is downloaded as any other page.
TEST_F(DownloadPage, OnlyTheVideoSitesOwnPagesOpenTheOptionsWindow)
{
    int opened = 0;
    list->setOptionsRunnerForTesting(
        [&](const QString &, const QVariantMap &, QVariantMap &, ZQMediaDownloadTaskPtr &) {
            ++opened;
            return 0;
        });
    const struct
    {
        const char *url;
        bool options;
    } cases[] = {
        {"https://www.youtube.com/watch?v=abc", true},
        {"https://m.youtube.com/watch?v=abc", true},
        {"https://youtube.com/watch?v=abc", true},
        {"https://YouTube.com/watch?v=abc", true},
        {"https://youtu.be/abc", true},
        {"http://127.0.0.1:8080/page?from=youtube.com", false},
        {"https://example.org/youtube.com/watch?v=abc", false},
        {"https://notyoutube.com/watch?v=abc", false},
        {"https://youtube.com.example.org/watch?v=abc", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        opened = 0;
        const qsizetype before = engine->requests.size();
        list->addMediaDownloadTaskIsShowOptions(QString::fromLatin1(c.url), std::nullopt, true);
        EXPECT_EQ(opened, c.options ? 1 : 0);
        // Cancelled options add nothing; any other page goes straight to the engine.
        EXPECT_EQ(engine->requests.size(), before + (c.options ? 0 : 1));
    }
}

TEST_F(DownloadPage, DroppedAndSchemeAddressesAreAdded)
{
    NotificationCenter::defaultCenter().post(DownloadingViewCtr::kDragURLToMainApp, nullptr,
                                             {{u"URL"_s, u"https://example.org/dropped"_s}});
    NotificationCenter::defaultCenter().post(DownloadingViewCtr::kDragURLToMainApp, nullptr, {{u"URL"_s, u"x"_s}});
    ASSERT_EQ(engine->requests.size(), 1);
    EXPECT_EQ(engine->requests[0].first, u"https://example.org/dropped"_s);
    // A playlist handed over by an address event goes through whole.
    list->addMediaDownloadTasks({{{u"PageUrl"_s, u"https://a.org/1"_s}, {u"Title"_s, u"One"_s}},
                                 {{u"PageUrl"_s, u"https://a.org/2"_s}, {u"Title"_s, u"Two"_s}}},
                                u"https://a.org/list"_s, {{u"Contents"_s, 16}});
    EXPECT_EQ(list->tasksCount(), 3);
    EXPECT_EQ(list->waitingTexts().size(), 3);
}

// An address the engine refuses (quotes, a shell command) is not dropped without a word: the user is
// told it was not added, and why. The same for a typed address that cannot be used.
TEST_F(DownloadPage, RefusedAddressesAreExplained)
{
    const QString quoted = u"https://example.org/a\"b\""_s;
    const QString command = u"https://example.org/$(id -u)"_s;
    engine->contentOfURL.insert(quoted, 0);
    engine->contentOfURL.insert(command, 0);
    EXPECT_FALSE(list->addMediaDownloadTask(quoted, {}));
    EXPECT_FALSE(list->addMediaDownloadTask(command, {}));
    EXPECT_TRUE(engine->requests.isEmpty());
    ASSERT_EQ(notices.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(notices[i].contains(i == 0 ? quoted : command)) << qPrintable(notices[i]);
        EXPECT_TRUE(notices[i].contains(u"not added"_s)) << qPrintable(notices[i]);
        EXPECT_TRUE(notices[i].contains(u"characters"_s)) << qPrintable(notices[i]);
    }
    page->setPasteDialogForTesting([] { return std::optional<QString>(u"http://a b"_s); });
    paste(u"nothing to paste"_s);
    EXPECT_TRUE(engine->requests.isEmpty());
    ASSERT_EQ(notices.size(), 3);
    EXPECT_TRUE(notices[2].contains(u"http://a b"_s)) << qPrintable(notices[2]);
}

TEST_F(DownloadPage, RowsShowEachStateWithItsTexts)
{
    auto task = add(u"https://example.org/video"_s);
    DLoadingItemViewCtr *r = row(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->titleText(), u"https://example.org/video"_s); // no title yet: the address
    EXPECT_EQ(r->statusText(), u"Waiting for download..."_s);
    EXPECT_TRUE(buttonShown(r->pauseButton()));
    EXPECT_TRUE(buttonShown(r->stopButton()));

    engine->fakeAnalysing(*task);
    EXPECT_EQ(r->statusText(), u"Analyzing..."_s);
    engine->fakeAnalysed(*task, u"My Video"_s);
    EXPECT_EQ(r->titleText(), u"My Video"_s);
    EXPECT_EQ(r->statusText(), u"Waiting for download..."_s);
    EXPECT_EQ(r->progressText(), u"0.00%"_s);

    engine->fakeDownloading(*task, 3000000, 10000000, 700000);
    EXPECT_EQ(r->statusText(), DownloadingTexts::downloadingText(*task, 700000));
    EXPECT_TRUE(r->statusText().endsWith(HumanReadable::stringWithSeconds(10) + u" remaining"_s));
    EXPECT_EQ(r->progressText(), u"30.00%"_s);
    EXPECT_TRUE(buttonShown(r->pauseButton()));
    EXPECT_FALSE(buttonShown(r->stopButton()));
    EXPECT_FALSE(buttonShown(r->deleteButton()));

    engine->fakePaused(*task);
    EXPECT_EQ(r->statusText(), DownloadingTexts::downloadedSizeOfMediaSize(*task) + u" - paused"_s);
    EXPECT_TRUE(buttonShown(r->resumeButton()));
    EXPECT_FALSE(buttonShown(r->pauseButton()));

    engine->fakeFailed(*task, false);
    EXPECT_EQ(r->statusText(), u"Failed to download. Click to record it."_s);
    EXPECT_TRUE(buttonShown(r->retryButton()));
    EXPECT_EQ(r->progressText(), QString());
    // A failure reads in the failure colour of the finished rows, under the pointer too.
    ZQUrlLabel *status = r->statusField();
    const QColor failure = ColorRef::theme(DownloadedItemRowLook::failedColor()).resolve();
    ASSERT_NE(failure, ColorRef::theme(u"orangeTextColor"_s).resolve());
    EXPECT_EQ(status->palette().color(status->foregroundRole()), failure);
    EXPECT_EQ(status->moveOverForegroundColor().resolve(), failure);
    // "Click to record it" says where the failure was recorded.
    ASSERT_TRUE(status->enableClick());
    QTest::mouseClick(status, Qt::LeftButton, {}, status->textFrame().center().toPoint());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(u"https://example.org/video"_s)) << qPrintable(notices[0]);
    EXPECT_TRUE(notices[0].contains(u"DownloadFailedLog.plist"_s)) << qPrintable(notices[0]);

    // A page of a site reached through the browser gets the browser hint; the details keep the
    // downloader's version.
    auto site = add(u"https://www.vimeo.com/123"_s);
    engine->fakeFailed(*site, true);
    DLoadingItemViewCtr *siteRow = row(1);
    EXPECT_EQ(siteRow->statusText(), u"Failed to download. Play the video in your browser and try again."_s);
    EXPECT_EQ(site->browser(), u"safari"_s);

    // A row made for a task already in a state shows that state at once.
    auto late = engine->fakeLoad(u"https://example.org/late"_s, 6);
    late->setSizes(5, 10);
    list->refreshDownloadingItem();
    EXPECT_EQ(row(2)->statusText(), DownloadingTexts::downloadedSizeOfMediaSize(*late) + u" - paused"_s);
    EXPECT_EQ(row(2)->progressText(), u"50.00%"_s);
}

TEST_F(DownloadPage, RowCommandsFollowTheState)
{
    auto task = add(u"https://example.org/v"_s);
    DLoadingItemViewCtr *r = row(0);
    r->clickPause(); // waiting: stopped
    task->setDownloadStatus(5);
    r->clickPause(); // downloading: paused
    task->setDownloadStatus(6);
    r->clickResume(); // paused: retried
    task->setDownloadStatus(5);
    r->clickResume();
    EXPECT_EQ(engine->taskCommands,
              (QList<QString> {u"cancel:https://example.org/v"_s, u"pause:https://example.org/v"_s,
                               u"retry:https://example.org/v"_s, u"resume:https://example.org/v"_s}));
    // The hover buttons: a failed task offers only Delete there.
    list->showActionViewForItem(list->displayNodeArray().value(0), 0);
    DownloadingActionViewCtrl *action = list->actionView();
    action->setButtonStateWithTaskState(3);
    EXPECT_TRUE(buttonShown(action->deleteButton()));
    EXPECT_FALSE(buttonShown(action->retryButton()));
    EXPECT_FALSE(buttonShown(action->pauseButton()));
}

// A row paused or resumed on its own (its button, the engine) changes what the page's buttons can do.
TEST_F(DownloadPage, PauseAllAndResumeAllFollowEachTasksState)
{
    auto task = add(u"https://example.org/v"_s);
    const auto buttons = [this] {
        return std::pair {page->pauseAllButton()->isEnabled(), page->resumeAllButton()->isEnabled()};
    };
    engine->fakeDownloading(*task, 100, 1000, 50);
    EXPECT_EQ(buttons(), std::pair(true, false));
    engine->fakePaused(*task);
    EXPECT_EQ(buttons(), std::pair(false, true));
    engine->fakeDownloading(*task, 200, 1000, 50);
    EXPECT_EQ(buttons(), std::pair(true, false));
}

// The hover bar follows the mouse from row to row even though the rows are covered with labels and
// buttons that do not track the mouse themselves.
TEST_F(DownloadPage, TheHoverBarFollowsTheMouseOverTheRowsContents)
{
    auto failed = add(u"https://example.org/a"_s);
    engine->fakeFailed(*failed, true);
    auto running = add(u"https://example.org/b"_s);
    engine->fakeDownloading(*running, 100, 1000, 50);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    list->refreshDownloadingItem();
    QWidget *viewport = list->tableView()->viewport();
    const auto moveOver = [&](int row) {
        QWidget *rowView = row < 0 ? nullptr : list->rowForDisplayIndex(row);
        const QPoint at
            = rowView ? rowView->geometry().topLeft() + QPoint(300, 30) : QPoint(300, viewport->height() - 5);
        QWidget *under = viewport->childAt(at);
        QWidget *target = under ? under : viewport;
        if (rowView) { // over the row's contents, not the bare viewport
            EXPECT_NE(under, nullptr);
        }
        QMouseEvent move(QEvent::MouseMove, target->mapFrom(viewport, QPointF(at)), viewport->mapToGlobal(QPointF(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    };
    DownloadingActionViewCtrl *bar = list->actionView();
    // The hover buttons stand beside the row's own button, not over it, and do not repeat it.
    const auto besideRowButton = [&](DLoadingItemViewCtr *row, MGHoverButton *own) {
        QTest::qWait(20); // the layouts' pass
        const QRect ownRect(own->mapTo(row, QPoint()), own->size());
        const QRect deleteRect(bar->deleteButton()->mapTo(row, QPoint()), bar->deleteButton()->size());
        EXPECT_TRUE(own->isVisible());
        EXPECT_FALSE(ownRect.intersects(deleteRect));
        EXPECT_LT(deleteRect.right(), ownRect.left());
        EXPECT_EQ(row->childAt(ownRect.center()), own) << "a click on the row's button reaches it";
    };
    moveOver(0);
    EXPECT_EQ(bar->parentWidget(), list->rowForDisplayIndex(0));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(buttonShown(bar->deleteButton()));
    EXPECT_FALSE(buttonShown(bar->pauseButton()));
    besideRowButton(list->rowForDisplayIndex(0), list->rowForDisplayIndex(0)->retryButton());
    moveOver(1);
    EXPECT_EQ(bar->parentWidget(), list->rowForDisplayIndex(1));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(buttonShown(bar->deleteButton()));
    EXPECT_TRUE(bar->pauseButton()->isHidden()) << "the row shows its own Pause";
    besideRowButton(list->rowForDisplayIndex(1), list->rowForDisplayIndex(1)->pauseButton());
    moveOver(-1);
    EXPECT_FALSE(bar->isVisible());
    moveOver(1); // back on the row it was last on
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(DownloadPage, TurboMarkOnlyForItsSiteWhileOn)
{
    page->setTurboWindowForTesting([] { return 1; });
    auto youtube = add(u"https://www.youtube.com/watch?v=1"_s);
    auto other = add(u"https://example.org/v"_s);
    engine->fakeDownloading(*youtube, 1, 10, 1);
    engine->fakeDownloading(*other, 1, 10, 1);
    EXPECT_FALSE(row(0)->isTurboIconShown());
    page->clickSpeedUp();
    EXPECT_TRUE(UserDefaults::standard().boolForKey(u"AutoDownloadSpeedup"_s));
    EXPECT_EQ(engine->preferences.value(u"download-speedup"_s), true);
    EXPECT_TRUE(row(0)->isTurboIconShown());
    EXPECT_FALSE(row(1)->isTurboIconShown());
    engine->fakePaused(*youtube);
    EXPECT_FALSE(row(0)->isTurboIconShown());
    // Declining the explanation leaves turbo off.
    page->clickSpeedUp();
    page->setTurboWindowForTesting([] { return 0; });
    page->clickSpeedUp();
    EXPECT_FALSE(UserDefaults::standard().boolForKey(u"AutoDownloadSpeedup"_s));
}

TEST_F(DownloadPage, DownloadInPriorityMovesWaitingRowsToTheFront)
{
    QList<ZQMediaDownloadTaskPtr> tasks;
    for (int i = 0; i < 6; ++i)
        tasks << add(u"https://example.org/%1"_s.arg(i));
    list->tableView()->selectRowIndexes({5, 2}, false);
    EXPECT_TRUE(list->validateMenuItem(DownloadingViewCtr::Command::Priority));
    list->perform(DownloadingViewCtr::Command::Priority);
    QStringList shown;
    for (const auto &node : list->displayNodeArray())
        shown << qobject_cast<ZQMediaDownloadTask *>(node->mediaDownloadTask().get())->pageUrl().section(u'/', -1);
    EXPECT_EQ(shown, (QStringList {u"2"_s, u"5"_s, u"0"_s, u"1"_s, u"3"_s, u"4"_s}));
    EXPECT_TRUE(engine->rearranged.isEmpty()); // sent after the rebuild
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->rearranged.isEmpty(); }, 2000));
    EXPECT_EQ(engine->rearranged.last(),
              (QList<ZQMediaDownloadTaskPtr> {tasks[2], tasks[5], tasks[0], tasks[1], tasks[3], tasks[4]}));
    // Not while a chosen row downloads.
    tasks[0]->setDownloadStatus(5);
    list->tableView()->selectRowIndexes({0, 2}, false);
    EXPECT_FALSE(list->validateMenuItem(DownloadingViewCtr::Command::Priority));
}

TEST_F(DownloadPage, DeletingAsksOnlyWhenTheUserWantsIt)
{
    auto a = add(u"https://example.org/a"_s);
    auto b = add(u"https://example.org/b"_s);
    a->setDownloadStatus(5);
    list->refreshDownloadingItem();
    list->tableView()->selectRowIndexes({0}, false);
    // Key absent: no question.
    NotificationCenter::defaultCenter().post(DownloadTableView::kDeleteNotification, list->tableView());
    EXPECT_TRUE(confirmations.isEmpty());
    EXPECT_EQ(list->tasksCount(), 1);
    // Key on: a running task asks; Cancel keeps it.
    UserDefaults::standard().setObject(u"AlertWhenDeleteDownloading"_s, true);
    b->setDownloadStatus(5);
    list->tableView()->selectRowIndexes({0}, false);
    list->perform(DownloadingViewCtr::Command::Delete);
    EXPECT_EQ(confirmations, QList<int> {0});
    EXPECT_EQ(list->tasksCount(), 1);
    // Tasks that do not run never ask.
    b->setDownloadStatus(3);
    list->perform(DownloadingViewCtr::Command::Delete);
    EXPECT_EQ(confirmations.size(), 1);
    EXPECT_EQ(list->tasksCount(), 0);
    EXPECT_TRUE(list->isIntroduceShown());
}

TEST_F(DownloadPage, QuittingStopsTheEngineAndKeepsTheQueue)
{
    add(u"https://example.org/a"_s);
    NotificationCenter::defaultCenter().post(DownloadingViewCtr::kAppWillQuitNotification);
    EXPECT_TRUE(engine->calls.contains(u"cancelAll"_s));
    EXPECT_FALSE(engine->calls.contains(u"remove"_s));
    EXPECT_EQ(list->tasksCount(), 1);
}

TEST_F(DownloadPage, PlaylistsShowAHeaderAndTheirRowsWhenExpanded)
{
    EXPECT_TRUE(list->isIntroduceShown());
    add(u"https://example.org/single"_s);
    EXPECT_FALSE(list->isIntroduceShown());
    list->addMediaDownloadTasks({{{u"PageUrl"_s, u"https://a.org/1"_s}}, {{u"PageUrl"_s, u"https://a.org/2"_s}}},
                                u"A"_s, {});
    list->addMediaDownloadTasks({{{u"PageUrl"_s, u"https://b.org/1"_s}}, {{u"PageUrl"_s, u"https://b.org/2"_s}}},
                                u"B"_s, {});
    list->refreshDownloadingItem();
    ASSERT_EQ(list->displayNodeArray().size(), 3);
    EXPECT_EQ(list->heightOfRow(0), 81);
    EXPECT_EQ(list->heightOfRow(1), 117);
    DLoadingItemViewCtr *header = row(1);
    EXPECT_TRUE(header->isPlaylistHeaderShown());
    EXPECT_TRUE(header->taskInfoText().contains(u"Downloading: 2 tasks"_s)) << qPrintable(header->taskInfoText());
    EXPECT_TRUE(buttonShown(header->pausePlaylistButton()));
    EXPECT_TRUE(header->animationView()->isAnimating());
    header->clickDisclosure(); // expands playlist A
    QStringList shown;
    for (const auto &node : list->displayNodeArray())
        shown << qobject_cast<ZQMediaDownloadTask *>(node->mediaDownloadTask().get())->pageUrl();
    EXPECT_EQ(shown,
              (QStringList {u"https://example.org/single"_s, u"https://a.org/1"_s, u"https://a.org/2"_s,
                            u"https://b.org/1"_s}));
    // A collapsed header whose tasks all failed offers Retry.
    DLoadingItemViewCtr *b = row(3);
    for (const auto &task : engine->tasks())
        if (task->pageUrl().startsWith(u"https://b.org"_s))
            task->setDownloadStatus(7);
    b->setDisplayWithPlaylistNode();
    EXPECT_TRUE(buttonShown(b->retryPlaylistButton()));
    EXPECT_FALSE(buttonShown(b->pausePlaylistButton()));
    EXPECT_FALSE(b->animationView()->isAnimating());
    EXPECT_TRUE(b->taskInfoText().contains(u"Failed: 2 tasks"_s));
    EXPECT_TRUE(b->taskInfoText().contains(u"color:"_s
                                           + ColorRef::theme(DownloadedItemRowLook::failedColor()).resolve().name()))
        << qPrintable(b->taskInfoText());
}

TEST_F(DownloadPage, AFinishedDownloadGoesToTheLibrary)
{
    auto task = add(u"https://example.org/a"_s);
    task->setMediaTitle(u"A"_s);
    engine->fakeFinish(task, u"/tmp/a.mp4"_s);
    EXPECT_EQ(list->tasksCount(), 0);
    EXPECT_TRUE(page->hasFinishedBadge());
    // The library writes the database on a queue of its own.
    page->downloadedViewCtrl()->waitForStore();
    const auto items = DataBaseManager::defaultManager().getAllDownloadedItems();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1);
    EXPECT_EQ(items->first()->filePath(), u"/tmp/a.mp4"_s);
    EXPECT_EQ(page->stateInfoText(), QString()); // nothing left downloading
    EXPECT_TRUE(page->finishedTab()->drawRedOval());
    page->changeToDownloadedView();
    EXPECT_FALSE(page->hasFinishedBadge());
    EXPECT_FALSE(page->finishedTab()->drawRedOval());
    EXPECT_EQ(page->stateInfoText(), u"1 item"_s);
}

// Download then convert: the finished download's row stays on the running side and shows its
// conversion, waiting and then advancing, until the conversion ended.
TEST_F(DownloadPage, ADownloadConvertedAfterItFinishedShowsTheConversionOnItsRow)
{
    UserDefaults::standard().setObject(u"values.DownAndConvertOneMode"_s, true);
    const auto restore
        = qScopeGuard([] { UserDefaults::standard().removeObjectForKey(u"values.DownAndConvertOneMode"_s); });
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.mp4"_s);
    QFile(path).open(QIODevice::WriteOnly);
    auto task = add(u"https://example.org/a"_s);
    ASSERT_NE(row(0), nullptr);
    engine->fakeFinish(task, path);
    ASSERT_EQ(list->tasksCount(), 1);
    DLoadingItemViewCtr *r = row(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->statusText(), u"Waiting to convert..."_s);
    for (const MGHoverButton *b : {r->pauseButton(), r->resumeButton(), r->retryButton(), r->stopButton()})
        EXPECT_FALSE(buttonShown(b));

    list->conversionAfterDownloadChanged(path, 40, false);
    EXPECT_EQ(r->statusText(), u"Converting..."_s);
    EXPECT_EQ(r->progressText(), u"40.00%"_s);
    list->refreshDownloadingItem(); // shown again: still the conversion
    EXPECT_EQ(row(0)->statusText(), u"Converting..."_s);
    EXPECT_EQ(row(0)->progressText(), u"40.00%"_s);

    list->conversionAfterDownloadChanged(path, 100, true);
    EXPECT_EQ(list->tasksCount(), 0);
}

TEST_F(DownloadPage, TheMainMenusDownloadCommandsReachTheListWhileItIsShown)
{
    QObject *target = page->mainMenuTarget();
    ASSERT_EQ(target, list);
    const auto enabled = [&](const char *action) {
        return MainWindowMainMenu::validateMenuItem(target, QString::fromLatin1(action), false);
    };
    const auto send = [&](const char *action) {
        const QString name = QString::fromLatin1(action);
        QObject *to = MainWindowMainMenu::forwardingTargetForSelector(target, name);
        ASSERT_EQ(to, list) << action;
        ASSERT_TRUE(QMetaObject::invokeMethod(to, MainWindowMainMenu::methodName(name).toLatin1().constData()));
    };
    const char *const actions[]
        = {"clickPauseMenuItem:",  "clickResumeMenuItem:",   "pauseAll:", "resumeAll:", "clickRetryAllMenuItem:",
           "clickDeleteMenuItem:", "clickDeleteAllMenuItem:"};
    auto a = add(u"https://example.org/a"_s);
    auto b = add(u"https://example.org/b"_s);
    list->refreshDownloadingItem();
    list->tableView()->selectRowIndexes({0}, false);
    // Not while the page is not on show, whatever the queue holds.
    for (const char *action : actions)
        EXPECT_FALSE(enabled(action)) << action;

    // The page inside a window, as the main window holds it.
    QWidget window;
    page->setParent(&window);
    window.resize(900, 600);
    window.show();
    EXPECT_TRUE(enabled("clickPauseMenuItem:")); // a waiting row is selected
    EXPECT_FALSE(enabled("clickResumeMenuItem:"));
    EXPECT_FALSE(enabled("clickRetryAllMenuItem:")); // nothing failed
    EXPECT_TRUE(enabled("clickDeleteMenuItem:"));
    EXPECT_TRUE(enabled("clickDeleteAllMenuItem:"));
    EXPECT_EQ(enabled("pauseAll:"), list->isPauseAllEnabled());

    engine->fakeFailed(*b, false);
    EXPECT_TRUE(enabled("clickRetryAllMenuItem:"));
    send("clickRetryAllMenuItem:");
    EXPECT_TRUE(engine->taskCommands.contains(u"retry:https://example.org/b"_s));
    send("clickPauseMenuItem:"); // the waiting row: stopped
    EXPECT_TRUE(engine->taskCommands.contains(u"cancel:https://example.org/a"_s));
    engine->fakePaused(*a);
    EXPECT_TRUE(enabled("clickResumeMenuItem:"));
    send("pauseAll:");
    EXPECT_TRUE(engine->calls.contains(u"pause"_s));
    // Showing the library side takes the commands away again.
    page->changeToDownloadedView();
    EXPECT_FALSE(enabled("clickDeleteAllMenuItem:"));
    page->changeToDownloadingView();
    send("clickDeleteAllMenuItem:");
    EXPECT_EQ(list->tasksCount(), 0);
    for (const char *action : actions)
        EXPECT_FALSE(enabled(action)) << action; // an empty queue offers nothing
    page->setParent(nullptr);
}

TEST_F(DownloadPage, AnUpdatedDownloaderOffersARelaunchThatPausesEverything)
{
    add(u"https://example.org/a"_s);
    int asked = 0;
    int relaunched = 0;
    int answer = 2; // Cancel
    list->setUpdateQuestionForTesting([&] {
        ++asked;
        return answer;
    });
    list->setRelauncherForTesting([&] {
        // By now every task is paused and the queue written.
        EXPECT_EQ(engine->calls.mid(engine->calls.size() - 2), (QStringList {u"pause"_s, u"sync"_s}));
        ++relaunched;
    });
    const QVariantMap info {{u"oldVersion"_s, u"1"_s}, {u"version"_s, u"2"_s}};
    list->qelFetchKitUpdateDidComplete2(info);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(relaunched, 0);
    EXPECT_FALSE(engine->calls.contains(u"pause"_s));

    answer = 1; // Relaunch Now
    list->qelFetchKitUpdateDidComplete2(info);
    EXPECT_EQ(relaunched, 1);
    ASSERT_FALSE(engine->taskListArguments.isEmpty());
    EXPECT_FALSE(engine->taskListArguments.last().has_value()); // all tasks
    EXPECT_EQ(list->tasksCount(), 1); // the queue stays for the new start
}

TEST_F(DownloadPage, FailuresAndSuccessesAreCounted)
{
    QStringList events;
    list->setAnalyticsSender([&](const QString &category, const QString &action, const QString &label, int value) {
        events << u"%1 %2 %3 %4"_s.arg(category, action, label).arg(value);
    });
    const qint64 before = WKDataColleciton::share().counter(u"DownloadFailedReason"_s, u"1"_s);
    auto video = add(u"https://www.example.org/v"_s);
    auto audio = list->addMediaDownloadTask(u"https://media.example.net/a"_s, {{u"Contents"_s, 4}});
    auto done = add(u"https://example.org/done"_s);
    list->refreshDownloadingItem();
    engine->fakeFailed(*video, true);
    engine->fakeFailed(*audio, false);
    engine->fakeFailed(*video, false);
    engine->fakeFinish(done, u"/tmp/done.mp4"_s);
    EXPECT_EQ(events,
              (QStringList {u"Download_Domain www_example_org AnalyzeFailed 0"_s,
                            u"Download_Domain media_example_net Audio_DownloadFailed 0"_s,
                            u"Download_Domain www_example_org Video_DownloadFailed 0"_s,
                            u"Download_Domain example_org Succeeded 0"_s}));
    // The reason of every failed analysis, by the program's exit status.
    EXPECT_EQ(WKDataColleciton::share().counter(u"DownloadFailedReason"_s, u"1"_s), before + 1);
}

TEST_F(DownloadPage, ButtonsWearTheSkinsOfTheirState)
{
    page->setTurboWindowForTesting([] { return 1; });
    UserDefaults::standard().setObject(u"AutoDownloadSpeedup"_s, false);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(ThemeManager::kDidChange));
    struct Faces
    {
        QString turbo, lightning, downloadingTab, finishedTab;
    };
    const auto faces = [&] {
        return Faces {page->turboButton()->normalSliceName(), page->lightningButton()->normalSliceName(),
                      page->downloadingTab()->normalSliceName(), page->finishedTab()->normalSliceName()};
    };
    Faces now = faces();
    EXPECT_EQ(now.turbo, u"Slice-picture-340_"_s);
    EXPECT_EQ(now.lightning, u"Slice-picture-193_"_s);
    EXPECT_EQ(now.downloadingTab, u"window-120_"_s);
    EXPECT_EQ(now.finishedTab, u"window-129_"_s);
    EXPECT_EQ(page->turboButton()->imageName(), u"MainSlice"_s);
    EXPECT_EQ(page->downloadingTab()->imageName(), u"window"_s);
    EXPECT_EQ(page->downloadingTab()->drawMode(), 1);

    page->clickSpeedUp();
    now = faces();
    EXPECT_EQ(now.turbo, u"Slice-picture-342_"_s);
    EXPECT_EQ(page->turboButton()->downSliceName(), u"Slice-picture-342_"_s);
    EXPECT_EQ(now.lightning, u"Slice-picture-197_"_s);
    EXPECT_TRUE(page->turboButton()->isChecked());

    page->changeToDownloadedView();
    now = faces();
    EXPECT_EQ(now.downloadingTab, u"window-118_"_s);
    EXPECT_EQ(now.finishedTab, u"window-128_"_s);
    EXPECT_TRUE(page->lightningButton()->isHidden());
    // "Resume All" and "Pause All" wear the page's button look, not the platform's.
    EXPECT_FALSE(page->resumeAllButton()->normalSliceName().isEmpty());
    EXPECT_EQ(page->resumeAllButton()->normalSliceName(), page->pauseAllButton()->normalSliceName());
}

// The row draws its site icon and thumbnail on the main thread, from the data folder's Favicon and
// Thumbnail folders. Whatever is left at those names, the update returns at once: a thing that is not a
// regular file leaves the placeholders, and is set aside (a folder is left as it is); a picture is shown.
// A stored task may name pictures outside the app's folders (the person's own files): there the same
// things leave the placeholders too, and nothing is set aside.
TEST_F(DownloadPage, ARowsPicturesThatAreNotRegularFilesLeaveThePlaceholders)
{
    using namespace std::chrono_literals;
    const auto same = [](const QPixmap &shown, const QImage &expected) {
        return shown.toImage().convertToFormat(QImage::Format_ARGB32)
            == expected.convertToFormat(QImage::Format_ARGB32);
    };
    const QImage iconPlaceholder = UIManager::sliceNamedInMain(u"defaultWebIcon"_s);
    const QImage thumbnailPlaceholder = UIManager::sliceNamedInIllustration(u"illustration-38_"_s);

    const auto link = [](const QString &target) {
        return [target](const QString &path) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            return QFile::link(target, path);
        };
    };
    const struct
    {
        const char *what;
        std::function<bool(const QString &)> make;
        std::optional<bool> setAside; // unset: either way
        bool shown;
    } cases[] = {
        {"a FIFO", [](const QString &path) { return makeSpecialFile(path, SpecialFile::Fifo); }, true, false},
        {"a link to /dev/zero", [](const QString &path) { return makeSpecialFile(path, SpecialFile::LinkToZero); },
         true, false},
        {"a link to nothing", link(QDir::homePath() + u"/missing.png"_s), std::nullopt, false},
        {"a folder", [](const QString &path) { return QDir().mkpath(path); }, false, false},
        {"a picture",
         [](const QString &path) {
             QDir().mkpath(QFileInfo(path).absolutePath());
             QImage picture(7, 5, QImage::Format_RGB32);
             picture.fill(Qt::red);
             return picture.save(path, "PNG");
         },
         false, true},
    };
    const int kinds = int(std::size(cases));
    for (int index = 0; index < 2 * kinds; ++index) {
        const auto &c = cases[index % kinds];
        const bool own = index < kinds;
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(own ? "in the app's folders" : "in the person's folders");
        const QString folder = own ? AppPaths::brandSupportFolder() : QDir::homePath() + u"/Documents"_s;
        const QString host = u"site%1.example"_s.arg(index);
        const QString icon = folder + u"/Favicon/%1.ico"_s.arg(host);
        const QString thumbnail = folder + u"/Thumbnail/%1.jpg"_s.arg(index);
        ASSERT_TRUE(c.make(icon));
        ASSERT_TRUE(c.make(thumbnail));
        // From the row's making on: it draws its pictures as it is made, too.
        const Watchdog watchdog(20s, c.what);
        auto task = add(u"https://%1/v"_s.arg(host));
        task->setMediaIcon(icon);
        task->setMediaThumbnail(thumbnail);
        DLoadingItemViewCtr *r = row(index);
        ASSERT_NE(r, nullptr);
        r->mediaDownloadSniffingInProgress(*task, 0.5);
        if (c.shown) {
            EXPECT_EQ(r->webIconPicture().size(), QSize(7, 5));
            EXPECT_EQ(r->thumbnailPicture().size(), QSize(7, 5));
        } else {
            EXPECT_TRUE(same(r->webIconPicture(), iconPlaceholder));
            EXPECT_TRUE(same(r->thumbnailPicture(), thumbnailPlaceholder));
        }
        for (const QString &path : {icon, thumbnail}) {
            if (!own)
                EXPECT_TRUE(setAsideBeside(path).isEmpty()) << qPrintable(path);
            else if (c.setAside)
                EXPECT_EQ(setAsideBeside(path).size(), *c.setAside ? 1 : 0) << qPrintable(path);
        }
    }
}

// A library that cannot be saved (a folder stands where SQLite keeps its write-ahead log) is said on the
// page, above both lists, once, in words that name the folder; what it holds is listed all the same.
TEST_F(DownloadPage, ALibraryThatCannotBeSavedIsSaidOnThePage)
{
    page.reset();
    DataBaseManager::installDefaultForTesting(std::make_unique<DataBaseManager>());
    DataBaseManager &library = DataBaseManager::defaultManager();
    DownloadedItem kept;
    kept.setFilePath(u"/tmp/kept.mp4"_s);
    kept.setTime(3);
    ASSERT_GT(library.insertDownloadedItem(kept), 0);
    const QString blocker = library.dataBasePath() + u"-wal"_s;
    library.closeDataBase();
    ASSERT_TRUE(QDir().mkpath(blocker));
    const auto unblock = qScopeGuard([&] { QDir(blocker).removeRecursively(); });

    const QLabel *warning = reopenedWarning();
    ASSERT_TRUE(QTest::qWaitFor([&] { return warning->isVisible(); }, 20000));
    EXPECT_TRUE(warning->text().startsWith(u"The library cannot be saved: %1 is a folder."_s.arg(blocker)))
        << qPrintable(warning->text());
    EXPECT_TRUE(warning->text().contains(u"do not resume"_s));
    EXPECT_EQ(warning->accessibleName(), warning->text());
    EXPECT_EQ(page->downloadedViewCtrl()->downloadedNodeArr().size(), 1);
}

// A library kept elsewhere through a link that names nothing (its disk is not mounted) is said on the
// page with where its file is missing, and the link stays; something set aside to make a new library (a
// FIFO in its place) is named with where it was put.
TEST_F(DownloadPage, ALibraryMissingOrSetAsideIsSaidOnThePage)
{
    const struct
    {
        const char *name;
        bool fifo; // else a link to a library on a disk that is not mounted
    } cases[] = {{"a link to a missing library", false}, {"a FIFO in place of the library", true}};
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        page.reset();
        const QString folder = QDir::homePath() + u"/library-%1"_s.arg(index++);
        const QString library = folder + u"/Library.db"_s;
        const QString elsewhere = QDir::homePath() + u"/unmounted-disk/Library.db"_s;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(c.fifo ? makeSpecialFile(library, SpecialFile::Fifo) : QFile::link(elsewhere, library));
        DataBaseManager::installDefaultForTesting(std::make_unique<DataBaseManager>(folder));

        const QLabel *warning = reopenedWarning();
        ASSERT_TRUE(QTest::qWaitFor([&] { return warning->isVisible(); }, 20000));
        const QStringList aside = setAsideBeside(library);
        const QString expected = c.fifo
            ? u"%1 was a FIFO, not a regular file: it was set aside as %2, and a new library was made in its place."_s
                  .arg(library, folder + u"/"_s + aside.value(0))
            : u"The library cannot be saved: its file %1 is missing (%2 is a link to it: is the disk it is on "
              "mounted?). The downloads it holds cannot be listed until this is mended."_s.arg(elsewhere, library);
        EXPECT_EQ(warning->text(), expected);
        EXPECT_EQ(warning->accessibleName(), expected);
        EXPECT_EQ(aside.size(), c.fifo ? 1 : 0);
        EXPECT_EQ(QFileInfo(library).isSymLink(), !c.fifo);
        EXPECT_FALSE(QFileInfo::exists(elsewhere));
    }
}

// While the library can be saved, the page says nothing of it.
TEST_F(DownloadPage, ALibraryThatCanBeSavedIsNotMentioned)
{
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->downloadedViewCtrl()->isLoadingLibrary(); }, 20000));
    EXPECT_FALSE(page->libraryWarning()->isVisible());
}
