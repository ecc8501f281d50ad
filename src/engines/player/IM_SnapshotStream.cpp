#include "IM_SnapshotStream.h"

#include "FrameGrabber.h"
#include "GlobalQueue.h"
#include "MainThread.h"
#include "NotificationCenter.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstdlib>

namespace {

constexpr qint64 kSnapshotGridMs = 40;

qint64 snapshotGridKey(qint64 ms)
{
    return ms < 0 ? 0 : ms / kSnapshotGridMs * kSnapshotGridMs;
}

} // namespace

IM_SnapshotStream::IM_SnapshotStream(IM_MediaItemPtr item, const QSize &size)
    : m_item(std::move(item))
    , m_size(size)
    , m_cancel(std::make_shared<std::atomic<bool>>(false))
{
}

IM_SnapshotStream::~IM_SnapshotStream()
{
    m_cancel->store(true);
}

QImage IM_SnapshotStream::thumbnailAtTime(qint64 timeMs, qint64 searchRange, bool startThread)
{
    const qint64 key = snapshotGridKey(timeMs);
    const auto found = m_pictures.constFind(key);
    if (found != m_pictures.constEnd())
        return found.value();
    // A neighbour closer than one grid step stands in (pictures of a strip are rarely that close).
    const qint64 near = std::min(searchRange, kSnapshotGridMs);
    auto after = m_pictures.lowerBound(key);
    if (after != m_pictures.end() && after.key() - key < near)
        return after.value();
    if (after != m_pictures.begin() && key - std::prev(after).key() < near)
        return std::prev(after).value();
    if (!startThread || m_decoding || !m_item || m_size.isEmpty())
        return {};

    m_decoding = true;
    const QString path = m_item->mediaPath();
    const QSize size = m_size;
    auto cancel = m_cancel;
    // The stream is kept by the manager until its item is dropped; the cancel flag says when it is
    // gone, so the result is only stored while it lives.
    IM_SnapshotStream *self = this;
    const bool queued = GlobalQueue::async([path, size, key, cancel, self] {
        QImage picture;
        if (!cancel->load())
            picture = FrameGrabber::grabFile(path, double(key) / 1000.0, size,
                                             MediaProbe::Limits::within(std::chrono::seconds(20), cancel));
        dispatchOnMainThread([picture, key, cancel, self] {
            if (cancel->load())
                return;
            self->m_decoding = false;
            // A picture that cannot be decoded is stored as the null image's stand-in (black), so the
            // strip does not ask for it forever.
            QImage stored = picture;
            if (stored.isNull()) {
                stored = QImage(self->m_size, QImage::Format_RGB32);
                stored.fill(Qt::black);
            }
            self->m_pictures.insert(key, stored);
            NotificationCenter::defaultCenter().post(QStringLiteral("ThumbnailDataChanged"));
        });
    });
    if (!queued)
        m_decoding = false;
    return {};
}
