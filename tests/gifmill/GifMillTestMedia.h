#pragma once

#include "RgbaImage.h"

#include <string>
#include <utility>
#include <vector>

// Media and readers shared by the gifmill tests. Videos are generated once per build tree.
namespace GifMillTestMedia {

// 4 s, 64x48, 10 fps, key frame every 8 frames with B-frames. Frame n is a flat grey whose level
// tells n back (see frameIndexOf).
std::string counterVideo();
// The frame number a picture of counterVideo() shows.
int frameIndexOf(const RgbaImage &image);

// 1 s of testsrc2, 8 fps, of the given size.
std::string testVideo(int width, int height);
// 1 s, stored 600x120, displayed turned a quarter clockwise (120x600).
std::string rotatedVideo();
// 16 s, 64x48, 4 fps.
std::string longVideo();
// One picture (png, jpg, bmp...) of testsrc2 at the given size.
std::string testImage(int width, int height, const std::string &extension);

// The displayed pictures of a video frame as ffmpeg renders it (rotation applied), RGBA.
RgbaImage ffmpegFrameAt(const std::string &video, double seconds, int width, int height);

// Runs a program; stdout and stderr are captured. status is the exit status, or -1.
struct ProcessResult
{
    int status = -1;
    std::string out;
    std::string err;
    std::vector<std::string> errLines() const;
};
ProcessResult runProcess(const std::vector<std::string> &argv);

// A GIF read back with giflib, frames composed as a viewer shows them.
struct GifInfo
{
    bool ok = false;
    int width = 0;
    int height = 0;
    bool globalColorMap = false;
    int loopCount = -1; // -1: no loop extension
    std::vector<int> delays;
    std::vector<RgbaImage> frames;
    std::vector<int> frameWidths; // stored rectangle of each frame
    std::vector<int> frameHeights;
};
GifInfo readGif(const std::string &path);

// Mean absolute difference per channel (RGB) of two pictures of the same size; 255 otherwise.
double meanDifference(const RgbaImage &a, const RgbaImage &b);
double psnr(const RgbaImage &a, const RgbaImage &b);

// ffprobe's view: "WIDTHxHEIGHT FRAMES" of the first video stream, or "" when ffprobe fails.
std::string ffprobeSummary(const std::string &path);

// Files in a folder (names only, sorted), hidden ones included.
std::vector<std::string> filesIn(const std::string &folder);

std::string writeFile(const std::string &path, const std::string &contents);

// Writes a "video" request by hand, so a value can carry any type (a fractional start, a string);
// start, duration and delay are property-list values ("<real>2.5</real>") or empty to leave the key out.
std::string videoRequest(const std::string &path, const std::string &src, const std::string &start,
                         const std::string &duration, const std::string &delay, const std::string &dst);
// "<real>v</real>"
std::string real(double v);

// Request files crafted to break a property-list reader (each with what it is): nesting 200,000
// deep, arrays sharing children, NUL characters in strings, keys and paths.
std::vector<std::pair<std::string, std::string>> craftedRequests();

} // namespace GifMillTestMedia
