/*
 * Drives the themed widgets as a user would: message boxes, sheets, tips, skinned and hover
 * buttons, drag filtering and length limits. The fixture loads the skins and installs the theme
 * hooks, because the colour and slice checks depend on both. A modal box blocks its caller, so its
 * answer is scheduled beforehand with whenOpen(), while a sheet returns at once and is reached
 * through lastOpened(). Looks are judged from grabbed images, by sampling single pixels or
 * counting those near a colour.
 */
#include "DragView.h"
#include "HoverButton.h"
#include "MGMessageBox.h"
#include "MaxLengthFormatter.h"
#include "ShowTipMessage.h"
#include "SkinButton.h"
#include "ThemeManager.h"
#include "ThemeWindows.h"
#include "TipsViewCtrl.h"
#include "UIManager.h"
#include "UserDefaults.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Sets up the application-wide state the widgets draw from: resources, defaults, theme, skins and
// window hooks.
class Widgets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A folder already set in the environment wins over the built-in one. This comes first so
        // that the path is in place before the skins are loaded.
        if (qEnvironmentVariableIsEmpty("VANTIQA_RESOURCE_DIR"))
            qputenv("VANTIQA_RESOURCE_DIR", VANTIQA_TEST_RESOURCE_DIR);
        // Theme switches write to the standard defaults, so these are moved to a temporary file
        // before the first switch.
        UserDefaults::installStandardForTesting(
            std::make_unique<UserDefaults>(QDir::temp().filePath(QStringLiteral("theme-widgets-test.conf"))));
        ThemeManager::resetForTesting();
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        UIManager::registerThemeChangeNotifications();
        ThemeWindows::install();
    }
    // The theme outlives the test, so one that ends in light must not hand that on to the next.
    void TearDown() override { ThemeManager::share().setTheme(ThemeManager::darkTheme()); }
};

// Runs action on the box the next modal operation opens, once its loop runs.
void whenOpen(std::function<void(MGMessageBox &)> action)
{
    // A zero timer set before the modal call fires once the box's own event loop runs. The action
    // is copied in, as whenOpen() has returned by then. It must close the box, or the modal call
    // would never return.
    QTimer::singleShot(0, qApp, [action] {
        auto box = MGMessageBox::lastOpened();
        // On failure this leaves only the lambda, so the action is not run on a null box.
        ASSERT_TRUE(box);
        action(*box);
    });
}

int askWithThreeButtonsAndCheckBox()
{
    return MGMessageBox::questionTitleNoAskCheckTitleDefaultButtonOtherButtonThreeButtonImageParentRect(
        QStringLiteral("Replace it?"), QStringLiteral("Question"), QStringLiteral("Don't ask again"),
        QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Later"), QImage(), QRect());
}

// Counts the pixels whose red, green and blue each lie within tolerance of c; alpha is ignored.
// The margin lets smoothed edges and slight shading count.
int countNear(const QImage &img, const QColor &c, int tolerance = 12)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance
                && std::abs(p.blue() - c.blue()) <= tolerance)
                ++n;
        }
    return n;
}

} // namespace

TEST_F(Widgets, MessageBoxAnswersEveryButtonWithAndWithoutTheCheckBox)
{
    struct Row
    {
        int button; // 1 default, 2 other, 3 third
        bool tick;
        int expected;
    };
    // The answer is the button's number, plus 3 when the check box is ticked: the second button
    // gives 2, or 2 + 3 = 5 with the tick.
    const Row rows[] = {{1, false, 1}, {2, false, 2}, {3, false, 3}, {1, true, 4}, {2, true, 5}, {3, true, 6}};
    for (const Row &row : rows) {
        whenOpen([row](MGMessageBox &b) {
            b.checkButton()->setChecked(row.tick);
            SkinButton *target = row.button == 1 ? b.defaultButtion()
                : row.button == 2                ? b.otherButtonWidget()
                                                 : b.threeButtonWidget();
            target->click();
        });
        // Blocks until the scheduled click ends the box, so the action above has run before the
        // answer is compared.
        EXPECT_EQ(askWithThreeButtonsAndCheckBox(), row.expected) << row.button << " " << row.tick;
    }
    // Closing the window answers 0, ticked or not.
    whenOpen([](MGMessageBox &b) {
        b.checkButton()->setChecked(true);
        b.close();
    });
    EXPECT_EQ(askWithThreeButtonsAndCheckBox(), 0);
    // Without a check box title the box is hidden and a tick state does not count.
    whenOpen([](MGMessageBox &b) {
        b.checkButton()->setChecked(true);
        b.otherButtonWidget()->click();
    });
    // The answer stays 2; a counted tick would have made it 5.
    EXPECT_EQ(MGMessageBox::questionTitleDefaultButtonOtherButtonImageParentRect(
                  QStringLiteral("Sure?"), QString(), QStringLiteral("Yes"), QStringLiteral("No"), QImage(), QRect()),
              2);
}

