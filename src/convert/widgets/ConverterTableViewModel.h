#pragma once

#include "ConvertingViewCtrl.h"

#include <QAbstractTableModel>
#include <QPointer>

// The conversion list as a one-column table model: one row per row of the list, in its order. The
// title is the row's text (what a screen reader reads and what shows until the row's widget is
// made). Drags and drops go to the list's rules. The model resets whenever the list refreshes.
class ConverterTableViewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ConverterTableViewModel(ConvertingViewCtrl &list, QObject *parent = nullptr);

    // Null once the list is gone.
    ConvertingViewCtrl *list() const { return list_.data(); }
    MediaItemViewCtrPtr rowAt(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    QPointer<ConvertingViewCtrl> list_;
};
