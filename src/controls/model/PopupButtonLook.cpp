/*
 * Selects background parts, lays out the split button and routes a mouse release. Layout and
 * routing both work from the button's bounds, but the clickable pop-up strip is a fixed 30 points,
 * whatever the width of the right background part.
 */
#include "PopupButtonLook.h"

#include "YUp.h"

namespace PopupButtonLook {

int backgroundIndex(int imageCount, bool enabled, bool highlighted, bool pressed)
{
    if (imageCount < 3)
        return -1;
    if (!enabled)
        return 0;
    // Highlighted is tested before pressed, so a button in both states gets index 3.
    if (highlighted)
        return 3;
    if (pressed)
        return 6;
    return 0;
}

Caps backgroundCaps(bool showArrow)
{
    return {2, 1, showArrow ? 0u : 4u};
}

Layout layout(const QSizeF &B, const QSizeF &l, const QSizeF &m, const QSizeF &r, const QSizeF &icon,
              const QSizeF &title)
{
    Layout out;
    out.left = QRectF(0, 0, l.width(), l.height());
    const qreal mw = B.width() - r.width() - l.width();
    out.middle = QRectF(l.width(), 0, mw, m.height());
    out.right = QRectF(l.width() + mw, 0, r.width(), r.height());
    if (icon.isValid() && !icon.isEmpty())
        out.icon = QRectF(10, (B.height() - icon.height()) / 2, icon.width(), icon.height());
    else
        out.icon = QRectF(0, 0, 0, 0);
    // An icon 16 wide puts the title at 10 + 16 + 10 = 36; without an icon the zero rectangle puts
    // it at 10.
    out.title = QRectF(out.icon.x() + out.icon.width() + 10, (B.height() - title.height()) / 2, title.width(),
                       title.height());
    return out;
}

QRectF popupRect(const QSizeF &B)
{
    return QRectF(B.width() - 30, 0, 30, B.height());
}

Release route(const QSizeF &B, const QPointF &p, bool hasPopupAction)
{
    if (!YUp::mouseInRect(p, QRectF(QPointF(0, 0), B)))
        return Release::Nothing;
    // Without a pop-up action the right strip sends the ordinary action like the rest of the
    // button.
    if (hasPopupAction && YUp::mouseInRect(p, popupRect(B)))
        return Release::Popup;
    return Release::Ordinary;
}

} // namespace PopupButtonLook
