#pragma once

#include "CustomSliderBar.h"
#include "PlayerViewController.h"

#include <QPointer>
#include <QWidget>

class MGHoverButton;

// The control strip under the output preview: play and pause, previous and next item (or previous and
// next frame in trim mode), the progress bar and the full-screen button, all driving one preview player
// controller and following its reports. The same strip floats over the picture in full screen, with a
// button that leaves it.
class PlayerControlStrip : public QWidget, public CustomSliderBarDelegate
{
    Q_OBJECT
public:
    enum Kind { UnderPreview, FullScreen };

    PlayerControlStrip(PlayerViewController *controller, int height, QWidget *parent = nullptr,
                       Kind kind = UnderPreview);

    CustomSliderBar *progressBar() const { return m_progressBar; }
    MGHoverButton *playButton() const { return m_btnForPlay; }
    // Enters full screen under the preview, leaves it in full screen.
    MGHoverButton *fullScreenButton() const { return m_btnFullScreen; }

    void customSliderBarChangePosValue(CustomSliderBar *bar, qint64 value) override;
    void customSliderBarDragStateChanged(CustomSliderBar *bar, bool dragging, qint64 value) override;

Q_SIGNALS:
    void fullScreenClicked();

private:
    void updateBtnState();

    QPointer<PlayerViewController> m_controller;
    MGHoverButton *m_btnForPlay = nullptr;
    MGHoverButton *m_btnForBack = nullptr;
    MGHoverButton *m_btnForNext = nullptr;
    CustomSliderBar *m_progressBar = nullptr;
    MGHoverButton *m_btnFullScreen = nullptr;
    Kind m_kind = UnderPreview;
};
