// One table of conversions, trimmed and untrimmed, across the shapes sources come in: containers,
// clocks that start late or wrap, sounds (AC-3 with the stamping glitches a program stream's reader
// gives), subtitle tracks kept or burnt in, and the roads a row takes (the default MP4 with its smart
// cut, MKV, a format whose picture is encoded again, a file compressed to a size).
//
// One generator makes every source from the same content: 4 s at 25 fps, 160x120, each picture
// showing its number in its upper part, a white band on the picture of each whole second with a
// 1 kHz beep starting on it, and three cues at known times. One reader checks every output against
// what its sections keep: the pictures by number, each beep against its flash, each cue (read from
// the kept track, or seen in the pictures it was burnt into), and the row's words.
#include "ConvertArgumentBuilder.h"
#include "EncFormatMgr.h"
#include "FFmpegConvertTask.h"
#include "IM_ConvertTaskManager.h"
#include "IM_MediaItemExtended.h"
#include "QelTranscodeKit.h"
#include "TargetSizeConvertTask.h"
#include "TestMedia.h"
#include "TranscodeTestSupport.h"
#include "TrimSection.h"
#include "ZQVOBRepair.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace TranscodeTestSupport;

// Named: the test programs are built in batches of files, whose unnamed namespaces are one.
namespace conversion_matrix {
namespace {

using Args = std::vector<std::string>;

Args operator+(Args a, const Args &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The content every source carries.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr double kRate = 25;
constexpr int kSeconds = 4;
constexpr int kNumberRows = 48; // the picture's number, above the flash band
constexpr int kFlashTop = 48; // the band that flashes white on each whole second
constexpr int kFlashBottom = 72;
constexpr int kSubtitleTop = 78; // where subtitles are drawn: black but for them

struct Cue
{
    double start;
    double end;
    const char *text;
};

// The cues, on the content's time line (from its first picture).
const QList<Cue> kCues {{0.2, 0.9, "MMMM WWWW 1"}, {1.5, 2.3, "MMMM WWWW 2"}, {3.1, 3.8, "MMMM WWWW 3"}};

enum class Box { Mp4, Mkv, Ts, Ps, Avi };
// Where the container's clock starts: at zero, 1.4 s or 30 s in, or 1.5 s before the 33-bit clock of
// a transport or program stream wraps (a reader gives such a file a start below zero).
enum class Clock { Zero, Late, Late30, Wrapping };
// The sound; AC-3 with glitches is stamped, as a program stream's reader reads it, one frame late and
// then repeated at one place, and at two more one frame late for two frames and then repeated.
enum class Sound { Aac, Mp2, Ac3, Ac3Glitches };
enum class Subtitles { None, Text, DvdPictures, DvbPictures };
// HEVC sources in the shapes phones and cameras write (see hevcSource): at a variable rate, or cut by
// a stream copy that keeps an edit list.
enum class Hevc { None, VariableRate, EditList };
// The content in a shape of its own: an MP4 whose edit list hides pictures stored ahead of the first
// one shown (H.264 or HEVC); a Matroska file whose cues are styled (ASS, each placed by an override);
// interlaced H.264 (top field first) in an M2TS, as a camcorder writes it; a Matroska file (VP8, which
// an MP4 of the source's codecs encodes again) whose text track starts before its picture, with a cue
// shown from before the first picture (see kCueAhead); a Matroska file whose DVD subtitle track holds
// no subpicture, or only damaged ones; lossless H.264 (High 4:4:4 Predictive), as a screen recorder
// writes it in its lossless mode; a Matroska file with three damaged AC-3 frames, away from the beeps.
enum class Shape {
    Plain,
    EditListH264,
    EditListHevc,
    Ass,
    Interlaced,
    CuesAhead,
    NoSubpictures,
    DamagedSubpictures,
    Lossless,
    DamagedSound
};

struct Source
{
    Box box;
    Clock clock;
    Sound sound;
    Subtitles subtitles = Subtitles::None;
    // A program stream's pictures small enough that several start in one packet, which stamps only
    // the first of them (else noise in the colour makes each picture start a stamped packet).
    bool unstampedPictures = false;
    // A transport stream near its clock's wrap whose first subpicture is sent ahead of the pictures, as
    // broadcasts send them: its muxer's delay, kept, stamps that subpicture 0.5 s before the first
    // picture, so the first cue shows from the start (the cells that keep its track read cue starts
    // only where a section has begun). Else the muxer adds no delay and the clock wraps where set.
    bool subtitleAhead = false;
    // A program stream whose AC-3 frames (at 448 kbit/s, one starting in each packet) are stamped in
    // their packets as a disc's reader reads them now and then, and which is read through the copy
    // the list's VOB repair makes of it on import: see repairedCopy.
    bool glitchedAndRepaired = false;
    // An HEVC source of the content with AAC, in a shape of its own: the fields above are unused.
    Hevc hevc = Hevc::None;
    // Where the time line starts: the picture comes in this many whole seconds after its sound (which
    // beeps from its own start on, so on the picture's flashes too), or behind a second, small picture
    // stream (a thumbnail track) that starts 1 s before it.
    int pictureDelay = 0;
    bool secondPictureAhead = false;
    // A shape that only some roads got wrong, made by a generator of its own (see shapeSource).
    Shape shape = Shape::Plain;
};

std::string boxName(Box box)
{
    switch (box) {
    case Box::Mp4:
        return "mp4";
    case Box::Mkv:
        return "mkv";
    case Box::Ts:
        return "ts";
    case Box::Ps:
        return "vob";
    case Box::Avi:
        return "avi";
    }
    return {};
}

std::string muxer(Box box)
{
    switch (box) {
    case Box::Mp4:
        return "mp4";
    case Box::Mkv:
        return "matroska";
    case Box::Ts:
        return "mpegts";
    case Box::Ps:
        return "vob";
    case Box::Avi:
        return "avi";
    }
    return {};
}

std::string clockOffset(Clock clock)
{
    switch (clock) {
    case Clock::Zero:
        return "0";
    case Clock::Late:
        return "1.4";
    case Clock::Late30:
        return "30";
    case Clock::Wrapping:
        return "95442.2"; // 2^33 / 90 kHz = 95443.72 s
    }
    return {};
}

std::string soundName(Sound sound)
{
    switch (sound) {
    case Sound::Aac:
        return "aac";
    case Sound::Mp2:
        return "mp2";
    case Sound::Ac3:
        return "ac3";
    case Sound::Ac3Glitches:
        return "ac3glitch";
    }
    return {};
}

std::string subtitlesName(Subtitles subtitles)
{
    switch (subtitles) {
    case Subtitles::None:
        return "nosubs";
    case Subtitles::Text:
        return "text";
    case Subtitles::DvdPictures:
        return "dvd";
    case Subtitles::DvbPictures:
        return "dvb";
    }
    return {};
}

std::string shapeName(Shape shape)
{
    static const char *const names[] = {"",           "-editlist-h264", "-editlist-hevc", "-ass",      "-interlaced",
                                        "-cuesahead", "-nospu",         "-damagedspu",    "-lossless", "-damagedsound"};
    return names[int(shape)];
}

std::string sourceName(const Source &s)
{
    return "matrix" + shapeName(s.shape) + "-"
        + (s.clock == Clock::Wrapping ? std::string("wrap") : clockOffset(s.clock)) + "-" + soundName(s.sound) + "-"
        + subtitlesName(s.subtitles) + (s.unstampedPictures ? "-unstamped" : "") + (s.subtitleAhead ? "-ahead" : "")
        + (s.glitchedAndRepaired ? "-repaired" : "")
        + (s.pictureDelay > 0 ? "-picture" + std::to_string(s.pictureDelay) + "s-late" : "")
        + (s.secondPictureAhead ? "-second-picture-ahead." : ".") + boxName(s.box);
}

// The numbered picture: its number in the upper rows (the left half at grey 16 + 6 (n mod 32), the
// right half at 16 + 6 floor(n / 32): levels far enough apart to survive lossy encodings), the flash
// band white on each whole second's picture, black below; with `noise`, noise in its colour, which
// leaves the levels alone.
Args picture(bool noise)
{
    const std::string numbered = "16+6*if(lt(X,W/2),mod(N,32),floor(N/32))";
    const std::string flash = "if(eq(mod(N," + std::to_string(int(kRate)) + "),0),235,16)";
    return {"-f", "lavfi", "-i",
            "color=c=black:s=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) + ":r=25:d="
                + std::to_string(kSeconds) + ",format=yuv420p,geq=lum='if(lt(Y," + std::to_string(kNumberRows) + "),"
                + numbered + ",if(between(Y," + std::to_string(kFlashTop) + "," + std::to_string(kFlashBottom - 1)
                + ")," + flash + ",16))':cb=128:cr=128" + (noise ? ",noise=c1s=40:c2s=40:c1f=t:c2f=t" : "")};
}

// A 1 kHz beep of 0.1 s at each whole second, silence between (10 ms blocks: the beeps start on time).
Args beeps(int seconds = kSeconds)
{
    return {"-f", "lavfi", "-i",
            "sine=frequency=1000:sample_rate=48000:samples_per_frame=480:duration=" + std::to_string(seconds)
                + ",volume='if(lt(mod(t\\,1)\\,0.1)\\,4\\,0)':eval=frame,aformat=channel_layouts=stereo"};
}

Args soundCoding(Sound sound)
{
    switch (sound) {
    case Sound::Aac:
        return {"-c:a", "aac", "-b:a", "128k"};
    case Sound::Mp2:
        return {"-c:a", "mp2", "-b:a", "192k"};
    case Sound::Ac3:
        return {"-c:a", "ac3", "-b:a", "448k"};
    case Sound::Ac3Glitches:
        // At 448 kbit/s each AC-3 frame starts in a packet of its own and keeps its stamp: frame 40
        // one frame late (+64 ms, then a repeated stamp), frames 50-51 and 80-81 each one frame late
        // (+64 ms, one normal step, then a repeated stamp).
        return {"-c:a",   "ac3",
                "-b:a",   "448k",
                "-bsf:a", "setts=pts=if(eq(N\\,40)+between(N\\,50\\,51)+between(N\\,80\\,81)\\,PTS+DURATION\\,PTS)"};
    }
    return {};
}

Args pictureCoding(Box box)
{
    switch (box) {
    case Box::Ps:
        // Small flat pictures: several start in one packet, which stamps only the first of them.
        return {"-c:v", "mpeg2video", "-q:v", "3", "-g", "12", "-bf", "2"};
    case Box::Avi:
        return {"-c:v", "libxvid", "-q:v", "3", "-g", "25"};
    default:
        return {"-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p"};
    }
}

bool writeText(const std::string &path, const QByteArray &text)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray srtTime(double t)
{
    const int ms = int(std::lround(t * 1000));
    return QStringLiteral("00:00:%1,%2")
        .arg(ms / 1000, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'))
        .toLatin1();
}

// The cues as DVD subpictures over a program stream of the content (MPEG-2), each a white box in the
// subtitle rows; `scale` times larger over a disc's picture (720x576 for the content's 160x120).
bool dvdSubpictures(const std::string &base, const std::string &out, int scale = 1)
{
    const std::string image = out + ".png";
    const std::string script = out + ".xml";
    QImage box(128 * scale, 20 * scale, QImage::Format_ARGB32);
    box.fill(Qt::white);
    QByteArray spus;
    for (const Cue &cue : kCues) {
        const auto time
            = [](double t) { return QStringLiteral("00:00:%1").arg(t, 5, 'f', 2, QLatin1Char('0')).toLatin1(); };
        spus += "<spu start=\"" + time(cue.start) + "\" end=\"" + time(cue.end) + "\" image=\""
            + QFile::encodeName(QString::fromStdString(image)) + "\" xoffset=\"" + QByteArray::number(16 * scale)
            + "\" yoffset=\"" + QByteArray::number((kSubtitleTop + 12) * scale) + "\"/>\n";
    }
    if (!box.save(QString::fromStdString(image), "PNG")
        || !writeText(script, "<subpictures><stream>\n" + spus + "</stream></subpictures>\n"))
        return false;
    QProcess spumux;
    spumux.setStandardInputFile(QString::fromStdString(base));
    spumux.setStandardOutputFile(QString::fromStdString(out));
    spumux.setStandardErrorFile(QProcess::nullDevice());
    spumux.start(QStringLiteral("spumux"),
                 {QStringLiteral("-m"), QStringLiteral("dvd"), QString::fromStdString(script)});
    const bool made
        = spumux.waitForFinished(60000) && spumux.exitStatus() == QProcess::NormalExit && spumux.exitCode() == 0;
    std::remove(image.c_str());
    std::remove(script.c_str());
    return made;
}

QString repairedCopy(const Source &s);
QString hevcSource(Hevc shape);
// ---------------------------------------------------------------------------------------------------
// Shapes of the content that some roads got wrong, each made its own way.

// The content in an MP4 whose edit list hides the 12 pictures stored ahead of its first (grey ones,
// with a second of silence beside them): cut out of a longer file by a stream copy that starts between
// key frames, as a phone's editor or a copy with a seek writes it.
bool editListSource(const Source &s, const std::string &tmp)
{
    const std::string longer = tmp + ".long.mp4";
    const Args coding = s.shape == Shape::EditListHevc
        ? Args {"-c:v",   "libx265", "-preset", "ultrafast", "-x265-params", "keyint=25:log-level=error",
                "-tag:v", "hvc1"}
        : Args {"-c:v", "libx264", "-preset", "ultrafast", "-g", "25"};
    const bool made
        = TestMedia::ffmpeg(picture(false) + beeps()
                                + Args {"-filter_complex",
                                        "color=c=gray:s=" + std::to_string(kWidth) + "x" + std::to_string(kHeight)
                                            + ":r=25:d=0.48,format=yuv420p[head];[head][0:v]concat=n=2:v=1:"
                                              "a=0[v];[1:a]adelay=480:all=1[a]",
                                        "-map", "[v]", "-map", "[a]", "-pix_fmt", "yuv420p"}
                                + coding + soundCoding(s.sound) + Args {"-f", "mp4"},
                            longer)
        && TestMedia::ffmpeg({"-ss", "0.48", "-i", longer, "-c", "copy", "-f", "mp4"}, tmp);
    std::remove(longer.c_str());
    return made;
}

// The style and the override every styled cue carries.
constexpr const char *kAssStyle = "Style: Sign,DejaVu Sans,12,&H0000FFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,"
                                  "100,100,0,0,1,1,0,2,4,4,4,1";
constexpr const char *kAssOverride = "{\\pos(80,110)}";

// "0:00:01.50" for 1.5 s (the cues lie on whole hundredths).
QByteArray assTime(double t)
{
    return srtTime(t).mid(1).replace(',', '.').chopped(1);
}

// The content in Matroska with the cues as an ASS track: a style of its own, each cue placed by an
// override.
bool assSource(const Source &s, const std::string &tmp)
{
    QByteArray text = "[Script Info]\nScriptType: v4.00+\nPlayResX: 160\nPlayResY: 120\n\n[V4+ Styles]\n"
                      "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
                      "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
                      "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n";
    text += QByteArray(kAssStyle)
        + "\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, "
          "MarginV, Effect, Text\n";
    for (const Cue &cue : kCues)
        text += "Dialogue: 0," + assTime(cue.start) + "," + assTime(cue.end) + ",Sign,,0,0,0,," + kAssOverride
            + cue.text + "\n";
    const std::string ass = tmp + ".ass";
    const bool made = writeText(ass, text)
        && TestMedia::ffmpeg(picture(false) + beeps()
                                 + Args {"-i", ass, "-map", "0:v", "-map", "1:a", "-map", "2:s", "-c:s", "copy"}
                                 + Args {"-c:v", "libvpx", "-b:v", "1M", "-g", "25"} + soundCoding(s.sound)
                                 + Args {"-output_ts_offset", clockOffset(s.clock), "-f", muxer(s.box)},
                             tmp);
    std::remove(ass.c_str());
    return made;
}

// The content as interlaced H.264, top field first, in an M2TS.
bool interlacedSource(const Source &s, const std::string &tmp)
{
    return TestMedia::ffmpeg(
        picture(false) + beeps()
            + Args {"-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt",
                    "yuv420p", "-flags", "+ildct+ilme", "-x264-params", "tff=1"}
            + soundCoding(s.sound)
            + Args {"-output_ts_offset", clockOffset(s.clock), "-mpegts_m2ts_mode", "1", "-f", muxer(s.box)},
        tmp);
}

// The cue a track that starts before its picture shows first, on the content's time line.
const Cue kCueAhead {-0.3, 0.1, "MMMM WWWW 0"};
constexpr double kPictureLate = 0.5; // where the picture starts on such a file's clock

// The content in Matroska, its picture and sound from 0.5 s on its clock, with a text track whose
// first cue shows from 0.1 s.
bool cuesAheadSource(const Source &s, const std::string &tmp)
{
    QByteArray text;
    int n = 0;
    for (const Cue &cue : QList<Cue> {kCueAhead} + kCues)
        text += QByteArray::number(++n) + "\n" + srtTime(cue.start + kPictureLate) + " --> "
            + srtTime(cue.end + kPictureLate) + "\n" + cue.text + "\n\n";
    const std::string srt = tmp + ".srt";
    const bool made = writeText(srt, text)
        && TestMedia::ffmpeg(Args {"-itsoffset", std::to_string(kPictureLate)} + picture(false)
                                 + Args {"-itsoffset", std::to_string(kPictureLate)} + beeps()
                                 + Args {"-i", srt, "-map", "0:v", "-map", "1:a", "-map", "2:s", "-c:s",
                                         s.box == Box::Mp4 ? "mov_text" : "srt"}
                                 + Args {"-c:v", "libvpx", "-b:v", "1M", "-g", "25"} + soundCoding(s.sound)
                                 + Args {"-output_ts_offset", clockOffset(s.clock), "-f", muxer(s.box)},
                             tmp);
    std::remove(srt.c_str());
    return made;
}

// The source of the same shape with a plain track (see shapeSource).
Source plainOf(Source s)
{
    s.shape = Shape::Plain;
    return s;
}

// A picture track with nothing to draw: none of its packets, or each damaged (bytes changed at random,
// the same each time, so that no subpicture decodes).
bool brokenSubpicturesSource(const Source &s, const std::string &tmp);
// The plain source with the middle of the first sound frames from 0.5 s, 1.7 s and 2.6 s on overwritten.
bool damagedSoundSource(const Source &s, const std::string &tmp);

// The content as lossless H.264, in MKV.
bool losslessSource(const Source &s, const std::string &tmp)
{
    return TestMedia::ffmpeg(picture(false) + beeps()
                                 + Args {"-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-preset", "ultrafast", "-qp",
                                         "0", "-g", "25", "-pix_fmt", "yuv420p"}
                                 + soundCoding(s.sound) + Args {"-f", muxer(s.box)},
                             tmp);
}

bool shapeSource(const Source &s, const std::string &tmp)
{
    switch (s.shape) {
    case Shape::Lossless:
        return losslessSource(s, tmp);
    case Shape::NoSubpictures:
    case Shape::DamagedSubpictures:
        return brokenSubpicturesSource(s, tmp);
    case Shape::DamagedSound:
        return damagedSoundSource(s, tmp);
    case Shape::CuesAhead:
        return cuesAheadSource(s, tmp);
    case Shape::Interlaced:
        return interlacedSource(s, tmp);
    case Shape::EditListH264:
    case Shape::EditListHevc:
        return editListSource(s, tmp);
    case Shape::Ass:
        return assSource(s, tmp);
    case Shape::Plain:
        break;
    }
    return false;
}

// Makes a source once per build tree.
QString sourceFile(const Source &s)
{
    if (s.glitchedAndRepaired)
        return repairedCopy(s);
    if (s.hevc != Hevc::None)
        return hevcSource(s.hevc);
    // A shape made from the plain source has that one made first: the cache makes one file at a time.
    if (s.shape == Shape::NoSubpictures || s.shape == Shape::DamagedSubpictures || s.shape == Shape::DamagedSound)
        sourceFile(plainOf(s));
    return QString::fromStdString(TestMedia::cached(sourceName(s), [&](const std::string &tmp) {
        if (s.shape != Shape::Plain)
            return shapeSource(s, tmp);
        // A muxer's delay would move every stamp later, and the clock's wrap too near the start.
        const Args clock = (s.clock == Clock::Wrapping && !s.subtitleAhead ? Args {"-muxdelay", "0"} : Args {})
            + Args {"-output_ts_offset", clockOffset(s.clock), "-f", muxer(s.box)};
        const Args both {"-map", "0:v", "-map", "1:a"};
        if (s.subtitles == Subtitles::DvdPictures || s.subtitles == Subtitles::DvbPictures) {
            // Subpictures go into a program stream; its streams then move to the container asked for.
            const std::string base = tmp + ".base.vob";
            const std::string withPictures = tmp + ".spu.vob";
            bool made = TestMedia::ffmpeg(picture(!s.unstampedPictures) + beeps() + both + pictureCoding(Box::Ps)
                                              + soundCoding(s.sound) + Args {"-f", "vob"},
                                          base)
                && dvdSubpictures(base, withPictures);
            // DVB subtitles without a display of their own are placed in a 720x576 one, which a reader
            // scales onto the picture: this track says it was drawn for the picture's size.
            const Args subtitleCoding = s.subtitles == Subtitles::DvbPictures
                ? Args {"-c:s", "dvbsub", "-s:s", std::to_string(kWidth) + "x" + std::to_string(kHeight)}
                : Args {"-c:s", "copy"};
            made = made
                && TestMedia::ffmpeg(
                       Args {"-fflags", "+genpts", "-i", withPictures, "-map", "0", "-c:v", "copy", "-c:a", "copy"}
                           + subtitleCoding + clock,
                       tmp);
            std::remove(base.c_str());
            std::remove(withPictures.c_str());
            return made;
        }
        Args inputs = picture(s.box == Box::Ps && !s.unstampedPictures) + beeps(kSeconds + s.pictureDelay);
        if (s.pictureDelay > 0)
            inputs = Args {"-itsoffset", std::to_string(s.pictureDelay)} + inputs;
        if (s.secondPictureAhead)
            inputs = Args {"-itsoffset", "1"} + picture(false) + Args {"-itsoffset", "1"} + beeps();
        Args streams = both;
        const std::string srt = tmp + ".srt";
        if (s.subtitles == Subtitles::Text) {
            QByteArray text;
            int n = 0;
            for (const Cue &cue : kCues)
                text += QByteArray::number(++n) + "\n" + srtTime(cue.start) + " --> " + srtTime(cue.end) + "\n"
                    + cue.text + "\n\n";
            if (!writeText(srt, text))
                return false;
            inputs = inputs + Args {"-i", srt};
            streams = streams + Args {"-map", "2:s", "-c:s", s.box == Box::Mp4 ? "mov_text" : "srt"};
        }
        if (s.secondPictureAhead) {
            inputs = inputs + Args {"-f", "lavfi", "-i", "color=c=red:s=32x32:r=5:d=" + std::to_string(kSeconds + 1)};
            // After the picture the item shows: the second picture stream is its own.
            streams = Args {"-map", "0:v", "-map", std::to_string(s.subtitles == Subtitles::Text ? 3 : 2) + ":v",
                            "-map", "1:a"}
                + Args(streams.begin() + 4, streams.end());
        }
        // Each picture at its own time: a program stream's writer would otherwise fill the wait for the
        // first picture with copies of it.
        if (s.pictureDelay > 0)
            streams = streams + Args {"-fps_mode", "passthrough"};
        const bool made
            = TestMedia::ffmpeg(inputs + streams + pictureCoding(s.box) + soundCoding(s.sound) + clock, tmp);
        std::remove(srt.c_str());
        return made;
    }));
}

// The list reads a VOB through the copy its repair makes on import, and every road reads that copy.
// The source is the content's program stream with AC-3 at 448 kbit/s, stamped in its packets as a
// disc's reader reads them now and then: one frame late and then the same stamp again (at 1.3 s and
// 2.3 s), and two frames late over two frames, one normal step, then the same stamp again (at 3.3 s).
// Each glitch is one AC-3 frame (32 ms) that a copy dropping repeated stamps loses, and the sound
// after it then runs that much early.
QString repairedCopy(const Source &s)
{
    Source plain = s;
    plain.glitchedAndRepaired = false;
    const std::string clean = sourceFile(plain).toStdString();
    if (clean.empty())
        return {};
    const std::string glitched = TestMedia::cached(sourceName(plain) + ".glitched.vob", [&](const std::string &tmp) {
        constexpr double frame = 0.032;
        return TestMedia::glitchSoundStamps(clean, tmp, {{1.3, 1, frame}, {2.3, 1, frame}, {3.3, 2, frame}});
    });
    if (glitched.empty())
        return {};
    // The copy is the repair's work under test: made again by each run of the tests, once.
    static QTemporaryDir copies;
    const QString copy = copies.filePath(QString::fromStdString(sourceName(s)));
    if (QFile::exists(copy))
        return copy;
    ZQVOBRepair repair(QString::fromStdString(glitched), copy);
    std::atomic<bool> finished {false};
    repair.setCallBack([&finished](int message, int) {
        if (message == ZQVOBRepair::MessageFinished)
            finished = true;
        return 1;
    });
    const bool made = copies.isValid() && repair.startRepair()
        && QTest::qWaitFor([&] { return finished.load(); }, 120000) && repair.succeeded();
    return made ? copy : QString();
}

// The content in HEVC (key frames a second apart, B-frames) with AAC:
// - VariableRate: a MOV at 25 fps but for three stretches at 12.5 fps (every other picture left out
//   between the flashes of 1 s and 2 s, 2 s and 3 s, 3 s and 4 s), as phones record; its average
//   rate, 16.9 fps, is no picture's rate.
// - EditList: an MP4 cut by a stream copy 0.5 s in, between key frames: it stores its pictures and
//   sound from the start, and its edit list shows them from 0.5 s (the picture of 0.52 s) on.
// Its pictures keep their numbers; which of them it shows, and when, is read from it (see
// sourcePictures).
QString hevcSource(Hevc shape)
{
    const Args hevcAac {"-map",    "0:v",       "-map", "1:a", "-c:v",         "libx265",
                        "-preset", "ultrafast", "-g",   "25",  "-x265-params", "log-level=error",
                        "-tag:v",  "hvc1",      "-c:a", "aac", "-b:a",         "128k"};
    if (shape == Hevc::VariableRate) {
        return QString::fromStdString(TestMedia::cached("matrix-hevc-vfr.mov", [&](const std::string &tmp) {
            return TestMedia::ffmpeg(
                picture(false) + beeps() + hevcAac
                    + Args {"-vf",
                            "select='not(mod(n\\,2)*(between(n\\,27\\,47)+between(n\\,53\\,73)+between(n\\,77\\,97)))'",
                            "-vsync", "vfr", "-f", "mov"},
                tmp);
        }));
    }
    const std::string full = TestMedia::cached("matrix-hevc.mp4", [&](const std::string &tmp) {
        return TestMedia::ffmpeg(picture(false) + beeps() + hevcAac + Args {"-f", "mp4"}, tmp);
    });
    if (full.empty())
        return {};
    return QString::fromStdString(TestMedia::cached("matrix-hevc-editlist.mp4", [&](const std::string &tmp) {
        return TestMedia::ffmpeg({"-ss", "0.5", "-i", full, "-c", "copy", "-f", "mp4"}, tmp);
    }));
}

bool brokenSubpicturesSource(const Source &s, const std::string &tmp)
{
    const std::string plain = sourceFile(plainOf(s)).toStdString();
    if (plain.empty())
        return false;
    if (s.shape == Shape::NoSubpictures) // the track read up to before its first subpicture
        return TestMedia::ffmpeg({"-i", plain, "-t", "0.1", "-i", plain, "-map", "0:v", "-map", "0:a", "-map", "1:s",
                                  "-c", "copy", "-f", muxer(s.box)},
                                 tmp);
    return TestMedia::ffmpeg({"-i", plain, "-map", "0", "-c", "copy", "-bsf:s", "noise=amount=8", "-f", muxer(s.box)},
                             tmp);
}

bool damagedSoundSource(const Source &s, const std::string &tmp)
{
    const QString plain = sourceFile(plainOf(s));
    QFile in(plain);
    if (plain.isEmpty() || !in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    const QByteArray packets = ffprobeOutput(
        {QStringLiteral("-select_streams"), QStringLiteral("a:0"), QStringLiteral("-show_entries"),
         QStringLiteral("packet=pts_time,pos,size"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), plain});
    std::vector<double> at {0.5, 1.7, 2.6}; // each damages the first frame from there on
    int damaged = 0;
    for (const QByteArray &line : packets.split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(',');
        if (f.size() < 3 || at.empty() || f.at(0).toDouble() < at.front())
            continue;
        at.erase(at.begin());
        const qint64 size = f.at(1).toLongLong();
        const qint64 pos = f.at(2).toLongLong();
        if (pos <= 0 || pos + size > bytes.size())
            continue;
        for (qint64 k = size / 4; k < size * 3 / 4; ++k)
            bytes[pos + k] = char(0x55);
        ++damaged;
    }
    return damaged == 3 && writeText(tmp, bytes);
}

// ---------------------------------------------------------------------------------------------------
// The reader.

struct Reading
{
    QList<int> numbers; // each picture's number, in presentation order (-1: none readable)
    QList<double> times; // each picture's time from the file's start
    QList<bool> flashes; // whether the picture's flash band is lit
    QList<bool> captioned; // whether something is drawn in the picture's subtitle rows
    QList<double> beeps; // when each beep starts, from the file's start, its sound played frame after frame
    QString problem; // what could not be read
};

double probeNumber(const QString &path, const QString &stream, const QString &entry)
{
    QStringList args;
    if (!stream.isEmpty())
        args << QStringLiteral("-select_streams") << stream;
    args << QStringLiteral("-show_entries") << entry << QStringLiteral("-of")
         << QStringLiteral("default=noprint_wrappers=1:nokey=1") << path;
    bool ok = false;
    const double value
        = QString::fromLatin1(ffprobeOutput(args)).split(QLatin1Char('\n')).first().trimmed().toDouble(&ok);
    return ok ? value : std::nan("");
}

Reading readOutput(const QString &path)
{
    Reading r;
    const double start = probeNumber(path, {}, QStringLiteral("format=start_time"));
    const QByteArray times = ffprobeOutput(
        {QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
         QStringLiteral("frame=best_effort_timestamp_time"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    for (const QByteArray &line : times.split('\n')) {
        const QByteArray time = line.split(',').first().trimmed(); // side data adds fields and lines
        if (!time.isEmpty())
            r.times << time.toDouble() - start;
    }
    QByteArray raw;
    if (!runFFmpeg({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:v:0"),
                    QStringLiteral("-vsync"), QStringLiteral("passthrough"), QStringLiteral("-vf"),
                    QStringLiteral("scale=%1:%2").arg(kWidth).arg(kHeight), QStringLiteral("-f"),
                    QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                    QStringLiteral("-")},
                   &raw)) {
        r.problem = QStringLiteral("the picture does not decode");
        return r;
    }
    // The brightness plane comes first, at the levels the numbers were drawn with.
    constexpr qsizetype frameBytes = kWidth * kHeight * 3 / 2;
    for (qsizetype at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
        const auto pixel = [&](int x, int y) { return int(std::uint8_t(raw.at(at + y * kWidth + x))); };
        const auto mean = [&](int x0, int x1, int y0, int y1) {
            double sum = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    sum += pixel(x, y);
            return sum / ((x1 - x0) * (y1 - y0));
        };
        // Away from the edges and the middle, where scaling and blocks blend the levels.
        const long low = std::lround((mean(10, 70, 8, kNumberRows - 8) - 16) / 6);
        const long high = std::lround((mean(90, 150, 8, kNumberRows - 8) - 16) / 6);
        r.numbers << (low >= 0 && low < 32 && high >= 0 ? int(high * 32 + low) : -1);
        r.flashes << (mean(8, kWidth - 8, kFlashTop + 4, kFlashBottom - 4) > 128);
        int lit = 0;
        for (int y = kSubtitleTop + 2; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                lit += pixel(x, y) > 90 ? 1 : 0;
        // A small picture's text is a few pixels high, its strokes blended with their outline.
        r.captioned << (lit >= 20);
    }
    if (r.numbers.size() != r.times.size())
        r.problem = QStringLiteral("%1 pictures decode, %2 have times").arg(r.numbers.size()).arg(r.times.size());

    QByteArray sound;
    if (!runFFmpeg({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-ac"),
                    QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-f"),
                    QStringLiteral("s16le"), QStringLiteral("-")},
                   &sound)) {
        r.problem = QStringLiteral("the sound does not decode");
        return r;
    }
    const double soundStart = probeNumber(path, QStringLiteral("a:0"), QStringLiteral("stream=start_time")) - start;
    const auto *samples = reinterpret_cast<const qint16 *>(sound.constData());
    const qsizetype count = sound.size() / 2;
    qsizetype lastLoud = -48000;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::abs(int(samples[i])) < 6000)
            continue;
        if (i - lastLoud > 48000 * 3 / 10)
            r.beeps << soundStart + double(i) / 48000;
        lastLoud = i;
    }
    return r;
}

// The cues of a file's first subtitle track as text, from the file's start.
QList<Cue> textCues(const QString &path, QList<QByteArray> &texts)
{
    QByteArray srt;
    if (!runFFmpeg({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:s:0?"), QStringLiteral("-f"),
                    QStringLiteral("srt"), QStringLiteral("-")},
                   &srt))
        return {};
    const auto seconds = [](const QString &t) {
        const QStringList parts = t.trimmed().split(QRegularExpression(QStringLiteral("[:,]")));
        return parts.size() == 4
            ? parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt() + parts[3].toInt() / 1000.0
            : -1.0;
    };
    QList<Cue> cues;
    for (const QString &block : QString::fromUtf8(srt).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
        const QStringList lines = block.trimmed().split(QLatin1Char('\n'));
        if (lines.size() < 3 || !lines.at(1).contains(QStringLiteral("-->")))
            continue;
        const QStringList span = lines.at(1).split(QStringLiteral("-->"));
        // A styled track's cues come with their style as markup.
        texts << lines.mid(2)
                     .join(QLatin1Char(' '))
                     .remove(QRegularExpression(QStringLiteral("<[^>]*>")))
                     .trimmed()
                     .toUtf8();
        cues.append({seconds(span.at(0)), seconds(span.at(1)), nullptr});
    }
    return cues;
}

// When the subpictures of a file's first subtitle track show, from the file's start (packets that
// clear the screen left out).
QList<double> pictureCues(const QString &path)
{
    const double start = probeNumber(path, {}, QStringLiteral("format=start_time"));
    const QByteArray shown = ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("s:0"),
                                            QStringLiteral("-show_frames"), QStringLiteral("-show_entries"),
                                            QStringLiteral("subtitle=pts_time,start_display_time,num_rects"),
                                            QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    QList<double> times;
    for (const QByteArray &line : shown.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() == 3 && fields.at(2).toInt() > 0)
            times << fields.at(0).toDouble() + fields.at(1).toDouble() / 1000 - start;
    }
    return times;
}

// Where a beep does not start on its flash (within one sound frame: 32 ms for AC-3 at 48 kHz), or
// one has no other.
QString offBeat(const Reading &r)
{
    QList<double> flashes;
    for (qsizetype k = 0; k < r.flashes.size(); ++k) {
        if (r.flashes.at(k))
            flashes << r.times.at(k);
    }
    QStringList off;
    if (r.beeps.size() != flashes.size())
        off << QStringLiteral("%1 beeps for %2 flashes").arg(r.beeps.size()).arg(flashes.size());
    for (qsizetype k = 0; k < std::min(flashes.size(), r.beeps.size()); ++k) {
        if (std::abs(r.beeps.at(k) - flashes.at(k)) > 0.034)
            off << QStringLiteral("flash %1 s, beep %2 s").arg(flashes.at(k), 0, 'f', 3).arg(r.beeps.at(k), 0, 'f', 3);
    }
    return off.join(QStringLiteral("; "));
}

// The pictures whose subtitle rows are wrong for cues burnt into them: each cue over its own pictures,
// from the picture of its start on (the first cue's start lies on a picture). A DVD subpicture's end
// is stored as a delay in steps of 1024/90000 s, so the picture lying on a cue's end is left aside.
QStringList wronglyCaptioned(const Reading &r, const QList<Cue> &cues = kCues)
{
    QStringList wrong;
    for (qsizetype k = 0; k < r.numbers.size(); ++k) {
        const double t = r.numbers.at(k) / kRate;
        bool inside = false;
        bool edge = false;
        for (const Cue &cue : cues) {
            inside = inside || (t >= cue.start && t < cue.end);
            edge = edge || std::abs(t - cue.end) < 0.5 / kRate;
        }
        if (!edge && inside != r.captioned.at(k))
            wrong << QStringLiteral("picture %1 %2")
                         .arg(r.numbers.at(k))
                         .arg(QLatin1String(inside ? "bare" : "captioned"));
    }
    return wrong;
}

// ---------------------------------------------------------------------------------------------------
// The table.

struct Span
{
    double start;
    double end;
};

// Section bounds lie three quarters into a frame: the same frames are kept whether the time line
// starts on the first picture or on a sound primed up to a frame before it. No bound lies near a
// beep or a cue's edge.
const QList<Span> kWhole {};
const QList<Span> kOne {{0.63, 3.43}};
const QList<Span> kThree {{0.23, 1.43}, {1.83, 2.43}, {2.83, 3.63}};
const QList<Span> kBetweenCues {{0.95, 1.43}};

enum class Road { SmartMp4, Mkv, XvidAvi, SizedMkv };
enum class Track { Kept, Burnt };

struct Cell
{
    const char *name;
    Source source;
    Road road;
    QList<Span> sections;
    Track track = Track::Kept;
    // The row's words when the app cannot do the cell: the failure's reason or the note, in part.
    const char *words = nullptr;
};

constexpr int kMp4 = 47; // "MP4", everything as the source (the smart cut)
constexpr int kMkv = 57;
constexpr int kXvidAvi = 62;

const Source kMp4Late30Text {Box::Mp4, Clock::Late30, Sound::Aac, Subtitles::Text};
const Source kMkvLate30Text {Box::Mkv, Clock::Late30, Sound::Ac3, Subtitles::Text};
const Source kMkvLateText {Box::Mkv, Clock::Late, Sound::Aac, Subtitles::Text};
const Source kPsGlitches {Box::Ps, Clock::Zero, Sound::Ac3Glitches};
const Source kPsDvd {Box::Ps, Clock::Zero, Sound::Ac3Glitches, Subtitles::DvdPictures};
const Source kPsLate30Dvd {Box::Ps, Clock::Late30, Sound::Mp2, Subtitles::DvdPictures};
const Source kMkvDvd {Box::Mkv, Clock::Late, Sound::Ac3, Subtitles::DvdPictures};
const Source kTsWrapDvb {Box::Ts, Clock::Wrapping, Sound::Mp2, Subtitles::DvbPictures};
const Source kTsWrapDvbAhead {Box::Ts, Clock::Wrapping, Sound::Mp2, Subtitles::DvbPictures, false, true};
const Source kPsLateMp2 {Box::Ps, Clock::Late, Sound::Mp2, Subtitles::None, true};
const Source kPsWrap {Box::Ps, Clock::Wrapping, Sound::Ac3};
const Source kTsLateAc3 {Box::Ts, Clock::Late, Sound::Ac3};
const Source kAvi {Box::Avi, Clock::Zero, Sound::Mp2};
const Source kMp4Zero {Box::Mp4, Clock::Zero, Sound::Aac};
// Flat pictures: its whole conversion to MP4 encodes them at the road's own modest rate.
const Source kHevcVariableRate {Box::Mp4, Clock::Zero, Sound::Aac, Subtitles::None,
                                false,    false,       false,      Hevc::VariableRate};
const Source kHevcEditList {Box::Mp4, Clock::Zero, Sound::Aac, Subtitles::None, false, false, false, Hevc::EditList};
const Source kPsGlitchesRepaired {Box::Ps, Clock::Zero, Sound::Ac3, Subtitles::None, true, false, true};

// ---------------------------------------------------------------------------------------------------
// Where the time line starts: at the first picture of the stream the item shows, however long after
// its sound that picture comes in (beyond the few seconds a reader looks at for a stream's details),
// and whatever other picture stream starts before it.

const Source kTsPicture8sLate {Box::Ts, Clock::Zero, Sound::Aac, Subtitles::None, false, false, false, Hevc::None, 8};
const Source kTsPicture20sLate {Box::Ts, Clock::Zero, Sound::Aac, Subtitles::None, false, false, false, Hevc::None, 20};
const Source kTsPicture60sLate {Box::Ts, Clock::Zero, Sound::Aac, Subtitles::None, false, false, false, Hevc::None, 60};
const Source kPsPicture20sLate {Box::Ps, Clock::Zero, Sound::Mp2, Subtitles::None, true, false, false, Hevc::None, 20};
const Source kMkvSecondPictureAhead {Box::Mkv,   Clock::Zero, Sound::Aac, Subtitles::None, false, false, false,
                                     Hevc::None, 0,           true};
const Source kTsSecondPictureAhead {Box::Ts,    Clock::Late, Sound::Ac3, Subtitles::None, false, false, false,
                                    Hevc::None, 0,           true};

std::vector<Cell> timeLineCells()
{
    return {
        {"TS, picture 8 s after its sound, one section", kTsPicture8sLate, Road::SmartMp4, kOne},
        {"TS, picture 20 s after its sound, three sections", kTsPicture20sLate, Road::Mkv, kThree},
        {"TS, picture 60 s after its sound, one section", kTsPicture60sLate, Road::XvidAvi, kOne},
        {"TS, picture 60 s after its sound, compressed, three sections", kTsPicture60sLate, Road::SizedMkv, kThree},
        {"VOB, picture 20 s after its sound, three sections", kPsPicture20sLate, Road::SmartMp4, kThree},
        {"MKV, a second picture 1 s ahead, three sections", kMkvSecondPictureAhead, Road::SmartMp4, kThree},
        {"TS from 1.4 s, a second picture 1 s ahead, one section", kTsSecondPictureAhead, Road::Mkv, kOne},
    };
}

// ---------------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------------
// The shapes' cells, each on the road that got it wrong.

const Source kEditListH264 {Box::Mp4,   Clock::Zero, Sound::Aac, Subtitles::None,    false, false, false,
                            Hevc::None, 0,           false,      Shape::EditListH264};
const Source kEditListHevc {Box::Mp4,   Clock::Zero, Sound::Aac, Subtitles::None,    false, false, false,
                            Hevc::None, 0,           false,      Shape::EditListHevc};
const Source kAss {Box::Mkv, Clock::Late, Sound::Aac, Subtitles::Text, false,     false,
                   false,    Hevc::None,  0,          false,           Shape::Ass};
const Source kInterlaced {Box::Ts,    Clock::Late, Sound::Ac3, Subtitles::None,  false, false, false,
                          Hevc::None, 0,           false,      Shape::Interlaced};
const Source kCuesAhead {Box::Mkv, Clock::Late, Sound::Aac, Subtitles::Text, false,           false,
                         false,    Hevc::None,  0,          false,           Shape::CuesAhead};
const Source kNoSubpictures {Box::Mkv,   Clock::Late, Sound::Ac3, Subtitles::DvdPictures, false, false, false,
                             Hevc::None, 0,           false,      Shape::NoSubpictures};
const Source kDamagedSubpictures {Box::Mkv,   Clock::Late, Sound::Ac3, Subtitles::DvdPictures,   false, false, false,
                                  Hevc::None, 0,           false,      Shape::DamagedSubpictures};
const Source kLossless {Box::Mkv, Clock::Zero, Sound::Aac, Subtitles::None, false,          false,
                        false,    Hevc::None,  0,          false,           Shape::Lossless};
const Source kDamagedSound {Box::Mkv,   Clock::Zero, Sound::Ac3, Subtitles::None,    false, false, false,
                            Hevc::None, 0,           false,      Shape::DamagedSound};
const std::vector<Source> kShapeSources {kDamagedSound, kLossless,  kEditListH264,  kEditListHevc,      kAss,
                                         kInterlaced,   kCuesAhead, kNoSubpictures, kDamagedSubpictures};

// The cues a picture track burnt in draws: none where it holds no subpicture that decodes.
QList<Cue> cuesDrawn(Shape shape)
{
    return shape == Shape::NoSubpictures || shape == Shape::DamagedSubpictures ? QList<Cue> {} : kCues;
}

// What the row says besides "Successful".
const char *noteOf(Shape shape)
{
    return shape == Shape::DamagedSubpictures ? "Converted; 3 damaged subtitle pictures were left out" : "";
}

std::vector<Cell> shapeCells()
{
    return {
        {"MP4 with an edit list, H.264, whole", kEditListH264, Road::Mkv, kWhole},
        {"MP4 with an edit list, HEVC, whole", kEditListHevc, Road::Mkv, kWhole},
        {"MKV from 1.4 s, ASS kept, three sections", kAss, Road::Mkv, kThree},
        {"MKV from 1.4 s, ASS kept, compressed, one section", kAss, Road::SizedMkv, kOne},
        {"M2TS interlaced, one section", kInterlaced, Road::SmartMp4, kOne},
        {"MKV (VP8), text ahead of the picture, whole", kCuesAhead, Road::SmartMp4, kWhole},
        {"MKV lossless, three sections", kLossless, Road::SmartMp4, kThree},
        {"MKV, damaged AC-3 frames, three sections", kDamagedSound, Road::SmartMp4, kThree},
        {"MKV, DVD track without subpictures, burnt, whole", kNoSubpictures, Road::Mkv, kWhole, Track::Burnt},
        {"MKV, DVD track of damaged subpictures, burnt, three sections", kDamagedSubpictures, Road::XvidAvi, kThree,
         Track::Burnt},
        {"MKV, DVD track without subpictures, burnt, compressed, one section", kNoSubpictures, Road::SizedMkv, kOne,
         Track::Burnt},
    };
}

// A kept ASS track stays ASS: its style, and each kept cue's override before its text.
QString styledCuesLost(const QString &path, const QList<Cue> &expected)
{
    const QByteArray codec
        = ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("s:0"), QStringLiteral("-show_entries"),
                         QStringLiteral("stream=codec_name"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path})
              .trimmed();
    if (codec != "ass")
        return QStringLiteral("the track is %1").arg(QString::fromLatin1(codec));
    QByteArray ass;
    if (!runFFmpeg({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:s:0"), QStringLiteral("-c"),
                    QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("ass"), QStringLiteral("-")},
                   &ass))
        return QStringLiteral("the track does not read");
    if (!ass.contains(kAssStyle))
        return QStringLiteral("the style is lost");
    const qsizetype placed = ass.count(QByteArray(kAssOverride));
    if (placed != expected.size())
        return QStringLiteral("%1 cues placed by their override, %2 kept").arg(placed).arg(expected.size());
    return {};
}

// How a file's pictures are interlaced: the stream's field order, then each picture's flags
// (interlaced, top field first) as its decoder gives them.
QStringList interlacingOf(const QString &path)
{
    const QByteArray order
        = ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                         QStringLiteral("stream=field_order"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    QStringList reading {QString::fromLatin1(order.trimmed().split('\n').first().trimmed())}; // a program repeats it
    const QByteArray frames
        = ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                         QStringLiteral("frame=interlaced_frame,top_field_first"), QStringLiteral("-of"),
                         QStringLiteral("csv=p=0"), path});
    for (const QByteArray &line : frames.split('\n')) {
        if (!line.trimmed().isEmpty())
            reading << QString::fromLatin1(line.left(3)); // side data adds fields
    }
    return reading;
}

// Where an output that keeps its source's interlacing does not: the stream's field order and each
// picture's flags against the source's (whose pictures all read alike).
QString interlacingLost(const QString &source, const QString &output)
{
    const QStringList expected = interlacingOf(source);
    const QStringList got = interlacingOf(output);
    if (expected.size() < 2 || got.size() < 2)
        return QStringLiteral("nothing read");
    QStringList lost;
    if (got.first() != expected.first())
        lost << QStringLiteral("field order %1, not %2").arg(got.first(), expected.first());
    const auto wrong = std::count_if(got.begin() + 1, got.end(), [&](const QString &f) { return f != expected.at(1); });
    if (wrong > 0)
        lost << QStringLiteral("%1 pictures not flagged %2").arg(wrong).arg(expected.at(1));
    return lost.join(QStringLiteral("; "));
}

// A covering set, not every combination: each container, clock, sound, subtitle kind and road
// appears, each with one and with three sections or whole.
std::vector<Cell> cellsFor(Road road)
{
    const std::vector<Cell> all {
        {"MP4 from 30 s, text kept, three sections", kMp4Late30Text, Road::Mkv, kThree},
        {"MP4 from 30 s, text kept, one section", kMp4Late30Text, Road::SmartMp4, kOne},
        {"MP4 from 30 s, text burnt, three sections", kMp4Late30Text, Road::SmartMp4, kThree, Track::Burnt},
        {"MKV from 30 s, text burnt, whole", kMkvLate30Text, Road::Mkv, kWhole, Track::Burnt},
        {"MKV from 30 s, text burnt, three sections", kMkvLate30Text, Road::Mkv, kThree, Track::Burnt},
        {"MKV from 30 s, text kept, one section", kMkvLate30Text, Road::SmartMp4, kOne},
        {"MKV from 1.4 s, text kept, three sections", kMkvLateText, Road::SmartMp4, kThree},
        {"MKV from 1.4 s, text kept, compressed, three sections", kMkvLateText, Road::SizedMkv, kThree},
        {"MKV from 1.4 s, text burnt, whole", kMkvLateText, Road::XvidAvi, kWhole, Track::Burnt},
        {"VOB, AC-3 stamp glitches, one section", kPsGlitches, Road::SmartMp4, kOne},
        {"VOB, AC-3 stamp glitches, to MKV, one section", kPsGlitches, Road::Mkv, kOne},
        {"VOB, AC-3 stamp glitches, to Xvid, three sections", kPsGlitches, Road::XvidAvi, kThree},
        {"VOB, DVD pictures burnt, three sections", kPsDvd, Road::Mkv, kThree, Track::Burnt},
        {"VOB, DVD pictures burnt, whole", kPsDvd, Road::Mkv, kWhole, Track::Burnt},
        {"VOB from 30 s, DVD pictures burnt, whole", kPsLate30Dvd, Road::XvidAvi, kWhole, Track::Burnt},
        {"VOB, DVD pictures kept, between the cues", kPsDvd, Road::Mkv, kBetweenCues},
        {"VOB, DVD pictures kept, three sections", kPsDvd, Road::Mkv, kThree},
        {"VOB from 30 s, DVD pictures burnt, one section", kPsLate30Dvd, Road::Mkv, kOne, Track::Burnt},
        {"MKV, DVD pictures kept, compressed, between the cues", kMkvDvd, Road::SizedMkv, kBetweenCues},
        {"TS wrapping, DVB sent ahead, kept, between the cues", kTsWrapDvbAhead, Road::Mkv, kBetweenCues},
        {"TS wrapping, DVB sent ahead, kept, compressed, three sections", kTsWrapDvbAhead, Road::SizedMkv, kThree},
        {"TS wrapping, DVB pictures burnt, whole", kTsWrapDvb, Road::XvidAvi, kWhole, Track::Burnt},
        {"VOB from 1.4 s, MP2, whole", kPsLateMp2, Road::Mkv, kWhole},
        {"VOB from 1.4 s, MP2, three sections", kPsLateMp2, Road::SmartMp4, kThree},
        {"VOB wrapping, AC-3, three sections", kPsWrap, Road::Mkv, kThree},
        {"TS from 1.4 s, AC-3, three sections", kTsLateAc3, Road::XvidAvi, kThree},
        {"TS from 1.4 s, AC-3, compressed, one section", kTsLateAc3, Road::SizedMkv, kOne},
        {"AVI, MP2, three sections", kAvi, Road::SmartMp4, kThree},
        {"AVI, MP2, whole", kAvi, Road::XvidAvi, kWhole},
        {"MP4, AAC, compressed, whole", kMp4Zero, Road::SizedMkv, kWhole},
    };
    // A VOB as the list reads it, through its repair copy, on each road: whole, trimmed, compressed.
    const std::vector<Cell> repaired {
        {"VOB repaired, AC-3 stamp glitches, whole", kPsGlitchesRepaired, Road::SmartMp4, kWhole},
        {"VOB repaired, AC-3 stamp glitches, to MKV, whole", kPsGlitchesRepaired, Road::Mkv, kWhole},
        {"VOB repaired, AC-3 stamp glitches, one section", kPsGlitchesRepaired, Road::SmartMp4, kOne},
        {"VOB repaired, AC-3 stamp glitches, to MKV, three sections", kPsGlitchesRepaired, Road::Mkv, kThree},
        {"VOB repaired, AC-3 stamp glitches, to Xvid, one section", kPsGlitchesRepaired, Road::XvidAvi, kOne},
        {"VOB repaired, AC-3 stamp glitches, compressed, whole", kPsGlitchesRepaired, Road::SizedMkv, kWhole},
        {"VOB repaired, AC-3 stamp glitches, compressed, one section", kPsGlitchesRepaired, Road::SizedMkv, kOne},
    };
    // HEVC from a phone, trimmed: a section starting on a picture its average rate's grid puts
    // elsewhere (0.56 s) and ending past one it puts before the bound (3.28 s); one starting between
    // two pictures 80 ms apart (1.12 s and 1.2 s).
    const QList<Span> variableOne {{0.545, 3.265}};
    const QList<Span> variableSlowStart {{1.13, 3.265}};
    const std::vector<Cell> hevc {
        {"HEVC at a variable rate, one section", kHevcVariableRate, Road::SmartMp4, variableOne},
        {"HEVC at a variable rate, to MKV, one section", kHevcVariableRate, Road::Mkv, variableOne},
        {"HEVC at a variable rate, one section from a slow stretch", kHevcVariableRate, Road::SmartMp4,
         variableSlowStart},
        {"HEVC at a variable rate, to MKV, one section from a slow stretch", kHevcVariableRate, Road::Mkv,
         variableSlowStart},
        {"HEVC with an edit list, to MKV, one section", kHevcEditList, Road::Mkv, kOne},
    };
    const auto onRoad = [road](const Cell &c) { return c.road == road; };
    std::vector<Cell> cells;
    std::copy_if(all.begin(), all.end(), std::back_inserter(cells), onRoad);
    std::copy_if(repaired.begin(), repaired.end(), std::back_inserter(cells), onRoad);
    std::copy_if(hevc.begin(), hevc.end(), std::back_inserter(cells), onRoad);
    const std::vector<Cell> timeLine = timeLineCells();
    std::copy_if(timeLine.begin(), timeLine.end(), std::back_inserter(cells), onRoad);
    const std::vector<Cell> shaped = shapeCells();
    std::copy_if(shaped.begin(), shaped.end(), std::back_inserter(cells), onRoad);
    return cells;
}

// The source's pictures a trim keeps, by number: those whose time lies in a section.
QList<int> keptPictures(const QList<Span> &sections)
{
    QList<int> kept;
    const int pictures = int(kSeconds * kRate);
    for (int n = 0; n < pictures; ++n) {
        const double t = n / kRate;
        if (sections.isEmpty()
            || std::any_of(sections.begin(), sections.end(), [t](const Span &s) { return t >= s.start && t < s.end; }))
            kept << n;
    }
    return kept;
}

// The cues a kept track holds after the trim: each cue's part inside each section.
QList<Cue> keptCues(const QList<Span> &sections)
{
    if (sections.isEmpty())
        return kCues;
    QList<Cue> kept;
    double before = 0;
    for (const Span &s : sections) {
        const double first = std::ceil(s.start * kRate - 1e-9) / kRate;
        const double last = std::ceil(s.end * kRate - 1e-9) / kRate;
        for (const Cue &cue : kCues) {
            const double from = std::max(cue.start, first);
            const double to = std::min(cue.end, last);
            if (from < to)
                kept.append({before + from - first, before + to - first, cue.text});
        }
        before += last - first;
    }
    return kept;
}

// A picture of an HEVC source as a reader shows it: its number and its time from the first shown.
struct Shown
{
    int number;
    double time;
};

QList<Shown> sourcePictures(const Source &s)
{
    const Reading r = readOutput(sourceFile(s));
    QList<Shown> shown;
    for (qsizetype k = 0; k < r.numbers.size() && r.problem.isEmpty(); ++k)
        shown.append({r.numbers.at(k), r.times.at(k) - r.times.first()});
    return shown;
}

// The pictures of an HEVC source a trim keeps, each at the time it shows in the output: a section
// holds the pictures whose own times lie in it. At a constant rate it runs from its first picture to
// the first picture at or after its end (the source's end after its last); at a variable rate, with
// no grid of pictures to put its bounds on, from its start to its end, its first picture showing
// where it lies after the start.
QList<Shown> keptShownPictures(const Source &s, const QList<Span> &sections)
{
    const QList<Shown> all = sourcePictures(s);
    if (sections.isEmpty())
        return all;
    QList<Shown> kept;
    double before = 0;
    for (const Span &section : sections) {
        std::optional<double> start;
        double end = all.size() < 2 ? 0 : 2 * all.last().time - all.at(all.size() - 2).time;
        for (const Shown &picture : all) {
            if (picture.time >= section.end) {
                end = picture.time;
                break;
            }
            if (picture.time < section.start)
                continue;
            if (!start)
                start = s.hevc == Hevc::VariableRate ? section.start : picture.time;
            kept.append({picture.number, before + picture.time - *start});
        }
        if (s.hevc == Hevc::VariableRate)
            end = section.end;
        if (start)
            before += end - *start;
    }
    return kept;
}

// An HEVC source's pictures a trim keeps, each once, in order, and each at its own time from the first
// (a variable rate stays as it is); the first where its section puts it, and the sound starting with
// the output, within an AAC frame (a copied sound starts with its first packet in the section).
void checkShownPictures(const QString &output, const Cell &cell, const Reading &r)
{
    const QList<Shown> expected = keptShownPictures(cell.source, cell.sections);
    QList<int> numbers;
    for (const Shown &picture : expected)
        numbers << picture.number;
    EXPECT_EQ(r.numbers, numbers);
    QStringList moved;
    constexpr double soundFrame = 1024 / 48000.0;
    if (!r.times.isEmpty() && !expected.isEmpty())
        EXPECT_NEAR(r.times.first(), expected.first().time, soundFrame) << "the first picture's time";
    for (qsizetype k = 0; k < std::min(r.times.size(), expected.size()); ++k) {
        const double time = r.times.at(k) - r.times.first() + expected.first().time;
        if (std::abs(time - expected.at(k).time) > 0.003)
            moved << QStringLiteral("picture %1 at %2 s, not %3 s")
                         .arg(r.numbers.at(k))
                         .arg(time, 0, 'f', 3)
                         .arg(expected.at(k).time, 0, 'f', 3);
    }
    EXPECT_EQ(moved.join(QStringLiteral("; ")).toStdString(), std::string());
    const double soundStart = probeNumber(output, QStringLiteral("a:0"), QStringLiteral("stream=start_time"))
        - probeNumber(output, {}, QStringLiteral("format=start_time"));
    EXPECT_NEAR(soundStart, 0, soundFrame) << "the sound starts away from the output's start";
}

struct Conversion
{
    Cell cell;
    QString output;
    IM_ConvertTaskPtr task;
};

class ConversionMatrix : public ::testing::TestWithParam<Road>
{
protected:
    void SetUp() override
    {
        installCatalogue();
        ASSERT_TRUE(out.isValid());
    }
    void TearDown() override { EncFormatMgr::installSharedManagerForTesting(nullptr); }

    Conversion start(const Cell &cell, int index)
    {
        Conversion c {cell, {}, {}};
        const QString source = sourceFile(cell.source);
        EXPECT_FALSE(source.isEmpty()) << cell.name;
        const int format = cell.road == Road::SmartMp4 ? kMp4 : cell.road == Road::XvidAvi ? kXvidAvi : kMkv;
        auto item = itemWithFormat(source, format);
        EXPECT_TRUE(item) << cell.name;
        if (!item)
            return c;
        if (cell.source.subtitles != Subtitles::None) {
            if (cell.track == Track::Burnt) {
                // "Embed subtitle(s)" with the source's track ticked.
                item->setUseExternalSubtitle(false);
                item->setIndexOfSelectedSubtitle(0);
                item->setValue(QStringLiteral("isNoSubtitleKey"), false);
            } else {
                item->setIsKeepAllSubtitle(true);
            }
        }
        for (const Span &s : cell.sections)
            item->addTrimSection(TrimSection::create(s.start, s.end - s.start));
        // The streams the conversion list would copy, as it decides once the row is trimmed.
        Extended::isMediaItemLossless(*item, true);
        if (cell.road == Road::XvidAvi) {
            // The source's own size: no bars, which the reading of the numbers would take in.
            item->encodeParam()->EncAutoFlag &= ~EncAutoBit::Resolution;
            item->encodeParam()->VideoParam.VideoWidth = kWidth;
            item->encodeParam()->VideoParam.VideoHeight = kHeight;
        }
        if (cell.road != Road::SmartMp4 && cell.road != Road::SizedMkv) {
            // A rate that keeps the numbers readable.
            item->encodeParam()->EncAutoFlag &= ~EncAutoBit::VideoBitrate;
            item->encodeParam()->VideoParam.VideoBitrate = 2000000;
        }
        static const char *const extensions[] = {".mp4", ".mkv", ".avi", ".mkv"};
        c.output = out.filePath(QStringLiteral("cell%1").arg(index) + QLatin1String(extensions[int(cell.road)]));
        if (cell.road == Road::SizedMkv) {
            // About 3 Mbit/s: the numbers stay readable beside a noisy colour.
            const double seconds = cell.sections.isEmpty() ? kSeconds : item->trimLength();
            c.task = TargetSizeConvertTask::create(item, c.output, qint64(seconds * 400000));
        } else {
            c.task = QelTranscodeKit::createConvertTask(item, c.output, nullptr);
        }
        EXPECT_TRUE(c.task) << cell.name;
        return c;
    }

    void check(const Conversion &c)
    {
        const Cell &cell = c.cell;
        SCOPED_TRACE(cell.name);
        // What the worker was asked to do, for a failure's reader.
        const auto *worker = dynamic_cast<const FFmpegConvertTask *>(c.task.get());
        SCOPED_TRACE(worker ? worker->job().arguments.join(QLatin1Char(' ')).toStdString() : std::string());
        const IM_ConvertTask &task = *c.task;
        // The row's words.
        if (cell.words) {
            const QString words = task.state() == IM_ConvertTask::Succeeded ? task.resultNote() : task.failureReason();
            EXPECT_TRUE(words.contains(QLatin1String(cell.words))) << words.toStdString();
            return;
        }
        ASSERT_EQ(task.state(), IM_ConvertTask::Succeeded) << "Failed: " << task.failureReason().toStdString();
        EXPECT_EQ(task.resultNote().toStdString(), std::string(noteOf(cell.source.shape)))
            << "the row would not say \"Successful\"";

        const Reading r = readOutput(c.output);
        ASSERT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
        // The pictures, each once, in order.
        if (cell.source.hevc != Hevc::None)
            checkShownPictures(c.output, cell, r);
        else
            EXPECT_EQ(r.numbers, keptPictures(cell.sections));
        // Each beep starts on its flash, within one sound frame (32 ms for AC-3 at 48 kHz).
        EXPECT_EQ(offBeat(r).toStdString(), std::string());
        if (cell.source.shape == Shape::Interlaced)
            EXPECT_EQ(interlacingLost(sourceFile(cell.source), c.output).toStdString(), std::string());

        if (cell.source.subtitles == Subtitles::None)
            return;
        const double zero = r.times.isEmpty() ? 0 : r.times.first();
        if (cell.track == Track::Burnt) {
            const QStringList wrong = wronglyCaptioned(r, cuesDrawn(cell.source.shape));
            EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral(", ")).toStdString();
            return;
        }
        QList<Cue> expected = keptCues(cell.sections);
        if (cell.source.shape == Shape::CuesAhead && cell.sections.isEmpty())
            expected.prepend(kCueAhead);
        if (cell.source.subtitles == Subtitles::Text) {
            QList<QByteArray> texts;
            const QList<Cue> cues = textCues(c.output, texts);
            ASSERT_EQ(cues.size(), expected.size());
            for (qsizetype k = 0; k < cues.size(); ++k) {
                EXPECT_EQ(texts.at(k), QByteArray(expected.at(k).text));
                EXPECT_NEAR(cues.at(k).start, zero + expected.at(k).start, 0.05) << expected.at(k).text;
                EXPECT_NEAR(cues.at(k).end, zero + expected.at(k).end, 0.05) << expected.at(k).text;
            }
            if (cell.source.shape == Shape::Ass)
                EXPECT_EQ(styledCuesLost(c.output, expected).toStdString(), std::string());
            return;
        }
        // A picture track: each subpicture when its cue (or the part of it kept) starts; a track with
        // no cue in the sections is empty, or left out.
        const QList<double> shown = pictureCues(c.output);
        ASSERT_EQ(shown.size(), expected.size());
        for (qsizetype k = 0; k < shown.size(); ++k)
            EXPECT_NEAR(shown.at(k), zero + expected.at(k).start, 0.05) << expected.at(k).text;
    }

    QTemporaryDir out;
};

} // namespace

// The cells of a road convert side by side, up to the core count.
TEST_P(ConversionMatrix, EveryCellKeepsItsPicturesSoundAndCues)
{
    const std::vector<Cell> cells = cellsFor(GetParam());
    ASSERT_FALSE(cells.empty());
    QueueSpy spy;
    IM_ConvertTaskManager queue(&spy);
    queue.setMaxNumOfConvTasks(std::clamp(QThread::idealThreadCount(), 1, IM_ConvertTaskManager::kMaxTasks));
    QList<Conversion> conversions;
    for (const Cell &cell : cells) {
        Conversion c = start(cell, int(conversions.size()));
        ASSERT_TRUE(c.task);
        queue.addTask(c.task);
        conversions.append(c);
    }
    queue.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.endAll == 1; }, 900000));
    for (const Conversion &c : std::as_const(conversions))
        check(c);
}

