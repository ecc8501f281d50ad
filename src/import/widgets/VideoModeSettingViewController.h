#pragma once

#include "ObserverToken.h"

#include <QList>
#include <QWidget>

class KPXBox;
class MGCheckButton;
class MGHoverButton;
class QAbstractButton;
class VideoModeButton;
class VideoModeSettingViewControllerDelegate;

// The VR mode chooser: how a 360-degree or stereo source is laid out, on two pages (normal: 2D 180
// and 2D 360; stereo: the four 3D layouts), and in the player's style how it is projected. It only
// holds and shows the choice; its owner reads mode() and projection().
//
// Modes: 0 2D, 1 2D 360, 2 3D left/right, 3 3D 360 left/right, 4 3D top/bottom, 5 3D 360 top/bottom.
// Projections: 0 source, 1 rectilinear. Styles: 0 standard, 1 the editor's (white titles on a dark
// box), 2 standard with the projection choice (the player's).
class VideoModeSettingViewController : public QWidget
{
    Q_OBJECT
public:
    enum Style { Standard = 0, Editor = 1, Player = 2 };

    explicit VideoModeSettingViewController(int style = Standard, QWidget *parent = nullptr);
    ~VideoModeSettingViewController() override;

    int style() const { return m_style; }
    int mode() const { return m_mode; }
    // A value outside 0 to 5 is taken as 0, the 2D mode it is shown as.
    void setMode(int mode);
    int projection() const { return m_projection; }
    // A value other than 1 is taken as 0 ("Source"), as it is shown.
    void setProjection(int projection);

    VideoModeSettingViewControllerDelegate *delegate() const { return m_delegate; }
    // Not owned; must outlive the chooser or be reset.
    void setDelegate(VideoModeSettingViewControllerDelegate *delegate) { m_delegate = delegate; }

    void click2DMode() { chooseMode(0); }
    void click2D360() { chooseMode(1); }
    void click3DLR() { chooseMode(2); }
    void click3D360LR() { chooseMode(3); }
    void click3DTB() { chooseMode(4); }
    void click3D360TB() { chooseMode(5); }
    // Only switch the page; the mode stays.
    void clickNormalMode() { isNormalModeView(true); }
    void clickStereoMode() { isNormalModeView(false); }
    void clickProjectionSource();
    void clickProjectionRect();
    void clickReset();
    void clickApplyToAll();

    bool isNormalPageShown() const;
    VideoModeButton *modeButton(int mode) const;
    MGCheckButton *normalModeButton() const { return m_normalModeBtn; }
    MGCheckButton *stereoModeButton() const { return m_stereoModeBtn; }
    MGCheckButton *sourceProjectionButton() const { return m_sourceProjectionBtn; }
    MGCheckButton *rectProjectionButton() const { return m_rectProjectionBtn; }
    MGHoverButton *resetButton() const { return m_resetBtn; }
    MGHoverButton *applyToAllButton() const { return m_apply2AllBtn; }
    KPXBox *projectionBox() const { return m_projectionBox; }

private:
    void chooseMode(int mode);
    void isNormalModeView(bool normal);
    void showVideoModeViewByMode(int mode);
    void showProjectionBy(int projection);
    void applyTheme();

    int m_style;
    int m_mode = 0;
    int m_projection = 0;
    VideoModeSettingViewControllerDelegate *m_delegate = nullptr;
    KPXBox *m_viewModeBox = nullptr;
    QWidget *m_normalModeView = nullptr;
    QWidget *m_stereoModeView = nullptr;
    MGCheckButton *m_normalModeBtn = nullptr;
    MGCheckButton *m_stereoModeBtn = nullptr;
    QList<VideoModeButton *> m_modeButtons;
    MGHoverButton *m_resetBtn = nullptr;
    MGHoverButton *m_apply2AllBtn = nullptr;
    MGHoverButton *m_infoBtn = nullptr;
    KPXBox *m_projectionBox = nullptr;
    MGCheckButton *m_sourceProjectionBtn = nullptr;
    MGCheckButton *m_rectProjectionBtn = nullptr;
    MGHoverButton *m_projectInfoBtn = nullptr;
    ObserverToken m_themeObserver;
};
