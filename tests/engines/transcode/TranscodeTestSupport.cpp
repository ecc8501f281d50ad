/*
 * Makes small synthetic media with ffmpeg, dvdauthor and genisoimage for the conversion tests,
 * then measures files with ffprobe and ffmpeg. The clip builders join argument lists for inputs
 * and output options and pass them to the TestMedia cache, which hands back a path. A test turns
 * such a path into a media item, with a format's defaults if wanted, and converts it. The
 * measuring helpers then read the output back as times, sizes, tags or errors. Picture and sound
 * times are both counted from the start that timeLineStart finds, so they can be compared
 * directly. The catalogue has to be installed before an item is given a format from it.
 */
#include "TranscodeTestSupport.h"

#include "EncFormatMgr.h"
#include "IM_Logger.h"
#include "MediaProbe.h"
#include "TestMedia.h"
#include "tagEncodeParamEx.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace TranscodeTestSupport {

namespace {

using Args = std::vector<std::string>;

// The left list is taken by value, so a chain such as picture + sound + options builds one list
// without touching its operands. Order matters: ffmpeg numbers its inputs by position and applies
// options to the file that follows them. A bare brace list cannot be an operand, which is why
// literals are written as Args {...}.
Args operator+(Args a, const Args &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The name is the cache key, so two different argument lists must not share one, and a changed
// recipe needs a new name or a cleared cache to take effect. The name's extension also selects the
// container where no -f is given.
QString make(const std::string &name, const Args &inputs, const Args &output)
{
    return QString::fromStdString(TestMedia::cachedFfmpeg(name, inputs + output));
}

} // namespace

QString generated(const std::string &name, const std::vector<std::string> &arguments)
{
    return make(name, arguments, {});
}

namespace {

// Whole frames at 25 per second: 2 seconds gives 50 frames. std::to_string writes the duration
// with six decimals, "2.000000", which lavfi accepts.
Args picture(int w, int h, double seconds)
{
    return {"-f", "lavfi", "-i",
            "testsrc2=size=" + std::to_string(w) + "x" + std::to_string(h)
                + ":rate=25:duration=" + std::to_string(seconds)};
}

// The sine source is mono, so aformat spreads it to the wanted layout and the encoder then sees
// that channel count.
Args sound(double seconds, const std::string &layout = "stereo")
{
    return {"-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds)
                + ",aformat=channel_layouts=" + layout};
}

const Args kH264Aac = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"};

// A DVD folder with one NTSC title of a test picture and tone; `encoding` adds to the DVD settings.
QString authoredDvd(const std::string &name, const std::string &size, const std::string &seconds, const Args &encoding,
                    const std::string &chapters = "0")
{
    // The work is done under a temporary path, and the lambda's result tells the cache whether the
    // folder was made.
    return QString::fromStdString(TestMedia::cached(name, [&](const std::string &tmp) {
        const std::string mpg = tmp + ".mpg";
        const Args picture = {"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=30000/1001:duration=" + seconds};
        const Args tone = {"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=" + seconds};
        // The extra settings follow -target because later options win: longDvdFolder's 352x240 and
        // low bit rates replace the ones the DVD target sets.
        const bool made
            = TestMedia::ffmpeg(picture + tone + Args {"-target", "ntsc-dvd"} + encoding + Args {"-shortest"}, mpg);
        ::setenv("VIDEO_FORMAT", "NTSC", 1); // dvdauthor's table of contents needs it
        // Two passes are needed: the first writes the title set from the MPEG file, the second
        // (-T) adds the table of contents that makes the folder a disc. The chain stops at the
        // first step that fails.
        const bool authored = made && TestMedia::run({"dvdauthor", "-o", tmp, "-t", "-c", chapters, mpg}) == 0
            && TestMedia::run({"dvdauthor", "-o", tmp, "-T"}) == 0;
        // Removed whether or not authoring worked, so the intermediate file does not pile up
        // beside the cache.
        std::remove(mpg.c_str());
        return authored;
    }));
}

} // namespace

// clipSized(160, 120) produces this same cache name, so the two recipes have to stay identical.
QString clip()
{
    return make("transcode-clip-160x120.mp4", picture(160, 120, 1) + sound(1), kH264Aac);
}

// Nothing is logged or judged here: the caller reads status, out and err itself. runFFmpeg adds
// that for callers who need a plain yes or no.
TestMedia::Captured runFFmpegCapturing(const QStringList &args, const std::string &logLevel)
{
    std::vector<std::string> argv;
    for (const QString &arg : args)
        argv.push_back(arg.toStdString());
    return TestMedia::ffmpegCapturing(argv, logLevel);
}

// The output is filled before the status is looked at, so after a failure it holds whatever ffmpeg
// had written by then.
bool runFFmpeg(const QStringList &args, QByteArray *output)
{
    const TestMedia::Captured run = runFFmpegCapturing(args);
    if (output)
        *output = QByteArray::fromStdString(run.out);
    if (run.status != 0)
        qWarning().noquote() << "ffmpeg failed:" << QString::fromStdString(run.err);
    return run.status == 0;
}

// Watermarking as a whole and the use of a picture for it are separate switches, so both are set.
void setWatermarkPicture(IM_MediaItem &item, const QString &path, const tagFRECT &where, int opacity)
{
    item.setEnableWatermark(true);
    item.setUseImageWatermark(true);
    item.setWatermarkImagePath(path);
    item.watermarkEffect().position = where;
    item.setWatermarkOpacity(opacity);
}

// The box covers x 0-159 and y 0-119, exactly a quarter of the frame, so a crop, flip or rotation
// shows in which corner is white.
QString quadrantClip()
{
    return make(
        "transcode-quadrant-320x240-stereo.mp4",
        Args {"-f", "lavfi", "-i",
              "color=c=black:size=320x240:rate=25:duration=2,"
              "drawbox=x=0:y=0:w=160:h=120:color=white:t=fill,format=yuv420p"}
            + Args {"-f", "lavfi", "-i",
                    "sine=frequency=440:sample_rate=44100:duration=2,volume=0.5,aformat=channel_layouts=stereo"},
        kH264Aac);
}

QString quietTone()
{
    return make("transcode-quiet-tone.wav",
                {"-f", "lavfi", "-i", "sine=frequency=880:sample_rate=44100:duration=3,volume=0.05"}, {"-ac", "2"});
}

// The size is part of the name, giving each size its own cached file. Both numbers must be even,
// since 4:2:0 H.264 halves the chroma in each direction.
QString clipSized(int width, int height)
{
    return make("transcode-clip-" + std::to_string(width) + "x" + std::to_string(height) + ".mp4",
                picture(width, height, 1) + sound(1), kH264Aac);
}

QString longClip()
{
    return make("transcode-clip-5s.mp4", picture(160, 120, 5) + sound(5), kH264Aac);
}

QString twoSecondClip()
{
    return make("transcode-clip-2s.mp4", picture(160, 120, 2) + sound(2), kH264Aac);
}

// The pattern moves 90 pixels a second from x=10: at t=1 it is at 100, and by 2 s it nears 190,
// where its 96 pixels end at 286, still inside the 320 wide frame. hue=s=0 takes the colour out
// after the overlay. The sound is the third input, hence 2:a.
QString depthClip()
{
    const Args foreground = {"-f", "lavfi", "-i", "testsrc=size=96x96:rate=25:duration=2"};
    const Args grey = {"-filter_complex", "[0][1]overlay=x='10+t*90':y=100,hue=s=0[v]", "-map", "[v]", "-map", "2:a"};
    return make("transcode-depth-clip.mp4", picture(320, 240, 2) + foreground + sound(2), grey + kH264Aac);
}

QString surroundClip()
{
    return make("transcode-clip-51.mp4", picture(160, 120, 1) + sound(1, "5.1"), kH264Aac);
}

// Equal -g and -keyint_min with scene cuts off pin the keyframes to the grid: 4 s is 100 frames,
// so they fall at 0, 10, 20 up to 90. The extension is appended as it stands and must bring its
// dot.
QString gopClip(const QString &extension)
{
    return make("transcode-gops" + extension.toStdString(), picture(160, 120, 4) + sound(4),
                {"-c:v", "libx264", "-preset", "veryfast", "-bf", "3", "-g", "10", "-keyint_min", "10", "-sc_threshold",
                 "0", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

// The fixed keyint, scenecut=0 and b-adapt=0 keep the frame pattern independent of the picture
// content. Of the 150 frames, one in 24 starts a group.
QString openGopClip()
{
    return make("transcode-open-gops.mkv", picture(160, 120, 6) + sound(6),
                {"-c:v", "libx264", "-preset", "veryfast", "-x264-params",
                 "open-gop=1:bframes=3:b-adapt=0:keyint=24:min-keyint=24:scenecut=0", "-pix_fmt", "yuv420p", "-c:a",
                 "ac3", "-shortest"});
}

// The source frames are progressive; the flags make the encoder code and mark them as interlaced,
// so the two fields of a frame show the same moment.
QString interlacedClip()
{
    return make("transcode-interlaced.mp4", picture(160, 120, 2) + sound(2),
                {"-c:v", "libx264", "-preset", "veryfast", "-flags", "+ildct+ilme", "-x264-params", "tff=1", "-g", "10",
                 "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

// Here -b_strategy 0 fixes the B-frame pattern, and the 25 frame interval puts a keyframe at each
// full second.
QString transportStreamClip()
{
    return make("transcode-gops.ts", picture(160, 120, 6) + sound(6),
                {"-c:v", "libx264", "-preset",     "veryfast", "-bf",           "3", "-b_strategy", "0",
                 "-g",   "25",      "-keyint_min", "25",       "-sc_threshold", "0", "-pix_fmt",    "yuv420p",
                 "-c:a", "ac3",     "-shortest",   "-f",       "mpegts"});
}

// At 24000/1001 frames a second the duration holds 24 frames, the last starting at about 0.96 s.
QString filmClip(const QString &extension)
{
    return make("transcode-film" + extension.toStdString(),
                Args {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=24000/1001:duration=1"} + sound(1, "5.1"),
                {"-c:v", "libx264", "-preset", "ultrafast", "-profile:v", "high", "-b:v", "12M", "-pix_fmt", "yuv420p",
                 "-c:a", "ac3", "-b:a", "448k", "-shortest"});
}

QString ac3Clip()
{
    return make("transcode-clip-ac3.mkv", picture(160, 120, 1) + sound(1),
                {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "ac3", "-shortest"});
}

QString mkvWithSubtitles()
{
    // The subtitle text is cached as a file of its own, because ffmpeg takes it as a third input.
    // Its one cue ends at 0.8 s, inside the 1 s clip.
    const std::string srt = TestMedia::cached("transcode-subs.srt", [](const std::string &tmp) {
        FILE *f = std::fopen(tmp.c_str(), "w");
        if (!f)
            return false;
        std::fputs("1\n00:00:00,000 --> 00:00:00,800\nHello\n\n", f);
        // fclose writes out the buffer, so its result also catches a write that failed late, such
        // as on a full disk.
        return std::fclose(f) == 0;
    });
    // The explicit maps fix the stream order as picture, sound, subtitle.
    return make("transcode-clip-subs.mkv", picture(160, 120, 1) + sound(1) + Args {"-i", srt},
                {"-map", "0:v", "-map", "1:a", "-map", "2:s", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                 "yuv420p", "-c:a", "aac", "-c:s", "srt", "-shortest"});
}

QString phoneVideo()
{
    const QString subtitles = mkvWithSubtitles();
    // The subtitled clip is a complete file with its own picture and sound; the 2:s map takes just
    // its subtitle track.
    const Args inputs = picture(1920, 1080, 1)
        + Args {"-f", "lavfi", "-i", "anoisesrc=sample_rate=48000:duration=1", "-i", subtitles.toStdString()};
    // Noise and a fixed quantiser: the encoders spend the bits asked for, as a phone's camera does.
    const Args streams = {"-map",      "0:v",  "-map", "1:a",      "-map",    "2:s",  "-c:v", "libx264", "-preset",
                          "ultrafast", "-qp",  "4",    "-pix_fmt", "yuv420p", "-c:a", "aac",  "-ac",     "2",
                          "-b:a",      "384k", "-c:s", "copy",     "-t",      "1",    "-f",   "matroska"};
    return make("transcode-phone-video.mkv", inputs, streams);
}

QString taggedTwoTrackClip()
{
    const QString subtitles = mkvWithSubtitles();
    const Args inputs = picture(160, 120, 2) + sound(2)
        + Args {"-f", "lavfi", "-i", "sine=frequency=880:duration=2", "-i", subtitles.toStdString()};
    // Inputs 1 and 2 become audio tracks 0 and 1 of the output. The metadata specifiers below
    // count output streams by type from zero, so s:a:1 means the 880 Hz track.
    const Args streams
        = {"-map",    "0:v",       "-map",     "1:a",     "-map", "2:a", "-map", "3:s", "-c:v", "libx264",
           "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac",  "2",   "-c:s", "copy"};
    const Args tags
        = {"-metadata",       "title=Source title", "-metadata:s:a:0", "language=eng",    "-metadata:s:a:0",
           "title=Narration", "-metadata:s:a:1",    "language=fre",    "-metadata:s:a:1", "title=Commentaire",
           "-metadata:s:s:0", "language=ger",       "-metadata:s:s:0", "title=Untertitel"};
    // The default mark is moved to the second track, so code that takes the first track and code
    // that follows the mark end up with different ones.
    const Args flags = {"-disposition:a:0", "0", "-disposition:a:1", "default", "-t", "2", "-f", "matroska"};
    return make("transcode-clip-tagged-2s.mkv", inputs, streams + tags + flags);
}

QString dvdFolder()
{
    return authoredDvd("transcode-dvd", "720x480", "1.5", {});
}

QString wideDvd(bool iso)
{
    // Chapters start at 0 and 1 s, splitting the 2 s title into two halves of a second each.
    const QString folder = authoredDvd("transcode-wide-dvd", "720x480", "2", {"-aspect", "16:9"}, "0,1");
    if (!iso)
        return folder;
    return QString::fromStdString(TestMedia::cached("transcode-wide-dvd.iso", [&](const std::string &tmp) {
        // An image holds the folder's VIDEO_TS beside an empty AUDIO_TS.
        const std::string root = tmp + ".root";
        // mkpath creates the staging root on the way, and cp needs that folder to exist before it
        // copies VIDEO_TS into it.
        QDir().mkpath(QString::fromStdString(root + "/AUDIO_TS"));
        const bool copied = TestMedia::run({"cp", "-r", folder.toStdString() + "/VIDEO_TS", root + "/"}) == 0;
        const bool made
            = copied && TestMedia::run({"genisoimage", "-quiet", "-dvd-video", "-V", "WIDEDVD", "-o", tmp, root}) == 0;
        QDir(QString::fromStdString(root)).removeRecursively();
        return made;
    }));
}

// About 214 kbit/s of picture and sound over 16 s makes roughly 430 KB before packing overhead.
QString longDvdFolder()
{
    return authoredDvd("transcode-long-dvd", "352x240", "16",
                       {"-s", "352x240", "-b:v", "150k", "-maxrate", "300k", "-b:a", "64k", "-ac", "2"});
}

// The macro must expand to a string literal, because QStringLiteral builds its data at compile
// time.
QString catalogueFile()
{
    return QStringLiteral(VANTIQA_SOURCE_CATALOGUE);
}

// itemWithFormat looks formats up in this shared manager, so a test installs it first. A fresh
// manager also drops what an earlier test changed in the old one's memory.
void installCatalogue()
{
    EncFormatMgr::installSharedManagerForTesting(
        std::make_unique<EncFormatMgr>(catalogueFile(), EncFormatMgr::defaultCustomFormatFile()));
}

IM_MediaItemPtr itemFor(const QString &path)
{
    // A DVD goes through its own probe. The explicit conversion gives both arms of the conditional
    // the same type.
    const ZQMediaFileInfoPtr info
        = MediaProbe::isDVDSource(path) ? ZQMediaFileInfoPtr(MediaProbe::probeDVD(path)) : MediaProbe::probeFile(path);
    if (!info)
        return nullptr;
    const auto items = MediaProbe::itemsForFile(info);
    return items.isEmpty() ? nullptr : items.first();
}

// Null stands for an unreadable file, a missing catalogue and an unknown format id alike, so tests
// check the pointer before using it.
IM_MediaItemPtr itemWithFormat(const QString &path, int formatId)
{
    auto item = itemFor(path);
    const auto *catalogue = EncFormatMgr::sharedManager();
    const auto format = catalogue ? catalogue->formatItemForID(formatId) : nullptr;
    if (!item || !format)
        return nullptr;
    // The empty braces zero the structure, so a field that getDefaultSettings leaves alone holds
    // zero instead of stack garbage.
    tagEncodeParamEx param {};
    param.VideoParam.VideoEncodeSpeed = 3; // the fastest preset keeps the tests quick
    format->getDefaultSettings(&param);
    item->setEncodeParam(&param);
    item->setFormatId(formatId);
    return item;
}

ZQMediaFileInfoPtr probe(const QString &path)
{
    return MediaProbe::probeFile(path);
}

QStringList chapterTitles(const QString &path, QString *warnings)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("warning"), QStringLiteral("-of"), QStringLiteral("json"),
                   QStringLiteral("-show_chapters"), path});
    // A program that cannot start also lands here. The marker entry keeps a failure distinct from
    // a file without chapters, which gives an empty list; warnings is left untouched in this case.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {QStringLiteral("<ffprobe failed>")};
    if (warnings)
        *warnings = QString::fromUtf8(process.readAllStandardError()).trimmed();
    QStringList titles;
    const QJsonArray chapters
        = QJsonDocument::fromJson(process.readAllStandardOutput()).object().value(QStringLiteral("chapters")).toArray();
    // A chapter without tags or title falls through the missing JSON values to an empty string, so
    // the list keeps one entry per chapter and positions still match.
    for (const QJsonValue &chapter : chapters)
        titles << chapter.toObject().value(QStringLiteral("tags")).toObject().value(QStringLiteral("title")).toString();
    return titles;
}

bool waitForEnd(const IM_ConvertTask &task, int timeoutMs)
{
    // qWaitFor keeps handling events between checks, so a task that depends on the event loop can
    // go on while the test waits.
    return QTest::qWaitFor([&] { return task.isStop(); }, timeoutMs);
}

QList<qint64> videoPacketSizes(const QString &path)
{
    // csv=p=0 drops the section name, leaving a bare number on a line.
    const TestMedia::Captured probed
        = TestMedia::runCapturing({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=size",
                                   "-of", "csv=p=0", path.toStdString()});
    if (probed.status != 0)
        return {};
    QList<qint64> sizes;
    // The output ends in a newline, so the split yields an empty last piece that has to be
    // skipped.
    for (const QByteArray &line : QByteArray::fromStdString(probed.out).split('\n'))
        if (!line.trimmed().isEmpty())
            sizes << line.trimmed().toLongLong();
    return sizes;
}

QByteArray ffprobeOutput(const QStringList &args)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), QStringList {QStringLiteral("-v"), QStringLiteral("error")} + args);
    // This also fails at once when ffprobe cannot start. After a timeout the process is killed and
    // waited for, so the QProcess is not destroyed while its child still runs.
    if (!ffprobe.waitForFinished(30000)) {
        ffprobe.kill();
        ffprobe.waitForFinished();
        return {};
    }
    return ffprobe.readAllStandardOutput();
}

double timeLineStart(const QString &path)
{
    // A transport stream lists its streams twice, in its program and on their own: the first line.
    for (const QString &entry : {QStringLiteral("stream=start_time"), QStringLiteral("format=start_time")}) {
        QStringList args;
        if (entry.startsWith(QLatin1String("stream")))
            args << QStringLiteral("-select_streams") << QStringLiteral("v:0");
        args << QStringLiteral("-show_entries") << entry << QStringLiteral("-of")
             << QStringLiteral("default=noprint_wrappers=1:nokey=1") << path;
        bool ok = false;
        // Splitting empty output still gives one empty piece, so first() is valid there. Empty
        // text or "N/A" fails the conversion and the loop moves on from the picture stream to the
        // container. Two lines of "1.400000" give 1.4.
        const double start = ffprobeOutput(args).trimmed().split('\n').first().trimmed().toDouble(&ok);
        if (ok)
            return start;
    }
    // With neither start known, times are left as the file states them.
    return 0;
}

QList<double> frameTimes(const QString &path)
{
    const QByteArray probed = ffprobeOutput(
        {QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
         QStringLiteral("frame=best_effort_timestamp_time"), QStringLiteral("-of"), QStringLiteral("flat"), path});
    if (probed.isEmpty())
        return {};
    QList<double> times;
    for (const QByteArray &line : probed.split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        // A flat line reads like frames.frame.1.best_effort_timestamp_time="1.440000". Checking
        // the key skips other fields and the empty last line; the quotes are then stripped. With a
        // start of 1.4 this frame ends up at 0.04.
        if (pair.size() == 2 && pair.at(0).endsWith("timestamp_time"))
            times << QByteArray(pair.at(1)).replace('"', "").toDouble();
    }
    // Sorting keeps the differences taken in unevenFrames from going negative.
    std::sort(times.begin(), times.end());
    const double start = timeLineStart(path);
    for (double &t : times)
        t -= start;
    return times;
}

QList<int> frameNumbers(const QString &path)
{
    constexpr int w = 16;
    constexpr int h = 2;
    QByteArray raw;
    // passthrough keeps ffmpeg from repeating or dropping frames to even out the rate, which would
    // falsify the list of numbers. Scaling to 16x2 averages each half of the picture into a few
    // samples.
    if (!runFFmpeg({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:v:0"),
                    QStringLiteral("-vsync"), QStringLiteral("passthrough"), QStringLiteral("-vf"),
                    QStringLiteral("scale=%1:%2").arg(w).arg(h), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                    QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-")},
                   &raw))
        return {};
    // In 4:2:0 a 16x2 frame has 32 luma bytes and two chroma planes of 8, 48 in all. The loop
    // stops before an incomplete frame at the end.
    const qsizetype frameBytes = w * h * 3 / 2;
    QList<int> numbers;
    for (qsizetype at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
        // Columns away from the middle, where the scaling blends the halves.
        const auto level = [&](int from) {
            double sum = 0;
            for (int y = 0; y < h; ++y) {
                // The cast matters because char may be signed: a level of 200 would otherwise be
                // added as -56.
                for (int x = from; x < from + 4; ++x)
                    sum += std::uint8_t(raw.at(at + y * w + x));
            }
            return sum / (4 * h);
        };
        // The halves meet between columns 7 and 8. Columns 2-5 and 10-13 keep clear of that seam,
        // and each level is the mean of 8 samples.
        numbers << TestMedia::numberedFrame(level(2), level(10));
    }
    return numbers;
}

QList<double> soundBurstTimes(const QString &path)
{
    QByteArray raw;
    if (!runFFmpeg({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-ac"),
                    QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-f"),
                    QStringLiteral("s16le"), QStringLiteral("-")},
                   &raw))
        return {};
    // The sound's first sample lies this far into the file's time line (before its start where the
    // sound starts ahead of the picture).
    const QByteArray probed
        = ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                         QStringLiteral("stream=start_time"), QStringLiteral("-of"),
                         QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
    bool known = false;
    const double soundStart = probed.trimmed().split('\n').first().trimmed().toDouble(&known);
    // With sound from 1.38 s and the picture from 1.40 s the lead is -0.02, so a burst at sample
    // 48000 is reported at 0.98 s. An unknown start counts as no lead.
    const double lead = known ? soundStart - timeLineStart(path) : 0;
    // The samples are used in place as 16-bit integers, which matches s16le on a little-endian
    // machine.
    const auto *samples = reinterpret_cast<const std::int16_t *>(raw.constData());
    const qsizetype count = raw.size() / 2;
    QList<double> times;
    qsizetype quietSince = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::abs(int(samples[i])) < 8000)
            continue;
        // 48000 / 20 is 2400 samples. quietSince holds the last loud sample, so the short dips at
        // a tone's zero crossings do not split a burst. It begins at 0, so sound already loud
        // within the first 2400 samples does not count as a new burst.
        if (i - quietSince > 48000 / 20) // at least 50 ms of quiet before: a new burst
            times << lead + double(i) / 48000;
        quietSince = i;
    }
    return times;
}

QStringList unevenFrames(const QString &path, double frame)
{
    const QList<double> times = frameTimes(path);
    QStringList uneven;
    // With frame = 0.04 s, lengths from 0.02 to 0.06 s pass. One dropped frame leaves 0.08 s and
    // is listed as "80.0 ms". Fewer than two frames give an empty list as well, so a test that
    // needs frames checks their count separately.
    for (qsizetype k = 0; k + 1 < times.size(); ++k) {
        const double length = times.at(k + 1) - times.at(k);
        if (length < 0.5 * frame || length > 1.5 * frame)
            uneven << QStringLiteral("frame %1: %2 ms").arg(k).arg(length * 1000, 0, 'f', 1);
    }
    return uneven;
}

QString decodeErrors(const QString &path)
{
    const TestMedia::Captured run
        = TestMedia::runCapturing({"ffmpeg", "-nostdin", "-v", "error", "-i", path.toStdString(), "-f", "null", "-"});
    // A program that did not run may leave no messages, and an empty result would read as a clean
    // decoding, so this case gets a text of its own.
    if (run.status < 0)
        return QStringLiteral("ffmpeg did not run");
    return QString::fromStdString(run.err).trimmed();
}

// The file's tags as ffprobe reads them, keys in lower case.
QMap<QString, QString> outputTags(const QString &path)
{
    const QByteArray probed = ffprobeOutput({QStringLiteral("-show_entries"), QStringLiteral("format_tags"),
                                             QStringLiteral("-of"), QStringLiteral("json"), path});
    const QJsonObject tags = QJsonDocument::fromJson(probed)
                                 .object()
                                 .value(QLatin1String("format"))
                                 .toObject()
                                 .value(QLatin1String("tags"))
                                 .toObject();
    QMap<QString, QString> result;
    // Containers differ in the case of their tag names (Matroska writes many in capitals), so
    // lower case lets one test serve them all. Keys that differ just in case collapse into one
    // entry, the last read.
    for (auto it = tags.begin(); it != tags.end(); ++it)
        result.insert(it.key().toLower(), it.value().toString());
    return result;
}

// The streams of a file as ffprobe reads them: codec type and whether it is an attached picture.
QList<QPair<QString, bool>> outputStreams(const QString &path)
{
    const QByteArray probed = ffprobeOutput({QStringLiteral("-show_entries"),
                                             QStringLiteral("stream=codec_type:stream_disposition=attached_pic"),
                                             QStringLiteral("-of"), QStringLiteral("json"), path});
    QList<QPair<QString, bool>> streams;
    const QJsonArray list = QJsonDocument::fromJson(probed).object().value(QLatin1String("streams")).toArray();
    // Cover art is listed as a video stream, so the attached_pic flag is what tells it from a real
    // picture track. A missing flag reads as 0, thus false.
    for (const QJsonValue &stream : list) {
        const QJsonObject s = stream.toObject();
        streams.append(
            {s.value(QLatin1String("codec_type")).toString(),
             s.value(QLatin1String("disposition")).toObject().value(QLatin1String("attached_pic")).toInt() == 1});
    }
    return streams;
}

QStringList filesIn(const QString &folder)
{
    // Subfolders are neither listed nor entered. Sorting by name lets tests compare the result
    // with a fixed list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QString logText()
{
    // Flushing first brings lines still held by the logger into the file before it is read. A log
    // that cannot be opened reads as empty text.
    IM_Logger::flush();
    QFile log(IM_Logger::logFolder() + QStringLiteral("/Vantiqa.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

} // namespace TranscodeTestSupport
