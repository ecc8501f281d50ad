/*
 * Draws count badges into images, with the two colours as the only state of a badge. Numbers first
 * become text through stringForValue, and badgeOfSize does the drawing: it takes the metrics for
 * the size, shortens the label, cuts a gradient to the shape of the mask, writes the label over it
 * and lays the result on its own blurred shadow. The overlay function places a large badge on a
 * 128 x 128 image, and the dock icon function slips the application's icon beneath that overlay.
 */
#include "CTBadge.h"

#include "CTGradient.h"
#include "ColorMath.h"
#include "IM_Logger.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

QString CTBadge::stringForValue(quint32 value)
{
    // The largest number shown has five digits, which labelText leaves whole; 100000 and above
    // become an infinity sign.
    return value > 99999 ? QString(QChar(0x221E)) : QString::number(value);
}

QString CTBadge::labelText(const QString &string)
{
    // The shortened text is five characters long, since the zero-width space counts too, so
    // "abcdef" gets the widest mask.
    if (string.size() >= 6)
        return string.left(3) + QChar(0x2026) + QChar(0x200B);
    return string;
}

QFont CTBadge::labelFont(unsigned pointSize)
{
    QFont f = pointSize < 12 ? QGuiApplication::font() : QFont(QStringLiteral("Helvetica"));
    f.setBold(true);
    // setPixelSize needs a value above zero, and tiny badges can floor their label size to 0.
    f.setPixelSize(int(std::max(1u, pointSize)));
    return f;
}

QString CTBadge::maskNameForLength(int length)
{
    if (length < 3)
        return QStringLiteral("CTBadge_1.pdf");
    if (length == 3)
        return QStringLiteral("CTBadge_3.pdf");
    if (length == 4)
        return QStringLiteral("CTBadge_4.pdf");
    return QStringLiteral("CTBadge_5.pdf");
}

QImage CTBadge::badgeMaskOfSize(float size, int length)
{
    // The masks are drawn here rather than shipped: a circle for one or two characters, then pills
    // that grow with the label, all at the small style's height.
    const qreal h = kSmallSize;
    // The widths at height 23 are 23, 29, 35 and 41. A size of 46 with three characters doubles 29
    // x 23 to 58 x 46.
    const qreal w = length < 3 ? h : length == 3 ? h + 6 : length == 4 ? h + 12 : h + 18;
    const qreal scale = size > 0 ? size / h : 1;
    const QSize px(int(std::round(w * scale)), int(std::round(h * scale)));
    QImage mask(px, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The half-pixel inset keeps the antialiased edge inside the image, and a radius of half the
    // height makes the ends semicircles.
    const QRectF r(0.5, 0.5, px.width() - 1.0, px.height() - 1.0);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    return mask;
}

// Sizes up to 23 scale the small metrics and larger ones the large metrics. Size 46 gives scale 1,
// label 24, off 1 and pad 2; size 30 is already large, with scale about 0.65, label 15, off 1 and
// pad 2.
CTBadge::Style CTBadge::styleForSize(float size)
{
    Style s;
    s.large = size > kSmallSize;
    s.scale = size / (s.large ? kLargeSize : kSmallSize);
    s.labelSize = unsigned(std::floor((s.large ? 24 : 11) * s.scale));
    s.off = s.large ? std::ceil(s.scale) : std::floor(s.scale);
    s.pad = s.large ? std::ceil(2 * s.scale) : std::ceil(s.scale);
    s.shadowAlpha = s.large ? 0.8f : 0.6f;
    s.extraHeight = s.large ? 0.f : 1.f;
    return s;
}

namespace {

// A soft shadow: the alpha of the image, blurred by a box filter of the radius, tinted.
QImage shadowOf(const QImage &src, int radius, const QColor &color)
{
    QImage alpha(src.size(), QImage::Format_ARGB32_Premultiplied);
    alpha.fill(Qt::transparent);
    {
        QPainter p(&alpha);
        p.drawImage(0, 0, src);
        // SourceIn swaps the colours for the tint and multiplies its alpha by that of the image,
        // so the blur below must not apply the tint's alpha again.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(alpha.rect(), color);
    }
    if (radius <= 0)
        return alpha;
    QImage out = alpha;
    // Blurring rows first and columns second gives a square box blur with 2 x (2 x radius + 1)
    // samples per pixel at most, instead of the square of that width.
    for (int pass = 0; pass < 2; ++pass) {
        const bool horizontal = pass == 0;
        // This pass reads from the copy; writing to out detaches it, so pixels already blurred do
        // not feed into their neighbours.
        const QImage in = out;
        for (int y = 0; y < in.height(); ++y)
            for (int x = 0; x < in.width(); ++x) {
                int a = 0, n = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int xx = horizontal ? x + k : x, yy = horizontal ? y : y + k;
                    if (xx < 0 || yy < 0 || xx >= in.width() || yy >= in.height())
                        continue;
                    // Only samples inside the image are counted, so the average at a border is not
                    // thinned by missing pixels.
                    a += qAlpha(in.pixel(xx, yy));
                    ++n;
                }
                QColor c = color;
                c.setAlpha(n ? a / n : 0);
                out.setPixelColor(x, y, c);
            }
    }
    return out;
}

} // namespace

