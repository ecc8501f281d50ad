#pragma once

#include "KeyedArchiver.h"

#include <QObject>
#include <QString>

#include <memory>

class KeyedUnarchiver;

// What is known of one finished media file: a completed download or a converted result.
//
// Records are shared: lists hold them by std::shared_ptr (the record knows its own shared pointer, so
// reports from other threads can reach it safely). copy() gives an independent record. A record is
// used from the main thread; building or reading one on another thread before handing it over is fine.
//
// In a keyed archive a record keeps its numbers under "Identity", "resolution", "videoWidth",
// "videoHeight", "videoBitrate", "videoTime", "videoSize", "videoFrame" and, when not empty, its texts
// under "strPageURL", "strFilePath", "subtitlePath", "thumbnailPath", "iconFilePath". The resolution
// text is never stored.
class FileInfoItem : public QObject, public KeyedCoding, public std::enable_shared_from_this<FileInfoItem>
{
    Q_OBJECT
public:
    FileInfoItem();
    // Reads a record from an archive: missing numbers read 0, missing texts stay null.
    explicit FileInfoItem(KeyedUnarchiver &coder);
    ~FileInfoItem() override;

    QString archiveClassName() const override { return QStringLiteral("FileInfoItem"); }
    void encodeWithCoder(KeyedArchiver &coder) const override;

    // A new record with every field but the resolution text.
    std::shared_ptr<FileInfoItem> copy() const;

    // The identity; for downloaded records the library database's ID.
    qint32 fileID() const { return m_fileID; }
    void setFileID(qint32 id) { m_fileID = id; }
    QString pageURL() const { return m_pageURL; }
    void setPageURL(const QString &url) { m_pageURL = url; }
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    // The stored subtitle file when it is set and exists; else "<file name>.srt" beside the file when
    // that exists; else a null string.
    QString subtitlePath() const;
    // The subtitle path as stored, whether or not the file exists.
    QString storedSubtitlePath() const { return m_subtitlePath; }
    void setSubtitlePath(const QString &path) { m_subtitlePath = path; }
    QString thumbnailPath() const { return m_thumbnailPath; }
    void setThumbnailPath(const QString &path) { m_thumbnailPath = path; }
    // The web site's icon file.
    QString iconFilePath() const { return m_iconFilePath; }
    void setIconFilePath(const QString &path) { m_iconFilePath = path; }
    QString strResolution() const { return m_strResolution; }
    void setStrResolution(const QString &text) { m_strResolution = text; }
    // Duration in seconds.
    double time() const { return m_time; }
    void setTime(double seconds) { m_time = seconds; }
    // File size in bytes.
    qint64 videoSize() const { return m_videoSize; }
    void setVideoSize(qint64 bytes) { m_videoSize = bytes; }
    // Vertical resolution (shown as "720p").
    qint32 resolution() const { return m_resolution; }
    void setResolution(qint32 lines) { m_resolution = lines; }
    qint32 videoWidth() const { return m_videoWidth; }
    void setVideoWidth(qint32 width) { m_videoWidth = width; }
    qint32 videoHeight() const { return m_videoHeight; }
    void setVideoHeight(qint32 height) { m_videoHeight = height; }
    double videoFrame() const { return m_videoFrame; }
    void setVideoFrame(double fps) { m_videoFrame = fps; }
    qint32 videoBitrate() const { return m_videoBitrate; }
    void setVideoBitrate(qint32 bitrate) { m_videoBitrate = bitrate; }

    // The file's name without folder and extension, and its extension.
    QString fileName() const;
    QString fileExt() const;
    // The duration as "HH:MM:SS".
    QString timeString() const;

protected:
    // Takes every field of other but the resolution text.
    void copyFileInfoFrom(const FileInfoItem &other);

private:
    qint32 m_fileID = 0;
    QString m_pageURL;
    QString m_filePath;
    QString m_subtitlePath;
    QString m_thumbnailPath;
    QString m_iconFilePath;
    QString m_strResolution;
    double m_time = 0;
    qint64 m_videoSize = 0;
    qint32 m_resolution = 0;
    qint32 m_videoWidth = 0;
    qint32 m_videoHeight = 0;
    double m_videoFrame = 0;
    qint32 m_videoBitrate = 0;
};
