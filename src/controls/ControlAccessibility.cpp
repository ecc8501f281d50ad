/*
 * Turns a widget's class name into a Spec, a bundle of small functions that read role, text,
 * state, range, actions and child items from the live widget, and wraps it in an
 * AccessibleControl. Qt calls create, which passes specFor to fromSpec; an unknown class gives
 * null, which leaves the widget to other factories. The spec builders cast the widget on the
 * strength of the class name alone, so each name must be paired with its own type. Many actions
 * end in clickAt, which sends real mouse events, so the control's own handlers decide what
 * happens.
 */
#include "ControlAccessibility.h"

#include "BXClickTextField.h"
#include "BackgroundButton.h"
#include "CMMenu.h"
#include "CheckBoxLook.h"
#include "CropImageButton.h"
#include "CustomPopUpButton.h"
#include "CustomSliderBar.h"
#include "CustomerProgressView.h"
#include "DVDCapacityBar.h"
#include "EditMenu.h"
#include "EditMenuItem.h"
#include "HyperlinkTextField.h"
#include "ImagePopUpButton.h"
#include "ImagePopupButton.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MGPopupButton.h"
#include "MGProgressIndicator.h"
#include "MGPullDownButton.h"
#include "MiddleTextField.h"
#include "MouseActionTextField.h"
#include "PopupMenuAccessibility.h"
#include "TLImageCell.h"
#include "UrlLabel.h"
#include "ZQHoverButton.h"
#include "ZQUrlLabel.h"

#include <QAbstractSlider>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

using Action = AccessibleControl::Action;
using Item = AccessibleControl::Item;
using Range = AccessibleControl::Range;
using Spec = AccessibleControl::Spec;

// The right part of split and pop-up buttons that opens their menu.
constexpr qreal kArrowWidth = 30;

QString pressName()
{
    return QAccessibleActionInterface::pressAction();
}

// The point is worked out when the action runs, not when it is made, so it follows the widget's
// size and layout at that moment.
Action clickAction(const QString &name, std::function<QPointF(const QWidget &)> where)
{
    return {name, [where = std::move(where)](QWidget &w) { ControlAccessibility::clickAt(w, where(w)); }};
}

QPointF centre(const QWidget &w)
{
    return QRectF(w.rect()).center();
}

// The middle of the part left of the arrow, and the middle of the arrow.
QPointF bodyCentre(const QWidget &w)
{
    // A width of 150 gives x = (150 - 30) / 2 = 60. At 32 or narrower x is 1, just inside the left
    // edge, instead of reaching zero or going negative.
    return QPointF(std::max<qreal>(1, (w.width() - kArrowWidth) / 2), w.height() / 2.0);
}

QPointF arrowCentre(const QWidget &w)
{
    // A width of 150 gives x = 150 - 15 = 135, half an arrow in from the right edge.
    return QPointF(std::max<qreal>(0, w.width() - kArrowWidth / 2), w.height() / 2.0);
}

// T must be the widget's real class or a base of it, as the cast is unchecked. The text is read
// anew on each call, so a title changed later is seen.
template<class T> std::function<QString(const QWidget &)> textOf()
{
    return [](const QWidget &w) { return static_cast<const T &>(w).text(); };
}

// Makes a fixed list fit the signature of Spec's actions, for controls that offer the same actions
// in whatever state they are.
std::function<QList<Action>(const QWidget &)> only(QList<Action> actions)
{
    return [actions = std::move(actions)](const QWidget &) { return actions; };
}

// The base for several kinds of button: specFor takes the returned spec and replaces its state,
// text or actions where a class differs.
Spec pushButton()
{
    Spec s;
    s.role = QAccessible::Button;
    s.text = textOf<QAbstractButton>();
    s.actions = only({ControlAccessibility::pressByClick()});
    return s;
}

