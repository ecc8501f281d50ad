#pragma once

#include "ZQMediaNode.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of the device media views: one media node per row, in display order. Columns: tick,
// thumbnail, name, duration, size, date modified. The tick shows the node's selection flag.
class DeviceMediaTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { StateColumn, ImageColumn, NameColumn, TimeColumn, SizeColumn, DateColumn, ColumnCount };
    // The node of a row (data role).
    static constexpr int NodeRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    QList<ZQMediaNodePtr> nodes() const { return m_nodes; }
    void setNodes(const QList<ZQMediaNodePtr> &nodes);
    ZQMediaNodePtr nodeAt(int row) const;
    int rowOfNode(const ZQMediaNode *node) const;
    // Every row's contents changed (thumbnails, ticks); the rows stay as they are.
    void refreshAll();
    // Sorts the rows by a column's value.
    void sortBy(int column, Qt::SortOrder order);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // "Dec 13, 2026": medium date without time in the application's first preferred language.
    static QString localizeDate(const QDateTime &date);

private:
    QList<ZQMediaNodePtr> m_nodes;
};
