#pragma once

#include "CommonClip.h"

#include <QList>

// Where dragged clips land when their first clip is dropped at a time: before the clip under the
// drop time when the time lies in its first half, after it when in its second half (the very end of
// the last clip counts as after it). The model inserts the clips there and the timeline view draws
// its drop marker there, so both always agree.
//
// A drop time outside the remaining clips is clamped to the timeline (before the first clip, after
// the last); on an empty track the clips land at 0.
struct DropLanding
{
    int index = 0; // insertion index among the remaining clips
    qint64 time = 0; // where the first dropped clip starts (ms)
    int nextIndex = -1; // the remaining clip that follows the dropped ones (-1: none)

    static DropLanding at(const QList<CommonClipPtr> &remaining, qint64 dropTime);
};
