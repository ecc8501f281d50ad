/*
 * Drives one Android phone through adb command lines: the state string handed in by the backend
 * picks the outcome of connect(), while shell, stat and pull calls supply properties, storage
 * figures and files. After construction, the state, info and storage fields are read and written
 * under m_mutex, which is not held while adb runs, so a slow phone does not block the getters. The
 * tasks of loadStorage and readFile hold a shared pointer to the device, so a shared_ptr must own
 * it before either is called. Storage figures stay absent until loadStorage's task has stored
 * them.
 */
#include "AdbDevice.h"

#include "AdbHelper.h"
#include "DeviceWorkingFiles.h"
#include "IM_Logger.h"
#include "IMobileDeviceDelegate.h"
#include "ThreadAsyncTask.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <filesystem>

namespace {

// Trimming drops the line end getprop prints. A call that cannot start or times out gives an empty
// string, so callers must allow for one.
QString adbGetprop(const QString &serial, const char *name)
{
    return AdbHelper::pipeExecuteCmd({QStringLiteral("shell"), QStringLiteral("getprop"), QString::fromLatin1(name)},
                                     serial)
        .trimmed();
}

} // namespace

AdbDevice::AdbDevice(QString serial, QString state, QString model)
    : m_serial(std::move(serial))
    , m_state(std::move(state))
{
    // The parameter has been moved from, so the member is read here and below.
    m_info.serialNumber = m_serial;
    m_info.displayName = model;
    m_info.OSPlatform = Android;
    // New audio without a destination goes to the main storage's usual root.
    auto root = [] { return QStringLiteral("/storage/emulated/0"); };
    m_music = std::make_shared<AdbMediaManager>(m_serial, AdbMediaManager::Audio, root);
    m_video = std::make_shared<AdbMediaManager>(m_serial, AdbMediaManager::Video, root);
    m_photo = std::make_shared<AdbMediaManager>(m_serial, AdbMediaManager::Images, root);
}

int AdbDevice::connectPrepareCheck() const
{
    // adb lists a phone only while USB debugging is on; an unauthorised one is ready to be asked.
    const QString state = adbState();
    return state == QLatin1String("device") || state == QLatin1String("unauthorized") ? 15 : 0;
}

// Blocks for as long as its adb calls take. Each branch sets a final status before the delegate is
// told that the attempt ended.
void AdbDevice::connect()
{
    setConnectionStatus(Connecting);
    // One copy of the state serves all the branches, since setAdbState may change the field on
    // another thread meanwhile.
    const QString state = adbState();
    if (state == QLatin1String("device")) {
        DeviceInfo info = deviceInfo();
        const QString model = adbGetprop(m_serial, "ro.product.model");
        // An empty answer keeps the name that came with the adb listing.
        if (!model.isEmpty())
            info.displayName = model;
        info.OSVersion = adbGetprop(m_serial, "ro.build.version.release");
        info.brand = adbGetprop(m_serial, "ro.product.brand");
        {
            // The copy is filled without the lock and stored in one step, so deviceInfo() does not
            // return a half-filled record.
            std::lock_guard lock(m_mutex);
            m_info = info;
        }
        // Before anything is copied to the phone again: what copies cut off earlier left there goes.
        removeLeftoverCopies();
        setConnectionStatus(Connected);
    } else if (state == QLatin1String("unauthorized")) {
        setConnectionStatus(NotAuthorised);
    } else if (state == QLatin1String("offline")) {
        setConnectionStatus(Asleep);
    } else {
        setConnectionStatus(Failed);
    }
    notifyDelegate([this](IMobileDeviceDelegate &delegate) { delegate.mobileDeviceEndConnected(*this); });
}

