/*
 * Stacks the preview player's parts: the video at the bottom, then the control bar, close button
 * and loading spinner. There is no layout object, so addControlView does the placing and is run
 * again on show, on resize and whenever the controls or spinner change. The playing flag decides
 * whether the still image is painted and whether the mouse entering or leaving shows or hides the
 * controls.
 */
#include "MTPlayerView.h"

#include "ImageBackgroundView.h"
#include "YRKSpinningIndicator.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

constexpr int SpinnerSide = 60;

} // namespace

MTPlayerView::MTPlayerView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MTPlayerView"));
    setMouseTracking(true);
}

void MTPlayerView::setControls(ImageBackgroundView *controlBar, QWidget *closeButton)
{
    viewPlayCtl_ = controlBar;
    closeButton_ = closeButton;
    addControlView();
}

void MTPlayerView::setVideoView(QWidget *video)
{
    video_ = video;
    if (!video_)
        return;
    // Qt hides a widget when its parent changes, hence the show() below; lower() keeps the video
    // beneath the controls.
    video_->setParent(this);
    video_->setGeometry(rect());
    video_->lower();
    video_->show();
}

void MTPlayerView::setBkgImg(const QImage &image)
{
    imgBackground_ = image;
    update();
}

void MTPlayerView::setPlaying(bool playing)
{
    if (bPlaying_ == playing)
        return;
    bPlaying_ = playing;
    update();
}

void MTPlayerView::addControlView()
{
    // Placing also shows, so a resize brings back controls that leaveEvent had hidden. A 400 x 60
    // bar in a 640 x 360 view lands at 120, 284.
    if (viewPlayCtl_) {
        const QSize bar = viewPlayCtl_->size();
        // 16 points above the bottom edge, centred.
        viewPlayCtl_->move((width() - bar.width()) / 2, height() - 16 - bar.height());
        viewPlayCtl_->raise();
        viewPlayCtl_->show();
    }
    if (closeButton_) {
        closeButton_->setGeometry(10, 10, 30, 30);
        closeButton_->raise();
        closeButton_->show();
    }
    // Made once and kept hidden until loading starts; later calls only centre it again.
    if (!chrysanthemum_) {
        chrysanthemum_ = new YRKSpinningIndicator(this);
        chrysanthemum_->setUsesThreadedAnimation(false);
        chrysanthemum_->setDisplayedWhenStopped(false);
        chrysanthemum_->setColor(Qt::white);
        chrysanthemum_->hide();
    }
    chrysanthemum_->setGeometry((width() - SpinnerSide) / 2, (height() - SpinnerSide) / 2, SpinnerSide, SpinnerSide);
}

void MTPlayerView::setLoadingHidden(bool hidden)
{
    if (!hidden) {
        if (!chrysanthemum_)
            return;
        chrysanthemum_->raise();
        chrysanthemum_->show();
        chrysanthemum_->startAnimation();
        return;
    }
    // A new spinner is made by the next addControlView.
    if (chrysanthemum_)
        chrysanthemum_->deleteLater();
    // Must be null before addControlView, which makes a spinner only when there is none; the old
    // one lives on until the event loop deletes it.
    chrysanthemum_ = nullptr;
    addControlView();
}

bool MTPlayerView::isLoadingShown() const
{
    // isVisible also needs visible ancestors, so this is false while the window is hidden.
    return chrysanthemum_ && chrysanthemum_->isVisible() && chrysanthemum_->isAnimating();
}

void MTPlayerView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.fillRect(event->rect(), Qt::black);
    // Stretched to the whole view without keeping its proportions.
    if (!bPlaying_ && !imgBackground_.isNull())
        p.drawImage(QRectF(rect()), imgBackground_);
}

void MTPlayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (video_)
        video_->setGeometry(rect());
    addControlView();
}

void MTPlayerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    addControlView();
}

void MTPlayerView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (bPlaying_)
        setControlsVisible(true);
}

void MTPlayerView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (bPlaying_)
        setControlsVisible(false);
}

void MTPlayerView::setControlsVisible(bool visible)
{
    if (viewPlayCtl_)
        viewPlayCtl_->setVisible(visible);
    if (closeButton_)
        closeButton_->setVisible(visible);
}

YRKSpinningIndicator *MTPlayerView::spinner() const
{
    return chrysanthemum_;
}
