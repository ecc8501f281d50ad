#include "YtDlpTaskDispatcher.h"

#include "AppPaths.h"
#include "AtomicFile.h"
#include "IM_Logger.h"
#include "NameHold.h"
#include "OwnFile.h"
#include "ProcessReaper.h"
#include "ZQMediaDownloadTaskDispatcherDelegate.h"
#include "ZQMediaDownloadTaskObserver.h"
#include "ZQMediaSniffingResult.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

const QString kPartialFolder = QStringLiteral(".vantiqa-partial");
constexpr qint64 kStderrTail = 16 * 1024;
constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;
constexpr int kNotifyIntervalMs = 250;
constexpr int kSaveIntervalMs = 2000;
constexpr qint32 kReservedIDs = 64; // download IDs reserved for the queue at a time

// Children stop with us, even when we are killed: a download left running would write into a partial
// file that the next start continues.
void stopWithParent()
{
    // A process group of its own, so that stopping the program reaches what it started (ffmpeg).
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// The program and everything it started; the program alone while it has no group of its own yet.
void signalRun(const QProcess &process, int signal)
{
    const qint64 pid = process.processId();
    if (process.state() == QProcess::NotRunning || pid <= 0)
        return;
    if (::kill(pid_t(-pid), signal) != 0)
        ::kill(pid_t(pid), signal);
}

// The version question runs at a low priority: it must not slow a download that starts beside it.
void askVersionQuietly()
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    [[maybe_unused]] const int niceness = ::nice(10);
}

// The name every instance holds a queued download under: while one instance has the download in its
// queue, another neither resumes it nor writes into its partial file.
QString downloadHoldName(const QString &guid, qint32 downloadID)
{
    return guid.isEmpty() ? QStringLiteral("download-id-%1").arg(downloadID) : QStringLiteral("download-") + guid;
}

// The folder of the downloads' work folders, when workDir is one of them; else empty.
QString partialFolderOf(const QString &workDir)
{
    const QFileInfo work(workDir);
    return work.dir().dirName() == kPartialFolder ? work.absolutePath() : QString();
}