void AdbDevice::removeLeftoverCopies()
{
    // The folders copies go to ("Music" and "Video" of the main storage and of a card), looked through
    // by the phone's shell in one call; only hidden working names can match.
    const QString list = QStringLiteral(
        "for d in /storage/emulated/0 /storage/*; do for s in Music Video; do for f in \"$d/$s\"/.*.part-*; do "
        "[ -f \"$f\" ] && echo \"$f\"; done; done; done; true");
    // A pattern that matches nothing reaches the inner loop as its own text; the -f test drops it,
    // along with folders.
    const AdbHelper::Result listed = AdbHelper::run({QStringLiteral("shell"), list}, m_serial);
    QStringList found;
    for (const QString &line : QString::fromUtf8(listed.output).split(QLatin1Char('\n'))) {
        const QString path = line.trimmed();
        // Keeps absolute paths only, each once, so blank lines and messages in the output are not
        // taken for files.
        if (path.startsWith(QLatin1Char('/')) && !found.contains(path))
            found << path;
    }
    const QString serial = m_serial;
    // Called even when the search found nothing, because working files recorded earlier are
    // removed here too.
    DeviceWorkingFiles::removeLeftovers(
        serial, found, [serial](const QString &path) { return AdbHelper::removeRemoteFile(path, serial); });
}

// Stores the handler without running it, even if the phone is ready already; a later change to
// "device" runs it.
void AdbDevice::waitReady(std::function<bool()> handler)
{
    std::lock_guard lock(m_mutex);
    m_readyHandler = std::move(handler);
}

void AdbDevice::setAdbState(const QString &state)
{
    std::function<bool()> ready;
    {
        std::lock_guard lock(m_mutex);
        // The backend repeats the state at every poll; without this return the handler would run
        // each time instead of once per change.
        if (m_state == state)
            return;
        m_state = state;
        if (state == QLatin1String("device") && m_readyHandler)
            ready = m_readyHandler;
    }
    // Runs outside the lock because the handler may call getters that take the same non-recursive
    // mutex. An answer of false keeps it for the next change to "device".
    if (ready && ready()) {
        std::lock_guard lock(m_mutex);
        m_readyHandler = nullptr;
    }
}

QString AdbDevice::adbState() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

DeviceInfo AdbDevice::deviceInfo() const
{
    std::lock_guard lock(m_mutex);
    return m_info;
}

int AdbDevice::storageSyncState() const
{
    std::lock_guard lock(m_mutex);
    return m_storageSyncState;
}

// Reads the last line, since a heading comes first. For "/dev/fuse 1000 400 600 40% /x" the 1K
// blocks give a total of 1024000 bytes and 409600 used.
std::optional<DeviceStorage> AdbDevice::parseDf(const QString &output)
{
    const QStringList lines = output.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return std::nullopt;
    const QStringList fields = lines.last().simplified().split(QLatin1Char(' '));
    if (fields.size() < 4)
        return std::nullopt;
    bool totalOk = false;
    bool usedOk = false;
    DeviceStorage storage;
    storage.total = fields[1].toLongLong(&totalOk) * 1024;
    storage.used = fields[2].toLongLong(&usedOk) * 1024;
    // A failed conversion yields 0, so the flags are what tell unreadable text from a real zero.
    if (!totalOk || !usedOk)
        return std::nullopt;
    return storage;
}

IAsyncTaskPtr AdbDevice::loadStorage()
{
    std::shared_ptr<AdbDevice> self = shared_from_this();
    return ThreadAsyncTask::run([self](const ThreadAsyncTask::Progress &) -> std::optional<int> {
        const QString serial = self->m_serial;
        DeviceStorageInfos infos;
        const QString internal = QStringLiteral("/storage/emulated/0");
        // If df gives no usable figures, the internal storage is left out and the search for a
        // card still goes on.
        if (auto card = parseDf(AdbHelper::pipeExecuteCmd(
                {QStringLiteral("shell"), QStringLiteral("df"), QStringLiteral("-k"), internal}, serial))) {
            card->StoreMediumrootPath = internal;
            infos.card = card;
        }
        // A removable card shows as /storage/XXXX-XXXX beside "emulated" and "self".
        const QStringList volumes
            = AdbHelper::pipeExecuteCmd({QStringLiteral("shell"), QStringLiteral("ls"), QStringLiteral("/storage")},
                                        serial)
                  .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const QString &volume : volumes) {
            if (volume == QLatin1String("emulated") || volume == QLatin1String("self"))
                continue;
            const QString root = QStringLiteral("/storage/") + volume;
            // The phone's shell parses this line again, so the volume name is quoted. The first
            // volume with readable figures is taken and the loop ends.
            if (auto ext = parseDf(AdbHelper::pipeExecuteCmd({QStringLiteral("shell"), QStringLiteral("df"),
                                                              QStringLiteral("-k"), AdbHelper::remoteShellQuote(root)},
                                                             serial))) {
                ext->StoreMediumrootPath = root;
                infos.externalCard = ext;
                break;
            }
        }
        // Figures and sync state change under one lock, so a reader that sees 2 finds the new
        // figures.
        std::lock_guard lock(self->m_mutex);
        self->m_storage = infos;
        self->m_storageSyncState = 2;
        return std::nullopt;
    });
}

