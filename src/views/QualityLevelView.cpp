/*
 * Draws a track and, over it, a bar whose length and colours both derive from the one stored
 * ratio. BackgroundGeometry works out the bar and its colour stops.
 */
#include "QualityLevelView.h"

#include "BackgroundGeometry.h"
#include "SliceAssistant.h"

#include <QLinearGradient>
#include <QPainter>

QualityLevelView::QualityLevelView(QWidget *parent)
    : QWidget(parent)
{
}

void QualityLevelView::setTotalMediaVolumePerTotalDiscVolume(double ratio)
{
    percent_ = ratio;
    update();
}

void QualityLevelView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF r = rect();
    SliceAssistant::draw3PartImage(p, r, QStringLiteral("id2-288_"), QStringLiteral("MainSlice"),
                                   SliceAssistant::compositionModeFromAppKit(5), 1.0);
    const auto bar = BackgroundGeometry::qualityLevelBar(r, height(), percent_);
    // No bar for this ratio leaves the bare track.
    if (!bar)
        return;
    const QRectF target = BackgroundGeometry::toWidgetRect(*bar, height());
    // Stop positions are fractions of the bar's own width, as the gradient runs between its top
    // corners.
    QLinearGradient gradient(target.topLeft(), target.topRight());
    for (const auto &[position, color] : BackgroundGeometry::qualityLevelStops(percent_))
        gradient.setColorAt(position, color);
    p.fillRect(target, gradient);
}
