/*
 * Paints three layers in order: the inherited background, a fill over the whole view, then the
 * gradient bands.
 */
#include "GradientBackgroundView.h"

#include "BackgroundGeometry.h"
#include "ThemeColor.h"

#include <QPainter>

using namespace BackgroundGeometry;

void GradientBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawBackground(p);
    p.fillRect(rect(),
               hasOwnBackgroundColor() ? backgroundColor() : ThemeColor::bannerGroundColor().resolvedThemeColor());
    const QList<QColor> bands = gradientBands(ThemeColor::backgroundColor());
    // Before toView maps it, band 3 spans y 6 to 8.
    for (int k = 0; k < bands.size(); ++k)
        p.fillRect(toView(QRectF(0, 2 * k, width(), 2)), bands.at(k));
}
