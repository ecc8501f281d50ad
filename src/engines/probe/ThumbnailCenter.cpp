#include "ThumbnailCenter.h"

#include "MainThread.h"

#include "FFmpegThumbnailCenter.h"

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
