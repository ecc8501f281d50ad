/*
 * Makes the small videos, pictures and request files the tests feed to a program, runs programs,
 * and reads their results back. Videos and pictures come from ffmpeg through the cache in
 * TestMedia, keyed by file name. GIFs are decoded with giflib and painted onto one canvas, so
 * their frames can be compared with frames ffmpeg renders, by mean difference or PSNR. Requests
 * are assembled as raw XML or binary property-list bytes, which lets a test express values a
 * regular writer would refuse. Failed reads come back as a null picture, an unset ok flag or an
 * empty string, which callers must check.
 */
#include "GifMillTestMedia.h"

#include "TempHome.h"
#include "TestMedia.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gif_lib.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace GifMillTestMedia {

namespace {

// Grey step between frames of the counter video, in video levels (limited range).
constexpr int kCounterStep = 5;

using TestMedia::ffmpeg;

// A file that cannot be opened reads as an empty string. Binary mode keeps the bytes unchanged.
std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The process id keeps test programs running in parallel apart, but two calls with the same name
// in one process give the same path.
std::string scratchFile(const std::string &name)
{
    std::string dir = TempHome::path().empty() ? std::string("/tmp") : TempHome::path();
    return dir + "/" + name + "-" + std::to_string(::getpid());
}

} // namespace

std::string counterVideo()
{
    // Frame N has luma 16 + 5*N, so the last of the 40 frames reaches 211 and stays below the
    // limited-range white of 235. Neutral chroma makes it grey, and -qp 0 encodes without loss so
    // the levels survive. Changing the step or length must keep the last level in range.
    return TestMedia::cachedFfmpeg("gifmill_counter.mp4",
                                   {"-f", "lavfi", "-i",
                                    "color=c=black:s=64x48:r=10:d=4,format=yuv420p,geq=lum='16+"
                                        + std::to_string(kCounterStep) + "*N':cb=128:cr=128",
                                    "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-g", "8", "-bf", "2",
                                    "-pix_fmt", "yuv420p", "-f", "mp4"});
}

int frameIndexOf(const RgbaImage &image)
{
    if (image.isNull())
        return -1;
    double sum = 0;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4)
        sum += image.pixels[i + 1];
    // Averaging one channel over the whole picture evens out small conversion errors; green is
    // enough because the frames are grey.
    const double grey = sum / (image.pixels.size() / 4);
    // Limited range spreads 219 levels over 255, so one step of 5 becomes about 5.82 in RGB. Frame
    // 10 is read as about 58.2, and 58.2 / 5.82 gives 10. Rounding tolerates an error of nearly 3
    // grey levels.
    return static_cast<int>(std::lround(grey / (kCounterStep * 255.0 / 219.0)));
}

std::string testVideo(int width, int height)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The size is part of the cached name, so two sizes cannot share a file. Both sides must be
    // even, as libx264 requires for yuv420p.
    return TestMedia::cachedFfmpeg("gifmill_" + size + ".mp4",
                                   {"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=8:duration=1", "-c:v",
                                    "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-f", "mp4"});
}

std::string rotatedVideo()
{
    return TestMedia::cached("gifmill_rotated.mp4", [](const std::string &tmp) {
        // The rotation tag is stored when the stream is copied, not when it is encoded.
        const std::string plain = tmp + ".plain.mp4";
        // The copy runs only if the encode succeeded. Its format is given explicitly because the
        // cache's temporary name need not end in .mp4.
        const bool ok = ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=600x120:rate=8:duration=1", "-c:v", "libx264",
                                "-preset", "ultrafast", "-pix_fmt", "yuv420p"},
                               plain)
            && ffmpeg({"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90", "-f", "mp4"}, tmp);
        // The intermediate file goes away on failure too.
        std::remove(plain.c_str());
        return ok;
    });
}

std::string longVideo()
{
    // 16 s lies just above the 15 s limit at which a span is cut to 10 s.
    return TestMedia::cachedFfmpeg("gifmill_long.mp4",
                                   {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=4:duration=16", "-c:v", "libx264",
                                    "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-f", "mp4"});
}

