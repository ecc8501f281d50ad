#pragma once

#include <QImage>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class FinishedListModel;
class DownloadedItemViewCtrl;

// Draws every row of a list of finished media with one finished-item row: the row is given the entry and
// rendered in place, so a list of any length costs only the rows on screen. The row that the live
// row covers (the one under the mouse) is left to it.
class FinishedRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // stamp: the row used for drawing; set up by the caller (display type, sources), never shown on
    // screen.
    FinishedRowDelegate(const FinishedListModel &model, DownloadedItemViewCtrl &stamp, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where in a row's rectangle the record is drawn (the rest is the caller's, e.g. a header band);
    // the whole rectangle by default.
    void setRecordRect(std::function<QRect(int row, const QRect &rowRect)> rect) { recordRect_ = std::move(rect); }
    // Paints what a row shows besides its record (e.g. a header band), before the record.
    void setRowDecorator(std::function<void(QPainter *, int row, const QRect &rowRect)> decorator)
    {
        decorator_ = std::move(decorator);
    }
    // The row not to draw (-1: none).
    void setCoveredRow(int row) { coveredRow_ = row; }
    int coveredRow() const { return coveredRow_; }

private:
    const FinishedListModel &model_;
    DownloadedItemViewCtrl &stamp_;
    std::function<QRect(int, const QRect &)> recordRect_;
    std::function<void(QPainter *, int, const QRect &)> decorator_;
    int coveredRow_ = -1;
    mutable QImage buffer_;
};
