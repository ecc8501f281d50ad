#include "FrameGrabber.h"

#include "DVDDisc.h"
#include "FFmpegSupport.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace FrameGrabber {

namespace {

constexpr int kMaxPacketsAfterSeek = 3000;

// How far before a picture's time a file is sought first when the seek came down after the key frame
// before it, doubled on each try up to the last value (beyond the longest groups of pictures encoders
// make, 10 s by default).
constexpr double kFirstSeekLead = 1.0;
constexpr double kLongestSeekLead = 32.0;

// Converts a decoded frame to an image of its display shape (pixel aspect applied), then turns it.
QImage toImage(const AVFrame *frame, AVRational sar, int rotation, const QSize &box)
{
    if (frame->width <= 0 || frame->height <= 0)
        return {};
    double aspect = double(frame->width) / frame->height;
    if (sar.num > 0 && sar.den > 0)
        aspect *= av_q2d(sar);
    const bool quarterTurn = rotation == 90 || rotation == 270;
    // Size of the picture once displayed and fitted into the box.
    const double displayAspect = quarterTurn ? 1.0 / aspect : aspect;
    int fitW = box.width();
    int fitH = int(std::lround(fitW / displayAspect));
    if (fitH > box.height()) {
        fitH = box.height();
        fitW = int(std::lround(fitH * displayAspect));
    }
    fitW = std::max(fitW, 1);
    fitH = std::max(fitH, 1);
    // Size to scale to before turning.
    const int scaleW = quarterTurn ? fitH : fitW;
    const int scaleH = quarterTurn ? fitW : fitH;

    FFmpeg::SwsPtr sws(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), scaleW, scaleH,
                                      AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!sws)
        return {};
    QImage image(scaleW, scaleH, QImage::Format_RGB888);
    uint8_t *dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride) <= 0)
        return {};
    if (rotation != 0)
        image = image.transformed(QTransform().rotate(rotation));
    return image;
}

struct Decoded
{
    FFmpeg::FramePtr frame;
    AVRational sar {0, 1};
};

// Reads packets of stream `index` and decodes until a frame at or past `target` (stream time base;
// AV_NOPTS_VALUE: the first frame). Returns the best frame found; firstTime (when given) gets the time
// of the first frame decoded (AV_NOPTS_VALUE: none or unknown). With fromKeyFrame the packets before
// the first key frame read are left out: after a seek into a group of pictures, some decoders (MPEG-2)
// would make pictures of them without their references.
FFmpeg::FramePtr decodeFrom(AVFormatContext *ctx, int index, AVCodecContext *codec, int64_t target,
                            const FFmpeg::Interrupt &interrupt, int64_t *firstTime = nullptr, bool fromKeyFrame = false)
{
    if (firstTime)
        *firstTime = AV_NOPTS_VALUE;
    FFmpeg::PacketPtr packet(av_packet_alloc());
    FFmpeg::FramePtr frame(av_frame_alloc());
    FFmpeg::FramePtr best;
    if (!packet || !frame)
        return {};
    int packets = 0;
    bool draining = false;
    while (!interrupt.fired()) {
        if (!draining) {
            const int rc = av_read_frame(ctx, packet.get());
            if (rc < 0) {
                draining = true;
                avcodec_send_packet(codec, nullptr);
            } else {
                if (packet->stream_index == index) {
                    ++packets;
                    fromKeyFrame = fromKeyFrame && !(packet->flags & AV_PKT_FLAG_KEY);
                    if (!fromKeyFrame)
                        avcodec_send_packet(codec, packet.get());
                }
                av_packet_unref(packet.get());
            }
        }
        for (;;) {
            const int rc = avcodec_receive_frame(codec, frame.get());
            if (rc == AVERROR(EAGAIN))
                break;
            if (rc < 0)
                return best;
            const int64_t pts = frame->best_effort_timestamp;
            if (firstTime && !best)
                *firstTime = pts;
            best.reset(av_frame_clone(frame.get()));
            av_frame_unref(frame.get());
            if (target == AV_NOPTS_VALUE || pts == AV_NOPTS_VALUE || pts >= target)
                return best;
        }
        if (draining || packets > kMaxPacketsAfterSeek)
            break;
    }
    return best;
}

