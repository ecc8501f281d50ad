#pragma once

#include "FinishedListView.h"

#include <QPointer>

class DownloadedViewCtrl;

// The "Finished" side of the download page: the library of finished downloads as finished-item rows,
// bound to DownloadedViewCtrl, which does every operation. A playlist shows as one taller row with a
// band naming it (a click on the band expands or collapses it). Offers the library's context menu
// with its "Sort by" submenu, renaming in place, the Delete key and double click to play, and the
// row buttons (play, delete, convert, transfer, start and stop the conversion).
class DownloadedListView : public FinishedListView
{
    Q_OBJECT
public:
    static constexpr int kPlaylistBandHeight = 36;

    // The list must outlive the view.
    explicit DownloadedListView(DownloadedViewCtrl &list, QWidget *parent = nullptr);

    void validateMenu() override;
    // The sort menu's items by English title ("Name" ... "Descending").
    QAction *sortAction(const QString &englishTitle) const;
    // Toggles the playlist of a header row.
    void togglePlaylistAt(int row);

    // DownloadedItemViewCtrlDelegate
    void playWillStart(DownloadedItemViewCtrl &row, const Node &node) override;
    void downloadedItemWillDelete(DownloadedItemViewCtrl &row, const Node &node) override;
    void downloadedItemAddToConverter(DownloadedItemViewCtrl &row, const Node &node) override;
    void downloadedItemAddToTransfer(DownloadedItemViewCtrl &row, const Node &node) override;
    void downloadedItemStartConverter(DownloadedItemViewCtrl &row, const Node &node) override;
    void taskItemWillDelete(DownloadedItemViewCtrl &row, const Node &node) override;
    void changeDidEnd(DownloadedItemViewCtrl &row, const Node &node, const QString &text) override;
    // CustomTableViewDelegate
    void tableViewWillDeleteRowsAtIndexes(ZQCustomTableView *table, const QList<int> &rows) override;

protected:
    const QList<Node> &shownNodes() const override;
    QList<int> listSelection() const override;
    void setListSelection(const QList<int> &rows) override;
    qint64 listPlayingIndex() const override;
    bool isListEmpty() const override;
    void revealPath(const QString &path) override;
    void setListSearchText(const QString &text) override;
    int rowHeightFor(int row) const override;
    QRect recordRectInRow(int row, const QRect &rowRect) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSortMenu();
    void checkSortMenu();
    void paintBand(QPainter *painter, int row, const QRect &rowRect) const;
    bool isHeaderRow(int row) const;

    DownloadedViewCtrl &list_;
    QMenu *sortMenu_ = nullptr;
    QHash<QString, QAction *> sortActions_;
};
