/*
 * Paints one grid cell from the index's data and fixed geometry. paint() centres a cell of
 * kCellSize in the item's area, derives the selection, picture and title frames from it with y
 * pointing up, and passes each through flipped() just before drawing. Selection frame, picture or
 * placeholder, and title are drawn in that order, so a later part lies over an earlier one. The
 * delegate keeps no state between calls.
 */
#include "ImageBrowserCell.h"

#include "ThemeColor.h"
#include "ViewDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {
// Grid coordinates (y down) of a frame given with the origin at the bottom left of an area of height h.
QRectF flipped(const QRectF &frame, qreal h)
{
    // With h 66, a frame at y 5 that is 16 high lands at y 45, still 5 above the area's bottom
    // edge.
    return QRectF(frame.x(), h - frame.y() - frame.height(), frame.width(), frame.height());
}

void drawRoundedFrame(QPainter *painter, const QRectF &frame, const QColor &fill, const QColor &border,
                      qreal borderWidth, qreal radius)
{
    // The border lies inside the frame, as a layer's border does.
    const qreal half = borderWidth / 2;
    // The pen is centred on its path, so moving in by half the width puts the stroke's outer edge
    // on the frame: 1 point for a border of 2.
    const QRectF inner = frame.adjusted(half, half, -half, -half);
    painter->setPen(QPen(border, borderWidth));
    painter->setBrush(fill);
    painter->drawRoundedRect(inner, radius, radius);
}
} // namespace

ImageBrowserCell::ImageBrowserCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QRectF ImageBrowserCell::imageContainerFrame(const QRectF &cellFrame)
{
    return cellFrame.adjusted(-5, -5, 5, 5);
}

QRectF ImageBrowserCell::selectionFrame(const QRectF &cellFrame)
{
    return cellFrame.adjusted(-5, -5, 5, 5);
}

QRectF ImageBrowserCell::titleFrame(const QRectF &cellFrame, qreal textHeight)
{
    return QRectF(cellFrame.x(), cellFrame.y(), cellFrame.width(), textHeight + 3);
}

QRectF ImageBrowserCell::imageFrame(const QSizeF &pictureSize, const QRectF &cellFrame)
{
    if (pictureSize.width() <= 0 || pictureSize.height() <= 0)
        return {};
    const float r = float(pictureSize.width()) / float(pictureSize.height());
    const QRectF box = imageContainerFrame(cellFrame).adjusted(8, 8, -8, -8);
    const qreal x = box.x(), y = box.y(), w = box.width(), h = box.height();
    // The box is 6 points less high than the cell (10 added, 16 taken off); a cell no higher than
    // 6 ends here, before h becomes a divisor.
    if (h <= 0)
        return {};
    // In a 60 by 56 cell at the origin the box is 54 by 50 at (3, 3). A 160 by 90 picture fits as
    // 54 by about 30.4 at y 22.6, rounded to y 22 and height 31, so its top stays at 53.
    QRectF fitted;
    if (w / h > r)
        fitted = QRectF(x + (w - r * h) / 2, y, r * h, h);
    else
        fitted = QRectF(x, y + h - w / r, w, w / r);
    return QRectF(std::floor(fitted.x()), std::floor(fitted.y()), std::ceil(fitted.width()),
                  std::ceil(fitted.height()));
}

QFont ImageBrowserCell::highlightedTitleFont()
{
    return ViewDrawing::systemFont(13, true);
}

QSize ImageBrowserCell::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSizeF(kCellSize + kCellSpacing).toSize();
}

void ImageBrowserCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view's painter is used for other cells too, so the translation, font and pen set below
    // must be undone at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The cell's own frames, worked out in bottom-left coordinates of the cell's area and turned over.
    const QRectF area = option.rect;
    const qreal h = area.height();
    const QRectF cell(QPointF((area.width() - kCellSize.width()) / 2, (h - kCellSize.height()) / 2), kCellSize);
    const bool selected = option.state & QStyle::State_Selected;
    painter->translate(area.topLeft());

    if (selected)
        drawRoundedFrame(painter, flipped(selectionFrame(cell), h), QColor(178, 178, 178, 51), QColor(147, 147, 144), 2,
                         6);

    // Drawn only from what was read for the cell: a paint never opens a file.
    const QPixmap picture = index.data(kPictureRole).value<QPixmap>();
    // A missing picture has size 0 by 0 and yields an empty frame, which selects the placeholder.
    const QRectF pictureFrame = imageFrame(picture.size(), cell);
    if (picture.isNull() || pictureFrame.isEmpty()) {
        // Nothing to show yet: the picture's place as a translucent rounded box.
        const QRectF box = imageContainerFrame(cell).adjusted(8, 8, -8, -8);
        drawRoundedFrame(painter, flipped(box, h), QColor(255, 255, 255, 77), QColor(255, 255, 255, 230), 2, 10);
    } else {
        painter->drawPixmap(flipped(pictureFrame, h), picture, QRectF(picture.rect()));
    }

    const QFont titleFont = selected ? highlightedTitleFont() : option.font;
    // Measured with the font actually drawn: bold text is wider, so a selected title may be elided
    // earlier.
    const QFontMetricsF metrics(titleFont);
    const QRectF title = flipped(titleFrame(cell, metrics.height()), h);
    painter->setFont(titleFont);
    painter->setPen(ThemeColor::commonTextColor());
    const QString text = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, title.width());
    painter->drawText(title, Qt::AlignHCenter | Qt::AlignBottom, text);
    painter->restore();
}
