/*
 * Tests pop-up buttons, the drop-down menu they share the screen with, and a view that lists
 * cameras in a pop-up. The button tests press at chosen points to tell the arrow area from the
 * rest, and they check bezels and shortened titles by pixels and font widths. The menu tests work
 * out row frames by hand and count open and close reports through a watcher. For the camera view,
 * an in-memory directory takes delegates and notifies them of added cameras. Delegates are raw
 * pointers, so a test has to detach them or let them outlive the object that calls them.
 */
#include "BundleImages.h"
#include "ControlsTestSupport.h"
#include "CustomPopUpButton.h"
#include "EditMenu.h"
#include "ImagePopUpButton.h"
#include "ImagePopupButton.h"
#include "MGPopupButton.h"
#include "PopupBackgroundView.h"
#include "ThemeColor.h"

#include <QMenu>
#include <QSignalSpy>

using namespace ControlsTest;

namespace {

// Two calls with the same arguments give images that compare equal, since size, format and pixels
// agree; the bezel test relies on this.
QImage solid(const QColor &c, QSize size = QSize(20, 20))
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// Writes both reports into one list, so a test sees their order as well as a doubled or absent
// one.
struct MenuWatcher : EditMenuDelegate
{
    QStringList events;
    void editMenuWillOpen(EditMenu *) override { events << QStringLiteral("open"); }
    void editMenuWillClose(EditMenu *) override { events << QStringLiteral("close"); }
};

// Camera directory kept in memory. It holds the registered delegates as plain pointers, records
// the identifiers it is asked to show, and lets a test announce a new camera through add.
struct FakeCameras : CameraDeviceDirectory
{
    QList<CameraSource> sources;
    QList<CameraDeviceDirectoryDelegate *> delegates;
    QStringList shown;
    int cameraMediaItemCount() const override { return int(sources.size()); }
    std::optional<CameraSource> cameraMediaItemAtIndex(int i) const override
    {
        // An index outside the list gives an empty optional and not a read past the end.
        return i >= 0 && i < sources.size() ? std::optional(sources.at(i)) : std::nullopt;
    }
    void addDelegate(CameraDeviceDirectoryDelegate *d) override
    {
        // A delegate that registers twice is kept once, so it is notified once per camera and a
        // single removal is enough.
        if (!delegates.contains(d))
            delegates << d;
    }
    void deleteDelegate(CameraDeviceDirectoryDelegate *d) override { delegates.removeAll(d); }
    void showCameraInfoForID(const QString &id) override { shown << id; }
    void add(const CameraSource &s)
    {
        // The camera is stored before the delegates hear of it, so one that reads the directory
        // during the call already finds it there.
        sources << s;
        for (auto *d : delegates)
            d->notifyMediaVideoAddItem(s);
    }
};

} // namespace

using PopUps = Fixture;

// The bundle faces are drawn per theme: a switch brings the light theme's own artwork, and switching
// back brings the dark one again.
TEST_F(PopUps, BundleFacesFollowTheTheme)
{
    const QString name = QStringLiteral("Big_PopUpLeft");
    const QImage dark = BundleImages::imageNamed(name);
    // Stops here on a null image, because the comparisons below would say nothing about the
    // artwork.
    ASSERT_FALSE(dark.isNull());
    ThemeManager::share().setTheme(ThemeManager::lightTheme());
    // Lets queued work from the theme switch run before the image is looked up again.
    QApplication::processEvents();
    const QImage light = BundleImages::imageNamed(name);
    EXPECT_FALSE(light.isNull());
    EXPECT_NE(light, dark);
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    QApplication::processEvents();
    EXPECT_EQ(BundleImages::imageNamed(name), dark);
}

