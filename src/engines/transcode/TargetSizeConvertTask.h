#pragma once

#include "FFmpegProgressParser.h"
#include "IM_ConvertTask.h"
#include "OutputPlacer.h"
#include "SourceSeek.h"
#include "SubpictureTally.h"
#include "SubtitleCutInput.h"
#include "TemporaryRun.h"

#include <QList>
#include <QProcess>
#include <QStringList>

#include <atomic>
#include <future>
#include <memory>
#include <optional>

// A conversion that aims at an output file size: the video is encoded in two passes at the bit rate
// that the size leaves after the audio, and when the file misses the size (container overhead, a
// short clip the rate control cannot plan well) the second pass is run again at a corrected rate,
// until the file lies between kLowerBound and 100 % of the size. The first pass's statistics are
// reused by every later run. The arguments come from the engine's one builder, so the output is what
// the same item would give in the conversion list, only sized: a trim keeps its subtitle tracks, cut
// as a plain trim cuts them, and the last run's file is checked and put in place as a plain
// conversion's is (OutputPlacer: the note of a file much shorter than the source, the VR boxes, the
// cover and the kept tags; a cancel counts until the output has taken its name). Its files beside
// the output (the runs' file, the cut cues, the first pass's statistics) are named and held by its
// TemporaryRun, as a plain conversion's are.
//
// A job whose video is not encoded at a bit rate (copied, or at a fixed quality), or which reads a
// disc or a 3D pipe, runs once as built. Main thread, like every task.
class TargetSizeConvertTask : public IM_ConvertTask
{
    Q_OBJECT
public:
    // The file lands in [kLowerBound x size, size].
    static constexpr double kLowerBound = 0.98;
    // Runs of the second pass before the task settles for the closest file under the size.
    static constexpr int kMaxSecondPasses = 5;

    static std::shared_ptr<TargetSizeConvertTask> create(IM_MediaItemPtr item, const QString &outputFile,
                                                         qint64 targetBytes);
    ~TargetSizeConvertTask() override;

    qint64 targetBytes() const { return m_target; }
    // Whether the source's tags are carried over (default yes).
    void setKeepMetadata(bool keep) { m_keepMetadata = keep; }
    // Whether the source's chapters and their titles are carried over (default yes).
    void setKeepChapters(bool keep) { m_keepChapters = keep; }
    // Sizes the second pass produced, in order (for the log and tests).
    QList<qint64> attemptSizes() const { return m_sizes; }

    // The video bit rate for the next run from the runs so far: (bit rate, file size) pairs, the
    // target size, the bytes that do not scale with the video rate, and the length in seconds.
    struct Attempt
    {
        qint64 bitRate = 0;
        qint64 bytes = 0;
    };
    static qint64 nextBitRate(const QList<Attempt> &attempts, qint64 target, qint64 fixedBytes, double seconds);
    // An encoded sound's bit rate never above the source stream's own.
    static void capAudioRate(IM_MediaItem &item);
    // Why a compression whose first pass could read no picture of the source failed.
    static QString noPictureReason();

protected:
    TargetSizeConvertTask(IM_MediaItemPtr item, const QString &outputFile, qint64 targetBytes);

    void beginWork() override;
    void pauseWork() override;
    void resumeWork() override;
    void cancelWork() override;
    void waitForWork() override;

private:
    enum class Stage { FirstPass, SecondPass, Single };
    void runStage(Stage stage);
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onOutput();
    // A trim's subtitle tracks are cut into scratch files first, and the bytes the placing adds are
    // measured (off the main thread); endPreparing then plans the runs.
    void prepare(const QList<SubtitleCutInput> &inputs);
    // Before the runs are built: where the pieces of a source sought by guessing are read from (see
    // SourceSeek), looked for off the main thread; endPreparing then begins the work again.
    void lookForSeeks(const QList<SourceSeek::Request> &requests, const QList<SubpictureTally::Request> &tracks);
    void endPreparing();
    void planRuns();
    // The last run's file is checked and put in place (OutputPlacer, off the main thread); endPlacing
    // then ends the task.
    void placeOutput();
    void endPlacing();
    void finish(State state, const QString &reason = {});
    void removeTemporaries();
    QStringList stageArguments(Stage stage) const;
    QString passStatistics() const; // the first pass's statistics of the picture
    bool firstPassLeftStatistics() const; // false: it encoded no picture
    // Why a run failed, in words for the row (ffmpeg's own lines go to the log).
    QString runFailure(int exitCode, QProcess::ExitStatus status) const;

    qint64 m_target = 0;
    bool m_keepMetadata = true;
    bool m_keepChapters = true;
    QStringList m_args;
    int m_bitRateIndex = -1; // of the "-b:v" value
    int m_tailIndex = -1; // of the "-f" that starts the output
    TemporaryRun m_run; // held from the start until the run's files are gone
    QString m_temporary;
    QString m_passLog;
    QStringList m_scratch;
    double m_duration = 0;
    qint64 m_fixedBytes = 0;
    qint64 m_bitRate = 0;
    Stage m_stage = Stage::Single;
    int m_runs = 0;
    QList<Attempt> m_attempts;
    QList<qint64> m_sizes;
    qint64 m_pid = 0;
    bool m_ended = false;
    std::unique_ptr<QProcess> m_process;
    FFmpegProgressParser m_parser;
    QByteArray m_errors;
    qint64 m_fixedAudioRate = 0; // bits per second of sound, which the runs do not scale
    struct Prepared
    {
        QString failure; // why the subtitles could not be cut
        qint64 addedBytes = 0; // what the placing adds (see OutputPlacer::addedBytes)
        std::optional<QList<SourceSeek::Found>> seeks; // set by lookForSeeks
        QList<SubpictureTally::Found> subpictures; // set by lookForSeeks
    };
    std::optional<QList<SourceSeek::Found>> m_seeks; // where the pieces are read from, once looked for
    QList<SubpictureTally::Found> m_subpictures; // what the track burnt in holds, looked for with the seeks
    std::shared_future<Prepared> m_preparing; // valid while the runs are being prepared
    std::shared_ptr<std::atomic<bool>> m_stopPreparing = std::make_shared<std::atomic<bool>>(false);
    OutputPlacer::Request m_placement; // what the output needs before it takes its name
    qint64 m_addedBytes = 0; // what the placing adds to the runs' file (cover, tags)
    OutputPlacer m_placer;
};
