/*
 * Turns the tag record kept on a media item into what a conversion needs, by two routes: a list of
 * "-metadata" arguments for the worker, and a tag object that OutputPlacer writes into the
 * finished file. A flag stored on the item gates both, so it has to be set before either is asked;
 * without it they return an empty list and null. Both read the same ID3Info but format it
 * separately, so a field that should travel both ways has to be added in both places.
 */
#include "OutputTags.h"

#include "AudioMediaMetaData.h"
#include "ID3Info.h"
#include "IM_MediaItem.h"
#include "MediaMetaRating.h"
#include "MediaTagFile.h"
#include "VideoMediaMetaData.h"

#include <QFileInfo>

namespace {

// Setter and reader share this key; if they differed, kept tags would look unkept.
const QString kKeptKey = QStringLiteral("ID3InfoToEncodingKey");

// The whole trimmed text has to be a number: " 07 " gives 7, while "3/12", "-2", an empty text or
// one too large for an int gives 0, which callers treat as unset.
int positive(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 0 ? value : 0;
}

// "3/12", "3", or nothing.
QString numberOf(const QString &number, const QString &count)
{
    // A count without a number is dropped: "" with "12" gives nothing, and "3" with "x" gives "3".
    const int n = positive(number);
    if (n == 0)
        return {};
    const int of = positive(count);
    return of > 0 ? QStringLiteral("%1/%2").arg(n).arg(of) : QString::number(n);
}

QString positiveText(int value)
{
    return value > 0 ? QString::number(value) : QString();
}

QStringList listOf(const QString &joined)
{
    QStringList list;
    for (const QString &part : joined.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops only zero-length parts, so blank ones are caught here: "Ann | |Bob"
        // gives "Ann" and "Bob".
        if (!part.trimmed().isEmpty())
            list << part.trimmed();
    }
    return list;
}

// The editor's type tag as a media kind (1 is an old movie tag).
int mediaTypeOf(int videoKind)
{
    return videoKind == 1 ? int(MediaMetaData::MediaTypeMovie) : MediaMetaData::mediaTypeForKindTag(videoKind);
}

bool isAudioFile(const QString &path)
{
    static const QStringList audio {QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("m4b"),
                                    QStringLiteral("m4r")};
    return audio.contains(QFileInfo(path).suffix().toLower());
}

} // namespace

void OutputTags::setDataInfoToEncoding(IM_MediaItem &item)
{
    item.setValue(kKeptKey, true);
}

bool OutputTags::isKeptForEncoding(const IM_MediaItem &item)
{
    return item.value(kKeptKey).toBool();
}

QStringList OutputTags::arguments(const IM_MediaItem &item)
{
    if (!isKeptForEncoding(item))
        return {};
    const ID3Info &tags = item.id3Info();
    // A release date wins over the year: "2019-05-01" with year 2018 gives "2019-05-01". With
    // neither, the value is empty and clears the date.
    const QString date = !tags.releaseDate.trimmed().isEmpty() ? tags.releaseDate.trimmed()
        : tags.year > 0                                        ? QString::number(tags.year)
                                                               : QString();
    const std::pair<const char *, QString> values[] = {
        {"title", tags.title},
        {"artist", tags.artist},
        {"album_artist", tags.albumArtist},
        {"album", tags.album},
        {"genre", tags.genre},
        {"comment", tags.comment},
        {"date", date},
        {"track", numberOf(tags.trackNumber, tags.trackCount)},
        {"disc", numberOf(tags.discNumber, tags.discCount)},
        {"show", tags.show},
        {"season_number", positiveText(tags.season)},
        {"episode_sort", positiveText(tags.episode)},
        {"description", tags.description},
        {"synopsis", tags.description},
    };
    QStringList args;
    for (const auto &[key, value] : values) {
        // An emptied field clears the tag the source may have brought.
        args << QStringLiteral("-metadata") << QLatin1String(key) + QLatin1Char('=') + value;
    }
    return args;
}

MediaMetaDataPtr OutputTags::fileTags(const IM_MediaItem &item, const QString &outputPath)
{
    if (!isKeptForEncoding(item) || !MediaTagFile::isSupported(outputPath))
        return nullptr;
    const ID3Info &tags = item.id3Info();
    const int mediaType = mediaTypeOf(tags.videoKind);
    // Either test is enough: an m4a whose kind is a movie still gets the audio record, which
    // leaves out its show, season and cast.
    if (mediaType == MediaMetaData::MediaTypeMusic || isAudioFile(outputPath)) {
        auto music = std::make_shared<AudioMediaMetaData>();
        music->title = tags.title;
        music->genre = tags.genre;
        music->releaseDate = tags.releaseDate;
        music->artist = tags.artist;
        music->album = tags.album;
        music->albumArtist = tags.albumArtist;
        music->comment = tags.comment;
        music->year = tags.year;
        music->trackNumber = positive(tags.trackNumber);
        // Unlike numberOf, this keeps a count whose number is missing: "" and "12" give 0 and 12.
        music->trackCount = positive(tags.trackCount);
        music->discNumber = positive(tags.discNumber);
        music->discCount = positive(tags.discCount);
        music->rating = tags.rating;
        music->artworkPath = tags.picturePath;
        return music;
    }
    auto video = std::make_shared<VideoMediaMetaData>();
    video->mediaType = mediaType;
    video->title = tags.title;
    video->genre = tags.genre;
    video->releaseDate = tags.releaseDate;
    video->tvname = tags.show;
    video->season = positiveText(tags.season);
    video->episode = positiveText(tags.episode);
    video->actors = listOf(tags.actors);
    video->directors = listOf(tags.directors);
    video->screenWriters = listOf(tags.screenwriters);
    video->tagLine = tags.tagline;
    video->overview = tags.description;
    video->comment = tags.comment;
    video->contentRating = MediaMetaRating::movieRatingToStr(tags.contentRating);
    video->hdVideo = tags.definition;
    // Both fields get the same picture; OutputPlacer::addedBytes counts just one of them,
    // artworkPath first.
    video->banner = tags.picturePath;
    video->artworkPath = tags.picturePath;
    return video;
}