TEST_F(Widgets, MessageBoxTitlesLayoutAndButtonsOrder)
{
    // Filled in while each box is open, as the boxes are not available once their calls return.
    int messageYWithNote = 0, messageYWithout = 0;
    QString title;
    whenOpen([&](MGMessageBox &b) {
        messageYWithout = b.messageLabel()->y();
        title = b.windowTitle();
        // From right to left: default, other, 8 points apart.
        EXPECT_EQ(b.otherButtonWidget()->geometry().right() + 1 + 8, b.defaultButtion()->x());
        // The row of buttons ends 20 before the box's right side.
        EXPECT_EQ(b.defaultButtion()->geometry().right() + 1, b.width() - 20);
        b.defaultButtion()->click();
    });
    MGMessageBox::questionTitleDefaultButtonOtherButtonImageParentRect(
        QStringLiteral("Go?"), QString(), QStringLiteral("Yes"), QStringLiteral("No"), QImage(), QRect());
    whenOpen([&](MGMessageBox &b) {
        messageYWithNote = b.messageLabel()->y();
        EXPECT_TRUE(b.otherButtonWidget()->isHidden());
        b.defaultButtion()->click();
    });
    MGMessageBox::warning(QStringLiteral("Careful"), QStringLiteral("Warning"), QStringLiteral("A note"),
                          QStringLiteral("OK"), QImage(), QRect(0, 0, 1000, 700));
    // Without a title of its own the box shows the application's name.
    EXPECT_EQ(title, QStringLiteral("Vantiqa"));
    // A note needs room below the message, so the message moves up by 10.
    EXPECT_EQ(messageYWithout, messageYWithNote + 10);
}

// Assistive tools tell boxes apart by their names: a box is named by its own title, or by its message
// when it has no title of its own (the window title is then the application's name, alike for all).
TEST_F(Widgets, EveryMessageBoxIsNamedByItsOwnWords)
{
    // Copies of what an assistive tool would read, kept because the box is closed before they are
    // checked.
    struct Seen
    {
        QAccessible::Role role = QAccessible::NoRole;
        QString name, description;
    };
    const auto read = [](MGMessageBox &b) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&b);
        // Without an interface the role stays NoRole, so the checks below fail instead of
        // following a null pointer.
        return face ? Seen {face->role(), face->text(QAccessible::Name), face->text(QAccessible::Description)}
                    : Seen {};
    };
    Seen untitled, titled, afterTitled;
    whenOpen([&](MGMessageBox &b) {
        untitled = read(b);
        b.defaultButtion()->click();
    });
    MGMessageBox::questionTitleDefaultButtonOtherButtonImageParentRect(QStringLiteral("Delete the rows?"), QString(),
                                                                       QStringLiteral("Delete"),
                                                                       QStringLiteral("Cancel"), QImage(), QRect());
    whenOpen([&](MGMessageBox &b) {
        titled = read(b);
        b.defaultButtion()->click();
    });
    MGMessageBox::warning(QStringLiteral("The disc is full."), QStringLiteral("Warning"), QString(),
                          QStringLiteral("OK"), QImage(), QRect());
    // Opened after a titled box, so a title carried over from that one would show up here as the
    // name.
    whenOpen([&](MGMessageBox &b) {
        afterTitled = read(b);
        b.defaultButtion()->click();
    });
    MGMessageBox::messageTitleNoteDefaultButtonImageParentRect(QStringLiteral("Saved."), QString(), QString(),
                                                               QStringLiteral("OK"), QImage(), QRect());
    EXPECT_EQ(untitled.role, QAccessible::Dialog);
    EXPECT_EQ(untitled.name, QStringLiteral("Delete the rows?"));
    EXPECT_EQ(titled.name, QStringLiteral("Warning"));
    // With a title the message moves into the description; without one it serves as the name and
    // the description stays empty.
    EXPECT_EQ(titled.description, QStringLiteral("The disc is full."));
    EXPECT_EQ(afterTitled.name, QStringLiteral("Saved."));
    EXPECT_TRUE(afterTitled.description.isEmpty());

    // A sheet, and a message given as rich text, which is named by its words alone.
    QWidget parent;
    parent.resize(640, 480);
    parent.show();
    // Starting a sheet does not wait for an answer, so the box can be read right after the call
    // without whenOpen().
    MGMessageBox::beginSheetMessageDefaultButtonImageFrameSizeParentWindow(
        QStringLiteral("3 files failed to load!"), QStringLiteral("OK"), QImage(), QSize(), &parent);
    QPointer<MGMessageBox> sheet = MGMessageBox::lastOpened();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(read(*sheet).name, QStringLiteral("3 files failed to load!"));
    sheet->defaultButtion()->click();
    MGMessageBox rich;
    rich.setAttributedMessage(QStringLiteral("Click <b>Fix</b> to retry."));
    rich.show();
    EXPECT_EQ(read(rich).name, QStringLiteral("Click Fix to retry."));
}