QImage CTBadge::badgeOfSize(float size, const QString &string) const
{
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(size > 0)) {
        IM_Logger::error(
            QStringLiteral("CTBadge badgeOfSize:forString:: size (%1) must be positive").arg(double(size)));
        return {};
    }
    const Style st = styleForSize(size);
    const QString label = labelText(string);
    const QFont font = labelFont(st.labelSize);
    const QSizeF labelSize = QFontMetricsF(font).size(Qt::TextSingleLine, label);
    const QImage mask = badgeMaskOfSize(size, int(label.size()));
    const QSizeF m = mask.size();
    // Size 46 with the label "5" has a 46 x 46 mask, pad 2 and off 1, so the canvas is 50 x 49.
    // The body then starts at row 0 and leaves three rows below it for the shadow.
    const QSize canvas(int(std::ceil(m.width() + 2 * st.pad)),
                       int(std::ceil(2 * st.pad + m.height() - st.off + st.extraHeight)));
    const int H = canvas.height();
    // Geometry is stated with y up; yDown turns a y-up rectangle of this canvas into painter terms.
    auto yDown = [H](const QRectF &r) { return QRectF(r.x(), H - r.y() - r.height(), r.width(), r.height()); };

    QImage first(canvas, QImage::Format_ARGB32_Premultiplied);
    first.fill(Qt::transparent);
    {
        QPainter p(&first);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF body = yDown(QRectF(st.pad, st.pad + st.off, std::floor(m.width()), std::floor(m.height())));
        // The first third keeps the plain badge colour, and the rest runs to the colour
        // shadowWithLevel returns. The negative angle leads from the upper left to the lower
        // right.
        const CTGradient gradient = CTGradient()
                                        .addColorStop(badgeColor_, 0)
                                        .addColorStop(badgeColor_, 1.f / 3)
                                        .addColorStop(ColorMath::shadowWithLevel(badgeColor_, 1.0 / 3), 1);
        gradient.fillRect(p, body, angleForLength(int(label.size())));
        // Keep the gradient only where the mask is opaque.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // Drawing an image affects only the pixels it covers, so the mask is first placed on a
        // transparent image as large as the canvas.
        QImage fullMask(canvas, QImage::Format_ARGB32_Premultiplied);
        fullMask.fill(Qt::transparent);
        {
            QPainter mp(&fullMask);
            mp.drawImage(body.topLeft(), mask);
        }
        p.drawImage(0, 0, fullMask);
        // The label must be drawn over the body; DestinationIn would use it as another mask.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setFont(font);
        p.setPen(labelColor_);
        const QRectF labelRect = yDown(QRectF(st.pad + std::floor((m.width() - labelSize.width()) / 2),
                                              st.pad + st.off + std::floor((m.height() - labelSize.height()) / 2),
                                              m.width(), labelSize.height()));
        // The extra point of width leaves room for rounding, since drawText clips to its
        // rectangle.
        p.drawText(QRectF(labelRect.x(), labelRect.y(), labelSize.width() + 1, labelRect.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    // The shadow is made from the finished body and label, so it needs an image of its own to lie
    // beneath them.
    QImage result(canvas, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    {
        QPainter p(&result);
        QColor shadow(Qt::black);
        shadow.setAlphaF(st.shadowAlpha);
        // The shadow falls off points below (y up: offset (0, -off)).
        p.drawImage(QPointF(0, st.off), shadowOf(first, int(st.pad), shadow));
        p.drawImage(0, 0, first);
    }
    return result;
}

QImage CTBadge::badgeOverlayImageForString(const QString &string, float insetX, float y) const
{
    QImage overlay(128, 128, QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    // labelText limits the label to five characters, so the badge is at most 82 + 2 x 2 = 86 wide
    // and fits the overlay at a zero inset.
    const QImage badge = largeBadgeForString(string);
    QPainter p(&overlay);
    // Top-right corner inset by insetX from the right and y from the top.
    p.drawImage(QPointF(128 - insetX - badge.width(), y), badge);
    return overlay;
}

void CTBadge::badgeApplicationDockIconWithString(const QString &string, float insetX, float y) const
{
    QImage icon = badgeOverlayImageForString(string, insetX, y);
    const QImage app = QGuiApplication::windowIcon().pixmap(128, 128).toImage();
    QPainter p(&icon);
    // DestinationOver paints behind what is already there, so the badge stays on top of the icon.
    p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    // The target rectangle stretches the icon to the full 128 x 128, because QIcon may return a
    // smaller pixmap than requested.
    p.drawImage(QRect(0, 0, 128, 128), app);
    p.end();
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}
