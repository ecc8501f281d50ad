#include "SubtitleCutFeeder.h"

#include "DVDDisc.h"
#include "FFmpegSupport.h"
#include "SourceClock.h"

#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The text of one ASS dialogue line as the decoders give it ("ReadOrder,Layer,Style,Name,MarginL,
// MarginR,MarginV,Effect,Text"): override blocks dropped, its line breaks kept.
QString dialogueText(const char *ass)
{
    QString line = QString::fromUtf8(ass);
    for (int field = 0; field < 8; ++field) {
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        if (comma < 0)
            return {};
        line.remove(0, comma + 1);
    }
    static const QRegularExpression overrides(QStringLiteral("\\{[^}]*\\}"));
    line.remove(overrides);
    line.replace(QLatin1String("\\N"), QLatin1String("\n"))
        .replace(QLatin1String("\\n"), QLatin1String("\n"))
        .replace(QLatin1String("\\h"), QLatin1String(" "));
    return line.trimmed();
}

QString subtitleText(const AVSubtitle &subtitle)
{
    QStringList lines;
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        const AVSubtitleRect *rect = subtitle.rects[i];
        if (rect->ass)
            lines << dialogueText(rect->ass);
        else if (rect->text)
            lines << QString::fromUtf8(rect->text).trimmed();
    }
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