// A pop-up whose title is its selected item: the menu opens on a click at a given point.
Spec popUp(std::function<QPointF(const QWidget &)> menuPoint)
{
    Spec s;
    s.role = QAccessible::ComboBox;
    s.text = textOf<QAbstractButton>();
    // The open menu is a pop-up window, which assistive tools do not list among the application's
    // windows: the pop-up says it is expanded meanwhile.
    s.state = [](const QWidget &w, QAccessible::State &st) {
        st.hasPopup = true;
        st.expandable = true;
        // A widget that is not a PopUpButtonBase is taken to be an MGPullDownButton without a
        // check, so this spec may be given to those two families only.
        const CMMenu *menu = qobject_cast<const PopUpButtonBase *>(&w)
            ? static_cast<const PopUpButtonBase &>(w).menu()
            : static_cast<const MGPullDownButton &>(w).cmmenu();
        st.expanded = menu && menu->isOpen();
    };
    const Action open = clickAction(QAccessibleActionInterface::showMenuAction(), menuPoint);
    // Show-menu comes first and press second, both running the same click. specFor replaces or
    // removes the press by its index 1 for the image pop-ups, so this order must stay.
    s.actions = only({open, {pressName(), open.run}});
    return s;
}

// Tells the kind by the artwork: the slice name of the button's normal checked image is compared
// with that of preset 1. A button whose image has another slice name counts as a check box.
bool isRadio(const MGCheckButton &b)
{
    CheckBoxLook::ImageSet radio;
    CheckBoxLook::presetImages(1, radio);
    return b.stateImage(CheckBoxLook::Interaction::Normal, CheckBoxLook::kOn).sliceName()
        == radio.on[int(CheckBoxLook::Interaction::Normal)];
}

Spec checkButton()
{
    Spec s;
    s.role = QAccessible::CheckBox;
    s.text = textOf<QAbstractButton>();
    s.state = [](const QWidget &w, QAccessible::State &st) {
        const auto &b = static_cast<const MGCheckButton &>(w);
        st.checkable = true;
        // Checked and mixed are separate flags, so a box in the mixed state has checked false and
        // only checkStateMixed set.
        st.checked = b.state() == CheckBoxLook::kOn;
        st.checkStateMixed = b.state() == CheckBoxLook::kMixed;
    };
    // A click runs the button's own next-state rule (off, on, and mixed only when allowed).
    const Action toggle = clickAction(QAccessibleActionInterface::toggleAction(), centre);
    s.actions = only({toggle, {pressName(), toggle.run}});
    return s;
}

// The click point is passed in because a label's text may fill only part of it, and the press has
// to land on the part that reacts.
Spec link(std::function<QString(const QWidget &)> text, std::function<QPointF(const QWidget &)> where)
{
    Spec s;
    s.role = QAccessible::Link;
    s.text = std::move(text);
    s.actions = only({clickAction(pressName(), std::move(where))});
    return s;
}

// Sliders and scroll bars step as the arrow keys do; setting a value moves it as a drag would.
Spec abstractSlider(QAccessible::Role role)
{
    Spec s;
    s.role = role;
    Range r;
    auto slider = [](const QWidget &w) -> const QAbstractSlider & { return static_cast<const QAbstractSlider &>(w); };
    r.value = [slider](const QWidget &w) { return double(slider(w).value()); };
    r.minimum = [slider](const QWidget &w) { return double(slider(w).minimum()); };
    r.maximum = [slider](const QWidget &w) { return double(slider(w).maximum()); };
    r.step = [slider](const QWidget &w) { return double(slider(w).singleStep()); };
    r.setValue = [](QWidget &w, double v) {
        auto &a = static_cast<QAbstractSlider &>(w);
        // The value is rounded to the nearest whole one, so 2.5 becomes 3, and Qt keeps the
        // position within the slider's bounds. With tracking on this also raises actionTriggered,
        // which setValue does not; with tracking off only the position moves.
        a.setSliderPosition(int(std::lround(v)));
    };
    s.range = r;
    // The returned function holds the slider action by value, since it is called long after this
    // one has returned. triggerAction applies singleStep and the bounds itself.
    auto step = [](QAbstractSlider::SliderAction action) {
        return [action](QWidget &w) { static_cast<QAbstractSlider &>(w).triggerAction(action); };
    };
    s.actions = only({{QAccessibleActionInterface::increaseAction(), step(QAbstractSlider::SliderSingleStepAdd)},
                      {QAccessibleActionInterface::decreaseAction(), step(QAbstractSlider::SliderSingleStepSub)}});
    return s;
}

