#pragma once

#include "RgbaImage.h"

#include <memory>
#include <optional>
#include <string>

// Grabs pictures of a video file at given times. Each picture is the frame shown at that time
// (exact, not the nearest key frame), turned as the stream asks to be displayed, and fitted into
// the maximum size keeping its shape. Asking for increasing times decodes forward without seeking
// again, so a span of a video costs one pass over it.
//
// Not thread-safe: one grabber per thread.
class FrameGrabber
{
public:
    FrameGrabber();
    ~FrameGrabber();
    FrameGrabber(const FrameGrabber &) = delete;
    FrameGrabber &operator=(const FrameGrabber &) = delete;

    // Opens a local file (never a URL) and its best video stream. On failure returns false and
    // fills error with a short description.
    bool open(const std::string &path, std::string *error = nullptr);
    bool isOpen() const;

    // Length of the video in seconds (0 when unknown).
    double duration() const;
    // Size of a picture as displayed: pixel aspect ratio and rotation applied.
    int displayWidth() const;
    int displayHeight() const;

    // Pictures are fitted into this box (0 x 0, the default, means the displayed size).
    void setMaximumSize(double width, double height);
    // The size copyImageAt returns, from the displayed size and the maximum size.
    int outputWidth() const;
    int outputHeight() const;

    // The picture shown at the given time in seconds from the start of the video; nullopt when
    // there is none (past the frames the file holds, or undecodable).
    std::optional<RgbaImage> copyImageAt(double seconds);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    double m_maxWidth = 0;
    double m_maxHeight = 0;
};
