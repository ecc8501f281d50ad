/*
 * Keeps a clip's range within its media item: the section stores seconds, while callers work in
 * milliseconds. The trim limits are signed offsets for moving an edge, negative meaning earlier,
 * and are computed from the current section, so they shift after a setter runs. Setters write
 * through the section pointer, so other holders of that section see the edit.
 */
#include "CommonClip.h"

#include "SlicesManager.h"
#include "TimelineTime.h"

using TimelineTime::toMs;
using TimelineTime::toSeconds;

CommonClip::CommonClip(IM_MediaItemPtr item, TrimSectionPtr section)
    : ComObject(std::move(item))
    , m_trimSection(std::move(section))
{
}

// Duplicates the section so that trimming the copy leaves this clip's range alone; the media item
// stays shared.
CommonClip::CommonClip(const CommonClip &other)
    : ComObject(other)
    , m_trimSection(other.m_trimSection ? other.m_trimSection->copy() : nullptr)
    , m_position(other.m_position)
    , m_clipType(other.m_clipType)
    , m_focus(other.m_focus)
{
}

std::shared_ptr<CommonClip> CommonClip::copy() const
{
    return std::shared_ptr<CommonClip>(new CommonClip(*this));
}

qint64 CommonClip::duration() const
{
    return m_trimSection ? toMs(m_trimSection->length()) : 0;
}

qint64 CommonClip::clipStartTime() const
{
    if (!hasKnownType() || !m_trimSection)
        return 0;
    return toMs(m_trimSection->start());
}

qint64 CommonClip::clipEndTime() const
{
    return m_trimSection ? toMs(m_trimSection->end()) : 0;
}

qint64 CommonClip::clipOrignDuration() const
{
    return mediaItem() ? toMs(mediaItem()->length()) : 0;
}

qint64 CommonClip::minLeftTrim() const
{
    return hasKnownType() ? -clipStartTime() : 0;
}

qint64 CommonClip::maxLeftTrim() const
{
    // Stops the left edge kMinClipMs short of the end; minRightTrim is the same limit negated, for
    // the right edge.
    return duration() - TimelineTime::kMinClipMs;
}

qint64 CommonClip::minRightTrim() const
{
    return TimelineTime::kMinClipMs - duration();
}

qint64 CommonClip::maxRightTrim() const
{
    // The unused tail of the item: length 10000 with the end at 7000 leaves 3000.
    return hasKnownType() ? clipOrignDuration() - clipEndTime() : 0;
}

QString CommonClip::name() const
{
    return mediaItem() ? mediaItem()->dstTitle() : QString();
}

QString CommonClip::filePath() const
{
    return mediaItem() ? mediaItem()->mediaPath() : QString();
}

QImage CommonClip::image() const
{
    if (!mediaItem() || !hasKnownType())
        return {};
    const QString slice
        = m_clipType == Video ? QStringLiteral("illustration-244_") : QStringLiteral("illustration-246_");
    return SlicesManager::defaultManager().sliceNamed(slice, QStringLiteral("illustration"));
}

void CommonClip::setClipStartTime(qint64 ms)
{
    if (!hasKnownType() || !m_trimSection)
        return;
    // Both old values are read before setStart because the new length depends on them. Moving
    // start 2000, length 5000 to 3000 gives 2000 - 3000 + 5000 = 4000, so start plus length stays
    // 7000.
    const qint64 oldStart = toMs(m_trimSection->start());
    const qint64 oldLength = toMs(m_trimSection->length());
    m_trimSection->setStart(toSeconds(ms));
    m_trimSection->setLength(toSeconds(oldStart - ms + oldLength));
}

void CommonClip::setClipEndTime(qint64 ms)
{
    if (m_trimSection)
        m_trimSection->setEnd(toSeconds(ms));
}
