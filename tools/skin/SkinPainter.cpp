/*
 * Draws one picture of a user interface skin from a JSON recipe, for a given state, animation
 * frame and scale. The recipe's kind picks a branch of paint(), which draws in points on a canvas
 * enlarged to pixels and returns the image, with stretch margins for the kinds that have them.
 * Colours go through color(), which resolves palette names, hex values and theme names; symbols go
 * through iconMask(), which tries the built-in glyphs before the icon folder, and are then tinted.
 * Failures come back as an empty result with a text in the error argument. Icon paths are cached
 * from const methods without a lock, so one painter must not serve two threads at once.
 */
#include "SkinPainter.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

// These numbers are what paint() expects as its state, so callers have to use the same ones. In
// the choice of an icon's colour a number outside the list falls back to the normal look.
constexpr int kNormal = 0, kHover = 1, kDown = 2, kDisabled = 3;

QSizeF sizeOf(const QJsonObject &r, QSizeF fallback)
{
    // A missing or wrongly typed size gives an empty array, and so the fallback, as does any array
    // that does not hold exactly two entries.
    const QJsonArray a = r.value(QLatin1String("size")).toArray();
    return a.size() == 2 ? QSizeF(a.at(0).toDouble(), a.at(1).toDouble()) : fallback;
}

// Multiplies the alpha the colour already has and does not replace it: a colour at 0.5 taken by
// 0.4 ends at 0.2. Repeated calls therefore keep fading.
QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(float(c.alphaF() * a));
    return c;
}

// Blends each channel in a straight line, alpha included: t 0 gives a, t 1 gives b, and red going
// from 0.2 to 1.0 is 0.4 at t 0.25. Nothing is clamped, so t has to stay between 0 and 1.
QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Moves towards white while keeping the colour's own alpha. Unlike QColor::lighter(), which scales
// brightness, this also lifts black: black at 0.06 becomes a grey of about 15.
QColor lighter(const QColor &c, qreal t)
{
    return mix(c, QColor(255, 255, 255, c.alpha()), t);
}

// The counterpart towards black, again with the alpha kept: a channel of 200 at 0.15 becomes 170.
QColor darker(const QColor &c, qreal t)
{
    return mix(c, QColor(0, 0, 0, c.alpha()), t);
}

// Holds the size in points next to an image in pixels, rounded up so that no part of a point is
// lost: 15 points at scale 1.5 need 23 pixels.
struct Canvas
{
    QImage image;
    QSizeF size;
    Canvas(QSizeF pts, qreal scale)
        : image(QSize(int(std::ceil(pts.width() * scale)), int(std::ceil(pts.height() * scale))),
                QImage::Format_ARGB32_Premultiplied)
        , size(pts)
    {
        image.fill(Qt::transparent);
    }
    // The painter carries the scale, so drawing code can work in points. It keeps a pointer to the
    // image, so it must be ended before the image is copied out or the canvas goes away.
    std::unique_ptr<QPainter> painter(qreal scale)
    {
        auto p = std::make_unique<QPainter>(&image);
        p->setRenderHint(QPainter::Antialiasing);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->scale(scale, scale);
        return p;
    }
};

QPainterPath roundedRect(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Rounded only on the given side(s) of a segmented control.
QPainterPath segmentPath(const QRectF &r, qreal radius, bool roundLeft, bool roundRight)
{
    QPainterPath path;
    const qreal rl = roundLeft ? radius : 0;
    const qreal rr = roundRight ? radius : 0;
    // The outline runs clockwise from the end of the top left corner. In Qt's arcs 0 degrees is at
    // three o'clock and positive sweeps go counter-clockwise, hence the sweeps of -90. A square
    // corner has radius 0, and its arc is left out.
    path.moveTo(r.left() + rl, r.top());
    path.lineTo(r.right() - rr, r.top());
    if (rr > 0)
        path.arcTo(QRectF(r.right() - 2 * rr, r.top(), 2 * rr, 2 * rr), 90, -90);
    path.lineTo(r.right(), r.bottom() - rr);
    if (rr > 0)
        path.arcTo(QRectF(r.right() - 2 * rr, r.bottom() - 2 * rr, 2 * rr, 2 * rr), 0, -90);
    path.lineTo(r.left() + rl, r.bottom());
    if (rl > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * rl, 2 * rl, 2 * rl), 270, -90);
    path.lineTo(r.left(), r.top() + rl);
    if (rl > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * rl, 2 * rl), 180, -90);
    path.closeSubpath();
    return path;
}

// The rectangle of a whole face of which r is a piece: extended by more than the corner radius past
// each open side, so that drawing the face clipped to r leaves those sides straight and borderless.
QRectF openEnded(const QRectF &r, qreal radius, Qt::Edges open)
{
    // With a radius of 5 an open left side moves 7 points out. From an inset of 0.5 it lands at
    // -6.5, its corners end at -1.5, and at x 0 only straight edge is left. The clipping can be
    // done by the canvas edge itself.
    const qreal d = radius + 2;
    return r.adjusted(open & Qt::LeftEdge ? -d : 0, open & Qt::TopEdge ? -d : 0, open & Qt::RightEdge ? d : 0,
                      open & Qt::BottomEdge ? d : 0);
}

