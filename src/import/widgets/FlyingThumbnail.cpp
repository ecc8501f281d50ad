/*
 * Prepares two pictures of one thumbnail at construction, then works out the frame and the
 * matching picture from the current time on each request, so an animation only has to set the
 * time.
 */
#include "FlyingThumbnail.h"

#include "NSImageFrameDrawer.h"

#include <cmath>

namespace {

// Rounds to whole pixels but keeps each side at 1 or more: 0.3 x 20.6 becomes 1 x 21.
QSize whole(const QSizeF &size)
{
    return QSize(std::max(1, int(std::lround(size.width()))), std::max(1, int(std::lround(size.height()))));
}

} // namespace

FlyingThumbnail::FlyingThumbnail(const QImage &image, const QRectF &from, const QRectF &to, QObject *parent)
    : QObject(parent)
    , m_from(from)
    , m_to(to)
{
    if (!image.isNull() && !from.isEmpty()) {
        const double side = TransAnimationFlight::roundSide(from);
        m_roundRect = FrameDrawer::imageWithRoundRectSize(image, whole(from.size()), 5);
        m_round = FrameDrawer::imageWithRoundSize(image, whole(QSizeF(side, side)), 5);
    }
}

void FlyingThumbnail::setTime(qreal seconds)
{
    m_time = seconds;
    Q_EMIT changed();
}

TransAnimationFlight::Frame FlyingThumbnail::frame() const
{
    return TransAnimationFlight::frameAt(m_from, m_to, m_time);
}

const QImage &FlyingThumbnail::picture() const
{
    return frame().round ? m_round : m_roundRect;
}