// The name held while a work folder is made in a partial folder (shared) or while an empty partial
// folder is removed (exclusive), so that the removal of one instance never takes the folder from under
// a work folder another instance is making.
QString partialHoldName(const QString &partialFolder)
{
    const QByteArray digest
        = QCryptographicHash::hash(QDir::cleanPath(partialFolder).toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("partial-") + QString::fromLatin1(digest.toHex().left(16));
}

// The work folder of a download that has none yet: its own folder in the partial folder of directory,
// named after the download (its GUID, else its ID).
QString freshWorkFolder(const QString &directory, const ZQMediaDownloadTask &task)
{
    const QString name
        = task.logFileID().isEmpty() ? QStringLiteral("download-%1").arg(task.downloadID()) : task.logFileID();
    return QDir(directory).filePath(kPartialFolder + QLatin1Char('/') + name);
}

// One name of a file or folder, leading nowhere else.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// The GUID of a stored download names its work folder, its failure log and its thumbnail. One read
// back that is no plain name ("../../Music") would lead each of them elsewhere: it is replaced by a
// GUID made from it, the same in every instance that reads the row.
QString storedGuidAsName(const QString &guid, qint32 downloadID)
{
    if (guid.isEmpty() || isPlainName(guid))
        return guid;
    const QString replacement
        = QUuid::createUuidV5(QUuid(QStringLiteral("{6c1f0d2e-4b7a-5d39-9e1c-2f8a7b3d4e50}")), guid)
              .toString(QUuid::WithoutBraces);
    IM_Logger::error(QStringLiteral("Download %1 had a stored GUID that is no plain name (%2): it is known as %3")
                         .arg(downloadID)
                         .arg(guid, replacement));
    return replacement;
}

// Whether the work folder a stored download names is one the app made for it: a plain-named folder right
// inside the partial folder of its destination, reached through no link below that. The journal's word is a claim: a
// damaged, edited or carried-over row may name any folder of the person's (their ~/Music), which would then be made
// private and written into.
bool isOwnWorkFolder(const QString &workDir, const QString &destination)
{
    if (!QDir::isAbsolutePath(workDir) || !QDir::isAbsolutePath(destination))
        return false;
    const QString clean = QDir::cleanPath(workDir);
    const QString partial = QDir::cleanPath(destination + QLatin1Char('/') + kPartialFolder);
    const QFileInfo work(clean);
    if (work.absolutePath() != partial || !isPlainName(work.fileName()))
        return false;
    return OwnFile::storedPathIsOwn(clean, partial);
}

// Makes workDir (and its partial folder). A partial folder removed while its work folder is being made
// is made again. What lies in the work folder's place is never followed.
bool makeWorkFolder(const QString &workDir)
{
    const QString partial = partialFolderOf(workDir);
    // Something else in the work folder's place inside the partial folder (a link, a file) is not the
    // download's: it goes as itself, never followed, and the folder is made anew.
    struct stat st
    {
    };
    if (!partial.isEmpty() && ::lstat(QFile::encodeName(workDir).constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        IM_Logger::error(QStringLiteral("%1 stood in place of a download's work folder: removed").arg(workDir));
        OwnFile::removeStored(workDir, partial);
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        const NameHold making
            = partial.isEmpty() ? NameHold() : NameHold::tryTake(partialHoldName(partial), NameHold::Kind::Shared);
        if (AppPaths::ensurePrivateFolder(workDir, nullptr, AppPaths::Links::Refuse))
            return true;
    }
    return false;
}

// Removes the partial folder of workDir once it is empty and no instance is making a work folder in it.
// Blocks on the file system (briefly).
void removeEmptyPartialFolder(const QString &workDir)
{
    const QString partial = partialFolderOf(workDir);
    if (partial.isEmpty())
        return;
    const NameHold removing = NameHold::tryTake(partialHoldName(partial));
    if (removing && QDir(partial).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QDir().rmdir(partial); // fails, harmlessly, if something came in meanwhile
}

bool isMediaLeftover(const QFileInfo &info)
{
    const QString name = info.fileName();
    return name.endsWith(QStringLiteral(".part")) || name.endsWith(QStringLiteral(".ytdl"))
        || name == QStringLiteral("cookies.txt") || name.contains(QStringLiteral(".part-Frag"));
}

} // namespace

struct YtDlpTaskDispatcher::Run
{
    std::unique_ptr<QProcess> process;
    RunKind kind = RunKind::Full;
    StopReason stop = StopReason::None;
    QByteArray out;
    QByteArray err;
    bool infoSeen = false;
    QString finalFile;
    // A page with several videos downloads each in turn: the information line of each and the file
    // it ended in, in the order the program printed them.
    QList<QJsonObject> infos;
    QStringList finalFiles;
    QElapsedTimer sinceNotify;
    QElapsedTimer sinceSave;
};

struct YtDlpTaskDispatcher::Entry
{
    ZQMediaDownloadTaskPtr task;
    std::unique_ptr<Run> run;
    QString workDir;
    QString destination;
    QString cookies;
    qint64 order = 0;
    bool analysed = false;
    bool playlistProbed = false;
    // Held while the download is in this queue (see downloadHoldName).
    NameHold hold;
};

YtDlpTaskDispatcher::YtDlpTaskDispatcher(const QString &ytDlpPath, const QString &ffmpegPath, QObject *parent)
    : ZQMediaDownloadTaskDispatcher(parent)
    , m_ytDlpPath(ytDlpPath)
    , m_ffmpegPath(ffmpegPath)
    , m_store(std::make_unique<DownloadingStore>())
    , m_reaper(std::make_unique<ProcessReaper>())
    , m_network(new QNetworkAccessManager(this))
    , m_directory(AppPaths::moviesFolder())
{
    m_store->setWriteProblemHandler([this](const QString &why) {
        if (m_delegate)
            m_delegate->mediaDownloadTasksSaveDidFail(why);
    });
    if (!m_ytDlpPath.isEmpty()) {
        watchProgram();
        probeVersion();
    }
}

// --- The program's version --------------------------------------------------------------------------

void YtDlpTaskDispatcher::watchProgram()
{
    m_programWatcher = new QFileSystemWatcher(this);
    // The folder too: a program replaced by renaming a new file over it is a new file, which the
    // watch on the old one never sees.
    const QFileInfo program(m_ytDlpPath);
    m_programWatcher->addPath(program.absolutePath());
    m_programWatcher->addPath(program.absoluteFilePath());
    // An update writes for a while; the version is asked once the file has settled.
    m_programSettle = new QTimer(this);
    m_programSettle->setSingleShot(true);
    m_programSettle->setInterval(400);
    connect(m_programSettle, &QTimer::timeout, this, &YtDlpTaskDispatcher::programMayHaveChanged);
    const auto changed = [this] { m_programSettle->start(); };
    connect(m_programWatcher, &QFileSystemWatcher::fileChanged, this, changed);
    connect(m_programWatcher, &QFileSystemWatcher::directoryChanged, this, changed);
}

void YtDlpTaskDispatcher::programMayHaveChanged()
{
    const QFileInfo program(m_ytDlpPath);
    if (!program.exists())
        return;
    if (!m_programWatcher->files().contains(program.absoluteFilePath()))
        m_programWatcher->addPath(program.absoluteFilePath());
    // Other files of the folder changing leave the program as it was.
    if (program.lastModified() == m_programModified && program.size() == m_programSize)
        return;
    probeVersion();
}

void YtDlpTaskDispatcher::probeVersion()
{
    if (m_probing) {
        // Asked again once this answer is in.
        m_programSettle->start();
        return;
    }
    const QFileInfo program(m_ytDlpPath);
    const QDateTime modified = program.lastModified();
    const qint64 size = program.size();
    m_probing = true;
    auto *probe = new QProcess(this);
    m_versionProbe = probe;
    connect(probe, &QProcess::finished, this, [this, probe, modified, size](int code, QProcess::ExitStatus status) {
        m_probing = false;
        probe->deleteLater();
        if (code != 0 || status != QProcess::NormalExit)
            return;
        const QString version = QString::fromUtf8(probe->readAllStandardOutput()).trimmed();
        if (version.isEmpty())
            return;
        const QString old = m_version;
        m_version = version;
        m_programModified = modified;
        m_programSize = size;
        if (old.isEmpty() || old == version)
            return;
        IM_Logger::info(QStringLiteral("yt-dlp changed from %1 to %2").arg(old, version));
        // Reported from a turn of its own: the owner may ask the user right away.
        const QVariantMap info {{QStringLiteral("program"), m_ytDlpPath},
                                {QStringLiteral("oldVersion"), old},
                                {QStringLiteral("version"), version}};
        QTimer::singleShot(0, this, [this, info] {
            if (m_delegate)
                m_delegate->qelFetchKitUpdateDidComplete2(info);
        });
    });
    connect(probe, &QProcess::errorOccurred, this, [this, probe](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            m_probing = false;
            probe->deleteLater();
        }
    });
    probe->setChildProcessModifier(askVersionQuietly);
    probe->start(m_ytDlpPath, {QStringLiteral("--version")});
}

YtDlpTaskDispatcher::~YtDlpTaskDispatcher()
{
    // A version question still out is of no use any more.
    if (m_versionProbe) {
        QProcess *probe = m_versionProbe.data();
        probe->disconnect(this);
        probe->kill();
        probe->setParent(nullptr);
        m_reaper->reap(std::unique_ptr<QProcess>(probe));
    }
    cancelAllTasks();
    m_reaper.reset(); // the programs were killed: only their ends are left to collect
    m_store.reset(); // writes what is pending
}

// --- Preferences and loading ---------------------------------------------------------------------

void YtDlpTaskDispatcher::setObjectForPreferenceKey(const QVariant &value, const QString &key)
{
    if (key == QLatin1String("download-max-tasks")) {
        m_maxTasks = std::max(1, value.toInt());
        schedule();
    } else if (key == QLatin1String("download-directory")) {
        if (!value.toString().isEmpty())
            m_directory = value.toString();
    } else if (key == QLatin1String("download-auto-resume")) {
        m_autoResume = value.toBool();
    } else if (key == QLatin1String("download-speedup")) {
        m_speedup = value.toBool();
    }
}

void YtDlpTaskDispatcher::loadMediaDownloadTasksCompatibleDatabase(const QString &path)
{
    QPointer<YtDlpTaskDispatcher> self(this);
    m_databasePath = path;
    m_store->open(path, [self](const QList<DownloadingRecord> &records, qint32) {
        if (!self)
            return;
        for (DownloadingRecord record : records) {
            if (self->entryForID(record.downloadID))
                continue;
            record.guid = storedGuidAsName(record.guid, record.downloadID);
            // Another instance on this home has it in its queue (and may be downloading it): it stays
            // with that one.
            NameHold::Failure failure = NameHold::Failure::None;
            NameHold hold = NameHold::tryTake(downloadHoldName(record.guid, record.downloadID),
                                              NameHold::Kind::Exclusive, &failure);
            if (failure == NameHold::Failure::HeldByAnother) {
                IM_Logger::info(QStringLiteral("The download %1 (%2) is held by another running instance; not loaded")
                                    .arg(record.downloadID)
                                    .arg(record.pageUrl));
                continue;
            }
            // Where no hold can be made at all, no other instance can hold one either: this one is
            // taken to be the only one, and its stored downloads are its own.
            if (failure == NameHold::Failure::CannotHold && !self->m_holdsUnavailableSaid) {
                self->m_holdsUnavailableSaid = true;
                IM_Logger::error(QStringLiteral("Stored downloads cannot be held against other instances: no lock "
                                                "can be made in %1. They are loaded as this instance's own; "
                                                "another instance started on this home would load them too")
                                     .arg(NameHold::locksFolder()));
            }
            auto entry = std::make_unique<Entry>();
            entry->hold = std::move(hold);
            auto task = std::make_shared<ZQMediaDownloadTask>();
            task->setDispatcher(self);
            task->setDownloadID(record.downloadID);
            task->setPageUrl(record.pageUrl);
            task->setMediaTitle(record.title);
            task->setTargetFileName(record.filePath);
            task->setMediaThumbnail(record.thumbnailPath);
            task->setMediaIcon(record.webIconPath);
            task->setSizes(record.downloadSize, record.size);
            task->setAddDate(record.addDate);
            task->setMediaQuality(record.resolution);
            task->setDownloadContent(record.urlType);
            task->setGuid(record.guid);
            const QVariantMap &extra = record.resumeData;
            task->setParams(extra.value(QStringLiteral("params")).toMap());
            task->setPlaylist(extra.value(QStringLiteral("playlistName")).toString(),
                              extra.value(QStringLiteral("playlistUUID")).toString(),
                              extra.value(QStringLiteral("indexInPlaylist")).toInt());
            task->setDuration(extra.value(QStringLiteral("duration")).toLongLong());
            task->setMatchSubtitle(extra.value(QStringLiteral("matchSubtitle")).toBool());
            entry->workDir = extra.value(QStringLiteral("workDir")).toString();
            entry->destination = extra.value(QStringLiteral("destination")).toString();
            // Stored data without its folders (written by an older version, or damaged) still resumes:
            // the download gets the folders a new one gets. The partial file, if any, is not found again.
            // So does a download whose stored work folder is not one the app made for it: the folder
            // named is left as it is.
            if (entry->destination.isEmpty() || !QDir::isAbsolutePath(entry->destination))
                entry->destination = self->m_directory;
            if (entry->workDir.isEmpty()) {
                entry->workDir = freshWorkFolder(entry->destination, *task);
                IM_Logger::info(QStringLiteral("Download %1 had no work folder stored: it resumes in %2")
                                    .arg(task->downloadID())
                                    .arg(entry->workDir));
            } else if (!isOwnWorkFolder(entry->workDir, entry->destination)) {
                const QString stored = entry->workDir;
                entry->workDir = freshWorkFolder(entry->destination, *task);
                IM_Logger::error(QStringLiteral("Download %1 named %2 as its work folder, which is not one the app "
                                                "made for it: left as it is; the download resumes in %3")
                                     .arg(task->downloadID())
                                     .arg(stored, entry->workDir));
            }
            entry->analysed = extra.value(QStringLiteral("analysed")).toBool();
            entry->playlistProbed = extra.value(QStringLiteral("playlistProbed")).toBool();
            entry->cookies = record.cookie;
            entry->order = self->m_nextOrder++;
            // A run that was under way when the program ended starts again (or waits, paused, when
            // the user does not want that, or when the library cannot keep its progress); what the
            // user stopped stays stopped.
            const bool resume = self->m_autoResume && !self->m_store->isReadOnly();
            int status = record.status;
            switch (status) {
            case ZQMediaDownloadTask::Queued:
            case ZQMediaDownloadTask::Analysing:
                status = resume ? ZQMediaDownloadTask::Queued : ZQMediaDownloadTask::AnalysisStopped;
                break;
            case ZQMediaDownloadTask::Analysed:
            case ZQMediaDownloadTask::Downloading:
            case ZQMediaDownloadTask::Completing:
            case ZQMediaDownloadTask::Finished:
                status = resume ? ZQMediaDownloadTask::Analysed : ZQMediaDownloadTask::Paused;
                break;
            default:
                break;
            }
            task->setDownloadStatus(status);
            entry->task = task;
            if (self->m_delegate && !self->m_delegate->mediaDownloadTaskCouldLoad(*task))
                continue;
            self->m_queue.push_back(std::move(entry));
            self->save(*self->m_queue.back());
            if (self->m_delegate)
                self->m_delegate->mediaDownloadTaskDidLoad(task);
        }
    });
    // Right behind the reading of the library on the store's thread, so above every ID it holds. The
    // queue starts once these are in: downloads added meanwhile get their IDs from them first.
    reserveIDsAhead();
}

// --- Adding ----------------------------------------------------------------------------------------

int YtDlpTaskDispatcher::userSelectedContentOfURL(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return 0;
    if (QUrlQuery(parsed).hasQueryItem(QStringLiteral("list")) || parsed.path().contains(QStringLiteral("/playlist")))
        return ZQMediaDownloadTask::ContentPlaylist;
    return ZQMediaDownloadTask::ContentVideo;
}

std::unique_ptr<YtDlpTaskDispatcher::Entry> YtDlpTaskDispatcher::makeEntry(const QString &url,
                                                                           const QVariantMap &params)
{
    auto entry = std::make_unique<Entry>();
    auto task = std::make_shared<ZQMediaDownloadTask>();
    task->setDispatcher(this);
    task->setDownloadID(takeDownloadID());
    task->setGuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
    task->setPageUrl(url);
    task->setParams(params);
    int content = params.value(QStringLiteral("Contents")).toInt();
    if (!(content & (ZQMediaDownloadTask::ContentVideo | ZQMediaDownloadTask::ContentAudio)))
        content |= ZQMediaDownloadTask::ContentVideo;
    task->setDownloadContent(content);
    task->setMediaQuality(params.value(QStringLiteral("Quality")).toInt());
    task->setAddDate(QDateTime::currentDateTimeUtc());
    entry->task = task;
    entry->destination = m_directory;
    entry->workDir = freshWorkFolder(m_directory, *task);
    entry->hold = NameHold::tryTake(downloadHoldName(task->logFileID(), task->downloadID()));
    entry->cookies = params.value(QStringLiteral("Cookies")).toString();
    entry->order = m_nextOrder++;
    return entry;
}

// Another instance on this library picks IDs too, and what it has taken may not be in the file yet:
// only IDs reserved for this instance are given out, and those come from the store's thread once it
// has read the library. Until some are in (at start-up, or after a burst larger than the range kept
// ahead) a new download holds a provisional ID below zero: it names the download in this process only,
// is never stored, and gives way to a reserved one before the download is written or started.
qint32 YtDlpTaskDispatcher::takeDownloadID()
{
    m_reservationFailed = false;
    const std::optional<qint32> id = nextReservedID();
    reserveIDsAhead();
    return id ? *id : m_nextProvisionalID--;
}

std::optional<qint32> YtDlpTaskDispatcher::nextReservedID()
{
    useSpareRangeWhenSpent();
    if (m_nextID >= m_reservedEnd)
        return std::nullopt;
    return m_nextID++;
}

qint32 YtDlpTaskDispatcher::provisionalCount() const
{
    return qint32(std::count_if(m_queue.begin(), m_queue.end(), [](const auto &e) { return !hasStoredID(*e); }));
}

bool YtDlpTaskDispatcher::hasStoredID(const Entry &entry)
{
    return entry.task->downloadID() > 0;
}

// Queued downloads with provisional IDs take reserved ones, in queue order, and are written.
void YtDlpTaskDispatcher::assignReservedIDs()
{
    for (auto &entry : m_queue) {
        if (hasStoredID(*entry))
            continue;
        const std::optional<qint32> id = nextReservedID();
        if (!id)
            break;
        entry->task->setDownloadID(*id);
        save(*entry);
    }
    reserveIDsAhead();
}

// Once half of the reserved IDs are given out (or none are reserved), or downloads wait for one, the
// next range is reserved on the store's thread.
void YtDlpTaskDispatcher::reserveIDsAhead()
{
    const qint32 waiting = provisionalCount();
    if (m_reserving || m_reservationFailed || m_databasePath.isEmpty()
        || (waiting == 0 && (m_spareID > 0 || m_reservedEnd - m_nextID >= kReservedIDs / 2)))
        return;
    requestRange(std::max(kReservedIDs, waiting));
}

void YtDlpTaskDispatcher::requestRange(qint32 count)
{
    m_reserving = true;
    QPointer<YtDlpTaskDispatcher> self(this);
    m_store->reserveIDs(m_nextID, count, [self, count](qint32 first) {
        if (self)
            self->takeReservation(first, count);
    });
}

void YtDlpTaskDispatcher::takeReservation(qint32 first, qint32 count)
{
    m_reserving = false;
    // The library has been read by now (the store answers in order): the queue may start.
    m_loaded = true;
    const qint32 waiting = provisionalCount();
    if (first > 0) {
        keepSpareRange(first, count);
    } else if (waiting > 0 && waiting < count) {
        // Near the end of the range: what is left may do for the downloads that wait.
        requestRange(waiting);
        return;
    } else {
        // Not one ID is left above the library's (its stored IDs reach the end of the range): the
        // downloads that wait for one say so, and ask again when they are retried.
        m_reservationFailed = true;
        IM_Logger::error(QStringLiteral("Download queue: no download ID left in %1").arg(m_databasePath));
        const FetchError error {0, QStringLiteral("The library has no download ID left for this download."),
                                QStringLiteral("Every download ID up to %1 is taken in %2")
                                    .arg(std::numeric_limits<qint32>::max())
                                    .arg(m_databasePath)};
        for (auto &entry : m_queue) {
            const int status = entry->task->downloadStatus();
            if (!hasStoredID(*entry)
                && (status == ZQMediaDownloadTask::Queued || status == ZQMediaDownloadTask::Analysed))
                fail(*entry, error);
        }
    }
    schedule();
}

// A new range waits behind the one in use. Should one wait already (a range reserved at a quit while
// another was asked for), the one in use is done with first, else the new range stays unused.
void YtDlpTaskDispatcher::keepSpareRange(qint32 first, qint32 count)
{
    useSpareRangeWhenSpent();
    if (m_spareID > 0)
        return;
    m_spareID = first;
    m_spareCount = count;
}

void YtDlpTaskDispatcher::useSpareRangeWhenSpent()
{
    if (m_nextID < m_reservedEnd || m_spareID <= 0)
        return;
    m_nextID = std::exchange(m_spareID, 0);
    m_reservedEnd = qint64(m_nextID) + std::exchange(m_spareCount, 0);
}

// Written (and started) only under a reserved ID. A quit or a relaunch does not wait for the store's
// answer: downloads still without one get IDs reserved at once, so they are written all the same.
void YtDlpTaskDispatcher::assignReservedIDsNow()
{
    assignReservedIDs();
    const qint32 waiting = provisionalCount();
    if (waiting == 0 || m_databasePath.isEmpty())
        return;
    const qint32 first = m_store->reserveIDsNow(m_nextID, waiting);
    if (first <= 0)
        return;
    keepSpareRange(first, waiting);
    assignReservedIDs();
}

ZQMediaDownloadTaskPtr YtDlpTaskDispatcher::addMediaDownloadTask(const QString &url, const QVariantMap &params)
{
    if (userSelectedContentOfURL(url) == 0)
        return nullptr;
    std::unique_ptr<Entry> entry = makeEntry(url, params);
    ZQMediaDownloadTaskPtr task = entry->task;
    if (m_delegate && !m_delegate->mediaDownloadTaskCouldAdd(*task))
        return nullptr;
    m_queue.push_back(std::move(entry));
    save(*m_queue.back());
    if (m_delegate)
        m_delegate->mediaDownloadTaskDidAdded(task);
    schedule();
    return task;
}

ZQMediaDownloadTaskDispatcher::TaskList YtDlpTaskDispatcher::addMediaDownloadTasks(const QList<QVariantMap> &items,
                                                                                   const QString &from,
                                                                                   const QVariantMap &params)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString name
        = params.value(QStringLiteral("PlaylistName"), from.isEmpty() ? QStringLiteral("Playlist") : from).toString();
    std::vector<std::unique_ptr<Entry>> made;
    TaskList tasks;
    QVariantMap one = params;
    one.insert(QStringLiteral("Contents"),
               params.value(QStringLiteral("Contents")).toInt() & ~int(ZQMediaDownloadTask::ContentPlaylist));
    for (int i = 0; i < items.size(); ++i) {
        const QString url = items[i].value(QStringLiteral("PageUrl")).toString();
        if (userSelectedContentOfURL(url) == 0)
            continue;
        auto entry = makeEntry(url, one);
        entry->task->setPlaylist(name, uuid, i + 1);
        entry->task->setMediaTitle(items[i].value(QStringLiteral("Title")).toString());
        entry->task->setDuration(items[i].value(QStringLiteral("Duration")).toLongLong());
        entry->playlistProbed = true;
        tasks.append(entry->task);
        made.push_back(std::move(entry));
    }
    if (tasks.isEmpty() || (m_delegate && !m_delegate->mediaDownloadTasksCouldAdd(tasks)))
        return {};
    for (auto &entry : made) {
        m_queue.push_back(std::move(entry));
        save(*m_queue.back());
    }
    if (m_delegate)
        m_delegate->mediaDownloadTasksDidAdd(tasks);
    schedule();
    return tasks;
}

