/*
 * Decides for a transfer whether a platform plays a file extension as it is, and which tags a
 * device entry or a written copy takes from a local file. For an entry, mediaInfoWithFilePath
 * reads the file through readTags, and entryTags then picks type and category and fills empty
 * fields. For a copy, tagsForCopy hands on the file's own tags without that filling. The functions
 * share only constant tables and lists, so they can be called in any order.
 */
#include "TransferFun.h"

#include "CameraVideoSearch.h"
#include "FormatSupportUtil.h"
#include "IMedia.h"
#include "MediaKinds.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The entry's text fields and the names the tag library gives them in every format.
struct TextField
{
    const char *key;
    QString MediaTags::*field;
};

// readTags walks this table twice, once to fill the fields and once to see whether any is filled,
// so a new row is both read and counted without further code.
const TextField kTextFields[] = {
    {"TITLE", &MediaTags::title},
    {"ARTIST", &MediaTags::artist},
    {"ALBUM", &MediaTags::album},
    {"ALBUMARTIST", &MediaTags::albumArtist},
    {"COMPOSER", &MediaTags::composer},
    {"GENRE", &MediaTags::genre},
    {"GROUPING", &MediaTags::grouping},
    {"COMMENT", &MediaTags::comment},
    {"COPYRIGHT", &MediaTags::rights},
    {"TVSHOW", &MediaTags::tvShow},
    {"TVEPISODEID", &MediaTags::episodeId},
    {"PODCASTURL", &MediaTags::feedUrl},
    {"PODCASTID", &MediaTags::podcastIdentifier},
    {"RELEASEDATE", &MediaTags::releasedDate},
    {"ALBUMSORT", &MediaTags::albumSort},
    {"ARTISTSORT", &MediaTags::artistSort},
    {"ALBUMARTISTSORT", &MediaTags::albumArtistSort},
    {"COMPOSERSORT", &MediaTags::composerSort},
    {"TITLESORT", &MediaTags::titleSort},
};

// Numbers, some written "n/m" with a count.
struct NumberField
{
    const char *key;
    int MediaTags::*number;
    int MediaTags::*count;
};

const NumberField kNumberFields[] = {
    {"TRACKNUMBER", &MediaTags::trackNumber, &MediaTags::trackCount},
    {"DISCNUMBER", &MediaTags::discNumber, &MediaTags::discCount},
    {"TVSEASON", &MediaTags::season, nullptr},
    {"TVEPISODE", &MediaTags::tvEpisode, nullptr},
};

const char *const kPodcast = "PODCAST";

// An entry holds one value of each field: the first of the file's.
QString firstValue(const MediaTagFile::FileTags &tags, const char *key)
{
    // A missing key gives an empty list and so a null string, which readTags takes as empty text
    // or, through toInt, as 0.
    const QStringList values = tags.properties.value(QLatin1String(key));
    return values.isEmpty() ? QString() : values.front();
}

// What the file's tags say it holds, as a media type (0 for nothing): its media kind, unless it is
// flagged as a podcast.
int sourceMediaTypeOf(const MediaTagFile::FileTags &tags)
{
    // The flag is looked at first, so it wins over a media kind in the same file. A flag with an
    // empty value still counts; only the exact text "0" switches it off.
    if (tags.properties.contains(QLatin1String(kPodcast)) && firstValue(tags, kPodcast) != QLatin1String("0"))
        return 24;
    const std::optional<MediaKinds::Kind> kind = MediaKinds::forMp4Kind(tags.mp4Kind);
    return kind ? kind->mediaType : 0;
}

} // namespace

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
    // Car devices share the iOS list for video but have a list of their own for audio.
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
    // Built once on first use and then handed out by reference. The last extension needs its ";"
    // too, because TransferMediaTask::filePathMediaType searches for the extension together with
    // the semicolon.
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
    const std::optional<MediaTagFile::FileTags> file = MediaTagFile::readFileTags(path);
    if (!file)
        return std::nullopt;
    MediaTags tags;
    for (const TextField &text : kTextFields)
        tags.*text.field = firstValue(*file, text.key);
    for (const NumberField &number : kNumberFields) {
        // "3/12" splits into 3 and 12; "3" alone leaves the count 0, since value() gives an empty
        // string past the end. Missing or non-numeric text becomes 0 as well.
        const QStringList parts = firstValue(*file, number.key).split(QLatin1Char('/'));
        tags.*number.number = parts.value(0).trimmed().toInt();
        if (number.count)
            tags.*number.count = parts.value(1).trimmed().toInt();
    }
    // "2014-05-06" gives the year 2014 and, if the file has no RELEASEDATE, the whole text as
    // release date; a bare "2014" gives just the year. This must follow the text loop, which would
    // otherwise overwrite releasedDate.
    const QString date = firstValue(*file, "DATE");
    tags.year = date.left(4).toInt();
    if (tags.releasedDate.isEmpty() && date.size() > 4)
        tags.releasedDate = date;
    tags.sourceMediaType = sourceMediaTypeOf(*file);
    tags.purchasedDate = file->purchaseDate;
    tags.storeAccount = file->storeAccount;
    tags.artwork = file->artwork;
    // Only what an encoder notes about itself: no tags.
    bool any = tags.year > 0 || tags.sourceMediaType != 0 || !tags.artwork.isEmpty() || !tags.purchasedDate.isEmpty()
        || !tags.storeAccount.isEmpty();
    for (const TextField &text : kTextFields)
        any = any || !(tags.*text.field).isEmpty();
    // A count alone does not make a file tagged: "0/12" leaves the number 0 and is passed over
    // here.
    for (const NumberField &number : kNumberFields)
        any = any || tags.*number.number > 0;
    if (!any)
        return std::nullopt;
    // These describe the stream and the file, not its tags, so they are set after the test and
    // have no say in it.
    tags.duration = file->duration;
    tags.bitRate = file->bitRate;
    tags.sampleRate = file->sampleRate;
    tags.fileSize = QFileInfo(path).size();
    return tags;
}

MediaTagFile::FileTags TransferFun::tagsForCopy(const QString &sourcePath)
{
    const std::optional<MediaTagFile::FileTags> source = MediaTagFile::readFileTags(sourcePath);
    if (!source)
        return {};
    MediaTagFile::FileTags tags = *source;
    // The kind is written only where the source's tags chose it (a podcast flag with no media kind, a
    // QuickTime file's kind on its MP4 conversion); one chosen by the file type alone is the entry's.
    const std::optional<MediaKinds::Kind> kind = MediaKinds::forMediaType(sourceMediaTypeOf(*source));
    // -1 marks that the source's tags chose no kind. The kind read from the file is replaced
    // either way, so a podcast flag outranks it here too.
    tags.mp4Kind = kind ? kind->mp4Kind : -1;
    return tags;
}

bool TransferFun::loadMediaInfoWithID3Metadata(IMedia &media, const MediaTags &source, int fileType)
{
    media.setTags(entryTags(source, fileType));
    return true;
}

MediaTags TransferFun::entryTags(const MediaTags &source, int fileType)
{
    // mediaType follows only the file type; a type of 0 leaves the mediaType and category as they
    // came.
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
    if (const int category = MediaKinds::categoryForMediaType(tags.sourceMediaType))
        tags.category = category;
    // Done before the sort fields: with just the artist "X", the album artist becomes "X" and then
    // albumArtistSort does too. In the other order that sort field would stay empty.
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
    // The media is left untouched when there is no file to describe.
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
    // The file name becomes the title only on this path, where readTags found no tags or could not
    // read the file.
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
