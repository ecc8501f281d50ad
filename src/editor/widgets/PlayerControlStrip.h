#pragma once

#include "CustomSliderBar.h"
#include "PlayerViewController.h"

#include <QPointer>
#include <QWidget>

class MGHoverButton;

// The control strip under the output preview: play and pause, previous and next item (or previous and
// next frame in trim mode) and the progress bar, all driving one preview player controller and
// following its reports.
class PlayerControlStrip : public QWidget, public CustomSliderBarDelegate
{
    Q_OBJECT
public:
    PlayerControlStrip(PlayerViewController *controller, int height, QWidget *parent = nullptr);

    CustomSliderBar *progressBar() const { return m_progressBar; }
    MGHoverButton *playButton() const { return m_btnForPlay; }

    void customSliderBarChangePosValue(CustomSliderBar *bar, qint64 value) override;
    void customSliderBarDragStateChanged(CustomSliderBar *bar, bool dragging, qint64 value) override;

private:
    void updateBtnState();

    QPointer<PlayerViewController> m_controller;
    MGHoverButton *m_btnForPlay = nullptr;
    MGHoverButton *m_btnForBack = nullptr;
    MGHoverButton *m_btnForNext = nullptr;
    CustomSliderBar *m_progressBar = nullptr;
};
