/*
 * Loads and saves the tags of one file in the background. Both calls set the busy flag, queue the
 * work with copies of what it needs, and finish in a second step on the main thread that clears
 * the flag and tells the delegate. A call made while the item is busy is ignored without a report.
 * Both need the item to be held by a shared_ptr, since the finishing step reaches it through a
 * weak one.
 */
#include "MediaFileItem.h"

#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "MainThread.h"
#include "MediaFileItemDelegate.h"
#include "MediaTagFile.h"

MediaFileItem::MediaFileItem(QString path, QString artworkFolder)
    : m_path(std::move(path))
    , m_artworkFolder(std::move(artworkFolder))
{
}

void MediaFileItem::readMetaInfo()
{
    if (m_busy)
        return;
    m_busy = true;
    const std::weak_ptr<MediaFileItem> weak = weak_from_this();
    if (m_delegate)
        m_delegate->mediaFileDidStart(*this);
    const QString path = m_path, folder = m_artworkFolder;
    const bool queued = GlobalQueue::async([weak, path, folder] {
        int error = MediaTagFile::NoError;
        const MediaMetaDataPtr meta = MediaTagFile::read(path, folder, &error);
        dispatchOnMainThread([weak, meta, error] {
            const MediaFileItemPtr self = weak.lock();
            if (!self)
                return;
            self->m_busy = false;
            // A failed read keeps the tags the item had before.
            if (meta)
                self->m_metaData = meta;
            if (!self->m_delegate)
                return;
            if (meta)
                self->m_delegate->mediaFileLoadFinish(*self);
            else
                self->m_delegate->mediaFileDidFailed(*self, error);
        });
    });
    // Refused work never reaches the finishing step, so the busy flag is cleared here, or the item
    // would ignore every later call.
    if (!queued) {
        m_busy = false;
        if (m_delegate)
            m_delegate->mediaFileDidFailed(*this, FailInterrupted);
    }
}

void MediaFileItem::saveMetaInfo()
{
    if (m_busy)
        return;
    if (!m_metaData) {
        if (m_delegate)
            m_delegate->mediaFileDidFailed(*this, FailNoFile);
        return;
    }
    m_busy = true;
    const std::weak_ptr<MediaFileItem> weak = weak_from_this();
    const QString path = m_path;
    // The worker writes a copy of the tags, so the editor may go on changing its own.
    const MediaMetaDataPtr snapshot = m_metaData->clone();
    const bool queued = GlobalQueue::async([weak, path, snapshot] {
        QString reason;
        const bool saved = MediaTagFile::write(path, *snapshot, &reason);
        if (!saved)
            IM_Logger::error(QStringLiteral("Saving the tags of %1 failed: %2").arg(path, reason));
        dispatchOnMainThread([weak, saved, reason] {
            const MediaFileItemPtr self = weak.lock();
            if (!self)
                return;
            self->m_busy = false;
            // The reason is empty after a successful save, so this also clears an older failure.
            self->m_lastError = reason;
            if (!self->m_delegate)
                return;
            if (saved)
                self->m_delegate->mediaFileSaveFinish(*self);
            else
                self->m_delegate->mediaFileDidFailed(*self, FailSave);
        });
    });
    if (!queued) {
        m_busy = false;
        if (m_delegate)
            m_delegate->mediaFileDidFailed(*this, FailInterrupted);
    }
}
