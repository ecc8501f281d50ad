/*
 * Pure functions that turn part rectangles and image sizes into the rectangles a scroller is
 * painted with; no state is kept between calls. For the fixed images, the result of arrowsTogether
 * feeds arrowImageName, arrowRect and imageKnobPieces, so the same value has to reach them all or
 * names and positions disagree. For skins, slotPieces and knobPieces cut one image into two caps
 * and a stretched middle, each paired with its target.
 */
#include "ScrollerGeometry.h"

#include <cmath>

namespace ScrollerGeometry {

// Compares the origins along the scrolling axis: up to one decrement button plus 5 points apart
// counts as together. With a 16-point button, origins 21 apart are together and 22 apart are not.
bool arrowsTogether(bool horizontal, const QRectF &dec, const QRectF &inc)
{
    if (horizontal)
        return std::fabs(inc.x() - dec.x()) <= dec.width() + 5;
    return std::fabs(dec.y() - inc.y()) <= dec.height() + 5;
}

QString arrowImageName(bool horizontal, bool together, bool decrement, bool pressed)
{
    QString name = horizontal ? QStringLiteral("HScrollBarV") : QStringLiteral("ScrollBarV");
    name += together ? QStringLiteral("Together") : QStringLiteral("NotTogether");
    name += decrement ? QStringLiteral("Decrement") : QStringLiteral("Increment");
    if (pressed)
        name += QStringLiteral("Highlight");
    return name + QStringLiteral(".png");
}

QStringList imageNames(bool horizontal)
{
    const QString p = horizontal ? QStringLiteral("HScrollBarV") : QStringLiteral("ScrollBarV");
    QStringList names;
    // The arrow names are spelled out here independently of arrowImageName, so a change to one has
    // to be made in the other. For example, the second entry for a vertical scroller,
    // "ScrollBarVTogetherIncrementHighlight.png", is what arrowImageName builds for a pressed
    // increment arrow.
    for (const char *n :
         {"TogetherIncrement", "TogetherIncrementHighlight", "TogetherDecrement", "TogetherDecrementHighlight",
          "KnobMiddle", "KnobLeft", "KnobRight", "Background", "NotTogetherIncrement", "NotTogetherIncrementHighlight",
          "NotTogetherDecrement", "NotTogetherDecrementHighlight", "ArrowOtherSideEndPart"})
        names << p + QLatin1String(n) + QStringLiteral(".png");
    return names;
}

QRectF arrowRect(bool horizontal, bool together, bool decrement, const QRectF &R, const QSizeF &img)
{
    if (decrement) {
        // Aligned to the part's far end at the image's own length. A 24-point image on a
        // horizontal part from 100 to 120 covers 96 to 120.
        if (together)
            return horizontal ? QRectF(R.x() + R.width() - img.width(), R.y(), img.width(), R.height())
                              : QRectF(R.x(), R.y() + R.height() - img.height(), R.width(), img.height());
        return QRectF(R.x(), R.y(), R.width(), img.height());
    }
    if (together)
        return R;
    if (horizontal) {
        // A longer image grows backwards only: 24 points in a 20-point part give d = 4, so it
        // starts 4 points early and still ends flush. A shorter image gives d = 0 and stays at the
        // part's start.
        const qreal d = std::max<qreal>(0, img.width() - R.width());
        return QRectF(R.x() - d, R.y(), img.width(), R.height());
    }
    const qreal d = std::max<qreal>(0, img.height() - R.height());
    return QRectF(R.x(), R.y() - d, R.width(), img.height());
}

// The cap starts at the scroller's origin, not at the arrow's; only the arrow's thickness is used.
QRectF endCapRect(bool horizontal, const QRectF &dec, const QSizeF &cap)
{
    return horizontal ? QRectF(0, 0, cap.width(), dec.height()) : QRectF(0, 0, dec.width(), cap.height());
}

QList<QRectF> imageKnobPieces(bool horizontal, bool together, const QRectF &knob, const QSizeF &L, const QSizeF &M,
                              const QSizeF &Rt, bool hasLeftImage)
{
    if (!hasLeftImage || (horizontal && knob.width() < 1.0))
        return {};
    QRectF K = knob;
    if (horizontal) {
        // The middle takes what the ends leave, 44 points of a 60-point knob with 8-point ends, so
        // the knob has to be at least as long as both ends together.
        return {QRectF(K.x(), K.y(), L.width(), L.height()),
                QRectF(K.x() + L.width(), K.y(), K.width() - L.width() - Rt.width(), M.height()),
                QRectF(K.x() + K.width() - Rt.width(), K.y(), Rt.width(), Rt.height())};
    }
    // moveTop keeps the height, so the trim is split between the ends by the two numbers. A knob
    // from 10 to 60 becomes 11 to 56 with the arrows together (1 off the top, 4 off the bottom)
    // and 12 to 58 with them apart.
    if (together) {
        K.moveTop(K.y() + 1);
        K.setHeight(K.height() - 5);
    } else {
        K.moveTop(K.y() + 2);
        K.setHeight(K.height() - 4);
    }
    return {QRectF(K.x(), K.y(), K.width(), L.height()),
            QRectF(K.x(), K.y() + L.height(), K.width(), K.height() - L.height() - Rt.height()),
            QRectF(K.x(), K.y() + K.height() - Rt.height(), K.width(), Rt.height())};
}

QList<Piece> slotPieces(bool horizontal, const QSizeF &S, const QSizeF &img, bool hasKnob)
{
    if (horizontal) {
        // Truncating keeps the caps on whole points and leaves a middle to stretch: an image 21
        // long has caps of 10 and a middle of 1, one 20 long has caps of 9 and a middle of 2.
        const qreal cap = std::trunc((img.width() - 1) * 0.5);
        if (!hasKnob)
            return {{QRectF(cap, 0, img.width() - 2 * cap, S.height()), QRectF(0, 0, S.width(), S.height())}};
        return {
            {QRectF(0, 0, cap, img.height()), QRectF(0, 0, cap, S.height())},
            {QRectF(img.width() - cap, 0, cap, img.height()), QRectF(S.width() - cap, 0, cap, S.height())},
            {QRectF(cap, 0, img.width() - 2 * cap, img.height()), QRectF(cap, 0, S.width() - 2 * cap, S.height())},
        };
    }
    const qreal cap = std::trunc((img.height() - 1) * 0.5);
    return {
        {QRectF(0, 0, img.width(), cap), QRectF(0, 0, S.width(), cap)},
        {QRectF(0, img.height() - cap, img.width(), cap), QRectF(0, S.height() - cap, S.width(), cap)},
        {QRectF(0, cap, img.width(), img.height() - 2 * cap), QRectF(0, cap, S.width(), S.height() - 2 * cap)},
    };
}

QList<Piece> knobPieces(bool horizontal, const QRectF &K, const QSizeF &img)
{
    // Both sides are tested in either orientation, so a knob 7 points across is dropped however
    // long it is.
    if (K.width() < 8.0 || K.height() < 8.0)
        return {};
    if (horizontal) {
        const qreal cap = std::trunc((img.width() - 1) * 0.5);
        // An image thinner than the knob is centred in it, and a thicker one overhangs both sides
        // equally: 12 points in a 16-point knob start 2 below its top.
        const qreal y0 = K.y() + (K.height() - img.height()) * 0.5;
        return {
            {QRectF(0, 0, cap, img.height()), QRectF(K.x(), y0, cap, img.height())},
            {QRectF(img.width() - cap, 0, cap, img.height()), QRectF(K.x() + K.width() - cap, y0, cap, img.height())},
            {QRectF(cap, 0, img.width() - 2 * cap, img.height()),
             QRectF(K.x() + cap, y0, K.width() - 2 * cap, img.height())},
        };
    }
    const qreal cap = std::trunc((img.height() - 1) * 0.5);
    const qreal x0 = K.x() + (K.width() - img.width()) * 0.5;
    return {
        {QRectF(0, 0, img.width(), cap), QRectF(x0, K.y(), img.width(), cap)},
        {QRectF(0, img.height() - cap, img.width(), cap), QRectF(x0, K.y() + K.height() - cap, img.width(), cap)},
        {QRectF(0, cap, img.width(), img.height() - 2 * cap),
         QRectF(x0, K.y() + cap, img.width(), K.height() - 2 * cap)},
    };
}

QRectF customizeArrowRect(bool horizontal, bool decrement, const QRectF &R, const QSizeF &img)
{
    // Only the left edge moves: a decrement part from 30 to 50 is drawn from 26 to 50.
    if (horizontal)
        return decrement ? QRectF(R.x() - 4, R.y(), R.width() + 4, R.height()) : R;
    // Composited unscaled with the image's corner at the part's bottom (+ 1 for the decrement arrow).
    const qreal bottom = R.y() + R.height() + (decrement ? 1 : 0);
    return QRectF(R.x(), bottom - img.height(), img.width(), img.height());
}

QRectF flatKnob(const QRectF &K, bool hasColour)
{
    // No orientation is passed in, so the width decides which sides lose 8 points. In the narrow
    // case hasColour shifts the knob by 3 without resizing it: a 12-point knob at 0 covers 4 to 8,
    // or 7 to 11 with a colour.
    if (K.width() > 25.0)
        return QRectF(K.x(), K.y() + 4, K.width(), K.height() - 8);
    return QRectF(K.x() + (hasColour ? 7 : 4), K.y(), K.width() - 8, K.height());
}

} // namespace ScrollerGeometry
