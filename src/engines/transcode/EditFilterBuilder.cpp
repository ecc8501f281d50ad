#include "EditFilterBuilder.h"

#include "IM_Logger.h"
#include "IM_MediaItem.h"
#include "LosslessDecision.h"
#include "RotationEdits.h"
#include "SubtitleTextEncoding.h"
#include "VideoEffectCatalogue.h"
#include "WideString.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QString editNum(double value)
{
    return QString::number(value, 'g', 6);
}

int evenDown(int value)
{
    return value >= 2 ? value & ~1 : value;
}

// Deinterlacing keeps one field and rebuilds the other lines from it: repeated (line doubling) or
// interpolated. The styles are the Effect tab's: 1 repeat odd, 2 repeat even, 3 odd interpolate,
// 4 even interpolate (odd lines, counted from 1, are the top field).
QString deinterlaceStep(int style, int height)
{
    if (style < 1 || style > 4 || height < 2)
        return {};
    const bool top = style == 1 || style == 3;
    const bool repeat = style == 1 || style == 2;
    return QStringLiteral("field=type=%1,setsar=sar/2,scale=w=iw:h=%2:flags=%3")
        .arg(top ? QStringLiteral("top") : QStringLiteral("bottom"))
        .arg(height)
        .arg(repeat ? QStringLiteral("neighbor") : QStringLiteral("bicubic"));
}

QStringList rotationSteps(const tagRotationData &rotation)
{
    int turns = RotationEdits::quarterTurns(rotation);
    bool horizontal = RotationEdits::flipsHorizontally(rotation);
    bool vertical = RotationEdits::flipsVertically(rotation);
    if (turns == 2) {
        // A half turn is both mirrors.
        turns = 0;
        horizontal = !horizontal;
        vertical = !vertical;
    }
    QStringList steps;
    if (turns == 1)
        steps << QStringLiteral("transpose=clock");
    else if (turns == 3)
        steps << QStringLiteral("transpose=cclock");
    if (horizontal)
        steps << QStringLiteral("hflip");
    if (vertical)
        steps << QStringLiteral("vflip");
    return steps;
}

// The fitting step: to exactly w x h, by the item's resize mode (0 full screen, 1 original,
// 2 16:9, 3 4:3, 4 letterbox, 5 pan & scan).
QString fitStep(int resizeMode, int w, int h)
{
    const QString size = QStringLiteral("%1:%2").arg(w).arg(h);
    const QString bars = QStringLiteral("pad=%1:(ow-iw)/2:(oh-ih)/2").arg(size);
    switch (resizeMode) {
    case 0: // stretch to the frame
        return QStringLiteral("scale=%1").arg(size);
    case 2: // the picture shown 16:9 (or 4:3) inside the frame, bars for the rest
    case 3: {
        const double shape = resizeMode == 2 ? 16.0 / 9.0 : 4.0 / 3.0;
        int pw = w;
        int ph = int(std::lround(w / shape));
        if (ph > h) {
            ph = h;
            pw = int(std::lround(h * shape));
        }
        return QStringLiteral("scale=%1:%2,").arg(std::max(2, evenDown(pw))).arg(std::max(2, evenDown(ph))) + bars;
    }
    case 5: // fill the frame, cut what sticks out
        return QStringLiteral("scale=%1:force_original_aspect_ratio=increase,crop=%1").arg(size);
    default: // keep the picture's shape, bars where it does not fill
        return QStringLiteral("scale=%1:force_original_aspect_ratio=decrease:force_divisible_by=2,").arg(size) + bars;
    }
}

bool hasSquarePixels(const IM_MediaItem &item)
{
    const auto *stream = LosslessDecision::selectedVideoStream(item);
    return !stream || stream->videoSrcInfo.sarNum == stream->videoSrcInfo.sarDen || stream->videoSrcInfo.sarNum <= 0;
}

double unitClamp(float value)
{
    return std::isfinite(value) ? std::clamp(double(value), 0.0, 1.0) : 0.0;
}

QString hexColour(const RGBCOLOR &c, double opacity)
{
    const auto byte = [](int v) { return std::clamp(v, 0, 255); };
    const int alpha = int(std::lround(byte(c.alpha) * std::clamp(opacity, 0.0, 1.0)));
    return QStringLiteral("0x%1%2%3%4")
        .arg(byte(c.red), 2, 16, QLatin1Char('0'))
        .arg(byte(c.green), 2, 16, QLatin1Char('0'))
        .arg(byte(c.blue), 2, 16, QLatin1Char('0'))
        .arg(alpha, 2, 16, QLatin1Char('0'));
}

