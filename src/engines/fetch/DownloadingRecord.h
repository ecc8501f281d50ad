#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

// One row of the "Downloading" table of Library.db: a task of the download queue as it is kept
// between runs. What has no column of its own travels in resumeData.
struct DownloadingRecord
{
    qint32 downloadID = 0;
    QString pageUrl;
    QString title;
    QString filePath; // the finished file, or empty
    QString thumbnailPath;
    QString webIconPath;
    int status = 0;
    qint64 size = 0;
    qint64 downloadSize = 0;
    QDateTime addDate;
    int resolution = 0;
    QString cookie;
    int urlType = 0; // the content bits of the request
    QString subtitlePath;
    bool onlyAudio = false;
    QString guid;
    // "order" (queue position), "params", "playlistName", "playlistUUID", "indexInPlaylist",
    // "workDir", "destination", "duration", "matchSubtitle", "analysed".
    QVariantMap resumeData;
};
