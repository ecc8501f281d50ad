/*
 * Builds the local record of a media file on a device: createWithIMedia copies the facts out of
 * the device's media object, then derives where the file's copy and thumbnail go. Those paths are
 * made of the serial number, a key for the file and its title, so a thumbnail already on disk is
 * found and loaded at once. A running copy reports its progress into the node. Object fields go
 * through accessors that lock m_mutex for one read or write each, so a group of fields is not read
 * as one consistent set.
 */
#include "ZQMediaNode.h"

#include "AppPathConfiger.h"
#include "DeviceMediaThumbnails.h"
#include "OwnImage.h"
#include "ResourcePaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

std::shared_ptr<ZQMediaNode> ZQMediaNode::createWithIMedia(const IMediaPtr &media, const QString &serialNumber)
{
    if (!media)
        return nullptr;
    // Media mounted as files read their lengths from the files themselves.
    DeviceMediaThumbnails::installFrameMaker();
    auto node = std::make_shared<ZQMediaNode>();
    node->setMediaID(media->Id());
    node->setMediaItem(media);
    node->setTitle(media->title());
    node->setDevicePath(media->path());
    if (media->isVideo())
        node->setDuration(media->duration());
    if (media->isPhoto())
        node->setIsLivePhoto(media->isLivePhoto());
    // Also feeds the fallback length below: 1,000,000 bytes give 8,000,000 / 800,000 = 10 seconds.
    // Media that are not videos take that estimate too, as their duration is not read here.
    node->setSize(media->filesize());
    node->setDateModify(media->modifiedTime());
    node->setSerialNumber(serialNumber);
    // Without a length from the device: the file read at 800 kbit/s.
    if (node->duration() == 0)
        node->setDuration(double(node->size()) * 8 / 800000);
    // Comes last because the paths are built from the media object, device path, date, serial
    // number and title set above.
    node->generateMediaNodePath();
    return node;
}

QString ZQMediaNode::safeFileName(const QString &text)
{
    QString safe;
    for (QChar c : text) {
        // Replaced rather than dropped, so "a/b" becomes "a_b" and stays a single path component.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            safe += QLatin1Char('_');
        else
            safe += c;
    }
    safe = safe.trimmed();
    // An empty name becomes "_" and ".." becomes "_..", since the bare forms would name no entry
    // or climb to the parent folder.
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String(".."))
        safe = QStringLiteral("_") + safe;
    return safe.left(200);
}

void ZQMediaNode::generateMediaNodePath()
{
    // A path that is already set is kept. Without a media object the generated path is empty, so a
    // later call can still fill it.
    if (localPath().isEmpty())
        setLocalPath(generateUniquePath(QFileInfo(devicePath()).suffix()));
    if (artworkPath().isEmpty()) {
        const QString artwork = generateUniquePath(QStringLiteral("jpg"));
        setArtworkPath(artwork);
        // The path is stored even when no thumbnail can be read yet; only the image is left unset
        // then.
        if (const QImage image = OwnImage::read(artwork); !image.isNull())
            setArtworkImage(image);
    }
}

QString ZQMediaNode::generateUniquePath(const QString &extension) const
{
    const IMediaPtr media = mediaItem();
    if (!media)
        return {};
    QString key;
    if (media->isPhoto()) {
        key = media->UID();
    } else {
        // Stable for one file: its device path and modification time.
        const QByteArray hash = QCryptographicHash::hash(media->path().toUtf8(), QCryptographicHash::Md5);
        // The first four digest bytes form a little-endian number, later printed as signed: 01 00
        // 00 80 is 0x80000001, which gives -2147483647. The quint8 casts stop a byte above 7F from
        // being sign-extended over the others. Changing this arithmetic would move the folders,
        // and files stored under the old keys would no longer be found.
        const quint32 low = quint32(quint8(hash[0])) | quint32(quint8(hash[1])) << 8 | quint32(quint8(hash[2])) << 16
            | quint32(quint8(hash[3])) << 24;
        // The modification time gives a changed file a new key, so it does not pick up the
        // thumbnail of its earlier content.
        key = QStringLiteral("%1+%2").arg(qint32(low)).arg(dateModify().toSecsSinceEpoch());
    }
    // The key has a folder level of its own, which keeps files with the same title apart.
    const QString folder = QDir(AppPathConfiger::defaultArtworkDirectory())
                               .filePath(safeFileName(serialNumber()) + QStringLiteral("/Video/") + safeFileName(key));
    QDir().mkpath(folder);
    const QString name
        = extension.isEmpty() ? safeFileName(title()) : safeFileName(QStringLiteral("%1.%2").arg(title(), extension));
    return QDir(folder).filePath(name);
}

void ZQMediaNode::asyncTaskProgressChanged(IAsyncTask &, int percent)
{
    m_exportProgress = percent;
}

void ZQMediaNode::asyncTaskFinished(IAsyncTask &, std::optional<int>)
{
    // The result is not looked at: 100 means that the copy ended, not that it succeeded.
    m_exportProgress = 100;
}

QString ZQMediaNode::imageRepresentation() const
{
    const QString artwork = artworkPath();
    // Checked on disk at each call, because artworkPath is filled before the thumbnail need exist.
    if (!artwork.isEmpty() && QFileInfo(artwork).isFile())
        return artwork;
    return resourcePath(QStringLiteral("VideoIcon.jpg"));
}

// Defines a getter that returns a copy made under the lock and a setter that assigns under it.
// m_mutex is not recursive, so code already holding it must use the members directly and not these
// accessors.
#define ZQ_NODE_FIELD(Type, getter, setter, member)                                                                    \
    Type ZQMediaNode::getter() const                                                                                   \
    {                                                                                                                  \
        std::lock_guard lock(m_mutex);                                                                                 \
        return member;                                                                                                 \
    }                                                                                                                  \
    void ZQMediaNode::setter(const Type &value)                                                                        \
    {                                                                                                                  \
        std::lock_guard lock(m_mutex);                                                                                 \
        member = value;                                                                                                \
    }

ZQ_NODE_FIELD(QString, title, setTitle, m_title)
ZQ_NODE_FIELD(QDateTime, dateModify, setDateModify, m_dateModify)
ZQ_NODE_FIELD(QString, devicePath, setDevicePath, m_devicePath)
ZQ_NODE_FIELD(QString, localPath, setLocalPath, m_localPath)
ZQ_NODE_FIELD(QString, artworkPath, setArtworkPath, m_artworkPath)
ZQ_NODE_FIELD(IMediaPtr, mediaItem, setMediaItem, m_mediaItem)
ZQ_NODE_FIELD(QImage, artworkImage, setArtworkImage, m_artworkImage)
ZQ_NODE_FIELD(QString, serialNumber, setSerialNumber, m_serialNumber)

#undef ZQ_NODE_FIELD
