#pragma once

#include "ThumbnailTarget.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

// Makes thumbnail pictures of media files and DVD titles in the background and keeps them as PNG
// files in a private temporary folder. One shared center serves the app (`defaultThumbnailCenter`);
// tests install their own.
//
// A picture has exactly the asked size: the frame keeps its display shape (pixel aspect and rotation
// applied) and is centred on black. Audio files give their cover picture when they have one, else
// none. Times are seconds into the item (-1: a default moment, about a third into short media and at
// most 10 s in); programs are a file's program or a DVD's title number (-1: the default).
//
// Call the center on the main thread; answers come on the main thread (ThumbnailTarget).
class ThumbnailCenter
{
public:
    virtual ~ThumbnailCenter() = default;

    // The shared center, created on first use (first call on the main thread).
    static ThumbnailCenter &defaultThumbnailCenter();
    // Replaces the shared center (tests); nullptr returns to a fresh real center on next use.
    static void setDefaultThumbnailCenter(std::unique_ptr<ThumbnailCenter> center);

    // A picture of picSize at the default moment.
    virtual void thumbnailWithMediaPath(const QString &mediaPath, ThumbnailTarget *target, const QSize &picSize) = 0;
    // A picture at a time, its size chosen by level: 0 160x90, 1 240x135, 2 320x180, 3 or more 480x270.
    virtual void thumbnailWithMediaPathLevel(const QString &mediaPath, ThumbnailTarget *target, int level,
                                             double thumbnailTime)
        = 0;
    // A 240x135 picture of a DVD title (programID = title number) at a time in the title. The path is
    // the one the disc was loaded from. videoStreamID is accepted for callers that name the stream;
    // a DVD title has one picture stream.
    virtual void thumbnailWithDVDPath(const QString &dvdPath, ThumbnailTarget *target, double thumbnailTime,
                                      int programID, int videoStreamID)
        = 0;
    // The picture file made for that media, time and program, or an empty text when none was made
    // (or its file was moved away; the caller may move it).
    virtual QString pickThumbnailWithMediaPath(const QString &mediaPath, double thumbnailTime, int programID) = 0;

    static QSize sizeForLevel(int level);

    // For a list's stored entries, (media file, picture file) pairs: asks the shared center for a
    // picture of each file that wants one. Whether one does (wants) is looked at on a worker, as it
    // takes a disk check or two per entry; the requests are made back on the main thread, for target
    // while it lives.
    using Entries = QList<std::pair<QString, QString>>;
    static void requestWhereWanted(const Entries &entries,
                                   std::function<bool(const QString &file, const QString &picture)> wants,
                                   ThumbnailTarget *target, const QSize &picSize);
};
