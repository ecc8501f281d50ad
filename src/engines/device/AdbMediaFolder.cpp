/*
 * Keeps a mutex-guarded list of media entries for one phone directory. A new path gets its entry
 * here before any file exists on the phone; the bytes go only when the entry's write runs.
 */
#include "AdbMediaFolder.h"

#include <QFileInfo>

AdbMediaFolder::AdbMediaFolder(QString serial, QString path, int category)
    : m_serial(std::move(serial))
    , m_path(std::move(path))
    , m_category(category)
{
}

QString AdbMediaFolder::title() const
{
    return QFileInfo(m_path).fileName();
}

QList<IMediaPtr> AdbMediaFolder::items() const
{
    std::lock_guard lock(m_mutex);
    return m_items;
}

IMediaPtr AdbMediaFolder::addByPath(const QString &devicePath)
{
    if (devicePath.isEmpty())
        return nullptr;
    AdbMedia::Fields fields;
    fields.path = devicePath;
    fields.title = QFileInfo(devicePath).completeBaseName();
    // Category 1 marks video; the folder's own category decides, whatever addByName was given.
    fields.video = m_category == 1;
    auto media = std::make_shared<AdbMedia>(m_serial, fields);
    append(media);
    return media;
}

IMediaPtr AdbMediaFolder::addByName(const QString &fileName, int category)
{
    (void)category;
    return addByPath(m_path + QLatin1Char('/') + fileName);
}

void AdbMediaFolder::append(const IMediaPtr &media)
{
    std::lock_guard lock(m_mutex);
    m_items << media;
}
