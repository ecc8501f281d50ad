#pragma once

#include "IM_ConvertTask.h"
#include "IM_ConvertTaskDelegate.h"
#include "IM_ConvertTaskManagerDelegate.h"
#include "IM_MediaItem.h"
#include "TestMedia.h"
#include "ZQMediaFileInfo.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

// Media, items and observers shared by the conversion engine's tests.
namespace TranscodeTestSupport {

// A file made once per build tree by the ffmpeg program from `arguments` (its inputs and output
// options; the output's name comes last), cached under `name`.
QString generated(const std::string &name, const std::vector<std::string> &arguments);

// Generated once per build tree (1 s unless said, 25 fps, H.264 + AAC stereo 44.1 kHz in MP4).
QString clip(); // 160x120
QString clipSized(int width, int height); // another picture size
// 2 s, 320x240: a white top-left quadrant on black, a 440 Hz tone at half scale.
QString quadrantClip();
QString quietTone(); // 3 s of an 880 Hz tone at 5 % of full scale, stereo WAV
QString longClip(); // 5 s, 160x120
QString twoSecondClip(); // 2 s, 160x120
// 2 s, 320x240, grey: a textured background with a smaller pattern moving across it (depth to find).
QString depthClip();
QString surroundClip(); // 160x120 with 5.1 AAC
QString ac3Clip(); // 160x120 H.264 with AC-3 audio, in MKV
// 4 s, 160x120, 25 fps H.264 (High, with B-frames) with a keyframe every 10 frames (0.4 s), and
// AAC; `extension` (".mp4", ".mkv") names the container.
QString gopClip(const QString &extension);
// 6 s, 160x120, 25 fps H.264 with open groups of pictures (a keyframe every 24 frames, three
// B-frames before each, the first of them shown before it) and AC-3, in MKV.
QString openGopClip();
// 2 s, 160x120, 25 fps H.264 coded as interlaced fields (top first), a keyframe every 10 frames, and
// AAC; in MP4.
QString interlacedClip();
// 6 s, 160x120, 25 fps H.264 (a keyframe every 25 frames, closed groups, three B-frames) and AC-3 in
// an MPEG transport stream, whose times start at 1.4 s.
QString transportStreamClip();
// 1 s of a film as it comes: 1920x1080 at 23.976 fps, H.264 High, AC-3 5.1; `extension` (".mkv",
// ".mov") names the container.
QString filmClip(const QString &extension);
QString mkvWithSubtitles(); // 160x120 H.264 + AAC + an SRT track, in MKV
// 1 s as a phone records it, at high rates: 1920x1080 H.264 above 20 Mbit/s, AAC at 384 kbit/s, and an
// SRT track; in MKV.
QString phoneVideo();
// 2 s, 160x120 H.264 with two AAC tracks ("eng" titled "Narration", "fre" titled "Commentaire" and
// marked default) and an SRT track ("ger", "Untertitel"), the file titled "Source title"; in MKV.
QString taggedTwoTrackClip();
QString dvdFolder(); // a DVD folder with one 1.5 s NTSC title (MPEG-2 + AC-3)
// A 16:9 NTSC disc (720x480 stored, shown 854x480) with one 2 s title of two chapters: as a folder,
// or as an ISO image.
QString wideDvd(bool iso);
// A DVD folder with one 16 s NTSC title at a low rate: a worker that converts its first second has
// read what it needs, and ends, long before the title has been read.
QString longDvdFolder();

// The catalogue of the source tree.
QString catalogueFile();
// Installs a fresh shared catalogue read from the source tree (custom formats in the temp home).
void installCatalogue();

// Probes a file (or a DVD folder) and returns its first item (null when it cannot be read).
IM_MediaItemPtr itemFor(const QString &path);
// The item with format `formatId`'s defaults (fast encoder preset), without the copy decision.
IM_MediaItemPtr itemWithFormat(const QString &path, int formatId);

// Runs the ffmpeg program quietly with args (overwriting outputs); its standard output goes to
// output when given. True when it ran and succeeded; a failure's messages are logged.
bool runFFmpeg(const QStringList &args, QByteArray *output = nullptr);
// The same, as TestMedia::ffmpegCapturing runs it (messages from `logLevel` up in its err).
TestMedia::Captured runFFmpegCapturing(const QStringList &args, const std::string &logLevel = "error");

// Turns on the item's picture watermark: path, its place (fractions of the output) and opacity.
void setWatermarkPicture(IM_MediaItem &item, const QString &path, const tagFRECT &where, int opacity = 100);

// Probes an output file.
ZQMediaFileInfoPtr probe(const QString &path);
// The sizes in bytes of the first picture stream's packets, in file order, as ffprobe reads them.
QList<qint64> videoPacketSizes(const QString &path);
// The titles of a file's chapters in order, as ffprobe reads them (an untitled one as ""); with
// `warnings`, what ffprobe complained about.
QStringList chapterTitles(const QString &path, QString *warnings = nullptr);

// What the ffprobe program prints for args (its own messages held to errors); empty when it cannot
// run or does not end within 30 s.
QByteArray ffprobeOutput(const QStringList &args);

// Where a file's time line starts on its container's clock: at its first picture, however far a
// sound or subtitle stamped ahead of it starts before; at its earliest timestamp without a picture.
double timeLineStart(const QString &path);
// The presentation times of a file's picture frames in order, on its time line.
QList<double> frameTimes(const QString &path);
// The frames whose length (to the next frame) lies outside 0.5-1.5 frame times, as "frame k: ms":
// empty when the picture keeps its frame grid throughout (the last frame is not measured).
QStringList unevenFrames(const QString &path, double frame);
// The numbers of a file's frames in presentation order, as a numbered clip shows them (see
// TestMedia::numberedFrame); -1 where a frame shows no number.
QList<int> frameNumbers(const QString &path);
// Where the bursts of a file's first sound start (seconds on the file's time line, as frameTimes gives
// its pictures), its samples taken one after the other as a player plays them: a burst is sound above
// a quarter of full scale after at least 50 ms below it.
QList<double> soundBurstTimes(const QString &path);
// What a decoding of the file (ffmpeg -v error, to the null muxer) complains of: empty when its
// streams decode and their times keep their order.
QString decodeErrors(const QString &path);

// The file's tags as ffprobe reads them, keys in lower case.
QMap<QString, QString> outputTags(const QString &path);
// The streams of a file as ffprobe reads them: codec type and whether it is an attached picture.
QList<QPair<QString, bool>> outputStreams(const QString &path);

// Runs the event loop until the task has ended (or the time is up); true when it ended.
bool waitForEnd(const IM_ConvertTask &task, int timeoutMs = 60000);

// Files in a folder, hidden ones included.
QStringList filesIn(const QString &folder);

// What the app's log holds so far.
QString logText();

// Records what a task reports.
class TaskSpy : public IM_ConvertTaskDelegate
{
public:
    QStringList events;
    int progressCount = 0;
    int finishOneCount = 0;
    int lastPercent = -1;
    void mediaConvertStartTask(IM_ConvertTask &) override { events << QStringLiteral("start"); }
    void mediaConvertProgressTask(IM_ConvertTask &task) override
    {
        ++progressCount;
        lastPercent = task.progressPercent();
    }
    void mediaConvertWillPauseTask(IM_ConvertTask &) override { events << QStringLiteral("willPause"); }
    void mediaConvertFinishOneFile(IM_ConvertTask &) override
    {
        ++finishOneCount;
        events << QStringLiteral("finishOne");
    }
    void mediaConvertEndTask(IM_ConvertTask &task) override { events << QStringLiteral("end:%1").arg(task.state()); }
    void mediaConvertCanceledTask(IM_ConvertTask &) override { events << QStringLiteral("canceled"); }
};

// Records what a queue reports, and the most tasks it ever had working at once.
class QueueSpy : public IM_ConvertTaskManagerDelegate
{
public:
    QStringList events;
    int working = 0;
    int mostWorking = 0;
    int endAll = 0;
    void mediaConvertMgrStartAllTasks(IM_ConvertTaskManager &) override { events << QStringLiteral("startAll"); }
    void mediaConvertMgrStartTask(IM_ConvertTaskManager &, IM_ConvertTask &task) override
    {
        events << QStringLiteral("start:") + task.outputFile();
        mostWorking = std::max(mostWorking, ++working);
    }
    void mediaConvertMgrEndTask(IM_ConvertTaskManager &, IM_ConvertTask &task) override
    {
        events << QStringLiteral("end:%1:").arg(task.state()) + task.outputFile();
        --working;
    }
    void mediaConvertMgrCanceledTask(IM_ConvertTaskManager &, IM_ConvertTask &task) override
    {
        events << QStringLiteral("canceled:") + task.outputFile();
        if (wasStarted(task))
            --working;
    }
    void mediaConvertMgrEndAllTasks(IM_ConvertTaskManager &) override
    {
        ++endAll;
        events << QStringLiteral("endAll");
    }

private:
    bool wasStarted(const IM_ConvertTask &task) const
    {
        return events.contains(QStringLiteral("start:") + task.outputFile());
    }
};

} // namespace TranscodeTestSupport