TEST_F(PopUps, CustomPopUpUsesTheDefaultBezelUnlessAllThreeImagesAreSet)
{
    CustomPopUpButton b;
    b.resize(160, 26);
    b.addItemWithTitle(QStringLiteral("Camera A"));
    const QList<QImage> defaults = b.bezelImages();
    ASSERT_EQ(defaults.size(), 3);
    EXPECT_EQ(defaults[0], BundleImages::imageNamed(QStringLiteral("Big_PopUpLeft")));
    b.setLeftImage(solid(Qt::red));
    b.setMiddleImage(solid(Qt::green));
    // Two of the three images are set by now and the default left cap is still in use; the switch
    // happens with the third one, which avoids a bezel mixed from two sets.
    EXPECT_EQ(b.bezelImages()[0], defaults[0]);
    b.setRightImage(solid(Qt::blue));
    EXPECT_EQ(b.bezelImages()[0], solid(Qt::red));
    // drawn only as tall as the left cap
    b.resize(160, 40);
    const QImage img = renderOn(b, Qt::black);
    // The caps are 20 high in a button of 40, so y = 10 lies on the red cap and y = 30 below it
    // shows the background.
    EXPECT_EQ(img.pixelColor(2, 10), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(2, 30), QColor(Qt::black));
    // without a title image the title is 1 lower than the standard rectangle
    EXPECT_EQ(b.titleRectForBounds().y(), b.standardTitleRect().y() + 1);
    b.setUseSystemDraw(true);
    // The system look depends on the platform style, so this checks only that something is drawn.
    EXPECT_FALSE(grab(b).isNull());
}

TEST_F(PopUps, ThreePartBezelsRunWithoutSeams)
{
    // Along rows of the bezel, from inside the left cap's corner to inside the right cap, every pixel is
    // alike (and not the background): no band where a piece is stretched, no line where two meet.
    CustomPopUpButton custom;
    ImagePopupButton named;
    named.setBackgroundImage(QStringLiteral("Big_PopUpMiddle"));
    MGPopupButton split; // its icon and title sit between the rows looked at
    split.setText(QStringLiteral("Add Files"));
    // One button with the size to draw it at and the rows to look along. The rows of the split
    // button are near its top and bottom edges, clear of its content.
    struct Case
    {
        QWidget *button;
        QSize size;
        QList<int> rows;
    };
    for (const Case &c : {Case {&custom, QSize(201, 26), {2, 7, 13, 18, 23}},
                          Case {&named, QSize(201, 26), {2, 7, 13, 18, 23}}, Case {&split, QSize(201, 30), {2, 27}}}) {
        c.button->resize(c.size);
        const QImage img = renderOn(*c.button, Qt::black);
        for (int y : c.rows) {
            // The run from x = 6 to 181 crosses the stretched middle piece and its joints, so a
            // seam would show as a spread above 4.
            EXPECT_LE(spreadAlong(img, QPoint(6, y), QPoint(181, y)), 4)
                << c.button->metaObject()->className() << " row " << y;
            // An undrawn row would be evenly black and pass the check above; asking for some
            // brightness rules that out.
            EXPECT_GT(img.pixelColor(100, y).red(), 20) << c.button->metaObject()->className() << " row " << y;
        }
    }
    // Named by its middle piece, the big pop-up draws the whole face with its caps and arrows: the same
    // bezel as the custom pop-up's.
    EXPECT_TRUE(sameImage(renderOn(named, Qt::black), renderOn(custom, Qt::black)));
}

TEST_F(PopUps, CustomPopUpOpensItsMenuAndSelectsTheChoice)
{
    CustomPopUpButton b;
    b.resize(160, 26);
    b.show();
    b.addItemWithTitle(QStringLiteral("Track 1"));
    b.addItemWithTitle(QStringLiteral("Track 2"));
    // The first item added becomes the selected one without a call to select it.
    EXPECT_EQ(b.text(), QStringLiteral("Track 1"));
    press(b, QPoint(50, 10));
    ASSERT_TRUE(b.menu()->isOpen());
    // The menu opens with no row active: the first Down reaches Track 1, the second Track 2, and
    // Return takes it, giving index 1.
    QTest::keyClick(b.menu()->menuWidget(), Qt::Key_Down);
    QTest::keyClick(b.menu()->menuWidget(), Qt::Key_Down);
    QTest::keyClick(b.menu()->menuWidget(), Qt::Key_Return);
    EXPECT_EQ(b.indexOfSelectedItem(), 1);
    EXPECT_EQ(b.text(), QStringLiteral("Track 2"));
    // An index out of range is refused with false, and the selection stays where it was.
    EXPECT_FALSE(b.selectItemAtIndex(5));
    EXPECT_EQ(b.indexOfSelectedItem(), 1);
}

