/*
 * Answers the table's questions straight from the conversion list and keeps no rows of its own.
 * Each rowsRefreshed becomes a full model reset, after which views ask for counts and titles
 * again. The list packs drags, and it first judges and then carries out drops. The list can be
 * destroyed before the model, so each path to it checks the guarded pointer.
 */
#include "ConverterTableViewModel.h"

#include "ConvertingViewCtrl.h"

#include <QMimeData>

#include <algorithm>

ConverterTableViewModel::ConverterTableViewModel(ConvertingViewCtrl &list, QObject *parent)
    : QAbstractTableModel(parent)
    , list_(&list)
{
    connect(&list, &ConvertingViewCtrl::rowsRefreshed, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // QObject clears guarded pointers before it emits destroyed, so during this reset rowCount()
    // already gives 0 and views empty themselves.
    connect(&list, &QObject::destroyed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

MediaItemViewCtrPtr ConverterTableViewModel::rowAt(int row) const
{
    return list_ ? list_->rowAt(row) : nullptr;
}

int ConverterTableViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !list_ ? 0 : int(list_->getMediaNodeArray().size());
}

int ConverterTableViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ConverterTableViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() != 0)
        return {};
    const MediaItemViewCtrPtr row = rowAt(index.row());
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return row->displayName();
    default:
        return {};
    }
}

Qt::ItemFlags ConverterTableViewModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the space outside the rows; without this flag an empty list
    // could not take a drop.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions ConverterTableViewModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions ConverterTableViewModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

QStringList ConverterTableViewModel::mimeTypes() const
{
    return {QString::fromLatin1(ConvertingViewCtrl::kRowsMimeType), QStringLiteral("text/uri-list"),
            QString::fromLatin1(ConvertingViewCtrl::kMediaBrowserMimeType)};
}

QMimeData *ConverterTableViewModel::mimeData(const QModelIndexList &indexes) const
{
    if (!list_)
        return nullptr;
    // A selection can name a row twice and in any order: indexes for rows 4, 1, 4 become 1, 4.
    // release() then hands ownership to the caller, as Qt expects here.
    QList<int> rows;
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && !rows.contains(index.row()))
            rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    return list_->writeRowsWithIndexes(rows).release();
}

bool ConverterTableViewModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int,
                                              const QModelIndex &) const
{
    // Only the row reaches the list; the proposed action, column and parent are ignored.
    return list_ && data && list_->validateDrop(*data, row) != Qt::IgnoreAction;
}

bool ConverterTableViewModel::dropMimeData(const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &)
{
    return list_ && data && list_->acceptDrop(*data, row);
}
