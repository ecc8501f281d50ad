/*
 * Builds a GIF file from a request, a list of image files or a span of a video, and reports the
 * outcome as a number. The photo and video paths only differ in how they collect frames; both end
 * in createGifWithImages, which checks the destination, encodes and writes through a StagedFile.
 * Pictures that cannot be read are skipped, so collecting fails only when no frame is left. The
 * methods are static and share no state.
 */
#include "GifMill.h"

#include "FrameGrabber.h"
#include "GifEncoder.h"
#include "GifRequest.h"
#include "StagedFile.h"
#include "StillImageReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

namespace {

// Longer spans are cut: a GIF of more than 15 s becomes one of 10 s.
constexpr double kLongestSpan = 15.0;
constexpr double kCutSpan = 10.0;

// A trailing slash counts as a folder even if nothing exists there. A path that stat cannot find
// is not a folder, which is the normal case for a new file.
bool namesFolder(const std::string &path)
{
    if (!path.empty() && path.back() == '/')
        return true;
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void GifMill::log(const std::string &message)
{
    std::string line = message;
    if (line.empty() || line.back() != '\n')
        line.push_back('\n');
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

std::int32_t GifMill::generateGIFWithProtocol(const std::string &requestPath)
{
    log("Running in generateGIFWithProtocol:" + requestPath);
    const std::optional<GifRequest> request = GifRequest::readFromFile(requestPath);
    // An unreadable request and one of an unknown type both fall through to the -1 below.
    if (request && request->type == GifRequest::kPhotoType)
        return generateGifFromPhoto(request->content, request->dstPath, request->delayTime);
    if (request && request->type == GifRequest::kVideoType)
        return generateGifFromVideo(request->srcPath, request->startTime, request->duration, request->delayTime,
                                    request->dstPath);
    log("Can't process the plist.");
    return -1;
}

std::int32_t GifMill::generateGIFFromPath(const std::string &srcPath, const std::string &destPath)
{
    log("Running in generateGIFFromPath from srcPath:" + srcPath + " destPath:" + destPath);
    // A duration of 0 stands for the rest of the video, and a delay of 0 for the default.
    return generateGifFromVideo(srcPath, 0, 0, 0, destPath);
}

std::int32_t GifMill::generateGifFromPhoto(const std::vector<std::string> &paths, const std::string &dstPath,
                                           double delayTime)
{
    std::vector<RgbaImage> images;
    images.reserve(paths.size());
    for (const std::string &path : paths) {
        // Files that cannot be read as pictures are left out.
        if (std::optional<RgbaImage> image = createCGImageRefFromFile(path))
            images.push_back(std::move(*image));
    }
    // Frames keep the order of the paths, and the first readable picture sets the canvas size.
    return createGifWithImages(std::move(images), dstPath, delayTime);
}

GifMill::Span GifMill::videoSpan(double startTime, double duration, double videoDuration)
{
    Span span;
    // The negated comparisons also catch NaN, which fails every comparison. The empty span
    // returned has no frames, so the video path ends with -1.
    if (!(videoDuration > 0) || !std::isfinite(videoDuration) || !(duration >= 0) || std::isnan(startTime))
        return span;
    span.start = std::max(0.0, startTime);
    // With start 5, duration 0 and a 12 s video this gives 12, which the next step trims to 7, or
    // 28 frames.
    span.duration = duration == 0 || duration > videoDuration ? videoDuration : duration;
    // A span never reaches past the end of the video.
    if (span.start + span.duration > videoDuration)
        span.duration = std::max(0.0, videoDuration - span.start);
    // Spans from 10 to 15 s stay whole: 14 s is kept, while 16 s becomes 10.
    if (span.duration > kLongestSpan)
        span.duration = kCutSpan;
    // The count is rounded down, so a span under a quarter of a second yields no frame.
    span.frameCount = static_cast<int>(span.duration * kFramesPerSecond);
    return span;
}

// Only the width decides: 1920x1080 becomes 640x360 and 800x600 becomes 400x300, while 400x2000
// keeps its size. Widths of exactly 1000 and 500 fall into the lower class.
void GifMill::frameSizeCap(int displayWidth, int displayHeight, double *capWidth, double *capHeight)
{
    double divisor = 1;
    if (displayWidth > 1000)
        divisor = 3;
    else if (displayWidth > 500)
        divisor = 2;
    *capWidth = displayWidth / divisor;
    *capHeight = displayHeight / divisor;
}

std::int32_t GifMill::generateGifFromVideo(const std::string &srcPath, double startTime, double duration,
                                           double delayTime, const std::string &dstPath)
{
    log("Running in generateGifFromVideo");
    FrameGrabber grabber;
    std::string error;
    if (!grabber.open(srcPath, &error)) {
        log("error:" + error);
        return -1;
    }

    const Span span = videoSpan(startTime, duration, grabber.duration());
    double capWidth = 0;
    double capHeight = 0;
    frameSizeCap(grabber.displayWidth(), grabber.displayHeight(), &capWidth, &capHeight);
    grabber.setMaximumSize(capWidth, capHeight);

    std::vector<RgbaImage> frames;
    frames.reserve(static_cast<std::size_t>(std::max(span.frameCount, 0)));
    if (span.frameCount > 0) {
        // Dividing by the rounded count spreads the frames over the whole span: 7.1 s gives 28
        // frames about 0.254 s apart, the last one step before the end. The times increase, so the
        // grabber can decode forward without seeking again.
        const double step = span.duration / span.frameCount;
        for (int i = 0; i < span.frameCount; ++i) {
            // Frames that cannot be grabbed are left out.
            if (std::optional<RgbaImage> frame = grabber.copyImageAt(span.start + step * i))
                frames.push_back(std::move(*frame));
        }
    }
    return createGifWithImages(std::move(frames), dstPath, delayTime);
}

std::optional<RgbaImage> GifMill::createCGImageRefFromFile(const std::string &path)
{
    return StillImageReader::decodeFile(path);
}

std::optional<RgbaImage> GifMill::createCGImageRefFromData(const std::vector<std::uint8_t> &data)
{
    return StillImageReader::decode(data);
}

int GifMill::delayCentiseconds(double delayTime)
{
    if (!(delayTime > 0))
        delayTime = kDefaultDelay;
    // The delay travels as a 32-bit float, as the request's readers have always taken it.
    const double hundredths = std::round(static_cast<double>(static_cast<float>(std::min(delayTime, 655.35))) * 100);
    return std::clamp(static_cast<int>(hundredths), 1, 65535);
}

// The cheap checks run before the encoding, and their order decides the code returned: an empty
// list gives -1 even if the destination is unusable too.
std::int32_t GifMill::createGifWithImages(std::vector<RgbaImage> images, const std::string &dstPath, double delayTime)
{
    images.erase(std::remove_if(images.begin(), images.end(), [](const RgbaImage &i) { return i.isNull(); }),
                 images.end());
    if (images.empty()) {
        log("the images count is 0!");
        return -1;
    }
    if (dstPath.empty() || namesFolder(dstPath)) {
        log("the url create failed.\n");
        return -2;
    }
    StagedFile file;
    if (!file.open(dstPath)) {
        log("the destination create failed.\n");
        return -3;
    }

    std::string error;
    const std::optional<std::vector<std::uint8_t>> bytes
        = GifEncoder::encode(std::move(images), delayCentiseconds(delayTime), &error);
    // Each step runs only if the one before succeeded, so commit is reached only after every byte
    // has been written.
    if (!bytes || !file.write(bytes->data(), bytes->size(), &error) || !file.commit(&error)) {
        log("Failed to finalize GIF destination: " + error);
        return -4;
    }
    return 0;
}
