/*
 * Draws the volume slider by hand: paintEvent lays the track picture across the width, then places
 * the knob where knobX puts the current value.
 */
#include "MediaPlayerVolumeSlider.h"

#include "Localizer.h"
#include "UIManager.h"

#include <QPainter>

MediaPlayerVolumeSlider::MediaPlayerVolumeSlider(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    setAccessibleName(Localizer::string(QStringLiteral("Volume")));
    setRange(0, 100);
    setSingleStep(5);
    setPageStep(10);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(80);
}

// With the range 0 to 100 and a width of 80, value 0 gives -6, value 50 gives 50 * 77 / 100 - 6 =
// 32.5 and value 100 gives 71. An empty range returns the start position instead of dividing by
// zero.
double MediaPlayerVolumeSlider::knobX(double value, double minimum, double maximum, double trackWidth)
{
    if (maximum <= minimum)
        return -6;
    return (value - minimum) * (trackWidth - 3) / (maximum - minimum) - 6;
}

void MediaPlayerVolumeSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QImage track = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-310_"));
    const double trackHeight = track.isNull() ? 3 : track.height() / track.devicePixelRatio();
    const QRectF trackRect(0, (height() - trackHeight) / 2, width(), trackHeight);
    if (!track.isNull())
        p.drawImage(trackRect, track);
    else
        p.fillRect(trackRect, QColor(90, 90, 90));
    const QImage knob = UIManager::sliceNamedInMain(isSliderDown() ? QStringLiteral("Slice-picture-310_")
                                                                   : QStringLiteral("Slice-picture-313_"));
    const double x = knobX(value(), minimum(), maximum(), width());
    if (!knob.isNull() && !isSliderDown()) {
        const QSizeF size = QSizeF(knob.size()) / knob.devicePixelRatio();
        p.drawImage(QRectF(QPointF(x + (15 - size.width()) / 2, (height() - size.height()) / 2), size), knob);
    } else {
        // The white disc serves for the held state and for a missing picture. Adding 7.5 centres
        // it in the 15 wide knob.
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(x + 7.5, height() / 2.0), 5, 5);
    }
}
