/*
 * Finds the clip half that holds the drop time and turns it into an insertion place, without
 * changing any clip. It expects the clips in time order.
 */
#include "DropLanding.h"

#include <algorithm>

DropLanding DropLanding::at(const QList<CommonClipPtr> &remaining, qint64 dropTime)
{
    DropLanding landing;
    const qsizetype n = remaining.size();
    if (n == 0)
        return landing;
    const CommonClip &last = *remaining.last();
    const qint64 first = remaining.first()->position();
    const qint64 end = last.position() + last.duration();
    const qint64 t = std::clamp(dropTime, std::min(first, end), std::max(first, end));
    for (qsizetype i = 0; i < n; ++i) {
        const CommonClip &clip = *remaining.at(i);
        const qint64 position = clip.position();
        const qint64 duration = clip.duration();
        // For a clip at 1000 lasting 2000, a drop at 1999 lands before it at 1000, and one at 2000
        // lands after it at 3000.
        const qint64 half = duration / 2;
        if (position <= t && t < position + half) {
            landing.index = int(i);
            landing.time = position;
            landing.nextIndex = int(i);
            return landing;
        }
        const bool isLast = i == n - 1;
        // Only the last clip accepts its own end time; for the others that moment is the start of
        // the next clip.
        if (t >= position + half && ((!isLast && t < position + duration) || (isLast && t <= position + duration))) {
            landing.index = int(i + 1);
            landing.time = position + duration;
            landing.nextIndex = isLast ? -1 : int(i + 1);
            return landing;
        }
    }
    // Only reachable when the clips overlap or leave holes; the end of the timeline is then the
    // safe place.
    landing.index = int(n);
    landing.time = end;
    landing.nextIndex = -1;
    return landing;
}
