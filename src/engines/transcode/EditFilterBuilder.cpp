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
#include <numeric>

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

// The size a picture of the given shape takes inside w x h: as large as fits, even sides.
QSize shapeInside(double shape, int w, int h)
{
    int pw = w;
    int ph = int(std::lround(w / shape));
    if (ph > h) {
        ph = h;
        pw = int(std::lround(h * shape));
    }
    return QSize(std::max(2, evenDown(pw)), std::max(2, evenDown(ph)));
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
        const QSize inside = shapeInside(resizeMode == 2 ? 16.0 / 9.0 : 4.0 / 3.0, w, h);
        return QStringLiteral("scale=%1:%2,").arg(inside.width()).arg(inside.height()) + bars;
    }
    case 5: // fill the frame, cut what sticks out
        return QStringLiteral("scale=%1:force_original_aspect_ratio=increase,crop=%1").arg(size);
    default: // keep the picture's shape, bars where it does not fill
        return QStringLiteral("scale=%1:force_original_aspect_ratio=decrease:force_divisible_by=2,").arg(size) + bars;
    }
}

// Sizes whose shapes differ only by the rounding of their sides (854x480 and 852x480): fitting one
// into the other by the resize mode would leave bars of a pixel, so the picture is scaled to it.
bool nearlySameShape(const QSize &a, const QSize &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const double ratio = (double(a.width()) * b.height()) / (double(b.width()) * a.height());
    return std::fabs(ratio - 1.0) < 0.01;
}

// The resize modes that show the picture in its own shape, between bars where it does not fill.
bool keepsShape(int resizeMode)
{
    return resizeMode != 0 && resizeMode != 2 && resizeMode != 3 && resizeMode != 5;
}

bool hasSquarePixels(const IM_MediaItem &item)
{
    const auto *stream = LosslessDecision::selectedVideoStream(item);
    return !stream || stream->videoSrcInfo.sarNum == stream->videoSrcInfo.sarDen || stream->videoSrcInfo.sarNum <= 0
        || stream->videoSrcInfo.sarDen <= 0;
}

