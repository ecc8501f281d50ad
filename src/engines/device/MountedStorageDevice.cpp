/*
 * Presents one mount point as a mobile device, with one manager for its audio files and one for
 * its video files, both rooted at the mount point. Connecting only checks that the directory is
 * there and clears leftovers; storage figures and file sizes are asked of the file system at each
 * call, and reading a file is a copy run as a task.
 */
#include "MountedStorageDevice.h"

#include "IMobileDeviceDelegate.h"
#include "MountedMedia.h"
#include "ThreadAsyncTask.h"
#include "VolumeSpace.h"

#include <QFileInfo>

// Members are initialised in the order of their declaration: m_mountPoint has to stay declared
// before the two managers, which are built from it once the argument has been moved away.
MountedStorageDevice::MountedStorageDevice(QString mountPoint, QString label)
    : m_mountPoint(std::move(mountPoint))
    , m_label(std::move(label))
    , m_music(std::make_shared<MountedMediaManager>(m_mountPoint, false))
    , m_video(std::make_shared<MountedMediaManager>(m_mountPoint, true))
{
}

void MountedStorageDevice::connect()
{
    const bool mounted = QFileInfo(m_mountPoint).isDir();
    // Copies cut short when the device went away left hidden temporary files on it.
    if (mounted)
        MountedMedia::removeLeftoverCopies(m_mountPoint);
    // Set before the delegate is told, so the message finds the new status. A failed connect sends
    // the same message, and only the status tells the two apart.
    setConnectionStatus(mounted ? Connected : Failed);
    notifyDelegate([this](IMobileDeviceDelegate &delegate) { delegate.mobileDeviceEndConnected(*this); });
}

DeviceInfo MountedStorageDevice::deviceInfo() const
{
    DeviceInfo info;
    info.displayName = m_label;
    info.serialNumber = m_mountPoint;
    info.OSPlatform = Android;
    info.brand = QStringLiteral("Storage");
    return info;
}

DeviceStorageInfos MountedStorageDevice::deviceStorageInfos() const
{
    DeviceStorageInfos infos;
    DeviceStorage card;
    card.StoreMediumrootPath = m_mountPoint;
    // The folder is asked itself: a mount table that does not list its volume (as in a chroot) is no
    // reason to call the card full.
    if (const std::optional<VolumeSpace> volume = volumeSpace(m_mountPoint)) {
        card.total = volume->total;
        // Used is whatever is not available: a total of 100 with 30 available gives 70. Without an
        // answer the card keeps its default figures.
        card.used = volume->total - volume->available;
        card.canWrite = !volume->readOnly;
    }
    infos.card = card;
    return infos;
}

IAsyncTaskPtr MountedStorageDevice::readFile(const QString &devicePath, const QString &localPath,
                                             IAsyncTaskDelegate *delegate)
{
    return ThreadAsyncTask::run(
        [devicePath, localPath](const ThreadAsyncTask::Progress &progress) -> std::optional<int> {
            // An empty result stands for a finished copy, 0 for a failed one.
            return MountedMedia::copyFile(devicePath, localPath, progress) ? std::nullopt : std::optional<int>(0);
        },
        delegate);
}

std::optional<qint64> MountedStorageDevice::getFileInfo(const QString &devicePath)
{
    const QFileInfo info(devicePath);
    // A directory or a missing path gives nothing, while an empty file gives 0.
    if (!info.isFile())
        return std::nullopt;
    return info.size();
}
