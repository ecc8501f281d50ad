#pragma once

#include <QString>

#include <cstdint>

// What the prober found about one picture stream: the display size (after the stream's rotation),
// the coded size (what a stream copy keeps), the frame rate and the pixel shape.
struct ZQVideoSrcInfo
{
    int width = 0; // display width in pixels, rotation applied
    int height = 0; // display height in pixels, rotation applied
    int codedWidth = 0; // width as stored in the stream
    int codedHeight = 0; // height as stored in the stream
    double frameRate = 0; // the average rate
    // Pictures come at a rate that changes (a phone's recording slowing down in the dark): the
    // average rate is then no picture's rate, and only the pictures' own times tell where each lies.
    bool variableRate = false;
    int sarNum = 1; // sample (pixel) aspect ratio
    int sarDen = 1;
    int rotation = 0; // clockwise degrees the picture must be turned for display: 0, 90, 180 or 270
    QString pixelFormat;
    // Spherical video: 360 or 180 for an equirectangular picture, 0 for a flat one; and the stereo
    // layout of the picture, 0 none, 1 left-right, 2 top-bottom.
    int sphericalDegrees = 0;
    int stereoLayout = 0;

    // Display aspect ratio (width x pixel aspect / height); 0 without a height.
    double displayAspectRatio() const
    {
        if (height <= 0 || sarDen <= 0)
            return 0;
        const double sar = sarNum > 0 ? double(sarNum) / sarDen : 1.0;
        return width * sar / height;
    }
};

struct ZQAudioInfo
{
    int sampleRate = 0; // Hz
    int channels = 0;
    int bitsPerSample = 0; // 0 for compressed audio
    QString channelLayout; // "stereo", "5.1" ...
};

// One stream of a program. `ID` identifies the stream within its file the way the container does
// (track id, PID, MPEG-PS start code); it is what the probe record's selected-stream fields and the
// conversion engine use. `index` is the stream's position in the file as FFmpeg numbers it.
struct ZQStreamInfo
{
    enum class Kind { Video, Audio, Subtitle };

    Kind kind = Kind::Video;
    int ID = -1;
    int index = -1;
    std::uint32_t fourCC = 0; // see FourCC.h
    std::int64_t bitRate = 0; // bits per second, 0 when unknown
    QString codecName; // short codec name ("h264", "aac", "subrip")
    QString streamName; // the stream's own title, when the file gives one
    QString languageDesc; // language code as stored ("eng", "fre", "en"); empty when unknown
    QString streamDescription; // one line for menus: "1: English - AAC 2ch"
    double duration = 0; // seconds, 0 when unknown
    // Seconds from the file's earliest timestamp to the stream's first one: a sound or subtitle that
    // starts before the picture puts the picture this far in (the file's time line starts at its first
    // picture, see ZQMediaFileInfo::startTime and leadIn).
    double startOffset = 0;
    // The container stores pictures or sound ahead of the stream's start that its edit list hides (an
    // MP4 cut by a stream copy between key frames keeps the key frame before the cut): a copy into a
    // container without edit lists would show them.
    bool hiddenHead = false;
    bool isDefault = false; // the container marks it as the default of its kind
    ZQVideoSrcInfo videoSrcInfo; // video streams only
    ZQAudioInfo audioInfo; // audio streams only
};