QString vttTime(double seconds)
{
    const qint64 ms = std::llround(std::max(0.0, seconds) * 1000);
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// The source opened for one of its subtitle tracks, every other stream discarded, with a decoder of
// the track when one is there; the error otherwise. A decoder is needed for `needDecoder` alone. A
// disc title's track is found by its id once its first packet has passed (see isTrack).
struct OpenedTrack
{
    std::unique_ptr<DVDDisc> disc;
    std::unique_ptr<DVDDisc::TitleStream> title;
    FFmpeg::InputPtr format; // after the title it reads
    FFmpeg::CodecPtr decoder;
    const AVStream *stream = nullptr;
    double fileStart = 0; // seconds: where the time line starts on the source's clock

    // Whether a packet is the track's, the track taken up when a title's first packet comes.
    bool isTrack(const SubtitleCutInput &input, const AVPacket &packet)
    {
        const AVStream *st = format->streams[packet.stream_index];
        if (input.discPath.isEmpty())
            return packet.stream_index == input.streamIndex;
        if (st->id != input.streamId || st->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
            return false;
        if (!stream) {
            stream = st;
            openDecoder();
        }
        return true;
    }

    void openDecoder()
    {
        const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
        FFmpeg::CodecPtr opened(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (opened && avcodec_parameters_to_context(opened.get(), stream->codecpar) >= 0) {
            opened->pkt_timebase = stream->time_base;
            if (avcodec_open2(opened.get(), codec, nullptr) >= 0)
                decoder = std::move(opened);
        }
    }
};

// A disc title's cells, read as the worker reads the title's pipe: its time line starts at the
// earliest timestamp found among the streams the first packets show.
QString openTitleTrack(const SubtitleCutInput &input, FFmpeg::Interrupt &interrupt, OpenedTrack *track)
{
    const QString unreadable
        = QStringLiteral("The subtitles of title %1 of %2 cannot be read").arg(input.title).arg(input.discPath);
    track->disc = DVDDisc::open(input.discPath);
    const DVDDisc::Title *title = track->disc ? track->disc->title(input.title) : nullptr;
    if (!title)
        return unreadable;
    track->title = std::make_unique<DVDDisc::TitleStream>(*track->disc, *title, interrupt);
    track->format = DVDDisc::openTitle(*track->title, interrupt);
    if (!track->format || avformat_find_stream_info(track->format.get(), nullptr) < 0)
        return unreadable;
    if (track->format->start_time != AV_NOPTS_VALUE)
        track->fileStart = double(track->format->start_time) / AV_TIME_BASE;
    return {};
}

QString openTrack(const SubtitleCutInput &input, FFmpeg::Interrupt &interrupt, bool needDecoder, OpenedTrack *track)
{
    if (!input.discPath.isEmpty())
        return openTitleTrack(input, interrupt, track);
    track->fileStart = input.fileStart;
    int code = 0;
    track->format = FFmpeg::openInput(input.sourcePath, interrupt, nullptr, nullptr, &code);
    AVFormatContext *format = track->format.get();
    if (!format)
        return QStringLiteral("The subtitles of %1 cannot be read: %2")
            .arg(input.sourcePath, FFmpeg::errorString(code));
    // A program stream names its streams as their first packets pass: the track is known once they
    // are read, as the probe that numbered the streams read them.
    if ((format->ctx_flags & AVFMTCTX_NOHEADER) && avformat_find_stream_info(format, nullptr) < 0)
        return QStringLiteral("The subtitles of %1 cannot be read").arg(input.sourcePath);
    if (input.streamIndex < 0 || unsigned(input.streamIndex) >= format->nb_streams)
        return QStringLiteral("%1 has no stream %2").arg(input.sourcePath).arg(input.streamIndex);
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == input.streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    track->stream = format->streams[input.streamIndex];
    track->openDecoder();
    if (needDecoder && !track->decoder)
        return QStringLiteral("No decoder for the subtitles of %1").arg(input.sourcePath);
    return {};
}

// The track's cues on the file's time line; the error otherwise.
QString readCues(const SubtitleCutInput &input, std::shared_ptr<const std::atomic<bool>> stop,
                 QList<SubtitleCutFeeder::Cue> *cues)
{
    FFmpeg::Interrupt interrupt(MediaProbe::Limits {std::chrono::steady_clock::time_point::max(), std::move(stop)});
    OpenedTrack track;
    if (QString why = openTrack(input, interrupt, true, &track); !why.isEmpty())
        return why;
    const AVStream *stream = track.stream;
    AVCodecContext *decoder = track.decoder.get();

    const SourceClock clock(track.fileStart);
    const FFmpeg::PacketPtr packet(av_packet_alloc());
    if (!packet)
        return QStringLiteral("Out of memory");
    while (av_read_frame(track.format.get(), packet.get()) >= 0) {
        if (track.isTrack(input, *packet) && packet->pts != AV_NOPTS_VALUE) {
            AVSubtitle subtitle {};
            int got = 0;
            if (avcodec_decode_subtitle2(decoder, &subtitle, &got, packet.get()) >= 0 && got) {
                const double start = clock.fromStream(packet->pts, stream->time_base);
                double length = double(packet->duration) * av_q2d(stream->time_base);
                if (length <= 0 && subtitle.end_display_time > subtitle.start_display_time
                    && subtitle.end_display_time != UINT32_MAX)
                    length = (subtitle.end_display_time - subtitle.start_display_time) / 1000.0;
                const QString text = subtitleText(subtitle);
                if (length > 0 && !text.isEmpty())
                    cues->append({start + subtitle.start_display_time / 1000.0, start + length, text});
                avsubtitle_free(&subtitle);
            }
        }
        av_packet_unref(packet.get());
    }
    if (interrupt.cancelled())
        return {};
    std::stable_sort(cues->begin(), cues->end(), [](const auto &a, const auto &b) { return a.start < b.start; });
    return {};
}

// One packet of a picture track: the subpicture it starts (or the clearing of the one shown) and
// the stretch of the file's time line it stands for.
struct Subpicture
{
    FFmpeg::PacketPtr packet;
    double start = 0;
    double end = 0;
};

// The packets of a picture track on the file's time line, in order; the error otherwise.
QString readSubpictures(const SubtitleCutInput &input, std::shared_ptr<const std::atomic<bool>> stop,
                        OpenedTrack *track, std::vector<Subpicture> *subpictures)
{
    FFmpeg::Interrupt interrupt(MediaProbe::Limits {std::chrono::steady_clock::time_point::max(), std::move(stop)});
    if (QString why = openTrack(input, interrupt, false, track); !why.isEmpty())
        return why;
    constexpr double kUnknown = std::numeric_limits<double>::infinity();
    const SourceClock clock(track->fileStart);
    const FFmpeg::PacketPtr packet(av_packet_alloc());
    if (!packet)
        return QStringLiteral("Out of memory");
    while (av_read_frame(track->format.get(), packet.get()) >= 0) {
        if (track->isTrack(input, *packet) && packet->pts != AV_NOPTS_VALUE) {
            const AVRational timeBase = track->stream->time_base;
            Subpicture s;
            s.start = clock.fromStream(packet->pts, timeBase);
            s.end = kUnknown;
            if (packet->duration > 0) {
                s.end = s.start + double(packet->duration) * av_q2d(timeBase);
            } else if (track->decoder) {
                // Containers without durations leave the end to the subpicture's own display times.
                AVSubtitle subtitle {};
                int got = 0;
                if (avcodec_decode_subtitle2(track->decoder.get(), &subtitle, &got, packet.get()) >= 0 && got) {
                    if (subtitle.end_display_time > subtitle.start_display_time
                        && subtitle.end_display_time != UINT32_MAX)
                        s.end = s.start + subtitle.end_display_time / 1000.0;
                    avsubtitle_free(&subtitle);
                }
            }
            s.packet.reset(av_packet_clone(packet.get()));
            if (!s.packet)
                return QStringLiteral("Out of memory");
            subpictures->push_back(std::move(s));
        }
        av_packet_unref(packet.get());
    }
    if (interrupt.cancelled())
        return {};
    std::stable_sort(subpictures->begin(), subpictures->end(),
                     [](const Subpicture &a, const Subpicture &b) { return a.start < b.start; });
    // A subpicture shows until the track's next packet replaces or clears it, if its own end is not
    // sooner: the time-out a DVB page states is far longer than it is shown. Styled cues show side by
    // side, each to its own end.
    for (std::size_t i = 0; !input.styled && i + 1 < subpictures->size(); ++i)
        (*subpictures)[i].end = std::min((*subpictures)[i].end, (*subpictures)[i + 1].start);
    return {};
}

// A subpicture placed in a section: the packet and its stretch of the output's time line.
struct Placed
{
    const Subpicture *subpicture = nullptr;
    double from = 0;
    double to = 0;
};

// The packets inside the sections, each moved to the output's time line (one that starts before a
// section and still shows at its start starts there), as a Matroska document of one stream with
// the source's codec parameters. A Matroska document without a single block is not read back (its
// reader wants a cluster before it takes the tracks): where no subpicture falls inside, a second
// stream, which the worker does not map, carries one blank text cue, and the track stays empty.
QString writeSubpictures(const AVCodecParameters &source, const std::vector<Subpicture> &subpictures,
                         const QList<SubtitleCutInput::Section> &sections, QByteArray *document)
{
    std::vector<Placed> placed;
    for (const auto &section : sections) {
        for (const Subpicture &s : subpictures) {
            Placed p {&s};
            if (section.place(s.start, s.end, &p.from, &p.to))
                placed.push_back(p);
        }
    }
    AVFormatContext *raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "matroska", nullptr) < 0 || !raw)
        return QStringLiteral("Cannot write the cut subtitles");
    const FFmpeg::OutputPtr output(raw);
    AVStream *stream = avformat_new_stream(output.get(), nullptr);
    if (!stream || avcodec_parameters_copy(stream->codecpar, &source) < 0)
        return QStringLiteral("Cannot write the cut subtitles");
    stream->codecpar->codec_tag = 0;
    stream->time_base = AVRational {1, 1000};
    AVStream *filler = nullptr;
    if (placed.empty()) {
        filler = avformat_new_stream(output.get(), nullptr);
        if (!filler)
            return QStringLiteral("Cannot write the cut subtitles");
        filler->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
        filler->codecpar->codec_id = AV_CODEC_ID_SUBRIP;
        filler->time_base = AVRational {1, 1000};
    }
    AVIOContext *memory = nullptr;
    if (avio_open_dyn_buf(&memory) < 0)
        return QStringLiteral("Out of memory");
    output->pb = memory;
    const auto write = [&]() -> bool {
        if (avformat_write_header(output.get(), nullptr) < 0)
            return false;
        const double unit = av_q2d(stream->time_base);
        const FFmpeg::PacketPtr packet(av_packet_alloc());
        if (!packet)
            return false;
        for (const Placed &p : placed) {
            if (av_packet_ref(packet.get(), p.subpicture->packet.get()) < 0)
                return false;
            packet->stream_index = 0;
            packet->pts = packet->dts = std::llround(p.from / unit);
            packet->duration = std::max<std::int64_t>(1, std::llround(p.to / unit) - packet->pts);
            packet->pos = -1;
            const bool written = av_write_frame(output.get(), packet.get()) >= 0;
            av_packet_unref(packet.get());
            if (!written)
                return false;
        }
        if (filler) {
            if (av_new_packet(packet.get(), 1) < 0)
                return false;
            packet->data[0] = ' ';
            packet->stream_index = filler->index;
            packet->pts = packet->dts = 0;
            packet->duration = 1;
            const bool written = av_write_frame(output.get(), packet.get()) >= 0;
            av_packet_unref(packet.get());
            if (!written)
                return false;
        }
        return av_write_trailer(output.get()) >= 0;
    };
    const bool written = write();
    // The memory is this function's to free: the context closes no output it did not open.
    output->pb = nullptr;
    std::uint8_t *bytes = nullptr;
    const int size = avio_close_dyn_buf(memory, &bytes);
    if (written && bytes && size > 0)
        *document = QByteArray(reinterpret_cast<const char *>(bytes), size);
    av_free(bytes);
    return written ? QString() : QStringLiteral("Cannot write the cut subtitles");
}

} // namespace

