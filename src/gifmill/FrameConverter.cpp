/*
 * Converts one decoded frame to RGBA in two passes: swscale changes colours and size in the stored
 * orientation, then a per-pixel copy turns the result if the orientation asks for it. The scaler
 * context stays in m_sws from one call to the next, so calls on one converter must not overlap.
 */
#include "FrameConverter.h"

#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// The YUVJ formats have the layout of their plain YUV twins and differ only in implying full
// range. The flag is only ever raised here, so for other formats the caller's value from
// color_range stands.
AVPixelFormat withoutDeprecatedJpegRange(AVPixelFormat fmt, bool *fullRange)
{
    switch (fmt) {
    case AV_PIX_FMT_YUVJ420P:
        *fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        *fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        *fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        *fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        *fullRange = true;
        return AV_PIX_FMT_YUV411P;
    default:
        return fmt;
    }
}

int swsColorspace(const AVFrame &frame)
{
    switch (frame.colorspace) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    default:
        // Untagged: what players assume, BT.709 for HD and BT.601 below.
        return frame.height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

// dst must already have the displayed size, with width and height swapped when transposing,
// because the flips mirror within dst. With a 4 x 2 source, transpose and flipX, pixel (3, 0)
// first becomes (0, 3), then (1, 3) in the 2 x 4 result.
void orientInto(const RgbaImage &src, RgbaImage &dst, DisplayOrientation o)
{
    for (int y = 0; y < src.height; ++y) {
        const std::uint8_t *in = src.row(y);
        for (int x = 0; x < src.width; ++x) {
            int dx = o.transpose ? y : x;
            int dy = o.transpose ? x : y;
            if (o.flipX)
                dx = dst.width - 1 - dx;
            if (o.flipY)
                dy = dst.height - 1 - dy;
            std::memcpy(dst.row(dy) + static_cast<std::size_t>(dx) * 4, in + static_cast<std::size_t>(x) * 4, 4);
        }
    }
}

} // namespace

void FrameConverter::SwsDeleter::operator()(SwsContext *ctx) const
{
    sws_freeContext(ctx);
}

FrameConverter::FrameConverter() = default;
FrameConverter::~FrameConverter() = default;

std::optional<RgbaImage> FrameConverter::convert(const AVFrame &frame, int outWidth, int outHeight,
                                                 DisplayOrientation orientation)
{
    if (frame.width <= 0 || frame.height <= 0 || outWidth <= 0 || outHeight <= 0 || frame.format < 0)
        return std::nullopt;

    // Scale in the stored orientation, then turn: the scaler works on the smaller picture.
    const int scaledW = orientation.transpose ? outHeight : outWidth;
    const int scaledH = orientation.transpose ? outWidth : outHeight;

    bool fullRange = frame.color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat srcFormat = withoutDeprecatedJpegRange(static_cast<AVPixelFormat>(frame.format), &fullRange);
    // The call reuses the old context if the parameters match and frees it otherwise, so m_sws
    // must give up ownership first or it could be freed twice.
    SwsContext *ctx
        = sws_getCachedContext(m_sws.release(), frame.width, frame.height, srcFormat, scaledW, scaledH, AV_PIX_FMT_RGBA,
                               SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    m_sws.reset(ctx);
    if (!ctx)
        return std::nullopt;

    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(srcFormat);
    // RGB sources have no YUV matrix to choose. For the rest this is set on each call, since a
    // reused context may meet a frame with other colour tags. Output is full range; brightness 0
    // and 1 << 16 (1.0 in 16.16) leave the picture unadjusted.
    if (desc && !(desc->flags & AV_PIX_FMT_FLAG_RGB)) {
        const int *coefficients = sws_getCoefficients(swsColorspace(frame));
        sws_setColorspaceDetails(ctx, coefficients, fullRange ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                                 1 << 16, 1 << 16);
    }

    RgbaImage scaled(scaledW, scaledH);
    std::uint8_t *dstData[4] = {scaled.pixels.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {static_cast<int>(scaled.stride()), 0, 0, 0};
    const int rows = sws_scale(ctx, frame.data, frame.linesize, 0, frame.height, dstData, dstStride);
    // Fewer rows, or a negative error code, would mean an incomplete picture.
    if (rows != scaledH)
        return std::nullopt;

    if (orientation.isIdentity())
        return scaled;
    RgbaImage turned(outWidth, outHeight);
    orientInto(scaled, turned, orientation);
    return turned;
}
