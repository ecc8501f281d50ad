#include "TransferFun.h"

#include "CameraVideoSearch.h"
#include "FormatSupportUtil.h"
#include "ID3MediaHandle.h"
#include "IMedia.h"

#include <QFile>
#include <QFileInfo>

bool TransferFun::isVideoSupportByDevice(int platform, const QString &extension)
{
    switch (platform) {
    case 1:
        return FormatSupportUtil::isAndroidVideoSupportType(extension);
    case 2:
    case 48:
        return FormatSupportUtil::isiOSVideoSupportType(extension);
    case 64:
        return FormatSupportUtil::isiTunesVideoSupportType(extension);
    case 80:
        return true;
    default:
        return false;
    }
}

QString TransferFun::conversionDeviceId(int platform)
{
    return platform == 2 || platform == 48 ? QStringLiteral("iphone") : QStringLiteral("androidphone");
}

bool TransferFun::isAudioSupportByDevice(int platform, const QString &extension)
{
    switch (platform) {
    case 1:
        return FormatSupportUtil::isAndroidAudioSupportType(extension);
    case 2:
        return FormatSupportUtil::isiOSAudioSupportType(extension);
    case 48:
        return FormatSupportUtil::isCarAudioSupportType(extension);
    case 64:
        return FormatSupportUtil::isiTunesAudioSupportType(extension);
    case 80:
        return true;
    default:
        return false;
    }
}

const QString &TransferFun::defaultImportAudioExt()
{
    static const QString list
        = QStringLiteral("mp3;wma;wav;aac;m4a;m4b;m4r;ogg;oga;flac;ape;ac3;dts;aif;aiff;amr;au;mka;mp2;ra;opus;caf;");
    return list;
}

const QString &TransferFun::defaultImportImageExt()
{
    static const QString list = QStringLiteral("jpg;jpeg;png;bmp;gif;tif;tiff;heic;webp;");
    return list;
}

int TransferFun::tagFileType(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension.isEmpty())
        return 0;
    if (defaultImportAudioExt().contains(extension))
        return 1;
    if (CameraVideoSearch::DefaultImportVideoExt.contains(extension))
        return 2;
    if (defaultImportImageExt().contains(extension))
        return 4;
    return 0;
}

std::optional<MediaTags> TransferFun::readTags(const QString &path)
{
    return ID3MediaHandle(path).fullMetaData();
}

bool TransferFun::loadMediaInfoWithID3Metadata(IMedia &media, const MediaTags &source, int fileType)
{
    media.setTags(entryTags(source, fileType));
    return true;
}

MediaTags TransferFun::entryTags(const MediaTags &source, int fileType)
{
    MediaTags tags = source;
    if (fileType == 2) {
        tags.mediaType = 2;
        tags.category = 4096;
    } else if (fileType == 1) {
        tags.mediaType = 1;
        tags.category = 1;
    } else if (fileType == 4) {
        tags.mediaType = 4;
    }
    // What the file says it holds (a TV episode, a podcast...) chooses the library's category.
    if (const int category = ID3MediaHandle::categoryForMediaType(tags.sourceMediaType))
        tags.category = category;
    if (tags.albumArtist.isEmpty())
        tags.albumArtist = tags.artist;
    // Sort fields fall back to the field they sort.
    if (tags.albumSort.isEmpty())
        tags.albumSort = tags.album;
    if (tags.artistSort.isEmpty())
        tags.artistSort = tags.artist;
    if (tags.albumArtistSort.isEmpty())
        tags.albumArtistSort = tags.albumArtist;
    if (tags.composerSort.isEmpty())
        tags.composerSort = tags.composer;
    if (tags.titleSort.isEmpty())
        tags.titleSort = tags.title;
    return tags;
}

bool TransferFun::loadMediaInfoWithFilePath(IMedia &media, const QString &path)
{
    std::optional<MediaTags> tags = mediaInfoWithFilePath(path);
    if (tags)
        media.setTags(*tags);
    return tags.has_value();
}

std::optional<MediaTags> TransferFun::mediaInfoWithFilePath(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    const int fileType = tagFileType(path);
    if (std::optional<MediaTags> tags = readTags(path))
        return entryTags(*tags, fileType);
    MediaTags tags;
    tags.title = QFileInfo(path).fileName();
    if (fileType == 2) {
        tags.mediaType = 2;
        tags.category = 4096;
    } else {
        tags.mediaType = 1;
        tags.category = 1;
    }
    tags.fileSize = QFileInfo(path).size();
    return tags;
}
