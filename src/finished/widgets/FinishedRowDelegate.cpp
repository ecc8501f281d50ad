/*
 * Paints a row in two layers: the decorator's, then the record, made by giving the shared stamp
 * the row's node and rendering it through an image kept between calls.
 */
#include "FinishedRowDelegate.h"

#include "DownloadNode.h"
#include "DownloadedItemViewCtrl.h"
#include "FinishedListModel.h"

#include <QPainter>

FinishedRowDelegate::FinishedRowDelegate(const FinishedListModel &model, DownloadedItemViewCtrl &stamp, QObject *parent)
    : QStyledItemDelegate(parent)
    , model_(model)
    , stamp_(stamp)
{
}

void FinishedRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Comes before the covered-row test, so a header band is still painted on the row that the
    // live row covers.
    if (decorator_)
        decorator_(painter, index.row(), option.rect);
    if (index.row() == coveredRow_)
        return;
    const auto node = model_.nodeAt(index.row());
    if (!node)
        return;
    const QRect rect = recordRect_ ? recordRect_(index.row(), option.rect) : option.rect;
    if (stamp_.size() != rect.size())
        stamp_.resize(rect.size());
    stamp_.setHighlighted(option.state & QStyle::State_Selected);
    stamp_.setDownloadNode(node);
    // The row is drawn into a picture of its own, then the picture into the table: rendering a widget
    // straight into another widget's painter loses the painter's offset inside the window.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The image is sized in device pixels to stay sharp: a 200 x 70 rectangle at ratio 1.5 needs
    // 300 x 105.
    const QSize pixels = (QSizeF(rect.size()) * ratio).toSize();
    if (buffer_.size() != pixels || buffer_.devicePixelRatio() != ratio) {
        buffer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        buffer_.setDevicePixelRatio(ratio);
    }
    // The image still holds the row painted before, which would show through wherever the stamp
    // draws nothing.
    buffer_.fill(Qt::transparent);
    stamp_.render(&buffer_, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->drawImage(rect.topLeft(), buffer_);
}

QSize FinishedRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), DownloadedItemViewCtrl::kRowHeight);
}
