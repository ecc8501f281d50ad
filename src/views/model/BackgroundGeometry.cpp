/*
 * Works out the rectangles, colours and outlines of the background, panel and level views as plain
 * values, without painting. No state is shared, so the calls need no order; only the HUD caption
 * builds on other results, those of the bezel and the indicator. Rectangles stay y up until
 * toWidgetRect flips them.
 */
#include "BackgroundGeometry.h"

#include <algorithm>
#include <cmath>

namespace BackgroundGeometry {

qreal effectiveCornerRadius(qreal r)
{
    return r <= 0 ? 4 : r;
}

QRectF marginedBounds(const QRectF &b, qreal marginHeight)
{
    QRectF r = b;
    if (marginHeight > 0)
        r.setHeight(r.height() - marginHeight);
    return r;
}

// Each set bit narrows what the earlier bits left, so a horizontal and a vertical bit together
// leave an r by r corner. Bounds 100 by 40 at the origin with r 4 and mask 6 give x 96, y 36, 4 by
// 4.
std::optional<QRectF> squaringRect(const QRectF &b, unsigned mask, qreal r, bool isBox)
{
    if (mask == 0 || mask == 15 || (!isBox && mask == 3))
        return std::nullopt;
    QRectF s = b;
    if (mask & 1)
        s.setHeight(r);
    if (mask & 2) {
        s.moveTop(b.y() + b.height() - r);
        s.setHeight(r);
    }
    if (mask & 4) {
        s.moveLeft(b.x() + b.width() - r);
        s.setWidth(r);
    }
    if (mask & 8)
        s.setWidth(r);
    return s;
}

QList<QColor> gradientBands(const QColor &c)
{
    QList<QColor> bands;
    for (int k = 0; k < 5; ++k) {
        const qreal d = 2.0 * k / 255.0;
        // Clamping stops a dark channel at 0, and the base colour's own alpha is replaced by 1.
        bands << QColor::fromRgbF(std::clamp<float>(c.redF() - d, 0, 1), std::clamp<float>(c.greenF() - d, 0, 1),
                                  std::clamp<float>(c.blueF() - d, 0, 1), 1);
    }
    return bands;
}

QList<Piece> threeImagePieces(const QRectF &b, const QSizeF &l, const QSizeF &rt, const QSizeF &m)
{
    QList<Piece> pieces;
    const float lw = l.width(), rw = rt.width(), mw = m.width(), mh = m.height();
    const float width = b.width(), height = b.height();
    pieces << Piece {0, QRectF(QPointF(0, 0), l), QRectF(b.x(), b.y(), lw, height)};
    const float right = width - rw;
    pieces << Piece {1, QRectF(QPointF(0, 0), rt), QRectF(right, b.y(), rw, height)};
    // The loop below advances by mw, so a zero width would keep it running forever.
    if (mw <= 0)
        return pieces;
    float pos = lw;
    while (pos <= right) {
        // With bounds at x 0, width 100, caps of 10 and a middle of 30, copies start at 10, 40 and
        // 70; the last is cut to 20 in source and target alike, so it is cropped, not squeezed.
        if (pos + mw > right) {
            pieces << Piece {2, QRectF(0, 0, right - pos, mh), QRectF(pos, b.y(), right - pos, height)};
            break;
        }
        pieces << Piece {2, QRectF(QPointF(0, 0), m), QRectF(pos, b.y(), mw, height)};
        pos += mw;
    }
    return pieces;
}

QList<QPair<qreal, QColor>> qualityLevelStops(double percent)
{
    const double p = std::min(percent, 1.0);
    const QColor green(124, 206, 120), blue(168, 219, 255), yellow(255, 225, 163), red(255, 167, 169);
    if (p < 0.25)
        return {{1.0, green}};
    if (p < 0.5)
        return {{0.0, green}, {1.0, blue}};
    if (p < 0.75)
        return {{0.0, green}, {0.5, blue}, {1.0, yellow}};
    return {{0.0, green}, {0.33, blue}, {0.66, yellow}, {0.9, red}};
}

std::optional<QRectF> qualityLevelBar(const QRectF &redraw, qreal boundsHeight, double percent)
{
    const double p = std::min(percent, 1.0);
    // Written as a negation so that a NaN ratio also gives no bar.
    if (!(p > 0.01))
        return std::nullopt;
    return QRectF(2, 2, (redraw.width() - 4) * p, boundsHeight - 4);
}

double thinProgressValue(double requested)
{
    return requested >= 1.0 ? 0.999 : requested;
}

QRectF hudBezelRect(const QSizeF &s)
{
    if (s.width() / 2 < 128)
        return {};
    return QRectF((s.width() - 128) / 2, (s.height() - 128) / 2, 128, 128);
}

QRectF hudIndicatorRect(const QSizeF &s, qreal side)
{
    return QRectF((s.width() - side) / 2, (s.height() - side) / 2, side, side);
}

QRectF hudCaptionRect(const QSizeF &s, qreal indicatorSide)
{
    const QRectF bezel = hudBezelRect(s);
    // In y-up terms the caption's top edge lies 8 below the indicator: 42 down, 34 high.
    return QRectF(bezel.x() + 8, hudIndicatorRect(s, indicatorSide).y() - 42, 112, 34);
}

QPainterPath notchedPanelPath(const QRectF &b)
{
    const QRectF r(b.x(), b.y() + 10, b.width(), b.height() - 10);
    QPainterPath path;
    path.addRoundedRect(r, 4, 4);
    // Rounding down puts the notch's corners on whole x positions: 40, 50 and 60 for a width of
    // 101 from x 0.
    const qreal x = std::floor(b.x() + b.width() / 2 - 10);
    QPainterPath notch;
    notch.moveTo(x, r.y());
    notch.lineTo(x + 10, r.y() - 10);
    notch.lineTo(x + 20, r.y());
    notch.closeSubpath();
    return path.united(notch);
}

QRectF toWidgetRect(const QRectF &yUp, qreal h)
{
    // The upper edge becomes the new y: in a height of 100, y 10 and height 20 give 70.
    return QRectF(yUp.x(), h - yUp.y() - yUp.height(), yUp.width(), yUp.height());
}

} // namespace BackgroundGeometry
