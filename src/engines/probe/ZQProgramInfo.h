#pragma once

#include "ZQStreamInfo.h"

#include <QList>
#include <QString>

#include <cstdint>

// A chapter of a program, in seconds from the program's start.
struct ZQChapterInfo
{
    int number = 0; // 1-based
    double start = 0;
    double length = 0;
};

// One program of a file (most files have one; an MPEG transport stream may have several) or one
// title of a DVD. A media item is made from one program.
struct ZQProgramInfo
{
    int ID = 0; // program number, or the DVD title number (1-based)
    double mediaLength = 0; // seconds
    double startTime = 0; // seconds; for a DVD chapter item its start inside the title
    std::int64_t bitrate = 0; // overall bits per second, 0 when unknown
    QString title;
    QList<ZQStreamInfo> videoStreamInfos;
    QList<ZQStreamInfo> audioStreamInfos;
    QList<ZQStreamInfo> subPicStreamInfos;
    QList<ZQChapterInfo> chapters;
    // Picture streams that give no picture (a codec not known, or no size: damaged, or their headers
    // missing); they are not listed above.
    int unreadableVideoStreams = 0;

    // The stream of a kind with the given ID, or nullptr.
    const ZQStreamInfo *videoStreamWithID(int id) const { return find(videoStreamInfos, id); }
    const ZQStreamInfo *audioStreamWithID(int id) const { return find(audioStreamInfos, id); }
    const ZQStreamInfo *subPicStreamWithID(int id) const { return find(subPicStreamInfos, id); }
    bool hasStreams() const
    {
        return !videoStreamInfos.isEmpty() || !audioStreamInfos.isEmpty() || !subPicStreamInfos.isEmpty();
    }

private:
    static const ZQStreamInfo *find(const QList<ZQStreamInfo> &list, int id)
    {
        for (const auto &s : list) {
            if (s.ID == id)
                return &s;
        }
        return nullptr;
    }
};
