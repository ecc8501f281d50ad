#include "MTIntelligentScreenshot.h"

#include "IM_Logger.h"
#include "OwnImage.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

struct ScreenshotSampling
{
    qint64 n = 0; // pixels: where every pass ends
    qint64 p = 0; // n / samples per pixel
    qint64 q = 0; // p / 400
};

ScreenshotSampling screenshotSampling(const MTIntelligentScreenshot::ImageRep &rep)
{
    ScreenshotSampling s;
    s.n = qint64(rep.width) * rep.height;
    s.p = s.n / rep.samplesPerPixel;
    s.q = s.p / 400;
    return s;
}

// Calls visit(red, green, blue) for the samples from start in steps of step (at least 1), until the
// offset reaches the end of the pass; visit answers false to stop early.
template<class Visit>
void forEachScreenshotSample(const MTIntelligentScreenshot::ImageRep &rep, qint64 start, qint64 step, Visit visit)
{
    const qint64 end = std::min<qint64>(screenshotSampling(rep).n, qint64(rep.samples.size()) - 2);
    const auto *data = reinterpret_cast<const uchar *>(rep.samples.constData());
    step = std::max<qint64>(step, 1);
    for (qint64 o = std::max<qint64>(start, 0); o < end; o += step) {
        if (!visit(int(data[o]), int(data[o + 1]), int(data[o + 2])))
            return;
    }
}

// A filter passes when at most limit samples meet its rule; a rejection is logged.
bool passesScreenshotFilter(const MTIntelligentScreenshot::ImageRep *rep,
                            int (*count)(const MTIntelligentScreenshot::ImageRep &), int limit,
                            const QString &rejectLog)
{
    if (!rep)
        return false;
    if (count(*rep) > limit) {
        IM_Logger::info(rejectLog);
        return false;
    }
    return true;
}

} // namespace