DeviceStorageInfos AdbDevice::deviceStorageInfos() const
{
    std::lock_guard lock(m_mutex);
    return m_storage;
}

// False until loadStorage has stored figures for a removable volume.
bool AdbDevice::IsExtSDCardCanWrite() const
{
    std::lock_guard lock(m_mutex);
    return m_storage.externalCard.has_value();
}

QString AdbDevice::internalRoot() const
{
    std::lock_guard lock(m_mutex);
    return m_storage.card ? m_storage.card->StoreMediumrootPath : QStringLiteral("/storage/emulated/0");
}

IAsyncTaskPtr AdbDevice::readFile(const QString &devicePath, const QString &localPath, IAsyncTaskDelegate *delegate)
{
    std::shared_ptr<AdbDevice> self = shared_from_this();
    return ThreadAsyncTask::run(
        [self, devicePath, localPath](const ThreadAsyncTask::Progress &progress) -> std::optional<int> {
            progress(0);
            // Without a size from the phone the length check below is skipped, and only adb's
            // result and the file's presence count.
            const std::optional<qint64> expected = self->getFileInfo(devicePath);
            // Into a temporary name first: an interrupted copy never looks like the finished file.
            const QString partial
                = localPath + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
            const AdbHelper::Result pulled
                = AdbHelper::run({QStringLiteral("pull"), devicePath, partial}, self->m_serial, 30 * 60 * 1000);
            const qint64 got = QFileInfo(partial).size();
            // With 5000 bytes expected and 4096 received, the partial file is deleted and the task
            // returns 0, even if adb reported success.
            if (!pulled.ok || !QFileInfo(partial).isFile() || (expected && *expected != got)) {
                IM_Logger::error(QStringLiteral("adb pull of %1 failed or came short (%2 of %3 bytes)")
                                     .arg(devicePath)
                                     .arg(got)
                                     .arg(expected.value_or(-1)));
                QFile::remove(partial);
                return 0;
            }
            std::error_code error;
            // The temporary name lies in the target's folder, so this is a plain rename, and a
            // file already at localPath is replaced, which QFile::rename would refuse.
            std::filesystem::rename(QFile::encodeName(partial).toStdString(),
                                    QFile::encodeName(localPath).toStdString(), error);
            if (error) {
                QFile::remove(partial);
                return 0;
            }
            progress(100);
            return std::nullopt;
        },
        delegate);
}

// No value means that the size could not be read; an empty file gives 0. The path is quoted for
// the phone's shell, unlike in pull, which passes through none.
std::optional<qint64> AdbDevice::getFileInfo(const QString &devicePath)
{
    const AdbHelper::Result result
        = AdbHelper::run({QStringLiteral("shell"), QStringLiteral("stat"), QStringLiteral("-c"), QStringLiteral("%s"),
                          AdbHelper::remoteShellQuote(devicePath)},
                         m_serial);
    bool ok = false;
    const qint64 size = QString::fromUtf8(result.output).trimmed().toLongLong(&ok);
    if (!result.ok || !ok)
        return std::nullopt;
    return size;
}

bool AdbDevice::removeFile(const QString &devicePath)
{
    if (!AdbHelper::removeRemoteFile(devicePath, m_serial))
        return false;
    // The record goes only once the phone confirms the removal, so after a failure a later cleanup
    // can still find the file.
    DeviceWorkingFiles::forget(m_serial, devicePath);
    return true;
}

QString AdbDevice::pipeExecuteCmd(const QStringList &arguments)
{
    return AdbHelper::pipeExecuteCmd(arguments, m_serial);
}
