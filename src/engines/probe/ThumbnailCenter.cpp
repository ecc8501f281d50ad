#include "ThumbnailCenter.h"

#include "GlobalQueue.h"
#include "MainThread.h"

#include "FFmpegThumbnailCenter.h"

#include <QStringList>

namespace {

std::unique_ptr<ThumbnailCenter> &sharedCenter()
{
    static std::unique_ptr<ThumbnailCenter> center;
    return center;
}

} // namespace

ThumbnailCenter &ThumbnailCenter::defaultThumbnailCenter()
{
    auto &center = sharedCenter();
    if (!center) {
        center = std::make_unique<FFmpegThumbnailCenter>();
        // Its worker thread uses Qt's GUI library: stopped while the application object goes, when
        // that library is still whole, rather than among the process's statics.
        runWhenTheApplicationEnds([] { sharedCenter().reset(); });
    }
    return *center;
}

void ThumbnailCenter::setDefaultThumbnailCenter(std::unique_ptr<ThumbnailCenter> center)
{
    sharedCenter() = std::move(center);
}

QSize ThumbnailCenter::sizeForLevel(int level)
{
    switch (level) {
    case 0:
        return {160, 90};
    case 1:
        return {240, 135};
    case 2:
        return {320, 180};
    default:
        return {480, 270};
    }
}

void ThumbnailCenter::requestWhereWanted(const Entries &entries,
                                         std::function<bool(const QString &file, const QString &picture)> wants,
                                         ThumbnailTarget *target, const QSize &picSize)
{
    if (entries.isEmpty() || !target)
        return;
    const std::weak_ptr<const void> alive = target->lifetimeToken();
    GlobalQueue::async([entries, wants = std::move(wants), target, alive, picSize] {
        QStringList wanted;
        for (const auto &[file, picture] : entries) {
            if (wants(file, picture))
                wanted << file;
        }
        if (wanted.isEmpty())
            return;
        dispatchOnMainThread([wanted, target, alive, picSize] {
            for (const QString &file : wanted) {
                // Checked before each request: a target gone meanwhile is not asked for.
                if (alive.expired())
                    return;
                defaultThumbnailCenter().thumbnailWithMediaPath(file, target, picSize);
            }
        });
    });
}
