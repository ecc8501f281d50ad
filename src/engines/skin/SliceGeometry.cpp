/*
 * Computes the rectangles for cutting and stretching skin images. The layouts rest on splitAxis,
 * which pairs spans of the source with spans of the target along one axis: the three-part layouts
 * run it once and take the other axis whole, the nine-part layout runs it for both axes and
 * crosses the results. The cuts answer in y-up coordinates and the layouts in y-down ones;
 * toImageRect leads from the first to the second. The functions keep no state between calls.
 */
#include "SliceGeometry.h"

#include <algorithm>
#include <cmath>

namespace SliceGeometry {

QRectF toImageRect(const QRectF &yUp, qreal imageHeight)
{
    // In an image 20 high, a part at y 15 with height 5 touches the top, and 20 - 15 - 5 gives 0.
    return QRectF(yUp.x(), imageHeight - yUp.y() - yUp.height(), yUp.width(), yUp.height());
}

std::array<QRectF, 3> threePartCut(const QSizeF &imageSize, uint left, uint center, uint right)
{
    const qreal w = std::trunc(imageSize.width());
    const qreal h = std::trunc(imageSize.height());
    // Converted before any subtraction: with widths too large for the image, unsigned arithmetic
    // would wrap round, while these just go negative.
    const qreal l = left;
    const qreal c = center;
    // A stated right width is measured from the right edge, whatever the centre covers: 10, 5 and
    // 8 in a width of 30 leave 15 to 22 in no part.
    const QRectF third = right == 0 ? QRectF(l + c, 0, w - l - c, h) : QRectF(w - right, 0, right, h);
    return {QRectF(0, 0, l, h), QRectF(l, 0, c, h), third};
}

std::array<QRectF, 9> ninePartCut(const QSizeF &imageSize, uint left, uint top)
{
    const qreal w = std::trunc(imageSize.width());
    const qreal h = std::trunc(imageSize.height());
    const qreal l = left;
    const qreal t = top;
    // For 30 x 20 with left 10 and top 5, the columns start at 0, 10, 11 (widths 10, 1, 19) and
    // the rows at 15, 14, 0 (heights 5, 1, 14).
    const qreal xs[3] = {0, l, l + 1};
    const qreal ws[3] = {l, 1, w - l - 1};
    const qreal ys[3] = {h - t, h - t - 1, 0};
    const qreal hs[3] = {t, 1, h - t - 1};
    std::array<QRectF, 9> parts;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            parts[row * 3 + col] = QRectF(xs[col], ys[row], ws[col], hs[row]);
    return parts;
}

Caps defaultCaps(const QSizeF &imageSize)
{
    // A width of 21 gives caps of 10 and a middle of 1; 20 gives 9 and a middle of 2. An empty
    // image comes out at -1, which is raised to 0 below.
    const qreal capW = std::floor((std::trunc(imageSize.width()) - 1) / 2);
    const qreal capH = std::floor((std::trunc(imageSize.height()) - 1) / 2);
    return {std::max<qreal>(capW, 0), std::max<qreal>(capH, 0), std::max<qreal>(capW, 0), std::max<qreal>(capH, 0)};
}

namespace {

// Splits one axis: source extent s with caps a and b, over a target extent t starting at t0.
// Returns up to three (source start, source length, target start, target length) spans.
struct Span
{
    qreal srcPos, srcLen, dstPos, dstLen;
};

QList<Span> splitAxis(qreal s, qreal a, qreal b, qreal t0, qreal t)
{
    // The first cap takes what it asks for and the second what is left, so the source spans cannot
    // overlap: 7 and 6 in an extent of 10 become 7 and 3. The extent s must not be negative.
    a = std::clamp<qreal>(a, 0, s);
    b = std::clamp<qreal>(b, 0, s - a);
    qreal da = a;
    qreal db = b;
    if (da + db > t) {
        // Not enough room for both caps: each gets its share of the target, the middle vanishes.
        const qreal scale = (da + db) > 0 ? t / (da + db) : 0;
        da *= scale;
        // Taken as the remainder so that both add up to t despite rounding. Caps of 10 and 30 over
        // 20 become 5 and 15; their source spans stay whole and are squeezed.
        db = t - da;
    }
    QList<Span> spans;
    if (da > 0)
        spans.append({0, a, t0, da});
    const qreal mid = t - da - db;
    // When the caps use up the whole source, the target between them stays undrawn.
    if (mid > 0 && s - a - b > 0)
        spans.append({a, s - a - b, t0 + da, mid});
    if (db > 0)
        spans.append({s - b, b, t0 + t - db, db});
    return spans;
}

} // namespace

QList<Piece> threePartLayout(const QSizeF &imageSize, qreal leftCap, qreal rightCap, const QRectF &target)
{
    QList<Piece> pieces;
    const auto spans = splitAxis(imageSize.width(), leftCap, rightCap, target.x(), target.width());
    for (const Span &sp : spans)
        pieces.append({QRectF(sp.srcPos, 0, sp.srcLen, imageSize.height()),
                       QRectF(sp.dstPos, target.y(), sp.dstLen, target.height())});
    return pieces;
}

QList<Piece> threePartLayoutVertical(const QSizeF &imageSize, qreal topCap, qreal bottomCap, const QRectF &target)
{
    QList<Piece> pieces;
    const auto spans = splitAxis(imageSize.height(), topCap, bottomCap, target.y(), target.height());
    for (const Span &sp : spans)
        pieces.append({QRectF(0, sp.srcPos, imageSize.width(), sp.srcLen),
                       QRectF(target.x(), sp.dstPos, target.width(), sp.dstLen)});
    return pieces;
}

QList<Piece> ninePartLayout(const QSizeF &imageSize, const Caps &caps, const QRectF &target)
{
    QList<Piece> pieces;
    const auto cols = splitAxis(imageSize.width(), caps.left, caps.right, target.x(), target.width());
    const auto rows = splitAxis(imageSize.height(), caps.top, caps.bottom, target.y(), target.height());
    // A span left out of one axis removes a whole row or column: three columns and two rows give
    // six pieces.
    for (const Span &r : rows)
        for (const Span &c : cols)
            pieces.append(
                {QRectF(c.srcPos, r.srcPos, c.srcLen, r.srcLen), QRectF(c.dstPos, r.dstPos, c.dstLen, r.dstLen)});
    return pieces;
}

std::array<QRectF, 3> threeImageTargets(qreal leftWidth, qreal rightWidth, const QRectF &target)
{
    qreal l = std::max<qreal>(leftWidth, 0), r = std::max<qreal>(rightWidth, 0);
    if (l + r > target.width()) {
        const qreal scale = l + r > 0 ? target.width() / (l + r) : 0;
        l *= scale;
        r = target.width() - l;
    }
    const qreal x0 = target.left(), x3 = target.right();
    const qreal x1 = std::clamp<qreal>(std::round(x0 + l), x0, x3);
    // Bounded below by x1, so rounding cannot make the middle's width negative. The outer edges
    // stay unrounded.
    const qreal x2 = std::clamp<qreal>(std::round(x3 - r), x1, x3);
    return {QRectF(x0, target.y(), x1 - x0, target.height()), QRectF(x1, target.y(), x2 - x1, target.height()),
            QRectF(x2, target.y(), x3 - x2, target.height())};
}

QList<Piece> clipPieces(const QList<Piece> &pieces, const QRectF &visible)
{
    QList<Piece> out;
    for (const Piece &p : pieces) {
        const QRectF cut = p.target.intersected(visible);
        if (cut.isEmpty())
            continue;
        // Source points per target point. A source 10 wide over a target 40 wide gives 0.25, so a
        // cut starting 20 in and 20 wide reads 5 points from offset 5.
        const qreal sx = p.target.width() > 0 ? p.source.width() / p.target.width() : 0;
        const qreal sy = p.target.height() > 0 ? p.source.height() / p.target.height() : 0;
        const QRectF src(p.source.x() + (cut.x() - p.target.x()) * sx, p.source.y() + (cut.y() - p.target.y()) * sy,
                         cut.width() * sx, cut.height() * sy);
        out.append({src, cut});
    }
    return out;
}

} // namespace SliceGeometry
