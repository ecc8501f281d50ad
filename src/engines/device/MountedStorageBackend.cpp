/*
 * Finds mounted devices by polling: a pass gathers mount points from the mount table and the
 * reported list, keeps those with a "DCIM" folder and compares them with the devices of the pass
 * before. New ones go to the arrived callback, vanished ones to the removed callback, on the
 * thread that runs the pass. The device map is kept across stop(), so a later start() announces
 * only what changed.
 */
#include "MountedStorageBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

MountedStorageBackend::MountedStorageBackend(QString mountInfoPath, int pollMs,
                                             std::shared_ptr<ReportedMountPoints> reported)
    : m_mountInfoPath(std::move(mountInfoPath))
    , m_pollMs(pollMs)
    , m_reported(std::move(reported))
{
}

MountedStorageBackend::~MountedStorageBackend()
{
    stop();
}

void MountedStorageBackend::start(DeviceEvent arrived, DeviceEvent removed)
{
    // Set before the worker starts, since its first pass runs at once and may already report
    // devices.
    m_arrived = std::move(arrived);
    m_removed = std::move(removed);
    m_worker.start([this] { pollOnce(); }, m_pollMs);
}

void MountedStorageBackend::stop()
{
    m_worker.stop();
}

QStringList MountedStorageBackend::parseMountPoints(const QString &mountInfo)
{
    QStringList points;
    for (const QString &line : mountInfo.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char(' '));
        // The mount point is the fifth field; a shorter line has none and is skipped.
        if (fields.size() < 5)
            continue;
        // Octal escapes of blanks, tabs, newlines and backslashes.
        const QString raw = fields[4];
        QString point;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // In "/media/u/MY\040CARD" the digits 040 are octal for 32, a blank, which gives
            // "/media/u/MY CARD". A backslash whose next three characters are no octal number is
            // kept as it stands.
            if (raw[i] == QLatin1Char('\\') && i + 3 < raw.size()) {
                bool ok = false;
                const int code = raw.mid(i + 1, 3).toInt(&ok, 8);
                if (ok) {
                    point += QChar(code);
                    i += 3;
                    continue;
                }
            }
            point += raw[i];
        }
        points << point;
    }
    return points;
}

bool MountedStorageBackend::isDeviceMount(const QString &mountPoint)
{
    const bool removable
        = mountPoint.startsWith(QLatin1String("/media/")) || mountPoint.startsWith(QLatin1String("/run/media/"));
    return removable && holdsMedia(mountPoint);
}

bool MountedStorageBackend::holdsMedia(const QString &mountPoint)
{
    return QFileInfo(QDir(mountPoint).filePath(QStringLiteral("DCIM"))).isDir();
}

void MountedStorageBackend::pollOnce()
{
    const std::optional<QStringList> reported = m_reported ? m_reported->points() : std::nullopt;
    QFile file(m_mountInfoPath);
    const bool tableRead = file.open(QIODevice::ReadOnly);
    // With neither source there is nothing to compare, so the known devices stay. An empty report
    // is still an answer and lets them be removed.
    if (!tableRead && !reported)
        return;
    QStringList points;
    for (const QString &point : parseMountPoints(tableRead ? QString::fromUtf8(file.readAll()) : QString())) {
        if (isDeviceMount(point))
            points << point;
    }
    for (const QString &point : reported.value_or(QStringList())) {
        if (holdsMedia(point))
            points << point;
    }
    std::map<QString, std::shared_ptr<MountedStorageDevice>> seen;
    for (const QString &point : points) {
        // A point listed by both sources gives one device.
        if (seen.count(point))
            continue;
        auto known = m_devices.find(point);
        if (known != m_devices.end()) {
            // The existing object is carried over, so a device stays the same object from pass to
            // pass.
            seen.emplace(point, known->second);
            continue;
        }
        auto device = std::make_shared<MountedStorageDevice>(point, QFileInfo(point).fileName());
        seen.emplace(point, device);
        if (m_arrived)
            m_arrived(device);
    }
    // Needs the old map, so it runs before m_devices is replaced. A mount that merely lost its
    // "DCIM" folder counts as removed too.
    for (const auto &[point, device] : m_devices) {
        if (!seen.count(point) && m_removed)
            m_removed(device);
    }
    m_devices = std::move(seen);
}
