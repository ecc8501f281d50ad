/*
 * Chooses sheet, slice and text colour by style and paints the background through SliceAssistant.
 * The style test sits in the getters, so drawBackground asks them instead of reading the fields;
 * style 1 thus hides stored names without erasing them.
 */
#include "MGTextFieldCell.h"

#include "SliceAssistant.h"
#include "ThemeColor.h"

QString MGTextFieldCell::imageName() const
{
    return style_ == 1 ? QStringLiteral("MainSlice") : imageName_;
}

QString MGTextFieldCell::normalBGImageSliceName() const
{
    return style_ == 1 ? QStringLiteral("Slice-picture-613_") : normalBGImageSliceName_;
}

QColor MGTextFieldCell::textColor() const
{
    return style_ == 1 ? ThemeColor::commonTextColor().resolvedThemeColor() : QColor();
}

void MGTextFieldCell::drawBackground(QPainter &painter, const QRectF &frame) const
{
    drawBackgroundWithSliceName(painter, normalBGImageSliceName(), imageName(), frame);
}

void MGTextFieldCell::drawBackgroundWithSliceName(QPainter &painter, const QString &slice, const QString &sheet,
                                                  const QRectF &frame) const
{
    if (slice.isEmpty() || sheet.isEmpty())
        return;
    // The style plays no part here: nine parts come from drawMode_ starting at 2, and negative
    // modes also land in the last branch.
    if (drawMode_ == 0)
        SliceAssistant::drawImage(painter, frame, slice, sheet);
    else if (drawMode_ == 1)
        SliceAssistant::draw3PartImage(painter, frame, slice, sheet, QPainter::CompositionMode_SourceOver, 1.0, true);
    else
        SliceAssistant::draw9PartImage(painter, frame, slice, sheet, QPainter::CompositionMode_SourceOver, 1.0, true);
}
