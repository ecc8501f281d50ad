#pragma once

#include <QWidget>

class DownloadingActionDelegate;
class MGHoverButton;

// The buttons that follow the mouse from row to row of the running downloads: Delete, Pause, Retry,
// Resume and Stop, offered by the row's task state.
class DownloadingActionViewCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit DownloadingActionViewCtrl(QWidget *parent = nullptr);

    void setButtonStateWithTaskState(int state);
    void setDelegate(DownloadingActionDelegate *delegate) { m_delegate = delegate; }
    DownloadingActionDelegate *delegate() const { return m_delegate; }

    MGHoverButton *deleteButton() const { return m_buttons[0]; }
    MGHoverButton *pauseButton() const { return m_buttons[1]; }
    MGHoverButton *retryButton() const { return m_buttons[2]; }
    MGHoverButton *resumeButton() const { return m_buttons[3]; }
    MGHoverButton *stopButton() const { return m_buttons[4]; }

private:
    void press(int type);

    MGHoverButton *m_buttons[5] = {};
    DownloadingActionDelegate *m_delegate = nullptr;
};
