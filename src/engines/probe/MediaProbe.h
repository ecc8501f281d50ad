#pragma once

#include "IM_MediaItem.h"
#include "ZQMediaFileInfo.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

// Blocking probes of one source, the building blocks of ZQMediaLoader. They read the file (FFmpeg)
// or the disc (libdvdread, then FFmpeg on the title's VOB data) on the calling thread, so never call
// them on the main thread; the loader runs them on its own thread.
namespace MediaProbe {

// Bounds of one probe: it gives up (ProbeError::TimedOut / Cancelled) once the deadline has passed or
// the cancel flag is set. The default has no deadline and no flag.
struct Limits
{
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    std::shared_ptr<const std::atomic<bool>> cancel;

    static Limits within(std::chrono::milliseconds timeLimit, std::shared_ptr<const std::atomic<bool>> cancel = {});
    bool expired() const;
};

enum class ProbeError {
    None,
    NotFound, // no such file or folder
    NotReadable, // not a regular file, or no permission to read it
    Empty, // zero bytes
    PathTooLong, // longer than the probe record holds
    NotMedia, // FFmpeg (or libdvdread) does not recognise it, or it holds no stream
    Truncated, // recognised, but the data it announces is missing
    TimedOut,
    Cancelled,
};

// Text for the log.
QString errorText(ProbeError error);

// True when the path is read as a DVD: a folder holding VIDEO_TS (or holding VIDEO_TS.IFO itself),
// a ".dvdmedia" bundle, an ".iso" image, or an IFO or BUP file of a VIDEO_TS folder.
bool isDVDSource(const QString &path);

// True when the engine has a decoder for the codec of that short name (ZQStreamInfo::codecName), so
// that it can convert a stream in it. Cheap: no file is read.
bool canDecode(const QString &codecName);

// The text a stream is listed with: its number in its kind, language, codec, audio channels and
// the stream's own name ("2: French - AC3 2ch (Commentary)").
QString describeStream(const ZQStreamInfo &stream, int number);
// Gives every stream of the program its description, numbered within its kind.
void describeStreams(ZQProgramInfo &program);

// Probes a media file. For a DVD source use probeDVD.
ZQMediaFileInfoPtr probeFile(const QString &path, const Limits &limits = {}, ProbeError *error = nullptr);

// The video and audio streams of a file that probeFile would list (cover pictures and streams it
// cannot read left out), for checking a file just written. They come from the file's header where
// the format has one that states them all; only otherwise are packets read, as probeFile does.
// None, with the error, when the file cannot be read as media or its index points past its end.
struct StreamCounts
{
    int video = 0;
    int audio = 0;
    double duration = 0; // seconds the file states (its own, else its longest stream's), 0 when unknown
};
std::optional<StreamCounts> usableStreamCounts(const QString &path, const Limits &limits = {},
                                               ProbeError *error = nullptr);

// Reads a DVD: every title with its chapters, audio and subtitle tracks (with languages) from the IFO
// files, completed by FFmpeg from the title's VOB data (codecs, bit rates, sample rates). With an
// IFO or BUP file of a title set only that title set's titles are listed (VIDEO_TS.IFO lists all).
// mainTitle names the longest title. `analyseStreams` false skips the FFmpeg pass (faster; then
// stream bit rates are unknown).
std::shared_ptr<const ZQIFOFileInfo> probeDVD(const QString &path, const Limits &limits = {},
                                              ProbeError *error = nullptr, bool analyseStreams = true);

// The media items of a probed source: one per program that has streams, or for a DVD one per title
// (disc order) with one child item per chapter. Items of a DVD keep the path the disc was loaded from
// as their media path.
IM_MediaItemList itemsForFile(const ZQMediaFileInfoPtr &info);

} // namespace MediaProbe