TEST_F(Widgets, MessageBoxCentresOnTheParentRectangleWithIntegerHalves)
{
    MGMessageBox b;
    b.setFrameSize(QSize(100, 100));
    // (301 - 100) / 2 is cut to 100 on both axes, which keeps the position on whole pixels.
    b.setFrameOriginWithParentRect(QRect(0, 0, 301, 301));
    EXPECT_EQ(b.pos(), QPoint(100, 100));
}

TEST_F(Widgets, SheetsEndThroughTheirCallbackWithoutTheCheckBoxOffset)
{
    QWidget parent;
    parent.resize(640, 480);
    parent.show();
    // No button answers -1, so this value means the callback has not run.
    int ended = -1;
    EXPECT_EQ(
        MGMessageBox::beginSheetMessageNoteDefaultButtonOtherButtonThreeButtonImageFrameSizeModalDelegateParentWindow(
            QStringLiteral("Delete?"), QStringLiteral("note"), QStringLiteral("Yes"), QStringLiteral("No"), QString(),
            QImage(), QSize(80, 80), [&](int code) { ended = code; }, &parent),
        0);
    QPointer<MGMessageBox> sheet = MGMessageBox::lastOpened();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isSheet());
    EXPECT_EQ(sheet->size(), QSize(460, 170)); // a width of 100 or less keeps the default size
    // Shown and ticked on purpose: in a modal box this would turn the answer 2 into 5, but a sheet
    // still reports 2.
    sheet->checkButton()->show();
    sheet->checkButton()->setChecked(true);
    sheet->reject(); // a sheet ignores closing by key
    EXPECT_EQ(ended, -1);
    sheet->otherButtonWidget()->click();
    EXPECT_EQ(ended, 2);
    QApplication::processEvents();
    // Deferred deletions are not carried out by a plain processEvents() outside a running event
    // loop, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet); // the sheet released itself
}

