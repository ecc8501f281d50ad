/*
 * Holds one volume's description and the results worked out from it, and hands a finished search
 * to a delegate on the main thread. The device name, volume id and hash are fixed at construction
 * and read without a lock; m_mutex guards the rest. searchDiskVideo has to run before
 * notifySearchDiskVideoFinished, which looks only at the paths the search stored.
 */
#include "DiskItem.h"

#include "CameraVideoSearch.h"
#include "DiskItemDelegate.h"
#include "IM_Logger.h"
#include "MainThread.h"

#include <QHash>

// The constructor is private, so items are made here and owned by a shared_ptr, which
// shared_from_this relies on later.
DiskItemPtr DiskItem::diskWithDescription(const VolumeInfo &description)
{
    if (description.bsdName().isEmpty())
        return nullptr;
    return DiskItemPtr(new DiskItem(description));
}

DiskItem::DiskItem(const VolumeInfo &description)
    : m_bsdName(description.bsdName())
    , m_volumeId(description.id)
    , m_hash(qHash(m_bsdName))
    , m_description(description)
{
}

VolumeInfo DiskItem::description() const
{
    std::lock_guard lock(m_mutex);
    return m_description;
}

void DiskItem::setDescription(const VolumeInfo &description)
{
    std::lock_guard lock(m_mutex);
    m_description = description;
}

QString DiskItem::volumeURL() const
{
    return description().mountPath;
}

QString DiskItem::volumeName() const
{
    return description().volumeName;
}

QString DiskItem::vendorName() const
{
    return description().vendor;
}

QString DiskItem::productName() const
{
    // A card in a reader, or a volume the mount table alone describes, names no model: its volume
    // name is what the user knows it by.
    const VolumeInfo volume = description();
    return volume.model.isEmpty() ? volume.volumeName : volume.model;
}

// A call before mounting leaves the path untaken, so a later call can still fix it; a remount
// elsewhere then changes volumeURL but not this.
QString DiskItem::serialNumber() const
{
    std::lock_guard lock(m_mutex);
    if (!m_volumePathTaken && !m_description.mountPath.isEmpty()) {
        m_volumePath = m_description.mountPath;
        m_volumePathTaken = true;
    }
    IM_Logger::debug(QStringLiteral("volumeURL path = %1").arg(m_volumePath));
    return m_volumePath;
}

bool DiskItem::isNetworkVolume() const
{
    return description().network;
}

QStringList DiskItem::videoPathArr() const
{
    std::lock_guard lock(m_mutex);
    return m_videoPaths;
}

QStringList DiskItem::searchDiskVideo()
{
    const QString root = volumeURL();
    const QStringList found
        = root.isEmpty() ? QStringList() : CameraVideoSearch::videosIn(CameraVideoSearch::volumeCandidates(root));
    // Locked only now: volumeURL takes the same non-recursive mutex, and readers would otherwise
    // wait for the whole disk walk.
    std::lock_guard lock(m_mutex);
    m_videoPaths = found;
    return found;
}

void DiskItem::notifySearchDiskVideoFinished(DiskItemDelegate *delegate)
{
    if (videoPathArr().isEmpty() || !delegate)
        return;
    // self keeps the item alive until the main thread runs this; the token is taken now because
    // the raw pointer cannot tell whether the delegate still exists.
    dispatchOnMainThread([self = shared_from_this(), delegate, alive = delegate->lifetimeToken()] {
        if (!alive.expired())
            delegate->requestLoadDiveceVideo(self);
    });
}
