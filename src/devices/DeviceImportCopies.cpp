#include "DeviceImportCopies.h"

#include "AppPathConfiger.h"
#include "AppPaths.h"
#include "DamagedFileAside.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "NameHold.h"
#include "OwnFile.h"
#include "PropertyList.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

namespace {

struct InUse
{
    int holds = 0;
    NameHold shared; // tells other instances that this one uses the copy
};

struct Copies
{
    std::mutex mutex; // guards inUse and storedFiles, and every change of the stored list and of the copies
    std::map<QString, InUse> inUse;
    DeviceImportCopies::StoredFiles storedFiles;
    std::mutex queuedMutex; // guards removalsQueued
    int removalsQueued = 0;
    std::condition_variable removalsEnded;
};

Copies &copies()
{
    static Copies c;
    return c;
}

// One name per copy, the same in every instance: held shared by each that uses the copy, exclusively
// by the one that removes it.
QString holdName(const QString &path)
{
    return QStringLiteral("import-copy-")
        + QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// The stored list; nullopt when it is damaged and could not be set aside (then it is left as it is and
// not written over).
std::optional<QStringList> readList()
{
    const std::optional<QVariant> read = readListOrSetAside(DeviceImportCopies::listPath(), QMetaType::QVariantList,
                                                            QStringLiteral("list of import copies"));
    return read ? std::optional<QStringList>(read->toStringList()) : std::nullopt;
}

// Whether path names a copy of the import's own: something inside the folder copies are made in, reached
// through no link. A list damaged, carried over or edited may name anything else, which is never removed.
bool isOwnCopy(const QString &path)
{
    return OwnFile::storedPathIsOwn(path, DeviceImportCopies::copiesFolder());
}

// Caller holds the mutex. The lock file keeps another instance's change from being lost.
void changeList(const std::function<void(QStringList &)> &change)
{
    const QString path = DeviceImportCopies::listPath();
    const NameHold fileLock = NameHold::onFile(path + QStringLiteral(".lock"), NameHold::Kind::Exclusive, true);
    const std::optional<QStringList> read = readList();
    if (!read)
        return;
    QStringList list = *read;
    const QStringList before = list;
    change(list);
    if (list == before)
        return;
    if (list.isEmpty()) {
        OwnFile::removeStored(path);
        return;
    }
    QString error;
    if (!PropertyList::write(path, QVariant(list), PropertyList::Format::Xml, &error))
        IM_Logger::error(QStringLiteral("Cannot keep the list of import copies in %1: %2").arg(path, error));
}

// Removes the copy and what a copy cut off left beside it (a pull's "<name>.part-<id>", a card copy's
// ".<name>.part-<id>"), unless another instance uses it or a stored row names it. Caller holds the
// mutex and no hold of its own on the copy. True when it is gone and forgotten.
bool removeCopy(const QString &path, const QSet<QString> &stored)
{
    if (!isOwnCopy(path)) {
        // Left where it is (the check tells the log), and no longer named.
        changeList([&path](QStringList &list) { list.removeAll(path); });
        return false;
    }
    if (stored.contains(path))
        return false;
    const QString within = DeviceImportCopies::copiesFolder();
    const NameHold exclusive = NameHold::tryTake(holdName(path));
    if (!exclusive)
        return false;
    const QFileInfo info(path);
    const QDir folder = info.dir();
    const QString name = info.fileName();
    const QStringList beside = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : beside) {
        if (entry.startsWith(name + QStringLiteral(".part-"))
            || entry.startsWith(QLatin1Char('.') + name + QStringLiteral(".part-")))
            OwnFile::removeStored(folder.filePath(entry), within);
    }
    if (info.exists() || info.isSymLink()) {
        if (!OwnFile::removeStored(path, within)) {
            IM_Logger::error(QStringLiteral("Cannot remove the import copy %1").arg(path));
            return false;
        }
        IM_Logger::info(QStringLiteral("Removed the import copy %1: nothing uses it any more").arg(path));
    }
    // Its folder (one per file of the device), when nothing else is left there.
    OwnFile::removeStoredEmptyFolder(folder.path(), within);
    changeList([&path](QStringList &list) { list.removeAll(path); });
    return true;
}

QSet<QString> storedFiles(Copies &c)
{
    return c.storedFiles ? c.storedFiles() : QSet<QString>();
}

// A hold let go (on any thread, the main one included): the count and the removal are the worker's, so
// that the thread letting go never waits for the file system.
void released(const QString &path)
{
    Copies &c = copies();
    {
        std::lock_guard lock(c.queuedMutex);
        ++c.removalsQueued;
    }
    const auto ended = [&c] {
        {
            std::lock_guard lock(c.queuedMutex);
            --c.removalsQueued;
        }
        c.removalsEnded.notify_all();
    };
    const bool queued = GlobalQueue::async([path, ended] {
        Copies &c = copies();
        {
            std::lock_guard lock(c.mutex);
            auto it = c.inUse.find(path);
            // Held again meanwhile (a new import of the same file), or let go at quit: it stays.
            if (it != c.inUse.end() && --it->second.holds == 0) {
                c.inUse.erase(it);
                removeCopy(path, storedFiles(c));
            }
        }
        ended();
    });
    // The app is ending: the sweep at quit or at the next start takes it.
    if (!queued)
        ended();
}

class HoldToken
{
public:
    explicit HoldToken(QString path)
        : m_path(std::move(path))
    {
    }
    ~HoldToken() { released(m_path); }
    HoldToken(const HoldToken &) = delete;
    HoldToken &operator=(const HoldToken &) = delete;

private:
    const QString m_path;
};

} // namespace

QString DeviceImportCopies::itemKey()
{
    return QStringLiteral("DeviceImportCopyHold");
}

QString DeviceImportCopies::listPath()
{
    return AppPaths::supportFolder() + QStringLiteral("/DeviceImportCopies.plist");
}

QString DeviceImportCopies::copiesFolder()
{
    return QDir::cleanPath(AppPathConfiger::defaultArtworkDirectory());
}

DeviceImportCopies::Hold DeviceImportCopies::hold(const QString &path)
{
    if (path.isEmpty() || !isOwnCopy(path))
        return nullptr;
    Copies &c = copies();
    std::lock_guard lock(c.mutex);
    InUse &use = c.inUse[path];
    if (use.holds++ == 0) {
        use.shared = NameHold::tryTake(holdName(path), NameHold::Kind::Shared);
        changeList([&path](QStringList &list) {
            if (!list.contains(path))
                list << path;
        });
    }
    return std::make_shared<HoldToken>(path);
}

int DeviceImportCopies::removeUnused(bool atQuit)
{
    Copies &c = copies();
    std::lock_guard lock(c.mutex);
    if (atQuit)
        c.inUse.clear(); // lets go of this run's shared holds
    const QStringList list = readList().value_or(QStringList());
    if (list.isEmpty())
        return 0;
    const QSet<QString> stored = storedFiles(c);
    int removed = 0;
    for (const QString &path : list) {
        if (c.inUse.count(path))
            continue;
        const bool present = QFileInfo::exists(path);
        if (removeCopy(path, stored) && present)
            ++removed;
    }
    return removed;
}

void DeviceImportCopies::setStoredFiles(StoredFiles files)
{
    std::lock_guard lock(copies().mutex);
    copies().storedFiles = std::move(files);
}

void DeviceImportCopies::waitForRemovals()
{
    Copies &c = copies();
    std::unique_lock lock(c.queuedMutex);
    c.removalsEnded.wait(lock, [&c] { return c.removalsQueued == 0; });
}
