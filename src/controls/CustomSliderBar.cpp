/*
 * Turns a length and a position into a knob on a track, and mouse presses and drags into values
 * for a delegate. Positions set by the owner go through syncKnob, which limits them and repaints;
 * positions from the mouse go through track, which keeps its own value and leaves pos_ alone. The
 * owner therefore has to answer a reported value with setPos for it to become the position. Set
 * the length before the position, since a position above the length is cut down to it.
 */
#include "CustomSliderBar.h"

#include "ProgressBarPainter.h"
#include "SliderBarGeometry.h"
#include "YUp.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
const QString kMain = QStringLiteral("MainSlice");
}

CustomSliderBar::CustomSliderBar(QWidget *parent)
    : QWidget(parent)
{
    syncKnob();
}

void CustomSliderBar::setLength(qint64 length)
{
    length_ = length;
    syncKnob();
}

void CustomSliderBar::setPos(qint64 pos)
{
    pos_ = pos;
    syncKnob();
}

void CustomSliderBar::syncKnob()
{
    // The cut is permanent: with length 100 and position 80, setLength(50) leaves position 50, and
    // a later setLength(100) does not bring 80 back. On a new bar the length is 0, so setPos(30)
    // stores 0.
    if (pos_ > length_)
        pos_ = length_;
    curPointX_ = float(pointXFromTime(pos_));
    update();
}

void CustomSliderBar::setProgressImage(const ImageRef &image)
{
    progress_ = image;
    update();
}

void CustomSliderBar::setProgressBackImage(const ImageRef &image)
{
    progressBack_ = image;
    update();
}

void CustomSliderBar::setProgressPointImage(const ImageRef &image)
{
    progressPoint_ = image;
    update();
}

ImageRef CustomSliderBar::progressImage() const
{
    return progress_.isSet() ? progress_ : ImageRef::slice(kMain, QStringLiteral("Slice-picture-310_"));
}

ImageRef CustomSliderBar::progressBackImage() const
{
    return progressBack_.isSet() ? progressBack_ : ImageRef::slice(kMain, QStringLiteral("Slice-picture-313_"));
}

ImageRef CustomSliderBar::progressPointImage() const
{
    return progressPoint_.isSet() ? progressPoint_ : ImageRef::slice(kMain, QStringLiteral("Slice-picture-308_"));
}

QRectF CustomSliderBar::getSliderBarRect() const
{
    return SliderBarGeometry::trackRect(size());
}

qreal CustomSliderBar::pointXFromTime(qint64 value) const
{
    return SliderBarGeometry::pointXFromTime(value, length_, width());
}

qint64 CustomSliderBar::timeFromPointX(qreal x) const
{
    return SliderBarGeometry::timeFromPointX(x, length_, width());
}

void CustomSliderBar::changePosValue(qint64 value)
{
    if (delegate_)
        delegate_->customSliderBarChangePosValue(this, value);
}

void CustomSliderBar::dragStateChanged(bool dragging, qint64 value)
{
    if (delegate_)
        delegate_->customSliderBarDragStateChanged(this, dragging, value);
}

void CustomSliderBar::trimChanged()
{
    if (delegate_)
        delegate_->customSliderBarTrimChanged(this);
}

void CustomSliderBar::drawThreePartImage(QPainter &p, const QImage &image, const QRectF &r) const
{
    if (image.isNull() || r.width() <= 0)
        return;
    // The pieces are laid out in the image's points with y up; each target is flipped into Qt's
    // coordinates by the widget's height just before drawing.
    for (const auto &piece : SliderBarGeometry::threePart(image.deviceIndependentSize(), r))
        if (piece.target.width() > 0)
            p.drawImage(YUp::toQt(piece.target, height()), image, ProgressBarPainter::sourceRect(image, piece.source));
}

void CustomSliderBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The limited value is stored back, so the fill, the knob and curPointX() agree on one
    // position.
    curPointX_ = float(SliderBarGeometry::clampX(curPointX_, width()));
    drawThreePartImage(p, progressBackImage().image(), getSliderBarRect());
    drawThreePartImage(p, progressImage().image(), SliderBarGeometry::fillRect(size(), curPointX_, length_));
    const QImage knob = progressPointImage().image();
    if (!knob.isNull())
        p.drawImage(YUp::toQt(SliderBarGeometry::knobRect(size(), curPointX_, knob.deviceIndependentSize()), height()),
                    knob);
}

void CustomSliderBar::track(qreal x)
{
    // The knob is placed from the limited value rather than from the mouse. No repaint is
    // requested here; setPos does that.
    trackedValue_ = std::min(timeFromPointX(x), length_);
    curPointX_ = float(SliderBarGeometry::clampX(pointXFromTime(trackedValue_), width()));
}

void CustomSliderBar::mousePressEvent(QMouseEvent *event)
{
    // The enabled flag is read only here, so disabling the bar during a drag does not stop that
    // drag.
    if (!barEnabled_ || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    tracking_ = true;
    isDraged_ = false;
    track(event->position().x());
}

void CustomSliderBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!tracking_ || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The start is reported before track() replaces the value, so the delegate gets the one from
    // the press. isDraged() still returns false during that call.
    if (!isDraged_) {
        dragStateChanged(true, trackedValue_);
        isDraged_ = true;
    }
    track(event->position().x());
    changePosValue(trackedValue_);
}

void CustomSliderBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!tracking_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    tracking_ = false;
    // The release position is not read: the value is that of the last move, or of the press for a
    // plain click. The drag flag is cleared afterwards, so isDraged() is still true while the end
    // is reported.
    if (isDraged_)
        dragStateChanged(false, trackedValue_);
    else
        changePosValue(trackedValue_);
    isDraged_ = false;
}
