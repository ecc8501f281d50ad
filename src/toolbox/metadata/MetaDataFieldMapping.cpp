/*
 * Copies metadata between the editor's fields and two kinds of storage: the ID3Info record of a
 * media item and the MediaMetaData objects for video or audio. The update methods fill the fields,
 * the collect methods write them back, and the helpers turn names, numbers, genres and sizes into
 * the form each side needs. The type tag steers the copying: 8 is music, 9 movies, 10 TV shows and
 * 0 home videos. For a TV show the field "name" holds the show and "episodeName" the episode,
 * while the stored title is the episode's, so both directions swap the two and must be changed
 * together.
 */
#include "MetaDataFieldMapping.h"

#include "AudioMediaMetaData.h"
#include "IM_MediaItem.h"
#include "IM_MediaItemExtended.h"
#include "Localizer.h"
#include "MediaMetaRating.h"
#include "OutputTags.h"
#include "VideoMediaMetaData.h"

namespace {

// Undoes the '|' join made when the fields are collected, dropping blank parts: "Ann| |Bob " gives
// "Ann" and "Bob".
QStringList splitNames(const QString &joined)
{
    QStringList names;
    for (const QString &part : joined.split(QLatin1Char('|'))) {
        if (!part.trimmed().isEmpty())
            names << part.trimmed();
    }
    return names;
}

// Zero and negative numbers mean "not known" and become an empty text, so that the editor shows no
// "0".
QString numberText(int value)
{
    return value > 0 ? QString::number(value) : QString();
}

} // namespace

void MetaDataFieldMapping::updateDetailsWithIMMediaItem(MetaDataFields &fields, const IM_MediaItem &item)
{
    const ID3Info &record = item.id3Info();
    // A blank record title falls back to the item's own title. For DVD titles and chapters the
    // result is then filtered, and a name the filter rejects becomes empty.
    QString name = record.title.trimmed().isEmpty() ? item.dstTitle() : record.title;
    if (item.isDVDTitle() || item.isDVDChapter())
        name = filterDVDTitle(name).value_or(QString());
    fields.name = name;
    fields.releaseDate = record.releaseDate;
    fields.genre = getLocalizedGenre(record.genre);
    fields.artworkPath = record.picturePath;

    if (item.hasVideo()) {
        fields.fileType = 2;
        // The kind 1 is read as a movie. A kind outside 0, 9 and 10 also becomes 9, so a video
        // item marked 8 does not get the music tag.
        const int kind = record.videoKind == 1 ? 9 : record.videoKind;
        fields.typeTag = (kind == 0 || kind == 9 || kind == 10) ? kind : 9;
        fields.episodeName = record.show;
        fields.season = QString::number(qMax(0, record.season));
        fields.episode = QString::number(qMax(0, record.episode));
        fields.actors = splitNames(record.actors);
        fields.directors = splitNames(record.directors);
        fields.screenwriters = splitNames(record.screenwriters);
        fields.tagline = record.tagline;
        fields.description = record.description;
        fields.comment = record.comment;
        fields.contentRating = record.contentRating;
        // Full HD (2) has no menu item: the selection stays as it was.
        const int definition = tagForResolutionString(Extended::dstResolution(item), record.definition);
        if (definition == 0 || definition == 1)
            fields.definition = definition;
        // Runs after the general assignments and overrides them: the name set above, DVD filtering
        // included, gives way to the show. It tests the record's own kind.
        if (record.videoKind == 10) {
            fields.episodeName = record.title;
            fields.name = record.show;
        }
    } else {
        fields.fileType = 1;
        fields.typeTag = 8;
        fields.artist = record.artist;
        fields.album = record.album;
        fields.albumArtist = record.albumArtist;
        fields.year = numberText(record.year);
        fields.trackNumber = record.trackNumber;
        fields.trackCount = record.trackCount;
        fields.discNumber = record.discNumber;
        fields.discCount = record.discCount;
        fields.audioComment = record.comment;
        fields.rating = record.rating;
        // Only the display text is set. audioBitRate is left alone, so collecting does not by
        // itself write the record's bit rate back.
        if (record.bitrate > 0)
            fields.bitRateText = QStringLiteral("%1kb/s").arg(record.bitrate);
    }
}

