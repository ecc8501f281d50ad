#include "SubtitleCutFeeder.h"

#include "FFmpegSupport.h"
#include "SourceClock.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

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

// The track's cues on the file's time line; the error otherwise.
QString readCues(const SubtitleCutInput &input, std::shared_ptr<const std::atomic<bool>> stop,
                 QList<SubtitleCutFeeder::Cue> *cues)
{
    FFmpeg::Interrupt interrupt(MediaProbe::Limits {std::chrono::steady_clock::time_point::max(), std::move(stop)});
    int code = 0;
    const FFmpeg::InputPtr format = FFmpeg::openInput(input.sourcePath, interrupt, nullptr, nullptr, &code);
    if (!format)
        return QStringLiteral("The subtitles of %1 cannot be read: %2")
            .arg(input.sourcePath, FFmpeg::errorString(code));
    if (input.streamIndex < 0 || unsigned(input.streamIndex) >= format->nb_streams)
        return QStringLiteral("%1 has no stream %2").arg(input.sourcePath).arg(input.streamIndex);
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == input.streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVStream *stream = format->streams[input.streamIndex];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    FFmpeg::CodecPtr decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return QStringLiteral("No decoder for the subtitles of %1").arg(input.sourcePath);
    decoder->pkt_timebase = stream->time_base;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return QStringLiteral("No decoder for the subtitles of %1").arg(input.sourcePath);

    const SourceClock clock(input.fileStart);
    const FFmpeg::PacketPtr packet(av_packet_alloc());
    if (!packet)
        return QStringLiteral("Out of memory");
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == input.streamIndex && packet->pts != AV_NOPTS_VALUE) {
            AVSubtitle subtitle {};
            int got = 0;
            if (avcodec_decode_subtitle2(decoder.get(), &subtitle, &got, packet.get()) >= 0 && got) {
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
    // Shorter than a millisecond: nothing a viewer could read.
    constexpr double kShortest = 1e-3;
    QList<Cue> kept;
    for (const auto &section : sections) {
        for (const Cue &cue : cues) {
            const double from = std::max(cue.start, section.start);
            const double to = std::min(cue.end, section.end);
            if (to - from < kShortest)
                continue;
            const double shift = section.outputStart - section.start;
            kept.append({from + shift, to + shift, cue.text});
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
