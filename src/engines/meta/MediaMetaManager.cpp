/*
 * Keeps the one shared manager, made at the first share() call, and the items it hands out, which
 * all get the same folder for extracted artwork.
 */
#include "MediaMetaManager.h"

#include "AppPaths.h"

namespace {
std::unique_ptr<MediaMetaManager> &sharedMetaManager()
{
    static std::unique_ptr<MediaMetaManager> manager;
    return manager;
}
} // namespace

MediaMetaManager &MediaMetaManager::share()
{
    std::unique_ptr<MediaMetaManager> &manager = sharedMetaManager();
    if (!manager)
        manager = std::make_unique<MediaMetaManager>();
    return *manager;
}

void MediaMetaManager::installForTesting(std::unique_ptr<MediaMetaManager> manager)
{
    // This destroys the manager held before, so references from share() do not outlive it; after a
    // null one, the next share() makes a fresh manager.
    sharedMetaManager() = std::move(manager);
}

QString MediaMetaManager::artworkFolder() const
{
    return AppPaths::temporaryFolder() + QStringLiteral("/Artwork");
}

bool MediaMetaManager::startService()
{
    return AppPaths::ensurePrivateFolder(artworkFolder());
}

MediaFileItemPtr MediaMetaManager::loadMediaItem(const QString &path)
{
    // An unsupported or missing file still gets an item: its read reports why.
    if (path.isEmpty())
        return nullptr;
    auto item = std::make_shared<MediaFileItem>(path, artworkFolder());
    m_items.append(item);
    return item;
}

void MediaMetaManager::removeMediaItem(const MediaFileItemPtr &item)
{
    // An item may live on in other hands; without a delegate its pending report is dropped.
    if (item)
        item->setDelegate(nullptr);
    m_items.removeAll(item);
}
