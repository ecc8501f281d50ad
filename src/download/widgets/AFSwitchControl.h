#pragma once

#include "ObserverToken.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class AFSwitchControlDelegate;
class QPropertyAnimation;
class UserDefaults;

// A two-state slide switch. Its value (0 off, 1 on) is either its own or bound to a user-defaults key
// ("value" binding): a change of the key slides the knob over 0.15 s, and a click or a drag of the knob
// writes the key. A click on the knob toggles; a drag decides by how far the knob went; a click beside
// the knob moves it towards the click.
//
// The geometry helpers work in the control's bounds with the origin at the bottom left, as the layout
// is described; the knob is centred vertically, so only x differs from the widget's coordinates.
class AFSwitchControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(double offset READ offset WRITE setOffset)
public:
    static constexpr double kKnobWidth = 38;
    static constexpr double kKnobHeight = 23;
    static constexpr int kSlideMs = 150;
    static inline const QString kValueBinding = QStringLiteral("value");

    explicit AFSwitchControl(QWidget *parent = nullptr);
    ~AFSwitchControl() override;

    // 0 or 1: the bound key's value as a boolean, or the switch's own value when unbound.
    int state() const;
    // Writes the value (to the bound key, or to the switch itself, sliding the knob), then tells the
    // delegate.
    void setState(int state);

    // The knob's position, 0.0 at the left (off) end to 1.0 at the right (on) end. Setting it moves
    // the knob at once; slideOffsetTo animates it.
    double offset() const { return m_offset; }
    void setOffset(double offset);
    void slideOffsetTo(double offset);
    bool isSliding() const;

    // Binds "value" to a key of the defaults (an existing binding is removed first): the knob jumps to
    // the key's value without animation and follows its changes. Other binding names are refused.
    bool bind(const QString &binding, UserDefaults &defaults, const QString &keyPath);
    void unbind(const QString &binding);
    bool isBound() const { return m_defaults != nullptr; }
    QString boundKeyPath() const { return m_keyPath; }

    AFSwitchControlDelegate *delegate() const { return m_delegate; }
    void setDelegate(AFSwitchControlDelegate *delegate) { m_delegate = delegate; }

    bool isHighlighted() const { return m_highlighted; }
    // The slice drawn for the current state.
    QString backgroundSliceName() const;

    // Geometry in the bounds (origin at the bottom left).
    static QRectF slotRect(const QRectF &bounds);
    static QRectF knobRect(const QRectF &bounds, double offset);
    // The offset for a knob whose centre is at x while dragged.
    static double offsetForKnobCentre(const QRectF &bounds, double centreX);
    // The state after a drag that left the knob at offset.
    static bool stateAfterDrag(bool startedOn, double offset);
    // A click beside the knob: the new state, or nothing when the click changes nothing.
    static std::optional<bool> stateForClickBesideKnob(const QRectF &bounds, double offset, bool on, double x);

    QSize sizeHint() const override;

Q_SIGNALS:
    void stateChanged(int state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPointF toBoundsCoordinates(const QPointF &widgetPoint) const;
    void followValue(const QVariant &value);

    double m_offset = 0.0;
    bool m_unboundValue = false;
    UserDefaults *m_defaults = nullptr;
    QString m_keyPath;
    ObserverToken m_observation;
    AFSwitchControlDelegate *m_delegate = nullptr;
    QPropertyAnimation *m_slide = nullptr;
    bool m_highlighted = false;
    // The press being tracked on the knob.
    bool m_tracking = false;
    bool m_dragged = false;
    bool m_startedOn = false;
    double m_grabDistance = 0; // press x minus the knob centre at the press
    // A press the delegate took: its release changes nothing.
    bool m_pressTaken = false;
};