std::string testImage(int width, int height, const std::string &extension)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    return TestMedia::cached("gifmill_" + size + "." + extension, [&](const std::string &tmp) {
        // The muxer picks the encoder from the extension; the cache hands a temporary name.
        const std::string named = tmp + "." + extension;
        const bool ok = ffmpeg(
            {"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=1", "-frames:v", "1", "-update", "1"}, named);
        std::error_code ec;
        // The error_code form reports a failed rename through the result instead of throwing out
        // of the cache callback.
        std::filesystem::rename(named, tmp, ec);
        return ok && !ec;
    });
}

RgbaImage ffmpegFrameAt(const std::string &video, double seconds, int width, int height)
{
    const std::string out = scratchFile("frame.rgba");
    RgbaImage image;
    if (ffmpeg({"-ss", std::to_string(seconds), "-i", video, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgba"},
               out)) {
        const std::string bytes = readAll(out);
        // Raw video has no header, so the byte count is the only sign that a whole frame of the
        // expected size arrived: 64x48 must give 12288 bytes. Anything else, such as no output for
        // a time past the end, leaves the picture null.
        if (bytes.size() == static_cast<std::size_t>(width) * height * 4) {
            image = RgbaImage(width, height);
            std::copy(bytes.begin(), bytes.end(), image.pixels.begin());
        }
    }
    std::remove(out.c_str());
    return image;
}

std::vector<std::string> ProcessResult::errLines() const
{
    // Empty lines are kept, and a last line without a newline still counts.
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

ProcessResult runProcess(const std::vector<std::string> &argv)
{
    TestMedia::Captured captured = TestMedia::runCapturing(argv);
    ProcessResult result;
    result.status = captured.status;
    result.out = std::move(captured.out);
    result.err = std::move(captured.err);
    return result;
}

GifInfo readGif(const std::string &path)
{
    GifInfo info;
    int error = 0;
    GifFileType *gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return info;
    // Closes the file on each return below, including the early ones for damaged data. It is
    // created after the null check, so it holds an open handle.
    struct Closer
    {
        GifFileType *gif;
        ~Closer()
        {
            int e = 0;
            DGifCloseFile(gif, &e);
        }
    } closer {gif};
    if (DGifSlurp(gif) != GIF_OK)
        return info;

    info.width = gif->SWidth;
    info.height = gif->SHeight;
    info.globalColorMap = gif->SColorMap != nullptr;
    // One canvas serves all frames, so a frame that covers only part of the screen keeps the
    // earlier pixels around it.
    RgbaImage canvas(gif->SWidth, gif->SHeight);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage &image = gif->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock &block = image.ExtensionBlocks[e];
            // The loop count sits in the block after the one naming the extension, so that block
            // must exist before it is read.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11
                && std::equal(block.Bytes, block.Bytes + 11, "NETSCAPE2.0") && e + 1 < image.ExtensionBlockCount) {
                const ExtensionBlock &data = image.ExtensionBlocks[e + 1];
                if (data.ByteCount == 3 && data.Bytes[0] == 1)
                    info.loopCount = data.Bytes[1] | (data.Bytes[2] << 8);
            }
        }
        // A frame without a graphics control block leaves these values as set here: delay 0 and no
        // transparent index.
        GraphicsControlBlock gcb {};
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        info.delays.push_back(gcb.DelayTime);

        const GifImageDesc &desc = image.ImageDesc;
        info.frameWidths.push_back(desc.Width);
        info.frameHeights.push_back(desc.Height);
        // A frame's own colour table takes precedence over the global one.
        const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map)
            return info;
        for (int y = 0; y < desc.Height; ++y) {
            for (int x = 0; x < desc.Width; ++x) {
                const int index = image.RasterBits[y * desc.Width + x];
                const int cx = desc.Left + x;
                const int cy = desc.Top + y;
                // Transparent pixels keep what earlier frames painted. This test comes before the
                // range check, so a transparent index may lie outside the colour table.
                if (index == gcb.TransparentColor || cx >= canvas.width || cy >= canvas.height)
                    continue;
                // An index beyond the table means damaged data. Returning here leaves ok false,
                // although frames already composed stay in the result.
                if (index >= map->ColorCount)
                    return info;
                std::uint8_t *px = canvas.row(cy) + cx * 4;
                px[0] = map->Colors[index].Red;
                px[1] = map->Colors[index].Green;
                px[2] = map->Colors[index].Blue;
                px[3] = 255;
            }
        }
        // Stores a copy, since the canvas goes on changing with the next frame.
        info.frames.push_back(canvas);
    }
    info.ok = true;
    return info;
}

