#pragma once

#include "IMedia.h"

#include <memory>
#include <mutex>

// One media file on an Android phone, as its media store lists it, or a new entry for a file about to
// be pushed there. Writing pushes the file with adb and asks the phone's media scanner to list it.
class AdbMedia : public IMedia, public std::enable_shared_from_this<AdbMedia>
{
public:
    struct Fields
    {
        qint64 id = 0;
        QString title;
        QString path;
        qint64 size = 0;
        double duration = 0;
        QDateTime modified;
        bool video = false;
        bool photo = false;
    };

    // Made with std::make_shared: a write keeps the entry alive while it runs.
    AdbMedia(QString serial, Fields fields);

    qint64 Id() const override { return m_fields.id; }
    QString title() const override { return m_fields.title; }
    QString path() const override { return m_fields.path; }
    qint64 filesize() const override;
    double duration() const override { return m_fields.duration; }
    QDateTime modifiedTime() const override { return m_fields.modified; }
    // The media store's video kind bit, so the phone's videos are offered as movies.
    int category() const override { return m_fields.video ? 0x2 : 0x1; }
    bool isVideo() const override { return m_fields.video; }
    bool isPhoto() const override { return m_fields.photo; }

    IAsyncTaskPtr downloadThumbnail(const QString &picturePath, const QSize &size,
                                    IAsyncTaskDelegate *delegate) override;
    // Pushes the file under a working name beside its place and moves it there once whole; cancel()
    // ends the push and removes what it wrote.
    IAsyncTaskPtr write(const QString &sourcePath, IAsyncTaskDelegate *delegate) override;
    QString unfinishedCopy() const override;
    bool writeFoundNameTaken() const override;

    // The media store rows of "adb shell content query" with the projection
    // _id:_data:_size:duration:title:date_modified.
    static QList<Fields> parseContentQuery(const QString &output, bool video, bool photo);

private:
    const QString m_serial;
    const Fields m_fields;
    mutable std::mutex m_mutex;
    qint64 m_written = -1; // the size pushed, once a write succeeded
    QString m_unfinished; // the working file the last write could not remove
    bool m_nameTaken = false; // the last write found its name taken when it was to take it
};