// The pixel shape that shows a frame of the given size at the edited source's display aspect: the
// stored (cropped) picture stretched by its pixel shape, turned as the rotation says.
QString exactAspectStep(const IM_MediaItem &item, const QSize &frame)
{
    const auto &source = LosslessDecision::selectedVideoStream(item)->videoSrcInfo;
    const QSize stored = EditFilterBuilder::effectiveCrop(item).size();
    qint64 num = qint64(stored.width()) * source.sarNum;
    qint64 den = qint64(stored.height()) * source.sarDen;
    if (RotationEdits::swapsSides(item.rotation()))
        std::swap(num, den);
    num *= frame.height();
    den *= frame.width();
    const qint64 common = std::gcd(num, den);
    // setsar keeps its value within a bound: one large enough for the exact ratio.
    return QStringLiteral("setsar=sar=%1/%2:max=%3")
        .arg(num / common)
        .arg(den / common)
        .arg(std::max(num, den) / common);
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
// picture's area in the frame (see EditFilterBuilder::pictureArea); an image is fitted to it, a text
// starts at its top-left corner, its size scaled with the picture.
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
    const QRect area = EditFilterBuilder::pictureArea(item, frame);
    const double left = unitClamp(w.position.left);
    const double top = unitClamp(w.position.top);
    const double right = std::max(left, unitClamp(w.position.right));
    const double bottom = std::max(top, unitClamp(w.position.bottom));
    const int x = area.x() + int(std::lround(left * area.width()));
    const int y = area.y() + int(std::lround(top * area.height()));
    const double opacity = std::clamp(w.opacity, 0, 100) / 100.0;
    WatermarkStep step;
    if (item.useImageWatermark()) {
        const QString path = item.watermarkImagePath();
        const int boxW = int(std::lround((right - left) * area.width()));
        const int boxH = int(std::lround((bottom - top) * area.height()));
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
        + QStringLiteral(":fontsize=%1").arg(EditFilterBuilder::watermarkTextPixels(item, frame))
        + QStringLiteral(":fontcolor=") + hexColour(t.color, opacity) + QStringLiteral(":x=%1:y=%2").arg(x).arg(y);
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

QRect EditFilterBuilder::pictureArea(const IM_MediaItem &item, const QSize &frame)
{
    const QRect whole(QPoint(0, 0), frame);
    const QSize picture = automaticOutputSize(item);
    if (frame.isEmpty() || picture.isEmpty() || picture == frame)
        return whole;
    QSize inside;
    switch (item.imageResizeModel()) {
    case 0: // stretched over the frame
    case 5: // filling it, what sticks out cut away
        return whole;
    case 2:
    case 3:
        inside = shapeInside(item.imageResizeModel() == 2 ? 16.0 / 9.0 : 4.0 / 3.0, frame.width(), frame.height());
        break;
    default:
        if (nearlySameShape(picture, frame))
            return whole;
        inside = shapeInside(double(picture.width()) / picture.height(), frame.width(), frame.height());
        break;
    }
    return QRect(QPoint((frame.width() - inside.width()) / 2, (frame.height() - inside.height()) / 2), inside);
}

int EditFilterBuilder::watermarkTextPixels(const IM_MediaItem &item, const QSize &frame)
{
    const int size = item.watermarkEffect().text.fontSize > 0 ? item.watermarkEffect().text.fontSize : 24;
    const QSize picture = automaticOutputSize(item);
    const QRect area = pictureArea(item, frame);
    if (picture.isEmpty() || area.isEmpty())
        return size;
    return std::max(1, int(std::lround(double(size) * area.height() / picture.height())));
}

QSize EditFilterBuilder::automaticOutputSize(const IM_MediaItem &item)
{
    QSize size = effectiveCrop(item).size();
    // Pixels that are not square (a DVD's, an anamorphic file's) are shown wider or narrower than
    // stored; square output pixels need that many more or fewer columns. The pixel shape runs along
    // the source's rows, so the stretch comes before the turn.
    const auto *stream = LosslessDecision::selectedVideoStream(item);
    const int num = stream ? stream->videoSrcInfo.sarNum : 0;
    const int den = stream ? stream->videoSrcInfo.sarDen : 0;
    if (num > 0 && den > 0 && num != den && !size.isEmpty())
        size.setWidth(std::max(2, int(std::lround(double(size.width()) * num / den / 2.0)) * 2));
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

    // From here on the picture has square pixels and its display shape, so that the steps after it
    // (fitting by the resize mode, the watermark) work on what the viewer sees.
    const QSize current = automaticOutputSize(item);
    if (!hasSquarePixels(item) && !current.isEmpty())
        chain.add(QStringLiteral("scale=w=%1:h=%2,setsar=1").arg(current.width()).arg(current.height()));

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

    const QSize frame = options.outputSize.isEmpty() ? current : options.outputSize;
    const bool fit = !frame.isEmpty() && (options.alwaysFit || frame != current);
    if (fit)
        chain.add(keepsShape(item.imageResizeModel()) && nearlySameShape(frame, current)
                          && qint64(frame.width()) * current.height() != qint64(current.width()) * frame.height()
                      ? QStringLiteral("scale=%1:%2").arg(frame.width()).arg(frame.height())
                      : fitStep(item.imageResizeModel(), frame.width(), frame.height()));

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

    // A picture whose pixels were not square fills a frame of its shape up to the rounding of the
    // frame's sides (852x480 for a 16:9 DVD's 853.3): pixels a hair off square give it the source's
    // display aspect exactly.
    if (!hasSquarePixels(item) && keepsShape(item.imageResizeModel()) && nearlySameShape(frame, current))
        chain.add(exactAspectStep(item, frame));
    else if (fit)
        chain.add(QStringLiteral("setsar=1"));
    return chain.text();
}

QString EditFilterBuilder::audioChain(const IM_MediaItem &item)
{
    if (!item.hasAudioChange())
        return {};
    return QStringLiteral("volume=") + editNum(std::max(0, item.effect().volume) / 100.0);
}
