/*
 * Runs a slide switch that keeps its value apart from its knob: state() reads the defaults key or
 * the switch's own flag, while the offset only says where the knob stands. Mouse input changes the
 * value through setState, which stores it, slides the knob home and tells the listeners; a change
 * of the bound key comes in through followValue and slides the knob too. Press, move and release
 * share the tracking fields, which are filled by a press on the knob and hold until the left
 * button's release.
 */
#include "AFSwitchControl.h"

#include "AFSwitchControlDelegate.h"
#include "AccessibleControl.h"
#include "ControlAccessibility.h"
#include "UIManager.h"
#include "UserDefaults.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>

namespace {

std::optional<AccessibleControl::Spec> switchAccessibleSpec(const QString &className, QWidget *)
{
    // This check is what makes the cast to AFSwitchControl below valid.
    if (className != QLatin1String("AFSwitchControl"))
        return std::nullopt;
    AccessibleControl::Spec s;
    s.role = QAccessible::CheckBox;
    s.text = [](const QWidget &w) { return w.accessibleName(); };
    s.state = [](const QWidget &w, QAccessible::State &st) {
        st.checkable = true;
        st.checked = static_cast<const AFSwitchControl &>(w).state() == 1;
    };
    // A click in the middle lies beside the knob on a switch of ordinary width, so it moves the knob
    // to the other end, and it goes through the delegate exactly as a user's click does.
    const AccessibleControl::Action press = ControlAccessibility::pressByClick();
    s.actions = [press](const QWidget &) {
        return QList<AccessibleControl::Action> {press, {QAccessibleActionInterface::toggleAction(), press.run}};
    };
    return s;
}

QAccessibleInterface *switchAccessibleFactory(const QString &className, QObject *object)
{
    return ControlAccessibility::fromSpec(className, object, &switchAccessibleSpec);
}

} // namespace

AFSwitchControl::AFSwitchControl(QWidget *parent)
    : QWidget(parent)
{
    ControlAccessibility::installOnce(&switchAccessibleFactory);
    setFocusPolicy(Qt::StrongFocus);
    // The animation finds the property by its name, so "offset" must match the Q_PROPERTY; each
    // step then goes through setOffset, which clamps and repaints.
    m_slide = new QPropertyAnimation(this, "offset", this);
    m_slide->setDuration(kSlideMs);
}

AFSwitchControl::~AFSwitchControl()
{
    // The observation's callback captures this, so it is ended before the members are destroyed.
    unbind(kValueBinding);
}

int AFSwitchControl::state() const
{
    if (m_defaults)
        return m_defaults->boolForKey(m_keyPath) ? 1 : 0;
    return m_unboundValue ? 1 : 0;
}

void AFSwitchControl::setState(int state)
{
    const bool on = state != 0;
    // Read before the write, since stateChanged goes out only when the value differs afterwards.
    const int before = this->state();
    if (m_defaults) {
        // The key's observation slides the knob when the value really changes.
        m_defaults->setObject(m_keyPath, on);
    } else {
        m_unboundValue = on;
    }
    // A drag that did not change the value leaves the knob midway: bring it home.
    slideOffsetTo(on ? 1.0 : 0.0);
    update();
    if (before != this->state())
        Q_EMIT stateChanged(this->state());
    // Unlike the signal, this call comes for each setState, even one that leaves the value as it
    // was.
    if (m_delegate)
        m_delegate->switchChangedStatus(*this);
}

void AFSwitchControl::setOffset(double offset)
{
    m_offset = std::clamp(offset, 0.0, 1.0);
    update();
}

void AFSwitchControl::slideOffsetTo(double offset)
{
    m_slide->stop();
    // qFuzzyCompare is of no use against 0, so both sides are raised by 1. A knob already at its
    // target starts no animation.
    if (qFuzzyCompare(1.0 + m_offset, 1.0 + offset))
        return;
    // Starting from the knob's present place lets a slide that is reversed halfway turn back
    // without a jump.
    m_slide->setStartValue(m_offset);
    m_slide->setEndValue(offset);
    m_slide->start();
}

bool AFSwitchControl::isSliding() const
{
    return m_slide->state() == QAbstractAnimation::Running;
}

bool AFSwitchControl::bind(const QString &binding, UserDefaults &defaults, const QString &keyPath)
{
    if (binding != kValueBinding)
        return false;
    unbind(binding);
    m_defaults = &defaults;
    m_keyPath = keyPath;
    m_observation = defaults.observe(keyPath, [this](const QVariant &value) { followValue(value); });
    // A slide still running would overwrite the jump below with its next step.
    m_slide->stop();
    setOffset(state() ? 1.0 : 0.0);
    return true;
}

void AFSwitchControl::unbind(const QString &binding)
{
    if (binding != kValueBinding || !m_defaults)
        return;
    m_observation.reset();
    // From here state() reads m_unboundValue again, which setState does not touch while a key is
    // bound.
    m_defaults = nullptr;
    m_keyPath.clear();
    update();
}

void AFSwitchControl::followValue(const QVariant &)
{
    // Read back through the defaults so texts such as "YES" count as they do everywhere else.
    slideOffsetTo(state() ? 1.0 : 0.0);
    update();
}

QString AFSwitchControl::backgroundSliceName() const
{
    return state() ? QStringLiteral("mainform-73") : QStringLiteral("mainform-75");
}

QRectF AFSwitchControl::slotRect(const QRectF &bounds)
{
    return bounds.adjusted(1, 1, -1, -1);
}

