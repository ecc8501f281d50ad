/*
 * Translates between the camera manager and the toolkit's directory. Queries pass down to the
 * manager, while its arrival and removal notices pass up to the registered delegates, with each
 * camera reduced to a CameraSource record. Construction registers the bridge on both sides and
 * destruction undoes both.
 */
#include "CameraDeviceDirectoryBridge.h"

#include "CameraDeviceManager.h"

#include <algorithm>

void CameraDeviceDirectoryBridge::installFor(CameraDeviceManager &manager)
{
    manager.keepCompanion(std::make_unique<CameraDeviceDirectoryBridge>(manager));
}

CameraDeviceDirectoryBridge::CameraDeviceDirectoryBridge(CameraDeviceManager &manager)
    : m_manager(manager)
{
    m_manager.addDelegate(this);
    CameraDeviceDirectory::installShared(this);
}

CameraDeviceDirectoryBridge::~CameraDeviceDirectoryBridge()
{
    // Another directory may have been installed since; it is then left in place.
    if (CameraDeviceDirectory::shared() == this)
        CameraDeviceDirectory::installShared(nullptr);
    // This calls back into the manager, so its delegate list must still be alive when it destroys
    // the bridge it keeps.
    m_manager.deleteDelegate(this);
}

CameraSource CameraDeviceDirectoryBridge::sourceOf(const cameraMediaItem &camera)
{
    return CameraSource {camera.vendorName(), camera.productName(), camera.serialNumberID()};
}

int CameraDeviceDirectoryBridge::cameraMediaItemCount() const
{
    return m_manager.cameraMediaItemCount();
}

std::optional<CameraSource> CameraDeviceDirectoryBridge::cameraMediaItemAtIndex(int index) const
{
    // The index is not checked here; a null answer from the manager becomes nullopt.
    const CameraMediaItemPtr camera = m_manager.cameraMediaItemAtIndex(index);
    if (!camera)
        return std::nullopt;
    return sourceOf(*camera);
}

void CameraDeviceDirectoryBridge::addDelegate(CameraDeviceDirectoryDelegate *delegate)
{
    // Adding a delegate twice has no effect, so one removal is enough. The pointers are not owned:
    // a delegate must be removed before it is destroyed.
    if (delegate && std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end())
        m_delegates.push_back(delegate);
}

void CameraDeviceDirectoryBridge::deleteDelegate(CameraDeviceDirectoryDelegate *delegate)
{
    std::erase(m_delegates, delegate);
}

void CameraDeviceDirectoryBridge::showCameraInfoForID(const QString &serialNumber)
{
    m_manager.showCameraInfoForID(serialNumber);
}

void CameraDeviceDirectoryBridge::notifyMediaVideoAddItem(const CameraMediaItemPtr &source)
{
    if (!source)
        return;
    const CameraSource record = sourceOf(*source);
    // Index by index: a delegate may add or remove delegates.
    for (size_t i = 0; i < m_delegates.size(); ++i)
        m_delegates[i]->notifyMediaVideoAddItem(record);
}

void CameraDeviceDirectoryBridge::notifyMediaVideoDeleteItem(const CameraMediaItemPtr &source)
{
    if (!source)
        return;
    const CameraSource record = sourceOf(*source);
    // The size is read anew at each step, so a delegate added during the loop also hears of this
    // removal.
    for (size_t i = 0; i < m_delegates.size(); ++i)
        m_delegates[i]->notifyMediaVideoDeleteItem(record);
}