// A font as fontconfig names it: the family, then the style bits (bold, italic).
QString fontPattern(const QString &family, std::uint32_t style)
{
    QString pattern = family;
    if (style & 1u)
        pattern += QStringLiteral(":bold");
    if (style & 2u)
        pattern += QStringLiteral(":italic");
    return pattern;
}

// The watermark step over a picture of size frame. The record's rectangle is in fractions of the
// output picture; an image is fitted to it, a text starts at its top-left corner.
struct WatermarkStep
{
    QString filterAfterChain; // a plain filter to append (text)
    QString movieGraph; // the picture's source chain, for the overlay
    QString overlay; // the overlay filter taking the chain and the picture
};

std::optional<WatermarkStep> watermarkStep(const IM_MediaItem &item, const QSize &frame)
{
    if (!item.enableWatermark() || frame.isEmpty())
        return std::nullopt;
    const tagWatermarkEffect &w = item.watermarkEffect();
    const double left = unitClamp(w.position.left);
    const double top = unitClamp(w.position.top);
    const double right = std::max(left, unitClamp(w.position.right));
    const double bottom = std::max(top, unitClamp(w.position.bottom));
    const int x = int(std::lround(left * frame.width()));
    const int y = int(std::lround(top * frame.height()));
    const double opacity = std::clamp(w.opacity, 0, 100) / 100.0;
    WatermarkStep step;
    if (item.useImageWatermark()) {
        const QString path = item.watermarkImagePath();
        const int boxW = int(std::lround((right - left) * frame.width()));
        const int boxH = int(std::lround((bottom - top) * frame.height()));
        if (path.isEmpty() || boxW < 1 || boxH < 1)
            return std::nullopt;
        QStringList source {QStringLiteral("movie=filename=") + EditFilterBuilder::filterGraphValue(path),
                            QStringLiteral("format=rgba")};
        const tagFRECT &r = w.sourceRegion;
        const double rl = unitClamp(r.left), rt = unitClamp(r.top);
        const double rr = unitClamp(r.right), rb = unitClamp(r.bottom);
        if (rr > rl && rb > rt && (rl > 0 || rt > 0 || rr < 1 || rb < 1))
            source << QStringLiteral("crop=w=iw*%1:h=ih*%2:x=iw*%3:y=ih*%4")
                          .arg(editNum(rr - rl), editNum(rb - rt), editNum(rl), editNum(rt));
        source << QStringLiteral("scale=%1:%2").arg(boxW).arg(boxH);
        if (opacity < 1.0)
            source << QStringLiteral("colorchannelmixer=aa=") + editNum(opacity);
        step.movieGraph = source.join(QLatin1Char(','));
        step.overlay = QStringLiteral("overlay=x=%1:y=%2").arg(x).arg(y);
        return step;
    }
    const QString text = item.watermarkText();
    if (text.isEmpty())
        return std::nullopt;
    const TEXTITEM &t = w.text;
    QString filter = QStringLiteral("drawtext=expansion=none:text=") + EditFilterBuilder::filterGraphValue(text)
        + QStringLiteral(":fontsize=%1").arg(t.fontSize > 0 ? t.fontSize : 24) + QStringLiteral(":fontcolor=")
        + hexColour(t.color, opacity) + QStringLiteral(":x=%1:y=%2").arg(x).arg(y);
    const QString font = item.watermarkTextFontName();
    if (!font.isEmpty())
        filter += QStringLiteral(":font=") + EditFilterBuilder::filterGraphValue(fontPattern(font, t.fontStyle));
    step.filterAfterChain = filter;
    return step;
}

// A filter chain built step by step; a watermark picture turns it into a small graph whose open
// pads are still only the first input and the last output.
class ChainText
{
public:
    void add(const QString &step)
    {
        if (step.isEmpty())
            return;
        if (!m_text.isEmpty() && !m_text.endsWith(QLatin1Char(';')))
            m_text += QLatin1Char(',');
        m_text += step;
    }
    void overlay(const QString &source, const QString &overlayFilter, const QString &prefix)
    {
        const QString main = QStringLiteral("[%1main]").arg(prefix);
        const QString mark = QStringLiteral("[%1mark]").arg(prefix);
        if (m_text.isEmpty())
            m_text = QStringLiteral("null");
        m_text += main + QLatin1Char(';') + source + mark + QLatin1Char(';') + main + mark + overlayFilter;
    }
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

} // namespace

