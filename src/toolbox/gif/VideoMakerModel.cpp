/*
 * Works out which moments of a video go into a GIF and extracts them as JPEG files.
 * loadMovieWithPath opens the video just long enough to record its length and size for the
 * sliders. The static functions use none of that state: getGifArray opens a grabber of its own,
 * takes the size from frameSizeCap and the moments from frameTimes, and saves each picture through
 * PhotoOrientationHelper.
 */
#include "VideoMakerModel.h"

#include "FrameGrabber.h"
#include "PhotoOrientationHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cmath>

bool VideoMakerModel::loadMovieWithPath(const QString &path)
{
    // Path and duration are reset before the video is opened, so after a failed load hasAddMovie()
    // is false even if another video was loaded before.
    m_path.clear();
    m_name = QFileInfo(path).completeBaseName();
    m_duration = 0;
    FrameGrabber grabber;
    // Written as !(x > 0) so that a NaN duration is refused as well; x <= 0 would let it through.
    if (!grabber.open(QFile::encodeName(path).toStdString()) || !(grabber.duration() > 0))
        return false;
    m_path = path;
    m_duration = grabber.duration();
    m_width = grabber.displayWidth();
    m_height = grabber.displayHeight();
    return true;
}

double VideoMakerModel::durationMaximum() const
{
    return m_duration < 10 ? m_duration : 10.0;
}

double VideoMakerModel::durationInitial() const
{
    return m_duration < 6 ? m_duration : 6.0;
}

// Each limit stands alone: 125 s gives minutes up to 2 and seconds up to 59, so the fields
// together can name a time past the end. A 45 s video allows seconds up to 45 only.
VideoMakerModel::TimeFieldLimits VideoMakerModel::timeFieldLimits(double duration)
{
    TimeFieldLimits limits;
    const int hours = int(duration / 3600);
    const double rest = duration - 3600.0 * hours;
    const int minutes = int(rest / 60);
    if (hours < 1) {
        if (minutes >= 1) {
            limits.minutesMax = minutes;
            limits.minutesEditable = true;
            limits.secondsMax = 59;
        } else {
            limits.secondsMax = int(rest);
        }
        return limits;
    }
    limits.hoursMax = hours;
    limits.hoursEditable = true;
    limits.minutesMax = 59;
    limits.minutesEditable = true;
    limits.secondsMax = minutes >= 1 ? 59 : int(rest);
    return limits;
}

// Each part is cut down, not rounded: 75.5 s gives "00", "01", "15" and "50".
VideoMakerModel::TimeFields VideoMakerModel::timeFields(float seconds)
{
    const int hours = int(seconds / 3600.0f);
    float rest = seconds - 3600.0f * float(hours);
    const int minutes = int(rest / 60.0f);
    rest -= 60.0f * float(minutes);
    const int whole = int(rest);
    const int hundredths = int((rest - float(whole)) * 100.0f);
    return {QString::asprintf("%02d", hours), QString::asprintf("%02d", minutes), QString::asprintf("%02d", whole),
            QString::asprintf("%d", hundredths)};
}

float VideoMakerModel::secondsOf(int hours, int minutes, int seconds, int hundredths)
{
    return float(hours * 3600 + minutes * 60 + seconds) + float(hundredths) / 100.0f;
}

double VideoMakerModel::nextPreviewTime(double current, double start, double duration)
{
    const double next = current + kStep;
    // The end itself is still shown: with start 2 and duration 1, 2.75 leads to 3.0, and 3.0 leads
    // back to 2.
    return next > start + duration ? start : next;
}

QString VideoMakerModel::gifSizeText(double duration)
{
    const float megabytes = float(duration) * 50.0f * 4.0f / 1000.0f;
    return QString::asprintf("%.2f MB", double(megabytes));
}

QList<double> VideoMakerModel::frameTimes(double start, double duration, double videoLength)
{
    QList<double> times;
    // A negative start is raised before the end is computed, so the span keeps its full duration.
    start = std::max(0.0, start);
    double end = start + std::max(0.0, duration);
    if (videoLength > 0) {
        // A span reaching past the video would only repeat its last picture.
        start = std::min(start, videoLength);
        end = std::min(end, videoLength);
    }
    // A small tolerance so that an end on the quarter second is included despite rounding.
    for (int k = 0;; ++k) {
        // Multiplying by k avoids the error that repeated adding would build up. Start 1 and
        // duration 1 give five times, 1.0 to 2.0; a zero duration still gives one.
        const double t = start + kStep * k;
        if (t > end + 1e-6)
            break;
        times << t;
    }
    return times;
}

void VideoMakerModel::frameSizeCap(int width, int height, double *capWidth, double *capHeight)
{
    // Only the width is limited, so a narrow picture keeps its height however tall it is. 1920 x
    // 1080 gives a cap of 500 x 281.25.
    if (width <= kMaxFrameWidth) {
        *capWidth = width;
        *capHeight = height;
        return;
    }
    *capWidth = kMaxFrameWidth;
    *capHeight = kMaxFrameWidth * double(float(height) / float(width));
}

QStringList VideoMakerModel::getGifArray(const QString &videoPath, double start, double duration, const QString &folder)
{
    QStringList written;
    FrameGrabber grabber;
    if (!grabber.open(QFile::encodeName(videoPath).toStdString()))
        return written;
    double capWidth = 0, capHeight = 0;
    frameSizeCap(grabber.displayWidth(), grabber.displayHeight(), &capWidth, &capHeight);
    grabber.setMaximumSize(capWidth, capHeight);
    const QString name = QFileInfo(videoPath).completeBaseName();
    const QList<double> times = frameTimes(start, duration, grabber.duration());
    for (int k = 0; k < times.size(); ++k) {
        const std::optional<RgbaImage> frame = grabber.copyImageAt(times.at(k));
        // A frame that fails is skipped while k moves on, so file numbers can have gaps and the
        // list can be shorter than times.
        if (!frame || frame->isNull())
            continue;
        // This QImage uses the frame's pixels without copying them, so frame must stay alive until
        // the file is written.
        const QImage image(frame->pixels.data(), frame->width, frame->height, int(frame->stride()),
                           QImage::Format_RGBA8888);
        const QString path
            = QDir(folder).filePath(QStringLiteral("%1%2.jpg").arg(name).arg(k, 2, 10, QLatin1Char('0')));
        if (PhotoOrientationHelper::MyCGImageWriteToFile(image, path) == 0)
            written << path;
    }
    return written;
}
