#include "TestMedia.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace TestMedia {

std::string cacheDir()
{
    std::string dir = VANTIQA_TEST_MEDIA_DIR;
    std::filesystem::create_directories(dir);
    return dir;
}

namespace {

// Starts argv with its output going to the given files and waits for it.
int spawnAndWait(const std::vector<std::string> &argv, const std::string &outPath, const std::string &errPath)
{
    if (argv.empty())
        return -1;
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string takeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    in.close();
    std::remove(path.c_str());
    return s.str();
}

} // namespace

int run(const std::vector<std::string> &argv)
{
    return spawnAndWait(argv, "/dev/null", "/dev/null");
}

Captured runCapturing(const std::vector<std::string> &argv)
{
    char pattern[] = "/tmp/vantiqa-run-XXXXXX";
    const std::string dir = ::mkdtemp(pattern) ? pattern : "";
    Captured result;
    if (dir.empty())
        return result;
    result.status = spawnAndWait(argv, dir + "/out", dir + "/err");
    result.out = takeFile(dir + "/out");
    result.err = takeFile(dir + "/err");
    ::rmdir(dir.c_str());
    return result;
}

std::string cached(const std::string &name, const std::function<bool(const std::string &)> &make)
{
    const std::string dir = cacheDir();
    const std::string finalPath = dir + "/" + name;
    if (std::filesystem::exists(finalPath))
        return finalPath;

    // One generator at a time per build tree; the others wait and then find the file.
    const std::string lockPath = dir + "/.lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot open " + lockPath);
    while (::flock(fd, LOCK_EX) < 0 && errno == EINTR) {
    }
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{fd};

    if (std::filesystem::exists(finalPath))
        return finalPath;
    const std::string tmpPath = dir + "/.tmp-" + std::to_string(::getpid()) + "-" + name;
    std::error_code ec;
    std::filesystem::remove(tmpPath, ec);
    if (!make(tmpPath) || !std::filesystem::exists(tmpPath)) {
        std::filesystem::remove(tmpPath, ec);
        throw std::runtime_error("could not generate test media " + name);
    }
    std::filesystem::rename(tmpPath, finalPath);
    return finalPath;
}

