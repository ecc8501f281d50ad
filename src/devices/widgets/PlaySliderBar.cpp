/*
 * Converts between a value and a horizontal position, and draws a track, a played part and a knob
 * from that value. fValue_ is the source: the knob's place and the played width are worked out
 * from it, so a change of size, inset or maximum goes through setValue() again. A press or drag
 * runs from valueAt() to setValue() and then postValueChange(), whose notification comes back to
 * the slider's own observer and on to the delegate. Setting the value in code stops at setValue()
 * and posts nothing.
 */
#include "PlaySliderBar.h"

#include "NotificationCenter.h"
#include "PlaySliderBarDelegate.h"
#include "SliderKnob.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr float KnobSide = 15;
constexpr float CapWidth = 5;

} // namespace

PlaySliderBar::PlaySliderBar(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    // Both distances count from the bottom edge. A frame 20 high gives the 10-high track a
    // distance of 5 and the 15-high knob 5 - 2.5 = 2.5, so both have their middle at 10.
    fSliderBarBottomDis_ = float(frame.height() - 10) / 2;
    fKnobBottomDis_ = fSliderBarBottomDis_ - (KnobSide - fSliderBarHeight_) / 2;
    viewSliderKnob_ = new SliderKnob(this);
    viewSliderKnob_->resize(int(KnobSide), int(KnobSide));
    placeKnob();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    observer_ = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(DidChangeValueNotification), this,
        [this](const Notification &notification) { playSliderBarDidChangeValue(notification); });
}

PlaySliderBar::~PlaySliderBar()
{
    delegate_ = nullptr;
}

void PlaySliderBar::setBackGroundImage(const QImage &image)
{
    imgBackGround_ = image;
    update();
}

void PlaySliderBar::setSliderImage(const QImage &image)
{
    imgSlider_ = image;
    update();
}

void PlaySliderBar::setPlayedSectionImage(const QImage &image)
{
    imgPlayedSection_ = image;
    update();
}

QImage PlaySliderBar::knobImage() const
{
    return viewSliderKnob_->image();
}

void PlaySliderBar::setKnobImage(const QImage &image)
{
    viewSliderKnob_->setImage(image);
}

void PlaySliderBar::setValue(float value)
{
    fValue_ = std::clamp(value, 0.0f, fMaxValue_);
    placeKnob();
    update();
}

void PlaySliderBar::setMaxValue(float maxValue)
{
    // A clip of length 0 must not make every position the end.
    if (maxValue == 0)
        return;
    fMaxValue_ = maxValue;
    // Clamps the old value to the new maximum and moves the knob: a value of 80 becomes 50 when
    // the maximum drops to 50, while a higher maximum keeps 80 and shifts the knob left.
    setValue(fValue_);
}

QSizeF PlaySliderBar::knobSize() const
{
    return viewSliderKnob_->size();
}

void PlaySliderBar::setKnobSize(const QSizeF &size)
{
    viewSliderKnob_->resize(size.toSize());
    setValue(fValue_);
}

void PlaySliderBar::setKnobBottomDistance(float distance)
{
    fKnobBottomDis_ = distance;
    placeKnob();
}

void PlaySliderBar::setSliderLeftDistance(float distance)
{
    fSliderBarLeftDis_ = distance;
    setValue(fValue_);
}

void PlaySliderBar::setSliderRightDistance(float distance)
{
    fSliderBarRightDis_ = distance;
    setValue(fValue_);
}

void PlaySliderBar::setSliderBottomDistance(float distance)
{
    fSliderBarBottomDis_ = distance;
    update();
}

void PlaySliderBar::setSliderHeight(float height)
{
    fSliderBarHeight_ = height;
    update();
}

void PlaySliderBar::setTrimMode(bool trim)
{
    trimMode_ = trim;
    update();
}

void PlaySliderBar::refreshKnob()
{
    viewSliderKnob_->raise();
}

bool PlaySliderBar::shouldSeekTo(float) const
{
    return true;
}

// Calls the handler directly instead of posting, so the delegate hears of the change but other
// observers of the notification do not. The value passed on is the clamped one.
void PlaySliderBar::performDragedToValue(float value)
{
    setValue(value);
    playSliderBarDidChangeValue(Notification {QString::fromLatin1(DidChangeValueNotification), this,
                                              QVariantMap {{QStringLiteral("value"), fValue_}}});
}

float PlaySliderBar::trackWidth() const
{
    return float(width()) - fSliderBarLeftDis_ - fSliderBarRightDis_;
}

QRectF PlaySliderBar::trackRect() const
{
    // Turns the distance from the bottom into a y that counts down: height 20, distance 5 and bar
    // height 10 give y = 5.
    return QRectF(fSliderBarLeftDis_, height() - fSliderBarBottomDis_ - fSliderBarHeight_, trackWidth(),
                  fSliderBarHeight_);
}

QRectF PlaySliderBar::knobFrame() const
{
    return QRectF(viewSliderKnob_->geometry());
}

// With the default width of 200 and insets of 24 the track is 152 wide, so 25 of 100 gives 38. The
// test avoids a division by zero.
float PlaySliderBar::playedWidth() const
{
    return fMaxValue_ > 0 ? fValue_ / fMaxValue_ * trackWidth() : 0;
}

// Centres the knob on the end of the played part, so at either end it overhangs the track by half
// its width. A played width of 38 gives x = 24 + 38 - 7.5 = 54.5, rounded to 55.
void PlaySliderBar::placeKnob()
{
    const QSize knob = viewSliderKnob_->size();
    const float x = fSliderBarLeftDis_ + playedWidth() - float(knob.width()) / 2;
    const float y = float(height()) - fKnobBottomDis_ - float(knob.height());
    viewSliderKnob_->move(qRound(x), qRound(y));
}

