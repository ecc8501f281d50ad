#pragma once

#include "VolumeSource.h"

#include <QFile>

#include <memory>

class QSocketNotifier;

// The volumes of /proc/self/mountinfo: each mounted block device (and network file system), with its
// first mount point. Used where UDisks2 cannot be reached. The kernel flags the file when the mount
// table changes; the source then reads it again. It knows nothing of drives beyond the device name:
// /dev/sr* devices count as optical.
class MountInfoVolumeSource : public VolumeSource
{
    Q_OBJECT
public:
    // path: the mount table to watch (tests give a file of their own).
    explicit MountInfoVolumeSource(const QString &path = QStringLiteral("/proc/self/mountinfo"),
                                   QObject *parent = nullptr);
    ~MountInfoVolumeSource() override;

    // The volumes described by a mount table's text.
    static QList<VolumeInfo> parse(const QByteArray &mountInfo);

    // Reads the table again now (the kernel's flag does this by itself).
    void reread();

protected:
    void startWatching() override;

private:
    QFile m_file;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