FFmpeg::CodecPtr openDecoder(const AVStream *st)
{
    const AVCodec *decoder = avcodec_find_decoder(st->codecpar->codec_id);
    if (!decoder)
        return {};
    FFmpeg::CodecPtr codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), st->codecpar) < 0)
        return {};
    codec->thread_count = 2;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return {};
    return codec;
}

QImage coverPicture(AVFormatContext *ctx, const QSize &size)
{
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *st = ctx->streams[i];
        if (!(st->disposition & AV_DISPOSITION_ATTACHED_PIC) || st->attached_pic.size <= 0)
            continue;
        QImage picture;
        if (picture.loadFromData(st->attached_pic.data, int(st->attached_pic.size)))
            return fitInto(picture, size);
        auto codec = openDecoder(st);
        if (!codec || avcodec_send_packet(codec.get(), &st->attached_pic) < 0)
            continue;
        avcodec_send_packet(codec.get(), nullptr);
        FFmpeg::FramePtr frame(av_frame_alloc());
        if (frame && avcodec_receive_frame(codec.get(), frame.get()) == 0)
            return fitInto(toImage(frame.get(), st->sample_aspect_ratio, 0, size), size);
    }
    return {};
}

} // namespace

double defaultTime(double length)
{
    if (!std::isfinite(length) || length <= 0)
        return 0;
    return std::min(length / 3.0, 10.0);
}

