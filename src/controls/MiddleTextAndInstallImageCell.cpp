/*
 * Paints the text and image through MiddleTextAndImageCell's static helper, then lays the install
 * image and the pie over the image at the origin the helper returns. MiddleTextLayout decides from
 * the progress whether there is an overlay and how far the pie sweeps.
 */
#include "MiddleTextAndInstallImageCell.h"

#include "ThemeColor.h"

#include "MiddleTextAndImageCell.h"
#include "MiddleTextLayout.h"

#include <QPainter>
#include <QPainterPath>

QColor MiddleTextAndInstallImageCell::pieColor()
{
    return ThemeColor::installPieColor().resolvedThemeColor();
}

MiddleTextAndInstallImageCell::MiddleTextAndInstallImageCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void MiddleTextAndInstallImageCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    const QImage image = MiddleTextAndImageCell::imageOf(index);
    const QPointF origin = MiddleTextAndImageCell::drawTextAndImage(*painter, option, index, image, direct_);
    const QVariant progressValue = index.data(ProgressRole);
    // An item without progress data counts as 0 per cent, a value inside the accepted range.
    const int progress = progressValue.isValid() ? progressValue.toInt() : 0;
    if (!image.isNull() && MiddleTextLayout::drawsInstallOverlay(progress)) {
        // Built from the returned origin, so the overlay stays on the image whatever direct is.
        const QRectF r(origin, image.deviceIndependentSize());
        const QImage install = MiddleTextAndImageCell::imageOf(index, InstallImageRole);
        if (!install.isNull())
            painter->drawImage(r, install);
        const qreal sweep = MiddleTextLayout::installSweepDegrees(progress);
        if (sweep > 0) {
            const QPointF c = r.center();
            const qreal R = MiddleTextLayout::kPieRadius;
            QPainterPath pie;
            // Starting at the centre makes arcTo add a line to the arc's start, and closing the
            // path adds the line back, which gives a wedge. Qt counts angles counter-clockwise
            // from three o'clock, so 90 is the top and a sweep of 90 fills the upper left quarter.
            pie.moveTo(c);
            // The part not yet installed: from the top, counter-clockwise on screen, so that the
            // installed part grows clockwise from the top.
            pie.arcTo(QRectF(c.x() - R, c.y() - R, 2 * R, 2 * R), 90, sweep);
            pie.closeSubpath();
            painter->fillPath(pie, pieColor());
        }
    }
    painter->restore();
}
