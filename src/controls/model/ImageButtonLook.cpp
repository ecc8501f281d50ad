/*
 * Turns button state and measured sizes into a face choice or rectangles. The functions paint
 * nothing and share no state, so each can be called on its own and in any order.
 */
#include "ImageButtonLook.h"

namespace ImageButtonLook {

HoverDraw hoverButtonDraw(bool enabled, bool hasDisabledImage, bool hasHoverImage, bool mouseOver, bool mouseDown,
                          bool windowIsKey, bool needDrawTitle, bool hasTitle)
{
    HoverFace face;
    if (!enabled) {
        if (!hasDisabledImage)
            return {HoverFace::StandardDisabled, false};
        face = HoverFace::DisabledImage;
    } else if (hasHoverImage && mouseOver && !mouseDown) {
        // The hover image needs the mouse over and the button up; while pressed, the choice falls
        // through to the key-window test below.
        face = HoverFace::HoverImage;
    } else {
        face = windowIsKey ? HoverFace::StandardButton : HoverFace::OwnImage;
    }
    return {face, needDrawTitle && hasTitle};
}

QRectF handCursorActiveRect(const QSizeF &bounds, qreal contentWidth)
{
    const qreal w = contentWidth + 8;
    return QRectF(bounds.width() - w, 0, w, bounds.height());
}

QRectF centredImageRect(const QRectF &imageRect, const QSizeF &imageSize)
{
    if (imageSize.isEmpty())
        return {};
    return QRectF(
        imageRect.topLeft()
            + QPointF((imageRect.width() - imageSize.width()) / 2, (imageRect.height() - imageSize.height()) / 2),
        imageSize);
}

QRectF centredRect(const QSizeF &bounds, const QSizeF &size)
{
    return QRectF((bounds.width() - size.width()) / 2, (bounds.height() - size.height()) / 2, size.width(),
                  size.height());
}

ThreeCuts cropButtonCuts(const QSizeF &background)
{
    // A 100-wide background gives left 0 to 8, middle 10 to 90 and right 92 to 100; below 20
    // points the middle width turns negative.
    const float w = float(background.width()), h = float(background.height());
    return {QRectF(0, 0, 8, h), QRectF(10, 0, w - 20, h), QRectF(w - 8, 0, 8, h)};
}

IconCaption cropButtonIconCaption(const QSizeF &bounds, const QSizeF &icon, const QSizeF &caption, bool rightAligned,
                                  int captionLength)
{
    const qreal ew = icon.width(), eh = icon.height(), sw = caption.width(), sh = caption.height();
    if (rightAligned) {
        // The 10 is the gap: bounds 100, icon 20 and caption 40 put the icon at 15 and the caption
        // at 45 to 85, leaving 15 on either side.
        const qreal x = (bounds.width() - ew - sw - 10) / 2;
        return {QRectF(x, (bounds.height() - eh) / 2, ew, eh), QRectF(x + ew + 10, (bounds.height() - sh) / 2, sw, sh),
                true};
    }
    // The measured caption size is unused here: each unit of captionLength counts as 5 points, so
    // an icon 40 wide with length 4 starts the caption at 9.5.
    const qreal x = (ew - 5 * captionLength) / 2 - 0.5;
    return {QRectF(0, 0, ew + 1, eh), QRectF(x, 5, ew, 0.3 * eh), false};
}

} // namespace ImageButtonLook
