#pragma once

#include "ZQTableViewHeaderCell.h"

#include <QHash>
#include <QHeaderView>

// A table header whose sections are drawn by ZQTableViewHeaderCell: one look for every section unless a
// section has its own. A pressed section is drawn highlighted; the sort indicator shows when the
// header shows one.
class TableViewHeaderCellView : public QHeaderView
{
    Q_OBJECT
public:
    explicit TableViewHeaderCellView(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    ZQTableViewHeaderCell &headerCell() { return cell_; }
    void setHeaderCell(const ZQTableViewHeaderCell &cell);
    void setHeaderCellForSection(int logicalIndex, const ZQTableViewHeaderCell &cell);
    const ZQTableViewHeaderCell &headerCellForSection(int logicalIndex) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ZQTableViewHeaderCell cell_;
    QHash<int, ZQTableViewHeaderCell> sectionCells_;
    int pressed_ = -1;
};
