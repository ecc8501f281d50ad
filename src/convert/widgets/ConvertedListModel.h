#pragma once

#include <QAbstractTableModel>

#include <memory>

class ConverteredViewCtrl;
class DownloadNode;

// The shown entries of the converted list as a one-column table for a view: one row per entry, the
// file name as its text (what screen readers read) and its details as the description. The rows are
// drawn by ConvertedRowDelegate.
class ConvertedListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ConvertedListModel(ConverteredViewCtrl &list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    std::shared_ptr<DownloadNode> nodeAt(int row) const;
    // The shown entries changed as a whole.
    void reload();
    // One entry's record changed.
    void entryChanged(const std::shared_ptr<DownloadNode> &node);

private:
    ConverteredViewCtrl &list_;
    int rows_ = 0;
};