// Simple vector glyphs for shapes no icon theme names exactly.
bool drawGlyph(QPainter &p, const QString &name, const QRectF &r, const QColor &c)
{
    const qreal w = r.width(), h = r.height();
    // Strokes are 12 percent of the shorter side but at least 1.5: 24 gives 2.88, while 10 would
    // give 1.2 and is raised. The unit is that of the rectangle, so pixels when called for a mask
    // and points when drawn straight onto the canvas.
    const qreal stroke = std::max<qreal>(1.5, std::min(w, h) * 0.12);
    QPen pen(c, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Maps fractions of the rectangle to coordinates, with y growing downwards, so every shape
    // below scales with its box.
    auto pt = [&](qreal x, qreal y) { return QPointF(r.x() + x * w, r.y() + y * h); };
    p.save();
    if (name == QLatin1String("bolt")) {
        QPainterPath path;
        path.moveTo(pt(0.58, 0.02));
        path.lineTo(pt(0.18, 0.56));
        path.lineTo(pt(0.47, 0.56));
        path.lineTo(pt(0.38, 0.98));
        path.lineTo(pt(0.82, 0.40));
        path.lineTo(pt(0.53, 0.40));
        path.closeSubpath();
        p.fillPath(path, c);
    } else if (name == QLatin1String("check")) {
        p.setPen(pen);
        p.drawPolyline(QPolygonF {pt(0.2, 0.52), pt(0.42, 0.74), pt(0.8, 0.3)});
    } else if (name == QLatin1String("cross")) {
        p.setPen(pen);
        p.drawLine(pt(0.28, 0.28), pt(0.72, 0.72));
        p.drawLine(pt(0.72, 0.28), pt(0.28, 0.72));
    } else if (name == QLatin1String("plus") || name == QLatin1String("minus")) {
        p.setPen(pen);
        p.drawLine(pt(0.22, 0.5), pt(0.78, 0.5));
        if (name == QLatin1String("plus"))
            p.drawLine(pt(0.5, 0.22), pt(0.5, 0.78));
    } else if (name.startsWith(QLatin1String("chevron-"))) {
        p.setPen(pen);
        // Takes what follows the eight characters of the prefix. Any direction other than down, up
        // or left is drawn as right.
        const QString d = name.mid(8);
        if (d == QLatin1String("down"))
            p.drawPolyline(QPolygonF {pt(0.25, 0.38), pt(0.5, 0.64), pt(0.75, 0.38)});
        else if (d == QLatin1String("up"))
            p.drawPolyline(QPolygonF {pt(0.25, 0.62), pt(0.5, 0.36), pt(0.75, 0.62)});
        else if (d == QLatin1String("left"))
            p.drawPolyline(QPolygonF {pt(0.62, 0.25), pt(0.36, 0.5), pt(0.62, 0.75)});
        else
            p.drawPolyline(QPolygonF {pt(0.38, 0.25), pt(0.64, 0.5), pt(0.38, 0.75)});
    } else if (name == QLatin1String("triangle-up") || name == QLatin1String("triangle-down")) {
        QPainterPath path;
        if (name == QLatin1String("triangle-up")) {
            path.moveTo(pt(0.5, 0.2));
            path.lineTo(pt(0.85, 0.75));
            path.lineTo(pt(0.15, 0.75));
        } else {
            path.moveTo(pt(0.15, 0.25));
            path.lineTo(pt(0.85, 0.25));
            path.lineTo(pt(0.5, 0.8));
        }
        path.closeSubpath();
        p.fillPath(path, c);
    } else if (name == QLatin1String("exclaim")) {
        // An exclamation mark: a stroke and a dot under it.
        p.setPen(pen);
        p.drawLine(pt(0.5, 0.18), pt(0.5, 0.58));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(pt(0.5, 0.8), stroke * 0.65, stroke * 0.65);
    } else if (name == QLatin1String("dash")) {
        p.setPen(pen);
        p.drawLine(pt(0.28, 0.5), pt(0.72, 0.5));
    } else if (name == QLatin1String("dot")) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(pt(0.3, 0.3), pt(0.7, 0.7)));
    } else if (name == QLatin1String("headset")) {
        // VR goggles: a rounded visor with two lenses and a strap.
        QPainterPath visor = roundedRect(QRectF(pt(0.1, 0.3), pt(0.9, 0.72)), h * 0.12);
        QPainterPath nose;
        nose.addEllipse(QRectF(pt(0.42, 0.58), pt(0.58, 0.8)));
        p.fillPath(visor.subtracted(nose), c);
        p.setPen(QPen(c, stroke * 0.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(pt(0.1, 0.45), pt(0.02, 0.42));
        p.drawLine(pt(0.9, 0.45), pt(0.98, 0.42));
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(QColor(0, 0, 0), 0.45));
        p.drawEllipse(QRectF(pt(0.2, 0.4), pt(0.4, 0.6)));
        p.drawEllipse(QRectF(pt(0.6, 0.4), pt(0.8, 0.6)));
    } else if (name == QLatin1String("move")) {
        p.setPen(pen);
        p.drawLine(pt(0.5, 0.1), pt(0.5, 0.9));
        p.drawLine(pt(0.1, 0.5), pt(0.9, 0.5));
        // Each entry holds the tip of an arm and its direction: 0 up, 1 down, 2 left, 3 right. The
        // two strokes of the head run back from the tip, towards the centre, by 14 percent of the
        // width.
        for (auto [a, b, d] : {std::tuple {0.5, 0.1, 0}, {0.5, 0.9, 1}, {0.1, 0.5, 2}, {0.9, 0.5, 3}}) {
            QPainterPath head;
            const QPointF tip = pt(a, b);
            const qreal s = w * 0.14;
            QPointF l, rr;
            if (d == 0) {
                l = tip + QPointF(-s, s);
                rr = tip + QPointF(s, s);
            } else if (d == 1) {
                l = tip + QPointF(-s, -s);
                rr = tip + QPointF(s, -s);
            } else if (d == 2) {
                l = tip + QPointF(s, -s);
                rr = tip + QPointF(s, s);
            } else {
                l = tip + QPointF(-s, -s);
                rr = tip + QPointF(-s, s);
            }
            p.drawPolyline(QPolygonF {l, tip, rr});
        }
    } else if (name == QLatin1String("trim-left") || name == QLatin1String("trim-right")) {
        // The bracket stands at 0.32 and opens to the right for the left trim, with an arrow
        // coming in from 0.9 towards it; the right trim is the same picture mirrored.
        const bool left = name == QLatin1String("trim-left");
        p.setPen(pen);
        const qreal x = left ? 0.32 : 0.68;
        p.drawLine(pt(x, 0.1), pt(x, 0.9));
        p.drawLine(pt(x, 0.1), pt(left ? x + 0.14 : x - 0.14, 0.1));
        p.drawLine(pt(x, 0.9), pt(left ? x + 0.14 : x - 0.14, 0.9));
        const qreal ax = left ? 0.9 : 0.1;
        p.drawLine(pt(ax, 0.5), pt(left ? 0.45 : 0.55, 0.5));
        p.drawPolyline(QPolygonF {pt(left ? 0.6 : 0.4, 0.36), pt(left ? 0.45 : 0.55, 0.5), pt(left ? 0.6 : 0.4, 0.64)});
    } else if (name == QLatin1String("forbidden")) {
        p.setPen(pen);
        p.drawEllipse(QRectF(pt(0.15, 0.15), pt(0.85, 0.85)));
        p.drawLine(pt(0.28, 0.28), pt(0.72, 0.72));
    } else {
        // An unknown name draws nothing and leaves the painter as it was, because iconMask() goes
        // on to draw an SVG with the same painter.
        p.restore();
        return false;
    }
    p.restore();
    return true;
}

} // namespace

// The colour function has to be callable: color() calls it without a test for names that are
// neither in the palette, nor hex, nor one of the three built-in words.
SkinPainter::SkinPainter(const QJsonObject &palette, const QString &iconFolder,
                         std::function<std::optional<QColor>(const QString &)> themeColor)
    : palette_(palette)
    , iconFolder_(iconFolder)
    , themeColor_(std::move(themeColor))
{
}

QColor SkinPainter::color(const QString &spec) const
{
    QString s = spec.trimmed();
    qreal alpha = 1;
    if (const int at = s.indexOf(QLatin1Char('@')); at > 0) {
        // Text that is not a number reads as 0, which makes the colour invisible. Only an \"@\"
        // after at least one character is taken as a separator.
        alpha = s.mid(at + 1).toDouble();
        s = s.left(at);
    }
    // A palette value may name another entry, for up to four steps; the bound also ends a loop of
    // names that point at each other. An \"@\" inside a palette value is not split off, since that
    // has happened already for the outer text alone.
    for (int depth = 0; depth < 4 && palette_.contains(s); ++depth)
        s = palette_.value(s).toString();
    QColor c;
    if (s.startsWith(QLatin1Char('#'))) {
        // Nine characters mean #RRGGBBAA, with the alpha last, while QColor itself reads such a
        // text with the alpha first. So \"#ff000080\" is taken apart here and gives red at alpha
        // 128.
        if (s.size() == 9) {
            c = QColor(s.left(7));
            c.setAlpha(s.mid(7).toInt(nullptr, 16));
        } else {
            c = QColor(s);
        }
    } else if (s == QLatin1String("white")) {
        c = Qt::white;
    } else if (s == QLatin1String("black")) {
        c = Qt::black;
    } else if (s == QLatin1String("clear")) {
        // Transparent is a valid colour, so it passes the check below and is not replaced.
        c = Qt::transparent;
    } else if (auto t = themeColor_(s)) {
        c = *t;
    }
    if (!c.isValid())
        c = QColor(255, 0, 255); // loud on purpose: an unknown colour shows in the contact sheet
    return withAlpha(c, alpha);
}