// Every source, read as it is: the reader finds in it what the cells expect of its conversions.
TEST(ConversionMatrixSources, TheReaderReadsEverySourceWhole)
{
    for (const Source &s : {kMp4Late30Text, kMkvLate30Text, kMkvLateText, kPsGlitches, kPsDvd, kPsLate30Dvd, kMkvDvd,
                            kTsWrapDvb, kTsWrapDvbAhead, kPsLateMp2, kPsWrap, kTsLateAc3, kAvi, kMp4Zero}) {
        const QString path = sourceFile(s);
        SCOPED_TRACE(sourceName(s));
        ASSERT_FALSE(path.isEmpty());
        const Reading r = readOutput(path);
        ASSERT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
        EXPECT_EQ(r.numbers, keptPictures({}));
        EXPECT_EQ(std::count(r.flashes.begin(), r.flashes.end(), true), kSeconds);
        EXPECT_EQ(offBeat(r).toStdString(), std::string());
    }
}

// The repair copy of a VOB whose reader stamps AC-3 frames late and then repeats a stamp keeps every
// sound frame, each where it belongs: each beep on its flash, and as many frames as the source holds.
TEST(ConversionMatrixSources, TheRepairCopyKeepsEverySoundFrame)
{
    const QString repaired = sourceFile(kPsGlitchesRepaired);
    ASSERT_FALSE(repaired.isEmpty());
    Source plain = kPsGlitchesRepaired;
    plain.glitchedAndRepaired = false;
    const auto frames = [](const QString &path) {
        return ffprobeOutput({QStringLiteral("-select_streams"), QStringLiteral("a:0"),
                              QStringLiteral("-count_packets"), QStringLiteral("-show_entries"),
                              QStringLiteral("stream=nb_read_packets"), QStringLiteral("-of"),
                              QStringLiteral("csv=p=0"), path})
            .trimmed()
            .toInt();
    };
    const Reading r = readOutput(repaired);
    ASSERT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
    EXPECT_EQ(r.numbers, keptPictures({}));
    EXPECT_EQ(offBeat(r).toStdString(), std::string());
    EXPECT_EQ(frames(repaired), frames(sourceFile(plain)));
}

