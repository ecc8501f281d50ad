#pragma once

#include "FinishedListView.h"

class TransferManagerViewCtrl;

// The transfer list on screen: the current device's rows as finished-item rows of the device-transfer
// kind, bound to TransferManagerViewCtrl, which does every operation. Offers the context menu
// (Transfer, Play, Remove, Remove All, Open File Location), each row's Transfer (Retry after a failure)
// and cancel buttons, the hover play button, the Delete key, and drops of media files onto the list.
class TransferListView : public FinishedListView
{
    Q_OBJECT
public:
    // The list must outlive the view.
    explicit TransferListView(TransferManagerViewCtrl &list, QWidget *parent = nullptr);

    void validateMenu() override;
    // Whether a running row offers its cancel button (devices whose writes can be stopped).
    void setIsTaskNeedCancle(bool on);

    // DownloadedItemViewCtrlDelegate
    void playWillStart(DownloadedItemViewCtrl &row, const Node &node) override;
    void downloadedItemWillDelete(DownloadedItemViewCtrl &row, const Node &node) override;
    void downloadedItemStartTransfer(DownloadedItemViewCtrl &row, const Node &node) override;
    void taskItemWillDelete(DownloadedItemViewCtrl &row, const Node &node) override;
    // CustomTableViewDelegate
    void tableViewWillDeleteRowsAtIndexes(ZQCustomTableView *table, const QList<int> &rows) override;
    void tableViewDoubleClickRow(ZQCustomTableView *table, int row) override;

protected:
    const QList<Node> &shownNodes() const override;
    QList<int> listSelection() const override;
    void setListSelection(const QList<int> &rows) override;
    qint64 listPlayingIndex() const override;
    bool isListEmpty() const override;
    void revealPath(const QString &path) override;
    void setListSearchText(const QString &text) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TransferManagerViewCtrl &list_;
};
