/*
 * Works out the subtitle menu of a media item and writes the chosen entry back into the item's
 * fields. External files come from the item's own list, which is filled from the source's folder
 * through a cache of folder listings shared by the whole process. A worker may fill that cache
 * first with listFoldersOf, so that building the menu finds the names ready. Choosing a file loads
 * it first and switches the item over only when the load succeeds.
 */
#include "SubtitleChoice.h"

#include "IM_MediaItem.h"
#include "IM_MediaItemExtended.h"
#include "Localizer.h"
#include "UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <mutex>

namespace {

// The subtitle files of a folder, by name. A list of hundreds of files from one folder asks for its
// subtitles once per row: listing the folder each time made adding them quadratic, so the names are
// kept until the folder changes (its modification time moves whenever an entry is added, removed or
// renamed). A listing made within a second of that time may have missed a change stamped with the
// same time, so it is not trusted.
class SubtitleFolderCache
{
public:
    QStringList subtitleNames(const QString &folderPath)
    {
        // The time is read before the listing. A change made while the folder is being listed then
        // leaves a newer time on disk than the stored one, and the next call lists again.
        const QDateTime modified = QFileInfo(folderPath).lastModified();
        // Held through the listing too, so a second thread asking for the same folder waits and
        // then uses the first one's result when it is settled.
        std::lock_guard lock(m_mutex);
        const auto known = m_folders.constFind(folderPath);
        if (known != m_folders.constEnd() && known->modified == modified && known->settled)
            return known->names;
        const QStringList extensions = IM_MediaItem::arrayOfSupportedExternalSubtitleExtensions();
        QStringList names;
        const QStringList entries = QDir(folderPath).entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
        for (const QString &entry : entries) {
            if (extensions.contains(QFileInfo(entry).suffix().toLower()))
                names << entry;
        }
        // A full cache is emptied as a whole rather than entry by entry; the cost is only that
        // folders are listed again.
        if (m_folders.size() >= kMaxFolders)
            m_folders.clear();
        // A folder changed 400 ms ago is stored unsettled and listed again on the next call; one
        // changed 1001 ms ago is kept. A missing folder has no valid time, so it never settles.
        const bool settled = modified.isValid() && modified.msecsTo(QDateTime::currentDateTime()) > 1000;
        m_folders.insert(folderPath, {modified, settled, names});
        return names;
    }

private:
    static constexpr qsizetype kMaxFolders = 64;
    struct Folder
    {
        QDateTime modified;
        bool settled = false;
        QStringList names;
    };
    std::mutex m_mutex;
    QHash<QString, Folder> m_folders;
};

SubtitleFolderCache &subtitleFolderCache()
{
    static SubtitleFolderCache cache;
    return cache;
}

const QString kNoSubtitleKey = QStringLiteral("isNoSubtitleKey");
const QString kOpenFolderKey = QStringLiteral("DefaultOpenSubtitlePathKey");

// Call this only after the item has loaded the file, since the path is taken unchecked. The
// embedded index goes to -1 so that no track stays selected beside the file.
void useFile(IM_MediaItem &item, const QString &path)
{
    item.setUseExternalSubtitle(true);
    item.setIndexOfSelectedSubtitle(-1);
    item.setValue(kNoSubtitleKey, false);
    item.setExternalSubtitlePath(path);
}

} // namespace

QList<SubtitleChoice::Entry> SubtitleChoice::menuEntries(IM_MediaItem &item)
{
    QList<Entry> entries;
    if (!item.hasVideo())
        return entries;
    const QString noSubtitle = Localizer::string(QStringLiteral("No Subtitle"));
    const QString loadSubtitle = Localizer::string(QStringLiteral("Load Subtitle"));
    const QString separatorName = Extended::subtitleGroupSperatorName();
    const bool usesFile = item.useExternalSubtitle();
    const QStringList descriptions = Extended::generalSubtitleDescriptions(item);
    bool hasLoadEntry = false;
    int nextTag = 0;
    for (const QString &description : descriptions) {
        if (description == separatorName || description == loadSubtitle
            || description == QLatin1String("Load Subtitle")) {
            // Only a load title sets the flag, not a group separator. The flag later suppresses
            // the separator in front of the external files.
            hasLoadEntry = hasLoadEntry || description != separatorName;
            continue;
        }
        Entry entry;
        entry.title = description;
        if (description == noSubtitle) {
            entry.kind = Entry::NoSubtitle;
            entry.tag = -1;
        } else {
            entry.kind = Entry::Embedded;
            // Tags count embedded tracks only: "No Subtitle", "English", "French" get -1, 0, 1.
            // The skipped descriptions use up no number, so a tag can be compared with the item's
            // index.
            entry.tag = nextTag++;
        }
        // The flag has to be tested as well: useFile sets the index to -1, which would otherwise
        // tick "No Subtitle" while a file is in use.
        entry.checked = !usesFile && entry.tag == item.indexOfSelectedSubtitle();
        entries << entry;
    }
    const QStringList files = externalSubtitles(item);
    // A default Entry is a separator.
    if (!hasLoadEntry && !files.isEmpty())
        entries << Entry {};
    const QString inUse = item.externalSubtitlePath();
    for (const QString &path : files) {
        Entry entry;
        entry.kind = Entry::External;
        entry.title = QFileInfo(path).fileName();
        entry.path = path;
        entry.checked = usesFile && path == inUse;
        entries << entry;
    }
    entries << Entry {};
    Entry add;
    add.kind = Entry::AddFile;
    add.title = Localizer::string(QStringLiteral("Add Subtitles"));
    entries << add;
    return entries;
}

