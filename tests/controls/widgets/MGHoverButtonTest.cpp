/*
 * Tests the state of MGHoverButton and the look that results from it. Mouse events set pressed,
 * hover and lock flags; the current slice name and the text colour follow from these flags and
 * from whether the button is enabled. The fixture's button has display type 2, whose normal, hover
 * and pressed faces are window-212_, window-213_ and SecondaryButton_Pressed. Some tests compare
 * these names, others compare rendered pictures, and those about defaults, presets or plain
 * drawing build their own button.
 */
#include "MGHoverButton.h"
#include "ControlsTestSupport.h"
#include "ThemeColor.h"
#include "UIManager.h"
#include "UIStyle.h"

#include <QSignalSpy>

using namespace ControlsTest;

namespace {

// Gives each test a fresh button, so that flags such as the lock do not carry over. As a member of
// the derived class, the button is destroyed before the base fixture.
class HoverButtonTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        button = std::make_unique<MGHoverButton>();
        button->resize(120, 32);
        // The display type selects the set of slices the tests expect by name, so changing the
        // number here would break those expectations.
        button->setButtonDisplayType(2);
        button->setTitle(QStringLiteral("Convert"));
    }
    std::unique_ptr<MGHoverButton> button;
};

} // namespace

TEST_F(HoverButtonTest, MadeInCodeOrFromALayoutStartWithTheirOwnDrawMode)
{
    MGHoverButton inCode(nullptr, ControlOrigin::InCode);
    MGHoverButton fromLayout(nullptr, ControlOrigin::FromLayout);
    EXPECT_EQ(inCode.drawMode(), 1);
    EXPECT_EQ(fromLayout.drawMode(), 0);
    EXPECT_EQ(fromLayout.buttonType(), 0);
    EXPECT_FALSE(fromLayout.lockButtonState());
}

TEST_F(HoverButtonTest, AClickIsAPressAndAReleaseInside)
{
    QSignalSpy clicked(button.get(), &QAbstractButton::clicked);
    click(*button, QPoint(60, 16));
    EXPECT_EQ(clicked.count(), 1);
    press(*button, QPoint(60, 16));
    EXPECT_TRUE(button->isMouseDown());
    EXPECT_EQ(button->currentSliceNameWithSetTextColor(), QStringLiteral("SecondaryButton_Pressed"));
    // x = 300 is outside the 120 wide button. This release ends the pressed state without a click,
    // so the count stays at 1 from the full click above.
    release(*button, QPoint(300, 16));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(button->isMouseDown());
}

TEST_F(HoverButtonTest, HoverChangesTheFaceUntilAClick)
{
    // The reference picture has to be taken before the pointer enters; both later comparisons use
    // it.
    const QImage normal = grab(*button);
    enter(*button);
    EXPECT_TRUE(button->isMouseOver());
    EXPECT_EQ(button->currentSliceNameWithSetTextColor(), QStringLiteral("window-213_"));
    EXPECT_EQ(button->textColor(), ThemeColor::hBFillOverTextColor().resolvedThemeColor());
    EXPECT_FALSE(sameImage(grab(*button), normal));
    // after a click the normal look returns although the mouse is still over the button
    click(*button, QPoint(10, 10));
    EXPECT_FALSE(button->isMouseOver());
    EXPECT_EQ(button->currentSliceNameWithSetTextColor(), QStringLiteral("window-212_"));
    EXPECT_TRUE(sameImage(grab(*button), normal));
    // The hover flag was already cleared by the click, so this leave has nothing left to undo and
    // must not change it.
    leave(*button);
    EXPECT_FALSE(button->isMouseOver());
}