TEST_F(PopUps, IconPopUpWithArrowOnlyRoutesClicks)
{
    QWidget host;
    host.resize(200, 100);
    // Declared after its parent, so it is destroyed first and takes itself off the parent's child
    // list. In the other order the parent would try to delete an object on the stack.
    ImagePopUpButton b;
    b.setParent(&host);
    b.setGeometry(20, 10, 60, 30);
    host.show();
    int firstItem = 0;
    b.addItemWithTitle(QStringLiteral("Open"), [&firstItem](CMMenuItem *) { ++firstItem; });
    b.addItemWithTitle(QStringLiteral("Other"));
    b.setShowsMenuWhenArrowClicked(true);
    // the left two thirds act like a push button for item 0
    click(b, QPoint(10, 15));
    EXPECT_EQ(firstItem, 1);
    EXPECT_FALSE(b.menu()->isOpen());
    // the right third opens the menu 5 below the button, in the parent's coordinates
    press(b, QPoint(50, 15));
    EXPECT_TRUE(b.menu()->isOpen());
    // The button's top is 10 and its height 30, so 5 below it is y = 45, and x is the button's own
    // left edge.
    EXPECT_EQ(b.menuShowLocation(), QPointF(20, 45));
    EXPECT_EQ(b.menu()->menuWidget()->pos(), host.mapToGlobal(QPoint(20, 45)));
    // The menu is closed before the release is sent, so the final count shows that a press and
    // release on the arrow side does not run item 0.
    b.menu()->cancelTracking();
    release(b, QPoint(50, 15));
    EXPECT_EQ(firstItem, 1);
}

TEST_F(PopUps, IconPopUpShowsItsTitleWholeOrNotAtAll)
{
    ImagePopUpButton b;
    b.setIconImage(solid(Qt::green, QSize(18, 18)));
    b.setArrowAndBgImage(solid(Qt::darkGray, QSize(56, 28)));
    b.resize(56, 28); // room for the icon and the arrow, not for the word
    // Reference picture without any title; the button with a title that does not fit must look
    // exactly the same.
    const QImage untitled = renderOn(b, Qt::black);
    b.addItemWithTitle(QStringLiteral("Add"));
    // The text property keeps the full title even when nothing of it is drawn; what is painted is
    // reported by shownTitle.
    EXPECT_EQ(b.text(), QStringLiteral("Add"));
    EXPECT_TRUE(b.shownTitle().isEmpty());
    // no stub of a letter and an ellipsis squeezed in
    EXPECT_TRUE(sameImage(renderOn(b, Qt::black), untitled));
    b.resize(200, 28);
    EXPECT_EQ(b.shownTitle(), QStringLiteral("Add"));
}

TEST_F(PopUps, IconPopUpDrawsAtHalfOpacityWhenDisabled)
{
    ImagePopUpButton b;
    b.resize(40, 20);
    b.setArrowAndBgImage(solid(Qt::red, QSize(40, 20)));
    EXPECT_EQ(renderOn(b, Qt::black).pixelColor(5, 5), QColor(Qt::red));
    b.setEnabled(false);
    EXPECT_NEAR(renderOn(b, Qt::black).pixelColor(5, 5).red(), 128, 1);
    // The drawing alone would not prove that input is off, so a press is sent as well.
    press(b, QPoint(35, 10));
    EXPECT_FALSE(b.menu()->isOpen());
}

