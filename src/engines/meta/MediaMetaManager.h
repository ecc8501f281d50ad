#pragma once

#include "MediaFileItem.h"

#include <QList>
#include <QString>

#include <memory>

// The shared service that hands out loaded files for tag editing and keeps them until they are
// removed. Use from the main thread.
class MediaMetaManager
{
public:
    static MediaMetaManager &share();
    static void installForTesting(std::unique_ptr<MediaMetaManager> manager);

    // Prepares the private folder for extracted artwork. False when it cannot be made (tags still load,
    // without their pictures).
    bool startService();
    // A new item for the file (null for an empty path); reading it reports a missing or unsupported file.
    MediaFileItemPtr loadMediaItem(const QString &path);
    void removeMediaItem(const MediaFileItemPtr &item);
    int itemCount() const { return int(m_items.size()); }
    QString artworkFolder() const;

private:
    QList<MediaFileItemPtr> m_items;
};
