/*
 * Creates entries in one folder of an iOS device, asking the device over AFC for a free file name
 * first.
 */
#include "IOSMediaFolder.h"

#include "IOSAfcSession.h"
#include "IOSMedia.h"

#include <QFileInfo>

// The lambda copies udid while the base is being initialised, before m_udid takes the string by
// move.
IOSMediaFolder::IOSMediaFolder(QString udid, QString path, int category)
    : DeviceMediaFolder(path, category,
                        [udid, video = category == 1](const QString &devicePath) -> IMediaPtr {
                            return std::make_shared<IOSMedia>(udid, 0, devicePath, 0, video);
                        })
    , m_udid(std::move(udid))
{
}

IMediaPtr IOSMediaFolder::addByName(const QString &fileName, int category)
{
    if (fileName.isEmpty())
        return nullptr;
    // A second file of one name must not replace the first.
    const QFileInfo name(fileName);
    // With "Song.mp3" and "Song(1).mp3" on the device, the new entry becomes "Song(2).mp3".
    // Without an open session the name is used unchecked.
    QString candidate = path() + QLatin1Char('/') + fileName;
    IOSAfcSession afc(m_udid);
    for (int n = 1; afc.isOpen() && afc.fileSize(candidate) && n < 10000; ++n)
        candidate = path() + QLatin1Char('/')
            + QStringLiteral("%1(%2).%3").arg(name.completeBaseName()).arg(n).arg(name.suffix());
    (void)category;
    return addByPath(candidate);
}
