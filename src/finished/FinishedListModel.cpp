/*
 * Shows a view a list that it does not own: nodes_ fetches the current list at each call, while
 * rows_ keeps the row count last told to the view. Whoever adds or removes entries must therefore
 * call reload(), and entryChanged() after a change within one record. nodeAt() checks a row
 * against both counts, so data() answers with nothing for a row the list has since lost.
 */
#include "FinishedListModel.h"

#include "DownloadNode.h"
#include "DownloadedItem.h"
#include "TextFormatting.h"

FinishedListModel::FinishedListModel(Nodes nodes, QObject *parent)
    : QAbstractTableModel(parent)
    , nodes_(std::move(nodes))
    , rows_(int(nodes_().size()))
{
}

int FinishedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int FinishedListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

FinishedListModel::Node FinishedListModel::nodeAt(int row) const
{
    // The model's row count only changes in reload(), so a row of the view is always in the list.
    if (row < 0 || row >= rows_ || row >= nodes_().size())
        return nullptr;
    return nodes_().at(row);
}

QVariant FinishedListModel::data(const QModelIndex &index, int role) const
{
    const Node node = nodeAt(index.row());
    const auto record = node ? node->downloadItem() : nullptr;
    if (!record || index.column() != 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return record->fileName();
    case Qt::ToolTipRole:
        return record->filePath();
    case Qt::AccessibleDescriptionRole: {
        QStringList details {record->timeString(), convertSizeToMacOSString(record->videoSize()),
                             record->fileSuffix().toUpper()};
        if (record->resolution() != 0)
            details << QString::number(record->resolution()) + QLatin1Char('p');
        // A screen reader hears whether the row's task waits, runs, went through or was cut short.
        if (const QString status = statusText_ ? statusText_(*record) : QString(); !status.isEmpty())
            details << status;
        return details.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

Qt::ItemFlags FinishedListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void FinishedListModel::reload()
{
    beginResetModel();
    // Changed between the two reset calls, so that the view never sees a new count unannounced.
    rows_ = int(nodes_().size());
    endResetModel();
}

void FinishedListModel::entryChanged(const Node &node)
{
    // Compares pointers, not records. A node that is absent (-1) or lies beyond rows_ is unknown
    // to the view and is not announced.
    const qsizetype row = nodes_().indexOf(node);
    if (row >= 0 && row < rows_)
        Q_EMIT dataChanged(index(int(row), 0), index(int(row), 0));
}
