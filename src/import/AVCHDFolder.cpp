/*
 * Searches a camera folder for videos on a background queue, stores the paths under a mutex and
 * tells the delegate on the main thread if there are any.
 */
#include "AVCHDFolder.h"

#include "AVCHDFolderDelegate.h"
#include "CameraVideoSearch.h"
#include "GlobalQueue.h"
#include "MainThread.h"

#include <QDir>
#include <QFileInfo>

AVCHDFolderPtr AVCHDFolder::create(const QString &path)
{
    return AVCHDFolderPtr(new AVCHDFolder(path));
}

AVCHDFolder::AVCHDFolder(const QString &path)
    : m_path(QDir::cleanPath(path))
    , m_folderName(QFileInfo(m_path).fileName())
{
}

QStringList AVCHDFolder::videoPathArr() const
{
    std::lock_guard lock(m_mutex);
    return m_videoPaths;
}

void AVCHDFolder::searchAVCHDVideoforDelegate(AVCHDFolderDelegate *delegate)
{
    {
        std::lock_guard lock(m_mutex);
        m_videoPaths.clear();
    }
    std::weak_ptr<const void> alive = delegate ? delegate->lifetimeToken() : std::weak_ptr<const void>();
    // Capturing self keeps the folder alive during the search; it requires ownership by a
    // shared_ptr, which create provides.
    GlobalQueue::async([self = shared_from_this(), delegate, alive] {
        const QStringList found = CameraVideoSearch::videosIn(CameraVideoSearch::folderCandidates(self->m_path));
        {
            std::lock_guard lock(self->m_mutex);
            self->m_videoPaths = found;
        }
        if (found.isEmpty() || !delegate)
            return;
        dispatchOnMainThread([self, delegate, alive] {
            // The delegate may have gone during the search, so its token is tested right before
            // the call.
            if (!alive.expired())
                delegate->searchLoadDiveceVideo(self);
        });
    });
}