// Every shape's source, read as a player reads it, holds the content: its pictures once each, in
// order, and each beep on its flash.
TEST(ConversionMatrixSources, EveryShapeHoldsTheContent)
{
    for (const Source &s : kShapeSources) {
        SCOPED_TRACE(sourceName(s));
        const Reading r = readOutput(sourceFile(s));
        EXPECT_EQ(r.problem.toStdString(), std::string());
        EXPECT_EQ(r.numbers, keptPictures({}));
        EXPECT_EQ(offBeat(r).toStdString(), std::string());
    }
}

std::string roadName(const ::testing::TestParamInfo<Road> &info)
{
    static const char *const names[] = {"SmartMp4", "Mkv", "XvidAvi", "SizedMkv"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Roads, ConversionMatrix,
                         ::testing::Values(Road::SmartMp4, Road::Mkv, Road::XvidAvi, Road::SizedMkv), roadName);

// ---------------------------------------------------------------------------------------------------
// A DVD title, its sound tracks named by the disc in two letters: each track's language goes with it
// into every container, and its sections (bounds within frames, and on the pictures' own times as the
// trim window gives them) keep their own pictures.

namespace {

// The content as a PAL disc's one title, with the beeps on two AC-3 tracks, English and French, and
// the cues as an English subpicture track.
QString dvdTitleFolder()
{
    return QString::fromStdString(TestMedia::cached("matrix-dvd-title-en-fr-subpictures", [](const std::string &tmp) {
        const std::string mpg = tmp + ".mpg";
        const std::string withPictures = tmp + ".spu.mpg";
        const bool made = TestMedia::ffmpeg(picture(false) + beeps()
                                                + Args {"-map", "0:v", "-map", "1:a", "-map", "1:a", "-target",
                                                        "pal-dvd", "-g", "12", "-c:a", "ac3", "-b:a", "192k"},
                                            mpg)
            && dvdSubpictures(mpg, withPictures, 4);
        ::setenv("VIDEO_FORMAT", "PAL", 1); // dvdauthor's table of contents needs it
        const bool authored = made
            && TestMedia::run({"dvdauthor", "-o", tmp, "-t", "-a", "ac3+en,ac3+fr", "-s", "en", withPictures}) == 0
            && TestMedia::run({"dvdauthor", "-o", tmp, "-T"}) == 0;
        std::remove(mpg.c_str());
        std::remove(withPictures.c_str());
        return authored;
    }));
}

// The languages of a file's tracks of a kind ("a", "s"), in order, as ffprobe reads them.
QStringList languages(const QString &path, const QString &kind)
{
    return QString::fromLatin1(ffprobeOutput({QStringLiteral("-select_streams"), kind, QStringLiteral("-show_entries"),
                                              QStringLiteral("stream_tags=language"), QStringLiteral("-of"),
                                              QStringLiteral("default=noprint_wrappers=1:nokey=1"), path}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Converts as the table's cells do, though not cell by cell.
class ConversionMatrixDvd : public ConversionMatrix
{
};

} // namespace

TEST_F(ConversionMatrixDvd, ATitleKeepsItsPicturesSoundTracksLanguagesAndSubpictures)
{
    const QString disc = dvdTitleFolder();
    ASSERT_FALSE(disc.isEmpty());
    // Left as they are, kept by choice or as the row keeps them unasked, or burnt.
    enum class Subpictures { Left, Kept, KeptUnasked, Burnt };
    const struct
    {
        const char *name;
        int format;
        const char *extension;
        QList<Span> sections;
        Subpictures subpictures = Subpictures::Left;
    } roads[] = {{"to MP4, whole", kMp4, ".mp4", kWhole},
                 {"to MKV, whole", kMkv, ".mkv", kWhole},
                 {"to MP4, three sections", kMp4, ".mp4", kThree},
                 {"to MKV, one section", kMkv, ".mkv", kOne},
                 {"to MKV, on pictures", kMkv, ".mkv", {{1.0, 2.0}, {2.48, 3.2}}},
                 {"to Xvid, on pictures", kXvidAvi, ".avi", {{0.2, 1.6}, {2.0, 3.0}}},
                 {"to MKV, whole, subpictures kept", kMkv, ".mkv", kWhole, Subpictures::Kept},
                 {"to MKV, one section, subpictures kept", kMkv, ".mkv", kOne, Subpictures::Kept},
                 {"to MKV, three sections, subpictures kept", kMkv, ".mkv", kThree, Subpictures::Kept},
                 {"to MKV, three sections, subpictures kept unasked", kMkv, ".mkv", kThree, Subpictures::KeptUnasked},
                 {"to MP4, whole, subpictures burnt", kMp4, ".mp4", kWhole, Subpictures::Burnt},
                 {"to MKV, three sections, subpictures burnt", kMkv, ".mkv", kThree, Subpictures::Burnt},
                 {"to Xvid, one section, subpictures burnt", kXvidAvi, ".avi", kOne, Subpictures::Burnt}};
    QueueSpy spy;
    IM_ConvertTaskManager queue(&spy);
    queue.setMaxNumOfConvTasks(std::clamp(QThread::idealThreadCount(), 1, IM_ConvertTaskManager::kMaxTasks));
    QList<IM_ConvertTaskPtr> tasks;
    QStringList outputs;
    for (const auto &road : roads) {
        auto item = itemWithFormat(disc, road.format);
        ASSERT_TRUE(item) << road.name;
        ASSERT_TRUE(item->ifoFileInfo()) << road.name;
        // Both tracks ticked, as "All Tracks" leaves them.
        MediaInfo &info = item->mediaInfo();
        ASSERT_EQ(info.audioStreamCount(), 2) << road.name;
        info.multiTrack = true;
        for (int i = 0; i < info.audioStreamCount(); ++i)
            info.setAudioStreamSelected(i, true);
        if (road.subpictures == Subpictures::Kept) {
            item->setIsKeepAllSubtitle(true);
        } else if (road.subpictures == Subpictures::Burnt) {
            // "Embed subtitle(s)" with the title's track ticked.
            item->setUseExternalSubtitle(false);
            item->setIndexOfSelectedSubtitle(0);
            item->setValue(QStringLiteral("isNoSubtitleKey"), false);
        }
        for (const Span &s : road.sections)
            item->addTrimSection(TrimSection::create(s.start, s.end - s.start));
        if (road.subpictures == Subpictures::KeptUnasked)
            EXPECT_TRUE(ConvertArgumentBuilder::keepsSourceSubtitles(*item))
                << road.name << ": the row shows them kept";
        Extended::isMediaItemLossless(*item, true);
        outputs << out.filePath(QStringLiteral("dvd%1").arg(outputs.size()) + QLatin1String(road.extension));
        tasks << QelTranscodeKit::createConvertTask(item, outputs.last(), nullptr);
        ASSERT_TRUE(tasks.last()) << road.name;
        queue.addTask(tasks.last());
    }
    queue.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.endAll == 1; }, 900000));
    const auto check = [&](qsizetype k) {
        const IM_ConvertTask &task = *tasks.at(k);
        const QString &output = outputs.at(k);
        ASSERT_EQ(task.state(), IM_ConvertTask::Succeeded) << "Failed: " << task.failureReason().toStdString();
        // (An MP4 that keeps what the title holds says that it cannot keep the subpictures.)
        if (roads[k].subpictures != Subpictures::Left)
            EXPECT_EQ(task.resultNote().toStdString(), std::string()) << "the row would not say \"Successful\"";
        // An AVI holds no language.
        if (roads[k].format != kXvidAvi)
            EXPECT_EQ(languages(output, QStringLiteral("a")),
                      (QStringList {QStringLiteral("eng"), QStringLiteral("fre")}));
        const Reading r = readOutput(output);
        ASSERT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
        EXPECT_EQ(r.numbers, keptPictures(roads[k].sections));
        EXPECT_EQ(offBeat(r).toStdString(), std::string());
        if (roads[k].subpictures == Subpictures::Burnt) {
            const QStringList wrong = wronglyCaptioned(r);
            EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral(", ")).toStdString();
        } else {
            EXPECT_EQ(std::count(r.captioned.begin(), r.captioned.end(), true), 0);
        }
        if (roads[k].subpictures == Subpictures::Kept || roads[k].subpictures == Subpictures::KeptUnasked) {
            EXPECT_EQ(languages(output, QStringLiteral("s")), QStringList {QStringLiteral("eng")});
            const QList<double> shown = pictureCues(output);
            const QList<Cue> expected = keptCues(roads[k].sections);
            ASSERT_EQ(shown.size(), expected.size());
            for (qsizetype c = 0; c < shown.size(); ++c)
                EXPECT_NEAR(shown.at(c), r.times.first() + expected.at(c).start, 0.05) << expected.at(c).text;
        }
    };
    for (qsizetype k = 0; k < tasks.size(); ++k) {
        SCOPED_TRACE(roads[k].name);
        check(k);
    }
}

} // namespace conversion_matrix
