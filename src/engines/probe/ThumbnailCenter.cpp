#include "ThumbnailCenter.h"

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
    if (!center)
        center = std::make_unique<FFmpegThumbnailCenter>();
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