// A list under the message (the files that failed to load): every line shows, none under the link or
// the button; a long list scrolls in a box that stays on the screen.
TEST_F(Widgets, ASheetWithDetailsListsEveryLineAboveItsLinkAndButton)
{
    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    // A single line, a few, and far more than fit without scrolling.
    for (const int count : {1, 3, 40}) {
        SCOPED_TRACE(count);
        QStringList lines;
        for (int i = 1; i <= count; ++i)
            lines << QStringLiteral("file%1.mp4 \u2014 not a media file").arg(i);
        MGMessageBox::beginSheetMessageDetailsNoteNoteUrlDefaultButtonImageParentWindow(
            QStringLiteral("%1 files failed to load!").arg(count), lines, QStringLiteral("What to do"),
            QStringLiteral("file:///guide.html"), QStringLiteral("OK"), QImage(), &parent);
        QPointer<MGMessageBox> sheet = MGMessageBox::lastOpened();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->isVisible());
        // Lets pending layout and show events run, so the rectangles below are final.
        QApplication::processEvents();
        QListWidget *list = sheet->detailsList();
        ASSERT_TRUE(list);
        ASSERT_EQ(list->count(), count);
        EXPECT_TRUE(list->isVisible());
        const QRect listRect = list->geometry();
        const QRect link = sheet->urlLabel()->geometry();
        const QRect button = sheet->defaultButtion()->geometry();
        EXPECT_TRUE(sheet->urlLabel()->isVisible());
        EXPECT_GE(link.top(), listRect.bottom()) << "the link covers the list";
        EXPECT_GE(button.top(), link.bottom()) << "the button covers the link";
        EXPECT_TRUE(sheet->rect().contains(button));
        // The limit is the parent's height of 600, which 40 lines would pass if the box grew with
        // its list.
        EXPECT_LE(sheet->height(), 600);
        // The lines shown whole, or reachable by scrolling once there are more than fit.
        const int shown = std::min(count, 8);
        for (int i = 0; i < shown; ++i) {
            const QRect row = list->visualItemRect(list->item(i));
            EXPECT_TRUE(list->viewport()->rect().contains(row)) << i;
        }
        if (count > shown) {
            EXPECT_TRUE(list->verticalScrollBar()->isVisible());
            // visualItemRect() is relative to the viewport, so the last row's rectangle is asked
            // for only after scrolling to it.
            list->scrollToItem(list->item(count - 1));
            EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(count - 1))));
        }
        EXPECT_EQ(list->accessibleName(), QStringLiteral("%1 files failed to load!").arg(count));
        // Ends and releases this round's sheet, so the next round starts with none left open on
        // the parent.
        sheet->defaultButtion()->click();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Widgets, AThemeSwitchRecoloursTheBoxAndReskinsItsButtons)
{
    MGMessageBox box;
    box.setMessage(QStringLiteral("Hello"));
    // Wide letters give many solid pixels, enough to pass the count of 20 below even with smoothed
    // edges.
    box.setOtherButton(QStringLiteral("MMMMMMMM"));
    // grab() draws a widget without showing it. The pixel at (5, 5) lies outside the 20 point
    // margin and so shows bare background.
    const QImage darkBox = box.grab().toImage();
    EXPECT_EQ(darkBox.pixelColor(5, 5), QColor(70, 66, 67));

    SkinButton *other = box.otherButtonWidget();
    const QImage darkButton = other->grab().toImage();
    // The secondary face comes from the skin and the title is drawn in hBFillNormalTextColor.
    EXPECT_GT(countNear(darkButton, QColor(225, 225, 225)), 20);
    // The default button's face is the skin's primary (accent) slice, with a dark title on it.
    const QImage yes = box.defaultButtion()->grab().toImage();
    // More than a third of the button must have the accent colour: for 90 x 30 pixels that is over
    // 900. The wider tolerance of 30 allows for shading in the artwork.
    EXPECT_GT(countNear(yes, QColor(32, 198, 163), 30), yes.width() * yes.height() / 3);
    EXPECT_GT(countNear(yes, QColor(27, 24, 25)), 20);

    ThemeManager::lightTheme()->apply();
    // A grabbed image is a snapshot, so both widgets are grabbed again after the switch.
    const QImage lightBox = box.grab().toImage();
    EXPECT_EQ(lightBox.pixelColor(5, 5), QColor(255, 255, 255));
    // The face is the same artwork in both themes, so its title keeps the colour that reads on it (a
    // dark title would vanish on the dark face).
    const QImage lightButton = other->grab().toImage();
    EXPECT_GT(countNear(lightButton, QColor(225, 225, 225)), 20);
    // The narrow tolerance accepts only 13 to 21 in each channel, so other dark shades of the face
    // are not mistaken for title text.
    EXPECT_EQ(countNear(lightButton, QColor(17, 17, 17), 4), 0);
    // The selection highlight is the light theme's accent.
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor(0, 112, 94));
    // The light theme's skin has the same faces, so the face is still there.
    EXPECT_FALSE(UIManager::sliceNamedInWindow(QStringLiteral("window-212_")).isNull());
}

