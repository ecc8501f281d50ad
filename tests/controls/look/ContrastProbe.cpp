/*
 * Compares renderings pixel by pixel through their contrast ratio. The two text measures differ in
 * how they collect samples, against the same pixel of a text-free rendering or against the
 * commonest colour of an area, and then share one routine that counts the strong samples and picks
 * a representative. The change counters return plain counts. Images are first brought to one
 * format, so that equal colours are equal raw values.
 */
#include "ContrastProbe.h"

#include "ColorMath.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace ContrastProbe {

namespace {

struct Sample
{
    qreal ratio;
    QColor text, background;
    QPoint at;
};

TextContrast pick(std::vector<Sample> samples)
{
    TextContrast out;
    out.textPixels = int(samples.size());
    for (const Sample &s : samples)
        if (s.ratio >= 3)
            out.strongAt.append(s.at);
    out.strongPixels = int(out.strongAt.size());
    // With fewer than six samples no colours are chosen and the ratio stays 1, though the counts
    // and positions are already filled in.
    if (samples.size() < 6)
        return out;
    std::sort(samples.begin(), samples.end(), [](const Sample &a, const Sample &b) { return a.ratio < b.ratio; });
    // 40 samples give index 40 * 95 / 100 = 38, the second highest ratio; 6 give 5, the highest.
    // The division rounds down, so the index stays below the size.
    const Sample &s = samples[samples.size() * 95 / 100];
    out.text = s.text;
    out.background = s.background;
    out.ratio = s.ratio;
    return out;
}

QImage normalised(const QImage &img)
{
    return img.convertToFormat(QImage::Format_RGB32);
}

} // namespace

TextContrast textBetween(const QImage &withText, const QImage &withoutText)
{
    const QImage a = normalised(withText), b = normalised(withoutText);
    std::vector<Sample> samples;
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
            if (pa == pb)
                continue;
            const qreal r = ColorMath::contrastRatio(QColor(pa), QColor(pb));
            // Two different colours of equal luminance have a ratio of 1 and are dropped here too.
            if (r > 1.05)
                samples.push_back({r, QColor(pa), QColor(pb), QPoint(x, y)});
        }
    return pick(std::move(samples));
}

TextContrast textInArea(const QImage &image, const QRect &area)
{
    const QImage img = normalised(image);
    const QRect r = area.intersected(img.rect());
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[img.pixel(x, y)];
    // An area wholly outside the image leaves counts empty; no samples follow and the result keeps
    // its defaults.
    QRgb mode = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best) {
            best = it.value();
            mode = it.key();
        }
    const QColor background(mode);
    std::vector<Sample> samples;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c(img.pixel(x, y));
            const qreal ratio = ColorMath::contrastRatio(c, background);
            if (ratio >= 1.25)
                samples.push_back({ratio, c, background, QPoint(x, y)});
        }
    return pick(std::move(samples));
}

int pixelsChangedAt(const QImage &a, const QImage &b, const QList<QPoint> &at, qreal minimumRatio)
{
    const QImage x = normalised(a), y = normalised(b);
    int n = 0;
    for (const QPoint &pt : at) {
        // A point outside either image counts as unchanged.
        if (!x.rect().contains(pt) || !y.rect().contains(pt))
            continue;
        const QRgb p = x.pixel(pt), q = y.pixel(pt);
        if (p != q && ColorMath::contrastRatio(QColor(p), QColor(q)) >= minimumRatio)
            ++n;
    }
    return n;
}

int pixelsChangedBy(const QImage &a, const QImage &b, qreal minimumRatio)
{
    const QImage x = normalised(a), y = normalised(b);
    int n = 0;
    const int w = std::min(x.width(), y.width()), h = std::min(x.height(), y.height());
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            if (p != q && ColorMath::contrastRatio(QColor(p), QColor(q)) >= minimumRatio)
                ++n;
        }
    return n;
}

} // namespace ContrastProbe
