/*
 * Turns a camcorder volume or folder into one loadable source. The factories copy its identity and
 * video paths, a start hands the paths to the shared loader with the source as delegate, and the
 * loader's callbacks request thumbnails and finally store the sorted items. A thumbnail may be
 * ready before or after the load ends: the end callback collects the early ones, onThumbnailEnd
 * the late ones. A cancelled state makes the end callback drop its result.
 */
#include "cameraMediaItem.h"

#include "AVCHDFolder.h"
#include "DiskItem.h"
#include "IM_Logger.h"
#include "OwnImage.h"
#include "ThumbnailCenter.h"
#include "cameraMediaItemDelegate.h"

#include <QFileInfo>
#include <QImage>

#include <algorithm>

CameraMediaItemPtr cameraMediaItem::initWithDiskItem(const DiskItem &disk)
{
    // The constructor is private, so std::make_shared cannot reach it. Shared ownership is
    // required because the notifications call shared_from_this.
    CameraMediaItemPtr source(new cameraMediaItem);
    source->m_volumeName = disk.volumeName();
    source->m_vendorName = disk.vendorName();
    source->m_productName = disk.productName();
    source->m_cameraPath = disk.serialNumber();
    source->m_serialNumber = disk.serialNumber();
    source->m_videoPaths = disk.videoPathArr();
    return source;
}

CameraMediaItemPtr cameraMediaItem::initWithAVCHDItem(const AVCHDFolder &folder)
{
    // Volume and vendor names stay empty here, so displayname gives the folder name alone.
    CameraMediaItemPtr source(new cameraMediaItem);
    source->m_productName = folder.folderName();
    source->m_cameraPath = folder.AVCHDFolderPath();
    source->m_serialNumber = folder.serialNumber();
    source->m_videoPaths = folder.videoPathArr();
    return source;
}

// A source that goes away while it loads needs no cancel: the loader forgets a delegate that is gone
// and cancels its request.
cameraMediaItem::~cameraMediaItem() = default;

QString cameraMediaItem::displayname() const
{
    if (!m_vendorName.isEmpty())
        return QStringLiteral("%1 %2").arg(m_vendorName, m_productName);
    return m_productName;
}

void cameraMediaItem::startLoadDiveceVideo()
{
    IM_Logger::info(QStringLiteral("startLoadDiveceVideo %1").arg(m_serialNumber));
    m_loader = &ZQMediaLoader::defaultMediaLoader();
    // Starting again also leaves the cancelled state; the old items go at once and new ones appear
    // only when the load ends.
    m_state = Loading;
    m_mediaItems.clear();
    // The loader runs its requests one after another, so a busy loader needs no waiting here.
    m_request = m_loader->loadFiles(m_videoPaths, ZQMediaLoader::LoadMediaFiles, this);
}

void cameraMediaItem::canelLoadDiveceVideo()
{
    IM_Logger::info(QStringLiteral("canelLoadDiveceVideo start.."));
    // Set before the loader is asked, so an end callback arriving during or after the cancel finds
    // this state and stores nothing.
    m_state = Cancelled;
    // Before the first start, or once a load has ended, there is no request and only the state
    // changes.
    if (m_loader && m_request) {
        IM_Logger::info(QStringLiteral("canelLoadDiveceVideo do.."));
        m_loader->cancelLoad(*m_request);
    }
    IM_Logger::info(QStringLiteral("canelLoadDiveceVideo end.."));
}

int cameraMediaItem::videoItemCount() const
{
    return int(m_mediaItems.size());
}

IM_MediaItemPtr cameraMediaItem::videoItemAtIndex(int index) const
{
    if (index < 0 || index >= m_mediaItems.size())
        return nullptr;
    return m_mediaItems.at(index);
}

void cameraMediaItem::mediaLoaderDidStartLoad(ZQMediaLoader &, const QVariantMap &)
{
    IM_Logger::info(QStringLiteral("mediaLoaderDidStartLoad %1").arg(m_serialNumber));
    // A cancel made before the loader got to this request stays a cancel.
    if (m_state != Cancelled)
        m_state = Loading;
}

void cameraMediaItem::mediaLoaderDidStartLoadFile(ZQMediaLoader &, const QVariantMap &userInfo)
{
    const QVariant file = userInfo.value(ZQMediaLoaderKeys::CurrentFileKey);
    // A missing key gives an invalid variant, which fails this test too, so no thumbnail is
    // requested.
    if (file.userType() != QMetaType::QString)
        return;
    ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPath(file.toString(), this, ThumbnailSize);
}

void cameraMediaItem::mediaLoaderDidEndLoad(ZQMediaLoader &, const QVariantMap &userInfo)
{
    // Cleared even after a cancel, so that a later cancel does not pass a finished request to the
    // loader.
    m_request.reset();
    if (m_state == Cancelled)
        return;
    m_state = Loaded;
    IM_MediaItemList items = ZQMediaLoader::loadedItems(userInfo);
    // Stable, so clips with equal creation times keep the order in which the loader delivered
    // them.
    std::stable_sort(items.begin(), items.end(),
                     [](const IM_MediaItemPtr &a, const IM_MediaItemPtr &b) { return a->createAt() < b->createAt(); });
    ThumbnailCenter &thumbnails = ThumbnailCenter::defaultThumbnailCenter();
    for (const IM_MediaItemPtr &item : std::as_const(items)) {
        const QString picture = thumbnails.pickThumbnailWithMediaPath(item->mediaPath(), -1, -1);
        // An item without a picture file is still listed, just without an image.
        if (!picture.isEmpty() && QFileInfo::exists(picture)) {
            item->setImage(OwnImage::read(picture));
            item->setThumbnailPath(picture);
        }
        m_mediaItems << item;
    }
    // Told last, when the whole list can be read through videoItemAtIndex.
    if (m_delegate)
        m_delegate->notifyLoadVideoEnd(shared_from_this());
}

void cameraMediaItem::onThumbnailEnd(const QString &mediaPath, double thumbnailTime, int programID)
{
    const auto found = std::find_if(m_mediaItems.cbegin(), m_mediaItems.cend(),
                                    [&](const IM_MediaItemPtr &item) { return item->mediaPath() == mediaPath; });
    // Before the load ends its items are not listed yet; the end picks up the ready thumbnails.
    if (found == m_mediaItems.cend())
        return;
    const QString picture
        = ThumbnailCenter::defaultThumbnailCenter().pickThumbnailWithMediaPath(mediaPath, thumbnailTime, programID);
    // Whether the path is empty or its file is absent, the item keeps the picture it had; only the
    // empty path is logged.
    if (picture.isEmpty()) {
        IM_Logger::info(QStringLiteral("No thumbnail file for %1").arg(mediaPath));
        return;
    }
    if (!QFileInfo::exists(picture))
        return;
    (*found)->setThumbnailPath(picture);
    (*found)->setImage(OwnImage::read(picture));
    // Path and image are both set by now, so the delegate can redraw from the item.
    if (m_delegate)
        m_delegate->notifyUpdataThumbnail(shared_from_this(), *found);
}
