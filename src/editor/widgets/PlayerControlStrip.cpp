/*
 * Lays out the play, back, next and full-screen buttons with a progress bar between them, and
 * joins them to one controller in both directions. Clicks and slider moves call the controller;
 * its progressChanged signal moves the bar and its stateChanged signal runs updateBtnState, which
 * redraws the play button and enables or disables the rest. The controller may be null and is held
 * in a QPointer, so the methods test it before each use.
 */
#include "PlayerControlStrip.h"

#include "EditTabParts.h"
#include "MGHoverButton.h"
#include "PlayerViewController.h"

#include <QHBoxLayout>

using EditTabParts::localized;

PlayerControlStrip::PlayerControlStrip(PlayerViewController *controller, int height, QWidget *parent, Kind kind)
    : QWidget(parent)
    , m_controller(controller)
    , m_kind(kind)
{
    setFixedHeight(height);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 0, 0, 128));
    setPalette(p);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 24, 0);
    row->setSpacing(8);
    // Read once: the tooltips and slots of the back and next buttons are fixed here, while
    // updateBtnState asks isTrim() again at each state change.
    const bool trim = controller && controller->isTrim();
    m_btnForPlay = EditTabParts::sliceButton("Slice-picture-374_", "Slice-picture-374_", "Slice-picture-374_",
                                             localized("Play"), this);
    m_btnForBack = EditTabParts::sliceButton("Slice-picture-382_", "Slice-picture-382_", "Slice-picture-382_",
                                             trim ? localized("Previous Frame") : localized("Previous"), this);
    m_btnForNext = EditTabParts::sliceButton("Slice-picture-386_", "Slice-picture-386_", "Slice-picture-386_",
                                             trim ? localized("Next Frame") : localized("Next"), this);
    m_progressBar = new CustomSliderBar(this);
    // A length of 1, never 0, gives the bar a range to divide by until the controller reports a
    // real one.
    m_progressBar->setLength(1);
    m_progressBar->setDelegate(this);
    m_progressBar->setAccessibleName(localized("Progress"));
    row->addWidget(m_btnForPlay);
    row->addWidget(m_btnForBack);
    row->addWidget(m_btnForNext);
    row->addSpacing(4);
    row->addWidget(m_progressBar, 1);
    m_btnFullScreen = kind == FullScreen
        ? EditTabParts::sliceButton("Slice-picture-633_", "Slice-picture-629_", "Slice-picture-629_",
                                    localized("Exit Full Screen"), this)
        : EditTabParts::sliceButton("Slice-picture-212_", "Slice-picture-208_", "Slice-picture-208_",
                                    localized("Full Screen"), this);
    connect(m_btnFullScreen, &QAbstractButton::clicked, this, &PlayerControlStrip::fullScreenClicked);
    row->addWidget(m_btnFullScreen);
    if (controller) {
        connect(m_btnForPlay, &QAbstractButton::clicked, controller, &PlayerViewController::playOrPause);
        connect(m_btnForBack, &QAbstractButton::clicked, controller,
                trim ? &PlayerViewController::backFrame : &PlayerViewController::back);
        connect(m_btnForNext, &QAbstractButton::clicked, controller,
                trim ? &PlayerViewController::nextFrame : &PlayerViewController::next);
        connect(controller, &PlayerViewController::progressChanged, this, [this](qint64 position, qint64 length) {
            // The length goes in before the position, so the position is set against the new
            // range. During a drag the position is left alone, or playback would pull the handle
            // away from the mouse.
            m_progressBar->setLength(std::max<qint64>(length, 1));
            if (!m_progressBar->isDraged())
                m_progressBar->setPos(position);
        });
        connect(controller, &PlayerViewController::stateChanged, this, &PlayerControlStrip::updateBtnState);
    }
    // Run once by hand, since stateChanged reports only later changes and a strip without a
    // controller gets none.
    updateBtnState();
}

void PlayerControlStrip::updateBtnState()
{
    const bool playing = m_controller && m_controller->isPlay();
    // Full-screen and trim strips share one pair of slices: playing in full screen takes 362,
    // paused under a preview that is not trimming takes 374.
    const bool small = m_kind == FullScreen || (m_controller && m_controller->isTrim());
    const char *slice = small ? (playing ? "Slice-picture-362_" : "Slice-picture-360_")
                              : (playing ? "Slice-picture-378_" : "Slice-picture-374_");
    for (auto setter :
         {&MGHoverButton::setNormalSliceName, &MGHoverButton::setHoverSliceName, &MGHoverButton::setDownSliceName})
        (m_btnForPlay->*setter)(QString::fromLatin1(slice));
    const QString tip = playing ? localized("Pause") : localized("Play");
    m_btnForPlay->setToolTip(tip);
    m_btnForPlay->setAccessibleName(tip);
    // Without a controller the controls stay enabled.
    const bool enabled = !m_controller || m_controller->controlsEnabled();
    m_btnForBack->setEnabled(enabled);
    m_btnForNext->setEnabled(enabled);
    m_progressBar->setBarEnabled(enabled);
    m_btnForPlay->update();
}

void PlayerControlStrip::customSliderBarChangePosValue(CustomSliderBar *, qint64 value)
{
    if (m_controller)
        m_controller->changePosValue(value);
}

void PlayerControlStrip::customSliderBarDragStateChanged(CustomSliderBar *, bool dragging, qint64 value)
{
    if (m_controller)
        m_controller->dragStateChanged(dragging, value);
}
