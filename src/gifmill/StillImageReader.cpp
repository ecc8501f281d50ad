/*
 * Decodes the first picture of an in-memory image through FFmpeg. MemoryReader feeds the bytes to
 * libavformat, the chosen stream is accepted if its codec is on the still-image list, and packets
 * go to the decoder until a frame comes out, which FrameConverter turns into an RgbaImage. The
 * format context reads through the I/O context and the reader, so both must outlive it; the
 * declaration order in decode ensures this.
 */
#include "StillImageReader.h"

#include "FfmpegHandles.h"
#include "FrameConverter.h"
#include "RegularFile.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/mem.h>
}

namespace {

// This is 268,435,456 pixels, which take 1 GiB as RGBA.
constexpr std::int64_t kMaxPixels = 16384LL * 16384LL;
constexpr int kIoBufferSize = 64 * 1024;

// Opening succeeds for video containers too, so the codec makes the decision. JPEG files appear
// here as MJPEG.
bool isStillImageCodec(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_PNG:
    case AV_CODEC_ID_APNG:
    case AV_CODEC_ID_MJPEG:
    case AV_CODEC_ID_JPEGLS:
    case AV_CODEC_ID_JPEG2000:
    case AV_CODEC_ID_BMP:
    case AV_CODEC_ID_TIFF:
    case AV_CODEC_ID_GIF:
    case AV_CODEC_ID_PSD:
    case AV_CODEC_ID_WEBP:
    case AV_CODEC_ID_PPM:
    case AV_CODEC_ID_PGM:
    case AV_CODEC_ID_PBM:
    case AV_CODEC_ID_PAM:
    case AV_CODEC_ID_TARGA:
    case AV_CODEC_ID_SGI:
    case AV_CODEC_ID_QOI:
        return true;
    default:
        return false;
    }
}

struct MemoryReader
{
    const std::vector<std::uint8_t> *data;
    std::size_t position = 0;

    static int read(void *opaque, std::uint8_t *buffer, int size)
    {
        auto *self = static_cast<MemoryReader *>(opaque);
        const std::size_t left = self->data->size() - self->position;
        // FFmpeg expects the end of data to be reported as AVERROR_EOF and not as a count of zero.
        if (left == 0)
            return AVERROR_EOF;
        const std::size_t n = std::min(left, static_cast<std::size_t>(std::max(size, 0)));
        std::memcpy(buffer, self->data->data() + self->position, n);
        self->position += n;
        return static_cast<int>(n);
    }

    static std::int64_t seek(void *opaque, std::int64_t offset, int whence)
    {
        auto *self = static_cast<MemoryReader *>(opaque);
        const auto size = static_cast<std::int64_t>(self->data->size());
        std::int64_t base = 0;
        // AVSEEK_FORCE is a flag that may be combined with the seek mode, so it is masked off
        // before comparing.
        switch (whence & ~AVSEEK_FORCE) {
        // Asks for the total size, and the position stays where it is.
        case AVSEEK_SIZE:
            return size;
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = static_cast<std::int64_t>(self->position);
            break;
        case SEEK_END:
            base = size;
            break;
        default:
            return AVERROR(EINVAL);
        }
        // Bounding the offset first keeps the addition below from overflowing. With 100 bytes and
        // position 40, an offset of -50 passes here but gives -10 and is refused, while 60 gives
        // 100, the end, and is allowed.
        if (offset > size || offset < -size)
            return AVERROR(EINVAL);
        const std::int64_t target = base + offset;
        if (target < 0 || target > size)
            return AVERROR(EINVAL);
        self->position = static_cast<std::size_t>(target);
        return target;
    }
};

struct IoContextDeleter
{
    // avio_context_free does not release the buffer, so that goes first. It is taken from the
    // context because libavformat may have replaced the one allocated in decode.
    void operator()(AVIOContext *io) const
    {
        if (io)
            av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

} // namespace

std::optional<RgbaImage> StillImageReader::decode(const std::vector<std::uint8_t> &data)
{
    if (data.empty())
        return std::nullopt;

    MemoryReader reader {&data};
    // The buffer must come from av_malloc, since libavformat may free or reallocate it.
    auto *ioBuffer = static_cast<unsigned char *>(av_malloc(kIoBufferSize));
    if (!ioBuffer)
        return std::nullopt;
    std::unique_ptr<AVIOContext, IoContextDeleter> io(
        avio_alloc_context(ioBuffer, kIoBufferSize, 0, &reader, &MemoryReader::read, nullptr, &MemoryReader::seek));
    if (!io) {
        // Without a context there is no deleter to release the buffer, so it is freed here.
        av_free(ioBuffer);
        return std::nullopt;
    }

    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return std::nullopt;
    raw->pb = io.get();
    // Tells libavformat that the I/O context belongs to the caller, so closing the input leaves it
    // for the deleter of io.
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // avformat_open_input frees the context itself on failure.
    if (avformat_open_input(&raw, nullptr, nullptr, nullptr) < 0)
        return std::nullopt;
    FormatContextPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return std::nullopt;

    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return std::nullopt;
    const AVCodecParameters *par = format->streams[index]->codecpar;
    if (!isStillImageCodec(par->codec_id))
        return std::nullopt;
    const AVCodec *codec = avcodec_find_decoder(par->codec_id);
    if (!codec)
        return std::nullopt;
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), par) < 0)
        return std::nullopt;
    // Set before the decoder is opened, so the limit is in force for the first picture it decodes.
    decoder->max_pixels = kMaxPixels;
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return std::nullopt;

    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame)
        return std::nullopt;

    // When the input ends, a null packet makes the decoder release frames it still holds. If it
    // has none even then, there is no picture and the loop ends in failure.
    bool draining = false;
    for (;;) {
        int rc = avcodec_receive_frame(decoder.get(), frame.get());
        if (rc == 0)
            break;
        if (rc != AVERROR(EAGAIN) || draining)
            return std::nullopt;
        rc = av_read_frame(format.get(), packet.get());
        if (rc < 0) {
            draining = true;
            avcodec_send_packet(decoder.get(), nullptr);
            continue;
        }
        if (packet->stream_index == index)
            rc = avcodec_send_packet(decoder.get(), packet.get());
        // The packet is reused for the next read, so its data is released each time, including for
        // packets of other streams.
        av_packet_unref(packet.get());
        if (rc < 0 && rc != AVERROR(EAGAIN))
            return std::nullopt;
    }

    FrameConverter converter;
    return converter.convert(*frame, frame->width, frame->height);
}

std::optional<RgbaImage> StillImageReader::decodeFile(const std::string &path)
{
    const std::optional<std::vector<std::uint8_t>> data = RegularFile::readAll(path, kMaxFileBytes);
    if (!data)
        return std::nullopt;
    return decode(*data);
}
