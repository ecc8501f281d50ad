#pragma once

#include <QStyledItemDelegate>

// A table cell with its text centred vertically and an image (the item's decoration) to the left of
// the text (direct 1, the default), right after it (0) or at the title rectangle's origin (any other
// value). Its editor is kept clear of the image and centred on the text's height.
class MiddleTextAndImageCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit MiddleTextAndImageCell(QObject *parent = nullptr);

    void setDirect(int direct) { direct_ = direct; }
    int direct() const { return direct_; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // The item's image (decoration) as an image; null without one.
    static QImage imageOf(const QModelIndex &index, int role = Qt::DecorationRole);
    // Draws the centred text and the image for the cell; shared with the install cell.
    static QPointF drawTextAndImage(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                                    const QImage &image, int direct);

private:
    int direct_ = 1;
};
