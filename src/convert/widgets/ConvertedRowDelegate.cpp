#include "ConvertedRowDelegate.h"

#include "ConvertedListModel.h"
#include "DownloadNode.h"
#include "DownloadedItemViewCtrl.h"

#include <QPainter>

ConvertedRowDelegate::ConvertedRowDelegate(const ConvertedListModel &model, DownloadedItemViewCtrl &stamp,
                                           QObject *parent)
    : QStyledItemDelegate(parent)
    , model_(model)
    , stamp_(stamp)
{
}

void ConvertedRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.row() == coveredRow_)
        return;
    const auto node = model_.nodeAt(index.row());
    if (!node)
        return;
    if (stamp_.size() != option.rect.size())
        stamp_.resize(option.rect.size());
    stamp_.setHighlighted(option.state & QStyle::State_Selected);
    stamp_.setDownloadNode(node);
    // The row is drawn into a picture of its own, then the picture into the table: rendering a widget
    // straight into another widget's painter loses the painter's offset inside the window.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (QSizeF(option.rect.size()) * ratio).toSize();
    if (buffer_.size() != pixels || buffer_.devicePixelRatio() != ratio) {
        buffer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        buffer_.setDevicePixelRatio(ratio);
    }
    buffer_.fill(Qt::transparent);
    stamp_.render(&buffer_, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->drawImage(option.rect.topLeft(), buffer_);
}

QSize ConvertedRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), DownloadedItemViewCtrl::kRowHeight);
}
