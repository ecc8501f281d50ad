#pragma once

#include "FinishedListView.h"

#include <QPointer>

class ConverteredViewCtrl;
class QLabel;

// The "Converted" tab on screen: the converted list's entries as finished-item rows, bound to
// ConverteredViewCtrl, which does every operation. Offers the context menu (Play, Rename, Delete,
// Delete All, Clear Invalid Files, Show in Finder), renaming in place, the Delete key, the search
// field and the state line that the page hands over; the row strip offers Delete.
class ConverteredListView : public FinishedListView
{
    Q_OBJECT
public:
    // The list must outlive the view.
    explicit ConverteredListView(ConverteredViewCtrl &list, QWidget *parent = nullptr);

    // The page's state line (not owned).
    void setStateInfoLable(QLabel *label);

    void validateMenu() override;
    // Starts renaming the selected entry in place (as the menu's Rename does).
    void renameTitle();

    // DownloadedItemViewCtrlDelegate
    void playWillStart(DownloadedItemViewCtrl &row, const Node &node) override;
    void downloadedItemWillDelete(DownloadedItemViewCtrl &row, const Node &node) override;
    void downloadedItemAddToTransfer(DownloadedItemViewCtrl &row, const Node &node) override;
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
    void afterRefresh() override;

private:
    void play();

    ConverteredViewCtrl &list_;
    QPointer<QLabel> stateLabel_;
};