QRectF AFSwitchControl::knobRect(const QRectF &bounds, double offset)
{
    const QRectF slot = slotRect(bounds);
    // With bounds of 80 by 26 the slot is 78 by 24 at (1, 1), so the knob has 40 to travel: its
    // left edge is at x 1 for offset 0 and at 41 for offset 1, and its y is 1 + 12 - 11.5 = 1.5.
    return QRectF(slot.x() + offset * (slot.width() - kKnobWidth), slot.y() + slot.height() / 2 - kKnobHeight / 2,
                  kKnobWidth, kKnobHeight);
}

// Undoes knobRect for the knob's centre. In bounds 80 wide the centre runs from 20 to 60, so x 50
// gives 30 / 40 = 0.75, and positions beyond either end are held there.
double AFSwitchControl::offsetForKnobCentre(const QRectF &bounds, double centreX)
{
    const QRectF slot = slotRect(bounds);
    const double left = slot.x() + kKnobWidth / 2;
    const double right = slot.x() + slot.width() - kKnobWidth / 2;
    // Checked in this order, a switch no wider than its knob (no travel) never divides by zero.
    if (centreX <= left)
        return 0.0;
    if (centreX >= right)
        return 1.0;
    return (centreX - left) / (right - left);
}

bool AFSwitchControl::stateAfterDrag(bool startedOn, double offset)
{
    return offset >= (startedOn ? 0.75 : 0.25);
}

// Only a click on the side the knob can move to counts. In bounds 80 wide the knob covers x 1 to
// 39 when off, so x 60 turns the switch on; when on it covers 41 to 79, so x 20 turns it off. A
// click above or below the knob gives nothing.
std::optional<bool> AFSwitchControl::stateForClickBesideKnob(const QRectF &bounds, double offset, bool on, double x)
{
    const QRectF knob = knobRect(bounds, offset);
    if (on && x < knob.left())
        return false;
    if (!on && x > knob.right())
        return true;
    return std::nullopt;
}

QSize AFSwitchControl::sizeHint() const
{
    return QSize(80, 26);
}

QPointF AFSwitchControl::toBoundsCoordinates(const QPointF &widgetPoint) const
{
    // Turns the widget's downward y into the upward one of knobRect: at height 26, y 4 becomes 22.
    return QPointF(widgetPoint.x(), height() - widgetPoint.y());
}

void AFSwitchControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QImage background = UIManager::sliceNamedInMain(backgroundSliceName());
    if (!background.isNull()) {
        painter.drawImage(QRectF(rect()), background);
        return;
    }
    // No artwork: a track and the knob at its position.
    const QRectF slot = slotRect(QRectF(rect()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(state() ? QColor(0x7b, 0x4d, 0xbc) : QColor(0x55, 0x55, 0x55));
    painter.drawRoundedRect(slot, slot.height() / 2, slot.height() / 2);
    QRectF knob = knobRect(QRectF(rect()), m_offset);
    // Back to the painter's downward y: a knob whose bottom() is 24.5 in a height of 26 gets its
    // top at 1.5.
    knob.moveTop(height() - knob.bottom());
    painter.setBrush(m_highlighted ? QColor(0xdd, 0xdd, 0xdd) : QColor(Qt::white));
    painter.drawRoundedRect(knob.adjusted(2, 2, -2, -2), knob.height() / 2 - 2, knob.height() / 2 - 2);
}

void AFSwitchControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressTaken = false;
    m_tracking = false;
    // The delegate is asked before the knob is tested, so it can take a press anywhere on the
    // switch. As m_tracking is already cleared, the move and release that follow do nothing.
    if (!state() && m_delegate && m_delegate->switchWillChangeStatus(*this)) {
        m_pressTaken = true;
        return;
    }
    const QRectF bounds(rect());
    const QPointF at = toBoundsCoordinates(event->position());
    const QRectF knob = knobRect(bounds, m_offset);
    m_startedOn = state() != 0;
    if (knob.contains(at)) {
        // Without this a running slide would go on moving the knob under the pointer.
        m_slide->stop();
        m_tracking = true;
        m_dragged = false;
        // Remembering where the knob was grabbed keeps it from jumping to centre on the pointer.
        // Grabbed at x 25 with its centre at 20, the distance is 5; a move to 35 then puts the
        // centre at 30, which is offset 0.25 in bounds 80 wide.
        m_grabDistance = at.x() - knob.center().x();
        m_highlighted = true;
        update();
        return;
    }
    // Takes effect at the press; with no tracking begun, the release adds nothing.
    if (const std::optional<bool> next = stateForClickBesideKnob(bounds, m_offset, m_startedOn, at.x()))
        setState(*next ? 1 : 0);
}

void AFSwitchControl::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking)
        return;
    // Any move, however small, makes the press a drag, so the release goes by the offset and no
    // longer toggles.
    m_dragged = true;
    const double centre = toBoundsCoordinates(event->position()).x() - m_grabDistance;
    setOffset(offsetForKnobCentre(QRectF(rect()), centre));
}

void AFSwitchControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_tracking)
        return;
    m_tracking = false;
    m_highlighted = false;
    // Both cases start from the value at the press, so a bound key that changes while the button
    // is held does not alter the outcome.
    const bool on = m_dragged ? stateAfterDrag(m_startedOn, m_offset) : !m_startedOn;
    setState(on ? 1 : 0);
}

void AFSwitchControl::changeEvent(QEvent *event)
{
    // The look may differ between the key window and the others.
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}
