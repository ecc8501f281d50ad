#pragma once

#include <QString>

class QTemporaryDir;

// Media the editor's tests share, generated with ffmpeg and cached in the build tree.
namespace EditorTestMedia {

// A 2 s clip with two subtitle tracks of its own (English, German), copied into dir as "film.mkv"
// with "film.fr.srt" beside it.
QString filmWithSubtitles(const QTemporaryDir &dir);

} // namespace EditorTestMedia
