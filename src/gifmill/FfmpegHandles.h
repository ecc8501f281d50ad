/*
 * Ties FFmpeg's C objects to unique_ptr, so an early return or a reset releases them, and turns
 * FFmpeg's error codes into text.
 */
#pragma once

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

// Owning handles for the FFmpeg objects gifmill uses, freed by their own release functions.
struct FormatContextDeleter
{
    // The release function wants the pointer's address and nulls it; here that only touches the
    // parameter.
    void operator()(AVFormatContext *ctx) const { avformat_close_input(&ctx); }
};
struct CodecContextDeleter
{
    void operator()(AVCodecContext *ctx) const { avcodec_free_context(&ctx); }
};
struct PacketDeleter
{
    void operator()(AVPacket *pkt) const { av_packet_free(&pkt); }
};
struct FrameDeleter
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

inline std::string ffmpegErrorText(int code)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    // Even for an unknown code this writes a generic message, so the result can go unchecked.
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}
