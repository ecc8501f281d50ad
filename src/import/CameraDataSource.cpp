/*
 * Keeps the sources in two lists and lets one load at a time. A source enters m_waiting through
 * enqueue, selectDiveceVideoLoad starts the first one that is ready, and notifyLoadVideoEnd moves
 * it to m_loaded and starts the next. Taking out the loading source also restarts the queue. The
 * sources report back through a plain pointer to this object, so that pointer is cleared whenever
 * a source is taken out and when this object is destroyed.
 */
#include "CameraDataSource.h"

#include "CameraDataSourceDelegate.h"
#include "IM_Logger.h"

CameraDataSource::~CameraDataSource()
{
    // The sources are shared and may outlive this object, which would leave them reporting to a
    // dangling pointer.
    for (const CameraMediaItemPtr &source : std::as_const(m_waiting))
        source->setDelegate(nullptr);
    for (const CameraMediaItemPtr &source : std::as_const(m_loaded))
        source->setDelegate(nullptr);
}

CameraMediaItemPtr CameraDataSource::waitingWith(const QString &serialNumber) const
{
    for (const CameraMediaItemPtr &source : m_waiting) {
        if (source->serialNumberID() == serialNumber)
            return source;
    }
    return nullptr;
}

CameraMediaItemPtr CameraDataSource::_isExistCameraMediaItemArr(const QString &serialNumber) const
{
    for (const CameraMediaItemPtr &source : m_loaded) {
        if (source->serialNumberID() == serialNumber)
            return source;
    }
    return nullptr;
}

// The delegate is cleared before the cancel, so that nothing the cancel reports comes back here
// while the source is being taken out. Callers pass a pointer of their own, which keeps the source
// alive after it has left m_waiting.
void CameraDataSource::detach(const CameraMediaItemPtr &source)
{
    source->setDelegate(nullptr);
    source->canelLoadDiveceVideo();
    m_waiting.removeOne(source);
}

void CameraDataSource::enqueue(const QString &serialNumber, const std::function<CameraMediaItemPtr()> &make)
{
    if (const CameraMediaItemPtr waiting = waitingWith(serialNumber)) {
        if (waiting->loadstart() != cameraMediaItem::Cancelled) {
            selectDiveceVideoLoad();
            return;
        }
        // A cancelled source never loads again by itself: a fresh one takes its place.
        detach(waiting);
    }
    const CameraMediaItemPtr source = make();
    source->setDelegate(this);
    m_waiting << source;
    selectDiveceVideoLoad();
}

void CameraDataSource::addDiskNotification(const DiskItemPtr &disk)
{
    if (!disk)
        return;
    IM_Logger::info(QStringLiteral("addDiskNotification:(%1)").arg(disk->serialNumber()));
    enqueue(disk->serialNumber(), [&] { return cameraMediaItem::initWithDiskItem(*disk); });
}

void CameraDataSource::addAVCHDNotification(const AVCHDFolderPtr &folder)
{
    if (!folder)
        return;
    if (const CameraMediaItemPtr loaded = _isExistCameraMediaItemArr(folder->serialNumber())) {
        if (m_delegate)
            m_delegate->cameraDataSourceAddItem(loaded);
        return;
    }
    enqueue(folder->serialNumber(), [&] { return cameraMediaItem::initWithAVCHDItem(*folder); });
}