std::vector<std::string> ffmpegCommand(const std::vector<std::string> &args, const std::string &logLevel)
{
    std::vector<std::string> argv {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", logLevel, "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

bool ffmpeg(const std::vector<std::string> &args, const std::string &out)
{
    std::vector<std::string> argv = ffmpegCommand(args);
    argv.push_back(out);
    return run(argv) == 0;
}

std::string cachedFfmpeg(const std::string &name, const std::vector<std::string> &args)
{
    return cached(name, [&args](const std::string &tmp) { return ffmpeg(args, tmp); });
}

std::string numberedClipWithClockAt(const std::string &extension, double clockStart, int seconds)
{
    const std::string cues = cached("numbered_clip_cue.srt", [](const std::string &tmp) {
        std::ofstream file(tmp);
        file << "1\n00:00:01,000 --> 00:00:02,000\nCUE 1\n\n";
        return bool(file.flush());
    });
    const std::string length = std::to_string(seconds);
    const std::string clock = std::to_string(clockStart);
    const std::string picture = "color=c=gray:s=320x240:r=25:d=" + length
        + ",format=yuv420p,geq=lum='16+6*if(lt(X,W/2),mod(N,32),floor(N/32))':cb=128:cr=128";
    return cachedFfmpeg("numbered_" + length + "s_clock_at_" + clock + extension,
                        {"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i",
                         "sine=frequency=440:sample_rate=48000:duration=" + length, "-i", cues, "-map", "0", "-map", "1",
                         "-map", "2", "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-qp", "10", "-c:a", "aac",
                         "-c:s", extension == ".mp4" ? "mov_text" : "srt", "-output_ts_offset", clock});
}

Captured ffmpegCapturing(const std::vector<std::string> &args, const std::string &logLevel)
{
    return runCapturing(ffmpegCommand(args, logLevel));
}

namespace {

const std::vector<std::string> kVideo = {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2"};

std::vector<std::string> sine(int freq)
{
    return {"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(freq) + ":sample_rate=44100:duration=2"};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool dvdTitleSource(const std::string &out, int seconds, int frequency)
{
    const std::string length = std::to_string(seconds);
    return ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30000/1001:duration=" + length, "-f", "lavfi",
                   "-i", "sine=frequency=" + std::to_string(frequency) + ":sample_rate=48000:duration=" + length,
                   "-target", "ntsc-dvd", "-b:v", "800k", "-aspect", "4:3", "-ac", "2"},
                  out);
}

// Two titles in one title set need dvdauthor's XML form (each "-t" run makes a set of its own); the
// XML's menu part makes the title table as well.
bool makeDvdFolder(const std::string &root)
{
    namespace fs = std::filesystem;
    const std::string work = root + ".work";
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string disc = work + "/disc";
    const std::string xml = work + "/disc.xml";
    {
        std::ofstream out(xml);
        out << "<dvdauthor dest=\"" << disc << "\">\n<vmgm/>\n<titleset>\n<titles>\n"
            << "<pgc><vob file=\"" << work << "/t1.mpg\" chapters=\"0,2\"/></pgc>\n"
            << "<pgc><vob file=\"" << work << "/t2.mpg\"/></pgc>\n"
            << "</titles>\n</titleset>\n</dvdauthor>\n";
    }
    ::setenv("VIDEO_FORMAT", "NTSC", 1);
    const bool ok = dvdTitleSource(work + "/t1.mpg", 4, 440) && dvdTitleSource(work + "/t2.mpg", 2, 880)
        && run({"dvdauthor", "-x", xml}) == 0;
    if (ok) {
        fs::create_directories(disc + "/AUDIO_TS");
        fs::rename(disc, root);
    }
    fs::remove_all(work);
    return ok;
}

// A numbered camcorder clip in a program stream (see Kind::CamcorderMpeg2Ps). Noise in the colour
// makes the frames as large as a camera's; the numbers are in the brightness, which it leaves alone.
bool makeCamcorderClip(const std::string &out)
{
    const std::string picture = "color=c=gray:s=720x480:r=30000/1001:d=2,format=yuv420p,"
                                "geq=lum='16+6*if(lt(X,W/2),mod(N,32),floor(N/32))':cb=128:cr=128,"
                                "noise=c1s=12:c2s=12:c1f=t:c2f=t";
    const std::string sound = "sine=frequency=440:sample_rate=48000:duration=2";
    return ffmpeg({"-f",         "lavfi", "-i",   picture,    "-f",   "lavfi",    "-i",        sound, "-c:v",
                   "mpeg2video", "-b:v",  "6M",   "-maxrate", "9M",   "-bufsize", "1835k",     "-g",  "15",
                   "-bf",        "2",     "-c:a", "ac3",      "-b:a", "192k",     "-shortest", "-f",  "vob"},
                  out);
}

} // namespace

int numberedFrame(double leftLuma, double rightLuma)
{
    const long low = std::lround((leftLuma - 16) / 6);
    const long high = std::lround((rightLuma - 16) / 6);
    return low >= 0 && low < 32 && high >= 0 ? int(high * 32 + low) : -1;
}

int numberedFrameInPicture(const unsigned char *pixels, int bytesPerLine, int x, int y, int width, int height)
{
    if (!pixels || width < 8 || height < 8)
        return -1;
    // The middle of each half, every fourth pixel.
    const auto luma = [&](int left) {
        double sum = 0;
        int count = 0;
        for (int row = y + height / 4; row < y + 3 * height / 4; row += 4)
            for (int column = left; column < left + width / 4; column += 4, ++count)
                sum += pixels[std::size_t(row) * bytesPerLine + std::size_t(column) * 4 + 1];
        return 16 + sum / count * 219.0 / 255.0;
    };
    return numberedFrame(luma(x + width / 8), luma(x + 5 * width / 8));
}

std::string path(Kind kind)
{
    switch (kind) {
    case Kind::Mp4H264Aac:
        return cachedFfmpeg("h264_aac.mp4",
                            kVideo + sine(440)
                                + std::vector<std::string> {"-ac", "2", "-c:v", "libx264", "-preset", "ultrafast",
                                                            "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "96k", "-f",
                                                            "mp4"});
    case Kind::Wav:
        return cachedFfmpeg("sine.wav",
                            sine(440) + std::vector<std::string> {"-ac", "2", "-c:a", "pcm_s16le", "-f", "wav"});
    case Kind::Mp3:
        return cachedFfmpeg(
            "sine.mp3",
            sine(660) + std::vector<std::string> {"-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k", "-f", "mp3"});
    case Kind::MkvTwoAudioSrt:
        return cached("two_audio_srt.mkv", [](const std::string &tmp) {
            const std::string srt = tmp + ".srt";
            {
                std::ofstream out(srt);
                out << "1\n00:00:00,000 --> 00:00:01,000\nFirst line\n\n"
                       "2\n00:00:01,000 --> 00:00:02,000\nSecond line\n";
            }
            const bool ok = ffmpeg(kVideo + sine(440) + sine(880)
                                       + std::vector<std::string>{"-i", srt, "-map", "0:v", "-map", "1:a", "-map",
                                                                  "2:a", "-map", "3:s", "-c:v", "libx264",
                                                                  "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                                                  "-c:a", "aac", "-ac", "2", "-c:s", "srt",
                                                                  "-metadata:s:a:0", "language=eng",
                                                                  "-metadata:s:a:1", "language=fre",
                                                                  "-metadata:s:s:0", "language=eng", "-f",
                                                                  "matroska"},
                                   tmp);
            std::remove(srt.c_str());
            return ok;
        });
    case Kind::DvdFolder:
        return cached("two_titles_dvd", [](const std::string &tmp) { return makeDvdFolder(tmp); });
    case Kind::CamcorderMpeg2Ps:
        return cached("camcorder_mpeg2.mpg", [](const std::string &tmp) { return makeCamcorderClip(tmp); });
    case Kind::CamcorderMpeg2Ts: {
        const std::string programStream = path(Kind::CamcorderMpeg2Ps);
        return cachedFfmpeg("camcorder_mpeg2.ts", {"-i", programStream, "-map", "0", "-c", "copy", "-f", "mpegts"});
    }
    case Kind::DvdIso: {
        const std::string folder = path(Kind::DvdFolder);
        return cached("two_titles_dvd.iso", [&folder](const std::string &tmp) {
            return run({"genisoimage", "-quiet", "-dvd-video", "-V", "VANTIQADVD", "-o", tmp, folder}) == 0;
        });
    }
    }
    throw std::logic_error("unknown test media kind");
}

} // namespace TestMedia
