#pragma once

#include "VolumeInfo.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class DiskItemDelegate;
class DiskItem;
using DiskItemPtr = std::shared_ptr<DiskItem>;

// One disk the volume listener knows: its description (device, mount point, drive names) and the
// video files its last volume search found. Created and updated on the listener thread, read from
// any thread.
class DiskItem : public std::enable_shared_from_this<DiskItem>
{
public:
    // An item for the volume, or null when it has no device name.
    static DiskItemPtr diskWithDescription(const VolumeInfo &description);

    VolumeInfo description() const;
    void setDescription(const VolumeInfo &description);

    // The mount path; empty while not mounted.
    QString volumeURL() const;
    QString volumeName() const;
    QString vendorName() const;
    QString productName() const;
    QString bsdName() const { return m_bsdName; }
    // The volume's identity everywhere in the camera code: its mount path, taken on the first call
    // and kept, so the volume keeps its identity after it is unmounted.
    QString serialNumber() const;
    bool isNetworkVolume() const;
    // The key of the volume in its source.
    QString volumeId() const { return m_volumeId; }
    // The hash of the device name; equal items have equal hashes.
    size_t hash() const { return m_hash; }
    bool isEqual(const DiskItem &other) const { return m_hash == other.m_hash; }

    // The video files found by the last search.
    QStringList videoPathArr() const;

    // Searches the volume's camera folders for video files, on the calling thread, keeps what it found
    // as videoPathArr and answers it.
    QStringList searchDiskVideo();
    // Tells the delegate on the main thread (unless it is gone by then) that the videos found are to be
    // loaded. Nothing when the last search found none.
    void notifySearchDiskVideoFinished(DiskItemDelegate *delegate);

private:
    explicit DiskItem(const VolumeInfo &description);

    const QString m_bsdName;
    const QString m_volumeId;
    const size_t m_hash;
    mutable std::mutex m_mutex;
    VolumeInfo m_description;
    mutable QString m_volumePath;
    mutable bool m_volumePathTaken = false;
    QStringList m_videoPaths;
};
