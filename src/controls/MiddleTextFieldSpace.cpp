/*
 * Changes only the layout rectangle, which the base class's measuring and drawing then use.
 */
#include "MiddleTextFieldSpace.h"

#include "MiddleTextLayout.h"

QRectF MiddleTextFieldSpace::titleRectForBounds(const QRectF &bounds) const
{
    return MiddleTextLayout::indentedTitleRect(bounds);
}
