#include "IOSMediaFolder.h"

#include "IOSAfcSession.h"
#include "IOSMedia.h"

#include <QFileInfo>

IOSMediaFolder::IOSMediaFolder(QString udid, QString path, int category)
    : m_udid(std::move(udid))
    , m_path(std::move(path))
    , m_category(category)
{
}

QString IOSMediaFolder::title() const
{
    return QFileInfo(m_path).fileName();
}

QList<IMediaPtr> IOSMediaFolder::items() const
{
    std::lock_guard lock(m_mutex);
    return m_items;
}

IMediaPtr IOSMediaFolder::addByPath(const QString &devicePath)
{
    auto media = std::make_shared<IOSMedia>(m_udid, 0, devicePath, 0, m_category == 1);
    append(media);
    return media;
}

IMediaPtr IOSMediaFolder::addByName(const QString &fileName, int category)
{
    (void)category;
    if (fileName.isEmpty())
        return nullptr;
    // A second file of one name must not replace the first.
    const QFileInfo name(fileName);
    QString candidate = m_path + QLatin1Char('/') + fileName;
    IOSAfcSession afc(m_udid);
    for (int n = 1; afc.isOpen() && afc.fileSize(candidate) && n < 10000; ++n)
        candidate = m_path + QLatin1Char('/')
            + QStringLiteral("%1(%2).%3").arg(name.completeBaseName()).arg(n).arg(name.suffix());
    return addByPath(candidate);
}

void IOSMediaFolder::append(const IMediaPtr &media)
{
    std::lock_guard lock(m_mutex);
    m_items << media;
}