// The seek bar reports a position only through its delegate, so its actions are clicks on the track
// at the wanted position.
Spec seekBar()
{
    Spec s;
    s.role = QAccessible::Slider;
    auto bar = [](const QWidget &w) -> const CustomSliderBar & { return static_cast<const CustomSliderBar &>(w); };
    Range r;
    r.value = [bar](const QWidget &w) { return double(bar(w).pos()); };
    r.minimum = [](const QWidget &) { return 0.0; };
    r.maximum = [bar](const QWidget &w) { return double(bar(w).length()); };
    // A hundredth of the length: 5000 gives steps of 50. Below 100 the division gives 0, and the
    // floor of 1 keeps a step from standing still.
    r.step = [bar](const QWidget &w) { return double(std::max<qint64>(1, bar(w).length() / 100)); };
    r.setValue = [](QWidget &w, double v) {
        auto &b = static_cast<CustomSliderBar &>(w);
        // Keeps the target on the track: at 4980 of 5000 a step of 50 asks for 5030, which becomes
        // 5000.
        const qint64 target = std::clamp<qint64>(std::llround(v), 0, b.length());
        // The bar turns the time into an x, and clickAt rounds that to a whole point, so the
        // position reached can be slightly off the one asked for.
        ControlAccessibility::clickAt(w, QPointF(b.pointXFromTime(target), w.height() / 2.0));
    };
    s.range = r;
    // Keeps its own copy of the range functions, as the step outlives this call. From 1000 of
    // 5000, a step up asks for 1000 + 1 * 50 = 1050 and a step down for 950.
    auto stepBy = [r](int direction) {
        return [r, direction](QWidget &w) { r.setValue(w, r.value(w) + direction * r.step(w)); };
    };
    // A bar its owner disabled ignores presses, so it offers no steps.
    s.actions = [steps = QList<Action> {{QAccessibleActionInterface::increaseAction(), stepBy(1)},
                                        {QAccessibleActionInterface::decreaseAction(), stepBy(-1)}}](const QWidget &w) {
        return static_cast<const CustomSliderBar &>(w).isBarEnabled() ? steps : QList<Action>();
    };
    // The owner's switch is separate from the widget's enabled flag, so it is reported here. The
    // flag is set but not cleared, which keeps whatever the state already holds.
    s.state = [](const QWidget &w, QAccessible::State &st) {
        if (!static_cast<const CustomSliderBar &>(w).isBarEnabled())
            st.disabled = true;
    };
    return s;
}

// Takes the two getters as member pointers, which must belong to the same class and return the
// same type V. The range gets no setValue and no step, as progress is there to be read and not
// moved.
template<class T, class V> Spec progress(V (T::*value)() const, V (T::*maximum)() const, double minimum = 0)
{
    Spec s;
    s.role = QAccessible::ProgressBar;
    Range r;
    r.value = [value](const QWidget &w) { return double((static_cast<const T &>(w).*value)()); };
    r.minimum = [minimum](const QWidget &) { return minimum; };
    r.maximum = [maximum](const QWidget &w) { return double((static_cast<const T &>(w).*maximum)()); };
    s.range = r;
    return s;
}

// One child per link of a rich text; a link broken over lines is one child, pressed on its first line.
QList<Item> linkItems(const QWidget &w)
{
    const auto &field = static_cast<const HyperlinkTextField &>(w);
    QList<Item> items;
    // The pieces of a broken link share one start and are expected next to each other in the list:
    // starts 4, 4, 20 give two children, the first with the rectangle of its first piece. The
    // initial -1 matches no text offset.
    int lastStart = -1;
    for (const HyperlinkTextField::Info &info : field.hyperlinkInfos()) {
        if (info.start == lastStart)
            continue;
        lastStart = info.start;
        Item item;
        item.role = QAccessible::Link;
        item.text = field.text().mid(info.start, info.length);
        item.rect = info.rect;
        // The point is copied now, so an item fits only the text layout it was built from; after a
        // change the items have to be asked for again.
        const QPointF point = info.rect.center();
        item.press = [point](QWidget &target) { ControlAccessibility::clickAt(target, point); };
        items << item;
    }
    return items;
}

