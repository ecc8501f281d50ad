#pragma once

#include "FinishedListView.h"

#include <QMenu>
#include <QPointer>

#include <functional>

class DownloadedViewCtrl;

class QTimer;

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
    bool showFileButtonClicked(DownloadedItemViewCtrl &row, const Node &node) override;
    // The page's "Show in Finder" and "Transfer" buttons: with one row selected whose download was
    // converted here, the user picks the downloaded or the converted file in a pop-up under the button;
    // otherwise the selection is shown, respectively sent to the transfer page, at once.
    void showSelectionFrom(const QWidget *button);
    void transferSelectionFrom(const QWidget *button);
    // The last pop-up of a row's show-file or transfer button ("Show downloaded file" / "Show converted
    // file", "Transfer downloaded file" / "Transfer converted file"); null once closed.
    QMenu *filePopup() const { return filePopup_; }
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
    void afterRefresh() override;

private:
    void buildSortMenu();
    // Selects the node's row alone.
    void selectNodeAlone(const Node &node);
    // One row is selected and its download has a converted copy beside it.
    bool selectionHasConvertedCopy() const;
    void popUpShowMenu(const QWidget *anchor);
    void popUpTransferMenu(const QWidget *anchor);
    // Opens the two-entry pop-up of a row's button, centred under it.
    void popUpFileMenu(const QWidget *anchor, const QString &first, std::function<void()> onFirst,
                       const QString &second, std::function<void()> onSecond);
    void checkSortMenu();
    void paintBand(QPainter *painter, int row, const QRect &rowRect) const;
    bool isHeaderRow(int row) const;
    // Starts the waiting animation when a shown playlist header has a conversion waiting, stops it
    // when none has.
    void updateSpinner();

    DownloadedViewCtrl &list_;
    QMenu *sortMenu_ = nullptr;
    QPointer<QMenu> filePopup_;
    QTimer *spinner_ = nullptr; // turns the waiting animation of playlist headers
    int spinnerAngle_ = 0;
    QHash<QString, QAction *> sortActions_;
};