std::unique_ptr<SubtitleCutFeeder> SubtitleCutFeeder::create(const SubtitleCutInput &input, QString *error)
{
    std::unique_ptr<SubtitleCutFeeder> feeder(new SubtitleCutFeeder(input));
    if (!feeder->openPipe(error))
        return {};
    return feeder;
}

SubtitleCutFeeder::SubtitleCutFeeder(const SubtitleCutInput &input)
    : m_input(input)
{
}

SubtitleCutFeeder::~SubtitleCutFeeder()
{
    finish();
}

QList<SubtitleCutFeeder::Cue> SubtitleCutFeeder::cut(const QList<Cue> &cues,
                                                     const QList<SubtitleCutInput::Section> &sections)
{
    QList<Cue> kept;
    for (const auto &section : sections) {
        for (const Cue &cue : cues) {
            double from = 0;
            double to = 0;
            if (section.place(cue.start, cue.end, &from, &to))
                kept.append({from, to, cue.text});
        }
    }
    return kept;
}

QByteArray SubtitleCutFeeder::webVtt(const QList<Cue> &cues)
{
    QByteArray document = "WEBVTT\n\n";
    for (const Cue &cue : cues) {
        // A cue's text ends at a blank line and may not hold "-->": blank lines go, markup characters
        // are written as entities.
        QStringList lines = cue.text.split(QLatin1Char('\n'));
        for (QString &line : lines) {
            line = line.trimmed()
                       .replace(QLatin1Char('&'), QLatin1String("&amp;"))
                       .replace(QLatin1Char('<'), QLatin1String("&lt;"))
                       .replace(QLatin1Char('>'), QLatin1String("&gt;"));
        }
        lines.removeAll(QString());
        if (lines.isEmpty())
            continue;
        document += (vttTime(cue.start) + QStringLiteral(" --> ") + vttTime(cue.end) + QLatin1Char('\n')
                     + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n"))
                        .toUtf8();
    }
    return document;
}

QString SubtitleCutFeeder::cutDocument(const SubtitleCutInput &input, std::shared_ptr<const std::atomic<bool>> stop,
                                       QByteArray *document)
{
    if (input.picture || input.styled) {
        OpenedTrack track;
        std::vector<Subpicture> subpictures;
        if (QString why = readSubpictures(input, std::move(stop), &track, &subpictures); !why.isEmpty())
            return why;
        if (track.stream)
            return writeSubpictures(*track.stream->codecpar, subpictures, input.sections, document);
        // A title's track that never shows a subpicture.
        const FFmpeg::ParametersPtr none(avcodec_parameters_alloc());
        if (!none)
            return QStringLiteral("Out of memory");
        none->codec_type = AVMEDIA_TYPE_SUBTITLE;
        none->codec_id = AV_CODEC_ID_DVD_SUBTITLE;
        return writeSubpictures(*none, subpictures, input.sections, document);
    }
    QList<Cue> cues;
    if (QString why = readCues(input, std::move(stop), &cues); !why.isEmpty())
        return why;
    *document = webVtt(cut(cues, input.sections));
    return {};
}

void SubtitleCutFeeder::feed()
{
    QByteArray document;
    if (const QString why = cutDocument(m_input, stopFlag(), &document); !why.isEmpty()) {
        fail(why);
        return;
    }
    if (stopRequested())
        return;
    writeAll(reinterpret_cast<const std::uint8_t *>(document.constData()), std::size_t(document.size()),
             QStringLiteral("the subtitles"));
}