// The rows of a button's menu as its children. The open menu is a pop-up window, which assistive tools
// do not find among the application's windows, so its rows hang off the button that opens it, open or
// closed; pressing one chooses it as a click on its row does.
QList<Item> menuItems(CMMenu *menu, const QWidget &button)
{
    QList<Item> items;
    if (!menu)
        return items;
    // Rows have a place on screen only while the menu is open. When it is closed this map stays
    // empty, and the lookup below then gives each item a null rectangle while its text and press
    // still work.
    QHash<const CMMenuItem *, QRect> shown;
    if (const QMenu *open = menu->isOpen() ? menu->menuWidget() : nullptr) {
        for (QAction *action : open->actions()) {
            // Each row is traced back to its entry through the object kept in the action's data;
            // an action without a CMMenuItem there is passed over.
            if (const auto *entry = qobject_cast<const CMMenuItem *>(action->data().value<QObject *>())) {
                const QRect row = open->actionGeometry(action);
                // The row is measured in the menu's coordinates, so its corner goes through screen
                // coordinates into the button's. The result normally lies outside the button's own
                // rectangle.
                shown.insert(entry, QRect(button.mapFromGlobal(open->mapToGlobal(row.topLeft())), row.size()));
            }
        }
    }
    for (CMMenuItem *entry : menu->itemArray()) {
        if (entry->isSeparatorItem() || entry->isHidden())
            continue;
        Item item;
        item.role = QAccessible::MenuItem;
        item.text = entry->title();
        item.enabled = entry->isEnabled();
        item.rect = shown.value(entry);
        // Both pointers are weak, because an assistive tool may press the item after the menu or
        // the entry is gone. The entry is tested after cancelTracking, so a deletion during that
        // call is noticed too.
        item.press = [menu = QPointer<CMMenu>(menu), entry = QPointer<CMMenuItem>(entry)](QWidget &) {
            if (menu)
                menu->cancelTracking();
            if (entry)
                entry->performAction();
        };
        items << item;
    }
    return items;
}