QImage fitInto(const QImage &picture, const QSize &size)
{
    if (picture.isNull() || size.isEmpty())
        return {};
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    // A picture that already fits and touches two sides of the box is used as it is.
    const bool fits = picture.width() <= size.width() && picture.height() <= size.height();
    const bool touches = picture.width() == size.width() || picture.height() == size.height();
    const QImage scaled
        = fits && touches ? picture : picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.drawImage(QPoint((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2), scaled);
    painter.end();
    return canvas;
}

QImage grabFile(const QString &path, double time, const QSize &size, const MediaProbe::Limits &limits)
{
    FFmpeg::Interrupt interrupt(limits);
    auto ctx = FFmpeg::openInput(path, interrupt);
    if (!FFmpeg::findStreams(ctx, path, interrupt) || interrupt.fired())
        return {};

    const int index = FFmpeg::pictureStream(*ctx);
    if (index < 0)
        return coverPicture(ctx.get(), size);

    AVStream *st = ctx->streams[index];
    auto codec = openDecoder(st);
    if (!codec)
        return {};
    const double length = ctx->duration > 0 ? double(ctx->duration) / AV_TIME_BASE : 0.0;
    if (time < 0)
        time = defaultTime(length);
    int64_t target = AV_NOPTS_VALUE;
    FFmpeg::FramePtr frame;
    if (time > 0) {
        const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        target = start + av_rescale_q(int64_t(time * AV_TIME_BASE), AV_TIME_BASE_Q, st->time_base);
        // A container without an index (a transport or program stream) is sought by guessing from its
        // timestamps: the seek lands on a packet near the time, and the decoder drops every picture up
        // to the next key frame, seconds later with long groups of pictures (or none in the last
        // group). A first picture after the time, or none, says so; the seek then goes further back
        // until the key frame before the time is read.
        double lead = 0;
        for (;;) {
            const int64_t at = target - av_rescale_q(int64_t(lead * AV_TIME_BASE), AV_TIME_BASE_Q, st->time_base);
            if (lead > 0 && at <= start) {
                frame.reset(); // read from the start below
                break;
            }
            if (av_seek_frame(ctx.get(), index, at, AVSEEK_FLAG_BACKWARD) < 0)
                av_seek_frame(ctx.get(), index, 0, AVSEEK_FLAG_BACKWARD);
            avcodec_flush_buffers(codec.get());
            int64_t first = AV_NOPTS_VALUE;
            frame = decodeFrom(ctx.get(), index, codec.get(), target, interrupt, &first, true);
            const bool late = !frame || (first != AV_NOPTS_VALUE && first > target);
            if (!late || lead >= kLongestSeekLead || interrupt.fired())
                break;
            lead = lead > 0 ? lead * 2 : kFirstSeekLead;
        }
    } else {
        frame = decodeFrom(ctx.get(), index, codec.get(), target, interrupt);
    }
    if (!frame && target != AV_NOPTS_VALUE && !interrupt.fired()) {
        // Without an index (MPEG-TS, raw streams) the seek may land after the only key frame: decode
        // from the start instead. The first byte is the start: a seek to the start time can still land
        // past the key frame when B-frames put its presentation time after the first one.
        const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        const bool byteSeek
            = !(ctx->iformat->flags & AVFMT_NO_BYTE_SEEK) && av_seek_frame(ctx.get(), -1, 0, AVSEEK_FLAG_BYTE) >= 0;
        if (!byteSeek)
            av_seek_frame(ctx.get(), index, start, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec.get());
        frame = decodeFrom(ctx.get(), index, codec.get(), target, interrupt);
    }
    if (!frame)
        return {};
    AVRational sar = frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : st->sample_aspect_ratio;
    return fitInto(toImage(frame.get(), sar, FFmpeg::streamRotation(st), size), size);
}

QImage grabDVD(const QString &dvdPath, int titleNumber, double time, const QSize &size,
               const MediaProbe::Limits &limits)
{
    FFmpeg::initialise();
    auto disc = DVDDisc::open(dvdPath);
    if (!disc)
        return {};
    const DVDDisc::Title *title = titleNumber > 0 ? disc->title(titleNumber) : nullptr;
    if (!title) {
        // The default: the longest title.
        for (const auto &t : disc->titles()) {
            if (!title || t.length > title->length)
                title = &t;
        }
    }
    if (!title)
        return {};
    FFmpeg::Interrupt interrupt(limits);
    DVDDisc::TitleStream stream(*disc, *title, interrupt);
    auto ctx = DVDDisc::openTitle(stream, interrupt);
    if (!ctx)
        return {};
    ctx->probesize = 2 * 1024 * 1024;
    avformat_find_stream_info(ctx.get(), nullptr);
    int index = -1;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        if (ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            index = int(i);
            break;
        }
    }
    if (index < 0)
        return {};
    AVStream *st = ctx->streams[index];
    auto codec = openDecoder(st);
    if (!codec)
        return {};
    if (time < 0)
        time = defaultTime(title->length);
    if (time > 0 && title->length > 0) {
        // MPEG program streams seek by bytes; the title's data is spread evenly enough over its time.
        const double fraction = std::clamp(time / title->length, 0.0, 0.98);
        const int64_t position = int64_t(fraction * double(stream.size())) / 2048 * 2048;
        av_seek_frame(ctx.get(), -1, position, AVSEEK_FLAG_BYTE);
        avcodec_flush_buffers(codec.get());
    }
    auto frame = decodeFrom(ctx.get(), index, codec.get(), AV_NOPTS_VALUE, interrupt);
    if (!frame)
        return {};
    // The disc's picture shape: 4:3 or 16:9 over the stored size.
    AVRational sar = frame->sample_aspect_ratio;
    if (sar.num <= 0) {
        const int dar = title->wide ? 16 : 4;
        const int darDen = title->wide ? 9 : 3;
        av_reduce(&sar.num, &sar.den, int64_t(dar) * frame->height, int64_t(darDen) * frame->width, 1 << 16);
    }
    return fitInto(toImage(frame.get(), sar, 0, size), size);
}

} // namespace FrameGrabber
