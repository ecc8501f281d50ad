#pragma once

#include "IM_MediaItem.h"

#include <QString>
#include <QStringList>

// Generated media for the audio-track and subtitle tests, and items probed from it.
namespace TrackTestMedia {

// 1 s, 160x120 H.264 with two AAC tracks (eng, fre) and two SRT subtitle tracks (eng, a language
// code too long for the record, "portuguese-br"), in Matroska.
QString twoSubtitleClip();
// 1 s, two AAC tracks and one SRT track (eng).
QString oneSubtitleClip();
// A probed item of the file's first program (null when it cannot be read).
IM_MediaItemPtr probedItem(const QString &path);
// Copies a file into a folder under a new name; the copy's path.
QString copyAs(const QString &source, const QString &folder, const QString &name);
// The first catalogue format writing to that extension whose container keeps several audio tracks
// (or does not); -1 when there is none.
int formatWith(const QString &ext, bool multiTrack);
// Writes a small SRT file.
QString writeSrt(const QString &folder, const QString &name);

} // namespace TrackTestMedia