// Qt asks with the most derived class name first and then with each base class in turn, so a
// subclass without an entry gets its base's spec and the casts stay valid for it. Names are
// compared exactly, case included: ImagePopUpButton and ImagePopupButton are two classes with
// different rules.
std::optional<Spec> specFor(const QString &className, QWidget *)
{
    if (className == QLatin1String("MGHoverButton")) {
        Spec s = pushButton();
        // A button that locks its pressed look reports it as pressed.
        s.state = [](const QWidget &b, QAccessible::State &st) {
            if (static_cast<const MGHoverButton &>(b).lockButtonState())
                st.pressed = true;
        };
        return s;
    }
    if (className == QLatin1String("ZQHoverButton") || className == QLatin1String("BackgroundButton")
        || className == QLatin1String("CropImageButton"))
        return pushButton();
    if (className == QLatin1String("MGCheckButton")) {
        Spec s = checkButton();
        // The look, and with it the kind, is set after the button is made.
        s.roleOf = [](const QWidget &button) {
            return isRadio(static_cast<const MGCheckButton &>(button)) ? QAccessible::RadioButton
                                                                       : QAccessible::CheckBox;
        };
        return s;
    }
    if (className == QLatin1String("MGPopupButton")) {
        Spec s = pushButton();
        // The two parts of the button act apart: press clicks the body, show-menu clicks the
        // arrow. Unlike in popUp, press comes first here.
        s.actions = only({clickAction(pressName(), bodyCentre),
                          clickAction(QAccessibleActionInterface::showMenuAction(), arrowCentre)});
        s.state = [](const QWidget &w, QAccessible::State &st) {
            // The cast is checked at run time, so a missing menu or one of another kind gives
            // null. The button then reports no pop-up, and menuItems answers with an empty list.
            const CMMenu *menu = qobject_cast<const CMMenu *>(static_cast<const MGPopupButton &>(w).popupMenu());
            st.hasPopup = menu != nullptr;
            st.expandable = menu != nullptr;
            st.expanded = menu && menu->isOpen();
        };
        s.items = [](const QWidget &w) {
            return menuItems(qobject_cast<CMMenu *>(static_cast<const MGPopupButton &>(w).popupMenu()), w);
        };
        return s;
    }
    if (className == QLatin1String("CustomPopUpButton") || className == QLatin1String("MGPullDownButton"))
        return popUp(centre);
    if (className == QLatin1String("ImagePopUpButton")) {
        Spec s = popUp([](const QWidget &b) {
            const auto &button = static_cast<const ImagePopUpButton &>(b);
            // The menu action has to hit the arrow where only the arrow opens the menu; otherwise
            // the centre will do.
            return button.showsMenuWhenArrowClicked() ? button.arrowRect().center() : centre(b);
        });
        // Where only the arrow opens the menu, the rest of the button runs the first item.
        s.actions = [menu = s.actions](const QWidget &b) {
            // Starts from popUp's pair and swaps only the press at index 1, leaving show-menu at
            // index 0 as it was.
            QList<Action> actions = menu(b);
            if (static_cast<const ImagePopUpButton &>(b).showsMenuWhenArrowClicked())
                actions[1] = clickAction(pressName(), [](const QWidget &x) {
                    const QRectF arrow = static_cast<const ImagePopUpButton &>(x).arrowRect();
                    // Halfway to the arrow: one that begins at x = 40 gives 20. With 2 points or
                    // less to its left there is no body worth aiming at, so the centre is clicked.
                    return arrow.left() > 2 ? QPointF(arrow.left() / 2, x.height() / 2.0) : centre(x);
                });
            return actions;
        };
        return s;
    }
    if (className == QLatin1String("ImagePopupButton")) {
        Spec s = popUp(arrowCentre);
        // Left of the arrow a click goes to the delegate, when there is one.
        s.actions = [menu = s.actions](const QWidget &b) {
            QList<Action> actions = menu(b);
            // Asked on every call, as the delegate can be set or taken away later. Without one,
            // only show-menu is left, since a press on the body would reach nobody.
            if (static_cast<const ImagePopupButton &>(b).delegate())
                actions[1] = clickAction(pressName(), bodyCentre);
            else
                actions.removeAt(1);
            return actions;
        };
        return s;
    }
    if (className == QLatin1String("ZQUrlLabel")) {
        Spec s = link(textOf<QLabel>(), [](const QWidget &l) {
            const QRectF frame = static_cast<const ZQUrlLabel &>(l).textFrame();
            // An empty text frame gives no useful point, so the centre of the whole label is used
            // instead.
            return frame.isEmpty() ? centre(l) : frame.center();
        });
        // The old function is copied into press before s.actions is assigned, so the new one wraps
        // it rather than calling itself. The other wrappers in this function rely on the same
        // order.
        s.actions = [press = s.actions](const QWidget &l) {
            return static_cast<const ZQUrlLabel &>(l).enableClick() ? press(l) : QList<Action>();
        };
        return s;
    }
    if (className == QLatin1String("UrlLabel"))
        return link(textOf<QLabel>(), centre);
    if (className == QLatin1String("BXClickTextField")) {
        Spec s = link(textOf<QLabel>(), centre);
        // Only the role differs from a link: the label text and the click at the centre are kept.
        s.role = QAccessible::Button;
        s.actions = [press = s.actions](const QWidget &l) {
            return static_cast<const BXClickTextField &>(l).enableClick() ? press(l) : QList<Action>();
        };
        return s;
    }
    if (className == QLatin1String("MouseActionTextField")) {
        Spec s = link(textOf<QLabel>(), centre);
        s.role = QAccessible::Button;
        return s;
    }
    if (className == QLatin1String("TLImageCell")) {
        Spec s = pushButton();
        // Clears the reading function itself, not just a string: the spec then supplies a role and
        // a press but no name.
        s.text = {};
        return s;
    }
    if (className == QLatin1String("HyperlinkTextField")) {
        Spec s;
        s.role = QAccessible::StaticText;
        s.text = textOf<HyperlinkTextField>();
        s.items = linkItems;
        return s;
    }
    if (className == QLatin1String("MiddleTextField")) {
        Spec s;
        s.role = QAccessible::StaticText;
        s.text = textOf<MiddleTextField>();
        return s;
    }
    if (className == QLatin1String("SkinSliderBase"))
        return abstractSlider(QAccessible::Slider);
    if (className == QLatin1String("ImageScroller") || className == QLatin1String("CustomizeScroller")
        || className == QLatin1String("MGScroller") || className == QLatin1String("KnobOnlyScroller"))
        return abstractSlider(QAccessible::ScrollBar);
    if (className == QLatin1String("CustomSliderBar"))
        return seekBar();
    if (className == QLatin1String("MGProgressIndicator"))
        return progress(&MGProgressIndicator::doubleValue, &MGProgressIndicator::maxValue);
    if (className == QLatin1String("CustomerProgressView"))
        return progress(&CustomerProgressView::value, &CustomerProgressView::maxValue);
    if (className == QLatin1String("DVDCapacityBar")) {
        // The capacity bar shows bytes against the disc's capacity.
        return progress(&DVDCapacityBar::value, &DVDCapacityBar::overValue);
    }
    if (className == QLatin1String("EditMenuItem"))
        return ControlAccessibility::menuRow<EditMenuItem>();
    if (className == QLatin1String("EditMenu")) {
        Spec s;
        s.role = QAccessible::PopupMenu;
        return s;
    }
    return std::nullopt;
}

} // namespace

