#include "SoundStampMender.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Whether a stamp lies where the count puts it, within half a packet.
bool onCount(std::int64_t pts, std::int64_t count, std::int64_t tolerance)
{
    return pts != AV_NOPTS_VALUE && std::llabs(pts - count) <= tolerance;
}

} // namespace

std::vector<FFmpeg::PacketPtr> SoundStampMender::take(FFmpeg::PacketPtr packet, std::int64_t length)
{
    m_held.push_back({std::move(packet), length});
    std::vector<FFmpeg::PacketPtr> decided;
    while (m_held.size() > kLookAhead)
        decided.push_back(decideFront());
    return decided;
}

std::vector<FFmpeg::PacketPtr> SoundStampMender::drain()
{
    std::vector<FFmpeg::PacketPtr> decided;
    while (!m_held.empty())
        decided.push_back(decideFront());
    return decided;
}

void SoundStampMender::reset()
{
    m_held.clear();
    m_count.reset();
}

FFmpeg::PacketPtr SoundStampMender::decideFront()
{
    const std::int64_t length = m_held.front().length;
    AVPacket &packet = *m_held.front().packet;
    if (m_count && length > 0) {
        const bool stamped = packet.pts != AV_NOPTS_VALUE;
        if (!stamped || (!onCount(packet.pts, *m_count, length / 2) && comesBack())) {
            packet.pts = *m_count;
            packet.dts = *m_count;
        }
    }
    if (packet.pts != AV_NOPTS_VALUE && length > 0)
        m_count = packet.pts + length;
    else
        m_count.reset();
    FFmpeg::PacketPtr decided = std::move(m_held.front().packet);
    m_held.pop_front();
    return decided;
}

bool SoundStampMender::comesBack() const
{
    const std::int64_t frontLength = m_held.front().length;
    // Where each packet after the front one starts by the count.
    std::int64_t expected = *m_count + frontLength;
    for (std::size_t j = 1; j < m_held.size(); ++j) {
        const Held &later = m_held[j];
        if (later.length <= 0)
            return false; // the count cannot be carried past it
        if (onCount(later.packet->pts, expected, std::max(later.length, frontLength) / 2)) {
            // Confirmed by the next stamped packet, when one has been read: a real gap followed by
            // a frame stamped early by as much would otherwise read as jitter.
            std::int64_t next = expected + later.length;
            bool confirmed = true;
            for (std::size_t k = j + 1; k < m_held.size(); ++k) {
                const Held &after = m_held[k];
                if (after.packet->pts != AV_NOPTS_VALUE) {
                    confirmed = onCount(after.packet->pts, next, std::max(after.length, frontLength) / 2);
                    break;
                }
                if (after.length <= 0)
                    break;
                next += after.length;
            }
            if (confirmed)
                return true;
        }
        expected += later.length;
    }
    return false;
}
