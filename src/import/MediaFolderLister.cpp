/*
 * Walks a folder tree for files with given extensions and delivers the sorted result through
 * listed(). list() runs listNow() on the global queue and posts the answer to the main thread.
 * Each request takes a new number from m_generation, and a listing whose number is no longer
 * current is dropped. The counter is shared with the queued work, so it can still be read after
 * the lister is gone.
 */
#include "MediaFolderLister.h"

#include "GlobalQueue.h"
#include "MainThread.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {

void collect(const QDir &dir, const QStringList &extensions, int depth, QList<MediaFolderLister::Entry> &out,
             QStringList *folders)
{
    // The starting folder is depth 0, so folders down to depth 6 are read and those at depth 7 are
    // not.
    if (depth > MediaFolderLister::kMaxDepth)
        return;
    if (folders && folders->size() < MediaFolderLister::kMaxFolders)
        *folders << dir.path();
    const QFileInfoList infos
        = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name);
    for (const QFileInfo &info : infos) {
        // The cap applies in walking order, before sorting, so a cut-off list isn't simply the
        // first names of the alphabet.
        if (out.size() >= MediaFolderLister::kMaxFiles)
            return;
        if (info.isDir()) {
            if (!info.isSymLink())
                collect(QDir(info.filePath()), extensions, depth + 1, out, folders);
        } else if (extensions.contains(info.suffix().toLower())) {
            out.append({info.filePath(), info.fileName(), info.size(), info.lastModified()});
        }
    }
}

} // namespace

MediaFolderLister::MediaFolderLister(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<QList<MediaFolderLister::Entry>>();
}

MediaFolderLister::~MediaFolderLister()
{
    // A listing still running finds its generation changed and reports nothing.
    ++*m_generation;
}

QList<MediaFolderLister::Entry> MediaFolderLister::listNow(const QString &folder, const QStringList &extensions,
                                                           QStringList *folders)
{
    QList<Entry> entries;
    if (!folder.isEmpty())
        collect(QDir(folder), extensions, 0, entries, folders);
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
        // Names differing only in case, or equal names in different folders, are ordered by path,
        // which keeps the result the same between runs.
        return byName != 0 ? byName < 0 : a.path < b.path;
    });
    return entries;
}

void MediaFolderLister::list(const QString &folder, const QStringList &extensions)
{
    const quint64 generation = ++*m_generation;
    m_listing = true;
    std::shared_ptr<std::atomic<quint64>> current = m_generation;
    QPointer<MediaFolderLister> self(this);
    const bool queued = GlobalQueue::async([=] {
        const bool exists = !folder.isEmpty() && QFileInfo(folder).isDir();
        QStringList folders;
        QList<Entry> entries = exists ? listNow(folder, extensions, &folders) : QList<Entry>();
        if (current->load() != generation)
            return;
        dispatchOnMainThread([=] {
            // Checked again here because a newer request or the destructor may have run while this
            // call waited. m_listing then stays untouched, as it belongs to the newer request.
            if (!self || current->load() != generation)
                return;
            self->m_listing = false;
            Q_EMIT self->listed(folder, entries, exists, folders);
        });
    });
    if (!queued)
        m_listing = false;
}