QString EditFilterBuilder::filterGraphValue(const QString &value)
{
    // Both parsers also drop white space at either end of a value unless it is escaped (a file name
    // may end in a blank).
    const auto escape = [](const QString &text, QStringView special) {
        qsizetype lead = 0;
        while (lead < text.size() && text.at(lead).isSpace())
            ++lead;
        qsizetype trail = text.size();
        while (trail > lead && text.at(trail - 1).isSpace())
            --trail;
        QString out;
        out.reserve(text.size() * 2);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (special.contains(c) || i < lead || i >= trail)
                out += QLatin1Char('\\');
            out += c;
        }
        return out;
    };
    return escape(escape(value, u"\\':"), u"\\',;[]");
}

QRect EditFilterBuilder::effectiveCrop(const IM_MediaItem &item)
{
    const QRect whole(0, 0, std::max(0, item.width()), std::max(0, item.height()));
    if (!item.isCropped())
        return whole;
    const tagRECT &r = item.cropRect();
    const int left = std::clamp(r.left, 0, whole.width());
    const int top = std::clamp(r.top, 0, whole.height());
    const int right = std::clamp(r.right, left, whole.width());
    const int bottom = std::clamp(r.bottom, top, whole.height());
    if (right - left < 1 || bottom - top < 1)
        return whole;
    // Encoders of subsampled pictures need even sizes.
    return QRect(left, top, evenDown(right - left), evenDown(bottom - top));
}

QSize EditFilterBuilder::automaticOutputSize(const IM_MediaItem &item)
{
    const QSize size = effectiveCrop(item).size();
    return RotationEdits::swapsSides(item.rotation()) ? size.transposed() : size;
}

EditColourValues EditFilterBuilder::colourValues(const tagEffectData &effect)
{
    // The controls run from -100 to 100 with 0 as the identity: brightness moves the luma by up to
    // half the range (eq: -1..1, 0 identity), contrast and saturation scale by 0..2 (eq: 1 identity).
    const auto unit = [](std::int32_t v) { return std::clamp(v, kColourMin, kColourMax) / 100.0; };
    EditColourValues values;
    values.brightness = unit(effect.brightness) * 0.5;
    values.contrast = 1.0 + unit(effect.contrast);
    values.saturation = 1.0 + unit(effect.saturation);
    return values;
}

QString EditFilterBuilder::subtitlesFilter(const QString &file, const QString &encoding, int streamPosition,
                                           const QString &forceStyle)
{
    // A file left on "Automatic" is read as FFmpeg can take it: FFmpeg itself guesses nothing
    // beyond UTF-8 and a byte order mark, and fails the whole job on anything else.
    SubtitleTextEncoding::Source source {file, encoding};
    if (streamPosition < 0 && encoding.isEmpty()
        && IM_MediaItem::arrayOfSupportedExternalSubtitleExtensions().contains(QFileInfo(file).suffix().toLower()))
        source = SubtitleTextEncoding::forFFmpeg(file);
    QString filter = QStringLiteral("subtitles=filename=") + filterGraphValue(source.path);
    if (!source.encoding.isEmpty())
        filter += QStringLiteral(":charenc=") + filterGraphValue(source.encoding);
    if (streamPosition >= 0)
        filter += QStringLiteral(":si=%1").arg(streamPosition);
    if (!forceStyle.isEmpty())
        filter += QStringLiteral(":force_style=") + filterGraphValue(forceStyle);
    return filter;
}