namespace ControlAccessibility {

void install()
{
    installOnce(&create);
    PopupMenuAccessibility::install();
}

// Qt takes its factory as a bare function pointer, which can capture nothing, so the lookup is
// named here instead of being passed in.
QAccessibleInterface *create(const QString &className, QObject *object)
{
    return fromSpec(className, object, &specFor);
}

void installOnce(QAccessible::InterfaceFactory factory)
{
    // Factories are told apart by their function address, so several libraries can each register
    // their own. The list is shared by all calls and lives until the process ends.
    static QList<QAccessible::InterfaceFactory> installed;
    if (installed.contains(factory))
        return;
    installed << factory;
    QAccessible::installFactory(factory);
}

QAccessibleInterface *fromSpec(const QString &className, QObject *object, SpecLookup lookup)
{
    auto *w = qobject_cast<QWidget *>(object);
    // Also catches a null object, for which qobject_cast gives null.
    if (!w)
        return nullptr;
    std::optional<Spec> spec = lookup(className, w);
    // The new interface belongs to whoever asked; for a factory that is Qt, which keeps it in its
    // accessibility cache and deletes it.
    return spec ? new AccessibleControl(w, std::move(*spec)) : nullptr;
}

void clickAt(QWidget &widget, QPointF at)
{
    // A pointer lands on whole points, so a click through an action hits what a mouse would.
    const QPointF point = at.toPoint();
    // sendEvent runs the handlers before it returns, so a press that opens a menu with its own
    // event loop holds this call until that menu closes. The guard turns null if the widget is
    // deleted meanwhile.
    QPointer<QWidget> guard(&widget);
    const QPointF global = widget.mapToGlobal(point);
    // The buttons argument is the state after the event: left is held once the press has happened
    // and nothing is held after the release, hence NoButton below.
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    // The press may have closed or deleted what it was on.
    if (!guard)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

void clickCentre(QWidget &widget)
{
    clickAt(widget, centre(widget));
}

AccessibleControl::Action pressByClick()
{
    // Refers to no particular widget, so the same action can be kept in a spec and run on
    // whichever widget is passed to it.
    return {pressName(), [](QWidget &w) { clickCentre(w); }};
}

void pressWhile(AccessibleControl::Spec &spec, std::function<bool(const QWidget &)> takesClicks)
{
    // The state function already in the spec is copied and run first, so set it before calling
    // this, as menuRow does with its checked flag; one assigned afterwards would drop the disabled
    // report.
    spec.state = [own = spec.state, takesClicks](const QWidget &w, QAccessible::State &st) {
        if (own)
            own(w, st);
        if (!takesClicks(w))
            st.disabled = true;
    };
    // The actions are replaced outright, unlike the state, so anything the spec offered before is
    // gone. takesClicks is asked again on every call.
    spec.actions
        = [takesClicks](const QWidget &w) { return takesClicks(w) ? QList<Action> {pressByClick()} : QList<Action>(); };
}

} // namespace ControlAccessibility