// Looks for the SVG of a name and remembers the answer, even an empty one, so a missing icon costs
// its up to 60 file checks (6 sizes in 10 folders) once. A file added to the folder later is not
// noticed for a name already asked for.
QString SkinPainter::iconPath(const QString &name) const
{
    if (const auto hit = iconPaths_.constFind(name); hit != iconPaths_.constEnd())
        return *hit;
    // Small sizes of the theme are single-coloured symbols: they tint cleanly.
    static const char *sizes[] = {"22", "24", "16", "32", "48", "64"};
    static const char *contexts[] = {"actions", "status", "devices",    "places",      "mimetypes",
                                     "emblems", "apps",   "categories", "preferences", "applets"};
    QString found;
    // Size is the outer loop, so a 22 in the last folder wins over a 24 in the first. Changing
    // either list's order can change which picture a name gets.
    for (const char *size : sizes) {
        for (const char *ctx : contexts) {
            const QString path
                = QStringLiteral("%1/%2/%3/%4.svg").arg(iconFolder_, QLatin1String(ctx), QLatin1String(size), name);
            if (QFileInfo::exists(path)) {
                found = path;
                break;
            }
        }
        if (!found.isEmpty())
            break;
    }
    iconPaths_.insert(name, found);
    return found;
}

// Makes a square white picture of a symbol in which only the alpha matters; the caller adds the
// colour. A null image means that the symbol was not found, with the reason in the error argument,
// which must then point to a string.
QImage SkinPainter::iconMask(const QString &name, int pixelSize, QString *error) const
{
    QImage mask(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    // Built-in glyphs come first, so a glyph's name hides an icon of the same name in the folder.
    if (drawGlyph(p, name, QRectF(0, 0, pixelSize, pixelSize), Qt::white))
        return mask;
    const QString path = iconPath(name);
    QSvgRenderer svg(path);
    if (path.isEmpty() || !svg.isValid()) {
        *error = QStringLiteral("icon \"%1\" not found in %2").arg(name, iconFolder_);
        return {};
    }
    svg.render(&p, QRectF(0, 0, pixelSize, pixelSize));
    // Keeps the alpha drawn so far and replaces all colour by white, which turns an icon of
    // several colours into a silhouette.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(mask.rect(), Qt::white);
    return mask;
}

// Draws the recipe in one pass: read the settings, let the branch of its kind draw, then end the
// painter and hand over the image. The frame and frame count matter to the animated kind alone. A
// result without an image means failure.
SkinPainter::Result SkinPainter::paint(const QJsonObject &r, int state, int frame, int frames, qreal scale,
                                       QString *error) const
{
    const QString kind = r.value(QLatin1String("kind")).toString();
    if (r.contains(QLatin1String("frame"))) {
        // A single frame named on its own (frames whose names do not follow one pattern).
        frame = r.value(QLatin1String("frame")).toInt();
        // A recipe that names its own frame overrides the caller's, and its count is 12 if it
        // gives none.
        frames = r.value(QLatin1String("frames")).toInt(12);
    }
    auto str = [&](const char *key, const char *fallback) {
        return r.contains(QLatin1String(key)) ? r.value(QLatin1String(key)).toString() : QString::fromLatin1(fallback);
    };
    // The fallback also serves for a value that is not a number. The text reader above differs: a
    // key that is present but empty stays empty.
    auto num = [&](const char *key, double fallback) { return r.value(QLatin1String(key)).toDouble(fallback); };
    auto flag = [&](const char *key) { return r.value(QLatin1String(key)).toBool(false); };

    // Draws an icon or glyph tinted with a colour into rect (points).
    auto drawIcon = [&](QPainter &p, const QString &name, const QRectF &rect, const QColor &c) -> bool {
        // The mask is rendered at the final pixel size of the longer side, 32 pixels for 16 points
        // at scale 2, so it stays sharp. In a rectangle that is not square, the square mask is
        // squeezed to fit.
        const int px = int(std::ceil(std::max(rect.width(), rect.height()) * scale));
        QImage mask = iconMask(name, px, error);
        if (mask.isNull())
            return false;
        QPainter mp(&mask);
        // The tint takes the mask's shape, and a half-transparent colour makes the symbol half
        // transparent too. The mask's painter has to end before the mask is drawn.
        mp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        mp.fillRect(mask.rect(), c);
        mp.end();
        // Drawn with whatever composition mode the target painter has at that moment; the cut-out
        // symbol of the badge below relies on this.
        p.drawImage(rect, mask);
        return true;
    };

    Result out;
    const QSizeF size = sizeOf(r, QSizeF(16, 16));
    Canvas canvas(size, scale);
    // Declared after the canvas, so it is destroyed before the image it paints on.
    auto pp = canvas.painter(scale);
    QPainter &p = *pp;
    const QRectF box(QPointF(0, 0), size);
    bool ok = true;

    const QColor text = color(str("color", "text"));
    // Gives a symbol its colour by state. A colour named in the recipe wins for hover and press;
    // otherwise hover goes 35 percent towards white, press takes the accent, and disabled always
    // fades the normal colour.
    auto stateColor = [&](const QColor &normal) {
        switch (state) {
        case kHover:
            return r.contains(QLatin1String("hoverColor")) ? color(str("hoverColor", "")) : lighter(normal, 0.35);
        case kDown:
            return r.contains(QLatin1String("downColor")) ? color(str("downColor", ""))
                                                          : color(QStringLiteral("accent"));
        case kDisabled:
            return withAlpha(normal, 0.35);
        default:
            return normal;
        }
    };

    if (kind == QLatin1String("icon")) {
        // A tinted icon, optionally on a round or rounded background that reacts to the state.
        const QString shape = str("bg", "none");
        const QColor fg = stateColor(text);
        if (shape != QLatin1String("none")) {
            // Without a colour of its own the background is white at alpha 0: nothing shows at
            // rest, and hover and press lay a faint veil in its place. With one, the same states
            // lighten or darken that colour.
            QColor bg = r.contains(QLatin1String("bgColor")) ? color(str("bgColor", "")) : QColor(255, 255, 255, 0);
            if (state == kHover)
                bg = r.contains(QLatin1String("bgColor")) ? lighter(bg, 0.12) : color(QStringLiteral("veil@0.1"));
            else if (state == kDown)
                bg = r.contains(QLatin1String("bgColor")) ? darker(bg, 0.18) : color(QStringLiteral("veil@0.16"));
            else if (state == kDisabled)
                bg = withAlpha(bg, 0.4);
            p.setPen(Qt::NoPen);
            p.setBrush(bg);
            if (shape == QLatin1String("circle"))
                p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
            else
                p.drawPath(roundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), num("radius", 5)));
        }
        // By default a bare symbol fills the shorter side and one on a background takes 62 percent
        // of it, about 20 points on a 32 point button.
        const qreal is
            = num("iconSize", std::min(size.width(), size.height()) * (shape == QLatin1String("none") ? 1.0 : 0.62));
        const QRectF ir((size.width() - is) / 2, (size.height() - is) / 2, is, is);
        ok = drawIcon(p, str("icon", "dot"), ir, fg);
        if (r.contains(QLatin1String("mark"))) {
            // A badge at the lower right: a disc in the icon's colour, set off from the picture by a
            // cleared ring, with a second symbol cut out of it (it shows the row's own background in
            // any theme). The same picture with a mark of its own: a format the user made.
            const qreal ms = is * num("markScale", 0.58);
            const QRectF ring(ir.right() - ms, ir.bottom() - ms, ms, ms);
            const qreal gap = ms * 0.1;
            const QRectF disc = ring.adjusted(gap, gap, -gap, -gap);
            p.save();
            p.setPen(Qt::NoPen);
            // Clear erases what the ellipse covers, so it has to follow the icon; the brush's
            // colour does not show. The disc needs normal drawing again.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.setBrush(Qt::black);
            p.drawEllipse(ring);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setBrush(fg);
            p.drawEllipse(disc);
            // The symbol's alpha now removes parts of the disc, so the black passed for it is
            // never seen. The restore at the end brings back the normal mode.
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            const qreal inset = disc.width() * 0.2;
            // The drawing stands before the \"&& ok\", so the mark is drawn even if the main icon
            // failed, and that earlier failure is still kept.
            ok = drawIcon(p, str("mark", ""), disc.adjusted(inset, inset, -inset, -inset), Qt::black) && ok;
            p.restore();
        }
    } else if (kind == QLatin1String("button") || kind == QLatin1String("field") || kind == QLatin1String("segment")) {
        const QString style = str("style", "secondary");
        const qreal radius = num("radius", 5);
        QColor top, bottom, border;
        // It stays invalid unless a state sets it, and that is the test for drawing it.
        QColor ring; // drawn inside the face over its border, so it stands against the face only
        if (kind == QLatin1String("field")) {
            top = bottom = color(QStringLiteral("deep"));
            border = color(QStringLiteral("line"));
            if (state == kHover)
                ring = color(QStringLiteral("ring"));
            if (state == kDown) {
                // Open reads apart from hovered: a lit face inside the ring.
                top = bottom = lighter(color(QStringLiteral("deep")), 0.08);
                ring = color(QStringLiteral("ring"));
            }
            // Comes after the states and overrides their face and border, while a ring chosen by
            // hover or press stays.
            if (flag("highlight")) {
                top = bottom = lighter(color(QStringLiteral("deep")), 0.05);
                border = color(QStringLiteral("accent2@0.8"));
            }
        } else if (style == QLatin1String("primary")) {
            top = color(QStringLiteral("teal"));
            bottom = color(QStringLiteral("tealDark"));
            border = darker(bottom, 0.15);
        } else if (style == QLatin1String("record")) {
            top = color(QStringLiteral("#e2574c"));
            bottom = color(QStringLiteral("#b93a32"));
            border = darker(bottom, 0.2);
        } else if (style == QLatin1String("ghost")) {
            // The fill has alpha 0 but is a valid colour, so only the border shows at rest.
            top = bottom = QColor(255, 255, 255, 0);
            border = color(QStringLiteral("line"));
        } else if (style == QLatin1String("selected")) {
            top = color(QStringLiteral("teal"));
            bottom = color(QStringLiteral("tealDark"));
            border = bottom;
        } else if (style == QLatin1String("hoverFill")) {
            top = bottom = color(QStringLiteral("veil@0.09"));
            border = QColor(255, 255, 255, 0);
        } else if (style == QLatin1String("dashed")) {
            top = bottom = color(QStringLiteral("accent2@0.06"));
            border = color(QStringLiteral("accent2@0.7"));
        } else { // secondary
            top = lighter(color(QStringLiteral("box")), 0.06);
            bottom = color(QStringLiteral("box"));
            border = color(QStringLiteral("line"));
        }
        // Faces that are themselves the accent: a hover rings them in their title's colour and a press
        // turns them to the accent's far shade (deep in the dark theme, pale in the light one).
        const bool accentFace = style == QLatin1String("primary") || style == QLatin1String("selected")
            || style == QLatin1String("record");
        if (kind != QLatin1String("field")) {
            if (state == kHover) {
                // The fill stays (its title stays as readable as at rest); a ring that stands 3:1 off the
                // face shows the pointer.
                ring = accentFace ? color(QStringLiteral("onAccent")) : color(QStringLiteral("ring"));
                if (style == QLatin1String("ghost") || style == QLatin1String("hoverFill"))
                    top = bottom = color(QStringLiteral("veil@0.08"));
            } else if (state == kDown) {
                // A press fills the face, so it reads apart from both rest and hover.
                top = bottom = accentFace ? color(QStringLiteral("accentDown")) : color(QStringLiteral("pressed"));
                border = darker(top, 0.15);
            } else if (state == kDisabled) {
                // A ghost stays hollow when disabled; the other faces become a pale slot colour.
                // The border keeps its hue and loses 60 percent of its alpha.
                top = bottom = withAlpha(color(QStringLiteral("slot")), style == QLatin1String("ghost") ? 0.0 : 0.45);
                border = withAlpha(border, 0.4);
            }
        }
        QPainterPath path;
        // Half a point of inset centres the one-point border on 0.5, so it covers exactly the
        // outermost point, from 0 to 1, and is not cut in half by the image edge.
        const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
        if (kind == QLatin1String("segment") && flag("joined")) {
            // One piece of a single face cut in three: the face runs on past the open side(s), so the
            // pieces meet without a border or a corner between them.
            const QString pos = str("position", "middle");
            // The left piece is open on its right, the right piece on its left and a middle piece
            // on both sides.
            Qt::Edges open;
            if (pos != QLatin1String("left"))
                open |= Qt::LeftEdge;
            if (pos != QLatin1String("right"))
                open |= Qt::RightEdge;
            path = roundedRect(openEnded(inner, radius, open), radius);
        } else if (kind == QLatin1String("segment")) {
            const QString pos = str("position", "middle");
            // Pieces that are not joined keep a full border each. Only the outer corners of the
            // left and right pieces are round, and a middle piece is a plain rectangle.
            path = segmentPath(inner, radius, pos == QLatin1String("left"), pos == QLatin1String("right"));
        } else {
            path = roundedRect(inner, radius);
        }
        QLinearGradient g(0, 0, 0, size.height());
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.fillPath(path, g);
        QPen pen(border, 1);
        if (style == QLatin1String("dashed"))
            pen.setDashPattern({4, 3});
        p.strokePath(path, pen);
        if (ring.isValid()) {
            // Inside the face, over its border: the ring meets the face, not what is around it.
            p.save();
            p.setClipPath(path);
            // The stroke is centred on the outline and the clip removes its outer half, so 2.5 of
            // its 5 points remain, on top of the border.
            p.strokePath(path, QPen(ring, 5));
            p.restore();
        }
        if (r.contains(QLatin1String("bar"))) {
            // A marker along the bottom edge (a selected toolbar item), inside the face.
            p.save();
            p.setClipPath(path);
            // Three points high and cut by the clip, so it follows the rounded lower corners.
            p.fillRect(QRectF(0, size.height() - 3, size.width(), 3), color(str("bar", "accent")));
            p.restore();
        }
        if (style == QLatin1String("primary") && state == kNormal) {
            // A faint top highlight gives the primary face some depth.
            p.save();
            p.setClipPath(path);
            p.setPen(QPen(color(QStringLiteral("veil@0.2")), 1));
            // Runs between the two corners only, at 1.5, which is the row just below the border.
            p.drawLine(QPointF(radius, 1.5), QPointF(size.width() - radius, 1.5));
            p.restore();
        }
        // The margins that must not be stretched: the corner and two points more, but small enough
        // to leave at least one point between them. A face 12 points wide with radius 5 gets 5 and
        // not 7, which leaves 2 in the middle.
        const qreal cap
            = std::min({radius + 2, std::floor((size.width() - 1) / 2), std::floor((size.height() - 1) / 2)});
        out.hasCaps = true;
        // Segments and three-part faces get margins on the left and right only, for stretching in
        // width.
        if (kind == QLatin1String("segment") || flag("threePart")) {
            out.left = out.right = cap;
        } else {
            out.left = out.right = out.top = out.bottom = cap;
        }
        // A split face: a divider before the right part, which holds the icon (a menu arrow).
        const qreal split = num("split", 0);
        if (split > 0) {
            p.setPen(QPen(withAlpha(border, 0.8), 1));
            // The half point puts the line on whole pixels at scale 1, and it stops 6 points short
            // of the top and bottom edges.
            p.drawLine(QPointF(size.width() - split + 0.5, 6), QPointF(size.width() - split + 0.5, size.height() - 6));
        }
        const qreal iconSize = num("iconSize", 16);
        // The icon is centred in the right part if there is one. On a face of 100 points with a
        // split of 24 that part begins at 76, and a 16 point icon covers 80 to 96.
        const QRectF iconArea = split > 0 ? QRectF(size.width() - split, 0, split, size.height()) : box;
        if (r.contains(QLatin1String("icon")))
            ok = drawIcon(p, str("icon", ""),
                          QRectF(iconArea.center() - QPointF(iconSize / 2, iconSize / 2), QSizeF(iconSize, iconSize)),
                          state == kDisabled                  ? withAlpha(text, 0.4)
                              : state == kDown && !accentFace ? color(QStringLiteral("onPressed"))
                                                              : text);
    } else if (kind == QLatin1String("check")) {
        const bool radio = str("shape", "box") == QLatin1String("radio");
        const QString value = str("value", "off");
        const QRectF b = box.adjusted(1, 1, -1, -1);
        QColor fill = color(QStringLiteral("deep"));
        QColor border = color(QStringLiteral("line"));
        if (state == kHover)
            border = color(QStringLiteral("accent2"));
        // Anything but \"off\" fills the box, while a mark is drawn for \"on\" and \"mixed\" only.
        const bool on = value != QLatin1String("off");
        if (on) {
            fill = state == kDown ? color(QStringLiteral("tealDark")) : color(QStringLiteral("teal"));
            // The border takes the colour of the fill, so the hover colour set above shows on an
            // empty box only.
            border = fill;
        } else if (state == kDown) {
            fill = lighter(fill, 0.1);
        }
        if (state == kDisabled) {
            fill = withAlpha(fill, 0.4);
            border = withAlpha(border, 0.4);
        }
        p.setPen(QPen(border, 1.2));
        p.setBrush(fill);
        if (radio)
            p.drawEllipse(b);
        else
            p.drawRoundedRect(b, 3, 3);
        // The mark is faded by its own alpha, apart from the fill and border.
        const QColor mark = state == kDisabled ? QColor(255, 255, 255, 110) : QColor(255, 255, 255);
        if (value == QLatin1String("on"))
            drawGlyph(p, radio ? QStringLiteral("dot") : QStringLiteral("check"), b, mark);
        else if (value == QLatin1String("mixed"))
            drawGlyph(p, QStringLiteral("dash"), b, mark);
    } else if (kind == QLatin1String("toggle")) {
        const bool on = flag("on");
        const QRectF track = box.adjusted(1, 1, -1, -1);
        QColor fill = on ? color(QStringLiteral("teal")) : color(QStringLiteral("slot"));
        if (state == kDown)
            fill = darker(fill, 0.15);
        else if (state == kHover)
            fill = lighter(fill, 0.1);
        else if (state == kDisabled)
            fill = withAlpha(fill, 0.4);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // The knob leaves two points of track above and below. A switch of 40 by 22 has a track 20
        // high and so a knob of 16.
        const qreal d = track.height() - 4;
        // A switch whose widget tracks a wider knob (for dragging) draws that knob: a round one would
        // leave most of the grab area looking like track.
        const qreal w = std::max(d, num("knobWidth", d + 4) - 4);
        // Two points from the end of the track: for the switch of 40 by 22 a round knob starts at
        // 3 when off and at 21 when on.
        const QRectF knob(on ? track.right() - 2 - w : track.left() + 2, track.top() + 2, w, d);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawRoundedRect(knob.translated(0, 0.8), d / 2, d / 2);
        p.setBrush(state == kDisabled ? QColor(220, 220, 220) : QColor(250, 250, 250));
        p.drawRoundedRect(knob, d / 2, d / 2);
    } else if (kind == QLatin1String("bar")) {
        const bool vertical = str("orientation", "horizontal") == QLatin1String("vertical");
        // Half the thickness by default, which makes the ends full half circles.
        const qreal radius = num("radius", std::min(size.width(), size.height()) / 2);
        QColor c1 = color(str("color", "deep"));
        // Without a second colour the gradient has the same colour at both ends and the bar looks
        // flat. A press sets both to one accent, which removes a gradient too.
        QColor c2 = r.contains(QLatin1String("color2")) ? color(str("color2", "")) : c1;
        if (state == kHover) {
            c1 = lighter(c1, 0.15);
            c2 = lighter(c2, 0.15);
        } else if (state == kDown) {
            c1 = color(QStringLiteral("accent2"));
            c2 = c1;
        }
        // Runs along the length of the bar, unless the flag below turns it across the thickness.
        QLinearGradient g(0, 0, vertical ? 0 : size.width(), vertical ? size.height() : 0);
        if (flag("gradientAcross"))
            g = QLinearGradient(0, 0, vertical ? size.width() : 0, vertical ? 0 : size.height());
        g.setColorAt(0, c1);
        g.setColorAt(1, c2);
        // A bar may be one end of a longer bar (the ends of a knob): rounded at that end only, and
        // running on past the other side so that it meets the middle piece without a notch.
        const QString end = str("end", "both");
        // The piece called \"start\" is round at the left or top and open on the far side; \"end\"
        // is the reverse. With \"both\" nothing is open.
        Qt::Edges open;
        if (end == QLatin1String("end"))
            open |= vertical ? Qt::TopEdge : Qt::LeftEdge;
        else if (end == QLatin1String("start"))
            open |= vertical ? Qt::BottomEdge : Qt::RightEdge;
        auto shape = [&](const QRectF &rect) { return roundedRect(openEnded(rect, radius, open), radius); };
        const QPainterPath path = shape(box);
        p.fillPath(path, g);
        if (r.contains(QLatin1String("border")))
            p.strokePath(shape(box.adjusted(0.5, 0.5, -0.5, -0.5)), QPen(color(str("border", "line")), 1));
        // Margins lie along the length only. A horizontal bar with radius 5 gets 6, but one just 9
        // points long is held to 4, so that a stretchable point remains between them.
        const qreal cap
            = std::min(std::ceil(radius) + 1, std::floor(((vertical ? size.height() : size.width()) - 1) / 2));
        out.hasCaps = true;
        if (vertical)
            out.top = out.bottom = cap;
        else
            out.left = out.right = cap;
    } else if (kind == QLatin1String("knob")) {
        // The larger space at the bottom is for the shadow, which is the same ellipse one point
        // lower and so still ends inside the image.
        const QRectF k = box.adjusted(1.5, 1, -1.5, -2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawEllipse(k.translated(0, 1));
        QColor fill = color(str("color", "#f4f4f4"));
        if (state == kDown || state == kHover)
            fill = lighter(fill, 0.2);
        p.setBrush(fill);
        p.drawEllipse(k);
        // The flag adds a filled disc in the middle, 36 percent of the knob's size, not an
        // outline.
        if (flag("ring")) {
            p.setBrush(color(QStringLiteral("accent2")));
            p.drawEllipse(QRectF(k.center() - QPointF(k.width() * 0.18, k.height() * 0.18),
                                 QSizeF(k.width() * 0.36, k.height() * 0.36)));
        }
    } else if (kind == QLatin1String("illustration") || kind == QLatin1String("tile")
               || kind == QLatin1String("placeholder")) {
        // Read for all three kinds, but only the illustrations change with it.
        const bool selected = flag("selected");
        if (kind == QLatin1String("tile")) {
            // Toolbox tiles: a rounded square in a two-colour gradient with a white symbol.
            QLinearGradient g(0, 0, size.width(), size.height());
            g.setColorAt(0, color(str("color", "teal")));
            g.setColorAt(1, color(str("color2", "accent2")));
            const QPainterPath path = roundedRect(box.adjusted(2, 2, -2, -2), size.width() * 0.22);
            p.fillPath(path, g);
            p.save();
            p.setClipPath(path);
            // Lightens the upper 45 percent like a gloss; the clip keeps it inside the rounded
            // corners.
            p.fillRect(QRectF(0, 0, size.width(), size.height() * 0.45), color(QStringLiteral("veil@0.09")));
            p.restore();
            const qreal is = size.width() * 0.5;
            ok = drawIcon(p, str("icon", ""), QRectF((size.width() - is) / 2, (size.height() - is) / 2, is, is),
                          QColor(255, 255, 255, 240));
        } else if (kind == QLatin1String("placeholder")) {
            // Thumbnail stand-ins: a dark card with a muted symbol.
            QLinearGradient g(0, 0, 0, size.height());
            g.setColorAt(0, lighter(color(QStringLiteral("surface")), 0.06));
            g.setColorAt(1, color(QStringLiteral("deep")));
            p.fillPath(roundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), num("radius", 6)), g);
            p.strokePath(roundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), num("radius", 6)),
                         QPen(color(QStringLiteral("line")), 1));
            const qreal is = std::min(size.width(), size.height()) * num("iconScale", 0.42);
            ok = drawIcon(p, str("icon", ""), QRectF((size.width() - is) / 2, (size.height() - is) / 2, is, is),
                          color(str("color", "text@0.55")));
        } else {
            // Empty-state pictures: a soft halo in the accent colours behind a large symbol.
            const QPointF c = box.center();
            const qreal rad = std::min(size.width(), size.height()) * 0.46;
            QRadialGradient halo(c, rad);
            halo.setColorAt(0, color(str("halo", "accent2@0.22")));
            // A factor of 100 leaves a colour as it is, so the halo is even up to 70 percent of
            // its radius and fades out over the rest. The two lines have to name the same colour
            // for that.
            halo.setColorAt(0.7, color(str("halo", "accent2@0.22")).darker(100));
            halo.setColorAt(1, QColor(0, 0, 0, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(halo);
            p.drawEllipse(c, rad, rad);
            p.setPen(QPen(color(QStringLiteral("accent2@0.35")), 1.2, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, rad * 0.78, rad * 0.78);
            if (selected) {
                p.setPen(QPen(color(QStringLiteral("accent")), 2.5));
                p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
            }
            // The symbol is sized by the halo's radius, not by the picture, so it stays inside the
            // dashed circle's reach as the picture grows.
            const qreal is = rad * num("iconScale", 0.95);
            ok = drawIcon(p, str("icon", ""), QRectF(c.x() - is / 2, c.y() - is / 2, is, is),
                          color(str("color", selected ? "accent" : "accent2")));
            if (r.contains(QLatin1String("badge"))) {
                const qreal bs = rad * 0.5;
                // Placed to the lower right of the centre. In a picture of 100 by 100 the radius
                // is 46, so the disc is 23 wide and starts at 66.1 and 63.8.
                const QRectF br(c.x() + rad * 0.35, c.y() + rad * 0.3, bs, bs);
                p.setPen(Qt::NoPen);
                p.setBrush(color(str("badgeColor", "accent")));
                p.drawEllipse(br);
                drawIcon(p, str("badge", "plus"), br.adjusted(bs * 0.18, bs * 0.18, -bs * 0.18, -bs * 0.18),
                         color(QStringLiteral("deep")));
            }
        }
    } else if (kind == QLatin1String("vr")) {
        // VR video modes: a frame showing how the picture is laid out.
        const bool selected = flag("selected");
        // The layout's first letters choose the split: \"lr\" side by side, \"tb\" one above the
        // other, anything else a single picture. An ending of 360 draws full circles and every
        // other ending half ones, so the default is one half circle.
        const QString layout = str("layout", "2d180");
        const QRectF card = box.adjusted(1, 1, -1, -1);
        p.fillPath(roundedRect(card, 8), selected ? color(QStringLiteral("teal@0.18")) : color(QStringLiteral("deep")));
        p.strokePath(
            roundedRect(card, 8),
            QPen(selected ? color(QStringLiteral("accent")) : color(QStringLiteral("line")), selected ? 2 : 1));
        const QRectF pic
            = card.adjusted(card.width() * 0.14, card.height() * 0.18, -card.width() * 0.14, -card.height() * 0.18);
        const QColor ink = selected ? color(QStringLiteral("accent")) : color(QStringLiteral("text"));
        const bool full = layout.endsWith(QLatin1String("360"));
        // Each of two parts ends two points before the middle, which leaves a gap of four between
        // them.
        QList<QRectF> parts;
        if (layout.startsWith(QLatin1String("lr")))
            parts = {QRectF(pic.x(), pic.y(), pic.width() / 2 - 2, pic.height()),
                     QRectF(pic.center().x() + 2, pic.y(), pic.width() / 2 - 2, pic.height())};
        else if (layout.startsWith(QLatin1String("tb")))
            parts = {QRectF(pic.x(), pic.y(), pic.width(), pic.height() / 2 - 2),
                     QRectF(pic.x(), pic.center().y() + 2, pic.width(), pic.height() / 2 - 2)};
        else
            parts = {pic};
        for (const QRectF &part : parts) {
            p.setPen(QPen(ink, 1.4));
            // The half circle is a pie whose angles count in sixteenths of a degree: from 0 over
            // 180 degrees counter-clockwise, which is the upper half with its flat side on the
            // part's centre line.
            p.setBrush(withAlpha(ink, 0.12));
            if (full)
                p.drawEllipse(part.center(), part.height() / 2, part.height() / 2);
            else
                p.drawPie(QRectF(part.center().x() - part.height() / 2, part.center().y() - part.height() / 2,
                                 part.height(), part.height()),
                          0, 180 * 16);
            // A thinner, paler line inside: a narrow upright ellipse makes the full circle read as
            // a globe, and the half circle gets its base line drawn over.
            p.setPen(QPen(withAlpha(ink, 0.6), 1));
            if (full)
                p.drawEllipse(part.center(), part.height() / 5, part.height() / 2);
            else
                p.drawLine(QPointF(part.center().x() - part.height() / 2, part.center().y()),
                           QPointF(part.center().x() + part.height() / 2, part.center().y()));
        }
    } else if (kind == QLatin1String("badge")) {
        p.setPen(Qt::NoPen);
        p.setBrush(color(str("bgColor", "accent")));
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        const qreal is = size.width() * 0.62;
        ok = drawIcon(p, str("icon", "check"), QRectF((size.width() - is) / 2, (size.height() - is) / 2, is, is),
                      color(str("color", "white")));
    } else if (kind == QLatin1String("panel")) {
        const qreal radius = num("radius", 8);
        const QPainterPath path = roundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius);
        p.fillPath(path, color(str("fill", "box")));
        if (r.contains(QLatin1String("border")))
            p.strokePath(path, QPen(color(str("border", "line")), num("borderWidth", 1)));
        out.hasCaps = true;
        // The shorter side limits all four margins, so a stretchable point is left in both
        // directions.
        out.left = out.right = out.top = out.bottom
            = std::min(radius + 2, std::floor((std::min(size.width(), size.height()) - 1) / 2));
        if (r.contains(QLatin1String("caps"))) {
            // Margins in the recipe replace the computed ones, in the order left, top, right,
            // bottom. An entry that is missing reads as 0.
            const QJsonArray caps = r.value(QLatin1String("caps")).toArray();
            out.left = caps.at(0).toDouble();
            out.top = caps.at(1).toDouble();
            out.right = caps.at(2).toDouble();
            out.bottom = caps.at(3).toDouble();
        }
    } else if (kind == QLatin1String("light")) {
        const int level = int(num("level", 4)); // 1 brightest .. 4 off
        const QRectF d = box.adjusted(3, 3, -3, -3);
        // Levels 1, 2 and 3 glow at 1.0, 0.6 and 0.3; every other level is off.
        const qreal glow = level == 1 ? 1.0 : level == 2 ? 0.6 : level == 3 ? 0.3 : 0.0;
        if (glow > 0) {
            QRadialGradient g(box.center(), size.width() / 2);
            g.setColorAt(0, color(QStringLiteral("accent")).lighter(110));
            g.setColorAt(1, QColor(0, 0, 0, 0));
            // The opacity dims the halo as a whole and has to go back to 1 afterwards, or the lamp
            // itself would be dimmed as well.
            p.setOpacity(glow);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(box);
            p.setOpacity(1);
        }
        p.setPen(Qt::NoPen);
        // The lamp moves from the slot colour towards the accent by the same amount, so at level 2
        // it is 60 percent accent.
        p.setBrush(glow > 0 ? mix(color(QStringLiteral("slot")), color(QStringLiteral("accent")), glow)
                            : color(QStringLiteral("slot")));
        p.drawEllipse(d);
    } else if (kind == QLatin1String("cursor")) {
        // White symbol with a dark outline, readable on any background.
        const QRectF g = box.adjusted(2, 2, -2, -2);
        // The outline is the symbol itself drawn four times in a dark colour, one point off in
        // each direction, and the coloured one has to come last to cover the middle.
        for (const QPointF off : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
            drawGlyph(p, str("icon", "move"), g.translated(off), QColor(20, 20, 20, 220));
        drawGlyph(p, str("icon", "move"), g,
                  str("icon", "") == QLatin1String("forbidden") ? color(QStringLiteral("#ff6b5e")) : QColor(Qt::white));
    } else if (kind == QLatin1String("playhead")) {
        const qreal cx = size.width() / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(color(QStringLiteral("accent")));
        // Starts at 8, behind the head whose tip reaches 11, so there is no gap between the two.
        p.drawRect(QRectF(cx - 1, 8, 2, size.height() - 8));
        QPainterPath head;
        head.moveTo(1, 0);
        head.lineTo(size.width() - 1, 0);
        head.lineTo(size.width() - 1, 6);
        head.lineTo(cx, 11);
        head.lineTo(1, 6);
        head.closeSubpath();
        p.drawPath(head);
        out.hasCaps = true;
        // Twelve points hold the whole head with its tip at 11, so stretching in height only
        // lengthens the line.
        out.top = 12;
        out.bottom = 2;
    } else if (kind == QLatin1String("vernier")) {
        QPainterPath tab;
        // A tab that points down, with straight sides for 65 percent of its height. One point is
        // left free on every side for its outline.
        tab.moveTo(1, 1);
        tab.lineTo(size.width() - 1, 1);
        tab.lineTo(size.width() - 1, size.height() * 0.65);
        tab.lineTo(size.width() / 2, size.height() - 1);
        tab.lineTo(1, size.height() * 0.65);
        tab.closeSubpath();
        p.fillPath(tab, color(QStringLiteral("accent")));
        p.strokePath(tab, QPen(darker(color(QStringLiteral("accent")), 0.35), 1));
    } else if (kind == QLatin1String("trimFrame")) {
        const QColor c = color(QStringLiteral("accent"));
        // One point of inset with a stroke of two lets the frame fill the outer two points
        // exactly.
        const QRectF f = box.adjusted(1, 1, -1, -1);
        p.strokePath(roundedRect(f, 4), QPen(c, 2));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(0, 0, 7, size.height()), 3, 3);
        p.drawRoundedRect(QRectF(size.width() - 7, 0, 7, size.height()), 3, 3);
        p.setBrush(darker(c, 0.5));
        p.drawRect(QRectF(3, size.height() / 2 - 5, 1, 10));
        p.drawRect(QRectF(size.width() - 4, size.height() / 2 - 5, 1, 10));
        out.hasCaps = true;
        // One point more than the handles are wide, so stretching never distorts them.
        out.left = out.right = 8;
        out.top = out.bottom = 6;
    } else if (kind == QLatin1String("frames")) {
        const QString anim = str("anim", "spinner");
        // Progress from 0 to 1 with both ends included: of 12 frames, frame 3 is at 3/11 and frame
        // 11 at 1. A single frame stands at 0, which also avoids a division by zero.
        const qreal t = frames > 1 ? qreal(frame) / (frames - 1) : 0;
        if (anim == QLatin1String("spinner") || anim == QLatin1String("disc")) {
            const QPointF c = box.center();
            const qreal rad = std::min(size.width(), size.height()) * 0.38;
            if (anim == QLatin1String("disc")) {
                QRadialGradient g(c, rad * 1.2);
                g.setColorAt(0, color(QStringLiteral("slot")));
                g.setColorAt(1, color(QStringLiteral("deep")));
                p.setPen(QPen(color(QStringLiteral("line")), 1));
                p.setBrush(g);
                p.drawEllipse(c, rad * 1.2, rad * 1.2);
                p.setBrush(color(QStringLiteral("surface")));
                p.drawEllipse(c, rad * 0.25, rad * 0.25);
            }
            const int spokes = 12;
            for (int i = 0; i < spokes; ++i) {
                // The added 1 keeps the value from going below zero before the remainder is taken.
                // At half time spoke 3 has 0.25 - 0.5 + 1 = 0.75 and an opacity of about 0.79. The
                // brightest spoke is the one just behind t, so the light turns clockwise with a
                // fading tail.
                const qreal phase = std::fmod(qreal(i) / spokes - t + 1.0, 1.0);
                const qreal a = 2 * M_PI * i / spokes;
                const QPointF d(std::cos(a), std::sin(a));
                p.setPen(QPen(withAlpha(color(QStringLiteral("accent2")), 0.15 + 0.85 * phase),
                              std::max<qreal>(1.5, rad * 0.16), Qt::SolidLine, Qt::RoundCap));
                // Each spoke covers the outer 45 percent of the radius and leaves the middle free.
                p.drawLine(c + d * rad * 0.55, c + d * rad);
            }
        } else if (anim == QLatin1String("stripes")) {
            p.fillPath(roundedRect(box, size.height() / 2), color(QStringLiteral("teal")));
            p.save();
            p.setClipPath(roundedRect(box, size.height() / 2));
            // One stripe and one gap are 2.5 heights long together. The whole run shifts by
            // exactly one such period, so the last picture matches the first and the animation can
            // repeat without a jump.
            const qreal period = size.height() * 2.5;
            const qreal shift = t * period;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 46));
            // Begins well left of the bar, because each band leans to the right by the bar's
            // height and the shift moves them all; starting at 0 would leave the left end empty.
            for (qreal x = -period * 2 + shift; x < size.width() + period; x += period) {
                QPolygonF band {QPointF(x, size.height()), QPointF(x + period / 2, size.height()),
                                QPointF(x + period / 2 + size.height(), 0), QPointF(x + size.height(), 0)};
                p.drawPolygon(band);
            }
            p.restore();
        } else if (anim == QLatin1String("download")) {
            const QColor c = color(QStringLiteral("accent"));
            // The sine goes 0, 1, 0 over the run, so the arrow sinks from 12 to 42 percent of the
            // height at half time and comes back up to where it began.
            const qreal y = size.height() * (0.12 + 0.3 * std::sin(t * M_PI));
            drawIcon(p, QStringLiteral("arrow-down"),
                     QRectF(size.width() * 0.2, y, size.width() * 0.6, size.height() * 0.55), c);
            p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(size.width() * 0.18, size.height() * 0.88),
                       QPointF(size.width() * 0.82, size.height() * 0.88));
        } else if (anim == QLatin1String("speed")) {
            // A gauge whose needle sweeps up while the arc fills with the accent colours.
            const QPointF c(size.width() / 2, size.height() * 0.78);
            const qreal rad = std::min(size.width() * 0.42, size.height() * 0.68);
            // Fast at first and slow at the end: at half time the gauge already stands at 0.875.
            // The arc, the needle and the symbol all use this value and so stay together.
            const qreal ease = 1 - std::pow(1 - t, 3);
            const QRectF arcBox(c.x() - rad, c.y() - rad, rad * 2, rad * 2);
            p.setPen(QPen(color(QStringLiteral("slot")), rad * 0.14, Qt::SolidLine, Qt::RoundCap));
            // Angles are in sixteenths of a degree. Starting at 180 with a negative sweep, the arc
            // runs clockwise from the left over the top to the right.
            p.drawArc(arcBox, 180 * 16, -180 * 16);
            QConicalGradient g(c, 180);
            g.setColorAt(0, color(QStringLiteral("accent2")));
            g.setColorAt(0.5, color(QStringLiteral("accent")));
            g.setColorAt(1, color(QStringLiteral("accent")));
            p.setPen(QPen(QBrush(g), rad * 0.14, Qt::SolidLine, Qt::RoundCap));
            // Skipped at the very start, where the pen's round cap could leave a dot for an arc of
            // no length.
            if (ease > 0.005)
                p.drawArc(arcBox, 180 * 16, int(-180 * 16 * ease));
            for (int i = 0; i <= 10; ++i) {
                // Eleven marks 18 degrees apart, from left to right; the first, the middle and the
                // last are thicker. The sine is negated because y grows downwards.
                const qreal a = M_PI - M_PI * i / 10;
                const QPointF d(std::cos(a), -std::sin(a));
                p.setPen(QPen(color(QStringLiteral("text@0.6")), i % 5 == 0 ? 2 : 1));
                p.drawLine(c + d * rad * 0.72, c + d * rad * 0.82);
            }
            // The needle's angle falls from 180 degrees to 0 with the eased progress: at 0.875 it
            // stands 22.5 degrees above the right end.
            const qreal na = M_PI - M_PI * ease;
            const QPointF nd(std::cos(na), -std::sin(na));
            p.setPen(QPen(QColor(Qt::white), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(c, c + nd * rad * 0.7);
            p.setPen(Qt::NoPen);
            p.setBrush(color(QStringLiteral("accent")));
            p.drawEllipse(c, rad * 0.09, rad * 0.09);
            drawIcon(p, QStringLiteral("bolt"), QRectF(c.x() - rad * 0.16, c.y() - rad * 0.5, rad * 0.32, rad * 0.32),
                     withAlpha(color(QStringLiteral("accent")), 0.35 + 0.65 * ease));
        } else if (anim == QLatin1String("connect")) {
            // A row of dots between the computer and the phone, a bright pulse travelling along it.
            const int dots = 9;
            for (int i = 0; i < dots; ++i) {
                const qreal x = size.width() * (0.1 + 0.8 * i / (dots - 1));
                // The doubled time makes the pulse cross the row twice in one run. This is each
                // dot's distance from the pulse, as a fraction of the row.
                const qreal phase = std::fabs(qreal(i) / (dots - 1) - std::fmod(t * 2, 1.0));
                // The glow is gone at a quarter of the row: with nine dots, the neighbour of a
                // fully lit one glows at 0.5. It sets both the colour and the size of a dot.
                const qreal glow = std::max<qreal>(0, 1 - phase * 4);
                p.setPen(Qt::NoPen);
                p.setBrush(mix(color(QStringLiteral("slot")), color(QStringLiteral("accent")), glow));
                const qreal d = size.height() * (0.22 + 0.12 * glow);
                p.drawEllipse(QPointF(x, size.height() / 2), d / 2, d / 2);
            }
        }
    } else {
        *error = QStringLiteral("unknown kind \"%1\"").arg(kind);
        ok = false;
    }
    // Painting has to end before the image is copied into the result, and this also happens on
    // failure.
    p.end();
    if (!ok)
        return {};
    // Set only now: during the drawing the painter's own scale did the enlarging, and a ratio set
    // earlier would have been applied on top of it.
    canvas.image.setDevicePixelRatio(scale);
    out.image = canvas.image;
    return out;
}
