/*
 * Filters paths by extension on a shared serial queue, then returns to the main thread to announce
 * the accepted ones and start the media loader. The loader reports back through
 * mediaLoaderDidEndLoad(), which passes items and failures to the delegate. m_alive is shared with
 * the queued work, which holds a plain pointer to this object and must test the flag before using
 * it.
 */
#include "MediaLoadInBackground.h"

#include "IM_Logger.h"
#include "MainThread.h"
#include "MediaLoadDelegate.h"
#include "MediaTypeLists.h"
#include "SerialQueue.h"
#include "ZQMediaLoader.h"

namespace {

SerialQueue &loadQueue()
{
    static std::unique_ptr<SerialQueue> queue;
    // Creation takes no lock, which holds only while all callers are on the main thread.
    if (!queue) {
        queue = std::make_unique<SerialQueue>(QStringLiteral("com.corvanta.vc.loadfile"));
        // Its worker must stop while the application still runs, not among the process's statics.
        runWhenTheApplicationEnds([] { queue.reset(); });
    }
    return *queue;
}

} // namespace

MediaLoadInBackground::MediaLoadInBackground(ZQMediaLoader *loader)
    : MediaLoadInBackground(loader, MediaTypeLists::audioList() + MediaTypeLists::videoList())
{
}

MediaLoadInBackground::MediaLoadInBackground(ZQMediaLoader *loader, QStringList supportFormats)
    : m_loader(loader ? loader : &ZQMediaLoader::defaultMediaLoader())
    , m_supportFormats(std::move(supportFormats))
{
}

MediaLoadInBackground::~MediaLoadInBackground()
{
    *m_alive = false;
}

void MediaLoadInBackground::loadMediaFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    const std::shared_ptr<bool> alive = m_alive;
    // The queue's thread works on this copy and touches no member, because the object may be
    // destroyed meanwhile.
    const QStringList formats = m_supportFormats;
    loadQueue().async([this, alive, formats, paths] {
        QStringList kept;
        for (const QString &path : paths) {
            if (MediaTypeLists::isMediaFile(path, formats))
                kept << path;
        }
        // The loader is driven from the main thread; posts keep the queue's order.
        dispatchOnMainThread([this, alive, kept] {
            if (!*alive)
                return;
            IM_Logger::info(QStringLiteral("MediaLoadInBackground: loading %1 file(s)").arg(kept.size()));
            if (m_delegate)
                m_delegate->mediaLoadDidStart(*this, kept);
            // Tested a second time because the delegate may destroy this object inside
            // mediaLoadDidStart(). An empty accepted list is still passed on to the loader.
            if (*alive)
                m_loader->loadFiles(kept, ZQMediaLoader::LoadMediaFiles, this);
        });
    });
}

void MediaLoadInBackground::mediaLoaderDidEndLoad(ZQMediaLoader &, const QVariantMap &userInfo)
{
    // Without an entry for failed files, the delegate gets an empty list.
    if (m_delegate)
        m_delegate->mediaLoadDidFinished(*this, ZQMediaLoader::loadedItems(userInfo),
                                         userInfo.value(ZQMediaLoaderKeys::FailLoadFilesKey).toList());
}
