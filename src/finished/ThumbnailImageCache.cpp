#include "ThumbnailImageCache.h"

#include "BackgroundPriority.h"

#include "MainThread.h"
#include "OwnImage.h"

#include <QPointer>
#include <QThreadPool>

namespace {

// Rows are drawn at up to twice their size in points on dense screens.
constexpr int kPixelScale = 2;
constexpr int kKeptPictures = 400;

QImage readScaled(const QString &path, QSize box)
{
    // A record's picture: made in the app's own folders, but a record may name any file (the person's own
    // too, which is then only read, never set aside). A FIFO or device there would hold the reading thread
    // for good.
    QImage image = OwnImage::readOwnOrChosen(path, box);
    if (!image.isNull())
        image.setDevicePixelRatio(kPixelScale);
    return image;
}

} // namespace

ThumbnailImageCache::ThumbnailImageCache(QSize boxSize, QObject *parent)
    : QObject(parent)
    , pixelBox_(boxSize * kPixelScale)
    , images_(kKeptPictures)
{
    readers_.setMaxThreadCount(2);
}

ThumbnailImageCache::~ThumbnailImageCache()
{
    // Reads not started are dropped; one under way finishes and finds the cache gone.
    readers_.clear();
    readers_.waitForDone();
}

QImage ThumbnailImageCache::image(const QString &path)
{
    if (path.isEmpty() || unreadable_.contains(path))
        return {};
    if (const QImage *found = images_.object(path))
        return *found;
    if (pending_.contains(path))
        return {};
    pending_.insert(path);
    QPointer<ThumbnailImageCache> self(this);
    const QSize box = pixelBox_;
    readers_.start(
        [self, path, box] {
            lowerThreadPriorityForBackgroundWork();
            QImage picture = readScaled(path, box);
            dispatchOnMainThread([self, path, picture = std::move(picture)] {
                if (self)
                    self->arrived(path, picture);
            });
        },
        ++nextPriority_);
    return {};
}

void ThumbnailImageCache::arrived(const QString &path, const QImage &image)
{
    if (!pending_.remove(path))
        return; // forgotten meanwhile
    if (image.isNull())
        unreadable_.insert(path);
    else
        images_.insert(path, new QImage(image));
    Q_EMIT imageReady(path);
}

void ThumbnailImageCache::forget(const QString &path)
{
    images_.remove(path);
    unreadable_.remove(path);
    pending_.remove(path);
}
