#pragma once

#include <functional>
#include <string>
#include <vector>

// Small media files generated with the ffmpeg program (lavfi sources), made once per build tree
// and shared by every test after that. Safe to call from concurrent test processes.
namespace TestMedia {

enum class Kind {
    Mp4H264Aac,     // 2 s, 320x240, 25 fps H.264 video and AAC stereo audio
    Wav,            // 2 s, 44.1 kHz stereo PCM
    MkvTwoAudioSrt, // 2 s, 320x240 H.264, two AAC tracks (eng, fre) and an SRT subtitle track
    Mp3,            // 2 s, 44.1 kHz stereo MP3
    // A DVD folder (VIDEO_TS and an empty AUDIO_TS) whose one title set holds two titles: title 1 is
    // 4 s in two chapters of about 2 s, title 2 is 2 s in one chapter (NTSC MPEG-2 and AC-3).
    DvdFolder,
    DvdIso,         // the same disc as an ISO image, volume name "VANTIQADVD"
    // A camcorder's clip: 2 s of 720x480 at 29.97 fps, MPEG-2 at about 6 Mb/s in groups of 15 pictures
    // with two B-frames, AC-3 sound, in a DVD-like program stream whose clock starts at 0.53 s. Frame
    // n shows its number (see numberedFrame). Its frames span many packs, so that seeking it by
    // guessing from timestamps lands past the point asked for.
    CamcorderMpeg2Ps,
    CamcorderMpeg2Ts, // the same streams in an MPEG transport stream (its clock starts at 1.43 s)
};

// The number of a numbered clip's frame from the brightness (luma, limited range) of the left and
// right half of its picture: frame n shows 16 + 6 (n mod 32) on the left and 16 + 6 floor(n / 32) on
// the right. -1 when the levels are no such numbers.
int numberedFrame(double leftLuma, double rightLuma);
// The same read from a drawn picture (full range) of 32-bit pixels whose second byte is green, as mpv
// and Qt draw them: the part at x, y of width by height holds the clip's frame.
int numberedFrameInPicture(const unsigned char *pixels, int bytesPerLine, int x, int y, int width, int height);

// The path of a generated file; generated on first request. Throws when ffmpeg fails.
std::string path(Kind kind);

// The cache folder (created when needed).
std::string cacheDir();

// Returns cacheDir()/name, calling make(tmpPath) to create it when missing. make writes tmpPath;
// the file is renamed into place only when make returns true, so a failed or concurrent generation
// never leaves a partial file under the final name.
std::string cached(const std::string &name, const std::function<bool(const std::string &tmpPath)> &make);

// Runs a program with an argument list (no shell); output is discarded. Returns the exit status, or
// -1 when it could not be started or was killed.
int run(const std::vector<std::string> &argv);

// The same, with standard output and standard error captured.
struct Captured {
    int status = -1;
    std::string out;
    std::string err;
};
Captured runCapturing(const std::vector<std::string> &argv);

// The ffmpeg program as every test starts it: no console input, no banner, messages from `logLevel` up
// ("info" for what analysing filters such as volumedetect print), existing outputs overwritten.
// Returns that command line followed by args.
std::vector<std::string> ffmpegCommand(const std::vector<std::string> &args, const std::string &logLevel = "error");

// Runs ffmpegCommand(args) with `out` (the output file) last; true when it succeeded.
bool ffmpeg(const std::vector<std::string> &args, const std::string &out);

// cached(name) made by ffmpeg from args (its inputs and output options; the output comes last).
std::string cachedFfmpeg(const std::string &name, const std::vector<std::string> &args);

// A numbered clip (see numberedFrame) whose clock starts `clockStart` seconds in, as a clip cut out of
// a longer recording keeps it: `seconds` of 320x240 H.264 at 25 fps (a key frame each second) with AAC
// and a text track (one cue, 1 s to 2 s), in the container of `extension` (".mp4", ".mkv"). An MP4
// and a Matroska file state their duration on their own clock, which runs from 0.
std::string numberedClipWithClockAt(const std::string &extension, double clockStart, int seconds = 4);

// Runs ffmpegCommand(args, logLevel) (args name the output, "-" for standard output), capturing.
Captured ffmpegCapturing(const std::vector<std::string> &args, const std::string &logLevel = "error");

// Rewrites of an MPEG program stream as ffmpeg's "vob" muxer writes it (MPEG-2 packs), to make the
// stamps a camera or a disc gets wrong. Each copies `source` to `out` byte for byte but for the
// stamps it changes (nothing moves: a stamp taken away leaves stuffing in its place); false when the
// source cannot be read, `out` cannot be written, or the source holds no place for a change asked for.
//
// A stamping glitch of the sound: `frames` AC-3 frames in a row have their stamps moved by `shift`
// seconds, the frame after them keeping its own. A reader then stamps those frames off by that much
// and the next one on time again: one frame moved by one frame's time (0.032 s) reads "one frame
// late, then the same stamp again"; two frames "one frame late, one normal step, then the same stamp
// again"; a shift of less than a frame the other way reads as an early frame and a longer step back.
// The frames are those of the first stamped packets, from the first one stamped at or after `at`
// seconds from the sound's first stamp, whose frames add up to `frames` (a packet's stamp is its
// first frame's, and the frames after it in the packet follow it): at 448 kbit/s nearly every packet
// starts one frame, at lower rates most start two or more.
struct SoundStampGlitch
{
    double at = 0;
    int frames = 1;
    double shift = 0;
};
bool glitchSoundStamps(const std::string &source, const std::string &out,
                       const std::vector<SoundStampGlitch> &glitches);
// Takes the stamps (presentation and decoding times) off every `every`-th stamped picture packet
// (from the `every`-th on: the first picture keeps its own), as some cameras write their pictures.
bool unstampPictures(const std::string &source, const std::string &out, int every);

} // namespace TestMedia
