#pragma once

#include <QStyledItemDelegate>

// A check-box cell drawn from two slices of the main sheet, centred in the cell, at half opacity when
// the row is disabled; the mixed state shows the checked slice. A click in a checkable cell toggles it.
// The themed table recognises the cell and, with multiple selection, also toggles the row's selection
// (see ZQCustomTableView).
class TableViewCheckCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The hit-test answer: content area and trackable area, plus the check-box flag.
    static constexpr int kCheckBoxHit = 0x10004;
    static constexpr int kCheckBoxFlag = 0x10000;

    explicit TableViewCheckCell(QObject *parent = nullptr);

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

    // kCheckBoxHit for a point inside the cell, 0 elsewhere.
    static int hitTest(const QPointF &point, const QRectF &cell);
    static QString sliceNameForState(Qt::CheckState state);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    bool hidden_ = false;
};