TEST_F(HoverButtonTest, ALockingButtonKeepsItsPressedLookUntilUnlocked)
{
    // Type 1 makes the button lock: a click sets the lock, and the pressed state then survives the
    // release.
    button->setButtonType(1);
    QSignalSpy clicked(button.get(), &QAbstractButton::clicked);
    click(*button, QPoint(60, 16));
    EXPECT_TRUE(button->lockButtonState());
    EXPECT_TRUE(button->isMouseDown());
    // Leaving and entering again would normally set the hover flag. While locked, the pressed look
    // has priority and the flag stays false.
    leave(*button);
    enter(*button);
    EXPECT_TRUE(button->isMouseDown());
    EXPECT_FALSE(button->isMouseOver());
    EXPECT_EQ(button->currentSliceNameWithSetTextColor(), QStringLiteral("SecondaryButton_Pressed"));
    // a locked button still sends its action
    click(*button, QPoint(60, 16));
    EXPECT_EQ(clicked.count(), 2);
    button->setLockButtonState(false);
    // Unlocking clears the pressed flag too, which is why the next slice name is the normal one
    // and not the pressed one.
    EXPECT_FALSE(button->isMouseDown());
    EXPECT_EQ(button->currentSliceNameWithSetTextColor(), QStringLiteral("window-212_"));
}

TEST_F(HoverButtonTest, DisabledTakesNoInputAndDrawsAtHalfOpacity)
{
    MGHoverButton b;
    b.resize(40, 20);
    b.setBgColor(QColor(255, 0, 0));
    EXPECT_EQ(renderOn(b, Qt::black).pixelColor(20, 10), QColor(255, 0, 0));
    b.setEnabled(false);
    const QColor half = renderOn(b, Qt::black).pixelColor(20, 10);
    EXPECT_NEAR(half.red(), 128, 2);
    // Green at exactly 0 shows that the red was mixed with the black behind it alone, with no grey
    // disabled shade laid over it.
    EXPECT_EQ(half.green(), 0) << half.name().toStdString();

    QSignalSpy clicked(&b, &QAbstractButton::clicked);
    // Enter and click are both sent while disabled, so the three checks below cover the signal,
    // the hover flag and the pressed flag together.
    enter(b);
    click(b, QPoint(20, 10));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(b.isMouseOver());
    EXPECT_FALSE(b.isMouseDown());
}

TEST_F(HoverButtonTest, DisabledWithAnEmptyDisabledSliceShowsTheNormalOneInTheDisabledColour)
{
    button->setDisableSliceName(QString());
    button->setEnabled(false);
    EXPECT_EQ(button->currentSliceNameWithSetTextColor(), QStringLiteral("window-212_"));
    // The fallback concerns the slice alone: the text still takes the disabled colour, so the
    // button can be told from an enabled one.
    EXPECT_EQ(button->textColor(), ThemeColor::hBFillDisableTextColor().resolvedThemeColor());
}

TEST_F(HoverButtonTest, DisablingWhileHoveredKeepsTheHoverFlag)
{
    enter(*button);
    button->setEnabled(false);
    // A disabled button does not handle the leave, so the flag from the earlier enter survives and
    // the hover face returns on enabling, although the pointer has gone.
    leave(*button);
    EXPECT_TRUE(button->isMouseOver());
    button->setEnabled(true);
    EXPECT_EQ(button->currentSliceNameWithSetTextColor(), QStringLiteral("window-213_"));
}

TEST_F(HoverButtonTest, DisabledIconOnlyWithTheCellThatHasOne)
{
    MGHoverButton plain;
    plain.setIconSliceName(QStringLiteral("Slice-picture-72_"));
    plain.setDisabledIconSliceName(QStringLiteral("Slice-picture-76_"));
    // Without the matching cell kind the name is dropped when it is set, not merely ignored when
    // drawing, so the getter returns an empty string.
    EXPECT_TRUE(plain.disabledIconSliceName().isEmpty());
    plain.setEnabled(false);
    EXPECT_EQ(plain.curIconImageName(), QStringLiteral("Slice-picture-72_"));

    // The cell kind is fixed at construction. With this kind the same calls store the name, and
    // the disabled button switches to picture 76.
    MGHoverButton ex(nullptr, ControlOrigin::InCode, MGHoverButton::CellKind::WithDisabledIcon);
    ex.setIconSliceName(QStringLiteral("Slice-picture-72_"));
    ex.setDisabledIconSliceName(QStringLiteral("Slice-picture-76_"));
    ex.setEnabled(false);
    EXPECT_EQ(ex.curIconImageName(), QStringLiteral("Slice-picture-76_"));
}

