/*
 * Presents a ConverteredViewCtrl's display item array as a one-column table without copying its
 * entries. Only the row count is kept here: rows_ is set on construction and again in reload(), so
 * an attached view sees a steady count while the array changes. nodeAt() checks a row against both
 * counts, and data() reads every record through it.
 */
#include "ConvertedListModel.h"

#include "ConverteredViewCtrl.h"
#include "DownloadedItem.h"
#include "TextFormatting.h"

ConvertedListModel::ConvertedListModel(ConverteredViewCtrl &list, QObject *parent)
    : QAbstractTableModel(parent)
    , list_(list)
    , rows_(int(list.displayItemArray().size()))
{
}

int ConvertedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int ConvertedListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

std::shared_ptr<DownloadNode> ConvertedListModel::nodeAt(int row) const
{
    // The model's row count only changes in reload(), so a row of the view is always in the list.
    if (row < 0 || row >= rows_ || row >= list_.displayItemArray().size())
        return nullptr;
    return list_.displayItemArray().at(row);
}

QVariant ConvertedListModel::data(const QModelIndex &index, int role) const
{
    const auto record = ConverteredViewCtrl::recordOf(nodeAt(index.row()));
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
        // A resolution of 1080 adds "1080p" after the suffix; 0 adds nothing, so the text ends
        // with the suffix.
        if (record->resolution() != 0)
            details << QString::number(record->resolution()) + QLatin1Char('p');
        return details.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

Qt::ItemFlags ConvertedListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ConvertedListModel::reload()
{
    beginResetModel();
    // Read between the two reset calls, so that views drop their old indexes together with the old
    // count.
    rows_ = int(list_.displayItemArray().size());
    endResetModel();
}

void ConvertedListModel::entryChanged(const std::shared_ptr<DownloadNode> &node)
{
    // An entry that is not shown gives -1, and one beyond rows_ has no row until reload(); neither
    // is announced.
    const qsizetype row = list_.displayItemArray().indexOf(node);
    if (row >= 0 && row < rows_)
        Q_EMIT dataChanged(index(int(row), 0), index(int(row), 0));
}