ZQMediaDownloadTaskPtr YtDlpTaskDispatcher::addMediaSnifferTask(const QString &url, const QString &browser,
                                                                const QList<ZQMediaDownloadTaskObserver *> &observers)
{
    if (userSelectedContentOfURL(url) == 0)
        return nullptr;
    std::unique_ptr<Entry> entry = makeEntry(url, {});
    entry->task->setBrowser(browser);
    for (ZQMediaDownloadTaskObserver *observer : observers)
        entry->task->addObserver(observer);
    entry->playlistProbed = true;
    m_sniffers.push_back(std::move(entry));
    Entry &added = *m_sniffers.back();
    startRun(added, RunKind::Analysis);
    return added.task;
}

void YtDlpTaskDispatcher::snifferTaskStartDownload(const ZQMediaDownloadTaskPtr &task, const QVariantMap &params)
{
    auto it = std::find_if(m_sniffers.begin(), m_sniffers.end(), [&](const auto &e) { return e->task == task; });
    if (it == m_sniffers.end())
        return;
    std::unique_ptr<Entry> entry = std::move(*it);
    m_sniffers.erase(it);
    if (entry->run)
        stopRun(*entry, StopReason::Remove);
    task->setParams(params);
    int content = params.value(QStringLiteral("Contents")).toInt();
    if (!(content & (ZQMediaDownloadTask::ContentVideo | ZQMediaDownloadTask::ContentAudio)))
        content |= ZQMediaDownloadTask::ContentVideo;
    task->setDownloadContent(content);
    if (params.contains(QStringLiteral("Quality")))
        task->setMediaQuality(params.value(QStringLiteral("Quality")).toInt());
    task->setDownloadStatus(entry->analysed ? ZQMediaDownloadTask::Analysed : ZQMediaDownloadTask::Queued);
    if (m_delegate && !m_delegate->mediaDownloadTaskCouldAdd(*task))
        return;
    m_queue.push_back(std::move(entry));
    save(*m_queue.back());
    if (m_delegate)
        m_delegate->mediaDownloadTaskDidAdded(task);
    schedule();
}

