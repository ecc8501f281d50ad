/*
 * Feeds the clip grid from a dictionary of clips by date and keeps the user's ticks.
 * changedDataSource stores the dictionary, sorts its keys and collects the unticked entries; from
 * then on a key's place in the sorted list is the section number and an entry's place in its day
 * is the row. The grid calls back for counts, sizes, titles and cells, and reports ticks and play
 * clicks. A tick is kept twice, in the entry itself and in the list of unticked entries, so code
 * that changes one must change the other.
 */
#include "MTMediaBrowserViewController.h"

#include "BundleImages.h"
#include "MTMediaBrowserItemView.h"
#include "MTMediaBrowserView.h"
#include "MTMediaBrowserViewControllerDelegate.h"
#include "MTScrollView.h"

#include <QDate>

#include <algorithm>

namespace {

// Used both to ask the pool for a cell and to construct one; the two must match, or scrolled-out
// cells would not be found again.
const QString ThumbCellId = QStringLiteral("thumbcell");
const QString DateKeyFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

MTMediaBrowserViewController::MTMediaBrowserViewController(QObject *parent)
    : QObject(parent)
{
    m_scrollView = new MTScrollView;
    m_scrollView->setObjectName(QStringLiteral("MTMediaBrowserScrollView"));
    QPalette palette = m_scrollView->palette();
    palette.setColor(QPalette::Window, QColor(146, 146, 146));
    m_scrollView->setPalette(palette);
    m_scrollView->viewport()->setPalette(palette);
    m_scrollView->viewport()->setAutoFillBackground(true);
    m_mediaBrowserView = new MTMediaBrowserView;
    m_mediaBrowserView->setDataSource(this);
    m_mediaBrowserView->setDelegate(this);
    m_scrollView->setMediaBrowserView(m_mediaBrowserView);
}

MTMediaBrowserViewController::~MTMediaBrowserViewController()
{
    // The grid holds plain pointers to this object, so they are cleared before teardown starts.
    // Both members are QPointers: if a window that took over the scroll view has already destroyed
    // it, they are null and the delete does nothing.
    if (m_mediaBrowserView) {
        m_mediaBrowserView->setDataSource(nullptr);
        m_mediaBrowserView->setDelegate(nullptr);
    }
    delete m_scrollView.data();
}

QWidget *MTMediaBrowserViewController::view() const
{
    return m_scrollView;
}

MTMediaBrowserView *MTMediaBrowserViewController::mediaBrowserView() const
{
    return m_mediaBrowserView;
}

QStringList MTMediaBrowserViewController::sortedDateKeys(const QStringList &keys)
{
    QStringList sorted = keys;
    // Compares parsed dates with greater-than, which puts the latest first; equal dates keep their
    // incoming order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return QDate::fromString(a, DateKeyFormat) > QDate::fromString(b, DateKeyFormat);
    });
    return sorted;
}

void MTMediaBrowserViewController::changedDataSource(const MTMediaItemsByDatePtr &dict)
{
    // Compares the pointers, not the contents: a dictionary edited in place and passed in again is
    // not reloaded.
    if (dict == m_sourceDict)
        return;
    m_sourceDict = dict;
    m_sortedKeys = dict ? sortedDateKeys(dict->keys()) : QStringList();
    // Unticked entries of the dictionary shown before do not belong to this one.
    m_notSelectedItems.clear();
    if (dict) {
        for (const QList<MTMediaItemPtr> &day : std::as_const(*dict)) {
            for (const MTMediaItemPtr &entry : day) {
                if (!entry->checked())
                    m_notSelectedItems << entry;
            }
        }
    }
    // Comes last because the grid asks for counts and cells while reloading, and those answers
    // need the new dictionary and keys.
    m_mediaBrowserView->reloadData();
}

IM_MediaItemList MTMediaBrowserViewController::getSelectedItems() const
{
    IM_MediaItemList items;
    if (!m_sourceDict)
        return items;
    // Goes through the sorted keys rather than the dictionary itself, which is what gives the
    // newest-first order.
    for (const QString &key : m_sortedKeys) {
        for (const MTMediaItemPtr &entry : m_sourceDict->value(key)) {
            if (entry->checked())
                items << entry->mediaItem();
        }
    }
    return items;
}

std::optional<MTIndexPath> MTMediaBrowserViewController::indexPathForItem(const MTMediaItemPtr &entry) const
{
    if (!m_sourceDict)
        return std::nullopt;
    for (int s = 0; s < m_sortedKeys.size(); ++s) {
        // Searches day by day and stops at the first match; the result is the path that
        // itemAtIndexPath maps back to this entry.
        const qsizetype i = m_sourceDict->value(m_sortedKeys.at(s)).indexOf(entry);
        if (i >= 0)
            return MTIndexPath::row(s, int(i));
    }
    return std::nullopt;
}

MTMediaItemPtr MTMediaBrowserViewController::itemAtIndexPath(const MTIndexPath &path) const
{
    if (!m_sourceDict || path.isHeader() || path.section >= m_sortedKeys.size())
        return nullptr;
    // The row needs no check of its own, since QList::value gives a null entry for an index out of
    // range.
    return m_sourceDict->value(m_sortedKeys.at(path.section)).value(path.item);
}

