#pragma once

#include <QStyledItemDelegate>

// A text value centred on a dark rounded tag (18 points high, at least 50 wide). An empty value draws
// nothing.
class ZQTableViewTokenCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZQTableViewTokenCell(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The theme's token colour.
    static QColor tagColor();
};