// --- Commands --------------------------------------------------------------------------------------

void YtDlpTaskDispatcher::pauseTask(ZQMediaDownloadTask &task)
{
    Entry *entry = entryFor(&task);
    if (!entry)
        return;
    const int status = task.downloadStatus();
    if (status == ZQMediaDownloadTask::Queued || status == ZQMediaDownloadTask::Analysing) {
        cancelTask(task);
        return;
    }
    if (status != ZQMediaDownloadTask::Analysed && status != ZQMediaDownloadTask::Downloading)
        return;
    task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadDownloadWillPause(task); });
    if (entry->run) {
        stopRun(*entry, StopReason::Pause);
        return;
    }
    setStatus(*entry, ZQMediaDownloadTask::Paused);
    task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadDownloadDidPaused(task); });
}

void YtDlpTaskDispatcher::cancelTask(ZQMediaDownloadTask &task)
{
    Entry *entry = entryFor(&task);
    if (!entry)
        return;
    if (entry->run) {
        stopRun(*entry, StopReason::Cancel);
        return;
    }
    if (task.downloadStatus() == ZQMediaDownloadTask::Queued) {
        setStatus(*entry, ZQMediaDownloadTask::AnalysisStopped);
        task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadSniffingDidCanceled(task); });
        schedule();
    }
}

void YtDlpTaskDispatcher::resumeTask(ZQMediaDownloadTask &task)
{
    if (task.downloadStatus() != ZQMediaDownloadTask::Downloading)
        retryTask(task);
}

void YtDlpTaskDispatcher::retryTask(ZQMediaDownloadTask &task)
{
    Entry *entry = entryFor(&task);
    const int status = task.downloadStatus();
    if (!entry || entry->run
        || (status != ZQMediaDownloadTask::AnalysisStopped && status != ZQMediaDownloadTask::AnalysisFailed
            && status != ZQMediaDownloadTask::Paused && status != ZQMediaDownloadTask::DownloadFailed))
        return;
    task.setLastError(std::nullopt);
    m_reservationFailed = false; // a download without an ID asks for one again
    setStatus(*entry, entry->analysed ? ZQMediaDownloadTask::Analysed : ZQMediaDownloadTask::Queued);
    task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadDownloadDidReset(task); });
    schedule();
}

