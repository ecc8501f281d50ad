/*
 * Keeps the entries of one directory on a mounted device behind a lock, and adds new ones when a
 * caller names a file by full path or by its name in that directory.
 */
#include "MountedMediaFolder.h"

#include "MountedMedia.h"

#include <QFileInfo>

MountedMediaFolder::MountedMediaFolder(QString path, int category)
    : m_path(std::move(path))
    , m_category(category)
{
}

QString MountedMediaFolder::title() const
{
    return QFileInfo(m_path).fileName();
}

QList<IMediaPtr> MountedMediaFolder::items() const
{
    std::lock_guard lock(m_mutex);
    return m_items;
}

IMediaPtr MountedMediaFolder::addByPath(const QString &devicePath)
{
    // An empty path gives null and adds nothing. Otherwise the entry gets id 0, and category 1
    // makes it a video.
    if (devicePath.isEmpty())
        return nullptr;
    auto media = std::make_shared<MountedMedia>(0, devicePath, m_category == 1);
    append(media);
    return media;
}

IMediaPtr MountedMediaFolder::addByName(const QString &fileName, int category)
{
    (void)category;
    return addByPath(m_path + QLatin1Char('/') + fileName);
}

void MountedMediaFolder::append(const IMediaPtr &media)
{
    std::lock_guard lock(m_mutex);
    m_items << media;
}
