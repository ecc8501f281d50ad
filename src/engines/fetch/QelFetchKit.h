#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class ZQMediaDownloadTaskDispatcher;

// The entry point of the download engine.
class QelFetchKit
{
public:
    // Engine options given at creation.
    static inline const QString kYtDlpPathKey = QStringLiteral("download-ytdlp");
    static inline const QString kFFmpegPathKey = QStringLiteral("download-ffmpeg");

    using Factory = std::function<std::unique_ptr<ZQMediaDownloadTaskDispatcher>(const QVariantMap &options)>;

    // A new dispatcher over the yt-dlp and ffmpeg programs named in the options (or the installed
    // factory's, see below). The caller owns it; it lives on the main thread.
    std::unique_ptr<ZQMediaDownloadTaskDispatcher>
    createMediaDownloadTaskDispatcherWithPreference(const QVariantMap &options) const;
    // Tests put a fake engine in place; an empty factory restores the real one.
    static void setDispatcherFactoryForTesting(Factory factory);

    // An estimate of the bytes of a video of that picture height and length, for pages that do not
    // say. 64-bit: long videos at high resolutions pass 2 GiB.
    static qint64 filesizeofResolution(int resolution, qint64 durationSeconds);
};