TEST_F(PopUps, NamedBackgroundPopUpTellsItsDelegateOutsideTheArrow)
{
    struct Delegate : ImagePopupButtonDelegate
    {
        int clicks = 0;
        void clickPopupButton(ImagePopupButton *) override { ++clicks; }
    } delegate;
    ImagePopupButton b;
    b.resize(120, 30);
    b.show();
    b.setDelegate(&delegate);
    b.setBackgroundImage(QStringLiteral("Big_PopUpMiddle"));
    // With no items yet there is no title to shorten, so the result is empty and not a lone
    // ellipsis.
    EXPECT_TRUE(b.shownTitle().isEmpty());
    const QString title = QStringLiteral("A camera with a rather long product name");
    b.addItemWithTitle(title);
    // shortened to the room left of the arrows, and no further
    const QString shown = b.shownTitle();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // The last character is the ellipsis; without it the rest must be the unchanged start of the
    // title.
    EXPECT_TRUE(title.startsWith(shown.chopped(1)));
    QFont f = b.font();
    // The widths are measured at 14 pixels and must match the font the button shortens with, or
    // the two limits below would not apply.
    f.setPixelSize(14);
    const QFontMetricsF fm(f);
    // This leaves 82 points for the title in a button 120 wide.
    const qreal room = 120 - 8 - 30;
    EXPECT_LE(fm.horizontalAdvance(shown), room);
    // The shown text is n letters and the ellipsis, so its size is n + 1. Taking that many letters
    // of the title and adding an ellipsis gives the next longer candidate.
    EXPECT_GT(fm.horizontalAdvance(title.left(shown.size()) + QChar(0x2026)), room); // one more would not fit
    b.resize(400, 30);
    EXPECT_EQ(b.shownTitle(), title);
    // Back to the narrow width, because the click positions below assume that the arrows begin
    // near x = 90.
    b.resize(120, 30);
    click(b, QPoint(20, 15));
    EXPECT_EQ(delegate.clicks, 1);
    EXPECT_FALSE(b.menu()->isOpen());
    press(b, QPoint(110, 15));
    EXPECT_TRUE(b.menu()->isOpen());
    // A press on the arrows opens the menu and leaves the delegate's count alone, so the two areas
    // exclude each other.
    EXPECT_EQ(delegate.clicks, 1);
    b.menu()->cancelTracking();
    b.setDelegate(nullptr);
}

TEST_F(PopUps, DropMenuReportsOpenAndCloseOnceAndRunsTheRow)
{
    auto menu = EditMenu::withImage(QImage(), QSizeF(180, 200));
    MenuWatcher watcher;
    menu->setDelegate(&watcher);
    int ran = 0;
    EditMenuItem *first = menu->addItemWithTitle(QStringLiteral("Copy"), [&ran](EditMenuItem *) { ++ran; });
    menu->addSeparator();
    EditMenuItem *off = menu->addItemWithTitle(QStringLiteral("Paste"));
    off->setIsEnable(false);
    EXPECT_EQ(menu->addItemWithTitle(QString()), nullptr);
    // Layout frames count from the bottom of the 200 high menu. The first row starts 4 below the
    // top, so its y is 200 - 4 - 30 = 166, while its widget geometry has y = 4.
    EXPECT_EQ(first->layoutFrame(), QRectF(1, 166, 178, 30));
    // The separator takes 1 below the first row, at 165, and the next row of 30 therefore starts
    // at 135.
    EXPECT_EQ(off->layoutFrame().y(), 135);
    EXPECT_EQ(first->geometry(), QRect(1, 4, 178, 30));

    menu->popUpAtPoint(QPoint(100, 100));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), QPoint(100, 100));
    hoverMove(*menu, QPoint(50, 10));
    EXPECT_TRUE(first->isHovered());
    // A release without a press on the menu is enough to run the row, and it closes the menu as
    // well.
    release(*menu, QPoint(50, 10));
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(watcher.events, (QStringList {QStringLiteral("open"), QStringLiteral("close")}));

    // a disabled row: no action, one close
    watcher.events.clear();
    menu->popUpAtPoint(QPoint(100, 100));
    // The disabled row closes the menu like any other, but its action is not run.
    release(*menu, off->geometry().center());
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(watcher.events, (QStringList {QStringLiteral("open"), QStringLiteral("close")}));

    // Escape closes it; a second hide reports nothing
    watcher.events.clear();
    menu->popUpAtPoint(QPoint(100, 100));
    QTest::keyClick(menu.get(), Qt::Key_Escape);
    menu->hideMenu();
    menu->dropDown();
    EXPECT_EQ(watcher.events, (QStringList {QStringLiteral("open"), QStringLiteral("close")}));
    // The watcher is declared after the menu and so destroyed before it. Detaching it keeps the
    // menu from calling a dead object while it is being destroyed.
    menu->setDelegate(nullptr);
}

