#pragma once

#include "IMedia.h"

#include <memory>
#include <mutex>

// A media file in an iOS device's media partition, or a new entry for a file to write there. The
// library of an iOS device cannot be written from this platform: entries are plain files in the
// program's media folder of the partition; their tags are kept with the entry.
class IOSMedia : public IMedia, public std::enable_shared_from_this<IOSMedia>
{
public:
    // Made with std::make_shared: a write keeps the entry alive while it runs.
    IOSMedia(QString udid, qint64 id, QString path, qint64 size, bool video);

    qint64 Id() const override { return m_id; }
    QString title() const override;
    QString path() const override { return m_path; }
    qint64 filesize() const override;
    int category() const override { return m_video ? 0x2 : 0x1; }
    bool isVideo() const override { return m_video; }

    IAsyncTaskPtr downloadThumbnail(const QString &picturePath, const QSize &size,
                                    IAsyncTaskDelegate *delegate) override;
    IAsyncTaskPtr write(const QString &sourcePath, IAsyncTaskDelegate *delegate) override;
    QString unfinishedCopy() const override;
    void setTags(const MediaTags &tags) override;
    MediaTags tags() const override;

private:
    const QString m_udid;
    const qint64 m_id;
    const QString m_path;
    const bool m_video;
    mutable std::mutex m_mutex;
    qint64 m_size;
    MediaTags m_tags;
    QString m_unfinished; // the working file the last write could not remove
};