QStringList SubtitleChoice::externalSubtitles(IM_MediaItem &item)
{
    // A reference into the item, so appending and sorting below fill the item's own list. When no
    // file matches, the list stays empty and the next call searches again.
    QStringList &paths = item.externalSubtitlePathArray();
    if (!paths.isEmpty())
        return paths;
    const QFileInfo source(item.mediaPath());
    if (item.mediaPath().isEmpty())
        return paths;
    // Only the last extension is dropped: "film.part1.mkv" gives "film.part1", which accepts
    // "film.part1.en.srt". As a plain prefix test, it also lets "film.mkv" match "film2.srt".
    const QString stem = source.completeBaseName();
    const QDir folder = source.absoluteDir();
    for (const QString &name : subtitleFolderCache().subtitleNames(folder.absolutePath())) {
        const QFileInfo file(folder.filePath(name));
        if (!file.completeBaseName().startsWith(stem, Qt::CaseSensitive) || !file.isReadable())
            continue;
        paths << file.absoluteFilePath();
    }
    // The names arrive in directory order, because the listing is made unsorted.
    std::sort(paths.begin(), paths.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return paths;
}

void SubtitleChoice::listFoldersOf(const QStringList &mediaPaths)
{
    // A set, so that many sources in one folder ask for it only once.
    QSet<QString> folders;
    for (const QString &path : mediaPaths) {
        if (!path.isEmpty())
            folders.insert(QFileInfo(path).absolutePath());
    }
    // The returned names are dropped; the call is made for the cache entry it leaves behind.
    for (const QString &folder : std::as_const(folders))
        subtitleFolderCache().subtitleNames(folder);
}

void SubtitleChoice::chooseNoSubtitle(IM_MediaItem &item)
{
    item.setUseExternalSubtitle(false);
    item.setExternalSubtitlePath(QString());
    Extended::setIndexOfSelectedGeneralSubtitle(item, -1);
    // An index of -1 is also what an external file leaves, so this key is what records that no
    // subtitle was asked for.
    item.setValue(kNoSubtitleKey, true);
}

void SubtitleChoice::chooseEmbedded(IM_MediaItem &item, int tag)
{
    // The menu's "No Subtitle" entry carries tag -1 and must end in the same state as
    // chooseNoSubtitle, with the key set to true.
    if (tag < 0) {
        chooseNoSubtitle(item);
        return;
    }
    item.setUseExternalSubtitle(false);
    item.setExternalSubtitlePath(QString());
    item.setIndexOfSelectedSubtitle(tag);
    item.setValue(kNoSubtitleKey, false);
}

bool SubtitleChoice::chooseExternal(IM_MediaItem &item, const QString &path, const QString &encodingName)
{
    if (!QFileInfo(path).isFile())
        return false;
    // Loading comes before useFile, so a refused file leaves the current choice as it was.
    if (!item.loadExternalSubtitle(path, encodingName, QString(), false))
        return false;
    useFile(item, path);
    return true;
}

SubtitleChoice::FileOutcome SubtitleChoice::takeFile(IM_MediaItem &item, const QString &path,
                                                     const QString &encodingName)
{
    const QStringList &paths = item.externalSubtitlePathArray();
    const int current = item.externalSubtitlePathIndexInArray();
    // All three must hold: a valid index, the same path and the external flag. After "No Subtitle"
    // the flag is off, so picking the same file again loads it anew.
    if (current >= 0 && current < paths.size() && paths.at(current) == path && item.useExternalSubtitle())
        return FileOutcome::AlreadyInUse;
    // Taken before the load, which may add the path to the list; afterwards Selected and Added
    // could not be told apart.
    const bool known = paths.contains(path);
    // A file already in the list is taken again at its place, so the index, path and read encoding
    // of the item all follow the file that is now in use.
    if (!QFileInfo(path).isFile() || !item.loadExternalSubtitle(path, encodingName, QString(), known))
        return FileOutcome::Refused;
    useFile(item, path);
    return known ? FileOutcome::Selected : FileOutcome::Added;
}

QString SubtitleChoice::openPanelFolder()
{
    const QString stored = UserDefaults::standard().stringForKey(kOpenFolderKey);
    // The stored folder may have been deleted or unmounted since it was remembered.
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
}

void SubtitleChoice::rememberFolderOf(const QString &path)
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setValue(kOpenFolderKey, QFileInfo(path).absolutePath());
    defaults.synchronize();
}