std::optional<MTIntelligentScreenshot::ImageRep> MTIntelligentScreenshot::imageRepFromImage(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    ImageRep rep;
    rep.samplesPerPixel = image.hasAlphaChannel() ? 4 : 3;
    const QImage packed
        = image.convertToFormat(rep.samplesPerPixel == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    rep.width = packed.width();
    rep.height = packed.height();
    // Scan lines of a QImage are padded to four bytes; the filters expect rows without gaps.
    const qsizetype rowBytes = qsizetype(rep.width) * rep.samplesPerPixel;
    rep.samples.resize(rowBytes * rep.height);
    for (int y = 0; y < rep.height; ++y)
        std::copy_n(packed.constScanLine(y), rowBytes, rep.samples.data() + rowBytes * y);
    return rep;
}

std::optional<MTIntelligentScreenshot::ImageRep> MTIntelligentScreenshot::imageRepFromPath(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    // Mostly a picture the app wrote itself: only a regular file is read, and set aside only when it lies
    // in the app's own folders.
    return imageRepFromImage(OwnImage::readOwnOrChosen(path));
}

int MTIntelligentScreenshot::darkSampleCount(const ImageRep &rep)
{
    int count = 0;
    forEachScreenshotSample(rep, 0, 4 * screenshotSampling(rep).q, [&count](int r, int g, int b) {
        if (r <= 19 && g <= 19 && b <= 19)
            ++count;
        return true;
    });
    return count;
}

int MTIntelligentScreenshot::brightSampleCount(const ImageRep &rep)
{
    int count = 0;
    forEachScreenshotSample(rep, 0, 4 * screenshotSampling(rep).q, [&count](int r, int g, int b) {
        if (r >= 221 && g >= 221 && b >= 221)
            ++count;
        return true;
    });
    return count;
}

int MTIntelligentScreenshot::closeToAverageSampleCount(const ImageRep &rep)
{
    const ScreenshotSampling s = screenshotSampling(rep);
    const qint64 step = rep.samplesPerPixel * s.q;
    quint32 sumR = 0, sumG = 0, sumB = 0;
    forEachScreenshotSample(rep, s.p / 800, step, [&](int r, int g, int b) {
        sumR += quint32(r);
        sumG += quint32(g);
        sumB += quint32(b);
        return true;
    });
    // The pass is laid out for about 400 samples, so the average is taken over 400 whatever it met.
    const int avgR = int(sumR / 400), avgG = int(sumG / 400), avgB = int(sumB / 400);
    int count = 0;
    forEachScreenshotSample(rep, 0, step, [&](int r, int g, int b) {
        if (std::abs(r - avgR) < 15 && std::abs(g - avgG) < 15 && std::abs(b - avgB) < 15)
            ++count;
        return true;
    });
    return count;
}

int MTIntelligentScreenshot::distinctColourCount(const ImageRep &rep)
{
    const ScreenshotSampling s = screenshotSampling(rep);
    // One place more than the limit: the colour that makes the picture rich ends the pass.
    std::array<std::array<int, 3>, kRichLimit + 2> palette {};
    int colours = 0;
    forEachScreenshotSample(rep, s.q, rep.samplesPerPixel * (s.p / 200), [&](int r, int g, int b) {
        const bool isNew = std::all_of(palette.begin(), palette.begin() + colours, [&](const std::array<int, 3> &c) {
            return std::abs(r - c[0]) >= 20 && std::abs(g - c[1]) >= 20 && std::abs(b - c[2]) >= 20;
        });
        if (!isNew)
            return true;
        palette[colours++] = {r, g, b};
        return colours <= kRichLimit + 1;
    });
    return colours;
}

bool MTIntelligentScreenshot::filterDarkWithImageRep(const ImageRep *rep)
{
    return passesScreenshotFilter(rep, &darkSampleCount, kDarkLimit, QStringLiteral("截图暗色过滤"));
}

bool MTIntelligentScreenshot::filterHighlightWithImageRep(const ImageRep *rep)
{
    return passesScreenshotFilter(rep, &brightSampleCount, kHighlightLimit, QStringLiteral("高亮过滤"));
}

bool MTIntelligentScreenshot::filterLowChromaticAberrationWithImageRep(const ImageRep *rep)
{
    return passesScreenshotFilter(rep, &closeToAverageSampleCount, kCloseLimit, QStringLiteral("低色差过滤"));
}

bool MTIntelligentScreenshot::filterLowColorRichnessWithImageRep(const ImageRep *rep)
{
    if (!rep)
        return false;
    // The first colour starts the palette; rich once a new colour arrives beyond kRichLimit counted.
    if (distinctColourCount(*rep) > kRichLimit + 1) {
        IM_Logger::info(QStringLiteral("色彩丰富度"));
        return true;
    }
    return false;
}

bool MTIntelligentScreenshot::screenshotRecognitionWithImagePath(const QString &path)
{
    const std::optional<ImageRep> rep = imageRepFromPath(path);
    if (!rep)
        return false;
    if (!filterDarkWithImageRep(&*rep) || !filterHighlightWithImageRep(&*rep)
        || !filterLowChromaticAberrationWithImageRep(&*rep))
        return false;
    IM_Logger::info(QStringLiteral("截图有效"));
    return true;
}

// A failing count is above the limit and at most what a pass can sample, so the proportional score
// (30 x the integer part of 1 - count / 400) is always 0.
int MTIntelligentScreenshot::scoreFilterDarkWithImageRep(const ImageRep *rep)
{
    return rep && darkSampleCount(*rep) <= kDarkLimit ? 30 : 0;
}

int MTIntelligentScreenshot::scoreFilterHighlightWithImageRep(const ImageRep *rep)
{
    return rep && brightSampleCount(*rep) <= kHighlightLimit ? 30 : 0;
}

int MTIntelligentScreenshot::scoreFilterLowChromaticAberrationWithImageRep(const ImageRep *rep)
{
    if (!rep)
        return 0;
    return closeToAverageSampleCount(*rep) <= kCloseLimit ? 40 : 30;
}

bool MTIntelligentScreenshot::scoreFilterLowColorRichnessWithImageRep(const ImageRep *rep)
{
    return filterLowColorRichnessWithImageRep(rep);
}

int MTIntelligentScreenshot::scoreScreenshotRecognitionWithImagePath(const QString &path)
{
    const std::optional<ImageRep> rep = imageRepFromPath(path);
    if (!rep)
        return 0;
    const int d = scoreFilterDarkWithImageRep(&*rep);
    IM_Logger::info(QStringLiteral("score %1").arg(d));
    if (d < 30)
        return d;
    const int h = scoreFilterHighlightWithImageRep(&*rep);
    if (h <= 29)
        return d + h;
    const int c = scoreFilterLowChromaticAberrationWithImageRep(&*rep);
    return c > 39 ? 100 : d + h + c;
}
