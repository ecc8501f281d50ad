#pragma once

#include "ObserverToken.h"

#include <QDialog>

class VideoModeSettingViewController;
class VideoModeSettingViewControllerDelegate;

// The small modal window around the VR mode chooser. The caller gives it the item's mode and
// projection, runs it, and after it has been closed reads videoMode() and projection() and writes them
// to the item itself. Only closing ends the run (kAbortResponse); every click changes only the
// chooser's own state.
class VideoModeSettingWndCtrl : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kAbortResponse = -1001;

    explicit VideoModeSettingWndCtrl(int style, QWidget *parent = nullptr);
    ~VideoModeSettingWndCtrl() override;

    void setVideoMode(int mode);
    void setProjection(int projection);
    void setDelegate(VideoModeSettingViewControllerDelegate *delegate);
    int videoMode() const;
    int projection() const;

    // With a parent window: centred horizontally on it, the top 30 points below its top; without one
    // the window stays where it is. Runs modally; answers kAbortResponse once closed.
    int runModal(QWidget *parentWindow);
    void reject() override;

    VideoModeSettingViewController *videoModeSettingViewController() const { return m_viewController; }

private:
    void applyTheme();

    VideoModeSettingViewController *m_viewController = nullptr;
    ObserverToken m_themeObserver;
};
