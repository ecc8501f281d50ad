#pragma once

#include "ThumbnailCenter.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

// A thumbnail center in place of the real one: it decodes nothing, notes each request, and answers a
// pick with the picture file the test names for that media (`pictures`), or `picture` for any other.
struct RecordingThumbnailCenter : ThumbnailCenter
{
    QStringList requested; // thumbnailWithMediaPath, in order
    QList<ThumbnailTarget *> targets;
    QList<QPair<QString, double>> levelRequests; // thumbnailWithMediaPathLevel: media, time
    QHash<QString, QString> pictures;
    QString picture;

    void thumbnailWithMediaPath(const QString &mediaPath, ThumbnailTarget *target, const QSize &) override
    {
        requested << mediaPath;
        targets << target;
    }
    void thumbnailWithMediaPathLevel(const QString &mediaPath, ThumbnailTarget *, int, double time) override
    {
        levelRequests.append({mediaPath, time});
    }
    void thumbnailWithDVDPath(const QString &, ThumbnailTarget *, double, int, int) override { }
    QString pickThumbnailWithMediaPath(const QString &mediaPath, double, int) override
    {
        return pictures.value(mediaPath, picture);
    }
};

// Makes a recording center the default one; it stays until the test sets the default back (nullptr).
inline RecordingThumbnailCenter &installRecordingThumbnails()
{
    auto center = std::make_unique<RecordingThumbnailCenter>();
    RecordingThumbnailCenter &installed = *center;
    ThumbnailCenter::setDefaultThumbnailCenter(std::move(center));
    return installed;
}