// The inverse of playedWidth(): on a 152-wide track x = 62 gives (62 - 24) / 152 * 100 = 25. The
// result is not clamped; callers pass it to setValue(), which does that.
float PlaySliderBar::valueAt(float x) const
{
    const float track = trackWidth();
    return track > 0 ? (x - fSliderBarLeftDis_) / track * fMaxValue_ : 0;
}

void PlaySliderBar::postValueChange()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(DidChangeValueNotification), this,
                                             QVariantMap {{QStringLiteral("value"), fValue_}});
}

void PlaySliderBar::playSliderBarDidChangeValue(const Notification &notification)
{
    if (delegate_)
        delegate_->playSliderBarDidChangeValue(*this, notification.userInfo.value(QStringLiteral("value")).toFloat());
}

void PlaySliderBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setValue(fValue_);
}

void PlaySliderBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    // The delegate may drop the slider (close the player) from inside a call.
    QPointer<PlaySliderBar> alive(this);
    if (delegate_)
        delegate_->playSliderBarDidMouseDown(*this);
    if (!alive)
        return;
    const QPointF p = event->position();
    const QRectF knob = knobFrame();
    // Taller than the bar itself: it takes the knob's height plus 2 above and below. The separate
    // knob test adds the parts that overhang the track's ends.
    const QRectF hitArea(fSliderBarLeftDis_, knob.y() - 2, trackWidth(), knob.height() + 4);
    if (!hitArea.contains(p) && !knob.contains(p))
        return;
    // A press on the knob starts a drag without changing the value, so grabbing it off centre does
    // not make it jump.
    if (knob.contains(p)) {
        refreshKnob();
        if (delegate_)
            delegate_->playSliderBarDidStartDragging(*this);
    } else {
        // A refused position returns before tracking_ is set, so the moves that follow are ignored
        // as well.
        if (!shouldSeekTo(float(p.x())))
            return;
        if (delegate_)
            delegate_->playSliderBarDidStartDragging(*this);
        if (!alive)
            return;
        setValue(valueAt(float(p.x())));
        // Has to follow setValue(), because the notification carries fValue_ as it is then.
        postValueChange();
        if (!alive)
            return;
        refreshKnob();
    }
    tracking_ = true;
    lastOutside_ = float(p.x());
}

void PlaySliderBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!tracking_)
        return;
    const float lo = fSliderBarLeftDis_;
    const float hi = float(width()) - fSliderBarRightDis_;
    float x = float(event->position().x());
    // Past an end the value is pinned to that end once; further motion beyond the same end changes
    // nothing, so the delegate is not flooded with the same value.
    if (x < lo || x > hi) {
        const bool beyondSameEnd = (x < lo && lastOutside_ < lo) || (x > hi && lastOutside_ > hi);
        lastOutside_ = x;
        if (beyondSameEnd)
            return;
        x = x < lo ? lo : hi;
    }
    // By now x lies within the track, so shouldSeekTo() is asked about the pinned position and not
    // the pointer's.
    if (!shouldSeekTo(x))
        return;
    setValue(valueAt(x));
    postValueChange();
}

// The value is not touched here, as the press or the last move has already set it. Releasing
// another button leaves the drag running.
void PlaySliderBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!tracking_ || event->button() != Qt::LeftButton)
        return;
    tracking_ = false;
    if (delegate_)
        delegate_->playSliderBarDidStopDragging(*this);
}

void PlaySliderBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!imgBackGround_.isNull())
        p.drawImage(QRectF(rect()), imgBackGround_);
    drawTrack(p);
}

// Draws the image in three slices so that only the middle stretches. The caps lie outside the
// track rectangle: a 152-wide track starting at 24 is painted from 19 to 181. The minimum of 1
// keeps the middle slice from being empty when the image is no wider than its two caps.
void PlaySliderBar::drawTrack(QPainter &p)
{
    const QRectF track = trackRect();
    if (!imgSlider_.isNull()) {
        const qreal w = imgSlider_.width();
        const qreal h = imgSlider_.height();
        p.drawImage(QRectF(track.x() - CapWidth, track.y(), CapWidth, track.height()), imgSlider_,
                    QRectF(0, 0, CapWidth, h));
        p.drawImage(track, imgSlider_, QRectF(CapWidth, 0, std::max<qreal>(w - 2 * CapWidth, 1), h));
        p.drawImage(QRectF(track.right(), track.y(), CapWidth, track.height()), imgSlider_,
                    QRectF(w - CapWidth, 0, CapWidth, h));
    }
    if (trimMode_ || imgPlayedSection_.isNull())
        return;
    const qreal w = imgPlayedSection_.width();
    const qreal h = imgPlayedSection_.height();
    const qreal played = playedWidth();
    p.drawImage(QRectF(track.x() - CapWidth, track.y(), CapWidth, track.height()), imgPlayedSection_,
                QRectF(0, 0, CapWidth, h));
    // A short played part takes just as many image columns as it is wide, and a longer one
    // stretches the whole middle. With a 40-wide image the middle is 30: a played width of 12 uses
    // 12 columns, while 38 stretches all 30.
    if (played > 0)
        p.drawImage(QRectF(track.x(), track.y(), played, track.height()), imgPlayedSection_,
                    QRectF(CapWidth, 0, std::max<qreal>(std::min(played, w - 2 * CapWidth), 1), h));
}
