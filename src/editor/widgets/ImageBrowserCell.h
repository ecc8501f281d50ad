#pragma once

#include <QRectF>
#include <QStyledItemDelegate>

// One cell of the filter grid: a translucent rounded placeholder while the cell has no picture, the
// picture fitted into the cell by its aspect ratio, a soft rounded selection frame and the title
// under it (bold while selected). The geometry helpers work in the grid's drawing coordinates with
// the origin at the bottom left, as the cell frames are given; the painter converts once.
class ImageBrowserCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr QSizeF kCellSize {60, 56};
    static constexpr QSizeF kCellSpacing {10, 10};
    // The cell's picture (a QPixmap), set by whoever read it; the placeholder is drawn without one.
    static constexpr int kPictureRole = Qt::UserRole + 1;

    explicit ImageBrowserCell(QObject *parent = nullptr);

    // The frames of a cell (origin bottom left). The container and the selection frame are the cell
    // grown by 5 points on every side.
    static QRectF imageContainerFrame(const QRectF &cellFrame);
    static QRectF selectionFrame(const QRectF &cellFrame);
    // The title: at the cell's origin, the cell's width, 3 points taller than the text.
    static QRectF titleFrame(const QRectF &cellFrame, qreal textHeight);
    // The picture of the given size fitted into the container shrunk by 8 points: a relatively wider
    // one fills the width and touches the box's top edge, a relatively taller one fills the height
    // centred; origin rounded down and size up to whole points. Empty for an empty picture.
    static QRectF imageFrame(const QSizeF &pictureSize, const QRectF &cellFrame);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The title font of a selected cell: the system font, bold, 13 points.
    static QFont highlightedTitleFont();
};
