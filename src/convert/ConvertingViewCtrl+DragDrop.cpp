// Drag and drop on the conversion list: rows reordered inside it, files and media-browser entries
// dropped on it from outside (loaded through the list's import front end).
#include "ConvertingViewCtrl.h"

#include "ConvertListDrag.h"
#include "ConvertingViewCtrlDelegate.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "MainThread.h"

#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// Stands in for m_dropRule when none is set. One existing path is enough to accept the whole drag,
// and an empty list gives false.
bool anyExists(const QStringList &paths)
{
    return std::any_of(paths.cbegin(), paths.cend(), [](const QString &path) { return QFileInfo::exists(path); });
}

} // namespace

std::unique_ptr<QMimeData> ConvertingViewCtrl::writeRowsWithIndexes(const QList<int> &rows) const
{
    const QList<int> selected = selectedRows();
    // The empty check is needed because all_of is true for an empty range. One unselected row
    // refuses the whole drag: with rows 1 and 3 selected, a request for 1 and 2 yields no data.
    if (!m_isCanDrog || rows.isEmpty()
        || !std::all_of(rows.cbegin(), rows.cend(), [&selected](int row) { return selected.contains(row); }))
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    // The list's own address goes into the payload, and validateDrop and acceptDrop hand the same
    // address to decodeRows.
    data->setData(QString::fromLatin1(kRowsMimeType), ConvertListDrag::encodeRows(rows, quintptr(this)));
    return data;
}

// Media-browser data wins when both formats are present. importType is written only when one of
// the two is found, so callers set it to 0 beforehand.
QStringList ConvertingViewCtrl::droppedPaths(const QMimeData &data, int &importType) const
{
    QStringList paths;
    if (data.hasFormat(QString::fromLatin1(kMediaBrowserMimeType))) {
        importType = m_listType == 0 ? 15 : (m_listType == 1 ? 11 : 0);
        const QString text = QString::fromUtf8(data.data(QString::fromLatin1(kMediaBrowserMimeType)));
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QUrl url(line.trimmed());
            // A line that is not a file URL is kept as trimmed text, so a plain path such as
            // /a/b.mp4 passes through. In the URL branch below, non-local entries are dropped
            // instead.
            paths << (url.isLocalFile() ? url.toLocalFile() : line.trimmed());
        }
    } else if (data.hasUrls()) {
        importType = m_listType == 1 ? 11 : 0;
        for (const QUrl &url : data.urls()) {
            if (url.isLocalFile())
                paths << url.toLocalFile();
        }
    }
    return paths;
}

// Row data is settled first and never reaches the delegate or the path check. For outside data the
// cheap refusals come before dropVerdictFor, which may start background work.
Qt::DropAction ConvertingViewCtrl::validateDrop(const QMimeData &data, int row) const
{
    if (!m_isCanDrog)
        return Qt::IgnoreAction;
    if (data.hasFormat(QString::fromLatin1(kRowsMimeType))) {
        const auto rows = ConvertListDrag::decodeRows(data.data(QString::fromLatin1(kRowsMimeType)), quintptr(this));
        return rows ? Qt::MoveAction : Qt::IgnoreAction;
    }
    (void)row;
    if (!data.hasFormat(QString::fromLatin1(kMediaBrowserMimeType)) && !data.hasUrls())
        return Qt::IgnoreAction;
    if (m_delegate && m_delegate->convertingViewShouldAcceptDrag(const_cast<ConvertingViewCtrl &>(*this)) == false)
        return Qt::IgnoreAction;
    int importType = 0;
    const QStringList paths = droppedPaths(data, importType);
    if (paths.isEmpty())
        return Qt::IgnoreAction;
    return dropVerdictFor(importType, paths) ? Qt::CopyAction : Qt::IgnoreAction;
}

void ConvertingViewCtrl::dragEntered()
{
    // The new serial makes an answer still on its way for the previous drag unusable, even if the
    // next drag carries the same paths.
    ++m_dragSerial;
    m_dropVerdict.reset();
}

bool ConvertingViewCtrl::isDropVerdictPending() const
{
    // Tests whether the optional holds an answer, not what the answer is: a stored false counts as
    // settled.
    return m_dropVerdict && !m_dropVerdict->accepted;
}

