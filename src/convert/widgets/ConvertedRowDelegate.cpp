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
    stamp_.setDownloadNode(node);
    painter->save();
    stamp_.render(painter, option.rect.topLeft(), QRegion(), QWidget::DrawChildren);
    painter->restore();
}

QSize ConvertedRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), DownloadedItemViewCtrl::kRowHeight);
}
