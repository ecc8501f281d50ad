/*
 * Holds one directory's media entries behind a mutex and leaves building new ones to the maker it
 * was given, so the class itself needs no knowledge of how a device is written to.
 */
#include "DeviceMediaFolder.h"

#include <QFileInfo>

DeviceMediaFolder::DeviceMediaFolder(QString path, int category, EntryMaker maker)
    : m_path(std::move(path))
    , m_category(category)
    , m_maker(std::move(maker))
{
}

QString DeviceMediaFolder::title() const
{
    return QFileInfo(m_path).fileName();
}

QList<IMediaPtr> DeviceMediaFolder::items() const
{
    std::lock_guard lock(m_mutex);
    return m_items;
}

IMediaPtr DeviceMediaFolder::addByPath(const QString &devicePath)
{
    if (devicePath.isEmpty())
        return nullptr;
    // The maker runs without m_mutex held, as append takes that lock itself; a null entry is not
    // listed.
    IMediaPtr media = m_maker(devicePath);
    if (media)
        append(media);
    return media;
}

IMediaPtr DeviceMediaFolder::addByName(const QString &fileName, int category)
{
    (void)category;
    if (fileName.isEmpty())
        return nullptr;
    return addByPath(m_path + QLatin1Char('/') + fileName);
}

void DeviceMediaFolder::append(const IMediaPtr &media)
{
    std::lock_guard lock(m_mutex);
    m_items << media;
}
