/*
 * Paints a skinned slider in layers: track, tick marks, filled part, then knob. SliderGeometry
 * supplies the rectangles, and the images are fetched from their references at each paint. Drawing
 * happens in the frame set up by enterFrame, so both orientations share one path. knobRect turns
 * the slider position into a place, and fractionAt turns a pointer position back into a fraction
 * for the base class's mouse handling.
 */
#include "ZQCustomSlider.h"

#include "ProgressBarPainter.h"
#include "SliderGeometry.h"
#include "ThemeColor.h"

#include <QPainter>

namespace {
const QString kMain = QStringLiteral("MainSlice");
}

// The normal and pressed knobs start with the same image, so a press looks different only once one
// of them is replaced.
ZQCustomSlider::ZQCustomSlider(Qt::Orientation orientation, QWidget *parent)
    : SkinSliderBase(orientation, parent)
    , track_(ImageRef::slice(kMain, QStringLiteral("Slice-picture-313_")))
    , knobFocus_(ImageRef::slice(kMain, QStringLiteral("Slice-picture-308_")))
    , knobNormal_(ImageRef::slice(kMain, QStringLiteral("Slice-picture-308_")))
    , trackPos_(ImageRef::slice(kMain, QStringLiteral("Slice-picture-310_")))
{
}

void ZQCustomSlider::setSliderTrackImage(const ImageRef &image)
{
    track_ = image;
    update();
}

void ZQCustomSlider::setKnobFocusImage(const ImageRef &image)
{
    knobFocus_ = image;
    update();
}

void ZQCustomSlider::setKnobNormalImage(const ImageRef &image)
{
    knobNormal_ = image;
    update();
}

void ZQCustomSlider::setSliderTrackPosImage(const ImageRef &image)
{
    trackPos_ = image;
    update();
}

void ZQCustomSlider::setNumberOfTickMarks(int count)
{
    // A negative count becomes 0, which the other methods read as having no tick marks.
    tickMarks_ = std::max(0, count);
    update();
}

QSizeF ZQCustomSlider::knobSize() const
{
    // The standard knob: as large as the knob image, at least 11 points.
    const QSizeF k = knobNormal_.size();
    // An image of 8 by 20 gives 11 by 20. The pressed image is not consulted, so a press does not
    // change the geometry.
    return QSizeF(std::max<qreal>(11, k.width()), std::max<qreal>(11, k.height()));
}

QRectF ZQCustomSlider::knobRect() const
{
    // Uses sliderPosition, not value, so the knob follows a drag even when tracking is off.
    return SliderGeometry::knobRect(frameSize(), SliderGeometry::fraction(sliderPosition(), minimum(), maximum()),
                                    knobSize(), tickMarks_ > 0);
}

qreal ZQCustomSlider::fractionAt(qreal along) const
{
    // Takes the same length and knob width as knobRect, so pointing and drawing share their
    // measures.
    return SliderGeometry::fractionAt(along, frameSize().width(), knobSize().width());
}

QSize ZQCustomSlider::sizeHint() const
{
    // With a knob 11 high and tick marks the height is 15 + 6, giving 120 by 21, or 21 by 120 when
    // vertical.
    const QSize s(120, int(std::max<qreal>(knobSize().height(), 15)) + (tickMarks_ > 0 ? 6 : 0));
    return orientation() == Qt::Horizontal ? s : s.transposed();
}

void ZQCustomSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    enterFrame(p);
    const QSizeF S = frameSize();
    const QRectF K = knobRect();
    const QImage knobNormal = knobNormal_.image();
    const QSizeF knobImage = knobNormal.isNull() ? QSizeF(K.width(), K.height()) : knobNormal.deviceIndependentSize();
    const QRectF T = SliderGeometry::trackRect(S);

    // Targets are already in the frame's coordinates, while sources are y-up points that
    // sourceRect turns into pixels.
    const QImage track = track_.image();
    if (!track.isNull())
        for (const auto &piece :
             SliderGeometry::skinnedTrack(T, K, track.deviceIndependentSize(), knobImage, S.height()))
            if (piece.target.width() > 0)
                p.drawImage(piece.target, track, ProgressBarPainter::sourceRect(track, piece.source));
    // Painted before the knob, so the knob covers a mark where they meet.
    for (int i = 0; i < tickMarks_; ++i)
        p.fillRect(SliderGeometry::tickMark(S, i, tickMarks_, K.width()), ThemeColor::knobColor().resolvedThemeColor());

    const qreal a = isEnabled() ? 1.0 : 0.6;
    const QImage fill = trackPos_.image();
    if (tickMarks_ == 0 && isEnabled() && !fill.isNull())
        for (const auto &piece : SliderGeometry::skinnedFill(T, K, fill.deviceIndependentSize(), knobImage, S.height()))
            if (piece.target.width() > 0)
                p.drawImage(piece.target, fill, ProgressBarPainter::sourceRect(fill, piece.source));
    const QImage knob = isPressed() ? knobFocus_.image() : knobNormal;
    if (!knob.isNull()) {
        // Set only now, so the dimming of a disabled slider touches the knob and not the layers
        // already drawn.
        p.setOpacity(a);
        p.drawImage(SliderGeometry::skinnedKnob(K, knob.deviceIndependentSize(), S.height()), knob);
    }
}
