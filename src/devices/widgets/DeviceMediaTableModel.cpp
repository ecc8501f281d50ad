/*
 * Serves a flat list of media nodes to the views as a table. Cell values are worked out from the
 * nodes on each request; only the list and its order are kept here. Replacing or sorting the list
 * resets the model, which makes attached views drop their selection, while refreshAll only
 * announces changed contents and keeps it. A change made directly to a node stays unseen by the
 * views until refreshAll is called.
 */
#include "DeviceMediaTableModel.h"

#include "Localizer.h"
#include "TextFormatting.h"
#include "ThemeColor.h"
#include "TimeString.h"
#include "UIManager.h"

#include <QLocale>

#include <algorithm>

void DeviceMediaTableModel::setNodes(const QList<ZQMediaNodePtr> &nodes)
{
    beginResetModel();
    m_nodes = nodes;
    endResetModel();
}

// A row outside the list gives null, which data() turns into an empty value, so an invalid index
// (row -1) needs no check of its own.
ZQMediaNodePtr DeviceMediaTableModel::nodeAt(int row) const
{
    return row >= 0 && row < m_nodes.size() ? m_nodes.at(row) : nullptr;
}

int DeviceMediaTableModel::rowOfNode(const ZQMediaNode *node) const
{
    for (int row = 0; row < m_nodes.size(); ++row) {
        if (m_nodes.at(row).get() == node)
            return row;
    }
    return -1;
}

// An empty list has no first or last cell to name in the signal, hence the test.
void DeviceMediaTableModel::refreshAll()
{
    if (!m_nodes.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_nodes.size()) - 1, ColumnCount - 1));
}

// Image and name both sort by title. The reset loses the selection, so a caller that wants to keep
// it must save the nodes and find their new rows with rowOfNode.
void DeviceMediaTableModel::sortBy(int column, Qt::SortOrder order)
{
    const auto less = [column](const ZQMediaNodePtr &a, const ZQMediaNodePtr &b) {
        switch (column) {
        case StateColumn:
            return int(a->isSelected()) < int(b->isSelected());
        case TimeColumn:
            return a->duration() < b->duration();
        case SizeColumn:
            return a->size() < b->size();
        case DateColumn:
            return a->dateModify() < b->dateModify();
        default:
            return QString::localeAwareCompare(a->title(), b->title()) < 0;
        }
    };
    beginResetModel();
    // Descending swaps the arguments instead of negating less, which would call equal values
    // smaller than each other and break the sort's ordering rule. Ties keep their order both ways:
    // sizes A 10, B 20, C 10 become B, A, C.
    if (order == Qt::AscendingOrder)
        std::stable_sort(m_nodes.begin(), m_nodes.end(), less);
    else
        std::stable_sort(m_nodes.begin(), m_nodes.end(), [&less](const auto &a, const auto &b) { return less(b, a); });
    endResetModel();
}

int DeviceMediaTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_nodes.size());
}

int DeviceMediaTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DeviceMediaTableModel::data(const QModelIndex &index, int role) const
{
    const ZQMediaNodePtr node = nodeAt(index.row());
    if (!node)
        return {};
    // The pointer is a plain one and does not keep the node alive.
    if (role == NodeRole)
        return QVariant::fromValue(static_cast<void *>(node.get()));
    const int column = index.column();
    if (column == StateColumn && role == Qt::CheckStateRole)
        return node->isSelected() ? Qt::Checked : Qt::Unchecked;
    if (column == ImageColumn && role == Qt::DecorationRole) {
        const QImage artwork = node->artworkImage();
        const QImage image
            = artwork.isNull() ? UIManager::sliceNamedInIllustration(QStringLiteral("illustration-215_")) : artwork;
        // Fits the picture into 70 by 70 without distortion: 110 by 110 becomes 70 by 70, 160 by
        // 90 becomes 70 by 39.
        return image.isNull() ? QVariant()
                              : QVariant(image.scaled(70, 70, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    if (column == ImageColumn && role == Qt::AccessibleTextRole)
        return Localizer::string(QStringLiteral("Thumbnail"));
    // Relies on the enum order: the text columns start at NameColumn.
    if (role == Qt::ForegroundRole && column >= NameColumn)
        return ThemeColor::commonTextColor().resolvedThemeColor();
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole)
        return {};
    switch (column) {
    case NameColumn:
        return node->title();
    case TimeColumn:
        return GetTimeString(node->duration());
    case SizeColumn:
        return convertSizeToMacOSString(node->size());
    case DateColumn:
        return localizeDate(node->dateModify());
    default:
        return {};
    }
}

QVariant DeviceMediaTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return Localizer::string(QStringLiteral("Name"));
    case TimeColumn:
        return Localizer::string(QStringLiteral("Time"));
    case SizeColumn:
        return Localizer::string(QStringLiteral("Size"));
    case DateColumn:
        return Localizer::string(QStringLiteral("Date Modified"));
    default:
        return QString();
    }
}

Qt::ItemFlags DeviceMediaTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // There is no setData here, so a tick changes only through the node's selection flag.
    if (index.column() == StateColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QString DeviceMediaTableModel::localizeDate(const QDateTime &date)
{
    // One locale for the whole process, chosen once.
    static const QLocale locale = [] {
        // Month names follow the first preferred interface language; without one, the default
        // locale is used.
        const QStringList preferred = QLocale().uiLanguages();
        return preferred.isEmpty() ? QLocale() : QLocale(preferred.first());
    }();
    if (!date.isValid())
        return {};
    // A medium date: the month's short name in the locale's language, no time.
    return locale.toString(date.date(), QStringLiteral("MMM d, yyyy"));
}