void MTMediaBrowserViewController::updateRowAtIndexPath(const MTIndexPath &path)
{
    m_mediaBrowserView->reloadRowsAtIndexPaths({path});
}

void MTMediaBrowserViewController::selectAllVideos()
{
    for (const MTMediaItemPtr &entry : std::as_const(m_notSelectedItems)) {
        // The entry is ticked before its row is refreshed, because the replacement cell reads the
        // tick from the entry. The delegate is not told; allVideoDidSelected comes only from ticks
        // reported by the grid.
        entry->setChecked(true);
        if (const std::optional<MTIndexPath> path = indexPathForItem(entry))
            updateRowAtIndexPath(*path);
    }
    // Cleared after the loop, which is still walking this list.
    m_notSelectedItems.clear();
}

void MTMediaBrowserViewController::unSelectAllVideos()
{
    if (!m_sourceDict)
        return;
    for (int s = 0; s < m_sortedKeys.size(); ++s) {
        const QList<MTMediaItemPtr> day = m_sourceDict->value(m_sortedKeys.at(s));
        for (int i = 0; i < day.size(); ++i) {
            const MTMediaItemPtr &entry = day.at(i);
            entry->setChecked(false);
            // Keeps entries unique in the list: with three clips of which one is already unticked,
            // it grows from one to three, not to four. Like selecting all, this does not notify
            // the delegate.
            if (!m_notSelectedItems.contains(entry))
                m_notSelectedItems << entry;
            updateRowAtIndexPath(MTIndexPath::row(s, i));
        }
    }
}

int MTMediaBrowserViewController::numberOfSectionsInMediaBrowser(MTMediaBrowserView &)
{
    return int(m_sortedKeys.size());
}

int MTMediaBrowserViewController::numberOfRowsInSection(MTMediaBrowserView &, int section)
{
    if (!m_sourceDict || section < 0 || section >= m_sortedKeys.size())
        return 0;
    return int(m_sourceDict->value(m_sortedKeys.at(section)).size());
}

QSizeF MTMediaBrowserViewController::sizeForRowItemInMediaBrowser(MTMediaBrowserView &)
{
    // The cell's drawing relies on this size: it leaves a 176 x 99 picture, and the cell's
    // background is painted 178 wide.
    return QSizeF(178, 138);
}

std::optional<double> MTMediaBrowserViewController::heightForSectionAtSection(MTMediaBrowserView &, int)
{
    return 70.0;
}

std::optional<QString> MTMediaBrowserViewController::titleForHeaderInSection(MTMediaBrowserView &, int section)
{
    // A section out of range yields an empty string, which still counts as an answer, unlike
    // nullopt.
    return m_sortedKeys.value(section);
}

MTMediaBrowserViewCell *MTMediaBrowserViewController::cellForRowAtIndexPath(MTMediaBrowserView &browser,
                                                                            const MTIndexPath &path)
{
    const MTMediaItemPtr entry = itemAtIndexPath(path);
    if (!entry)
        return nullptr;
    // The cast gives null both when the pool has no free cell and when the cell is of another
    // type; either way a new one is made, with style 0 for the thumbnail layout.
    auto *cell = qobject_cast<MTMediaBrowserItemView *>(browser.dequeueReuseableCellWithIdentify(ThumbCellId));
    if (!cell)
        cell = new MTMediaBrowserItemView(0, ThumbCellId, &browser);
    const IM_MediaItemPtr clip = entry->mediaItem();
    const QImage thumbnail = clip ? clip->image() : QImage();
    cell->setImage(!thumbnail.isNull() ? thumbnail : BundleImages::imageNamed(QStringLiteral("VideoDefaultIcon")));
    // Without a title nothing is set, which works because pooled cells come back blank; otherwise
    // the title of an earlier clip would remain.
    if (clip && !clip->dstTitle().isEmpty())
        cell->setTitle(clip->dstTitle());
    cell->setChecked(entry->checked());
    return cell;
}

void MTMediaBrowserViewController::didSelectedRowAtIndexPath(MTMediaBrowserView &, const MTIndexPath &path)
{
    const MTMediaItemPtr entry = itemAtIndexPath(path);
    if (!entry)
        return;
    entry->setChecked(true);
    m_notSelectedItems.removeAll(entry);
    // Reports once nothing is left unticked. With two unticked clips, ticking the first leaves one
    // and stays silent; ticking the second empties the list and makes the call.
    if (m_delegate && m_notSelectedItems.isEmpty())
        m_delegate->allVideoDidSelected();
}

void MTMediaBrowserViewController::didDiselectedRowAtIndexPath(MTMediaBrowserView &, const MTIndexPath &path)
{
    const MTMediaItemPtr entry = itemAtIndexPath(path);
    if (!entry)
        return;
    entry->setChecked(false);
    // A repeated report for the same entry must not add it twice, as the list's emptiness and
    // contents stand for the ticks.
    if (!m_notSelectedItems.contains(entry))
        m_notSelectedItems << entry;
    if (m_delegate)
        m_delegate->anyVideoDidDiselected();
}

void MTMediaBrowserViewController::didClickedRowAtIndexPath(MTMediaBrowserView &, const MTIndexPath &path)
{
    const MTMediaItemPtr entry = itemAtIndexPath(path);
    // Playing leaves the tick as it is.
    if (entry && m_delegate)
        m_delegate->playMediaItem(entry->mediaItem());
}
