#pragma once

#include "IMedia.h"

#include <memory>
#include <mutex>

// A media file on a device that is mounted as a disk; the device path is the local path under the
// mount point. Writing copies the file under a temporary name beside the target and renames it once
// the copy is complete.
class MountedMedia : public IMedia, public std::enable_shared_from_this<MountedMedia>
{
public:
    MountedMedia(qint64 id, QString path, bool video);

    qint64 Id() const override { return m_id; }
    QString title() const override;
    QString path() const override { return m_path; }
    qint64 filesize() const override;
    QDateTime modifiedTime() const override;
    int category() const override { return m_video ? 0x2 : 0x1; }
    bool isVideo() const override { return m_video; }

    // Made with std::make_shared: the copy keeps the entry alive while it runs.
    IAsyncTaskPtr write(const QString &sourcePath, IAsyncTaskDelegate *delegate) override;

    // Copies source to dest through a temporary file, reporting whole percents. False on any error
    // (the temporary file is removed, dest is untouched).
    static bool copyFile(const QString &source, const QString &dest, const std::function<void(int)> &progress);

private:
    const qint64 m_id;
    const QString m_path;
    const bool m_video;
};
