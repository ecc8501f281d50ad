#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class HoverButtonSkinnable;

// The after-tasks choice: what happens once every task of the program is complete. One per process;
// it starts at NothingChosen on every run (the stored "TimeSchedulerMode" is written for others to read,
// never read back), and changes only when the user picks an item of the scheduler's menu. The menu
// window itself sits in the widget layer and listens to menuRequested(). Main thread only.
class TimeSchedulerModel : public QObject
{
    Q_OBJECT
public:
    enum Code : qint64 { NothingChosen = 0, DoNothing = 1, ShutDown = 2, Sleep = 3, Quit = 4 };

    static TimeSchedulerModel &share();
    // A fresh instance for a test (as at a new start); the previous one is destroyed.
    static void resetForTesting();

    qint64 timeMode() const { return m_timeMode; }
    // The user picked a menu item: stores "TimeSchedulerMode" and "TimeSchedulerModeLable", then tells
    // every delegate in the order they were added. Codes outside 1 to 4 are ignored.
    void chooseTimeMode(qint64 code);

    // Where a choice of an action (shut down, sleep, quit) is reported: category, action, label, value.
    using AnalyticsSender = std::function<void(const QString &, const QString &, const QString &, int)>;
    void setAnalyticsSender(AnalyticsSender sender) { m_analytics = std::move(sender); }

    // Objects implementing TimeSchedulerDelegate; null is ignored, others are skipped when gone.
    void addDelegate(QObject *delegate);

    // Asks the menu window to show itself attached to that point of the main window.
    void showTimeScheduler(const QPoint &pointInMainWindow);
    void hiddenTimeSchedulerWindow();

    // The look of a schedule button for the current choice: the choice's slices and tool tip, or the
    // plain schedule look while nothing (or nothing that acts) is chosen.
    void setupTimeSchedulerUI(HoverButtonSkinnable *button) const;

    // Texts of a code (English keys; localised on use). Empty where the code has none.
    static QString menuTitle(qint64 code);
    static QString commitTitle(qint64 code);
    // The countdown line for that many seconds left.
    static QString countdownText(qint64 code, qint64 seconds);
    // Whether the code asks for an action the countdown leads to (shut down, sleep, quit).
    static bool isCountedDown(qint64 code) { return code >= ShutDown && code <= Quit; }

Q_SIGNALS:
    void menuRequested(const QPoint &pointInMainWindow);
    void menuHideRequested();
    void timeModeChanged(qint64 code);

private:
    TimeSchedulerModel() = default;
    static std::unique_ptr<TimeSchedulerModel> &instance();

    qint64 m_timeMode = NothingChosen;
    std::vector<QPointer<QObject>> m_delegates;
    AnalyticsSender m_analytics;
};
