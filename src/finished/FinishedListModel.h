#pragma once

#include <QAbstractTableModel>
#include <QList>

#include <functional>
#include <memory>

class DownloadNode;
class DownloadedItem;

// The shown entries of a list of finished media as a one-column table for a view: one row per node,
// the file name as its text (what screen readers read) and its details as the description. The rows
// are drawn by FinishedRowDelegate. The nodes are read through a function, so one model serves every
// list (the converted list, the download library).
class FinishedListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Node = std::shared_ptr<DownloadNode>;
    using Nodes = std::function<const QList<Node> &()>;

    explicit FinishedListModel(Nodes nodes, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // What a row says of its task (its status or result), read with its details; none by default.
    using StatusText = std::function<QString(const DownloadedItem &)>;
    void setStatusText(StatusText statusText) { statusText_ = std::move(statusText); }

    Node nodeAt(int row) const;
    // The shown entries changed as a whole.
    void reload();
    // One entry's record changed.
    void entryChanged(const Node &node);

private:
    Nodes nodes_;
    StatusText statusText_;
    int rows_ = 0;
};
