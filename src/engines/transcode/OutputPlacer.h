#pragma once

#include "MediaMetaData.h"
#include "SphericalVideoBoxes.h"
#include "TrimSectionCheck.h"
#include "tagEncodeParamEx.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class IM_MediaItem;
struct ConvertJob;

// How every conversion task puts the file its worker wrote in place. The worker writes to a hidden
// name beside the output; once it ended well, that file is
//   1. checked: ffmpeg ends with 0 for files that hold less than the job asked for (no stream, a
//      missing half, a file or a stream much shorter than the job was to encode): no stream, or no
//      picture where one was asked for, fails; the rest is a note;
//   2. given what the worker cannot write: the VR boxes, the source's cover (Keep Media Metadata) and
//      the tags the user kept in the metadata editor;
//   3. flushed to disk and renamed over the output, then its side files (an exported subtitle), and
//      the folder flushed, so that after a crash the output is the old file or the whole new one.
// A failure before the rename leaves nothing behind (and an existing output as it was).
//
// A cancel is honoured up to the rename and never after it: a cancelled placing removes the hidden
// files and keeps whatever the output's name held; once the output has taken its name it stays, and
// the task ends as finished, with a note that says the cancel came too late (and that a file the
// output replaced is gone), for the row, the window and the log.
//
// The work blocks on the disk, so it runs off the main thread; the owner (a task, on the main thread)
// is told when it is done and takes the result.
class OutputPlacer
{
public:
    struct Request
    {
        QString temporary; // what the worker wrote
        QString output; // the final name
        QList<QPair<QString, QString>> sideFiles; // further outputs: temporary, final
        std::optional<SphericalVideoBoxes::Layout> spherical; // VR boxes to write
        MediaMetaDataPtr tags; // the tags the user kept, written after the cover
        QString tagSource; // the file whose cover (if it has one) and MP4 atoms the output takes over
        bool takeCover = false; // false when the kept tags bring a cover of their own
        bool expectVideo = false; // what the job asked the output to hold
        bool expectAudio = false;
        double expectedSeconds = 0;
        double expectedVideoSeconds = 0; // of each kept stream (see ConvertJob::videoSeconds)
        double expectedAudioSeconds = 0;
        TrimSectionCheck trimCheck; // a trim's sections, checked against its source (see TrimSectionCheck)
        QStringList notes; // what the job knew it would leave out (see ConvertJob::notes)
    };

    struct Result
    {
        bool cancelled = false; // nothing was placed (the hidden files are gone)
        QString error; // the output is not there, and why (nothing is left behind then)
        QString note; // the output is there, but not all of it as asked (said on the row)
        QStringList placed; // the final paths written
        bool replaced = false; // the output took the name of a file that was there
    };

    // What a conversion of the item to `outputFile` by `job` asks of its output; `effective` is the
    // record as the worker encodes it (ConvertArgumentBuilder::effectiveParam). Main thread (it reads
    // the format catalogue).
    static Request requestFor(const IM_MediaItem &item, const ConvertJob &job, const QString &outputFile,
                              const tagEncodeParamEx &effective, bool keepMetadata);

    // Does the whole placing here (blocking); `cancelled` is read before the rename.
    static Result place(const Request &request, const std::atomic<bool> &cancelled);

    // The picture stream a file carries as its cover (an MP4 "covr", an ID3 picture, a Matroska
    // attachment...), as its bytes; empty when it has none. Blocking.
    static QByteArray coverOf(const QString &path);

    // About how many bytes placing adds to the worker's file, at most: the source's cover and tag
    // atoms, the kept tags' picture, and the boxes around them. A task aiming at a file size leaves
    // room for them. Blocking (it reads the source's cover).
    static qint64 addedBytes(const Request &request);

    // Why a conversion with a picture failed when none of the source's pictures could be read for it
    // (the same words whichever road found it: the placing, or a cut that found no picture to start from).
    static QString noPictureReason();

    // What a finished task says when it was asked to stop after its output had taken its name: note
    // with a line saying so (once), and that the file the output replaced is gone.
    static QString withLateCancelNote(const QString &note, bool replaced);

    OutputPlacer() = default;
    OutputPlacer(const OutputPlacer &) = delete;
    OutputPlacer &operator=(const OutputPlacer &) = delete;
    // Waits for a placing under way: a result being put in place stays, and one not taken is logged.
    ~OutputPlacer();

    // Places off the main thread; `done` is then called on the main thread, unless wait() and take()
    // got there first (take then gives nothing).
    void start(Request request, std::function<void()> done);
    bool isPlacing() const { return m_result.valid(); }
    // Asks a placing under way to stop before the rename (see the class comment).
    void cancel() { *m_cancel = true; }
    // Blocks until the placing under way has ended.
    void wait() const;
    // The result, once; none without a placing or once taken. A result in place that was asked to stop
    // carries the late cancel's note (withLateCancelNote).
    std::optional<Result> take();

private:
    Request m_request;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    std::shared_future<Result> m_result;
};
