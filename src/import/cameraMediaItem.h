#pragma once

#include "IM_MediaItem.h"
#include "ThumbnailTarget.h"
#include "ZQMediaLoader.h"
#include "ZQMediaLoaderDelegate.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class AVCHDFolder;
class DiskItem;
class cameraMediaItemDelegate;
class cameraMediaItem;
using CameraMediaItemPtr = std::shared_ptr<cameraMediaItem>;

// One camera source: a camcorder volume or a camcorder folder, with the video files its search
// found and, once loaded, their media items (sorted by creation time) with thumbnails.
//
// Loading goes through the shared media loader as one request of its own; cancelling cancels only
// that request. States: 1 waiting -> 2 loading -> 3 loaded; any state -> 4 cancelled. Used on the
// main thread.
class cameraMediaItem : public ZQMediaLoaderDelegate,
                        public ThumbnailTarget,
                        public std::enable_shared_from_this<cameraMediaItem>
{
public:
    enum State { Waiting = 1, Loading = 2, Loaded = 3, Cancelled = 4 };
    static constexpr QSize ThumbnailSize {240, 135};

    static CameraMediaItemPtr initWithDiskItem(const DiskItem &disk);
    static CameraMediaItemPtr initWithAVCHDItem(const AVCHDFolder &folder);
    ~cameraMediaItem() override;

    QString volumeName() const { return m_volumeName; }
    QString vendorName() const { return m_vendorName; }
    QString productName() const { return m_productName; }
    QString cameraPath() const { return m_cameraPath; }
    QString serialNumberID() const { return m_serialNumber; }
    QStringList videoPathArr() const { return m_videoPaths; }
    int loadstart() const { return m_state.load(); }
    // "vendor product" when there is a vendor name, else the product name.
    QString displayname() const;

    cameraMediaItemDelegate *delegate() const { return m_delegate; }
    void setDelegate(cameraMediaItemDelegate *delegate) { m_delegate = delegate; }

    // Hands the video files to the shared loader (queued behind its other work).
    void startLoadDiveceVideo();
    // Cancels this source's load; the source is in state 4 afterwards.
    void canelLoadDiveceVideo();

    int videoItemCount() const;
    IM_MediaItemPtr videoItemAtIndex(int index) const;
    IM_MediaItemList mediaItems() const { return m_mediaItems; }

    // ZQMediaLoaderDelegate
    void mediaLoaderDidStartLoad(ZQMediaLoader &loader, const QVariantMap &userInfo) override;
    void mediaLoaderDidStartLoadFile(ZQMediaLoader &loader, const QVariantMap &userInfo) override;
    void mediaLoaderDidEndLoad(ZQMediaLoader &loader, const QVariantMap &userInfo) override;
    // ThumbnailTarget
    void onThumbnailEnd(const QString &mediaPath, double thumbnailTime, int programID) override;

private:
    cameraMediaItem() = default;

    QString m_volumeName;
    QString m_vendorName;
    QString m_productName;
    QString m_cameraPath;
    QString m_serialNumber;
    QStringList m_videoPaths;
    std::atomic<int> m_state {Waiting};
    cameraMediaItemDelegate *m_delegate = nullptr;
    ZQMediaLoader *m_loader = nullptr;
    std::optional<ZQMediaLoader::RequestId> m_request;
    IM_MediaItemList m_mediaItems;
};
