#pragma once

#include <QtGlobal>

// One way to download a page's video: its picture height, its size in bytes (0 when not known) and
// its container as a FourCC ('mp4 ', 'webm').
struct ZQCandidateMedia
{
    quint32 mediaQuality = 0;
    qint64 fileSize = 0;
    quint32 mediaFormat = 0;

    quint32 quality() const { return mediaQuality; }
    void setFileSize(qint64 size) { fileSize = size; }
};
