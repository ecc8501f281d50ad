/*
 * Paints a cell as a colour strip with a middle line, taking both rectangles from CheckBoxLook,
 * and paints nothing when neither colour source gives a valid colour.
 */
#include "ZQTableViewLineCell.h"

#include "CheckBoxLook.h"

#include <QPainter>

ZQTableViewLineCell::ZQTableViewLineCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void ZQTableViewLineCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant brush = index.data(Qt::BackgroundRole);
    const QColor color = brush.isValid() ? brush.value<QBrush>().color() : backgroundColor_.resolve();
    if (!color.isValid())
        return;
    painter->save();
    // lineCellFill reaches one point above and below the cell, so a clip to option.rect alone
    // would cut those edges off.
    painter->setClipRect(option.rect.adjusted(0, -1, 0, 1));
    painter->fillRect(CheckBoxLook::lineCellFill(option.rect), color);
    painter->fillRect(CheckBoxLook::lineCellLine(option.rect), color);
    painter->restore();
}
