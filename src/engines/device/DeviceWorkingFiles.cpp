#include "DeviceWorkingFiles.h"

#include "AppPaths.h"
#include "DamagedFileAside.h"
#include "IM_Logger.h"
#include "PropertyList.h"
#include "WorkingCopyName.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSet>
#include <QVariantMap>

#include <mutex>
#include <optional>

namespace {

std::mutex g_storeMutex;

// The hold of a copy: one name per device and path, the same in every instance.
QString holdName(const QString &device, const QString &path)
{
    const QByteArray key = (device + QLatin1Char('\n') + path).toUtf8();
    return QStringLiteral("device-copy-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
}

// The stored record; nullopt when it is damaged and could not be set aside (then it is left as it is,
// and not written over).
std::optional<QVariantMap> readStore()
{
    const std::optional<QVariant> read = readListOrSetAside(DeviceWorkingFiles::storePath(), QMetaType::QVariantMap,
                                                            QStringLiteral("list of working files on devices"));
    return read ? std::optional<QVariantMap>(read->toMap()) : std::nullopt;
}

// Changes the device's list in the stored record; the lock file keeps another instance's change from
// being lost between its read and its write.
void changeStore(const QString &device, const std::function<void(QStringList &)> &change)
{
    std::lock_guard lock(g_storeMutex);
    const QString path = DeviceWorkingFiles::storePath();
    const NameHold fileLock = NameHold::onFile(path + QStringLiteral(".lock"), NameHold::Kind::Exclusive, true);
    const std::optional<QVariantMap> read = readStore();
    if (!read)
        return;
    QVariantMap store = *read;
    QStringList paths = store.value(device).toStringList();
    const QStringList before = paths;
    change(paths);
    if (paths == before)
        return;
    if (paths.isEmpty())
        store.remove(device);
    else
        store.insert(device, paths);
    QString error;
    if (!PropertyList::write(path, store, PropertyList::Format::Xml, &error))
        IM_Logger::error(QStringLiteral("Cannot keep the list of working files on devices: %1").arg(error));
}

} // namespace

QString DeviceWorkingFiles::storePath()
{
    return AppPaths::supportFolder() + QStringLiteral("/DeviceWorkingFiles.plist");
}

DeviceWorkingFiles::Copy::Copy(QString device, QString workingPath)
    : m_device(std::move(device))
    , m_path(std::move(workingPath))
    , m_hold(NameHold::tryTake(holdName(m_device, m_path)))
{
    changeStore(m_device, [this](QStringList &paths) {
        if (!paths.contains(m_path))
            paths << m_path;
    });
}

DeviceWorkingFiles::Copy::~Copy() = default;

void DeviceWorkingFiles::Copy::done()
{
    if (m_done)
        return;
    m_done = true;
    forget(m_device, m_path);
}

QStringList DeviceWorkingFiles::recorded(const QString &device)
{
    std::lock_guard lock(g_storeMutex);
    return readStore().value_or(QVariantMap()).value(device).toStringList();
}

void DeviceWorkingFiles::forget(const QString &device, const QString &workingPath)
{
    changeStore(device, [&workingPath](QStringList &paths) { paths.removeAll(workingPath); });
}

int DeviceWorkingFiles::removeLeftovers(const QString &device, const QStringList &found,
                                        const std::function<bool(const QString &)> &remove)
{
    const QStringList stored = recorded(device);
    QStringList candidates = stored;
    for (const QString &path : found) {
        if (!candidates.contains(path))
            candidates << path;
    }
    int removed = 0;
    for (const QString &path : std::as_const(candidates)) {
        // Only what has the shape of our own working files: never a file of the phone's user.
        if (!WorkingCopyName::isWorkingName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1))) {
            forget(device, path);
            continue;
        }
        // A copy under way (here or in another instance) writes it now.
        const NameHold hold = NameHold::tryTake(holdName(device, path));
        if (!hold)
            continue;
        if (!remove(path))
            continue;
        if (stored.contains(path))
            forget(device, path);
        ++removed;
        IM_Logger::info(QStringLiteral("Removed %1 from %2, left by a copy that was cut off").arg(path, device));
    }
    return removed;
}