void YtDlpTaskDispatcher::pauseTasks(const std::optional<TaskList> &tasks)
{
    const TaskList list = tasks.value_or(this->tasks());
    for (const ZQMediaDownloadTaskPtr &task : list)
        if (task && ZQMediaDownloadTask::isRunning(task->downloadStatus()))
            pauseTask(*task);
}

void YtDlpTaskDispatcher::restartTasks(const std::optional<TaskList> &tasks)
{
    const TaskList list = tasks.value_or(this->tasks());
    for (const ZQMediaDownloadTaskPtr &task : list) {
        if (!task)
            continue;
        const int status = task->downloadStatus();
        // "Resume all" resumes what was stopped; failures wait for an explicit retry.
        if (status == ZQMediaDownloadTask::AnalysisStopped || status == ZQMediaDownloadTask::Paused
            || (tasks && ZQMediaDownloadTask::isFailed(status)))
            retryTask(*task);
    }
}

void YtDlpTaskDispatcher::removeTasks(const std::optional<TaskList> &tasks)
{
    const TaskList list = tasks.value_or(this->tasks());
    for (const ZQMediaDownloadTaskPtr &task : list) {
        Entry *entry = task ? entryFor(task.get()) : nullptr;
        if (!entry)
            continue;
        if (m_delegate)
            m_delegate->mediaDownloadTaskWillbeRemoved(task);
        dropEntry(*entry, true);
    }
    schedule();
}

void YtDlpTaskDispatcher::rearrange(const TaskList &tasks)
{
    std::vector<std::unique_ptr<Entry>> ordered;
    for (const ZQMediaDownloadTaskPtr &task : tasks) {
        auto it = std::find_if(m_queue.begin(), m_queue.end(), [&](const auto &e) { return e && e->task == task; });
        if (it != m_queue.end())
            ordered.push_back(std::move(*it));
    }
    for (auto &rest : m_queue)
        if (rest)
            ordered.push_back(std::move(rest));
    m_queue = std::move(ordered);
    for (auto &entry : m_queue) {
        entry->order = m_nextOrder++;
        save(*entry);
    }
    schedule();
}

void YtDlpTaskDispatcher::cancelAllTasks()
{
    // Quitting: the programs stop, the partial files and the rows stay as they are, so that the
    // next start continues where this one ended.
    m_quitting = true;
    for (auto *list : {&m_queue, &m_sniffers})
        for (auto &entry : *list)
            if (entry->run)
                stopRun(*entry, StopReason::Quit);
    if (m_store) {
        assignReservedIDsNow();
        m_store->flush();
    }
}

void YtDlpTaskDispatcher::synchronize()
{
    assignReservedIDsNow();
    for (const auto &entry : m_queue)
        save(*entry);
    m_store->flush();
}

ZQMediaDownloadTaskDispatcher::TaskList YtDlpTaskDispatcher::tasks() const
{
    TaskList list;
    for (const auto &entry : m_queue)
        list.append(entry->task);
    return list;
}

int YtDlpTaskDispatcher::runningCount() const
{
    return int(std::count_if(m_queue.begin(), m_queue.end(),
                             [](const auto &e) { return e->run && e->run->stop == StopReason::None; }));
}

int YtDlpTaskDispatcher::endingCount() const
{
    return m_reaper ? m_reaper->pending() : 0;
}

// --- Runs ------------------------------------------------------------------------------------------

YtDlpTaskDispatcher::Entry *YtDlpTaskDispatcher::entryFor(const ZQMediaDownloadTask *task) const
{
    return task ? entryForID(task->downloadID()) : nullptr;
}

YtDlpTaskDispatcher::Entry *YtDlpTaskDispatcher::entryForID(qint32 id) const
{
    for (auto *list : {&m_queue, &m_sniffers})
        for (const auto &entry : *list)
            if (entry && entry->task->downloadID() == id)
                return entry.get();
    return nullptr;
}

void YtDlpTaskDispatcher::schedule()
{
    assignReservedIDs();
    if (m_quitting || !m_loaded)
        return;
    int running = runningCount();
    for (auto &entry : m_queue) {
        if (running >= m_maxTasks)
            break;
        if (entry->run || !hasStoredID(*entry))
            continue;
        const int status = entry->task->downloadStatus();
        if (status != ZQMediaDownloadTask::Queued && status != ZQMediaDownloadTask::Analysed)
            continue;
        const bool probe
            = (entry->task->downloadContent() & ZQMediaDownloadTask::ContentPlaylist) && !entry->playlistProbed;
        startRun(*entry, probe ? RunKind::PlaylistProbe : RunKind::Full);
        ++running;
    }
}

void YtDlpTaskDispatcher::startRun(Entry &entry, RunKind kind)
{
    ZQMediaDownloadTask &task = *entry.task;
    if (m_ytDlpPath.isEmpty()) {
        fail(entry,
             {-1, QStringLiteral("The yt-dlp program was not found."),
              QStringLiteral("yt-dlp: not found beside the application or on PATH")});
        return;
    }
    if (!makeWorkFolder(entry.workDir)) {
        fail(entry, {-1, QStringLiteral("Cannot create the folder %1").arg(entry.workDir), QString()});
        return;
    }
    QString cookiesFile;
    if (!entry.cookies.isEmpty()) {
        cookiesFile = QDir(entry.workDir).filePath(QStringLiteral("cookies.txt"));
        if (writeFileAtomically(cookiesFile, YtDlpCommand::netscapeCookies(entry.cookies, QUrl(task.pageUrl()).host())))
            QFile::setPermissions(cookiesFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        else
            cookiesFile.clear();
    }
    QStringList args;
    if (kind == RunKind::Full) {
        YtDlpCommand::Request request;
        const QVariantMap params = task.params();
        request.url = task.pageUrl();
        request.content = task.downloadContent();
        request.quality = params.value(QStringLiteral("Quality")).toInt();
        request.format = params.value(QStringLiteral("Format")).toString();
        request.subtitleCode = params.value(QStringLiteral("SubtitleCode")).toString();
        request.cookiesFile = cookiesFile;
        request.workDir = entry.workDir;
        request.ffmpegPath = m_ffmpegPath;
        request.speedup = m_speedup;
        args = YtDlpCommand::downloadArguments(request);
    } else {
        args = YtDlpCommand::analysisArguments(task.pageUrl(), kind == RunKind::PlaylistProbe, cookiesFile);
    }

    entry.run = std::make_unique<Run>();
    Run &run = *entry.run;
    run.kind = kind;
    run.process = std::make_unique<QProcess>();
    run.process->setProgram(m_ytDlpPath);
    run.process->setArguments(args);
    run.process->setWorkingDirectory(entry.workDir);
    run.process->setChildProcessModifier(stopWithParent);
    const qint32 id = task.downloadID();
    connect(run.process.get(), &QProcess::readyReadStandardOutput, this, [this, id] { readOutput(id); });
    connect(run.process.get(), &QProcess::readyReadStandardError, this, [this, id] {
        if (Entry *e = entryForID(id); e && e->run) {
            e->run->err += e->run->process->readAllStandardError();
            if (e->run->err.size() > kStderrTail)
                e->run->err = e->run->err.right(kStderrTail);
        }
    });
    connect(run.process.get(), &QProcess::finished, this, [this, id](int code, QProcess::ExitStatus status) {
        runFinished(id, code, status == QProcess::CrashExit);
    });
    connect(run.process.get(), &QProcess::errorOccurred, this, [this, id](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            runFinished(id, -1, false);
    });
    run.sinceNotify.start();
    run.sinceSave.start();

    if (kind != RunKind::Full || !entry.analysed) {
        setStatus(entry, ZQMediaDownloadTask::Analysing);
        task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadSniffingDidStarted(task); });
    }
    run.process->start();
}

