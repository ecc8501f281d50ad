#pragma once

#include <QStyledItemDelegate>

// A check box inside a table row, drawn from two skin images, that can be hidden. The state is the
// item's check state; a click inside the cell toggles it. A hidden cell draws nothing and takes no
// clicks. A disabled item draws at half opacity and does not toggle.
class MGTableViewCheckCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // An item whose data under this role is true is hidden, whatever the delegate's own flag says.
    static constexpr int HiddenRole = Qt::UserRole + 0x4d47;

    explicit MGTableViewCheckCell(QObject *parent = nullptr);

    void setHidden(bool hidden) { hidden_ = hidden; }
    bool hidden() const { return hidden_; }
    bool isHidden(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    bool hidden_ = false;
};
