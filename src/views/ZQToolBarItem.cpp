/*
 * Sets up a toolbar item's default fonts and label colour, and picks the image and skin slice for
 * its present state.
 */
#include "ZQToolBarItem.h"

#include "ViewDrawing.h"

ZQToolBarItem::ZQToolBarItem(const QString &itemIdentifier, QObject *parent)
    : QObject(parent)
    , identifier_(itemIdentifier)
    , labelColor_(ThemeColor::toolbarLabelColor())
    , labelFont_(ViewDrawing::systemFont(13))
    , selectedFont_(ViewDrawing::systemFont(13))
{
}

QImage ZQToolBarItem::currentImage() const
{
    QImage state;
    if (!enabled_)
        state = disabledImage_;
    else if (selected_)
        state = selectedImage_;
    else if (mouseOver_)
        state = alternateImage_;
    // Only a null image falls back; the pressed flag plays no part.
    return state.isNull() ? image_ : state;
}

QString ZQToolBarItem::currentSliceName() const
{
    QString state;
    if (!enabled_)
        state = disabledSliceName_;
    else if (selected_)
        state = downSliceName_;
    else if (mouseOver_)
        state = hoverSliceName_;
    // Tests for null, not empty: a name set to a non-null empty string is returned as it is.
    return state.isNull() ? normalSliceName_ : state;
}