// Returns at once with the cached answer, or true while none has arrived, so a drag may be shown
// as accepted first and refused on a later move.
bool ConvertingViewCtrl::dropVerdictFor(int importType, const QStringList &paths) const
{
    // A drag reports every move of the pointer; the files it carries stay the same. Judging them
    // means listing dragged folders, which can take long on a large folder or a slow disk: it is done
    // once, away from the main thread.
    if (m_dropVerdict && m_dropVerdict->drag == m_dragSerial && m_dropVerdict->importType == importType
        && m_dropVerdict->paths == paths)
        return m_dropVerdict->accepted.value_or(true);
    // Stored before the work is queued, so further moves of the same drag match it and start no
    // second job.
    m_dropVerdict = DropVerdict {m_dragSerial, importType, paths, std::nullopt};
    const quint64 drag = m_dragSerial;
    const QPointer<const ConvertingViewCtrl> self(this);
    // The job works on copies of the rule, type and paths; self is only dereferenced back on the
    // main thread, after its null check.
    const auto rule = m_dropRule;
    const bool queued = GlobalQueue::async([self, drag, rule, importType, paths] {
        const bool accepted = rule ? rule(importType, paths) : anyExists(paths);
        dispatchOnMainThread([self, drag, importType, paths, accepted] {
            if (!self || !self->m_dropVerdict)
                return;
            DropVerdict &verdict = *self->m_dropVerdict;
            // If drag 3 is answered once drag 4 has stored its verdict, the serials differ and the
            // answer is discarded.
            if (verdict.drag == drag && verdict.importType == importType && verdict.paths == paths)
                verdict.accepted = accepted;
        });
    });
    // With no job to answer, the verdict would otherwise stay pending and read as true.
    if (!queued)
        m_dropVerdict->accepted = false; // shutting down
    return m_dropVerdict->accepted.value_or(true);
}

bool ConvertingViewCtrl::acceptDrop(const QMimeData &data, int row)
{
    if (!m_isCanDrog)
        return false;
    if (data.hasFormat(QString::fromLatin1(kRowsMimeType))) {
        const auto dragged = ConvertListDrag::decodeRows(data.data(QString::fromLatin1(kRowsMimeType)), quintptr(this));
        if (!dragged)
            return false;
        // The merged run walks the rows by index: their order holds until it ends.
        if (m_blMegerVideo && m_mergerTask && !m_mergerTask->isStop())
            return false;
        const int count = int(m_rows.size());
        const std::optional<int> landing = ConvertListDrag::landingRow(*dragged, row, count);
        if (!landing)
            return false;
        // m_playIndex is a position, so the played row itself is held across the reorder and
        // looked up again afterwards.
        const MediaItemViewCtrPtr played = m_playIndex >= 0 ? rowAt(m_playIndex) : nullptr;
        const QList<int> order = ConvertListDrag::orderAfterMove(*dragged, row, count);
        Rows moved;
        // Each entry is an old index listed in new order: 1, 2, 0 turns A, B, C into B, C, A.
        for (const int from : order)
            moved << m_rows.at(from);
        m_rows = moved;
        if (played)
            m_playIndex = indexOfRow(played.get());
        QList<int> selection;
        // The moved rows sit together from the landing row: three rows landing at 2 select 2, 3
        // and 4.
        for (qsizetype i = 0; i < dragged->size(); ++i)
            selection << *landing + int(i);
        refreshConvertingTableview();
        setSelectedRows(selection);
        // Told last, when rows, play index and selection are already in the new order. It receives
        // the old row indexes and the raw drop row, not the landing row.
        if (m_delegate)
            m_delegate->convertingViewDidChangeOrder(*this, *dragged, row);
        return true;
    }
    if (!data.hasFormat(QString::fromLatin1(kMediaBrowserMimeType)) && !data.hasUrls())
        return false;
    if (m_delegate && m_delegate->convertingViewShouldAcceptDrag(*this) == false)
        return false;
    int importType = 0;
    const QStringList paths = droppedPaths(data, importType);
    if (paths.isEmpty())
        return false;
    // The drop ends first; the import (with its progress) starts from the event loop.
    QTimer::singleShot(100, this, [this, paths] { renewReciveFiles(paths); });
    return true;
}

// Runs 100 ms after acceptDrop has returned true. The timer uses this list as its context, so a
// list destroyed in between imports nothing.
void ConvertingViewCtrl::renewReciveFiles(const QStringList &paths)
{
    IM_Logger::info(QStringLiteral("ConvertingViewCtrl::renewReciveFiles %1 path(s)").arg(paths.size()));
    loaderDragFiles(paths);
}
