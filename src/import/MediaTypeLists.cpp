/*
 * Builds the importer's extension lists on first use and keeps each in a function-local static, so
 * later calls return the same list by reference. The video and audio lists come from a
 * property-list resource, with the converter's own types standing in; the media list joins those
 * two, so asking for it first builds both.
 */
#include "MediaTypeLists.h"

#include "FormatSupportUtil.h"
#include "PropertyList.h"
#include "ResourcePaths.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

QStringList resourceList(const QString &key, const QStringList &fallback)
{
    // The fallback is chosen per key: an unreadable resource, a missing key and an array without a
    // non-empty string all leave the list empty.
    const PlistResult plist = PropertyList::readResource(resourcePath(QStringLiteral("MediaType.plist")));
    QStringList list;
    if (plist.ok) {
        for (const QVariant &entry : plist.value.toMap().value(key).toList()) {
            if (entry.typeId() == QMetaType::QString && !entry.toString().isEmpty())
                list << entry.toString();
        }
    }
    return list.isEmpty() ? fallback : list;
}

} // namespace

const QStringList &MediaTypeLists::videoList()
{
    static const QStringList list
        = resourceList(QStringLiteral("VideoTypeKey"), FormatSupportUtil::convertVideoSupportTypes());
    return list;
}

const QStringList &MediaTypeLists::audioList()
{
    static const QStringList list
        = resourceList(QStringLiteral("AudioTypeKey"), FormatSupportUtil::convertAudioSupportTypes());
    return list;
}

const QStringList &MediaTypeLists::mediaList()
{
    static const QStringList list = videoList() + audioList();
    return list;
}

const QStringList &MediaTypeLists::imageList()
{
    static const QStringList list = [] {
        QStringList kinds;
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            kinds << QString::fromLatin1(format).toLower();
        kinds.removeDuplicates();
        return kinds;
    }();
    return list;
}

bool MediaTypeLists::isMediaFile(const QString &path, const QStringList &filterArray)
{
    // "Clip.MP4" is looked up as "mp4"; a path without an extension is rejected before the lookup.
    const QString suffix = lowerSuffix(path);
    return !suffix.isEmpty() && filterArray.contains(suffix);
}

QString MediaTypeLists::lowerSuffix(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}
