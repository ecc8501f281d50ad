#pragma once

#include "ColorRef.h"

#include <QStyledItemDelegate>

// A background strip with a line through its middle: the cell is filled with its background colour,
// then a 1-point strip across its middle with the same colour again (a translucent colour shows the
// strip as a darker line). No text. The item's background brush wins over the delegate's colour.
class ZQTableViewLineCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZQTableViewLineCell(QObject *parent = nullptr);

    void setBackgroundColor(const ColorRef &color) { backgroundColor_ = color; }
    ColorRef backgroundColor() const { return backgroundColor_; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ColorRef backgroundColor_;
};
