#pragma once

#include "ObserverToken.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class MAAttachedWindow;
class QLabel;
class QWidget;

// The notice that a phone connected while the Transfer page is not on show: "%@ is connected!" in a
// bubble that points at the Transfer item of the main window's toolbar. It follows the connection
// page's "MobileDeviceConnectBubbleNotification" (the device's name in the "deviceName" entry), shows
// for five seconds, and goes earlier when it loses activation. Main thread.
class DeviceConnectBubble : public QObject
{
    Q_OBJECT
public:
    // Where the arrow points: the window, and the point in its coordinates; no window shows nothing.
    using Anchor = std::function<std::pair<QWidget *, QPoint>()>;

    explicit DeviceConnectBubble(Anchor anchor, QObject *parent = nullptr);
    ~DeviceConnectBubble() override;

    void showDeviceConnectBubble(const QString &deviceName);
    // Any short notice about the Transfer page, in the same bubble ("Added to the transfer list of ...").
    // pointInWindow: where the arrow points instead of the anchor's point, in the same window (the
    // control the user pressed), so the notice is read where the user looks.
    void showText(const QString &text, const std::optional<QPoint> &pointInWindow = std::nullopt);
    void hiddenTipsWindow();
    bool isShown() const;
    QLabel *tipLabel() const { return m_label; }
    static constexpr int kShowMs = 5000;

private:
    Anchor m_anchor;
    QLabel *m_label = nullptr; // owned by the bubble once it exists, else by m_ownedLabel
    std::unique_ptr<QLabel> m_ownedLabel;
    std::unique_ptr<MAAttachedWindow> m_window;
    QTimer m_hideTimer;
    ObserverToken m_observer;
};
