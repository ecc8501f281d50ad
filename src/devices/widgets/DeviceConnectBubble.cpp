/*
 * Shows short notices in one bubble window that is built on first use and then hidden and shown
 * again. A notification or a direct call ends up in showText, which asks the anchor for a window
 * and a point, refreshes the label, places the bubble and starts the hide timer. The timeout and
 * the loss of activation both lead to hiddenTipsWindow.
 */
#include "DeviceConnectBubble.h"

#include "DeviceNotifications.h"
#include "Localizer.h"
#include "MAAttachedWindow.h"
#include "NotificationCenter.h"
#include "ThemeColor.h"

#include <QApplication>
#include <QLabel>

DeviceConnectBubble::DeviceConnectBubble(Anchor anchor, QObject *parent)
    : QObject(parent)
    , m_anchor(std::move(anchor))
    , m_ownedLabel(std::make_unique<QLabel>())
{
    m_label = m_ownedLabel.get();
    m_label->setObjectName(QStringLiteral("DeviceConnectBubbleTip"));
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kShowMs);
    connect(&m_hideTimer, &QTimer::timeout, this, &DeviceConnectBubble::hiddenTipsWindow);
    m_observer = NotificationCenter::defaultCenter().addObserver(
        DeviceNotifications::MobileDeviceConnectBubbleNotification, nullptr, [this](const Notification &n) {
            showDeviceConnectBubble(n.userInfo.value(QStringLiteral("deviceName")).toString());
        });
}

DeviceConnectBubble::~DeviceConnectBubble()
{
    // The observer's callback captures this, so it goes first; no notification can then reach a
    // bubble whose window is gone.
    m_observer.reset();
    m_window.reset();
}

void DeviceConnectBubble::showDeviceConnectBubble(const QString &deviceName)
{
    if (deviceName.isEmpty())
        return;
    showText(Localizer::string(QStringLiteral("%@ is connected!")).replace(QStringLiteral("%@"), deviceName));
}

void DeviceConnectBubble::showText(const QString &text, const std::optional<QPoint> &pointInWindow)
{
    // A modal dialog suppresses the notice altogether; it is not kept for later.
    if (text.isEmpty() || QApplication::activeModalWidget())
        return;
    // Calling an empty std::function would throw, so a missing anchor is treated like a missing
    // window.
    auto [window, point] = m_anchor ? m_anchor() : std::pair<QWidget *, QPoint>(nullptr, QPoint());
    if (!window)
        return;
    if (pointInWindow)
        point = *pointInWindow;
    QFont font = m_label->font();
    font.setPointSize(11);
    m_label->setFont(font);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor().resolvedThemeColor());
    m_label->setPalette(palette);
    m_label->setText(text);
    m_label->setAccessibleName(m_label->text());
    // The label takes its new size before the bubble is created around it or redrawn.
    m_label->adjustSize();
    if (!m_window) {
        m_window = MAAttachedWindow::create(m_label, point, window, 1, 0);
        // Without the release, both the unique_ptr and the bubble would delete the label.
        m_ownedLabel.release(); // the bubble holds it now
        const QColor background = ThemeColor::bubbleBGColor().resolvedThemeColor();
        m_window->setBackgroundColor(background);
        m_window->setBorderColor(background);
        m_window->setBorderWidth(30);
        m_window->setCornerRadius(30);
        m_window->setArrowBaseWidth(12);
        m_window->setArrowHeight(12);
        m_window->setHasArrow(true);
        connect(m_window.get(), &MAAttachedWindow::didResignKey, this, &DeviceConnectBubble::hiddenTipsWindow);
    }
    m_window->setPointSide(point, 1);
    m_window->redisplay();
    m_window->show();
    m_window->raise();
    // Starting a running timer restarts it: a second notice after 3 s keeps the bubble up until 8
    // s.
    m_hideTimer.start();
}

void DeviceConnectBubble::hiddenTipsWindow()
{
    m_hideTimer.stop();
    if (m_window && m_window->isVisible())
        m_window->hide();
}

bool DeviceConnectBubble::isShown() const
{
    return m_window && m_window->isVisible();
}