// Leaves typeTag and fileType as they were. The object's class picks the branch, and an object of
// neither class fills only the name, genre and release date.
void MetaDataFieldMapping::updataDetailsWithMetadata(MetaDataFields &fields, const MediaMetaData &meta)
{
    fields.name = meta.title;
    fields.genre = getLocalizedGenre(meta.genre);
    fields.releaseDate = meta.releaseDate;
    if (const auto *video = dynamic_cast<const VideoMediaMetaData *>(&meta)) {
        fields.episodeName = video->tvname;
        fields.actors = video->actors;
        fields.directors = video->directors;
        fields.screenwriters = video->screenWriters;
        fields.tagline = video->tagLine;
        fields.description = video->overview;
        fields.comment = video->comment;
        fields.artworkPath = video->banner;
        fields.season = video->season;
        fields.episode = video->episode;
        fields.contentRating = MediaMetaRating::movieRatingFromStr(video->contentRating);
        // Other values leave the current selection in place, as in updateDetailsWithIMMediaItem.
        if (video->hdVideo == 0 || video->hdVideo == 1)
            fields.definition = video->hdVideo;
        // Must follow the plain assignments above, which put the title in the name: for a show,
        // the series becomes the name and the title the episode.
        if (video->mediaType == MediaMetaData::MediaTypeTVShow) {
            fields.name = video->tvname;
            fields.episodeName = video->title;
        }
    } else if (const auto *music = dynamic_cast<const AudioMediaMetaData *>(&meta)) {
        fields.artist = music->artist;
        fields.album = music->album;
        fields.albumArtist = music->albumArtist;
        fields.year = numberText(music->year);
        fields.trackNumber = numberText(music->trackNumber);
        fields.trackCount = numberText(music->trackCount);
        fields.discNumber = numberText(music->discNumber);
        fields.discCount = numberText(music->discCount);
        fields.audioComment = music->comment;
        fields.artworkPath = music->artworkUrl;
        fields.rating = music->rating;
        // Here the number is kept beside the text, and collectDetailsWithIMMediaItem later writes
        // it into the record.
        if (music->bitrate >= 1) {
            fields.audioBitRate = music->bitrate;
            fields.bitRateText = QStringLiteral("%1kb/s").arg(music->bitrate);
        }
    }
}

// Writes the fields into the item's record and then hands the item on for encoding. The tag alone
// chooses between the video and the music part; members of the other part keep their old values.
void MetaDataFieldMapping::collectDetailsWithIMMediaItem(const MetaDataFields &fields, IM_MediaItem &item,
                                                         const QString &picturePath)
{
    ID3Info &record = item.id3Info();
    record.videoKind = fields.typeTag;
    record.picturePath = picturePath;
    record.title = fields.name;
    record.releaseDate = fields.releaseDate;
    record.genre = fields.genre;
    if (fields.typeTag != 8) {
        // Text that is not a whole number becomes 0, as does an empty field.
        record.season = fields.season.trimmed().toInt();
        record.episode = fields.episode.trimmed().toInt();
        record.show = fields.episodeName;
        record.actors = fields.actors.join(QLatin1Char('|'));
        record.directors = fields.directors.join(QLatin1Char('|'));
        record.screenwriters = fields.screenwriters.join(QLatin1Char('|'));
        record.tagline = fields.tagline;
        record.description = fields.description;
        record.comment = fields.comment;
        record.definition = fields.definition;
        record.contentRating = fields.contentRating;
        // Replaces the title and show set above. With the name "Lost", season "2" and episode
        // "Pilot", the record gets the album "Lost, Season 2", the title "Pilot" and the show
        // "Lost".
        if (fields.typeTag == 10) {
            record.album = QStringLiteral("%1, Season %2").arg(fields.name, fields.season);
            record.title = fields.episodeName;
            record.show = fields.name;
        }
    } else {
        record.artist = fields.artist;
        record.album = fields.album;
        record.albumArtist = fields.albumArtist;
        record.year = fields.year.trimmed().toInt();
        record.trackNumber = fields.trackNumber;
        record.trackCount = fields.trackCount;
        record.discNumber = fields.discNumber;
        record.discCount = fields.discCount;
        record.comment = fields.audioComment;
        record.rating = fields.rating;
        // Below 1 there is no new bit rate, and the record keeps its own.
        if (fields.audioBitRate >= 1)
            record.bitrate = fields.audioBitRate;
    }
    // What the user kept goes into the output, whichever kind of tags it is.
    OutputTags::setDataInfoToEncoding(item);
}

// The class of meta, not the type tag, chooses the branch here. The picture comes from
// picturePath; fields.artworkPath is not read.
void MetaDataFieldMapping::collectDetailsWithMetadata(const MetaDataFields &fields, MediaMetaData &meta,
                                                      const QString &picturePath)
{
    meta.genre = fields.genre;
    meta.releaseDate = fields.releaseDate;
    if (auto *video = dynamic_cast<VideoMediaMetaData *>(&meta)) {
        video->actors = fields.actors;
        video->directors = fields.directors;
        video->screenWriters = fields.screenwriters;
        video->tagLine = fields.tagline;
        video->overview = fields.description;
        video->comment = fields.comment;
        video->banner = picturePath;
        video->artworkPath = picturePath;
        video->hdVideo = fields.definition;
        // Has to be set before the test further down, which uses the new media type to decide
        // whether title and tvname are swapped.
        video->mediaType = mediaMetaTypeForVKind(fields.typeTag);
        video->contentRating = MediaMetaRating::movieRatingToStr(fields.contentRating);
        video->season = fields.season;
        video->episode = fields.episode;
        if (video->mediaType == MediaMetaData::MediaTypeTVShow) {
            video->title = fields.episodeName;
            video->tvname = fields.name;
        } else {
            video->title = fields.name;
            video->tvname = fields.episodeName;
        }
    } else if (auto *music = dynamic_cast<AudioMediaMetaData *>(&meta)) {
        music->title = fields.name;
        music->artist = fields.artist;
        music->album = fields.album;
        music->albumArtist = fields.albumArtist;
        music->year = fields.year.trimmed().toInt();
        music->trackNumber = fields.trackNumber.trimmed().toInt();
        music->trackCount = fields.trackCount.trimmed().toInt();
        music->discNumber = fields.discNumber.trimmed().toInt();
        music->discCount = fields.discCount.trimmed().toInt();
        music->comment = fields.audioComment;
        music->artworkPath = picturePath;
        music->rating = fields.rating;
    }
}