TEST_F(HoverButtonTest, TextColourRecoloursTheTitle)
{
    MGHoverButton b;
    b.setTitle(QStringLiteral("OK"));
    // Before a colour is set, the title uses the palette's button text colour.
    EXPECT_EQ(b.textColor(), b.palette().color(QPalette::ButtonText));
    b.setTextColor(QColor(1, 2, 3));
    EXPECT_EQ(b.textColor(), QColor(1, 2, 3));
    EXPECT_EQ(b.normalColor(), QColor(1, 2, 3));
    b.setTitle(QString());
    // Setting an empty title drops the colour given before, and textColor returns to the palette
    // value.
    EXPECT_EQ(b.textColor(), b.palette().color(QPalette::ButtonText));
}

TEST_F(HoverButtonTest, PresetZeroKeepsSlicesButDrawsThreePartsFromWindowInStrokeColours)
{
    MGHoverButton b(nullptr, ControlOrigin::FromLayout);
    b.setImageName(QStringLiteral("MainSlice"));
    b.setNormalSliceName(QStringLiteral("Slice-picture-613_"));
    // The preset is applied last to show what it overrides: the draw mode goes from 0 to 1 and the
    // image name from MainSlice to window, while the slice name set before stays.
    b.setButtonDisplayType(0);
    EXPECT_EQ(b.drawMode(), 1);
    EXPECT_EQ(b.imageName(), QStringLiteral("window"));
    EXPECT_EQ(b.normalSliceName(), QStringLiteral("Slice-picture-613_"));
    EXPECT_EQ(b.normalColor(), ThemeColor::hBStrokeNormalTextColor().resolvedThemeColor());
}

TEST_F(HoverButtonTest, TheBadgeIsDrawnInTheNewBadgeColour)
{
    MGHoverButton b;
    b.resize(60, 30);
    const QColor accent = ThemeColor::newBadgeColor().resolvedThemeColor();
    // No pixel near the badge colour may exist beforehand, or the count below would prove nothing.
    EXPECT_EQ(countNear(grab(b), accent, 4), 0);
    b.setDrawRedOval(true);
    const QImage img = grab(b);
    // A circle in a 7 by 7 box covers about 38 pixels, so asking for more than 20 leaves room for
    // softened edges.
    EXPECT_GT(countNear(img, accent, 4), 20);
    EXPECT_EQ(img.pixelColor(51, 8), accent); // centre of (48, 5, 7, 7)
}

TEST_F(HoverButtonTest, TheThemeLayerStylesItThroughItsInterface)
{
    MGHoverButton b;
    UIStyle style = UIStyle::styleWithSliceNames(
        {QStringLiteral("window-210_"), QStringLiteral("window-211_"), QStringLiteral("window-211_")});
    style.setStringValue(QStringLiteral("Apply"));
    style.setDrawMode(2);
    UIManager::setupHoverButtonTheme(&b, QStringLiteral("window"), &style);
    EXPECT_EQ(b.normalSliceName(), QStringLiteral("window-210_"));
    // The disabled slice ends up as the first name in the list, the same as the normal one, and
    // not as the 211 name of the other two entries.
    EXPECT_EQ(b.disableSliceName(), QStringLiteral("window-210_"));
    EXPECT_EQ(b.drawMode(), 2);
    EXPECT_EQ(b.title(), QStringLiteral("Apply"));
}

// A click whose handler removes the button (a row's Delete removes the row and its buttons) ends
// without the button being read after it is gone.
TEST_F(HoverButtonTest, AButtonItsOwnClickDeletesIsNotReadAfterwards)
{
    QWidget window;
    window.resize(200, 100);
    auto *b = new MGHoverButton(&window);
    b->setGeometry(10, 10, 80, 30);
    window.show();
    // The flag lives on the test's stack and not in the button, so the handler can still set it
    // once the button is gone.
    bool deleted = false;
    QObject::connect(b, &QAbstractButton::clicked, b, [b, &deleted] {
        delete b;
        deleted = true;
    });
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(40, 15));
    EXPECT_TRUE(deleted);
}
