/*
 * Counts how many packets of each requested subtitle stream decode to a subpicture and how many do
 * not. The requests share one time limit, and each opens its file anew and decodes it to the end;
 * the results are then searched by path and stream.
 */
#include "SubpictureTally.h"

#include "FFmpegSupport.h"

#include <chrono>

namespace {

SubpictureTally::Found tally(const SubpictureTally::Request &r, const MediaProbe::Limits &limits)
{
    SubpictureTally::Found found {r.path, r.streamIndex};
    FFmpeg::Interrupt interrupt(limits);
    const FFmpeg::InputPtr format = FFmpeg::openInput(r.path, interrupt);
    // A program stream names its streams as their first packets pass.
    if (!format || ((format->ctx_flags & AVFMTCTX_NOHEADER) && avformat_find_stream_info(format.get(), nullptr) < 0)
        || r.streamIndex < 0 || unsigned(r.streamIndex) >= format->nb_streams)
        return found;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == r.streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVStream *stream = format->streams[r.streamIndex];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    const FFmpeg::CodecPtr decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    const FFmpeg::PacketPtr packet(av_packet_alloc());
    if (!decoder || !packet || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return found;
    decoder->pkt_timebase = stream->time_base;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return found;
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == r.streamIndex && packet->size > 0) {
            AVSubtitle subtitle {};
            int got = 0;
            // A packet that decodes without error but yields no subpicture counts as damaged too:
            // three packets, one leaving got at 0, give drawable 2 and damaged 1.
            if (avcodec_decode_subtitle2(decoder.get(), &subtitle, &got, packet.get()) >= 0 && got) {
                ++found.drawable;
                avsubtitle_free(&subtitle);
            } else {
                ++found.damaged;
            }
        }
        av_packet_unref(packet.get());
    }
    // Reading stops alike at the file's end and on an interrupt; after an interrupt the counts are
    // partial, so read stays false.
    found.read = !interrupt.fired();
    return found;
}

} // namespace

QList<SubpictureTally::Found> SubpictureTally::count(const QList<Request> &requests,
                                                     std::shared_ptr<const std::atomic<bool>> stop)
{
    const MediaProbe::Limits limits = MediaProbe::Limits::within(std::chrono::seconds(120), std::move(stop));
    QList<Found> found;
    for (const Request &r : requests) {
        // Requests not yet begun get no entry, so the list can be shorter than the requests and
        // lookUp returns null for them.
        if (limits.expired())
            break;
        found << tally(r, limits);
    }
    return found;
}

// The result points into the caller's list and is valid only while that list lives unchanged.
const SubpictureTally::Found *SubpictureTally::lookUp(const QList<Found> &found, const QString &path, int streamIndex)
{
    for (const Found &f : found) {
        if (f.path == path && f.streamIndex == streamIndex)
            return &f;
    }
    return nullptr;
}
