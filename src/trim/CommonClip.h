#pragma once

#include "ComObject.h"
#include "TrimSection.h"

#include <QImage>
#include <QString>

#include <memory>

// One clip of the timeline: one of the item's own trim sections (the very object in the item's list,
// so an edit of the clip is an edit of the item) placed at a position on the timeline. Times are
// milliseconds; the section counts seconds.
class CommonClip : public ComObject
{
public:
    enum Type : qint64 { Unset = -1, Video = 0, Audio = 1 };

    // initClipWithMediaItem:trimSection: the type stays unset until the track sets it.
    CommonClip(IM_MediaItemPtr item, TrimSectionPtr section);
    ~CommonClip() override = default;

    // A copy with its own copy of the section, the same item, type, position and focus.
    virtual std::shared_ptr<CommonClip> copy() const;

    const TrimSectionPtr &trimSection() const { return m_trimSection; }
    qint64 position() const { return m_position; }
    void setPosition(qint64 ms) { m_position = ms; }
    qint64 clipType() const { return m_clipType; }
    void setClipType(qint64 type) { m_clipType = type; }
    bool focus() const { return m_focus; }
    void setFocus(bool focus) { m_focus = focus; }

    qint64 duration() const;
    qint64 clipStartTime() const;
    qint64 trimBeginTime() const { return clipStartTime(); }
    qint64 clipEndTime() const;
    qint64 clipOrignDuration() const;
    qint64 maxDuration() const { return clipOrignDuration(); }
    // How far each edge may move (negative: left): the left edge back to the item's start, the right
    // edge up to the item's end, and neither so far in that less than 40 ms remain.
    qint64 minLeftTrim() const;
    qint64 maxLeftTrim() const;
    qint64 minRightTrim() const;
    qint64 maxRightTrim() const;

    QString name() const;
    QString filePath() const;
    bool isValid() const { return mediaItem() != nullptr; }
    // The stand-in picture of the clip's kind from the skin (null for other types or without item).
    QImage image() const;

    // Moves the start, keeping the end to the millisecond (video and audio clips only).
    void setClipStartTime(qint64 ms);
    // Moves the end, keeping the start.
    void setClipEndTime(qint64 ms);

protected:
    CommonClip(const CommonClip &other);
    bool hasKnownType() const { return m_clipType == Video || m_clipType == Audio; }

private:
    TrimSectionPtr m_trimSection;
    qint64 m_position = 0;
    qint64 m_clipType = Unset;
    bool m_focus = false;
};

using CommonClipPtr = std::shared_ptr<CommonClip>;