void YtDlpTaskDispatcher::stopRun(Entry &entry, StopReason reason, std::function<void()> afterEnd)
{
    if (!entry.run)
        return;
    entry.run->stop = reason;
    QProcess &process = *entry.run->process;
    if (reason == StopReason::Remove || reason == StopReason::Quit) {
        // Nobody waits for this run any more: no report when it ends. It is waited for off this
        // thread, and what follows its end (its files removed) runs there after it.
        process.disconnect(this);
        signalRun(process, SIGKILL);
        m_reaper->reap(std::move(entry.run->process), std::move(afterEnd));
        entry.run.reset();
        return;
    }
    // The program ends at once; what it downloaded stays in the partial file.
    signalRun(process, SIGTERM);
}

void YtDlpTaskDispatcher::readOutput(qint32 id)
{
    Entry *entry = entryForID(id);
    if (!entry || !entry->run)
        return;
    Run &run = *entry->run;
    run.out += run.process->readAllStandardOutput();
    if (run.kind != RunKind::Full)
        return; // one JSON document, read at the end
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = run.out.indexOf('\n', start);
        if (end < 0)
            break;
        const QByteArray line = run.out.mid(start, end - start);
        start = end + 1;
        if (auto progress = YtDlpCommand::parseProgressLine(line))
            handleProgress(*entry, *progress);
        else if (auto file = YtDlpCommand::parseFinalFileLine(line)) {
            if (run.finalFile.isEmpty())
                run.finalFile = *file;
            run.finalFiles << *file;
        } else if (line.startsWith('{')) {
            run.infos << QJsonDocument::fromJson(line).object();
            if (!run.infoSeen)
                handleInfoLine(*entry, line);
        }
        if (!entry->run)
            return;
    }
    run.out.remove(0, start);
}

void YtDlpTaskDispatcher::handleInfoLine(Entry &entry, const QByteArray &line)
{
    ZQMediaDownloadTask &task = *entry.task;
    entry.run->infoSeen = true;
    const QJsonObject info = QJsonDocument::fromJson(line).object();
    std::optional<ZQMediaSniffingResult> result = ZQMediaSniffingResult::fromInfoJson(line);
    if (result) {
        if (!result->mediaTitle.isEmpty())
            task.setMediaTitle(result->mediaTitle);
        task.setDuration(result->duration);
        task.setSniffingResult(result);
    }
    if (!(task.downloadContent() & ZQMediaDownloadTask::ContentAudio)
        && info.value(QStringLiteral("height")).toInt() > 0)
        task.setMediaQuality(info.value(QStringLiteral("height")).toInt());
    const QJsonObject subtitles = info.value(QStringLiteral("requested_subtitles")).toObject();
    task.setMatchSubtitle(!subtitles.isEmpty());
    qint64 size = ZQMediaSniffingResult::wholeCount(info.value(QStringLiteral("filesize")));
    if (size <= 0)
        size = ZQMediaSniffingResult::wholeCount(info.value(QStringLiteral("filesize_approx")));
    if (size > 0 && task.mediaSize() <= 0)
        task.setSizes(task.downloadedSize(), size);
    const bool wasAnalysing = task.downloadStatus() == ZQMediaDownloadTask::Analysing;
    entry.analysed = true;
    if (wasAnalysing) {
        setStatus(entry, ZQMediaDownloadTask::Analysed);
        task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadSniffingDidCompleted(task); });
    } else {
        save(entry);
    }
    if (result)
        fetchPictures(entry, result->thumbnailUrl);
}

void YtDlpTaskDispatcher::handleProgress(Entry &entry, const YtDlpCommand::Progress &progress)
{
    ZQMediaDownloadTask &task = *entry.task;
    Run &run = *entry.run;
    if (run.stop != StopReason::None)
        return;
    task.setSizes(progress.downloaded, progress.total > 0 ? progress.total : task.mediaSize());
    task.setDownloadSpeed(progress.speed);
    if (task.downloadStatus() != ZQMediaDownloadTask::Downloading) {
        setStatus(entry, ZQMediaDownloadTask::Downloading);
        task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadDownloadDidStarted(task); });
    }
    if (progress.finished || run.sinceNotify.elapsed() >= kNotifyIntervalMs) {
        run.sinceNotify.restart();
        const qint64 speed = progress.speed;
        task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadDownloading(task, speed); });
    }
    if (run.sinceSave.elapsed() >= kSaveIntervalMs) {
        run.sinceSave.restart();
        save(entry);
    }
}

void YtDlpTaskDispatcher::runFinished(qint32 id, int exitCode, bool crashed)
{
    Entry *entry = entryForID(id);
    if (!entry || !entry->run)
        return;
    readOutput(id);
    if (!entry->run)
        return;
    ZQMediaDownloadTask &task = *entry->task;
    std::unique_ptr<Run> run = std::move(entry->run);
    run->process->disconnect(this);
    // The process object may still be inside its own signal: let the event loop delete it.
    run->process.release()->deleteLater();

    switch (run->stop) {
    case StopReason::Pause:
    case StopReason::Cancel:
        if (entry->analysed) {
            setStatus(*entry, ZQMediaDownloadTask::Paused);
            task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadDownloadDidPaused(task); });
        } else {
            setStatus(*entry, ZQMediaDownloadTask::AnalysisStopped);
            task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadSniffingDidCanceled(task); });
        }
        schedule();
        return;
    case StopReason::Remove:
    case StopReason::Quit:
        return;
    case StopReason::None:
        break;
    }

    if (exitCode != 0 || crashed) {
        FetchError error;
        error.code = crashed ? -2 : exitCode;
        error.message = exitCode == -1 ? QStringLiteral("The yt-dlp program could not be started.")
                                       : YtDlpCommand::errorMessage(run->err);
        error.reason = YtDlpCommand::failureReason(error.message);
        error.details = QStringLiteral("yt-dlp %1\n%2\n%3")
                            .arg(m_version.isEmpty() ? QStringLiteral("(version unknown)") : m_version, m_ytDlpPath,
                                 QString::fromUtf8(run->err));
        fail(*entry, error);
        schedule();
        return;
    }
    switch (run->kind) {
    case RunKind::Full:
        entry->run = std::move(run); // finishDownload reads the final file name
        finishDownload(*entry);
        break;
    case RunKind::Analysis:
        finishAnalysis(*entry, run->out);
        break;
    case RunKind::PlaylistProbe:
        expandPlaylist(*entry, run->out);
        break;
    }
    schedule();
}

void YtDlpTaskDispatcher::finishAnalysis(Entry &entry, const QByteArray &json)
{
    ZQMediaDownloadTask &task = *entry.task;
    std::optional<ZQMediaSniffingResult> result = ZQMediaSniffingResult::fromInfoJson(json);
    if (!result) {
        fail(entry,
             {0, QStringLiteral("The page's information could not be read."), QString::fromUtf8(json.left(2000))});
        return;
    }
    if (!result->mediaTitle.isEmpty())
        task.setMediaTitle(result->mediaTitle);
    task.setDuration(result->duration);
    task.setSniffingResult(result);
    entry.analysed = true;
    setStatus(entry, ZQMediaDownloadTask::Analysed);
    task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadSniffingDidCompleted(task); });
    // A window that asked and went away leaves a task nobody will start.
    auto it = std::find_if(m_sniffers.begin(), m_sniffers.end(), [&](const auto &e) { return e.get() == &entry; });
    if (it != m_sniffers.end() && task.observers().isEmpty())
        m_sniffers.erase(it);
}

