#pragma once

#include <QString>
#include <QStringList>

// Media the tool tests make with the ffmpeg program, cached in the build tree like TestMedia's.
namespace ToolMedia {

// A clip of the given lavfi video source (with a sine tone when withAudio), 25 fps, H.264 at a high
// quality, seconds long; name keys the cache.
QString clip(const QString &name, const QString &videoSource, double seconds, bool withAudio);

// ffprobe's "side_data_type" values (and the stereo "type" / projection lines) of the first video
// stream, one per line; and its width and height.
QString videoSideData(const QString &path);
QSize videoSize(const QString &path);
// Whether ffmpeg decodes the whole file without an error message.
bool decodesCleanly(const QString &path);

} // namespace ToolMedia
