/*
 * Makes the media that tests share by running ffmpeg, dvdauthor and genisoimage as child
 * processes, and rewrites time stamps directly in the bytes of MPEG program streams. A request
 * goes from path() or another maker through cached(), which takes a lock file, has a generator
 * write a temporary name and renames the result into place. The child processes run through
 * spawnAndWait, which waits for their end and turns failures into -1. The stamp rewriters read the
 * stream whole, find its packets with pesPackets and overwrite bytes without changing the length,
 * so packet offsets found once stay valid. The numbered-frame functions turn brightness levels
 * back into the number that the clip filters drew.
 */
#include "TestMedia.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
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
    // The pointers borrow the strings of argv, which outlives the call, and the list must end in a
    // null pointer.
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With /dev/null as input, a program that reads its console gets end of file at once instead
    // of waiting for somebody to type.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawnp looks the program up in PATH and returns its error code instead of setting
    // errno, hence the test of rc. The child gets this process's environment, so a setenv made
    // before the call reaches it.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    // A signal handled in this process can interrupt the wait; giving up then would leave the
    // child running and unreaped.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads a file whole and deletes it. A file that was never made gives an empty string.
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
    // A folder of its own for each call keeps concurrent runs from writing over each other's
    // output. When it cannot be made, the caller gets the default status of -1 and empty texts.
    char pattern[] = "/tmp/vantiqa-run-XXXXXX";
    const std::string dir = ::mkdtemp(pattern) ? pattern : "";
    Captured result;
    if (dir.empty())
        return result;
    result.status = spawnAndWait(argv, dir + "/out", dir + "/err");
    // takeFile must remove both files before the rmdir below, which only removes an empty folder.
    result.out = takeFile(dir + "/out");
    result.err = takeFile(dir + "/err");
    ::rmdir(dir.c_str());
    return result;
}