TEST_F(PopUps, DropMenuRowsLookAndSelection)
{
    auto menu = EditMenu::withImage(QImage(), QSizeF(180, 120));
    EditMenuItem *row = menu->addItemWithTitle(QStringLiteral("Fit"));
    menu->selectItemWithValue(QStringLiteral("Fit"));
    // Selecting by value sets the hover highlight and not the selected mark; the two are separate
    // states of a row.
    EXPECT_TRUE(row->isHovered());
    EXPECT_FALSE(row->isSelected());
    row->setIsSelected(true);
    menu->cancelAllSelected();
    EXPECT_FALSE(row->isSelected());
    // a hovered enabled row has the application's selection look
    const QImage img = grab(*row);
    // The row is still hovered from the call above, since clearing the selected marks leaves the
    // highlight alone.
    EXPECT_EQ(img.pixelColor(2, 2), ThemeColor::selectionBGColor().resolvedThemeColor());
    EditMenuItem *sep = menu->addSeparator();
    EXPECT_FALSE(sep->isEnable());
    EXPECT_EQ(sep->layoutFrame().height(), 1);
    // The separator is one line high, so y = 0 is the only row that can be sampled.
    EXPECT_EQ(grab(*sep).pixelColor(2, 0), ThemeColor::menuSeparatorColor().resolvedThemeColor());
}

TEST_F(PopUps, BoxMenuArrangesRowsAndResetKeepsTheSizeForNoRows)
{
    auto menu = EditMenu::withSize(QSizeF(160, 100), true);
    menu->addItem(QStringLiteral("One"), {});
    menu->addItem(QStringLiteral("Two"), {});
    menu->addItem(EditMenuItem::separator());
    EXPECT_EQ(menu->numberOfItems(), 3);
    menu->arrangeFrame();
    // Three rows of 30 and 4 of margin give 94. In this kind of menu the separator takes a full
    // row's height and not 1.
    EXPECT_EQ(menu->boxView()->height(), 94);
    // Its y is 2 + 2 × 30 = 62, and its width is the menu's 160 less 1 on each side.
    EXPECT_EQ(menu->itemAtIndex(2)->layoutFrame(), QRectF(1, 62, 158, 30));
    EXPECT_EQ(menu->indexOfItemWithObjectValue(menu->itemAtIndex(1)), 1);
    EXPECT_EQ(menu->itemAtIndex(3), nullptr);

    auto empty = EditMenu::withSize(QSizeF(160, 100), false);
    empty->arrangeFrame();
    // Without rows the box keeps the height of a single row and does not shrink to nothing.
    EXPECT_EQ(empty->boxView()->height(), 30);

    auto image = EditMenu::withImage(QImage(), QSizeF(150, 90));
    image->addItemWithTitle(QStringLiteral("x"));
    image->resetItems({});
    EXPECT_EQ(image->numberOfItems(), 0);
    EXPECT_EQ(image->size(), QSize(150, 90));
    // The rows are held by unique pointers, and the move below hands them to the menu, so the
    // vector must not be read for them afterwards.
    std::vector<std::unique_ptr<EditMenuItem>> rows;
    rows.push_back(EditMenuItem::withTitle(QStringLiteral("a")));
    rows.push_back(EditMenuItem::separator());
    rows.push_back(EditMenuItem::withTitle(QStringLiteral("b")));
    image->resetItems(std::move(rows));
    // Two rows of 30 and a separator of 1 give 61. The last row then sits at y = 0, counted from
    // the bottom.
    EXPECT_EQ(image->height(), 61);
    EXPECT_EQ(image->itemAtIndex(2)->layoutFrame(), QRectF(1, 0, 148, 30));
}

