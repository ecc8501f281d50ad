#pragma once

#include "ZQProgramInfo.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>

// What the prober learnt about one source file: its container, size, overall bit rate and programs.
// Media items made from the file share one read-only instance (`mediaFileInfo`).
class ZQMediaFileInfo
{
public:
    virtual ~ZQMediaFileInfo() = default;

    QString mediaFileName; // full path of the source
    QString formatName; // FFmpeg demuxer name ("mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm", "dvd")
    QString formatLongName;
    std::int64_t fileSize = 0; // bytes
    std::int64_t bitrate = 0; // overall bits per second, 0 when unknown
    double duration = 0; // seconds
    // Where the file's time line starts on its streams' clocks, in seconds: its first picture where it
    // has one, else its earliest timestamp (an MPEG stream cut from a recording starts late).
    double startTime = 0;
    // How far that start lies after the file's earliest timestamp, in seconds: a subtitle or a sound
    // stamped ahead of the first picture. Readers that count from the earliest timestamp (ffmpeg's
    // seek and the times it gives without -copyts, a player that moves the file's start to 0) count
    // this much more to reach a time on the time line.
    double leadIn = 0;
    // Where the last picture or sound ends, in seconds from the earliest timestamp (not from
    // `startTime`: the concat reader lays files out from there), read from the last packets of a file
    // whose length was estimated from its timestamps (a program or transport stream); 0 when not read.
    // The estimate may leave out the length of the last sound frame (it counts to where that frame
    // starts): the sound then runs on up to a frame past `duration`.
    double packetsEnd = 0;
    // Its first picture lies beyond where a reader looks for a stream's details by default (see
    // FFmpeg::findStreams): every reader of the file is told to look further, or it finds no picture.
    bool latePicture = false;
    QDateTime createAt; // recording time from the container's tags, else the file's birth or change time
    QVariantMap tags; // the container's metadata tags, keys lower-case
    QList<ZQProgramInfo> programInfos;

    // Disc sources have one ZQIFOFileInfo for the whole disc instead of a child per title set, so a
    // file always has exactly one child: itself.
    int childFileCount() const { return 1; }
    const ZQMediaFileInfo *mediafileInfoAtchildFileIndex(int index) const { return index == 0 ? this : nullptr; }

    virtual bool isDVD() const { return false; }
};

// A DVD (VIDEO_TS folder, ".dvdmedia" bundle or ".iso" image) read through its IFO files.
class ZQIFOFileInfo : public ZQMediaFileInfo
{
public:
    struct Title
    {
        int number = 0; // title number on the disc, 1-based
        int titleSet = 0; // VTS number
        int titleInSet = 0; // VTS_TTN
        int angleCount = 1;
        double length = 0; // seconds
    };

    QString dvdPath; // the path the disc was loaded from (folder, bundle, image or IFO file)
    QString rootPath; // the folder holding VIDEO_TS, or the image file
    QString volumeName; // the disc's volume name when it has one, else the root's file name
    bool isISO = false; // read from a disc image
    bool isDiskDVD = false; // read from a read-only volume: a real disc, where no output can go
    QList<Title> titles; // every title of the disc, in disc order
    int mainTitle = 0; // the longest title (the first of equals); 0 when the disc has none

    bool isDVD() const override { return true; }
    const Title *title(int number) const
    {
        for (const auto &t : titles) {
            if (t.number == number)
                return &t;
        }
        return nullptr;
    }
};

using ZQMediaFileInfoPtr = std::shared_ptr<const ZQMediaFileInfo>;
