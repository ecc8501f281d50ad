/*
 * Computes fills, bar pieces and texts for progress and capacity displays. fillWidth comes first:
 * its Fill feeds colourModeFill, and its width can serve as F in threePartBar. The other functions
 * stand alone, and none keeps state.
 */
#include "ProgressGeometry.h"

#include <cmath>

namespace ProgressGeometry {

Fill fillWidth(qreal W, const Margins &m, double value, double minValue, double maxValue)
{
    // With W 200, no margins and a range of 0 to 100, 99 gives 198 but 99.5 already counts as
    // full. This runs before the range check, so an empty range can still be full.
    if (value + 1.0 > maxValue)
        return {true, W};
    const double range = maxValue - minValue;
    if (range == 0)
        return {false, 0};
    const float f = float((W - m.left - m.right) * value / range);
    return {false, std::fabs(f)};
}

QRectF colourModeFill(const QSizeF &bounds, const Margins &m, double value, const Fill &fill)
{
    // Tested before full, because with a maximum below 1 even a value of 0 is reported as full.
    if (value < 0.0001)
        return {};
    if (fill.full)
        return QRectF(QPointF(0, 0), bounds);
    return QRectF(m.left, m.bottom, fill.width, bounds.height() - m.bottom - m.top);
}

QList<Piece> threePartBar(const QSizeF &bounds, const QSizeF &trackImage, qreal r, qreal F)
{
    const qreal W = bounds.width(), H = bounds.height();
    const qreal iw = trackImage.width(), ih = trackImage.height();
    const qreal y0 = (H - ih) * 0.5;
    QList<Piece> out;
    out.append({false, QRectF(0, 0, r, ih), QRectF(0, y0, r, ih)});
    out.append({false, QRectF(r, 0, iw - 2 * r, ih), QRectF(r, y0, W - 2 * r, ih)});
    out.append({false, QRectF(iw - r, 0, r, ih), QRectF(W - r, y0, r, ih)});
    // With r 5 and F 100 the right cap covers 94.5 to 99.5 and the middle 4.5 to 95.5; the middle
    // overlaps both caps, leaving no seam.
    if (F > 2 * r) {
        out.append({true, QRectF(0, 0, r, ih), QRectF(0, y0, r, ih)});
        out.append({true, QRectF(iw - r, 0, r, ih), QRectF(F - r - 0.5, y0, r, ih)});
        out.append({true, QRectF(r, 0, iw - 2 * r, ih), QRectF(r - 0.5, y0, F - 2 * r + 1.0, ih)});
    } else {
        // Too narrow for two whole caps, so each gives half of F from its outer edge; F 6 draws 0
        // to 3 and 2 to 5.
        const qreal half = F / 2;
        out.append({true, QRectF(0, 0, half, ih), QRectF(0, y0, half, ih)});
        out.append({true, QRectF(iw - half - 0.5, 0, half, ih), QRectF(half - 1.0, y0, half, ih)});
    }
    return out;
}

qreal rateFillWidth(float rate, qreal W)
{
    return float(rate * float(W));
}

QString percentText(double value, double minValue, double maxValue)
{
    const double range = maxValue - minValue;
    if (range <= 0)
        return QStringLiteral("0%");
    return QString::asprintf("%.0f%%", std::fabs(value / range * 100));
}

Capacity capacityBars(const QSizeF &bounds, float value, float limit)
{
    const qreal w = bounds.width() - 2, h = bounds.height() - 2;
    if (limit > value)
        return {QRectF(1, 1, w * value / limit, h), QRectF()};
    // Value 5 over limit 4 in a width of 100 splits into 80 used and 20 over.
    const qreal c = value > 0 ? limit * w / value : w;
    return {QRectF(1, 1, c, h), QRectF(c + 1, 1, w - c, h)};
}

QString capacityText(float value, float limit)
{
    // The limit alone picks the unit for both numbers; exactly 1 GiB still prints as 1024.0 MB.
    if (limit > 1073741824.0f)
        return QString::asprintf("%.2f GB / %.2f GB", value / (1024.0 * 1024 * 1024), limit / (1024.0 * 1024 * 1024));
    return QString::asprintf("%.1f MB / %.1f MB", value / (1024.0 * 1024), limit / (1024.0 * 1024));
}

} // namespace ProgressGeometry
