/*
 * Decodes an item's audio on a pool thread into one byte per time step and answers time ranges
 * from those bytes on the main thread. start() hands the job copies of the path and the cancel
 * flag, and the result comes back through a main-thread dispatch that stores it and emits ready.
 * The shared cancel flag links both sides: once it is set, the decode gives up and a result
 * already on its way is dropped.
 */
#include "IM_WaveformPlot.h"

#include "FFmpegSupport.h"
#include "GlobalQueue.h"
#include "MainThread.h"

#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace {

// One sample of a decoded frame as a magnitude 0..1.
double waveformSampleMagnitude(const AVFrame *frame, int channel, int index)
{
    // Planar formats keep one buffer per channel, packed ones interleave the channels in the first
    // buffer: sample 10 of channel 1 in packed stereo is at 10 * 2 + 1 = 21.
    const auto format = AVSampleFormat(frame->format);
    const int channels = frame->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(format);
    const uint8_t *base = planar ? frame->extended_data[channel] : frame->extended_data[0];
    const int at = planar ? index : index * channels + channel;
    // Folding to the packed twin lets one case serve both layouts. Integers are divided by the
    // size of their lowest value, so -32768 gives exactly 1.0. Floating-point samples may come out
    // above 1, which decodePeaks() cuts off; a format not listed counts as silence.
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        return std::abs((int(base[at]) - 128) / 128.0);
    case AV_SAMPLE_FMT_S16:
        return std::abs(reinterpret_cast<const int16_t *>(base)[at] / 32768.0);
    case AV_SAMPLE_FMT_S32:
        return std::abs(reinterpret_cast<const int32_t *>(base)[at] / 2147483648.0);
    case AV_SAMPLE_FMT_S64:
        return std::abs(double(reinterpret_cast<const int64_t *>(base)[at]) / 9223372036854775808.0);
    case AV_SAMPLE_FMT_FLT:
        return std::abs(double(reinterpret_cast<const float *>(base)[at]));
    case AV_SAMPLE_FMT_DBL:
        return std::abs(reinterpret_cast<const double *>(base)[at]);
    default:
        return 0;
    }
}

} // namespace

IM_WaveformPlot::IM_WaveformPlot(IM_MediaItemPtr item, QObject *parent)
    : QObject(parent)
    , m_item(std::move(item))
    , m_cancel(std::make_shared<std::atomic<bool>>(false))
{
}

IM_WaveformPlot::~IM_WaveformPlot()
{
    // Nothing waits for the job here: it holds its own share of the flag, which therefore outlives
    // the plot.
    m_cancel->store(true);
}

void IM_WaveformPlot::stop()
{
    m_cancel->store(true);
}

void IM_WaveformPlot::start()
{
    // The cancel flag is never cleared again, so a plot stopped before its start stays empty.
    if (m_started || m_cancel->load())
        return;
    m_started = true;
    const QString path = m_item ? m_item->mediaPath() : QString();
    const bool hasAudio = m_item && m_item->hasAudio();
    QPointer<IM_WaveformPlot> self(this);
    auto cancel = m_cancel;
    auto deliver = [self, cancel](QByteArray peaks) {
        // The check sits inside the dispatched call, on the thread that also calls stop(), so a
        // stop made while the result was queued still suppresses it.
        dispatchOnMainThread([self, cancel, peaks = std::move(peaks)] {
            if (!self || cancel->load())
                return;
            self->m_peaks = peaks;
            self->m_finished = true;
            Q_EMIT self->ready();
        });
    };
    // An item with nothing to decode finishes through the same path with empty peaks, so listeners
    // need no special case.
    if (path.isEmpty() || !hasAudio) {
        deliver({});
        return;
    }
    // A job the queue refuses would never report, so the empty result is delivered in its place.
    if (!GlobalQueue::async([path, cancel, deliver] { deliver(decodePeaks(path, cancel)); }, cancel))
        deliver({});
}

QByteArray IM_WaveformPlot::getAudioSampleData(double startTime, double endTime) const
{
    if (m_peaks.isEmpty() || !std::isfinite(startTime) || !std::isfinite(endTime))
        return {};
    const qint64 count = m_peaks.size();
    // The range is rounded outwards to whole steps: 0.014 s to 0.031 s gives first 1 and last 4,
    // so the bytes of steps 1, 2 and 3 are returned.
    const qint64 first = std::clamp<qint64>(qint64(std::floor(startTime * kStepsPerSecond)), 0, count);
    const qint64 last = std::clamp<qint64>(qint64(std::ceil(endTime * kStepsPerSecond)), 0, count);
    if (last <= first)
        return {};
    return m_peaks.mid(first, last - first);
}

QByteArray IM_WaveformPlot::decodePeaks(const QString &path, std::shared_ptr<const std::atomic<bool>> cancel)
{
    FFmpeg::initialise();
    // The interrupt carries the one-hour limit and the cancel flag. Declared before the input, it
    // is destroyed after it.
    FFmpeg::Interrupt interrupt(MediaProbe::Limits::within(std::chrono::hours(1), cancel));
    FFmpeg::InputPtr input = FFmpeg::openInput(path, interrupt);
    if (!input || avformat_find_stream_info(input.get(), nullptr) < 0)
        return {};
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0)
        return {};
    const AVCodecParameters *parameters = input->streams[stream]->codecpar;
    const AVCodec *codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return {};
    FFmpeg::CodecPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0
        || avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return {};
    // The rate sets the step length: 48000 / 100 gives 480 samples per peak. A decoder that names
    // no rate is taken as 44100.
    const int rate = decoder->sample_rate > 0 ? decoder->sample_rate : 44100;
    // Samples per peak step, at least one so that a very low rate never divides by zero.
    const qint64 perStep = std::max<qint64>(1, rate / kStepsPerSecond);

    std::vector<uint8_t> peaks;
    // These two live outside drain() because a step can span frames: with 480 samples per step, a
    // first frame of 1024 yields two peaks and leaves 64 samples counted towards the third.
    double stepPeak = 0;
    qint64 inStep = 0;
    FFmpeg::PacketPtr packet(av_packet_alloc());
    FFmpeg::FramePtr frame(av_frame_alloc());
    auto drain = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            const int channels = std::max(1, frame->ch_layout.nb_channels);
            for (int i = 0; i < frame->nb_samples; ++i) {
                for (int c = 0; c < channels; ++c)
                    stepPeak = std::max(stepPeak, waveformSampleMagnitude(frame.get(), c, i));
                if (++inStep == perStep) {
                    // Without the limit a sample of 1.2 would give 306, which wraps to 50 in a
                    // byte.
                    peaks.push_back(uint8_t(std::lround(std::min(1.0, stepPeak) * 255)));
                    stepPeak = 0;
                    inStep = 0;
                }
            }
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (cancel && cancel->load())
            return {};
        // Frames are taken out after each accepted packet, as a decoder with a full output takes
        // no more input. A refused packet is skipped and reading goes on.
        if (packet->stream_index == stream && avcodec_send_packet(decoder.get(), packet.get()) >= 0)
            drain();
        av_packet_unref(packet.get());
    }
    // The null packet tells the decoder that the input has ended, so it releases the frames it
    // still holds.
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    // The tail shorter than a step gets a peak of its own: 1000 samples at 480 per step make two
    // full peaks and one from the last 40.
    if (inStep > 0)
        peaks.push_back(uint8_t(std::lround(std::min(1.0, stepPeak) * 255)));
    return QByteArray(reinterpret_cast<const char *>(peaks.data()), qsizetype(peaks.size()));
}
