/*
 * Decides what a hover button shows: its face image, title colour, icon, title position and badge.
 * The preset function supplies faces and colours for a type, currentFace and currentIcon pick from
 * such sets by the interaction flags, and layoutTitle places the result from measured sizes. The
 * functions share no state, so a caller repeats the choice whenever a flag changes.
 */
#include "HoverButtonLook.h"

#include "HoverButtonPreset.h"

#include <cmath>

namespace HoverButtonLook {

FaceChoice currentFace(const Faces &faces, const TitleColors &colors, const Interaction &state,
                       const QColor &controlText)
{
    const QColor normalColor = colors.normal.resolveOr(controlText);
    auto orNormal = [&](const ColorRef &c) { return c.isSet() ? c.resolve() : normalColor; };
    // Only the disabled face falls back to the normal one; an empty hover or down name is returned
    // as it is. Hover is tested before down, so a press with mouseOver still true shows the hover
    // face.
    if (!state.enabled)
        return {faces.disable.isEmpty() ? faces.normal : faces.disable, orNormal(colors.disable)};
    if (state.mouseOver)
        return {faces.hover, orNormal(colors.over)};
    if (state.mouseDown)
        return {faces.down, orNormal(colors.down)};
    // With no normal colour set, the title colour stays empty instead of becoming controlText, so
    // the caller can tell that none was chosen.
    FaceChoice choice {faces.normal, std::nullopt};
    if (colors.normal.isSet())
        choice.titleColor = colors.normal.resolve();
    return choice;
}

QString currentIcon(const Icons &icons, const Interaction &state)
{
    if (!state.enabled) {
        // An icon that is set but empty is treated like one that is not set.
        if (icons.disabled && !icons.disabled->isEmpty())
            return *icons.disabled;
        return icons.normal;
    }
    QString icon = icons.normal;
    if (state.mouseOver && !icons.hover.isEmpty())
        icon = icons.hover;
    // Being checked last, down replaces hover here, the opposite of the order in currentFace.
    if (state.mouseDown && !icons.down.isEmpty())
        icon = icons.down;
    return icon;
}

TitleLayout layoutTitle(const QRectF &R, const QSizeF &titleSize, const std::optional<QSizeF> &iconSize,
                        const QPointF &iconOffset, qreal iconTitleSpace)
{
    TitleLayout out;
    const qreal tw = titleSize.width(), th = titleSize.height();
    const qreal y = R.y() + (R.height() - th) / 2;
    if (!iconSize) {
        if (tw <= R.width()) {
            out.titleOrigin = QPointF(R.x() + (R.width() - tw) / 2, y);
        } else {
            // A title wider than R starts at its left edge and gets R's width to wrap in, since
            // centring would push it out on both sides.
            out.wrapIntoRect = true;
            out.titleOrigin = QPointF(R.x(), y);
            out.titleRect = QRectF(R.x(), y, R.width(), R.height());
        }
    } else {
        out.hasIcon = true;
        // The group is centred as if it were 26 points wider than the title, whatever the icon's width.
        const qreal w = std::trunc(tw + 26);
        // With R at x 0, 100 wide, and a title 40.6 wide, w is 66 and x0 is 15; a 16-wide icon and
        // a space of 4 then put the title at 35.
        const qreal x0 = R.x() + (R.width() - w) / 2 - 2;
        out.iconOrigin = QPointF(std::ceil(x0) + iconOffset.x(),
                                 R.y() + std::ceil((R.height() - iconSize->height()) / 2) + iconOffset.y());
        out.titleOrigin = QPointF(x0 + iconSize->width() + iconTitleSpace, y);
    }
    // This pairs the title's origin with the full size of R, not with the title's own size.
    out.returned = QRectF(out.titleOrigin, R.size());
    return out;
}

QRectF badgeRect(const QRectF &frame, bool flipped)
{
    // Both branches leave 5 points above the 7-point badge: in a frame at the origin, 30 high, it
    // spans 18 to 25 when y runs up and 5 to 12 when flipped.
    return QRectF(frame.width() - 12, flipped ? frame.y() + 5 : frame.height() - 12, 7, 7);
}

Preset preset(int type)
{
    const HoverButtonPreset shared = HoverButtonPreset::forType(type);
    Preset p;
    p.setsSlices = shared.setsSlices;
    if (shared.setsSlices)
        p.faces = {shared.normalSlice, shared.hoverSlice, shared.downSlice, shared.disabledSlice};
    // The colours go in as over, down, normal, disabled, while the faces go normal first; both
    // lists are positional, so the orders must not be mixed up.
    p.colors = {ColorRef::theme(shared.overColor), ColorRef::theme(shared.downColor),
                ColorRef::theme(shared.normalColor), ColorRef::theme(shared.disabledColor)};
    p.fontPixelSize = shared.fontPixelSize;
    return p;
}

} // namespace HoverButtonLook
