#pragma once

#include "RgbaImage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Builds one animated GIF, from image files or from a span of a video. Every method returns 0 on
// success and a negative result on failure, after writing its message to standard error.
//
// Results of the writer: -1 no frame at all, -2 the destination path cannot name a file, -3 the
// destination cannot be created, -4 writing or finishing the file failed. The request and video
// paths also return -1 for a request or a video they cannot read.
class GifMill
{
public:
    // Frames a second taken from a video.
    static constexpr int kFramesPerSecond = 4;
    // Delay used when none (or 0) is given, in seconds.
    static constexpr double kDefaultDelay = 0.3;

    // Reads the request property list and runs the path of its "type".
    static std::int32_t generateGIFWithProtocol(const std::string &requestPath);
    // The whole video (cut to 10 s when longer than 15 s) with the default delay.
    static std::int32_t generateGIFFromPath(const std::string &srcPath, const std::string &destPath);
    static std::int32_t generateGifFromPhoto(const std::vector<std::string> &paths, const std::string &dstPath,
                                             double delayTime);
    static std::int32_t generateGifFromVideo(const std::string &srcPath, double startTime, double duration,
                                             double delayTime, const std::string &dstPath);

    // The first picture of an image file, or nullopt (unreadable, not an image, empty path).
    static std::optional<RgbaImage> createCGImageRefFromFile(const std::string &path);
    static std::optional<RgbaImage> createCGImageRefFromData(const std::vector<std::uint8_t> &data);

    // Writes the GIF: all frames share one colour map, loop forever, and show for delayTime seconds
    // each (0 or less: 0.3 s). Nothing is left at dstPath unless the whole file was written.
    static std::int32_t createGifWithImages(std::vector<RgbaImage> images, const std::string &dstPath,
                                            double delayTime);

    // The video span actually used for a request: the start clamped to 0, a duration of 0 or one
    // past the end of the video reaching to its end, and a span over 15 s cut to 10 s.
    struct Span
    {
        double start = 0;
        double duration = 0;
        int frameCount = 0;
    };
    static Span videoSpan(double startTime, double duration, double videoDuration);

    // Frames of a video are grabbed to fit this box, from the displayed (rotated) size.
    static void frameSizeCap(int displayWidth, int displayHeight, double *capWidth, double *capHeight);

    // Delay in seconds to the GIF's centiseconds.
    static int delayCentiseconds(double delayTime);

    // One message line on standard error.
    static void log(const std::string &message);
};
