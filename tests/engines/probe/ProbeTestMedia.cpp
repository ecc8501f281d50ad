/*
 * Produces the small media files, the DVD folder and the DVD image that the probe tests read, and
 * returns their paths. Command lines are put together from argument lists: video() and tone() each
 * contribute one synthetic input, and the public functions append codecs and container. A plain
 * ffmpeg command goes through generated(); what needs several steps goes through make() with a
 * callback that writes to the path it is given and reports success. A few formats come straight
 * from TestMedia, and the DVD image is built from the DVD folder.
 */
#include "ProbeTestMedia.h"

#include "TestMedia.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace ProbeTestMedia {

namespace {

using Args = std::vector<std::string>;

// The left list is taken by value and extended, so the operands stay as they were. Order matters
// to ffmpeg: options apply to the input or output that follows them, and inputs are numbered in
// the order they appear.
Args operator+(Args a, const Args &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using TestMedia::ffmpeg;

// One 320x240 test-pattern input. The rate is text because ffmpeg also accepts fractions such as
// 30000/1001, which a double could not state exactly.
Args video(double seconds = 2, const std::string &rate = "25")
{
    return {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=" + rate + ":duration=" + std::to_string(seconds)};
}

// One sine input. The source has a single channel, so callers add "-ac 2" for stereo output; those
// making DVD or Opus audio ask for 48000 Hz, the rate these formats work at.
Args tone(int freq, int sampleRate = 44100, double seconds = 2)
{
    return {"-f", "lavfi", "-i",
            "sine=frequency=" + std::to_string(freq) + ":sample_rate=" + std::to_string(sampleRate)
                + ":duration=" + std::to_string(seconds)};
}

const Args kH264 = {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};

QString make(const std::string &name, const std::function<bool(const std::string &)> &maker)
{
    return QString::fromStdString(TestMedia::cached(name, maker));
}

// Callers name the container with -f, so the result does not depend on the extension of the path
// ffmpeg is given to write.
QString generated(const std::string &name, const Args &args)
{
    return QString::fromStdString(TestMedia::cachedFfmpeg(name, args));
}

bool writeText(const std::string &path, const std::string &text)
{
    std::ofstream out(path);
    out << text;
    return bool(out);
}

// Both subtitle texts have two cues of one second each, which together span the two-second video.
// Their wording differs, so the tracks can be told apart.
const char *kSrt = "1\n00:00:00,000 --> 00:00:01,000\nFirst line\n\n2\n00:00:01,000 --> 00:00:02,000\nSecond line\n";
const char *kAss = "[Script Info]\nScriptType: v4.00+\nPlayResX: 320\nPlayResY: 240\n\n"
                   "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
                   "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, "
                   "Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
                   "Style: Default,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,1,0,2,"
                   "10,10,10,1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
                   "Text\nDialogue: 0,0:00:00.00,0:00:01.00,Default,,0,0,0,,Premiere ligne\n"
                   "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,Seconde ligne\n";

// Turns the first track of an MP4 by writing a 90-degree display matrix into its track header (the
// ffmpeg program of this system no longer writes one from a "rotate" tag).
bool rotateFirstTrack(const std::string &path, int displayWidth)
{
    // The file is patched in memory without changing its size, so box sizes and media offsets stay
    // valid.
    std::ifstream in(path, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string tag = "tkhd";
    auto it = std::search(data.begin(), data.end(), tag.begin(), tag.end());
    // The byte after the tag is the box version. Version 1 has 64-bit times, which would move the
    // matrix, so only version 0 is accepted.
    if (it == data.end() || it + 4 >= data.end() || *(it + 4) != 0)
        return false;
    // From the tag: 4 bytes of tag, 4 of version and flags, 20 for two times, track ID, a reserved
    // word and duration, 8 reserved, and 8 for layer, group, volume and padding. The matrix starts
    // 44 bytes in.
    const auto matrix = std::size_t(it - data.begin()) + 4 + 4 + 20 + 8 + 8;
    // 0x10000 is 1.0 in 16.16 fixed point, and 0x40000000 is 1.0 in the 2.30 format of the last
    // column. A point (x, y) goes to (displayWidth - y, x); without the shift by displayWidth the
    // turned picture would lie at negative x.
    const std::int32_t values[9] = {0, 0x10000, 0, -0x10000, 0, 0, displayWidth << 16, 0, 0x40000000};
    if (matrix + sizeof(values) > data.size())
        return false;
    for (int k = 0; k < 9; ++k) {
        // MP4 stores numbers with the high byte first. As unsigned, -0x10000 is 0xffff0000 and is
        // written as ff ff 00 00.
        const auto v = static_cast<std::uint32_t>(values[k]);
        for (int b = 0; b < 4; ++b)
            data[matrix + std::size_t(4 * k + b)] = char((v >> (24 - 8 * b)) & 0xff);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    return bool(out);
}

// Builds a disc with two titles in a work directory beside root and renames it into place at the
// end, so root appears only once the tree is complete. The sibling location keeps the rename on
// one file system.
bool makeDvdTree(const std::string &root)
{
    namespace fs = std::filesystem;
    const std::string work = root + ".work";
    // Remains of an interrupted run must go first: dvdauthor adds title sets to a disc directory
    // that already exists.
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string t1 = work + "/t1.mpg";
    const std::string t2 = work + "/t2.mpg";
    const Args dvd = {"-target", "ntsc-dvd", "-b:v", "1500k", "-aspect", "4:3", "-ac", "2"};
    bool ok = ffmpeg(Args {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30000/1001:duration=2"}
                         + tone(440, 48000, 2) + dvd,
                     t1)
        && ffmpeg(Args {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30000/1001:duration=1.5"}
                      + tone(880, 48000, 1.5) + dvd,
                  t2);
    const std::string out = work + "/disc";
    ::setenv("VIDEO_FORMAT", "NTSC", 1);
    // Each of the first two runs adds a title set to the same directory: 2 seconds with two
    // chapters and English audio, then 1.5 seconds with three chapters and French audio. The -T
    // run writes the disc's table of contents and so has to come last. The TV standard is read
    // from the VIDEO_FORMAT variable set above.
    ok = ok && TestMedia::run({"dvdauthor", "-o", out, "-t", "-c", "0,1", "-a", "ac3+en", t1}) == 0
        && TestMedia::run({"dvdauthor", "-o", out, "-t", "-c", "0,0.5,1", "-a", "ac3+fr", t2}) == 0
        && TestMedia::run({"dvdauthor", "-o", out, "-T"}) == 0;
    if (ok) {
        fs::create_directories(out + "/AUDIO_TS");
        fs::rename(out, root);
    }
    // Removed after failure as well; after success the disc has already been moved out.
    fs::remove_all(work);
    return ok;
}

} // namespace

QString mp4()
{
    return QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac));
}

QString mkv()
{
    return make("probe_tracks.mkv", [](const std::string &tmp) {
        const std::string srt = tmp + ".srt";
        const std::string ass = tmp + ".ass";
        const bool written = writeText(srt, kSrt) && writeText(ass, kAss);
        // The -map numbers follow the input order: 0 is the video, 1 and 2 the tones, 3 the SRT
        // file, 4 the ASS file. Moving an input means renumbering the maps, and the language tags
        // follow the order of the maps.
        const bool ok = written
            && ffmpeg(video() + tone(440) + tone(880)
                          + Args {"-i", srt, "-i", ass, "-map", "0:v", "-map", "1:a", "-map", "2:a", "-map", "3:s",
                                  "-map", "4:s"}
                          + kH264
                          + Args {"-c:a", "aac", "-ac", "2", "-c:s:0", "srt", "-c:s:1", "ass", "-metadata:s:a:0",
                                  "language=eng", "-metadata:s:a:1", "language=fre", "-metadata:s:s:0", "language=eng",
                                  "-metadata:s:s:1", "language=fre", "-f", "matroska"},
                      tmp);
        // The side files are needed only while ffmpeg runs, and go whether or not it succeeded.
        std::remove(srt.c_str());
        std::remove(ass.c_str());
        return ok;
    });
}

QString avi()
{
    return generated(
        "probe_mpeg4.avi",
        video() + tone(440)
            + Args {"-c:v", "mpeg4", "-q:v", "5", "-c:a", "libmp3lame", "-ac", "2", "-b:a", "128k", "-f", "avi"});
}

QString mov()
{
    return generated("probe_h264.mov", video() + tone(440) + kH264 + Args {"-c:a", "aac", "-ac", "2", "-f", "mov"});
}

// faststart puts the moov index ahead of the media data, where a plain MP4 from ffmpeg has it at
// the end.
QString mp4Faststart()
{
    return generated("probe_faststart.mp4",
                     video() + tone(440) + kH264
                         + Args {"-c:a", "aac", "-ac", "2", "-movflags", "+faststart", "-f", "mp4"});
}

QString webm()
{
    return generated("probe_vp9.webm",
                     video() + tone(440, 48000)
                         + Args {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "300k",
                                 "-c:a", "libopus", "-ac", "2", "-b:a", "64k", "-f", "webm"});
}

QString mpegts()
{
    return generated("probe_h264.ts", video() + tone(440) + kH264 + Args {"-c:a", "aac", "-ac", "2", "-f", "mpegts"});
}

// Does not use kH264, because the ultrafast preset turns B-frames off; this clip has up to three
// in a row, with AC-3 audio.
QString avchdClip()
{
    return generated("probe_avchd.mts",
                     video() + tone(440)
                         + Args {"-c:v", "libx264", "-preset", "medium", "-bf", "3", "-pix_fmt", "yuv420p", "-c:a",
                                 "ac3", "-ac", "2", "-f", "mpegts"});
}

QString flv()
{
    return generated(
        "probe_flv1.flv",
        video() + tone(440)
            + Args {"-c:v", "flv", "-q:v", "5", "-c:a", "libmp3lame", "-ac", "2", "-b:a", "128k", "-f", "flv"});
}

QString mp3()
{
    return QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp3));
}

QString wav()
{
    return QString::fromStdString(TestMedia::path(TestMedia::Kind::Wav));
}

QString flac()
{
    return generated("probe_sine.flac", tone(440) + Args {"-ac", "2", "-c:a", "flac", "-f", "flac"});
}

QString m4a()
{
    return generated("probe_aac.m4a", tone(440) + Args {"-ac", "2", "-c:a", "aac", "-b:a", "96k", "-f", "ipod"});
}

// There is no audio, so the first track header found is the video's. 240 is the stored height,
// which becomes the display width after the turn: 320x240 is shown as 240x320.
QString portrait()
{
    return make("probe_portrait.mp4", [](const std::string &tmp) {
        return ffmpeg(video(1) + kH264 + Args {"-f", "mp4"}, tmp) && rotateFirstTrack(tmp, 240);
    });
}

// Same text as the first subtitle track inside mkv().
QString srt()
{
    return make("probe_subtitle.srt", [](const std::string &tmp) { return writeText(tmp, kSrt); });
}

// A single DVD-style program stream, without the folder structure and index files of dvdFolder().
QString vob()
{
    return generated("probe_title.vob",
                     Args {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30000/1001:duration=2"}
                         + tone(440, 48000, 2)
                         + Args {"-target", "ntsc-dvd", "-b:v", "1500k", "-aspect", "4:3", "-ac", "2", "-f", "vob"});
}

QString dvdFolder()
{
    return make("probe_dvd", [](const std::string &tmp) { return makeDvdTree(tmp); });
}

QString dvdIso()
{
    // The folder is fetched before the image is begun, and the callback keeps its own copy of the
    // path. The -dvd-video option needs the VIDEO_TS layout that makeDvdTree() produces.
    const std::string folder = dvdFolder().toStdString();
    return make("probe_dvd.iso", [folder](const std::string &tmp) {
        return TestMedia::run({"genisoimage", "-quiet", "-dvd-video", "-V", "PROBETEST", "-o", tmp, folder}) == 0;
    });
}

} // namespace ProbeTestMedia
