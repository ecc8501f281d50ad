#pragma once

#include "IAsyncTaskDelegate.h"
#include "IMedia.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

// One media file on a device (or a camcorder clip): what the lists show of it and where its copy and
// thumbnail go on this computer. The fields are safe from any thread; the node follows the copy of its
// file as the copy's progress delegate.
class ZQMediaNode : public IAsyncTaskDelegate
{
public:
    ZQMediaNode() = default;
    // A node for the device's media object (null gives null), its local paths filled in.
    static std::shared_ptr<ZQMediaNode> createWithIMedia(const IMediaPtr &media, const QString &serialNumber);

    // Fills the local copy's and the thumbnail's paths when unset.
    void generateMediaNodePath();
    // A path for this node's file with that extension in the artwork folder, the folder made; empty
    // without a media object. The device's serial and the title are made safe as file names.
    QString generateUniquePath(const QString &extension) const;

    void asyncTaskProgressChanged(IAsyncTask &task, int percent) override;
    void asyncTaskFinished(IAsyncTask &task, std::optional<int> result) override;

    // The thumbnail's file when it exists, else the default video icon.
    QString imageRepresentation() const;

    qint64 mediaID() const { return m_mediaID; }
    void setMediaID(qint64 id) { m_mediaID = id; }
    QString title() const;
    void setTitle(const QString &title);
    qint64 size() const { return m_size; }
    void setSize(qint64 size) { m_size = size; }
    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    QDateTime dateModify() const;
    void setDateModify(const QDateTime &date);
    QString devicePath() const;
    void setDevicePath(const QString &path);
    QString localPath() const;
    void setLocalPath(const QString &path);
    QString artworkPath() const;
    void setArtworkPath(const QString &path);
    bool isiOSItem() const { return m_isiOSItem; }
    void setIsiOSItem(bool on) { m_isiOSItem = on; }
    bool isLivePhoto() const { return m_isLivePhoto; }
    void setIsLivePhoto(bool on) { m_isLivePhoto = on; }
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool on) { m_isSelected = on; }
    int exportProgress() const { return m_exportProgress; }
    void setExportProgress(int percent) { m_exportProgress = percent; }
    IMediaPtr mediaItem() const;
    void setMediaItem(const IMediaPtr &media);
    QImage artworkImage() const;
    void setArtworkImage(const QImage &image);
    QString serialNumber() const;
    void setSerialNumber(const QString &serial);

    // A name safe as one path component: no separators, no "." or "..", no control characters.
    static QString safeFileName(const QString &text);

private:
    mutable std::mutex m_mutex; // guards the objects below
    std::atomic<qint64> m_mediaID {0};
    QString m_title;
    std::atomic<qint64> m_size {0};
    std::atomic<double> m_duration {0};
    QDateTime m_dateModify;
    QString m_devicePath;
    QString m_localPath;
    QString m_artworkPath;
    std::atomic<bool> m_isiOSItem {false};
    std::atomic<bool> m_isLivePhoto {false};
    std::atomic<bool> m_isSelected {false};
    std::atomic<int> m_exportProgress {0};
    IMediaPtr m_mediaItem;
    QImage m_artworkImage;
    QString m_serialNumber;
};

using ZQMediaNodePtr = std::shared_ptr<ZQMediaNode>;