// The name is the only key: a file already there is returned without calling make. When the recipe
// of a file changes, its name has to change too, or build trees that hold the old file keep using
// it. make must not call cached() itself: it would open the lock file a second time and wait for
// the lock its own caller holds.
std::string cached(const std::string &name, const std::function<bool(const std::string &)> &make)
{
    const std::string dir = cacheDir();
    const std::string finalPath = dir + "/" + name;
    // This look needs no lock, since a file gets its final name by a rename and so is complete
    // once it exists.
    if (std::filesystem::exists(finalPath))
        return finalPath;

    // One generator at a time per build tree; the others wait and then find the file.
    const std::string lockPath = dir + "/.lock";
    // Close-on-exec keeps the generator programs from inheriting the descriptor; an inherited copy
    // would hold the lock until they ended.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot open " + lockPath);
    while (::flock(fd, LOCK_EX) < 0 && errno == EINTR) {
    }
    // Closing the descriptor gives the lock up, on a normal return as well as when make or the
    // code below throws.
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{fd};

    // Another process may have made the file while this one waited for the lock.
    if (std::filesystem::exists(finalPath))
        return finalPath;
    // The name comes last so that its extension survives, from which ffmpeg picks the container
    // when no "-f" is given. Being in the same folder as the final file makes the rename a single
    // step.
    const std::string tmpPath = dir + "/.tmp-" + std::to_string(::getpid()) + "-" + name;
    std::error_code ec;
    std::filesystem::remove(tmpPath, ec);
    // A make that reports success without leaving a file counts as failed too.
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
    // The cue file is made before the clip's own cached() call, not inside it, because the lock
    // cannot be taken twice.
    const std::string cues = cached("numbered_clip_cue.srt", [](const std::string &tmp) {
        std::ofstream file(tmp);
        file << "1\n00:00:01,000 --> 00:00:02,000\nCUE 1\n\n";
        return bool(file.flush());
    });
    const std::string length = std::to_string(seconds);
    const std::string clock = std::to_string(clockStart);
    // The left half steps with the frame number modulo 32, the right half with the number of full
    // 32s, 6 levels a step. Frame 70 has 70 = 2 * 32 + 6, so it shows 16 + 36 = 52 on the left and
    // 16 + 12 = 28 on the right.
    const std::string picture = "color=c=gray:s=320x240:r=25:d=" + length
        + ",format=yuv420p,geq=lum='16+6*if(lt(X,W/2),mod(N,32),floor(N/32))':cb=128:cr=128";
    // Length, clock and extension vary between callers, so all three are in the name. to_string
    // writes six decimals: 4 seconds at 1.5 in ".mp4" give "numbered_4s_clock_at_1.500000.mp4".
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

// Joins two argument lists. The order matters, as ffmpeg applies options to the next input or
// output named after them.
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
    // The work folder lies beside root, so that the finished disc can be renamed there instead of
    // copied.
    const std::string work = root + ".work";
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string disc = work + "/disc";
    const std::string xml = work + "/disc.xml";
    {
        // The block closes the stream, and so writes the XML out, before dvdauthor reads it.
        std::ofstream out(xml);
        out << "<dvdauthor dest=\"" << disc << "\">\n<vmgm/>\n<titleset>\n<titles>\n"
            << "<pgc><vob file=\"" << work << "/t1.mpg\" chapters=\"0,2\"/></pgc>\n"
            << "<pgc><vob file=\"" << work << "/t2.mpg\"/></pgc>\n"
            << "</titles>\n</titleset>\n</dvdauthor>\n";
    }
    ::setenv("VIDEO_FORMAT", "NTSC", 1);
    // The first step that fails skips the rest, and root is then not made.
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

// A program stream read whole, and the packets (PES) in it: where each starts, its stream's id and
// its length after the length field.
struct Pes
{
    std::size_t at = 0;
    std::uint8_t id = 0;
    std::size_t length = 0;
};

std::uint8_t byteAt(const std::string &data, std::size_t at)
{
    return std::uint8_t(data[at]);
}

// Walks the stream from packet to packet and lists those that lie in it whole; a packet cut off by
// the end stops the walk, so callers may read up to a packet's length without checking the size
// again. Packets of every id from 0xBB up are listed, and callers pick by id.
std::vector<Pes> pesPackets(const std::string &data)
{
    std::vector<Pes> found;
    std::size_t i = 0;
    while (i + 6 <= data.size()) {
        // No start code here: going on byte by byte finds the next one after padding or unknown
        // data.
        if (byteAt(data, i) != 0 || byteAt(data, i + 1) != 0 || byteAt(data, i + 2) != 1) {
            ++i;
            continue;
        }
        const std::uint8_t id = byteAt(data, i + 3);
        if (id == 0xB9) // the end code
            break;
        if (id == 0xBA) { // an MPEG-2 pack header and its stuffing
            if (i + 14 > data.size())
                break;
            // The low three bits of the header's last byte count the stuffing bytes after it, 0 to
            // 7.
            i += 14 + (byteAt(data, i + 13) & 7);
            continue;
        }
        if (id < 0xBB) {
            ++i;
            continue;
        }
        // The length is big-endian and counts from after itself. With a pack header of 14 bytes at
        // 0 and a packet at 14 whose length bytes are 07 EC (2028), the next header is at 14 + 6 +
        // 2028 = 2048.
        const std::size_t length = (std::size_t(byteAt(data, i + 4)) << 8) | byteAt(data, i + 5);
        if (i + 6 + length > data.size())
            break;
        found.push_back({i, id, length});
        i += 6 + length;
    }
    return found;
}

// An MPEG-2 packet header whose stamps start 9 bytes in.
bool stamped(const std::string &data, const Pes &p)
{
    // Length 8 covers offsets 6 to 13: two flag bytes, the header length and the five bytes of a
    // stamp. The top bits 10 mark an MPEG-2 header, and the high bit of the next byte says that a
    // presentation stamp is there.
    return p.length >= 8 && (byteAt(data, p.at + 6) & 0xC0) == 0x80 && (byteAt(data, p.at + 7) & 0x80);
}

// A stamp is 33 bits spread over five bytes as 3, 8, 7, 8 and 7 bits, with marker bits between.
// The bytes 21 00 05 BF 21 give 2 * 32768 + 191 * 128 + 16 = 90000, one second at 90 kHz.
std::int64_t readStamp(const std::string &data, std::size_t at)
{
    const auto b = [&](std::size_t k) { return std::int64_t(byteAt(data, at + k)); };
    return ((b(0) >> 1) & 7) << 30 | b(1) << 22 | (b(2) >> 1) << 15 | b(3) << 7 | b(4) >> 1;
}

void writeStamp(std::string &data, std::size_t at, std::int64_t stamp)
{
    // Stamps wrap at 33 bits, so a shift below zero lands at the top of the range.
    stamp &= (std::int64_t(1) << 33) - 1;
    // The first byte keeps its upper four bits, which tell the kind of stamp, and its marker bit;
    // the markers of the third and fifth byte are set anew.
    data[at] = char((byteAt(data, at) & 0xF1) | ((stamp >> 29) & 0x0E));
    data[at + 1] = char(stamp >> 22);
    data[at + 2] = char(((stamp >> 14) & 0xFE) | 1);
    data[at + 3] = char(stamp >> 7);
    data[at + 4] = char(((stamp << 1) & 0xFE) | 1);
}

// An empty file counts as unreadable.
bool readWhole(const std::string &path, std::string &data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    data = s.str();
    return !data.empty();
}

bool writeWhole(const std::string &path, const std::string &data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    // Closing before the test lets an error in the last flush show in the result.
    out.close();
    return bool(out);
}

} // namespace

