#include "HoverButtonLook.h"

#include <cmath>

namespace HoverButtonLook {

FaceChoice currentFace(const Faces &faces, const TitleColors &colors, const Interaction &state,
                       const QColor &controlText)
{
    const QColor normalColor = colors.normal.resolveOr(controlText);
    auto orNormal = [&](const ColorRef &c) { return c.isSet() ? c.resolve() : normalColor; };
    if (!state.enabled)
        return {faces.disable.isEmpty() ? faces.normal : faces.disable, orNormal(colors.disable)};
    if (state.mouseOver)
        return {faces.hover, orNormal(colors.over)};
    if (state.mouseDown)
        return {faces.down, orNormal(colors.down)};
    FaceChoice choice {faces.normal, std::nullopt};
    if (colors.normal.isSet())
        choice.titleColor = colors.normal.resolve();
    return choice;
}

QString currentIcon(const Icons &icons, const Interaction &state)
{
    if (!state.enabled) {
        if (icons.disabled && !icons.disabled->isEmpty())
            return *icons.disabled;
        return icons.normal;
    }
    QString icon = icons.normal;
    if (state.mouseOver && !icons.hover.isEmpty())
        icon = icons.hover;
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
            out.wrapIntoRect = true;
            out.titleOrigin = QPointF(R.x(), y);
            out.titleRect = QRectF(R.x(), y, R.width(), R.height());
        }
    } else {
        out.hasIcon = true;
        // The group is centred as if it were 26 points wider than the title, whatever the icon's width.
        const qreal w = std::trunc(tw + 26);
        const qreal x0 = R.x() + (R.width() - w) / 2 - 2;
        out.iconOrigin = QPointF(std::ceil(x0) + iconOffset.x(),
                                 R.y() + std::ceil((R.height() - iconSize->height()) / 2) + iconOffset.y());
        out.titleOrigin = QPointF(x0 + iconSize->width() + iconTitleSpace, y);
    }
    out.returned = QRectF(out.titleOrigin, R.size());
    return out;
}

QRectF badgeRect(const QRectF &frame, bool flipped)
{
    return QRectF(frame.width() - 12, flipped ? frame.y() + 5 : frame.height() - 12, 7, 7);
}

Preset preset(int type)
{
    Preset p;
    const TitleColors stroke {ColorRef::theme(QStringLiteral("hBStrokeOverTextColor")),
                              ColorRef::theme(QStringLiteral("hBStrokeDownTextColor")),
                              ColorRef::theme(QStringLiteral("hBStrokeNormalTextColor")),
                              ColorRef::theme(QStringLiteral("hBStrokeDisableTextColor"))};
    const TitleColors fill {ColorRef::theme(QStringLiteral("hBFillOverTextColor")),
                            ColorRef::theme(QStringLiteral("hBFillDownTextColor")),
                            ColorRef::theme(QStringLiteral("hBFillNormalTextColor")),
                            ColorRef::theme(QStringLiteral("hBFillDisableTextColor"))};
    const QColor dark(46, 43, 44), light(175, 171, 172);
    const TitleColors fixed {dark, dark, dark, light};
    auto faces = [&p](const char *normal, const char *hoverDown, const char *disabled) {
        p.setsSlices = true;
        p.faces = {QString::fromLatin1(normal), QString::fromLatin1(hoverDown), QString::fromLatin1(hoverDown),
                   QString::fromLatin1(disabled)};
    };
    switch (type) {
    case 1:
        faces("ButtonLowGray_Nomal", "ButtonLowGray_OnDown", "ButtonLowGray_Disabled");
        p.colors = stroke;
        p.fontPixelSize = 11;
        break;
    case 2:
        faces("window-212_", "window-213_", "window-214_");
        p.colors = fill;
        p.fontPixelSize = 13;
        break;
    case 3:
        faces("window-210_", "window-211_", "window-214_");
        p.colors = fixed;
        p.fontPixelSize = 13;
        break;
    case 4:
        faces("window-190_", "window-192_", "window-194_");
        p.colors = fill;
        p.fontPixelSize = 13;
        break;
    case 5:
        faces("window-186_", "window-188_", "window-194_");
        p.colors = fixed;
        p.fontPixelSize = 13;
        break;
    case 6:
        faces("window-210_", "window-211_", "window-214_");
        p.colors = stroke;
        p.fontPixelSize = 13;
        break;
    default:
        p.colors = stroke;
        break;
    }
    return p;
}

} // namespace HoverButtonLook
