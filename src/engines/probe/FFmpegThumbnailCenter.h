#pragma once

#include "ThumbnailCenter.h"

#include <QHash>
#include <QObject>

#include <chrono>
#include <memory>

class SerialWorker;

// The real thumbnail center: FFmpeg (and libdvdread for DVD titles) on one worker thread of its
// own, so thumbnails never wait behind a long import. Pictures are written atomically as PNG files
// into `folder` (default: a fresh private folder under the app's temporary folder, made on first use).
// A request for a picture already made is answered from its file without decoding again.
class FFmpegThumbnailCenter : public QObject, public ThumbnailCenter
{
    Q_OBJECT

public:
    explicit FFmpegThumbnailCenter(const QString &folder = {}, QObject *parent = nullptr);
    ~FFmpegThumbnailCenter() override;

    void thumbnailWithMediaPath(const QString &mediaPath, ThumbnailTarget *target, const QSize &picSize) override;
    void thumbnailWithMediaPathLevel(const QString &mediaPath, ThumbnailTarget *target, int level,
                                     double thumbnailTime) override;
    void thumbnailWithDVDPath(const QString &dvdPath, ThumbnailTarget *target, double thumbnailTime, int programID,
                              int videoStreamID) override;
    QString pickThumbnailWithMediaPath(const QString &mediaPath, double thumbnailTime, int programID) override;

    // The longest one picture may take (default 20 s).
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    QString folder();

private:
    void request(const QString &mediaPath, ThumbnailTarget *target, const QSize &size, double time, int program,
                 bool dvd);
    static QString key(const QString &mediaPath, double time, int program);

    QString m_folder;
    QHash<QString, QString> m_made; // key -> picture file, main thread only
    std::chrono::milliseconds m_timeLimit {20000};
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<SerialWorker> m_worker;
};
