/*
 * Makes small clips with ffmpeg, describes them as media items and measures the pictures a player
 * shows, so that tests can compare rendered grey levels with known ones. The delegate side counts
 * a player's reports. rampLevelAt predicts what rampClip shows at a given time, so the two must
 * keep the same frame rate and grey step.
 */
#include "PlayerTestSupport.h"

#include "TestMedia.h"

#include <QColor>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace PlayerTestSupport {

namespace {

QString generatedClip(const std::string &name, const std::string &source)
{
    return QString::fromStdString(TestMedia::cached(name, [&](const std::string &tmp) {
        // A key frame comes at least every 5 frames, 0.2 s at 25 fps, so a seek has little to
        // decode.
        return TestMedia::run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-c:v", "libx264", "-g", "5",
                               "-pix_fmt", "yuv420p", "-f", "mp4", tmp})
            == 0;
    }));
}

} // namespace

void RecordingDelegate::playerDidStartPlay(IM_EffectPlayer &)
{
    ++starts;
    check();
}

void RecordingDelegate::playerDidChangedProgress(IM_EffectPlayer &)
{
    ++progress;
    check();
}

void RecordingDelegate::playerDidStop(IM_EffectPlayer &)
{
    ++stops;
    check();
}

void RecordingDelegate::check()
{
    // Or-ed in, so one report off the main thread stays noted whatever follows.
    offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
}

QString greyClip()
{
    return generatedClip("player-grey.mp4", "color=c=0x808080:s=160x120:r=25:d=2");
}

QString topLightClip()
{
    return generatedClip("player-top-light.mp4",
                         "color=c=black:s=160x120:r=25:d=2,drawbox=x=0:y=0:w=160:h=60:color=white:t=fill");
}

QString rampClip()
{
    // N is the frame number; the last frame, 49, has luma 196, so 8 bits are enough.
    return generatedClip("player-ramp.mp4",
                         "color=c=black:s=64x48:r=25:d=2,format=yuv420p,geq=lum='N*4':cb=128:cr=128");
}

IM_MediaItemPtr videoItem(const QString &path, int width, int height, double length)
{
    MediaInfo info;
    info.setSourcePath(path);
    info.mediaLength = length;
    info.videoIndicator = 1;
    info.width = width;
    info.height = height;
    info.frameRate = 25;
    return IM_MediaItem::create(info);
}

double meanLevel(const QImage &image, const QRect &part)
{
    // After this cut pixel() stays in range; -1, which no mean can be, tells that nothing was
    // left.
    const QRect area = part.intersected(image.rect());
    if (area.isEmpty())
        return -1;
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            sum += qGreen(image.pixel(x, y));
    return sum / (double(area.width()) * area.height());
}

double rampLevelAt(double seconds)
{
    // At 0.4 s frame 10 has luma 40, shown as 24 * 255 / 219 = 27.9; frames 0 to 4 clamp to 0.
    const double luma = std::round(seconds * 25) * 4;
    return std::clamp((luma - 16) * 255.0 / 219.0, 0.0, 255.0);
}

} // namespace PlayerTestSupport
