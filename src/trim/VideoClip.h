#pragma once

#include "CommonClip.h"

#include <QSize>

// A clip of a video track: it draws a strip of thumbnails of its item.
class VideoClip : public CommonClip
{
public:
    using CommonClip::CommonClip;

    std::shared_ptr<CommonClip> copy() const override;

    // Thumbnails are always this size, whatever size is asked.
    static QSize thumbnailRealSize(const QSize &wanted);
    // The thumbnail of the item at timeMs (item time) from the shared snapshot streams, or a null image
    // while it is not decoded; startThread asks for it to be decoded. thumbSize may be updated to the
    // real size.
    QImage thumbnailOfTime(qint64 timeMs, QSize *thumbSize, qint64 searchRange, bool startThread) const;
    // Drops the item's thumbnail decoding.
    void UninitThumbDecode() const;
    QSize getOriginSize() const;
};