TEST_F(PopUps, ViewMenuHasNoRowsAndClosesOnARelease)
{
    // Without a content view no menu is made, so callers of withView have to expect null.
    EXPECT_EQ(EditMenu::withView(nullptr), nullptr);
    auto *content = new QWidget;
    content->resize(120, 80);
    auto menu = EditMenu::withView(content);
    EXPECT_EQ(menu->size(), QSize(120, 80));
    EXPECT_EQ(menu->knobWidth(), 20);
    // The content fills the menu and there are no rows, so even index 0 yields null.
    EXPECT_EQ(menu->menuItemAtIndex(0), nullptr);
    MenuWatcher watcher;
    menu->setDelegate(&watcher);
    menu->popUpAtPoint(QPoint(10, 10));
    // There is no row under the pointer, so this release closes the menu and does nothing else,
    // with a single close report.
    release(*menu, QPoint(30, 30));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(watcher.events.count(QStringLiteral("close")), 1);
    menu->setDelegate(nullptr);
}

TEST_F(PopUps, BackgroundViewListsTheCameras)
{
    FakeCameras cameras;
    // Declared after the directory and so destroyed before it, which lets the view unregister from
    // a directory that still exists.
    PopupBackgroundView view(nullptr, &cameras);
    view.resize(300, 200);
    view.setBgColor(QColor(10, 20, 30));
    view.setBgImage(solid(Qt::red));
    EXPECT_EQ(renderOn(view, Qt::black).pixelColor(5, 5), QColor(10, 20, 30)); // the colour wins
    view.addImagePopupButton(QStringLiteral("Big_PopUpMiddle"));
    EXPECT_TRUE(cameras.delegates.contains(&view));
    // The directory is empty at this point, and a pop-up without cameras stays hidden until the
    // first one is announced.
    EXPECT_TRUE(view.popupButton()->isHidden());
    cameras.add({QStringLiteral("Canon"), QStringLiteral("HF G70"), QStringLiteral("SN1")});
    cameras.add({QString(), QStringLiteral("Webcam"), QString()});
    EXPECT_FALSE(view.popupButton()->isHidden());
    ASSERT_EQ(view.popupButton()->numberOfItems(), 2);
    // The first two strings are joined with a space. When the first is empty, as for the second
    // camera, no leading space remains.
    EXPECT_EQ(view.popupButton()->itemAtIndex(0)->title(), QStringLiteral("Canon HF G70"));
    EXPECT_EQ(view.popupButton()->itemAtIndex(1)->title(), QStringLiteral("Webcam"));
    view.popupButton()->itemAtIndex(0)->performAction();
    view.popupButton()->itemAtIndex(1)->performAction(); // no serial number: nothing asked
    EXPECT_EQ(cameras.shown, QStringList {QStringLiteral("SN1")});

    view.setInSertImage(solid(Qt::green, QSize(100, 80)));
    // The 100 by 80 picture is centred across the 300 wide view, at x = 100. Centring it in the
    // height of 200 would give y = 60; it sits 25 higher, at 35.
    EXPECT_EQ(view.imageView()->geometry(), QRect(100, 35, 100, 80));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. The picture ends at 35
    // + 80 = 115, and the pop-up ends 25 above that.
    EXPECT_EQ(view.popupButton()->geometry().bottom() + 1, 115 - 25);
}

TEST_F(PopUps, BackgroundViewUnregistersWhenDestroyed)
{
    FakeCameras cameras;
    {
        // The inner scope destroys the view while the directory is still alive, so its list can be
        // examined afterwards.
        PopupBackgroundView view(nullptr, &cameras);
        view.addImagePopupButton(QStringLiteral("Big_PopUpMiddle"));
        EXPECT_EQ(cameras.delegates.size(), 1);
        // Adding the pop-up again must not leave a second entry, as destruction is expected to
        // empty the list.
        view.addImagePopupButton(QStringLiteral("Big_PopUpMiddle"));
        EXPECT_EQ(cameras.delegates.size(), 1);
    }
    EXPECT_TRUE(cameras.delegates.isEmpty());
}