bool glitchSoundStamps(const std::string &source, const std::string &out, const std::vector<SoundStampGlitch> &glitches)
{
    std::string data;
    if (!readWhole(source, data))
        return false;
    // The stamped AC-3 packets: where the stamp lies, the stamp, how many frames start in the packet.
    struct Sound
    {
        std::size_t stampAt;
        std::int64_t stamp;
        int frames;
    };
    std::vector<Sound> sounds;
    for (const Pes &p : pesPackets(data)) {
        // AC-3 travels in private stream 1 (0xBD), which may carry other data too; the first
        // payload byte, 0x80 to 0x87, tells it apart below.
        if (p.id != 0xBD || !stamped(data, p))
            continue;
        // The byte at offset 8 gives the length of the optional header fields, which start at
        // offset 9; the payload follows them.
        const std::size_t payload = p.at + 9 + byteAt(data, p.at + 8);
        if (payload + 4 <= p.at + 6 + p.length && (byteAt(data, payload) & 0xF8) == 0x80)
            sounds.push_back({p.at + 9, readStamp(data, p.at + 9), byteAt(data, payload + 1)});
    }
    if (sounds.empty())
        return false;
    for (const SoundStampGlitch &g : glitches) {
        // Times are in seconds and stamps in 90 kHz ticks: a shift of 0.032 s is 2880 ticks.
        const std::int64_t from = sounds.front().stamp + std::llround(g.at * 90000);
        const std::int64_t shift = std::llround(g.shift * 90000);
        // The packets from `first` on whose frames add up to the glitch's (0: none do), a stamped
        // packet after them keeping its stamp.
        const auto run = [&](std::size_t first) -> std::size_t {
            // The sum must hit the wanted count exactly. For 3 frames, packets holding 2 and 1
            // give a run of two packets, while packets holding 2 and 2 give none. The bound j + 1
            // < size leaves a stamped packet after the run, and a count below 1 finds no run.
            int frames = 0;
            for (std::size_t j = first; j + 1 < sounds.size() && frames < g.frames; ++j) {
                frames += sounds[j].frames;
                if (frames == g.frames)
                    return j + 1 - first;
            }
            return 0;
        };
        std::size_t k = 0;
        while (k < sounds.size() && (sounds[k].stamp < from || run(k) == 0))
            ++k;
        // Nothing has been written to `out` yet, so one glitch without a place leaves no file with
        // only some of them.
        if (k == sounds.size())
            return false;
        const std::size_t packets = run(k);
        // The new stamp is worked out from the one first read, so glitches that overlap do not add
        // up: the later one in the list wins.
        for (std::size_t j = k; j < k + packets; ++j)
            writeStamp(data, sounds[j].stampAt, sounds[j].stamp + shift);
    }
    return writeWhole(out, data);
}