// Makes one path component out of free text: "a/b" becomes "a-b", and control and format
// characters become spaces. The result can be empty, for instance for "...", so a caller has to be
// ready for that.
QString MetaDataFieldMapping::safeFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            out.append(QLatin1Char('-'));
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            out.append(QLatin1Char(' '));
        else
            out.append(c);
    }
    out = out.trimmed();
    // Leading dots go, so the name is neither hidden nor "..": "../x" is first "..-x" and ends as
    // "-x". The second trim removes spaces that stood behind the dots.
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    return out.trimmed().left(200);
}

// A show with an episode name gives "Lost_Pilot"; without one, season and episode stand in, as in
// "Lost_2_5". In that second case the call also changes the record, if one is passed, by setting
// its show. Other types use the name alone.
QString MetaDataFieldMapping::generateFileName(const MetaDataFields &fields, ID3Info *record)
{
    if (fields.typeTag == 10) {
        if (!fields.episodeName.isEmpty())
            return safeFileName(QStringLiteral("%1_%2").arg(fields.name, fields.episodeName));
        if (record)
            record->show = fields.name;
        return safeFileName(QStringLiteral("%1_%2_%3").arg(fields.name, fields.season, fields.episode));
    }
    return safeFileName(fields.name);
}

// Takes just the first part that is not blank: "|Drama|Comedy" gives the translation of "Drama",
// or "Drama" itself when the translation is empty. A text with no such part gives an empty string.
QString MetaDataFieldMapping::getLocalizedGenre(const QString &genre)
{
    for (const QString &part : genre.split(QLatin1Char('|'))) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QString translated = Localizer::string(trimmed);
        return translated.isEmpty() ? trimmed : translated;
    }
    return {};
}

int MetaDataFieldMapping::tagForResolutionString(const QString &resolution, int defaultTag)
{
    // Anything but two parts around '*' gives defaultTag. Two parts that are not numbers count as
    // 0 and give 0.
    const QStringList parts = resolution.split(QLatin1Char('*'));
    if (resolution.isEmpty() || parts.size() != 2)
        return defaultTag;
    const int width = parts.at(0).trimmed().toInt(), height = parts.at(1).trimmed().toInt();
    // Both sides must reach the limit: "1920*1080" gives 2, "1920*800" falls through to 1, and
    // "1080*1920" gives 0 because its width is below 1280.
    if (width >= 1920 && height >= 1080)
        return 2;
    if (width > 1279 && height > 719)
        return 1;
    return 0;
}

// Without the marker, underscores simply become spaces. With it, the text before the marker loses
// its last word: "My_Film_DVD_Title_1" gives "My Film". If only one word stands there, as in
// "DVD_Title_1", nothing is left and the result is nullopt.
std::optional<QString> MetaDataFieldMapping::filterDVDTitle(const QString &name)
{
    const QString marker = QStringLiteral("_Title_");
    const int at = name.indexOf(marker);
    if (at < 0) {
        QString spaced = name;
        return spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    }
    const QStringList parts = name.left(at).split(QLatin1Char('_'));
    if (parts.size() == 1)
        return std::nullopt;
    return parts.mid(0, parts.size() - 1).join(QLatin1Char(' '));
}

int MetaDataFieldMapping::mediaMetaTypeForVKind(int typeTag)
{
    return MediaMetaData::mediaTypeForKindTag(typeTag);
}

// Chooses the type tag from the media type, with the file type settling unclear cases: a media
// type not listed here gives 8 for an audio file and 9 otherwise.
int MetaDataFieldMapping::typeTagForMetaData(int mediaType, int fileType)
{
    switch (mediaType) {
    case MediaMetaData::MediaTypeMusic:
        // A video file's menu has no Music item.
        return fileType == MediaMetaData::FileTypeVideo ? 9 : 8;
    case MediaMetaData::MediaTypeOther:
        return 0;
    case MediaMetaData::MediaTypeTVShow:
        return 10;
    default:
        return fileType == MediaMetaData::FileTypeAudio ? 8 : 9;
    }
}
