#pragma once

#include <QImage>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class ConvertedListModel;
class DownloadedItemViewCtrl;

// Draws every row of the converted list with one finished-item row: the row is given the entry and
// rendered in place, so a list of any length costs only the rows on screen. The row that the live
// row covers (the one under the mouse) is left to it.
class ConvertedRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // stamp: the row used for drawing; set up by the caller (display type, sources), never shown on
    // screen.
    ConvertedRowDelegate(const ConvertedListModel &model, DownloadedItemViewCtrl &stamp, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The row not to draw (-1: none).
    void setCoveredRow(int row) { coveredRow_ = row; }
    int coveredRow() const { return coveredRow_; }

private:
    const ConvertedListModel &model_;
    DownloadedItemViewCtrl &stamp_;
    int coveredRow_ = -1;
    mutable QImage buffer_;
};