bool unstampPictures(const std::string &source, const std::string &out, int every)
{
    std::string data;
    if (every < 1 || !readWhole(source, data))
        return false;
    int seen = 0;
    int taken = 0;
    for (const Pes &p : pesPackets(data)) {
        // The counter comes last in the condition and so counts stamped picture packets only. With
        // `every` 3, the 3rd, 6th and 9th of them lose their stamps.
        if (p.id < 0xE0 || p.id > 0xEF || !stamped(data, p) || ++seen % every != 0)
            continue;
        // The stamps go, the header's other fields move up, and stuffing fills its end.
        const std::uint8_t flags = byteAt(data, p.at + 7);
        // The second flag bit says that a decoding stamp follows the presentation stamp, which
        // makes ten bytes instead of five.
        const std::size_t stamps = (flags & 0x40) ? 10 : 5;
        const std::size_t headerData = byteAt(data, p.at + 8);
        if (headerData < stamps)
            return false;
        const std::size_t from = p.at + 9;
        // The header keeps its length, so the payload and all later packets stay where they are.
        // Of 13 header bytes with two stamps, the last 3 move to the front and ten 0xFF bytes
        // follow.
        data.replace(from, headerData, data.substr(from + stamps, headerData - stamps) + std::string(stamps, '\xff'));
        // Without clearing both stamp flags, a reader would take the moved bytes for stamps.
        data[p.at + 7] = char(flags & 0x3F);
        ++taken;
    }
    return taken > 0 && writeWhole(out, data);
}

// Rounding forgives levels that are off by less than half a step of 6. Levels 52 and 28 give 6 and
// 2, so frame 2 * 32 + 6 = 70.
int numberedFrame(double leftLuma, double rightLuma)
{
    const long low = std::lround((leftLuma - 16) / 6);
    const long high = std::lround((rightLuma - 16) / 6);
    return low >= 0 && low < 32 && high >= 0 ? int(high * 32 + low) : -1;
}

int numberedFrameInPicture(const unsigned char *pixels, int bytesPerLine, int x, int y, int width, int height)
{
    // The smallest size allowed still gives each half at least one sample, so the mean below never
    // divides by zero.
    if (!pixels || width < 8 || height < 8)
        return -1;
    // The middle of each half, every fourth pixel.
    const auto luma = [&](int left) {
        double sum = 0;
        int count = 0;
        // Keeping to the middle avoids the picture's edges and the seam between the halves, where
        // scaling blends levels. A picture of 320x240 at 0, 0 is read in rows 60 to 176 and
        // columns 40 to 116 on the left, 200 to 276 on the right.
        for (int row = y + height / 4; row < y + 3 * height / 4; row += 4)
            for (int column = left; column < left + width / 4; column += 4, ++count)
                sum += pixels[std::size_t(row) * bytesPerLine + std::size_t(column) * 4 + 1];
        // The picture is gray, so its green equals its brightness; this maps 0 to 255 back to 16
        // to 235. A green of 42 gives about 52.07, which reads as step 6.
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
            // The subtitle file is an input beside the temporary output. cached() knows nothing of
            // it, so it is removed here whether ffmpeg succeeded or not.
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
        // The source is asked for before the call that makes this file, since each takes the same
        // lock; the same holds for the folder of the ISO image below.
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
    // Reached only by a value that no case handles, such as a Kind added without one.
    throw std::logic_error("unknown test media kind");
}

} // namespace TestMedia