// Widgets Qt draws by itself take the theme's palette at start and after every switch: a plain label
// and a combo box are dark under the dark theme and light under the light one.
TEST_F(Widgets, QtDrawnWidgetsFollowTheThemePalette)
{
    QWidget window;
    window.resize(200, 80);
    // The window owns the label and the combo box and deletes them when it leaves scope.
    auto *label = new QLabel(QStringLiteral("Quality"), &window);
    label->setGeometry(0, 0, 100, 30);
    auto *combo = new QComboBox(&window);
    combo->addItem(QStringLiteral("High"));
    combo->setGeometry(0, 40, 120, 26);
    window.show();
    QApplication::processEvents();

    // Samples two pixels in from the top right corner. In the 200 wide window that is (198, 2),
    // beside the label and above the combo box, so it shows the bare background.
    auto backgroundOf = [&](QWidget &w) { return w.grab().toImage().pixelColor(w.width() - 2, 2); };
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(61, 57, 58));
    EXPECT_EQ(backgroundOf(window), QColor(61, 57, 58));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(218, 218, 218));
    // The popup list is a widget apart from the combo box itself, so its palette is checked on its
    // own.
    EXPECT_EQ(combo->view()->palette().color(QPalette::Highlight), QColor(32, 198, 163));

    ThemeManager::lightTheme()->apply();
    // Gives the widgets a chance to handle the palette change before they are grabbed again.
    QApplication::processEvents();
    EXPECT_EQ(backgroundOf(window), QColor(241, 242, 243));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(27, 27, 27));
    EXPECT_EQ(combo->view()->palette().color(QPalette::Highlight), QColor(0, 112, 94));
    EXPECT_EQ(combo->view()->palette().color(QPalette::HighlightedText), QColor(Qt::white));
    // #f1f2f3 is 241, 242, 243, the window colour checked above.
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("background: #f1f2f3")));
}

TEST_F(Widgets, StylingASkinButtonThroughTheUIManager)
{
    SkinButton b;
    b.resize(120, 32);
    // The names stand for normal, hover, down and disabled, and currentSliceName() picks among
    // them by the button's state.
    UIManager::setupHoverButtonThemeInWindow(&b, QStringLiteral("window-210_,window-211_,window-211_,window-214_"));
    EXPECT_EQ(b.currentSliceName(), QStringLiteral("window-210_"));
    b.setEnabled(false);
    EXPECT_EQ(b.currentSliceName(), QStringLiteral("window-214_"));
    // Enabled again first, so the pressed state is tested on a usable button.
    b.setEnabled(true);
    b.setDown(true);
    EXPECT_EQ(b.currentSliceName(), QStringLiteral("window-211_"));
}

namespace {

// Counts the closing reports, which shows when a tip ends with a report and when it does not.
struct TipDelegate : ShowTipMessageDelegate
{
    int closed = 0;
    void tipClose(ShowTipMessage *) override { ++closed; }
};

} // namespace

