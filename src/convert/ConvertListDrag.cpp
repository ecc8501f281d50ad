/*
 * Treats a row drag as plain index arithmetic and packs the dragged indexes into bytes for the
 * trip to the drop. landingRow decides whether a drop counts and where it goes, and orderAfterMove
 * builds the new order on that answer. The row lists arrive by value, so sorting them leaves the
 * caller's list alone.
 */
#include "ConvertListDrag.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>

#include <algorithm>

namespace ConvertListDrag {

namespace {

const QByteArray kMagic = QByteArrayLiteral("ConvertListRows/1");

bool sortedAndValid(QList<int> &rows, int rowCount)
{
    // Sorting lets the first and last entries stand for the whole range and brings duplicates side
    // by side; landingRow relies on the order afterwards.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() || rows.first() < 0 || rows.last() >= rowCount)
        return false;
    return std::adjacent_find(rows.cbegin(), rows.cend()) == rows.cend();
}

} // namespace

std::optional<int> landingRow(QList<int> rows, int dropRow, int rowCount)
{
    if (!sortedAndValid(rows, rowCount) || dropRow < 0 || dropRow > rowCount)
        return std::nullopt;
    const int first = rows.first();
    const int count = int(rows.size());
    // Rows 2, 3, 4 dropped into any gap from 2 to 5 would stay where they are.
    if (rows.last() == first + count - 1 && dropRow >= first && dropRow <= first + count)
        return std::nullopt;
    // Rows 1 and 3 dropped into gap 5 are both above it, so the block lands at 5 - 2 = 3.
    const int above = int(std::count_if(rows.cbegin(), rows.cend(), [dropRow](int row) { return row < dropRow; }));
    return dropRow - above;
}

QList<int> orderAfterMove(QList<int> rows, int dropRow, int rowCount)
{
    QList<int> order;
    for (int i = 0; i < rowCount; ++i)
        order << i;
    const std::optional<int> landing = landingRow(rows, dropRow, rowCount);
    if (!landing)
        return order;
    std::sort(rows.begin(), rows.end());
    // The landing index counts in the shortened list, so removal comes first. With five rows,
    // moving 1 and 3 to gap 5 leaves 0 2 4, then gives 0 2 4 1 3.
    order.removeIf([&rows](int row) { return std::binary_search(rows.cbegin(), rows.cend(), row); });
    for (qsizetype i = 0; i < rows.size(); ++i)
        order.insert(*landing + i, rows.at(i));
    return order;
}

QList<int> rowsToDraw(QList<int> rows, int firstVisibleRow, int screenRows)
{
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        return rows;
    screenRows = std::max(screenRows, 1);
    if (rows.last() - rows.first() + 1 <= screenRows)
        return rows;
    int start = std::max(firstVisibleRow, 0);
    int end = start + screenRows - 1;
    // With 5 screen rows, first visible row 8 and last dragged row 10, the window 8..12 becomes
    // 6..10.
    if (end > rows.last()) {
        end = rows.last();
        start = end - screenRows + 1;
    }
    QList<int> drawn;
    for (int row : std::as_const(rows)) {
        if (row >= start && row <= end)
            drawn << row;
    }
    if (drawn.isEmpty()) {
        // The visible part of the list holds none of them: draw from the first dragged row.
        for (int row : std::as_const(rows)) {
            if (row < rows.first() + screenRows)
                drawn << row;
        }
    }
    return drawn;
}

QByteArray encodeRows(const QList<int> &rows, quintptr source)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // decodeRows must read the same types in the same order, as the stream carries no field names.
    out << kMagic << qint64(QCoreApplication::applicationPid()) << quint64(source) << rows;
    return data;
}

std::optional<QList<int>> decodeRows(const QByteArray &data, quintptr source)
{
    QDataStream in(data);
    QByteArray magic;
    qint64 pid = 0;
    quint64 from = 0;
    QList<int> rows;
    in >> magic >> pid >> from >> rows;
    if (in.status() != QDataStream::Ok || magic != kMagic || pid != QCoreApplication::applicationPid()
        || from != quint64(source))
        return std::nullopt;
    return rows;
}

} // namespace ConvertListDrag