double meanDifference(const RgbaImage &a, const RgbaImage &b)
{
    // 255 is the largest difference possible, so pictures that cannot be compared fail any check
    // for a small one.
    if (a.width != b.width || a.height != b.height || a.isNull())
        return 255;
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c]));
    return sum / (a.pixels.size() / 4 * 3);
}

double psnr(const RgbaImage &a, const RgbaImage &b)
{
    // Higher is better here, so pictures that cannot be compared get 0.
    if (a.width != b.width || a.height != b.height || a.isNull())
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c) {
            const double d = double(a.pixels[i + c]) - double(b.pixels[i + c]);
            sum += d * d;
        }
    const double mse = sum / (a.pixels.size() / 4 * 3);
    // Identical pictures would divide by zero, so they get 99. A difference of 1 in every channel
    // gives a mean square of 1 and about 48.1 dB.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

std::string ffprobeSummary(const std::string &path)
{
    // -count_frames makes ffprobe decode the stream and count, instead of relying on a number in
    // the header.
    const ProcessResult r = runProcess({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                        "-show_entries", "stream=width,height,nb_read_frames", "-of", "csv=p=0", path});
    if (r.status != 0)
        return {};
    int w = 0, h = 0, n = 0;
    // "500,100,4" becomes "500x100 4"; a field that is not a number gives the empty string.
    if (std::sscanf(r.out.c_str(), "%d,%d,%d", &w, &h, &n) != 3)
        return {};
    return std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(n);
}