QString EditFilterBuilder::externalSubtitleStyle(const IM_MediaItem &item)
{
    // The subtitles filter lays text subtitles out on a 288-line script picture. The record's font
    // size is in pixels of a 480-line picture and its vertical position in percent of the height.
    constexpr double kScriptLines = 288.0;
    constexpr double kFontReferenceLines = 480.0;
    const tagExternalSubtitle &s = item.externalSubtitle();
    QStringList style;
    QString font = item.externalSubtitleFontName();
    font.remove(QLatin1Char(','));
    if (!font.isEmpty())
        style << QStringLiteral("FontName=") + font;
    if (s.fontSize > 0)
        style << QStringLiteral("Fontsize=%1")
                     .arg(std::max(1L, std::lround(s.fontSize * kScriptLines / kFontReferenceLines)));
    const auto byte = [](int v) { return std::clamp(v, 0, 255); };
    const double opacity = byte(s.color.alpha) / 255.0 * (1.0 - unitClamp(s.transparency));
    const int assAlpha = 255 - int(std::lround(opacity * 255));
    style << QStringLiteral("PrimaryColour=&H%1%2%3%4&")
                 .arg(assAlpha, 2, 16, QLatin1Char('0'))
                 .arg(byte(s.color.blue), 2, 16, QLatin1Char('0'))
                 .arg(byte(s.color.green), 2, 16, QLatin1Char('0'))
                 .arg(byte(s.color.red), 2, 16, QLatin1Char('0'))
                 .toUpper();
    if (s.fontStyle & 1)
        style << QStringLiteral("Bold=1");
    if (s.fontStyle & 2)
        style << QStringLiteral("Italic=1");
    if (s.fontStyle & 4)
        style << QStringLiteral("Underline=1");
    if (s.outlineWidth > 0)
        style << QStringLiteral("Outline=%1").arg(s.outlineWidth);
    if (std::isfinite(s.verticalPosPercent) && s.verticalPosPercent >= 0)
        style << QStringLiteral("MarginV=%1")
                     .arg(std::lround(std::min(100.0, double(s.verticalPosPercent)) / 100.0 * kScriptLines));
    return style.join(QLatin1Char(','));
}

QString EditFilterBuilder::videoChain(const IM_MediaItem &item, const EditFilterOptions &options)
{
    ChainText chain;
    const tagEffectData &effect = item.effect();
    chain.add(deinterlaceStep(effect.deinterlace, item.height()));

    if (item.isCropped()) {
        const QRect crop = effectiveCrop(item);
        chain.add(QStringLiteral("crop=w=%1:h=%2:x=%3:y=%4")
                      .arg(crop.width())
                      .arg(crop.height())
                      .arg(crop.x())
                      .arg(crop.y()));
    }
    chain.add(rotationSteps(item.rotation()).join(QLatin1Char(',')));

    // The preview always has the colour step, so that the player can change it live.
    if (options.preview || effect.brightness != 0 || effect.contrast != 0 || effect.saturation != 0) {
        const EditColourValues c = colourValues(effect);
        chain.add(QStringLiteral("eq=brightness=%1:contrast=%2:saturation=%3")
                      .arg(editNum(c.brightness), editNum(c.contrast), editNum(c.saturation)));
    }
    if (item.hasEnhance())
        chain.add(QStringLiteral("normalize=independence=0:strength=0.6:smoothing=12,unsharp=luma_amount=0.5"));

    const QString guid = WCharToString(effect.filterGuid);
    if (!guid.isEmpty()) {
        const auto entry = VideoEffectCatalogue::entryForGuid(guid);
        if (entry && !entry->filterGraph.isEmpty())
            chain.add(entry->filterGraph);
        else
            IM_Logger::debug(QStringLiteral("The video filter %1 is not in the catalogue; left out").arg(guid));
    }

    const QSize current = automaticOutputSize(item);
    const QSize frame = options.outputSize.isEmpty() ? current : options.outputSize;
    const bool fit = !frame.isEmpty() && (options.alwaysFit || frame != current || !hasSquarePixels(item));
    if (fit)
        chain.add(fitStep(item.imageResizeModel(), frame.width(), frame.height()));

    if (const auto mark = watermarkStep(item, frame)) {
        if (!mark->movieGraph.isEmpty())
            chain.overlay(mark->movieGraph, mark->overlay, options.linkPrefix);
        else
            chain.add(mark->filterAfterChain);
    }

    if (!options.subtitleFilter.isEmpty()) {
        chain.add(options.subtitleFilter);
    } else if (options.burnSubtitles && item.useExternalSubtitle()) {
        const QString path = item.externalSubtitlePath();
        if (!path.isEmpty() && QFileInfo(path).suffix().compare(QLatin1String("idx"), Qt::CaseInsensitive) != 0) {
            const tagExternalSubtitle &s = item.externalSubtitle();
            const QString encoding = QString::fromLatin1(
                s.characterEncoding, qsizetype(strnlen(s.characterEncoding, sizeof(s.characterEncoding))));
            chain.add(subtitlesFilter(path, encoding, -1, externalSubtitleStyle(item)));
        }
    }

    if (fit)
        chain.add(QStringLiteral("setsar=1"));
    return chain.text();
}

QString EditFilterBuilder::audioChain(const IM_MediaItem &item)
{
    if (!item.hasAudioChange())
        return {};
    return QStringLiteral("volume=") + editNum(std::max(0, item.effect().volume) / 100.0);
}
