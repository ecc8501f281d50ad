// The controls of the gallery through Qt's accessibility API, as a screen reader or a UI test over
// AT-SPI sees them: each clickable control's role and name, and its action doing what a click does.

#include "AccessibilityTestSupport.h"

#include "ControlsGalleryContent.h"
#include "CropImageButton.h"
#include "CustomPopUpButton.h"
#include "CustomSlider.h"
#include "CustomSliderBar.h"
#include "CustomizeScroller.h"
#include "EditMenu.h"
#include "EditMenuItem.h"
#include "HyperlinkTextField.h"
#include "ImagePopUpButton.h"
#include "ImagePopupButton.h"
#include "KnobOnlyScroller.h"
#include "MGCheckButton.h"
#include "MGComboBox.h"
#include "MGHandCurButton.h"
#include "MGHoverButton.h"
#include "MGPopupButton.h"
#include "MGPullDownButton.h"
#include "MGScroller.h"
#include "MyScroller.h"
#include "UrlLabel.h"
#include "ZQCustomSlider.h"
#include "ZQHoverButton.h"
#include "ZQUrlLabel.h"

#include "BackgroundButton.h"

#include <QStandardItemModel>

namespace {

using AccessibilityTest::accessible;
using AccessibilityTest::actionsOf;
using QA = QAccessibleActionInterface;

// The n-th control of a class in the order the gallery made them; -1 the last.
template<class T> std::function<QWidget *(QWidget &)> nth(int n)
{
    // findChildren searches the whole widget tree and also matches subclasses of T, so n counts
    // across nested containers. A negative n counts from the end: with three matches, -1 gives 3 -
    // 1 = 2, the last one. An index outside the list yields nullptr, which the runner reports as a
    // control not found instead of crashing.
    return [n](QWidget &window) -> QWidget * {
        const QList<T *> all = window.findChildren<T *>();
        const int i = n < 0 ? int(all.size()) + n : n;
        return i >= 0 && i < all.size() ? all.at(i) : nullptr;
    };
}

// The point is in the control's own coordinates and is rounded to a whole pixel, so a target
// rectangle taken from a control can be passed on without mapping it to the window.
void clickAt(QWidget &w, QPointF at)
{
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

// The click is returned as a function because the case tables are filled before any window exists;
// the runner calls it later with the control it found.
std::function<void(QWidget &)> clickAtCentre()
{
    return [](QWidget &w) { clickAt(w, QRectF(w.rect()).center()); };
}

// A negative x is measured from the right edge, at half the height: -6 on a control 100 wide
// clicks at x = 94. This is how the cases reach the arrow part of a split control whatever its
// width.
std::function<void(QWidget &)> clickAtFromLeft(qreal x)
{
    return [x](QWidget &w) { clickAt(w, QPointF(x < 0 ? w.width() + x : x, w.height() / 2.0)); };
}

// The key goes straight to the given control, so a case need not move the keyboard focus there
// first.
std::function<void(QWidget &)> key(Qt::Key k)
{
    return [k](QWidget &w) { QTest::keyClick(&w, k); };
}

// The gallery's window, with the table's model alive as long as it is.
std::shared_ptr<QWidget> buildGallery()
{
    auto model = std::make_shared<QStandardItemModel>();
    auto *window = new QWidget;
    window->resize(1020, 800);
    ControlsGalleryContent::build(*window, *model);
    // The deleter holds a copy of the model's pointer, and that copy is the last one once this
    // function returns. The window is deleted in the deleter's body and the model is released only
    // when the deleter itself is destroyed, which keeps the order that build() demands.
    return std::shared_ptr<QWidget>(window, [model](QWidget *w) { delete w; });
}

// Records what the seek bar tells its delegate.
struct SeekRecorder : CustomSliderBarDelegate
{
    // Joined with commas, this becomes the case's extra outcome, so the order, number and values
    // of the calls all have to match between click and action.
    QStringList calls;
    void customSliderBarChangePosValue(CustomSliderBar *, qint64 value) override
    {
        calls << QStringLiteral("pos %1").arg(value);
    }
};

// Adds only the suite's name; the inherited set-up installs the accessibility support and collects
// opened addresses in opened_, which the link cases depend on.
class ControlAccessibility : public AccessibilityTest::Fixture
{
};

TEST_F(ControlAccessibility, EveryClickableControlOfTheGalleryActsAsAClickDoes)
{
    // Being static, the recorder can be used by the lambdas below without a capture, and it
    // outlives every window whose seek bar holds its address. It is therefore shared by both runs
    // of the case.
    static SeekRecorder seek;
    // An item of -1 means the control itself; 0 or more picks one of its self-drawn items, such as
    // a link in a text. The numbers given to nth follow the order in which the gallery creates its
    // controls, so adding one of the same class earlier there shifts the cases after it.
    const std::vector<Case> cases {
        {"hover button", nth<MGHoverButton>(0), -1, QAccessible::Button, "Type 3", QA::pressAction(), clickAtCentre()},
        {"hover button that locks when clicked",
         nth<MGHoverButton>(0),
         -1,
         QAccessible::Button,
         "Type 3",
         QA::pressAction(),
         clickAtCentre(),
         [](QWidget &w) { static_cast<MGHoverButton &>(w).setButtonType(1); },
         {},
         [](QWidget &w) {
             // The lock shows up in neither a signal count nor the reported state, so it is read
             // from the control afterwards. An unlocked button gives an empty string, which does
             // not count as an effect of the click.
             return static_cast<MGHoverButton &>(w).lockButtonState() ? QStringLiteral("locked") : QString();
         }},
        {"hover button with an icon", nth<MGHoverButton>(16), -1, QAccessible::Button, "Add Files", QA::pressAction(),
         clickAtCentre()},
        {"image button named by its tooltip", nth<ZQHoverButton>(0), -1, QAccessible::Button, "Play", QA::pressAction(),
         clickAtCentre()},
        {"background button", nth<BackgroundButton>(0), -1, QAccessible::Button, "Add", QA::pressAction(),
         clickAtCentre()},
        {"crop button", nth<CropImageButton>(0), -1, QAccessible::Button, "Crop", QA::pressAction(), clickAtCentre()},
        {"hand-cursor button (Qt's push button)", nth<MGHandCurButton>(0), -1, QAccessible::Button, "Learn more",
         QA::pressAction(), [](QWidget &w) { clickAt(w, static_cast<MGHandCurButton &>(w).activeRect().center()); }},
        {"check box", nth<MGCheckButton>(0), -1, QAccessible::CheckBox, "Check box", QA::toggleAction(),
         clickAtCentre()},
        {"mixed check box", nth<MGCheckButton>(8), -1, QAccessible::CheckBox, "Check box", QA::toggleAction(),
         clickAtCentre()},
        {"radio button", nth<MGCheckButton>(12), -1, QAccessible::RadioButton, "Radio button", QA::toggleAction(),
         clickAtCentre()},
        {"labelled check box", nth<MGCheckButton>(20), -1, QAccessible::CheckBox, "Don't ask me again",
         QA::pressAction(), clickAtCentre()},
        {"pull-down", nth<MGPullDownButton>(0), -1, QAccessible::ComboBox, "MP4 Video (*.mp4)", QA::showMenuAction(),
         clickAtCentre()},
        {"split button", nth<MGPopupButton>(0), -1, QAccessible::Button, "Add Files", QA::pressAction(),
         clickAtFromLeft(10)},
        {"split button's arrow", nth<MGPopupButton>(0), -1, QAccessible::Button, "Add Files", QA::showMenuAction(),
         clickAtFromLeft(-6)},
        {"combo box (Qt's)", nth<MGComboBox>(0), -1, QAccessible::ComboBox, "UTF-8", QA::showMenuAction(),
         clickAtCentre()},
        {"pop-up", nth<CustomPopUpButton>(0), -1, QAccessible::ComboBox, "Canon HF G70", QA::showMenuAction(),
         clickAtCentre()},
        {"system-drawn pop-up", nth<CustomPopUpButton>(1), -1, QAccessible::ComboBox, "Track 1", QA::showMenuAction(),
         clickAtCentre()},
        {"icon pop-up's arrow", nth<ImagePopUpButton>(0), -1, QAccessible::ComboBox, "Add", QA::showMenuAction(),
         [](QWidget &w) { clickAt(w, static_cast<ImagePopUpButton &>(w).arrowRect().center()); }},
        {"icon pop-up's body runs its first item", nth<ImagePopUpButton>(0), -1, QAccessible::ComboBox, "Add",
         QA::pressAction(), clickAtFromLeft(4)},
        {"named pop-up", nth<ImagePopupButton>(0), -1, QAccessible::ComboBox, "A camcorder with a long product name",
         QA::showMenuAction(), clickAtFromLeft(-8)},
        {"link label", nth<ZQUrlLabel>(0), -1, QAccessible::Link, "Why did this download fail?", QA::pressAction(),
         [](QWidget &w) { clickAt(w, static_cast<ZQUrlLabel &>(w).textFrame().center()); }},
        {"address label", nth<UrlLabel>(0), -1, QAccessible::Link, "https://example.org/a/rather/long/address/to/show",
         QA::pressAction(), clickAtCentre()},
        {"first link of a rich text", nth<HyperlinkTextField>(0), 0, QAccessible::Link, "the guide", QA::pressAction(),
         [](QWidget &w) { clickAt(w, static_cast<HyperlinkTextField &>(w).hyperlinkInfos().at(0).rect.center()); }},
        {"second link of a rich text", nth<HyperlinkTextField>(0), 1, QAccessible::Link, "the questions",
         QA::pressAction(),
         [](QWidget &w) { clickAt(w, static_cast<HyperlinkTextField &>(w).hyperlinkInfos().last().rect.center()); }},
        {"skinned slider", nth<ZQCustomSlider>(0), -1, QAccessible::Slider, "Volume", QA::increaseAction(),
         key(Qt::Key_Right)},
        {"flat slider", nth<CustomSlider>(0), -1, QAccessible::Slider, "Quality", QA::decreaseAction(),
         key(Qt::Key_Left)},
        {"seek bar",
         nth<CustomSliderBar>(0),
         -1,
         QAccessible::Slider,
         "Position",
         QA::increaseAction(),
         [](QWidget &w) {
             // The click has to land on the value that one increase step reaches, because the
             // delegate's calls are compared as text. If the gallery's starting position or the
             // bar's step changes, 3400 has to change with it.
             auto &bar = static_cast<CustomSliderBar &>(w);
             clickAt(w, QPointF(bar.pointXFromTime(3400), w.height() / 2.0));
         },
         [](QWidget &w) {
             // The recorder still holds the calls of the previous run, the user's, when the window
             // for the action is set up; without clearing, the second list would contain both.
             seek.calls.clear();
             static_cast<CustomSliderBar &>(w).setDelegate(&seek);
         },
         {},
         [](QWidget &) { return seek.calls.join(QLatin1Char(',')); }},
        {"image scroller", nth<MyScroller>(0), -1, QAccessible::ScrollBar, "Image scroller", QA::increaseAction(),
         key(Qt::Key_Down)},
        {"customizable scroller", nth<CustomizeScroller>(0), -1, QAccessible::ScrollBar, "Customizable scroller",
         QA::decreaseAction(), key(Qt::Key_Up)},
        {"thin scroller", nth<MGScroller>(0), -1, QAccessible::ScrollBar, "Thin scroller", QA::increaseAction(),
         key(Qt::Key_Down)},
        {"knob-only scroller", nth<KnobOnlyScroller>(-1), -1, QAccessible::ScrollBar, "Knob-only scroller",
         QA::increaseAction(), key(Qt::Key_Down)},
    };
    // buildGallery is passed as a function, not called here, so each run gets a fresh window. A
    // check box toggled by the user's click is thus back in its initial state before the action
    // toggles its twin.
    expectActionsDoWhatTheUserDoes(cases, buildGallery);
}

TEST_F(ControlAccessibility, DisabledControlsSaySoAndIgnoreActions)
{
    // Action and user stay empty because the disabled check reads neither: it tries every changing
    // action in turn. The first five cases rely on the gallery creating those controls disabled,
    // while the last two disable theirs in the setup step. For the link, disabling the whole text
    // must show in the state of its item.
    const std::vector<Case> cases {
        {"hover button", nth<MGHoverButton>(3), -1, QAccessible::Button, "Type 3", {}, {}},
        {"image button", nth<ZQHoverButton>(2), -1, QAccessible::Button, "Play", {}, {}},
        {"check box", nth<MGCheckButton>(3), -1, QAccessible::CheckBox, "Check box", {}, {}},
        {"pull-down", nth<MGPullDownButton>(2), -1, QAccessible::ComboBox, "MP4 Video (*.mp4)", {}, {}},
        {"slider", nth<ZQCustomSlider>(1), -1, QAccessible::Slider, "Volume", {}, {}},
        {"split button disabled by its owner",
         nth<MGPopupButton>(0),
         -1,
         QAccessible::Button,
         "Add Files",
         {},
         {},
         [](QWidget &w) { w.setEnabled(false); }},
        {"link of a disabled rich text",
         nth<HyperlinkTextField>(0),
         0,
         QAccessible::Link,
         "the guide",
         {},
         {},
         [](QWidget &w) { w.setEnabled(false); }},
    };
    // A failed ASSERT inside the helper returns from the helper only, so the remaining cases still
    // run.
    for (const Case &c : cases)
        expectDisabledIgnoresActions(c, buildGallery);
}

TEST_F(ControlAccessibility, EveryControlOfTheGalleryHasARoleAndEveryPressableOneAName)
{
    // The temporary pointer from shown() lives until the end of this full expression, which keeps
    // the window alive throughout the call. No passive classes are listed, so each widget whose
    // class name does not start with Q must report a role of its own.
    expectEveryControlFindable(*shown(buildGallery));
}

TEST_F(ControlAccessibility, TheExplicitNameWinsOverTextAndTooltip)
{
    // The window is never shown here, since reading a button's name needs neither layout nor
    // painting.
    const std::shared_ptr<QWidget> window = buildGallery();
    auto *button = static_cast<MGHoverButton *>(nth<MGHoverButton>(0)(*window));
    button->setToolTip(QStringLiteral("Convert the clips"));
    EXPECT_EQ(accessible(button)->text(QAccessible::Name), QStringLiteral("Type 3"));
    button->setAccessibleName(QStringLiteral("Convert"));
    EXPECT_EQ(accessible(button)->text(QAccessible::Name), QStringLiteral("Convert"));
    // With both the explicit name and the title emptied, the tooltip is all that is left to name
    // the button.
    button->setAccessibleName(QString());
    button->setTitle(QString());
    EXPECT_EQ(accessible(button)->text(QAccessible::Name), QStringLiteral("Convert the clips"));
}

TEST_F(ControlAccessibility, ACheckButtonGivenTheRadioLookLaterIsARadioButton)
{
    // While a screen reader listens, the interface is made the moment the button first announces
    // something, before its owner picks the radio look.
    MGCheckButton button;
    button.setText(QStringLiteral("Main movie"));
    // This query creates the interface, and Qt keeps it for the life of the widget. The query
    // after the style change gets the same object back, so the role has to be worked out on each
    // call and not stored at creation.
    EXPECT_EQ(accessible(&button)->role(), QAccessible::CheckBox);
    button.setCheckBoxStyle(1);
    EXPECT_EQ(accessible(&button)->role(), QAccessible::RadioButton);
}

TEST_F(ControlAccessibility, MenuItemsOfADropMenuRunTheirActionAndCloseIt)
{
    auto menu = EditMenu::withImage(QImage(), QSizeF(170, 100));
    EditMenuItem *copy = menu->addItemWithTitle(QStringLiteral("Copy"));
    EditMenuItem *remove = menu->addItemWithTitle(QStringLiteral("Delete"));
    // Disabled before the menu opens, so the item is already in that state when its interface is
    // first asked for.
    remove->setIsEnable(false);
    menu->popUpAtPoint(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    QSignalSpy copied(copy, &EditMenuItem::triggered);
    QSignalSpy deleted(remove, &EditMenuItem::triggered);

    QAccessibleInterface *removeItem = accessible(remove);
    EXPECT_EQ(removeItem->role(), QAccessible::MenuItem);
    EXPECT_EQ(removeItem->text(QAccessible::Name), QStringLiteral("Delete"));
    EXPECT_TRUE(removeItem->state().disabled);
    EXPECT_FALSE(actionsOf(removeItem).contains(QA::pressAction()));
    // The action is requested although it is not offered, since a client may ask anyway. Whether
    // it was ignored can only be judged at the end of the test, after the event loop has run,
    // because a deferred trigger would not show yet.
    removeItem->actionInterface()->doAction(QA::pressAction());

    QAccessibleInterface *copyItem = accessible(copy);
    EXPECT_EQ(copyItem->role(), QAccessible::MenuItem);
    EXPECT_EQ(copyItem->text(QAccessible::Name), QStringLiteral("Copy"));
    // An ASSERT, because actionsOf gives an empty list when there is no action interface; passing
    // it also proves that the pointer used on the next line is not null.
    ASSERT_TRUE(actionsOf(copyItem).contains(QA::pressAction()));
    copyItem->actionInterface()->doAction(QA::pressAction());
    EXPECT_EQ(copied.count(), 0) << "the action runs from the event loop, not inside the request";
    // Runs the event loop until the signal arrives, for at most five seconds, and returns as soon
    // as it does.
    EXPECT_TRUE(QTest::qWaitFor([&] { return copied.count() == 1; }, 5000));
    EXPECT_EQ(deleted.count(), 0);
    EXPECT_FALSE(menu->isVisible());
}

} // namespace