std::vector<std::string> filesIn(const std::string &folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error_code a missing folder gives an empty list instead of an exception.
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so sorting is what makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string writeFile(const std::string &path, const std::string &contents)
{
    // Binary mode writes NUL bytes and line ends as given. An existing file is replaced, and the
    // path is returned so that the call can stand inside an argument list.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    return path;
}

std::string videoRequest(const std::string &path, const std::string &src, const std::string &start,
                         const std::string &duration, const std::string &delay, const std::string &dst)
{
    // Text goes in unescaped, so the paths must not contain characters special to XML, such as &
    // or <.
    std::string body = "<key>type</key><string>video</string><key>srcPath</key><string>" + src + "</string>";
    if (!start.empty())
        body += "<key>startTime</key>" + start;
    if (!duration.empty())
        body += "<key>duration</key>" + duration;
    if (!delay.empty())
        body += "<key>DelayTime</key>" + delay;
    body += "<key>dstPath</key><string>" + dst + "</string>";
    return writeFile(
        path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n");
}

std::string real(double v)
{
    // to_string prints six decimals, so 0.25 becomes <real>0.250000</real>.
    return "<real>" + std::to_string(v) + "</real>";
}

namespace {

// A binary property list of the given objects (their bytes, references already in them) with
// 4-byte offsets and references of refSize bytes; the first object is the top.
std::string binaryList(const std::vector<std::string> &objects, int refSize)
{
    std::string out = "bplist00";
    std::vector<std::uint32_t> offsets;
    for (const std::string &object : objects) {
        // The offset is taken before the object is appended; the first is 8, just after the
        // header.
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        out += object;
    }
    const std::uint64_t table = out.size();
    const auto bigEndian = [&out](std::uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    for (std::uint32_t offset : offsets)
        bigEndian(offset, 4);
    // The trailer must be exactly 32 bytes, because readers find it from the end of the file: six
    // zero bytes, two size bytes, then the object count, the top object's index and the table's
    // position at 8 bytes each.
    out.append(6, '\0');
    out.push_back(4);
    out.push_back(static_cast<char>(refSize));
    bigEndian(objects.size(), 8);
    bigEndian(0, 8);
    bigEndian(table, 8);
    return out;
}

// An array or dictionary marker with its count, then the references.
std::string container(unsigned char kind, const std::vector<std::uint32_t> &refs, int refSize, std::size_t count)
{
    std::string out;
    // Counts below 15 fit the marker's low four bits, so an array of two starts with 0xA2. Larger
    // ones set those bits to 15 and add a 4-byte integer, marked 0x12. The count is passed
    // separately because a dictionary has two references per entry.
    if (count < 15) {
        out.push_back(static_cast<char>(kind | count));
    } else {
        out.push_back(static_cast<char>(kind | 0x0f));
        out.push_back(0x12);
        for (int i = 3; i >= 0; --i)
            out.push_back(static_cast<char>((count >> (8 * i)) & 0xff));
    }
    for (std::uint32_t ref : refs) {
        for (int i = refSize - 1; i >= 0; --i)
            out.push_back(static_cast<char>((ref >> (8 * i)) & 0xff));
    }
    return out;
}

std::string ascii(const std::string &text)
{
    // The length shares the marker byte, so the text must be shorter than 15 characters: "photo"
    // starts with 0x55.
    return static_cast<char>(0x50 | text.size()) + text;
}

} // namespace

std::vector<std::pair<std::string, std::string>> craftedRequests()
{
    const auto xml
        = [](const std::string &body) { return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>"; };
    constexpr int deep = 200000;
    std::string deepXml;
    for (int i = 0; i < deep; ++i)
        deepXml += "<array>";
    for (int i = 0; i < deep; ++i)
        deepXml += "</array>";

    std::vector<std::string> deepObjects;
    // Object i holds object i + 1, and the empty array added after the loop ends the chain. The
    // indexes go beyond 65535, hence 4-byte references.
    for (std::uint32_t i = 0; i + 1 < deep; ++i)
        deepObjects.push_back(container(0xA0, {i + 1}, 4, 1));
    deepObjects.push_back(container(0xA0, {}, 4, 0));

    // Each array holds the next one twice: 60 levels expand to 2^60 values.
    std::vector<std::string> sharedObjects;
    for (std::uint32_t i = 0; i < 60; ++i)
        sharedObjects.push_back(container(0xA0, {i + 1, i + 1}, 1, 2));
    // The shared leaf at the bottom. With 61 objects in all, 1-byte references are enough.
    sharedObjects.push_back(ascii("x"));

    // The size is passed explicitly because a NUL would end a plain C string early; callers
    // subtract 1 to drop the literal's terminator.
    const auto text = [](const char *bytes, std::size_t size) { return std::string(bytes, size); };
    // The marker counts the NUL: 0x56 announces six characters, two before it and three after.
    static const char nulType[] = "\x56ph\0oto";
    static const char nulKey[] = "\x55ty\0pe";
    // The literal is split because "a" is a hex digit and would otherwise be read as part of the
    // \x53 escape.
    static const char nulPath[] = "\x53"
                                  "a\0b";
    static const char xmlNul[] = "<dict><key>type</key><string>ph\0oto</string></dict>";
    // A binary dictionary lists its key references first, then the values. In the path case {1, 3,
    // 2, 4} therefore pairs "type" with "photo" and "content" with the array at 4, whose one
    // element is the path at 5.
    return {
        {"XML nested 200,000 deep", xml(deepXml)},
        {"binary nested 200,000 deep", binaryList(deepObjects, 4)},
        {"binary arrays sharing children", binaryList(sharedObjects, 1)},
        {"binary type holding NUL",
         binaryList({container(0xD0, {1, 2}, 1, 1), ascii("type"), text(nulType, sizeof nulType - 1)}, 1)},
        {"binary key holding NUL",
         binaryList({container(0xD0, {1, 2}, 1, 1), text(nulKey, sizeof nulKey - 1), ascii("photo")}, 1)},
        {"binary path holding NUL",
         binaryList({container(0xD0, {1, 3, 2, 4}, 1, 2), ascii("type"), ascii("photo"), ascii("content"),
                     container(0xA0, {5}, 1, 1), text(nulPath, sizeof nulPath - 1)},
                    1)},
        {"XML string holding NUL", xml(text(xmlNul, sizeof xmlNul - 1))},
        {"XML string holding a NUL reference", xml("<dict><key>type</key><string>ph&#0;oto</string></dict>")},
    };
}

} // namespace GifMillTestMedia
