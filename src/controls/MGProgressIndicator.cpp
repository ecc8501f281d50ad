/*
 * Paints a progress bar from a value, its range and margins, and swaps it for a cycling frame
 * animation while a timer runs. The setters for the bar only store a field and ask for a repaint,
 * so paintEvent works the fill out afresh from whatever the fields hold then. The timer's active
 * state is the only record of animating: startAnimation and stopAnimation switch it, each timeout
 * advances the frame index, and paintEvent reads it to choose between the two drawings.
 */
#include "MGProgressIndicator.h"

#include "ProgressBarPainter.h"
#include "ThemeColor.h"
#include "UIManager.h"
#include "YUp.h"

#include <QPainter>

namespace {

const char *const kWaitingFrames[]
    = {"Slice-picture-551_", "Slice-picture-553_", "Slice-picture-554_", "Slice-picture-555_",
       "Slice-picture-556_", "Slice-picture-557_", "Slice-picture-558_", "Slice-picture-559_",
       "Slice-picture-560_", "Slice-picture-561_", "Slice-picture-562_", "Slice-picture-563_"};

} // namespace

MGProgressIndicator::MGProgressIndicator(QWidget *parent)
    : QWidget(parent)
{
    loadDefaultFrames();
    connect(&timer_, &QTimer::timeout, this, &MGProgressIndicator::nextFrame);
}

void MGProgressIndicator::loadDefaultFrames()
{
    frames_.clear();
    for (const char *name : kWaitingFrames) {
        const QImage img = UIManager::sliceNamedInMain(QString::fromLatin1(name));
        // Slices the skin lacks are skipped, so the list can be shorter than the table or empty.
        // Code that divides by its size has to allow for that.
        if (!img.isNull())
            frames_.append(img);
    }
}

void MGProgressIndicator::setDoubleValue(double value)
{
    value_ = value;
    update();
}

void MGProgressIndicator::setMinValue(double value)
{
    min_ = value;
    update();
}

void MGProgressIndicator::setMaxValue(double value)
{
    max_ = value;
    update();
}

void MGProgressIndicator::setFillMargins(const ProgressGeometry::Margins &margins)
{
    margins_ = margins;
    update();
}

void MGProgressIndicator::setFillName(const QString &name)
{
    fillName_ = name;
    update();
}

void MGProgressIndicator::setBackgroundName(const QString &name)
{
    backgroundName_ = name;
    update();
}

void MGProgressIndicator::setShowProgressText(bool show)
{
    showProgressText_ = show;
    update();
}

void MGProgressIndicator::setRedianLength(qreal length)
{
    redianLength_ = length;
    update();
}

void MGProgressIndicator::setAnimationImages(const QStringList &sliceNames)
{
    frames_.clear();
    for (const QString &name : sliceNames) {
        const QImage img = UIManager::sliceNamedInAnimation4(name);
        if (!img.isNull())
            frames_.append(img);
    }
    frame_ = 0;
    if (isAnimating()) {
        // One pass is spread over 500 ms in whole milliseconds: 12 frames give 500 / 12 = 41 ms
        // each. More than 500 frames would give 0, which is raised to 1, and an empty list takes
        // the fixed 500 so there is no division by zero.
        timer_.setInterval(frames_.isEmpty() ? 500 : std::max(1, int(500 / frames_.size())));
        update();
    }
}

void MGProgressIndicator::startAnimation()
{
    // Starting again while running keeps the current frame instead of jumping back to the first.
    if (isAnimating())
        return;
    frame_ = 0;
    timer_.start(frames_.isEmpty() ? 500 : std::max(1, int(500 / frames_.size())));
    update();
}

void MGProgressIndicator::stopAnimation()
{
    if (!isAnimating())
        return;
    timer_.stop();
    update();
}

void MGProgressIndicator::nextFrame()
{
    // The check guards the modulo against an empty list. With 12 frames, index 11 wraps to 0.
    if (!frames_.isEmpty())
        frame_ = (frame_ + 1) % int(frames_.size());
    update();
}

QString MGProgressIndicator::progressText() const
{
    return ProgressGeometry::percentText(value_, min_, max_);
}

void MGProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (isAnimating()) {
        // The animation covers the bar while it runs.
        if (!frames_.isEmpty())
            p.drawImage(rect(), frames_.at(frame_ % frames_.size()));
        // Returns even when there are no frames, so the bar stays hidden for as long as the timer
        // runs.
        return;
    }
    const QSizeF B = size();
    const QImage track = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-565_"));
    const ProgressGeometry::Fill fill = ProgressGeometry::fillWidth(B.width(), margins_, value_, min_, max_);
    if (track.isNull()) {
        p.fillRect(rect(), ThemeColor::label_Color().resolvedThemeColor());
        const QRectF f = ProgressGeometry::colourModeFill(B, margins_, value_, fill);
        if (!f.isEmpty())
            p.fillRect(YUp::toQt(f, B.height()), ThemeColor::progressColor().resolvedThemeColor());
        return;
    }
    const QImage fillImage = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-567_"));
    // A full fill takes the widget's whole width in place of the computed one.
    ProgressBarPainter::draw(p, B, track, fillImage, redianLength_, fill.full ? B.width() : fill.width);
}