// What is reported depends on the state and on disk. A volume that was loading gives a cancel
// report and then a delete report, one still waiting its turn leaves silently, and a folder in
// either state gives the delete report alone.
void CameraDataSource::remove(const QString &serialNumber, bool disk)
{
    if (serialNumber.isEmpty())
        return;
    bool wasLoading = false;
    if (const CameraMediaItemPtr waiting = waitingWith(serialNumber)) {
        // Read before detach, which cancels the source and so may change the state that the
        // reports depend on.
        const int state = waiting->loadstart();
        if (state == cameraMediaItem::Waiting || state == cameraMediaItem::Loading) {
            wasLoading = state == cameraMediaItem::Loading;
            detach(waiting);
            if (wasLoading && disk && m_delegate)
                m_delegate->notifyCancelCameraLoading();
            if ((wasLoading || !disk) && m_delegate)
                m_delegate->cameraDataSourceDeleteItem(waiting);
        } else if (state == cameraMediaItem::Cancelled && disk) {
            // A cancelled camcorder that is unplugged can never load again: it leaves the list.
            detach(waiting);
            if (m_delegate)
                m_delegate->cameraDataSourceDeleteItem(waiting);
        }
    }
    // Not an alternative to the block above: the same identity can be in both lists, because a
    // volume is queued without a look into m_loaded.
    if (const CameraMediaItemPtr loaded = _isExistCameraMediaItemArr(serialNumber)) {
        loaded->setDelegate(nullptr);
        m_loaded.removeOne(loaded);
        if (m_delegate)
            m_delegate->cameraDataSourceDeleteItem(loaded);
    }
    // The loader is free again: the next waiting source must not wait for another add or end.
    if (wasLoading)
        selectDiveceVideoLoad();
}

void CameraDataSource::removeDiskNotification(const QString &serialNumber)
{
    IM_Logger::info(QStringLiteral("removeDiskNotification start (%1)").arg(serialNumber));
    remove(serialNumber, true);
    IM_Logger::info(QStringLiteral("removeDiskNotification end"));
}

void CameraDataSource::deleteAVCHDNotification(const QString &serialNumber)
{
    remove(serialNumber, false);
}

void CameraDataSource::updateDiskNotification()
{
    IM_Logger::info(QStringLiteral("***** updateDiskNotification *****"));
}

void CameraDataSource::selectDiveceVideoLoad()
{
    IM_Logger::info(QStringLiteral("Running in CameraDataSource,'selectDiveceVideoLoad'"));
    // A loading source anywhere in the list blocks a new start, and cancelled ones are passed
    // over. With the states Cancelled, Waiting, Waiting, the second source starts and the third
    // stays until the second ends or is removed.
    for (const CameraMediaItemPtr &source : std::as_const(m_waiting)) {
        if (source->loadstart() == cameraMediaItem::Loading) {
            IM_Logger::info(QStringLiteral("selectDeviceVideoLoad rejected"));
            return;
        }
    }
    for (const CameraMediaItemPtr &source : std::as_const(m_waiting)) {
        if (source->loadstart() == cameraMediaItem::Waiting) {
            source->startLoadDiveceVideo();
            return;
        }
    }
}

void CameraDataSource::cancelLoadCameraMediaVideo()
{
    // Looping over a copy keeps the loop valid even if a cancel leads to a change of m_waiting.
    // This method takes no source out itself.
    const QList<CameraMediaItemPtr> waiting = m_waiting;
    for (const CameraMediaItemPtr &source : waiting)
        source->canelLoadDiveceVideo();
}

int CameraDataSource::cameraMediaItemCount() const
{
    IM_Logger::debug(QStringLiteral("cameraMediaItemArr_ count:%1").arg(m_loaded.size()));
    return int(m_loaded.size() + m_waiting.size());
}

// With two loaded and three waiting sources, index 3 becomes 1 after the subtraction and gives the
// second waiting source, while index 5 becomes 3 and gives null.
CameraMediaItemPtr CameraDataSource::cameraMediaItemAtIndex(int index) const
{
    if (index < 0)
        return nullptr;
    if (index < m_loaded.size())
        return m_loaded.at(index);
    index -= int(m_loaded.size());
    if (index < m_waiting.size())
        return m_waiting.at(index);
    return nullptr;
}

void CameraDataSource::notifyLoadVideoEnd(const CameraMediaItemPtr &source)
{
    // An end reported by a source that is no longer queued is ignored. The removal must also come
    // before selectDiveceVideoLoad, where a finished source still marked as loading would block
    // the next one.
    if (!m_waiting.removeOne(source))
        return;
    m_loaded << source;
    selectDiveceVideoLoad();
    if (m_delegate)
        m_delegate->cameraDataSourceAddItem(source);
}

void CameraDataSource::notifyUpdataThumbnail(const CameraMediaItemPtr &source, const IM_MediaItemPtr &item)
{
    if (m_delegate)
        m_delegate->notifyUpdataThumbnail(source, item);
}