void YtDlpTaskDispatcher::expandPlaylist(Entry &entry, const QByteArray &json)
{
    ZQMediaDownloadTaskPtr task = entry.task;
    const QJsonObject info = QJsonDocument::fromJson(json).object();
    const QJsonArray entries = info.value(QStringLiteral("entries")).toArray();
    const bool isList
        = info.value(QStringLiteral("_type")).toString() == QStringLiteral("playlist") && !entries.isEmpty();
    if (!isList || (m_delegate && !m_delegate->isPlaylistCouldAnalyst(task->pageUrl(), task->params()))) {
        // One video after all: download it as such.
        entry.playlistProbed = true;
        setStatus(entry, ZQMediaDownloadTask::Queued);
        task->notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadDownloadDidReset(*task); });
        return;
    }
    QList<QVariantMap> items;
    for (const QJsonValue &value : entries) {
        const QJsonObject item = value.toObject();
        QString url = item.value(QStringLiteral("url")).toString();
        if (url.isEmpty())
            url = item.value(QStringLiteral("webpage_url")).toString();
        // Relative entries of a page resolve against the page.
        url = QUrl(task->pageUrl()).resolved(QUrl(url)).toString();
        items.append(
            {{QStringLiteral("PageUrl"), url},
             {QStringLiteral("Title"), item.value(QStringLiteral("title")).toString()},
             {QStringLiteral("Duration"), ZQMediaSniffingResult::wholeCount(item.value(QStringLiteral("duration")))}});
    }
    QVariantMap params = task->params();
    QString title = info.value(QStringLiteral("title")).toString();
    params.insert(QStringLiteral("PlaylistName"), title.isEmpty() ? task->pageUrl() : title);
    if (m_delegate)
        m_delegate->mediaDownloadTaskWillbeRemoved(task);
    dropEntry(entry, true);
    addMediaDownloadTasks(items, task->pageUrl(), params);
}

void YtDlpTaskDispatcher::finishDownload(Entry &entry)
{
    ZQMediaDownloadTaskPtr task = entry.task;
    setStatus(entry, ZQMediaDownloadTask::Completing);
    task->notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadDownloadDidCompleted(*task); });

    std::unique_ptr<Run> run = std::move(entry.run);
    QString produced = run ? run->finalFile : QString();
    if (produced.isEmpty() || !QFileInfo::exists(produced)) {
        // Take the largest finished file of the work folder.
        qint64 largest = -1;
        QDirIterator it(entry.workDir, QDir::Files);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (!isMediaLeftover(info) && info.size() > largest) {
                largest = info.size();
                produced = info.absoluteFilePath();
            }
        }
    }
    if (produced.isEmpty()) {
        fail(entry, {0, QStringLiteral("The downloaded file is missing."), QString()});
        return;
    }
    // Every video the page gave, each with its own information (the first is this task's).
    struct Produced
    {
        QString file;
        QJsonObject info;
        QString target;
    };
    QList<Produced> videos;
    if (run && run->finalFiles.size() > 1) {
        for (qsizetype i = 0; i < run->finalFiles.size(); ++i) {
            const QString &file = run->finalFiles.at(i);
            if (QFileInfo::exists(file))
                videos.append({QFileInfo(file).absoluteFilePath(), run->infos.value(i), QString()});
        }
    }
    if (videos.isEmpty())
        videos.append({QFileInfo(produced).absoluteFilePath(), QJsonObject(), QString()});
    QDir().mkpath(entry.destination);
    // The media and what came with it (subtitles) move into the download folder, never over a file.
    // The videos go first: what came with one ("<name>.<language>.vtt") then takes the name the video
    // got, so it is still found beside it when that name had to be made free.
    // The work folder is the journal's word: only one inside its partial folder is the app's to empty.
    const QString partial = partialFolderOf(entry.workDir);
    QStringList companions;
    QDirIterator it(entry.workDir, QDir::Files);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (isMediaLeftover(info))
            continue;
        const QString source = info.absoluteFilePath();
        auto video = std::find_if(videos.begin(), videos.end(), [&](const Produced &p) { return p.file == source; });
        if (video == videos.end()) {
            companions << source;
            continue;
        }
        const QString destination = uniqueDestination(entry.destination, info.fileName());
        if (!OwnFile::moveStoredOut(source, destination, partial)) {
            if (video == videos.begin()) {
                fail(entry, {0, QStringLiteral("Cannot move the file into %1").arg(entry.destination), destination});
                return;
            }
            continue;
        }
        video->target = destination;
    }
    for (const QString &source : std::as_const(companions)) {
        QString fileName = QFileInfo(source).fileName();
        qsizetype matched = 0;
        QString renamed;
        for (const Produced &video : std::as_const(videos)) {
            const QString stem = QFileInfo(video.file).completeBaseName() + QLatin1Char('.');
            if (!video.target.isEmpty() && stem.size() > matched && fileName.startsWith(stem)) {
                matched = stem.size();
                renamed = QFileInfo(video.target).completeBaseName() + QLatin1Char('.') + fileName.mid(stem.size());
            }
        }
        if (!renamed.isEmpty())
            fileName = renamed;
        OwnFile::moveStoredOut(source, uniqueDestination(entry.destination, fileName), partial);
    }
    OwnFile::removeStoredFolder(entry.workDir, partial);
    removeEmptyPartialFolder(entry.workDir);

    // The other videos of the page become finished downloads of their own, and all of them one
    // playlist, so that each reaches the library.
    QList<ZQMediaDownloadTaskPtr> finished {task};
    if (videos.size() > 1) {
        const QJsonObject &first = videos.first().info;
        QString name = first.value(QStringLiteral("playlist_title")).toString();
        if (name.isEmpty())
            name = first.value(QStringLiteral("playlist")).toString();
        if (name.isEmpty())
            name = task->mediaTitle().isEmpty() ? task->pageUrl() : task->mediaTitle();
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        for (qsizetype i = 0; i < videos.size(); ++i) {
            const Produced &video = videos.at(i);
            if (video.target.isEmpty())
                continue;
            ZQMediaDownloadTaskPtr one = task;
            if (i > 0) {
                one = makeEntry(task->pageUrl(), task->params())->task;
                one->setDispatcher(nullptr);
                one->setMediaIcon(task->mediaIcon());
                one->setMatchSubtitle(task->matchSubtitle());
                if (!(one->downloadContent() & ZQMediaDownloadTask::ContentAudio)
                    && video.info.value(QStringLiteral("height")).toInt() > 0)
                    one->setMediaQuality(video.info.value(QStringLiteral("height")).toInt());
                one->setDuration(ZQMediaSniffingResult::wholeCount(video.info.value(QStringLiteral("duration"))));
                finished << one;
            }
            const QString title = video.info.value(QStringLiteral("title")).toString();
            if (!title.isEmpty())
                one->setMediaTitle(title);
            const int index = video.info.value(QStringLiteral("playlist_index")).toInt();
            one->setPlaylist(name, uuid, index > 0 ? index : int(i + 1));
            one->setTargetFileName(video.target);
            const qint64 size = QFileInfo(video.target).size();
            one->setSizes(size, size);
            one->setDownloadStatus(ZQMediaDownloadTask::Finished);
        }
    } else {
        task->setTargetFileName(videos.first().target);
        const qint64 size = QFileInfo(videos.first().target).size();
        task->setSizes(size, size);
    }
    setStatus(entry, ZQMediaDownloadTask::Finished);
    task->notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadDownloadDidFinished(*task); });
    if (m_delegate) {
        for (const ZQMediaDownloadTaskPtr &one : std::as_const(finished))
            m_delegate->mediaDownloadTaskDidFinished(one);
    }
    // The delegate may have removed it already.
    if (Entry *still = entryFor(task.get()))
        dropEntry(*still, false);
}

