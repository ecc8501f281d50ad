#pragma once

#include "DisplayOrientation.h"
#include "RgbaImage.h"

#include <memory>
#include <optional>

struct AVFrame;
struct SwsContext;

// Turns decoded FFmpeg frames into RGBA pictures of a chosen displayed size: colour conversion
// honouring the frame's matrix and range, scaling, then the display orientation. Keeps its scaler
// between calls, so converting a run of frames of one stream costs one set-up.
class FrameConverter
{
public:
    FrameConverter();
    ~FrameConverter();
    FrameConverter(const FrameConverter &) = delete;
    FrameConverter &operator=(const FrameConverter &) = delete;

    // outWidth x outHeight is the displayed size (after the orientation is applied).
    std::optional<RgbaImage> convert(const AVFrame &frame, int outWidth, int outHeight,
                                     DisplayOrientation orientation = {});

private:
    struct SwsDeleter
    {
        void operator()(SwsContext *ctx) const;
    };
    std::unique_ptr<SwsContext, SwsDeleter> m_sws;
};
