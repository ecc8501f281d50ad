#pragma once

#include <QDialog>
#include <QTimer>

class MGHoverButton;
class QLabel;
class TimingAlertWndDelegate;

// The countdown before the after-tasks action: a sheet on the main window with a line counting the
// seconds down, a commit button ("Shutdown Now"...) and Cancel. When the time runs out it acts as if the
// commit button were pressed. A timer drives it; nothing waits in a nested event loop.
class TimingAlertWnd : public QDialog
{
    Q_OBJECT
public:
    explicit TimingAlertWnd(QWidget *parent = nullptr);
    ~TimingAlertWnd() override;

    // Starts (or restarts) the countdown as a window-modal sheet on parentWindow. With 30 seconds the
    // line runs from 29 to 0 and the action follows on the 31st tick.
    void countDownByCode(qint64 code, qint64 duration, QWidget *parentWindow);
    qint64 code() const { return m_code; }
    qint64 remainingSeconds() const { return m_remaining; }
    bool isCounting() const { return m_timer.isActive(); }

    // Not owned; must outlive the window or be cleared.
    TimingAlertWndDelegate *delegate() const { return m_delegate; }
    void setDelegate(TimingAlertWndDelegate *delegate) { m_delegate = delegate; }
    // The length of one countdown second (tests shorten it).
    void setTickInterval(int milliseconds) { m_timer.setInterval(milliseconds); }

    void clickNowButton();
    void clickCancelButton();

    MGHoverButton *nowButton() const { return m_nowButton; }
    MGHoverButton *cancelButton() const { return m_cancelButton; }
    QLabel *countdownLabel() const { return m_label; }

    // Escape and the close box cancel.
    void reject() override;

private:
    void tick();
    void applyTheme();
    void finish();

    QLabel *m_label = nullptr;
    MGHoverButton *m_nowButton = nullptr;
    MGHoverButton *m_cancelButton = nullptr;
    QTimer m_timer;
    qint64 m_code = 0;
    qint64 m_remaining = 0;
    TimingAlertWndDelegate *m_delegate = nullptr;
};