void YtDlpTaskDispatcher::fail(Entry &entry, const FetchError &error)
{
    ZQMediaDownloadTask &task = *entry.task;
    task.setLastError(error);
    writeCoreLog(task, error);
    IM_Logger::error(QStringLiteral("Download failed (%1): %2").arg(task.pageUrl(), error.message));
    if (!entry.analysed) {
        setStatus(entry, ZQMediaDownloadTask::AnalysisFailed);
        task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadSniffingDidFailed(task, &error); });
    } else {
        setStatus(entry, ZQMediaDownloadTask::DownloadFailed);
        task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadDownloadDidFailed(task, &error); });
    }
}

void YtDlpTaskDispatcher::setStatus(Entry &entry, int status)
{
    entry.task->setDownloadStatus(status);
    save(entry);
}

void YtDlpTaskDispatcher::save(const Entry &entry)
{
    // Tasks only analysed for a window are not part of the queue.
    // Nor are those without a reserved ID yet (they are written when it comes).
    if (!m_store || !hasStoredID(entry)
        || std::none_of(m_queue.begin(), m_queue.end(), [&](const auto &e) { return e.get() == &entry; }))
        return;
    const ZQMediaDownloadTask &task = *entry.task;
    DownloadingRecord r;
    r.downloadID = task.downloadID();
    r.pageUrl = task.pageUrl();
    r.title = task.mediaTitle();
    r.filePath = task.targetFileName();
    r.thumbnailPath = task.mediaThumbnail();
    r.webIconPath = task.mediaIcon();
    r.status = task.downloadStatus();
    r.size = task.mediaSize();
    r.downloadSize = task.downloadedSize();
    r.addDate = task.addDate();
    r.resolution = task.mediaQuality();
    r.cookie = entry.cookies;
    r.urlType = task.downloadContent();
    r.onlyAudio = task.downloadContent() & ZQMediaDownloadTask::ContentAudio;
    r.guid = task.logFileID();
    r.resumeData = {{QStringLiteral("order"), entry.order},
                    {QStringLiteral("params"), task.params()},
                    {QStringLiteral("playlistName"), task.playlistName()},
                    {QStringLiteral("playlistUUID"), task.playlistUUID()},
                    {QStringLiteral("indexInPlaylist"), task.indexInPlaylist()},
                    {QStringLiteral("workDir"), entry.workDir},
                    {QStringLiteral("destination"), entry.destination},
                    {QStringLiteral("duration"), task.duration()},
                    {QStringLiteral("matchSubtitle"), task.matchSubtitle()},
                    {QStringLiteral("analysed"), entry.analysed},
                    {QStringLiteral("playlistProbed"), entry.playlistProbed}};
    m_store->save(r);
}

void YtDlpTaskDispatcher::dropEntry(Entry &entry, bool deletePartialFiles)
{
    // Only our own work folder, never a folder the user named; once its program has ended, and with
    // the download held until then.
    const bool removeWork = deletePartialFiles && !partialFolderOf(entry.workDir).isEmpty();
    std::function<void()> removeFiles
        = [workDir = entry.workDir, removeWork, hold = std::make_shared<NameHold>(std::move(entry.hold))] {
              if (removeWork) {
                  OwnFile::removeStoredFolder(workDir, partialFolderOf(workDir));
                  removeEmptyPartialFolder(workDir);
              }
          };
    if (entry.run) {
        stopRun(entry, StopReason::Remove, std::move(removeFiles));
        removeFiles = nullptr;
    }
    const qint32 id = entry.task->downloadID();
    ZQMediaDownloadTaskPtr task = entry.task;
    task->setDispatcher(nullptr);
    for (auto *list : {&m_queue, &m_sniffers}) {
        auto it = std::find_if(list->begin(), list->end(), [&](const auto &e) { return e.get() == &entry; });
        if (it != list->end()) {
            if (list == &m_queue && id > 0)
                m_store->remove(id);
            list->erase(it);
            break;
        }
    }
    if (removeFiles)
        removeFiles();
}

void YtDlpTaskDispatcher::writeCoreLog(const ZQMediaDownloadTask &task, const FetchError &error) const
{
    const QString folder
        = AppPaths::fromMacStylePath(QStringLiteral("~/Library/Application Support/QelFetchKit/aLogs"));
    if (!AppPaths::ensurePrivateFolder(folder))
        return;
    const QString text = QStringLiteral("page: %1\nexit: %2\nerror: %3\n%4\n")
                             .arg(task.pageUrl())
                             .arg(error.code)
                             .arg(error.message, error.details);
    writeFileAtomically(QDir(folder).filePath(task.logFileID() + QStringLiteral("-core.log")), text.toUtf8());
}

QString YtDlpTaskDispatcher::uniqueDestination(const QString &folder, const QString &fileName) const
{
    const QFileInfo name(fileName);
    const QString base = name.completeBaseName();
    const QString suffix = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
    QString candidate = QDir(folder).filePath(fileName);
    for (int i = 1; QFileInfo::exists(candidate); ++i)
        candidate = QDir(folder).filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(i).arg(suffix));
    return candidate;
}

void YtDlpTaskDispatcher::fetchPictures(Entry &entry, const QString &thumbnailUrl)
{
    ZQMediaDownloadTaskPtr task = entry.task;
    const QString support = AppPaths::brandSupportFolder();
    struct Wanted
    {
        QUrl url;
        QString path;
        bool icon;
    };
    QList<Wanted> wanted;
    const QUrl page(task->pageUrl());
    if (!thumbnailUrl.isEmpty() && task->mediaThumbnail().isEmpty()
        && !(task->downloadContent() & ZQMediaDownloadTask::ContentAudio)) {
        const QUrl url = page.resolved(QUrl(thumbnailUrl));
        const QString suffix = QFileInfo(url.path()).suffix().left(5);
        wanted.append(
            {url,
             QDir(support).filePath(QStringLiteral("Thumbnail/%1.%2")
                                        .arg(task->logFileID(), suffix.isEmpty() ? QStringLiteral("jpg") : suffix)),
             false});
    }
    if (task->mediaIcon().isEmpty() && !page.host().isEmpty()) {
        QUrl icon = page;
        icon.setPath(QStringLiteral("/favicon.ico"));
        icon.setQuery(QString());
        icon.setFragment(QString());
        const QString path = QDir(support).filePath(QStringLiteral("Favicon/%1.ico").arg(page.host()));
        if (QFileInfo::exists(path))
            task->setMediaIcon(path);
        else
            wanted.append({icon, path, true});
    }
    const qint32 id = task->downloadID();
    for (const Wanted &w : wanted) {
        if (w.url.scheme() != QLatin1String("http") && w.url.scheme() != QLatin1String("https"))
            continue;
        QNetworkRequest request(w.url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(15000);
        QNetworkReply *reply = m_network->get(request);
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received) {
            if (received > kMaxPictureBytes)
                reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply, w, id] {
            reply->deleteLater();
            if (reply->error() != QNetworkReply::NoError)
                return;
            const QByteArray data = reply->readAll();
            if (data.isEmpty() || !AppPaths::ensurePrivateFolder(QFileInfo(w.path).absolutePath())
                || !writeFileAtomically(w.path, data))
                return;
            Entry *e = entryForID(id);
            if (!e)
                return;
            if (w.icon)
                e->task->setMediaIcon(w.path);
            else
                e->task->setMediaThumbnail(w.path);
            save(*e);
        });
    }
}
