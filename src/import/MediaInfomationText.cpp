/*
 * Turns an item's probed program and stream data into label and value lines, and joins such lines
 * into the text to copy. baseLines() covers the whole item and streamLines() one stream;
 * blockText() and panelText() take their result, so shown and copied text come from the same
 * lines. Nothing is stored between calls, and labels are looked up through the Localizer each
 * time.
 */
#include "MediaInfomationText.h"

#include "FileFunctions.h"
#include "FourCC.h"
#include "GolobFun.h"
#include "IM_MediaItem.h"
#include "Localizer.h"
#include "TextFormatting.h"
#include "TimeString.h"

#include <QFileInfo>

namespace MediaInfomationText {

namespace {

QString tr(const char *english)
{
    return Localizer::string(QString::fromLatin1(english));
}

// Stream and program bit rates are bits per second; the rate text counts bytes per second.
QString bitRateText(std::int64_t bitsPerSecond)
{
    // 8000000 bits per second become 1000000 bytes. The division is integral, so rates below 8
    // give 0.
    return GolobFun::speed(bitsPerSecond / 8);
}

// Text of a code; the stream's codec name when the code has none, so that a panel never shows an
// empty encoder for a stream the prober could name.
QString codeOrCodecName(std::uint32_t fourCC, const ZQStreamInfo &stream)
{
    const QString text = FourCCToString(fourCC);
    return text.isEmpty() ? stream.codecName.toUpper() : text;
}

} // namespace

QList<Line> baseLines(const IM_MediaItem &item)
{
    const QFileInfo file(item.mediaPath());
    const ZQProgramInfo *program = item.programInfo();
    // The program information may be null; the length then comes from the item, and the bit rate
    // and stream counts are 0.
    const double length = program ? program->mediaLength : item.length();
    const std::int64_t bitrate = program ? program->bitrate : 0;
    const qsizetype videos = program ? program->videoStreamInfos.size() : 0;
    const qsizetype audios = program ? program->audioStreamInfos.size() : 0;
    const qsizetype subtitles = program ? program->subPicStreamInfos.size() : 0;
    // The name is cut at the last dot and the format is what follows it: "a.b.mp4" gives "a.b" and
    // "mp4".
    return {
        {tr("Name:"), file.completeBaseName()},
        {tr("Format:"), file.suffix()},
        {tr("Duration:"), GetTimeString(length)},
        {tr("Bit Rate:"), bitRateText(bitrate)},
        {tr("Size:"), convertSizeToMacOSString(qint64(getFileSize(item.mediaPath())))},
        {tr("Video Stream:"), QString::number(videos)},
        {tr("Auido Stream:"), QString::number(audios)},
        {tr("Subtitle Stream:"), QString::number(subtitles)},
    };
}

QList<Line> streamLines(StreamKind kind, const ZQStreamInfo &stream)
{
    switch (kind) {
    case StreamKind::Video: {
        const ZQVideoSrcInfo &video = stream.videoSrcInfo;
        // Video tries the raw bytes of the code before the codec name, unlike the other kinds,
        // which go from the code's text straight to the codec name.
        QString encoder = videoEncoderText(stream.fourCC);
        if (encoder.isEmpty())
            encoder = stream.codecName.toUpper();
        // 1920 by 1080 gives "1.78 : 1". A height below 1 leaves the value empty, which also
        // avoids dividing by zero.
        const QString aspect
            = video.height < 1 ? QString() : QString::asprintf("%0.2f : 1", double(video.width) / double(video.height));
        return {
            {tr("Encoder:"), encoder},
            {tr("Bit Rate:"), bitRateText(stream.bitRate)},
            {tr("Resolution:"), QString::asprintf("%d X %d", video.width, video.height)},
            {tr("Aspect Ratio:"), aspect},
            {tr("Frame Rate:"), QString::asprintf("%g fps", video.frameRate)},
        };
    }
    case StreamKind::Audio:
        return {
            {tr("Encoder:"), codeOrCodecName(stream.fourCC, stream)},
            {tr("Bit Rate:"), bitRateText(stream.bitRate)},
            {tr("Channel:"), QString::number(stream.audioInfo.channels)},
            {tr("Sample Rate:"), QString::number(stream.audioInfo.sampleRate)},
        };
    // The stream's own name and language description win; the code or codec name and the stream
    // description fill in when they are empty.
    case StreamKind::Subtitle:
        return {
            {tr("Encoder:"), stream.streamName.isEmpty() ? codeOrCodecName(stream.fourCC, stream) : stream.streamName},
            {tr("Language:"), stream.languageDesc.isEmpty() ? stream.streamDescription : stream.languageDesc},
        };
    }
    // Reached only by a value outside the enum, which gets no lines.
    return {};
}

QString panelTitle(StreamKind kind, int index)
{
    const char *name = kind == StreamKind::Video ? "Video Stream"
        : kind == StreamKind::Audio              ? "Audio Stream"
                                                 : "Subtitle Stream";
    return QStringLiteral("%1#%2").arg(tr(name)).arg(index + 1);
}

int panelHeight(StreamKind kind)
{
    switch (kind) {
    case StreamKind::Video:
        return 220;
    case StreamKind::Audio:
        return 180;
    case StreamKind::Subtitle:
        return 150;
    }
    return 0;
}

QString blockText(const QList<Line> &lines)
{
    QString text;
    for (const Line &line : lines)
        text += QStringLiteral("%1 %2\n").arg(line.label, line.value);
    return text;
}

QString panelText(const QString &title, const QList<Line> &lines)
{
    return title + QLatin1Char('\n') + blockText(lines);
}

QString videoEncoderText(std::uint32_t fourCC)
{
    const QString text = FourCCToString(fourCC);
    if (!text.isEmpty())
        return text;
    QString bytes;
    // Bytes are read from the lowest up: 0x31637661 reads "avc1", and 0x00434200 skips its first
    // zero, reads "BC" and stops at the next.
    for (int shift = 0; shift < 32; shift += 8) {
        const char c = char((fourCC >> shift) & 0xff);
        if (c == 0) {
            if (shift == 0)
                continue;
            break;
        }
        // A byte that is no printable character shows as a question mark, never as a control code.
        bytes += (c < 0x20 || c == 0x7f) ? QLatin1Char('?') : QLatin1Char(c);
    }
    return bytes;
}

} // namespace MediaInfomationText