TEST_F(Widgets, TipsAppearPointingAtThePointAndVanish)
{
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    auto &tips = ShowTipMessage::share();
    TipDelegate delegate;
    tips.setDelegate(&delegate);
    tips.closeTipWindow(); // nothing shown: no report
    EXPECT_EQ(delegate.closed, 0);

    tips.showTipWithStringPointInWindow(QStringLiteral("Copied"), QPoint(50, 60), &window);
    ASSERT_TRUE(tips.isTipVisible());
    EXPECT_EQ(tips.tipTextField()->text(), QStringLiteral("Copied"));
    QWidget *bubble = tips.tipWindow();
    const QPoint tip = window.mapToGlobal(QPoint(50, 60));
    // The tip hangs below the point: its horizontal centre and its top edge meet there. Screen
    // coordinates are used because the bubble is a window of its own.
    EXPECT_EQ(bubble->x() + bubble->width() / 2, tip.x());
    EXPECT_EQ(bubble->y(), tip.y());

    tips.showTipWithStringPointInWindow(QStringLiteral("A longer second tip"), QPoint(10, 10), &window);
    EXPECT_TRUE(tips.isTipVisible());
    EXPECT_EQ(tips.tipTextField()->text(), QStringLiteral("A longer second tip"));
    // The second tip replaced the first without a closing report; only a tip that really goes away
    // counts.
    EXPECT_EQ(delegate.closed, 0);

    tips.closeTipWindow();
    EXPECT_FALSE(tips.isTipVisible());
    EXPECT_EQ(delegate.closed, 1);

    // Losing the active state closes the bubble too.
    tips.showTipWithStringPointInWindow(QStringLiteral("again"), QPoint(10, 10), &window);
    QEvent deactivate(QEvent::WindowDeactivate);
    // sendEvent() delivers at once and does not take ownership, so the event may live on the stack
    // and the result can be checked right away.
    QApplication::sendEvent(tips.tipWindow(), &deactivate);
    EXPECT_FALSE(tips.isTipVisible());
    EXPECT_EQ(delegate.closed, 2);
    // The shared tip object outlives this test, so it must let go of the local delegate before
    // that is destroyed.
    tips.setDelegate(nullptr);

    TipsViewCtrl view;
    view.setTips(QStringLiteral("The subtitle will be printed on video."));
    EXPECT_GT(view.tipsSize().width(), 100);
}

TEST(DragView, AcceptsFoldersOnlyWhenAskedAndJudgesMissingPathsByExtension)
{
    QTemporaryDir dir;
    // A folder with an accepted extension, so only the folders flag can decide about it.
    const QString folder = dir.filePath(QStringLiteral("clips.mp4"));
    QDir().mkpath(folder);
    // Never created, and in upper case: a missing path is judged by its extension, without regard
    // to case.
    const QString missing = dir.filePath(QStringLiteral("gone.MKV"));
    const QStringList types {QStringLiteral("mp4"), QStringLiteral("mkv")};
    struct Row
    {
        QStringList paths;
        bool folders;
        bool accepted;
    };
    // One fitting path is enough for the whole drag, as the first row shows. An empty list is
    // refused even when folders are allowed.
    const Row rows[] = {
        {{dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("b.mp4"))}, false, true},
        {{dir.filePath(QStringLiteral("a.txt"))}, false, false},
        {{folder}, false, false},
        {{folder}, true, true},
        {{missing}, false, true},
        {{}, true, false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(DragView::acceptsPaths(r.paths, types, r.folders), r.accepted)
            << r.paths.join(QLatin1Char(',')).toStdString();
}

TEST(HoverButton, SwapsImagesOnlyWhenItHasAHoverImage)
{
    HoverButton b;
    QImage normal(4, 4, QImage::Format_ARGB32), hover(4, 4, QImage::Format_ARGB32);
    normal.fill(Qt::red);
    hover.fill(Qt::blue);
    b.setImage(normal);
    b.setMouseInside(true);
    EXPECT_TRUE(b.mouseInside());
    EXPECT_EQ(b.image(), normal);
    // The pointer leaves before the hover image is set, so that the next entry is a real change of
    // state.
    b.setMouseInside(false);
    b.setHoverImage(hover);
    b.setMouseInside(true);
    EXPECT_EQ(b.image(), hover);
    b.setMouseInside(true); // no change
    // The repeated entry must not store the hover image as the original, or leaving could no
    // longer bring the normal one back.
    EXPECT_EQ(b.originImage(), normal);
    b.setMouseInside(false);
    EXPECT_EQ(b.image(), normal);
}

TEST(MaxLengthFormatter, RefusesEditsBeyondTheMaximum)
{
    MaxLengthFormatter f;
    // Until a maximum is set, even 5000 characters pass.
    QString longText(5000, QLatin1Char('x'));
    int pos = 0;
    EXPECT_EQ(f.validate(longText, pos), QValidator::Acceptable);
    // The limit is inclusive: 10 characters pass and 11 do not.
    f.setMaximumLength(10);
    QString ten(10, QLatin1Char('x')), eleven(11, QLatin1Char('x'));
    EXPECT_EQ(f.validate(ten, pos), QValidator::Acceptable);
    // Invalid, not Intermediate, is what makes a Qt input field refuse the edit outright.
    EXPECT_EQ(f.validate(eleven, pos), QValidator::Invalid);
}
