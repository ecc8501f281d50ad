#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <array>
#include <memory>

class MAAttachedWindow;
class MenuItemView;
class QLabel;
class TimeSchedulerModel;

// The "When task is complete" pop-over: four items (Do nothing, Shutdown, Sleep, Quit) in a bubble
// attached to the main window. It shows whenever the scheduler is asked for its menu; a click records
// the choice in the scheduler and closes the menu. Owned by the main window's controller. Nothing is selected at a
// new start. It also closes when it loses activation.
class TimeSchedulerViewCtrl : public QObject
{
    Q_OBJECT
public:
    // mainWindow: the window the bubble points into (not owned).
    TimeSchedulerViewCtrl(TimeSchedulerModel &scheduler, QWidget *mainWindow);
    ~TimeSchedulerViewCtrl() override;

    void showTimeScheduler(const QPoint &pointInMainWindow);
    void hiddenTimeSchedulerWindow();
    bool isMenuShown() const;

    MenuItemView *menuItem(qint64 code) const;
    MAAttachedWindow *attachedWindow() const { return m_window.get(); }
    // The menu's content (the label and the items).
    QWidget *view() const { return m_view; }

private:
    void menuItemClick(MenuItemView *item);
    // Attaches the bubble to the point from the first side that keeps it whole on the screen.
    void placeOnScreen(const QPoint &pointInMainWindow);
    void theme();

    TimeSchedulerModel &m_scheduler;
    QPointer<QWidget> m_mainWindow;
    // The content is ours until the bubble, made on first show, takes it as its child.
    std::unique_ptr<QWidget> m_ownedView;
    QPointer<QWidget> m_view;
    QLabel *m_label = nullptr;
    std::array<MenuItemView *, 4> m_items {};
    std::unique_ptr<MAAttachedWindow> m_window;
};
