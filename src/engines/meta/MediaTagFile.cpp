/*
 * Reads the tags of media files and writes them without editing the original in place. The file
 * suffix picks the tag format. write and writeCarriedOver tag a temporary copy beside the file,
 * read it back and rename it over the original once it checks out. openTagged instead tags a
 * scratch file made from the part of the file where tags live, and returns a SplicedFile that
 * joins it with the untouched rest of the original. readFileTags covers more containers and falls
 * back to FFmpeg where TagLib does not help.
 */
#include "MediaTagFile.h"

#include "AppPaths.h"
#include "AudioMediaMetaData.h"
#include "MediaKinds.h"
#include "MediaMetaRating.h"
#include "OwnImage.h"
#include "SplicedFile.h"
#include "VideoMediaMetaData.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryFile>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>

#include <attachedpictureframe.h>
#include <commentsframe.h>
#include <fileref.h>
#include <id3v2tag.h>
#include <mp4atom.h>
#include <mp4file.h>
#include <mpegfile.h>
#include <popularimeterframe.h>
#include <textidentificationframe.h>
#include <tpropertymap.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

enum class TagKind { None, Mp4Video, Mp4Audio, Mpeg };

// Goes by the suffix alone, in any letter case, and does not open the file: Song.M4A gives
// Mp4Audio. The two MP4 kinds are opened and written alike; they differ in whether readMp4 fills
// music or video fields. tagCopy, coverOf and openForTags treat any kind other than Mpeg as MP4,
// so None has to be ruled out before calling them.
TagKind tagKindOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("mp3"))
        return TagKind::Mpeg;
    if (suffix == QLatin1String("m4a") || suffix == QLatin1String("m4b") || suffix == QLatin1String("m4r")
        || suffix == QLatin1String("m4p"))
        return TagKind::Mp4Audio;
    if (suffix == QLatin1String("mp4") || suffix == QLatin1String("m4v") || suffix == QLatin1String("mov"))
        return TagKind::Mp4Video;
    return TagKind::None;
}

TagLib::String tagString(const QString &text)
{
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

QString qtString(const TagLib::String &text)
{
    return QString::fromStdString(text.to8Bit(true));
}

// Atom keys. The © sign is one Latin-1 byte in TagLib's keys.
const char *const kTitle = "\251nam";
const char *const kArtist = "\251ART";
const char *const kAlbum = "\251alb";
const char *const kAlbumArtist = "aART";
const char *const kGenre = "\251gen";
const char *const kDate = "\251day";
const char *const kComment = "\251cmt";
const char *const kDescription = "desc";
const char *const kLongDescription = "ldes";
const char *const kShow = "tvsh";
const char *const kSeason = "tvsn";
const char *const kEpisode = "tves";
const char *const kEpisodeId = "tven";
const char *const kMediaKind = "stik";
const char *const kHD = "hdvd";
const char *const kTrack = "trkn";
const char *const kDisc = "disk";
const char *const kCover = "covr";
const char *const kPurchaseDate = "purd";
const char *const kStoreAccount = "apID";
// Freeform atoms: the content rating ("mpaa|PG-13|300|"), the cast as a property list, the tagline
// and the rating of a song.
const char *const kExtendedRating = "----:com.apple.iTunes:iTunEXTC";
const char *const kMovieInfo = "----:com.apple.iTunes:iTunMOVI";
const char *const kTagline = "----:com.apple.iTunes:TAGLINE";
const char *const kSongRating = "----:com.apple.iTunes:RATING";

QString mp4Text(const TagLib::MP4::Tag &tag, const char *key)
{
    if (!tag.contains(key))
        return {};
    const TagLib::StringList list = tag.item(key).toStringList();
    return list.isEmpty() ? QString() : qtString(list.front());
}

// Blank text removes the atom, so emptying a field in the editor clears it in the file. Any other
// text is stored as given, with its outer spaces; writtenText follows the same rule for the check
// after saving.
void setMp4Text(TagLib::MP4::Tag &tag, const char *key, const QString &text)
{
    if (text.trimmed().isEmpty())
        tag.removeItem(key);
    else
        tag.setItem(key, TagLib::StringList(tagString(text)));
}

// Extended rating: "system|rating|code|" (mpaa for films, us-tv for TV).
int ratingTagFromExtended(const QString &text)
{
    // "mpaa|PG-13|300|" splits into four parts, the last one empty, and the second, PG-13, gives
    // tag 3. Text without a bar has a single part and gives 0, as does an unknown rating.
    const QStringList parts = text.split(QLatin1Char('|'));
    return parts.size() >= 2 ? MediaMetaRating::movieRatingFromStr(parts.at(1)) : 0;
}

QString extendedFromRatingTag(int tag)
{
    // Indexed by rating tag, in step with the text table in MediaMetaRating: a rating added there
    // needs a code here. Tag 3 gives "mpaa|PG-13|300|" and tag 11 gives "us-tv|TV-14|500|".
    static const int kCodes[] = {0, 100, 200, 300, 400, 500, 900, 100, 200, 300, 400, 500, 600};
    const QString text = MediaMetaRating::movieRatingToStr(tag);
    // Tags outside 1 to 12 have no text, so this return also keeps the index into kCodes in range.
    if (text.isEmpty())
        return {};
    const QString system = MediaMetaRating::isTVRating(tag) ? QStringLiteral("us-tv") : QStringLiteral("mpaa");
    return QStringLiteral("%1|%2|%3|").arg(system, text).arg(kCodes[tag]);
}

// The cast property list: a dictionary with the arrays "cast", "directors" and "screenwriters" of
// dictionaries holding "name".
QString movieInfoPlist(const VideoMediaMetaData &video)
{
    QString out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("dict"));
    const std::pair<const char *, const QStringList *> lists[]
        = {{"cast", &video.actors}, {"directors", &video.directors}, {"screenwriters", &video.screenWriters}};
    for (const auto &[key, names] : lists) {
        // An empty list is left out together with its key, since a key must be followed by a value
        // in a property list.
        if (names->isEmpty())
            continue;
        xml.writeTextElement(QStringLiteral("key"), QLatin1String(key));
        xml.writeStartElement(QStringLiteral("array"));
        for (const QString &name : *names) {
            // Each person is a dictionary of its own, one level below the outer one. The reader
            // tells role keys from name keys by that depth.
            xml.writeStartElement(QStringLiteral("dict"));
            xml.writeTextElement(QStringLiteral("key"), QStringLiteral("name"));
            xml.writeTextElement(QStringLiteral("string"), name);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Walks the XML once, telling the levels apart by the number of open dict elements. At depth 1 a
// key such as "cast" selects the list to fill; at depth 2 the string after a "name" key is
// appended to it. An unknown key at depth 1 selects no list, so its names are skipped. Malformed
// text ends the loop with the names found so far, and empty text adds none.
void readMovieInfoPlist(const QString &text, VideoMediaMetaData &video)
{
    QXmlStreamReader xml(text);
    QStringList *current = nullptr;
    int depth = 0; // of dict elements
    QString lastKey;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("dict"))
                ++depth;
            else if (xml.name() == QLatin1String("key")) {
                lastKey = xml.readElementText();
                if (depth == 1) {
                    current = lastKey == QLatin1String("cast")      ? &video.actors
                        : lastKey == QLatin1String("directors")     ? &video.directors
                        : lastKey == QLatin1String("screenwriters") ? &video.screenWriters
                                                                    : nullptr;
                }
            } else if (xml.name() == QLatin1String("string")) {
                const QString value = xml.readElementText();
                if (depth == 2 && current && lastKey == QLatin1String("name"))
                    current->append(value);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("dict")) {
            --depth;
        }
    }
}

// Writes embedded artwork into the private folder; the path, or empty.
QString extractArtwork(const QByteArray &data, const QString &folder)
{
    // An empty folder switches extraction off; verifyCopy relies on this to read tags back without
    // leaving picture files behind.
    if (data.isEmpty() || folder.isEmpty() || !AppPaths::ensurePrivateFolder(folder))
        return {};
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty())
        return {};
    const QString path = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces)
        + QLatin1Char('.') + QString::fromLatin1(format);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    return path;
}

// The artwork to embed: JPEG and PNG as they are, any other picture re-encoded as PNG.
struct ArtworkBytes
{
    QByteArray data;
    bool png = false;
};

// JPEG and PNG data passes through byte for byte, so saving a cover again does not degrade it.
// Anything else Qt can decode, a BMP for example, becomes PNG; data it cannot decode gives
// nothing.
std::optional<ArtworkBytes> artworkBytesOf(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format == "jpeg" || format == "jpg")
        return ArtworkBytes {data, false};
    if (format == "png")
        return ArtworkBytes {data, true};
    QImage image;
    if (!image.loadFromData(data))
        return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        return std::nullopt;
    return ArtworkBytes {png, true};
}

std::optional<ArtworkBytes> artworkBytes(const QString &path)
{
    // The picture chosen for the tag, or one the app keeps: never waited for (a FIFO), never read without
    // end (a link to /dev/zero), and never larger than a picture.
    const std::optional<QByteArray> data = OwnImage::readOwnOrChosenBytes(path);
    if (!data)
        return std::nullopt;
    return artworkBytesOf(*data);
}

// Replaces the whole cover list, so the file ends up with this one picture. The format has to
// match the bytes, which is why it travels with them in ArtworkBytes.
void setMp4Cover(TagLib::MP4::Tag &tag, const ArtworkBytes &bytes)
{
    TagLib::MP4::CoverArtList covers;
    covers.append(TagLib::MP4::CoverArt(bytes.png ? TagLib::MP4::CoverArt::PNG : TagLib::MP4::CoverArt::JPEG,
                                        TagLib::ByteVector(bytes.data.constData(), uint(bytes.data.size()))));
    tag.setItem(kCover, TagLib::MP4::Item(covers));
}

int mediaTypeFromKind(const TagLib::MP4::Tag &tag)
{
    if (!tag.contains(kMediaKind))
        return 0; // unknown: the editor shows it as a movie
    // The editor tells music, movies and TV shows apart; any other kind is shown as a home video.
    const std::optional<MediaKinds::Kind> kind = MediaKinds::forMp4Kind(tag.item(kMediaKind).toByte());
    // A kind not in the table switches on 0 and ends in the default branch, so kind is read again
    // only where it is set. Kind 21, a podcast, has media type 24 and becomes MediaTypeOther; kind
    // 10 stays a TV show.
    switch (kind ? kind->mediaType : 0) {
    case MediaMetaData::MediaTypeMusic:
    case MediaMetaData::MediaTypeMovie:
    case MediaMetaData::MediaTypeTVShow:
        return kind->mediaType;
    default:
        return MediaMetaData::MediaTypeOther;
    }
}

unsigned char kindFromMediaType(int mediaType)
{
    const std::optional<MediaKinds::Kind> kind = MediaKinds::forMediaType(mediaType);
    return static_cast<unsigned char>(kind ? kind->mp4Kind : 0); // none: a home video
}

QByteArray mp4Cover(const TagLib::MP4::Tag &tag)
{
    if (!tag.contains(kCover))
        return {};
    // Only the first cover counts; its bytes are copied, so they outlast the TagLib file.
    const TagLib::MP4::CoverArtList covers = tag.item(kCover).toCoverArtList();
    return covers.isEmpty() ? QByteArray()
                            : QByteArray(covers.front().data().data(), int(covers.front().data().size()));
}

// The audio flag, not the file's contents, decides whether music or video fields are filled.
// Returns null when TagLib cannot parse the file. Text and number fields whose atoms are absent
// stay empty or 0.
MediaMetaDataPtr readMp4(const QString &path, bool audio, const QString &artworkFolder)
{
    TagLib::MP4::File file(QFile::encodeName(path).constData());
    if (!file.isValid() || !file.tag())
        return nullptr;
    const TagLib::MP4::Tag &tag = *file.tag();
    const QByteArray cover = mp4Cover(tag);
    if (audio) {
        auto music = std::make_shared<AudioMediaMetaData>();
        music->title = mp4Text(tag, kTitle);
        music->genre = mp4Text(tag, kGenre);
        music->releaseDate = mp4Text(tag, kDate);
        // "2021-05-03" gives 2021; a date whose first four characters are not a number gives 0.
        music->year = music->releaseDate.left(4).toInt();
        music->artist = mp4Text(tag, kArtist);
        music->album = mp4Text(tag, kAlbum);
        music->albumArtist = mp4Text(tag, kAlbumArtist);
        music->comment = mp4Text(tag, kComment);
        if (tag.contains(kTrack)) {
            music->trackNumber = tag.item(kTrack).toIntPair().first;
            music->trackCount = tag.item(kTrack).toIntPair().second;
        }
        if (tag.contains(kDisc)) {
            music->discNumber = tag.item(kDisc).toIntPair().first;
            music->discCount = tag.item(kDisc).toIntPair().second;
        }
        music->rating = mp4Text(tag, kSongRating).toInt();
        if (file.audioProperties())
            music->bitrate = file.audioProperties()->bitrate();
        music->artworkUrl = extractArtwork(cover, artworkFolder);
        return music;
    }
    auto video = std::make_shared<VideoMediaMetaData>();
    video->mediaType = mediaTypeFromKind(tag);
    video->title = mp4Text(tag, kTitle);
    video->genre = mp4Text(tag, kGenre);
    video->releaseDate = mp4Text(tag, kDate);
    video->tvname = mp4Text(tag, kShow);
    if (tag.contains(kSeason))
        video->season = QString::number(tag.item(kSeason).toUInt());
    if (tag.contains(kEpisode))
        video->episode = QString::number(tag.item(kEpisode).toUInt());
    // The short description is only a fallback, because writeMp4 cuts it to 255 characters.
    video->overview = mp4Text(tag, kLongDescription);
    if (video->overview.isEmpty())
        video->overview = mp4Text(tag, kDescription);
    video->comment = mp4Text(tag, kComment);
    video->tagLine = mp4Text(tag, kTagline);
    video->contentRating = MediaMetaRating::movieRatingToStr(ratingTagFromExtended(mp4Text(tag, kExtendedRating)));
    video->hdVideo = tag.contains(kHD) && tag.item(kHD).toBool() ? 1 : 0;
    readMovieInfoPlist(mp4Text(tag, kMovieInfo), *video);
    video->banner = extractArtwork(cover, artworkFolder);
    // The extracted cover also becomes the artwork to write, so a later save has it to embed
    // again.
    video->artworkPath = video->banner;
    return video;
}

// Sets or removes the atoms the editor knows and leaves the others in the tag as they are. The
// type of meta, not of the file, chooses the music or the video set, so a song's tags can go into
// an .mp4.
void writeMp4(TagLib::MP4::Tag &tag, const MediaMetaData &meta)
{
    setMp4Text(tag, kTitle, meta.title);
    setMp4Text(tag, kGenre, meta.genre);
    setMp4Text(tag, kDate, meta.releaseDate);
    QString artwork;
    if (const auto *music = dynamic_cast<const AudioMediaMetaData *>(&meta)) {
        // The empty date has just removed the atom above; the year alone then stands in for it. A
        // full release date wins over the year.
        if (music->releaseDate.isEmpty() && music->year > 0)
            setMp4Text(tag, kDate, QString::number(music->year));
        setMp4Text(tag, kArtist, music->artist);
        setMp4Text(tag, kAlbum, music->album);
        setMp4Text(tag, kAlbumArtist, music->albumArtist);
        setMp4Text(tag, kComment, music->comment);
        // Number and count share one atom, so it stays as long as either is known: track 3 of an
        // unknown total is stored as 3 and 0.
        if (music->trackNumber > 0 || music->trackCount > 0)
            tag.setItem(kTrack, TagLib::MP4::Item(music->trackNumber, music->trackCount));
        else
            tag.removeItem(kTrack);
        if (music->discNumber > 0 || music->discCount > 0)
            tag.setItem(kDisc, TagLib::MP4::Item(music->discNumber, music->discCount));
        else
            tag.removeItem(kDisc);
        setMp4Text(tag, kSongRating, music->rating > 0 ? QString::number(music->rating) : QString());
        tag.setItem(kMediaKind, TagLib::MP4::Item(static_cast<unsigned char>(1)));
        artwork = music->artworkPath;
    } else if (const auto *video = dynamic_cast<const VideoMediaMetaData *>(&meta)) {
        setMp4Text(tag, kShow, video->tvname);
        const int season = video->season.toInt(), episode = video->episode.toInt();
        if (season > 0)
            tag.setItem(kSeason, TagLib::MP4::Item(static_cast<unsigned int>(season)));
        else
            tag.removeItem(kSeason);
        if (episode > 0)
            tag.setItem(kEpisode, TagLib::MP4::Item(static_cast<unsigned int>(episode)));
        else
            tag.removeItem(kEpisode);
        // Season 2, episode 5 gives S02E05. Two digits is the least width, so episode 105 gives
        // E105 in full.
        if (video->mediaType == MediaMetaData::MediaTypeTVShow && season > 0 && episode > 0)
            setMp4Text(
                tag, kEpisodeId,
                QStringLiteral("S%1E%2").arg(season, 2, 10, QLatin1Char('0')).arg(episode, 2, 10, QLatin1Char('0')));
        // The short description holds at most 255 characters; the long one the whole text.
        setMp4Text(tag, kDescription, video->overview.left(255));
        setMp4Text(tag, kLongDescription, video->overview);
        setMp4Text(tag, kComment, video->comment);
        setMp4Text(tag, kTagline, video->tagLine);
        setMp4Text(tag, kExtendedRating,
                   extendedFromRatingTag(MediaMetaRating::movieRatingFromStr(video->contentRating)));
        tag.setItem(kHD, TagLib::MP4::Item(video->hdVideo > 0));
        tag.setItem(kMediaKind, TagLib::MP4::Item(kindFromMediaType(video->mediaType)));
        // Without any names the list would be an empty dictionary, so the atom goes instead.
        if (video->actors.isEmpty() && video->directors.isEmpty() && video->screenWriters.isEmpty())
            tag.removeItem(kMovieInfo);
        else
            setMp4Text(tag, kMovieInfo, movieInfoPlist(*video));
        artwork = video->artworkPath;
    }
    // When no picture can be had from the path, the cover already in the tag stays.
    if (const std::optional<ArtworkBytes> bytes = artworkBytes(artwork))
        setMp4Cover(tag, *bytes);
}

QString id3Text(const TagLib::ID3v2::Tag &tag, const char *frame)
{
    const TagLib::ID3v2::FrameList frames = tag.frameListMap()[frame];
    return frames.isEmpty() ? QString() : qtString(frames.front()->toString());
}

void setId3Text(TagLib::ID3v2::Tag &tag, const char *frame, const QString &text)
{
    // All frames with this identifier go first, so a file with several title frames ends up with
    // one, and blank text leaves none.
    tag.removeFrames(frame);
    if (text.trimmed().isEmpty())
        return;
    auto *added = new TagLib::ID3v2::TextIdentificationFrame(frame, TagLib::String::UTF8);
    added->setText(tagString(text));
    tag.addFrame(added); // the tag owns its frames
}

// "n/m" of a track or disc frame.
std::pair<int, int> numberPair(const QString &text)
{
    // "3/12" gives 3 and 12. value() returns an empty string past the end, so plain "3" gives 3
    // and 0.
    const QStringList parts = text.split(QLatin1Char('/'));
    return {parts.value(0).trimmed().toInt(), parts.value(1).trimmed().toInt()};
}

QString pairText(int number, int count)
{
    // The reverse of numberPair: 3 and 12 give "3/12", 3 and 0 give "3", 0 and 12 give "0/12".
    // Both unknown give an empty text, which makes setId3Text drop the frame.
    if (number <= 0 && count <= 0)
        return {};
    return count > 0 ? QStringLiteral("%1/%2").arg(number).arg(count) : QString::number(number);
}

// Owner name on the rating frames this code writes. Reading and replacing look for it, so ratings
// stored under another owner are left alone; changing it would hide ratings already saved.
const char *const kRatingEmail = "Vantiqa";

QByteArray id3Cover(const TagLib::ID3v2::Tag &tag)
{
    // Looks at the first picture frame whatever its type; coverOf finds a new cover this way
    // because setId3Cover leaves no other.
    const TagLib::ID3v2::FrameList pictures = tag.frameListMap()["APIC"];
    const auto *picture
        = pictures.isEmpty() ? nullptr : dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(pictures.front());
    if (!picture)
        return {};
    const TagLib::ByteVector data = picture->picture();
    return QByteArray(data.data(), int(data.size()));
}

MediaMetaDataPtr readMpeg(const QString &path, const QString &artworkFolder)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    // TagLib accepts any bytes as an MPEG file; one without a single audio frame is not one.
    if (!file.isValid() || !file.audioProperties() || file.audioProperties()->sampleRate() <= 0)
        return nullptr;
    auto music = std::make_shared<AudioMediaMetaData>();
    if (file.audioProperties())
        music->bitrate = file.audioProperties()->bitrate();
    // false keeps TagLib from adding an empty tag. A file without an ID3v2 tag is still a valid
    // result, with nothing but its bitrate filled in.
    const TagLib::ID3v2::Tag *tag = file.ID3v2Tag(false);
    if (!tag)
        return music;
    music->title = qtString(tag->title());
    music->artist = qtString(tag->artist());
    music->album = qtString(tag->album());
    music->genre = qtString(tag->genre());
    music->comment = qtString(tag->comment());
    music->albumArtist = id3Text(*tag, "TPE2");
    music->releaseDate = id3Text(*tag, "TDRC");
    music->year = music->releaseDate.left(4).toInt();
    std::tie(music->trackNumber, music->trackCount) = numberPair(id3Text(*tag, "TRCK"));
    std::tie(music->discNumber, music->discCount) = numberPair(id3Text(*tag, "TPOS"));
    for (TagLib::ID3v2::Frame *frame : tag->frameListMap()["POPM"]) {
        const auto *popularity = dynamic_cast<TagLib::ID3v2::PopularimeterFrame *>(frame);
        // Frame ratings run from 0 to 255 and each star is worth 51. Adding 25 rounds to the
        // nearest star: 153 gives 3, 128 also gives 3, and 25 gives 0.
        if (popularity && popularity->email() == kRatingEmail)
            music->rating = (popularity->rating() + 25) / 51;
    }
    music->artworkUrl = extractArtwork(id3Cover(*tag), artworkFolder);
    return music;
}

void setId3Cover(TagLib::ID3v2::Tag &tag, const ArtworkBytes &bytes)
{
    // Removes pictures of every type, not just an old front cover, so the new one is the only
    // picture left.
    tag.removeFrames("APIC");
    auto *picture = new TagLib::ID3v2::AttachedPictureFrame();
    picture->setMimeType(bytes.png ? "image/png" : "image/jpeg");
    picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    picture->setPicture(TagLib::ByteVector(bytes.data.constData(), uint(bytes.data.size())));
    tag.addFrame(picture);
}

void writeMpeg(TagLib::ID3v2::Tag &tag, const MediaMetaData &meta)
{
    setId3Text(tag, "TIT2", meta.title);
    setId3Text(tag, "TCON", meta.genre);
    const auto *music = dynamic_cast<const AudioMediaMetaData *>(&meta);
    QString date = meta.releaseDate;
    // A year edited apart from the date wins: date 2019-04-01 with year 2021 is written as 2021,
    // while 2021-04-01 keeps its month and day.
    if (music && music->year > 0 && date.left(4).toInt() != music->year)
        date = QString::number(music->year);
    setId3Text(tag, "TDRC", date);
    if (!music)
        return;
    setId3Text(tag, "TPE1", music->artist);
    setId3Text(tag, "TALB", music->album);
    setId3Text(tag, "TPE2", music->albumArtist);
    setId3Text(tag, "TRCK", pairText(music->trackNumber, music->trackCount));
    setId3Text(tag, "TPOS", pairText(music->discNumber, music->discCount));
    tag.removeFrames("COMM");
    if (!music->comment.trimmed().isEmpty()) {
        auto *comment = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF8);
        comment->setText(tagString(music->comment));
        tag.addFrame(comment);
    }
    for (TagLib::ID3v2::Frame *frame : tag.frameListMap()["POPM"]) {
        const auto *popularity = dynamic_cast<TagLib::ID3v2::PopularimeterFrame *>(frame);
        if (popularity && popularity->email() == kRatingEmail)
            tag.removeFrame(frame);
    }
    if (music->rating > 0) {
        auto *popularity = new TagLib::ID3v2::PopularimeterFrame();
        popularity->setEmail(kRatingEmail);
        // One to five stars become 51 to 255, the inverse of the rounding in readMpeg; the clamp
        // keeps the value within the frame's single byte.
        popularity->setRating(qBound(0, music->rating, 5) * 51);
        tag.addFrame(popularity);
    }
    if (const std::optional<ArtworkBytes> bytes = artworkBytes(music->artworkPath))
        setId3Cover(tag, *bytes);
}

// When the tags change size, the tag library moves every chunk offset of the movie: it rewrites the
// entries of each offset table ("stco", 4 bytes each; "co64", 8), as many as the table's count says,
// whether its box holds them or not. A damaged table that claims more entries than its box holds would
// have it write on past the box, gigabytes of it. Such a file is damaged and is not tagged.
bool offsetTablesFitTheirBoxes(TagLib::File &file)
{
    auto *mp4 = dynamic_cast<TagLib::MP4::File *>(&file);
    if (!mp4)
        return true;
    TagLib::MP4::Atoms atoms(mp4);
    TagLib::MP4::Atom *movie = atoms.find("moov");
    if (!movie)
        return true;
    // The box's header (8 bytes), its version and flags (4) and the count (4) come before the entries.
    constexpr qint64 kHead = 16;
    const std::pair<const char *, qint64> tables[] = {{"stco", 4}, {"co64", 8}};
    for (const auto &[name, entrySize] : tables) {
        for (const TagLib::MP4::Atom *table : movie->findall(name, true)) {
            if (table->length < kHead)
                return false;
            file.seek(table->offset + 12);
            const TagLib::ByteVector count = file.readBlock(4);
            // An stco table with 3 entries needs 16 + 3 * 4 = 28 bytes, so a 28-byte box claiming
            // 4 entries is refused. The count is widened to 64 bits before multiplying, so a huge
            // one cannot wrap round and pass.
            if (count.size() != 4 || kHead + qint64(count.toUInt()) * entrySize > table->length)
                return false;
        }
    }
    return true;
}

// Opens the copy, changes its ID3v2 or MP4 tag and saves it.
template<typename EditId3, typename EditMp4>
bool tagCopy(const QString &copy, TagKind kind, EditId3 editId3, EditMp4 editMp4)
{
    // One of the two edit functions runs, by kind. StripNone leaves ID3v1 and APE tags in the
    // file, and DoNotDuplicate keeps the ID3v2 values from being copied into the ID3v1 tag.
    if (kind == TagKind::Mpeg) {
        TagLib::MPEG::File file(QFile::encodeName(copy).constData());
        if (!file.isValid())
            return false;
        editId3(*file.ID3v2Tag(true));
        return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                         TagLib::File::DoNotDuplicate);
    }
    TagLib::MP4::File file(QFile::encodeName(copy).constData());
    // The table check comes before the save, because saving is what rewrites the offsets.
    if (!file.isValid() || !file.tag() || !offsetTablesFitTheirBoxes(file))
        return false;
    editMp4(*file.tag());
    return file.save();
}

// The cover of a file as it reads back.
QByteArray coverOf(const QString &path, TagKind kind)
{
    if (kind == TagKind::Mpeg) {
        TagLib::MPEG::File file(QFile::encodeName(path).constData());
        const TagLib::ID3v2::Tag *tag = file.isValid() ? file.ID3v2Tag(false) : nullptr;
        return tag ? id3Cover(*tag) : QByteArray();
    }
    TagLib::MP4::File file(QFile::encodeName(path).constData());
    return file.isValid() && file.tag() ? mp4Cover(*file.tag()) : QByteArray();
}

// What a blank text is written as: nothing.
QString writtenText(const QString &text)
{
    // Mirrors setMp4Text and setId3Text, which drop blank text and keep any other as it is, so
    // verifyCopy can compare texts exactly.
    return text.trimmed().isEmpty() ? QString() : text;
}

// The copy must read back with what was written. It is read in the shape the tags were written in: a
// song converted to .mp4 carries music tags, a video's sound saved as .m4a the video's.
bool verifyCopy(const QString &copy, TagKind kind, const MediaMetaData &meta)
{
    // A song's tags in an .mp4 have to be read as music even though the suffix says video;
    // otherwise the cast below would fail on a good copy. Metadata of neither type follows the
    // suffix.
    const bool asMusic = dynamic_cast<const AudioMediaMetaData *>(&meta)
        || (kind == TagKind::Mp4Audio && !dynamic_cast<const VideoMediaMetaData *>(&meta));
    const MediaMetaDataPtr back = kind == TagKind::Mpeg ? readMpeg(copy, QString()) : readMp4(copy, asMusic, QString());
    if (!back || back->title != writtenText(meta.title))
        return false;
    if (const auto *music = dynamic_cast<const AudioMediaMetaData *>(&meta)) {
        const auto *musicBack = dynamic_cast<const AudioMediaMetaData *>(back.get());
        return musicBack && musicBack->artist == writtenText(music->artist)
            && musicBack->album == writtenText(music->album);
    }
    if (const auto *video = dynamic_cast<const VideoMediaMetaData *>(&meta)) {
        const auto *videoBack = dynamic_cast<const VideoMediaMetaData *>(back.get());
        return videoBack && videoBack->tvname == writtenText(video->tvname) && videoBack->actors == video->actors;
    }
    return true;
}

// --- Every tag of a file, as another file takes them over --------------------------------------------

using FileTags = MediaTagFile::FileTags;

QByteArray bytesOf(const TagLib::ByteVector &data)
{
    return QByteArray(data.data(), qsizetype(data.size()));
}

TagLib::ByteVector byteVectorOf(const QByteArray &data)
{
    return TagLib::ByteVector(data.constData(), static_cast<unsigned int>(data.size()));
}

bool isPng(const QByteArray &picture)
{
    // Checks the first four bytes of the PNG signature. applyFileTags labels anything else as
    // JPEG, so the artwork in FileTags has to be one of the two.
    return picture.startsWith("\x89PNG");
}

// Kinds other than Mpeg open as MP4. openTagged passes false for readProperties: it compares tags
// alone, and its scratch file may lack the audio from which length and bitrate are worked out.
std::unique_ptr<TagLib::File> openForTags(const QString &path, TagKind kind, bool readProperties)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == TagKind::Mpeg)
        return std::make_unique<TagLib::MPEG::File>(name.constData(), readProperties);
    return std::make_unique<TagLib::MP4::File>(name.constData(), readProperties);
}

// The file's own tag of each kind (made when missing): the MP4 item list or the ID3v2 tag.
TagLib::MP4::Tag *mp4TagOf(TagLib::File &file)
{
    auto *mp4 = dynamic_cast<TagLib::MP4::File *>(&file);
    return mp4 ? mp4->tag() : nullptr;
}

TagLib::ID3v2::Tag *id3TagOf(TagLib::File &file, bool create)
{
    auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(&file);
    return mpeg ? mpeg->ID3v2Tag(create) : nullptr;
}

// Collects what is handled apart from the property map: the media kind, purchase date and store
// account of an MP4, and the cover of either format.
void readExtras(TagLib::File &file, FileTags &tags)
{
    if (const TagLib::MP4::Tag *tag = mp4TagOf(file)) {
        if (tag->contains(kMediaKind))
            tags.mp4Kind = tag->item(kMediaKind).toByte();
        tags.purchaseDate = mp4Text(*tag, kPurchaseDate);
        tags.storeAccount = mp4Text(*tag, kStoreAccount);
        if (tag->contains(kCover)) {
            const TagLib::MP4::CoverArtList covers = tag->item(kCover).toCoverArtList();
            if (!covers.isEmpty())
                tags.artwork = bytesOf(covers.front().data());
        }
    } else if (const TagLib::ID3v2::Tag *tag = id3TagOf(file, false)) {
        for (TagLib::ID3v2::Frame *frame : tag->frameListMap()["APIC"]) {
            const auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame);
            if (!picture)
                continue;
            // The first picture is kept until a front cover turns up, which replaces it and ends
            // the search. Pictures in the order back, front, artist give the front one.
            const bool front = picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover;
            if (tags.artwork.isEmpty() || front)
                tags.artwork = bytesOf(picture->picture());
            if (front)
                break;
        }
    }
}

// Puts tags over what the opened file has, in memory.
void applyFileTags(TagLib::File &file, const FileTags &tags)
{
    // What the file says, in whichever of its tags, stays unless a property given replaces it.
    TagLib::PropertyMap merged = file.properties();
    // Three cases per property: a key with values replaces the old ones, a key with an empty list
    // erases the property, and a key not given leaves it alone.
    for (auto it = tags.properties.cbegin(); it != tags.properties.cend(); ++it) {
        TagLib::StringList values;
        for (const QString &value : it.value())
            values.append(tagString(value));
        if (values.isEmpty())
            merged.erase(tagString(it.key()));
        else
            merged.replace(tagString(it.key()), values);
    }
    if (TagLib::MP4::Tag *tag = mp4TagOf(file)) {
        // setProperties removes the known properties its map does not have, so it gets the merged
        // map and not just the new tags.
        tag->setProperties(merged);
        // Unlike an empty property list, a negative kind or an empty date, account or artwork
        // means that the file keeps its own value.
        if (tags.mp4Kind >= 0)
            tag->setItem(kMediaKind, TagLib::MP4::Item(static_cast<unsigned char>(tags.mp4Kind)));
        if (!tags.purchaseDate.isEmpty())
            setMp4Text(*tag, kPurchaseDate, tags.purchaseDate);
        if (!tags.storeAccount.isEmpty())
            setMp4Text(*tag, kStoreAccount, tags.storeAccount);
        if (!tags.artwork.isEmpty()) {
            TagLib::MP4::CoverArtList covers;
            covers.append(
                TagLib::MP4::CoverArt(isPng(tags.artwork) ? TagLib::MP4::CoverArt::PNG : TagLib::MP4::CoverArt::JPEG,
                                      byteVectorOf(tags.artwork)));
            tag->setItem(kCover, TagLib::MP4::Item(covers));
        }
    } else if (TagLib::ID3v2::Tag *tag = id3TagOf(file, true)) {
        // An MP3 takes the properties and the cover; the media kind, purchase date and account are
        // not written to it.
        tag->setProperties(merged);
        if (!tags.artwork.isEmpty()) {
            tag->removeFrames("APIC");
            auto picture = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
            picture->setMimeType(isPng(tags.artwork) ? "image/png" : "image/jpeg");
            picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
            picture->setPicture(byteVectorOf(tags.artwork));
            tag->addFrame(picture.release()); // the tag owns its frames
        }
    }
}

bool isReadByTheTagLibrary(const QString &path)
{
    static const TagLib::StringList known = TagLib::FileRef::defaultFileExtensions();
    return known.contains(tagString(QFileInfo(path).suffix().toLower()));
}

// FFmpeg's names of the tags a file holds (its generic ones, which its demuxers give the tags of every
// container, case aside) and the tag library's names for them; the first name found of a property
// counts. What is not here (the encoder, creation times, brands) describes the file, not its content.
struct ContainerKey
{
    const char *ffmpeg;
    const char *property;
};

// Order matters where names share a property: date comes before date_released and year, so a file
// with date 2010 and year 2009 gets DATE 2010.
const ContainerKey kContainerKeys[] = {
    {"title", "TITLE"},
    {"artist", "ARTIST"},
    {"album", "ALBUM"},
    {"album_artist", "ALBUMARTIST"},
    {"composer", "COMPOSER"},
    {"performer", "PERFORMER"},
    {"genre", "GENRE"},
    {"date", "DATE"},
    {"date_released", "DATE"},
    {"year", "DATE"},
    {"track", "TRACKNUMBER"},
    {"disc", "DISCNUMBER"},
    {"comment", "COMMENT"},
    {"copyright", "COPYRIGHT"},
    {"grouping", "GROUPING"},
    {"lyrics", "LYRICS"},
    {"publisher", "LABEL"},
    {"show", "TVSHOW"},
    {"season_number", "TVSEASON"},
    {"episode_sort", "TVEPISODE"},
    {"episode_id", "TVEPISODEID"},
    {"sort_name", "TITLESORT"},
    {"sort_artist", "ARTISTSORT"},
    {"sort_album", "ALBUMSORT"},
    {"sort_album_artist", "ALBUMARTISTSORT"},
    {"sort_composer", "COMPOSERSORT"},
};

struct InputCloser
{
    void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};

// The tags of any container FFmpeg opens, from its header; nothing when it cannot open the file. A tag
// given several times keeps each of its values.
std::optional<FileTags> readContainerTags(const QString &path)
{
    // The context is allocated by hand because the interrupt callback must be in place before
    // opening starts.
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return std::nullopt;
    // A local file's header is read at once; a file that keeps FFmpeg busy longer is given up.
    QElapsedTimer clock;
    clock.start();
    // FFmpeg polls this while it reads; a nonzero answer after 10 seconds makes it give up. The
    // clock lives on the stack and is declared before the context's owner, so it outlasts the
    // context that points to it.
    raw->interrupt_callback.callback
        = [](void *opaque) { return static_cast<const QElapsedTimer *>(opaque)->hasExpired(10000) ? 1 : 0; };
    raw->interrupt_callback.opaque = &clock;
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return std::nullopt; // the context was freed
    const std::unique_ptr<AVFormatContext, InputCloser> context(raw);
    FileTags tags;
    for (const ContainerKey &key : kContainerKeys) {
        const QString property = QLatin1String(key.property);
        if (tags.properties.contains(property))
            continue;
        QStringList values;
        const AVDictionaryEntry *entry = nullptr;
        // Passing the previous entry back continues the search after it, so repeated tags are all
        // collected; flags of 0 ask for the whole key, ignoring case.
        while ((entry = av_dict_get(context->metadata, key.ffmpeg, entry, 0))) {
            const QString value = QString::fromUtf8(entry->value).trimmed();
            if (!value.isEmpty())
                values << value;
        }
        if (!values.isEmpty())
            tags.properties.insert(property, values);
    }
    // Some containers (AVI) state the length only in their streams: the streams are looked at then.
    if (context->duration <= 0 || context->duration == AV_NOPTS_VALUE)
        avformat_find_stream_info(context.get(), nullptr);
    // FFmpeg counts duration in millionths of a second: 90500000 gives 90.5 seconds. An unknown
    // length leaves the field as it was.
    if (context->duration > 0 && context->duration != AV_NOPTS_VALUE)
        tags.duration = double(context->duration) / AV_TIME_BASE;
    if (context->bit_rate > 0)
        tags.bitRate = int(context->bit_rate / 1000);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVCodecParameters *stream = context->streams[i]->codecpar;
        if (stream->codec_type == AVMEDIA_TYPE_AUDIO && stream->sample_rate > 0) {
            tags.sampleRate = stream->sample_rate;
            break;
        }
    }
    return tags;
}

// What the tags of an opened file say, to tell whether a write changes anything and whether it read
// back as written.
struct TagState
{
    TagLib::PropertyMap properties;
    FileTags extras;

    bool operator==(const TagState &other) const
    {
        // Compares what applyFileTags can change. Duration, bitrate and sample rate are left out:
        // readExtras does not fill them, and tagging is not meant to alter them.
        return properties == other.properties && extras.mp4Kind == other.extras.mp4Kind
            && extras.purchaseDate == other.extras.purchaseDate && extras.storeAccount == other.extras.storeAccount
            && extras.artwork == other.extras.artwork;
    }
};

TagState stateOf(TagLib::File &file)
{
    TagState state;
    // An MP3 whose ID3v2 tag has content is described by that tag alone, the one saveTags writes.
    // With no such tag or an empty one, the file's combined view is used, which covers its other
    // tags too.
    if (TagLib::ID3v2::Tag *tag = id3TagOf(file, false); tag && !tag->isEmpty())
        state.properties = tag->properties();
    else
        state.properties = file.properties();
    readExtras(file, state.extras);
    return state;
}

// The part of a file its tags are written in: bytes [from, to) are rewritten, all else is kept as it
// is. Between from and to, the payload of each media-data block (before `from`) need not be read.
struct TagRegion
{
    // Positions in the source file, with to one past the last byte. The scratch file starts with
    // the same layout, so up to there a position means the same in both.
    qint64 from = 0;
    qint64 to = 0;
    QList<std::pair<qint64, qint64>> holes; // [start, end) below `from`
};

// size counts the header, so the payload runs from offset + header to offset + size. The header is
// 8 bytes, or 16 with a 64-bit size.
struct Mp4Atom
{
    QByteArray type;
    qint64 offset = 0;
    qint64 size = 0;
    int header = 8;
};

// Hops from box to box by their stated sizes without reading their contents: a 32-byte first box
// puts the next at 32. Gives nothing when a size does not add up, which makes openTagged rewrite
// the whole file. Fewer than 8 bytes left at the end are ignored.
std::optional<QList<Mp4Atom>> topLevelAtoms(QFile &file)
{
    QList<Mp4Atom> atoms;
    const qint64 end = file.size();
    qint64 position = 0;
    while (position + 8 <= end) {
        if (!file.seek(position))
            return std::nullopt;
        const QByteArray head = file.read(8);
        if (head.size() != 8)
            return std::nullopt;
        Mp4Atom atom {head.mid(4, 4), position, qFromBigEndian<quint32>(head.constData()), 8};
        if (atom.size == 1) {
            const QByteArray large = file.read(8);
            if (large.size() != 8)
                return std::nullopt;
            atom.size = qint64(qFromBigEndian<quint64>(large.constData()));
            atom.header = 16;
        } else if (atom.size == 0) {
            atom.size = end - position; // to the end of the file
        }
        // A size below the header's would stall the walk or send it backwards, and one past the
        // end means a truncated file. A 64-bit size too large for qint64 turns negative and is
        // caught by the first test.
        if (atom.size < atom.header || atom.size > end - position)
            return std::nullopt;
        atoms << atom;
        position += atom.size;
    }
    return atoms;
}

// Tags live in the movie box. Sample offsets point into the media data, so the region runs from the
// movie box to the first media data after it (when the box is at the front, the index most players
// want first, the region is the file's head; when it is at the end, its tail). Fragmented files keep
// offsets in every fragment: none of them is understood here.
std::optional<TagRegion> mp4Region(QFile &file)
{
    const std::optional<QList<Mp4Atom>> atoms = topLevelAtoms(file);
    if (!atoms)
        return std::nullopt;
    qsizetype movie = -1;
    for (qsizetype i = 0; i < atoms->size(); ++i) {
        if (atoms->at(i).type == "moof")
            return std::nullopt;
        if (atoms->at(i).type == "moov") {
            if (movie >= 0)
                return std::nullopt;
            movie = i;
        }
    }
    if (movie < 0)
        return std::nullopt;
    // Say a 32-byte first box is followed by a movie box of 5000 bytes and then media data: the
    // region is [32, 5032). Without media data after the movie box it runs to the end of the file.
    TagRegion region {atoms->at(movie).offset, file.size(), {}};
    for (qsizetype i = movie + 1; i < atoms->size(); ++i) {
        if (atoms->at(i).type == "mdat") {
            region.to = atoms->at(i).offset;
            break;
        }
    }
    // Media data before the movie box becomes a hole. Its header is still copied, so TagLib can
    // step over the box in the scratch file; with an 8-byte header at 32, the hole starts at 40.
    for (qsizetype i = 0; i < movie; ++i) {
        const Mp4Atom &atom = atoms->at(i);
        if (atom.type == "mdat")
            region.holes.append({atom.offset + atom.header, atom.offset + atom.size});
    }
    return region;
}

// An ID3v2 tag sits at the front of an MP3: the region is the tag (nothing when there is none).
std::optional<TagRegion> mpegRegion(QFile &file)
{
    // Reads the 10-byte ID3v2 header. A file without one gives an empty region at 0, where the new
    // tag goes in front of all the audio; an invalid size gives nothing, and the whole file is
    // then rewritten.
    if (!file.seek(0))
        return std::nullopt;
    const QByteArray head = file.read(10);
    if (head.size() < 10 || !head.startsWith("ID3"))
        return TagRegion {};
    qint64 size = 0;
    // The size is kept in four bytes of 7 bits each, with the top bit clear. Bytes 0, 0, 2, 1 give
    // 2 * 128 + 1 = 257.
    for (int i = 6; i < 10; ++i) {
        const auto byte = quint8(head.at(i));
        if (byte & 0x80)
            return std::nullopt;
        size = (size << 7) | byte;
    }
    // The stated size leaves out the 10-byte header and the optional 10-byte footer, so 257 ends
    // the region at 267, or 277 with a footer. It is capped at the file's end in case the size
    // claims more.
    const bool footer = (quint8(head.at(5)) & 0x10) != 0;
    return TagRegion {0, std::min(file.size(), 10 + size + (footer ? 10 : 0)), {}};
}

// Copies [0, to) of the source into the scratch file, leaving the holes unwritten (sparse).
bool writeSkeleton(QFile &source, QFile &scratch, const TagRegion &region)
{
    // Resizing to the region's end first keeps all positions as in the source, so TagLib works out
    // chunk offsets for the real file, not for a shortened one.
    if (!scratch.resize(region.to))
        return false;
    QList<std::pair<qint64, qint64>> ranges;
    qint64 position = 0;
    // Turns the holes into the stretches between them, which needs them sorted and apart;
    // mp4Region lists them in file order. A hole [40, 1000032) in a region ending at 1005032
    // leaves [0, 40) and [1000032, 1005032).
    for (const auto &[start, end] : region.holes) {
        ranges.append({position, start});
        position = end;
    }
    ranges.append({position, region.to});
    QByteArray buffer;
    for (const auto &[start, end] : ranges) {
        if (!source.seek(start) || !scratch.seek(start))
            return false;
        for (qint64 at = start; at < end;) {
            // Copies at most 1 MiB at a time. An empty read before the end means an error or a
            // file that shrank, and either one fails the copy.
            buffer = source.read(std::min<qint64>(end - at, 1 << 20));
            if (buffer.isEmpty() || scratch.write(buffer) != buffer.size())
                return false;
            at += buffer.size();
        }
    }
    return scratch.flush();
}

bool saveTags(TagLib::File &file)
{
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(&file))
        return mpeg->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                          TagLib::File::DoNotDuplicate);
    return file.save();
}

// Tags a copy of the file beside it (`tag` changes the copy and checks it: the reason it failed, or
// empty), then renames the copy over the file.
bool writeThroughCopy(const QString &path, QString *reason,
                      const std::function<QString(const QString &copy, TagKind kind)> &tag)
{
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    const TagKind kind = tagKindOf(path);
    const QFileInfo info(path);
    if (kind == TagKind::None)
        return fail(QStringLiteral("unsupported file type"));
    if (!info.isFile())
        return fail(QStringLiteral("the file does not exist"));

    // The copy sits beside the original, so that the final rename stays on one file system.
    QTemporaryFile copy(info.absolutePath() + QStringLiteral("/.") + info.completeBaseName()
                        + QStringLiteral(".tags-XXXXXX.") + info.suffix());
    QFile original(path);
    if (!copy.open())
        return fail(QStringLiteral("cannot create a copy beside the file: %1").arg(copy.errorString()));
    if (!original.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the file: %1").arg(original.errorString()));
    QByteArray chunk;
    // read gives an empty chunk both at the end and on an error, so the error is looked up after
    // the loop.
    while (!(chunk = original.read(1 << 20)).isEmpty()) {
        if (copy.write(chunk) != chunk.size())
            return fail(QStringLiteral("cannot write the copy: %1").arg(copy.errorString()));
    }
    if (original.error() != QFile::NoError)
        return fail(QStringLiteral("cannot read the file: %1").arg(original.errorString()));
    if (!copy.flush())
        return fail(QStringLiteral("cannot write the copy: %1").arg(copy.errorString()));
    copy.close();
    const QString copyPath = copy.fileName();

    // A failure here returns before the original has been touched, and the temporary file removes
    // itself.
    if (const QString why = tag(copyPath, kind); !why.isEmpty())
        return fail(why);
    // Temporary files are made for their owner alone, so the original's permissions are carried
    // over before the swap.
    QFile::setPermissions(copyPath, original.permissions());
    original.close();
    // Rename swaps the file in one step on a POSIX system: readers see the old file or the new
    // one, not a half-written mix.
    if (std::rename(QFile::encodeName(copyPath).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QStringLiteral("the tagged copy could not replace the file"));
    // The temporary name is gone after the rename, so there is nothing left for the object to
    // remove.
    copy.setAutoRemove(false);
    return true;
}

} // namespace

bool MediaTagFile::isSupported(const QString &path)
{
    return tagKindOf(path) != TagKind::None;
}

// Returns null on failure with a code in error, which may itself be null. ErrorNotFound covers an
// empty path and anything that is not a file; ErrorUnsupported covers an unknown suffix as well as
// a file TagLib cannot parse. An empty artworkFolder reads the tags without extracting the
// picture.
MediaMetaDataPtr MediaTagFile::read(const QString &path, const QString &artworkFolder, int *error)
{
    const auto fail = [error](int code) {
        if (error)
            *error = code;
        return MediaMetaDataPtr();
    };
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return fail(ErrorNotFound);
    const TagKind kind = tagKindOf(path);
    MediaMetaDataPtr meta;
    if (kind == TagKind::Mpeg)
        meta = readMpeg(path, artworkFolder);
    else if (kind != TagKind::None)
        meta = readMp4(path, kind == TagKind::Mp4Audio, artworkFolder);
    if (!meta)
        return fail(ErrorUnsupported);
    if (error)
        *error = NoError;
    return meta;
}

bool MediaTagFile::write(const QString &path, const MediaMetaData &meta, QString *reason)
{
    // writeThroughCopy calls this with the copy, before the original is replaced; returning a
    // reason cancels the swap. The copy is reopened and compared, because the result of saving
    // does not show what a later reader will get.
    return writeThroughCopy(path, reason, [&meta](const QString &copy, TagKind kind) {
        if (!tagCopy(
                copy, kind, [&](TagLib::ID3v2::Tag &tag) { writeMpeg(tag, meta); },
                [&](TagLib::MP4::Tag &tag) { writeMp4(tag, meta); }))
            return QStringLiteral("the tags could not be written");
        if (QFileInfo(copy).size() <= 0 || !verifyCopy(copy, kind, meta))
            return QStringLiteral("the tags did not read back as written");
        return QString();
    });
}

// Adds to path a cover, if given, and those MP4 atoms of source that path does not have yet; atoms
// already in path win. Atoms are carried between two MP4 files only, so with an MP3 on either side
// just the cover is written. The file stays untouched when there is nothing to add or the picture
// cannot be decoded.
bool MediaTagFile::writeCarriedOver(const QString &path, const QByteArray &picture, const QString &source,
                                    QString *reason)
{
    std::optional<ArtworkBytes> cover;
    if (!picture.isEmpty()) {
        cover = artworkBytesOf(picture);
        if (!cover) {
            if (reason)
                *reason = QStringLiteral("the cover is no picture");
            return false;
        }
    }
    const TagKind kind = tagKindOf(path);
    const bool mp4 = kind == TagKind::Mp4Video || kind == TagKind::Mp4Audio;
    const TagKind sourceKind = tagKindOf(source);
    TagLib::MP4::ItemMap atoms;
    if (mp4 && (sourceKind == TagKind::Mp4Video || sourceKind == TagKind::Mp4Audio)) {
        const TagLib::MP4::File from(QFile::encodeName(source).constData());
        const TagLib::MP4::File to(QFile::encodeName(path).constData());
        if (from.isValid() && from.tag() && to.isValid() && to.tag()) {
            // These stay behind even when the target has none: the cover comes through the picture
            // argument, and the rest describe how the source was encoded, which need not hold for
            // another file.
            static const QStringList kEncodingAtoms {QString::fromLatin1(kCover),
                                                     QString::fromLatin1(kHD),
                                                     QStringLiteral("\u00a9too"),
                                                     QStringLiteral("----:com.apple.iTunes:iTunSMPB"),
                                                     QStringLiteral("----:com.apple.iTunes:iTunNORM"),
                                                     QStringLiteral("----:com.apple.iTunes:Encoding Params")};
            for (const auto &[key, item] : from.tag()->itemMap()) {
                if (!to.tag()->contains(key) && !kEncodingAtoms.contains(qtString(key)))
                    atoms.insert(key, item);
            }
        }
    }
    if (!cover && atoms.isEmpty())
        return true;
    return writeThroughCopy(path, reason, [&cover, &atoms](const QString &copy, TagKind copyKind) {
        if (!tagCopy(
                copy, copyKind,
                [&](TagLib::ID3v2::Tag &tag) {
                    if (cover)
                        setId3Cover(tag, *cover);
                },
                [&](TagLib::MP4::Tag &tag) {
                    for (const auto &[key, item] : atoms)
                        tag.setItem(key, item);
                    if (cover)
                        setMp4Cover(tag, *cover);
                }))
            return QStringLiteral("the tags could not be written");
        // Compared with cover->data, the bytes after any re-encoding, not with the picture passed
        // in: a BMP was stored as PNG.
        if (cover && coverOf(copy, copyKind) != cover->data)
            return QStringLiteral("the cover did not read back as written");
        if (!atoms.isEmpty()) {
            const TagLib::MP4::File check(QFile::encodeName(copy).constData());
            for (const auto &[key, item] : atoms) {
                if (!check.isValid() || !check.tag() || !check.tag()->contains(key))
                    return QStringLiteral("the tags did not read back as written");
            }
        }
        return QString();
    });
}

// Size of the list that holds the tags inside the movie box, its own header included; 0 for other
// formats, for a file TagLib cannot parse and for an MP4 without such a list. Audio properties are
// skipped, as they are not needed here.
qint64 MediaTagFile::tagBytesOf(const QString &path)
{
    const TagKind kind = tagKindOf(path);
    if (kind != TagKind::Mp4Video && kind != TagKind::Mp4Audio)
        return 0;
    TagLib::MP4::File file(QFile::encodeName(path).constData(), false);
    if (!file.isValid())
        return 0;
    TagLib::MP4::Atoms atoms(&file);
    const TagLib::MP4::Atom *list = atoms.find("moov", "udta", "meta", "ilst");
    return list ? qint64(list->length) : 0;
}

std::optional<MediaTagFile::FileTags> MediaTagFile::readFileTags(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    const TagKind kind = tagKindOf(path);
    // The tag library reads the kinds it knows by their names, each with all its fields and lists; the
    // containers it does not know (Matroska, AVI, FLV, MPEG streams...) are read through FFmpeg, and so
    // is a file it fails on.
    if (kind == TagKind::None && !isReadByTheTagLibrary(path))
        return readContainerTags(path);
    const QByteArray name = QFile::encodeName(path);
    // The file reference owns the file it is given.
    const TagLib::FileRef file = kind == TagKind::None ? TagLib::FileRef(name.constData())
                                                       : TagLib::FileRef(openForTags(path, kind, true).release());
    if (file.isNull() || !file.file()->isValid())
        return readContainerTags(path);
    FileTags tags;
    for (const auto &[key, values] : file.file()->properties()) {
        QStringList list;
        for (const TagLib::String &value : values)
            list << qtString(value);
        tags.properties.insert(qtString(key), list);
    }
    readExtras(*file.file(), tags);
    if (const TagLib::AudioProperties *audio = file.audioProperties()) {
        tags.duration = audio->lengthInMilliseconds() / 1000.0;
        tags.bitRate = audio->bitrate();
        tags.sampleRate = audio->sampleRate();
    }
    return tags;
}

// Gives the file as it would be with the tags applied, without changing it on disk. It works out
// the wanted state in memory, tags a scratch file that holds the tag region, checks that against
// the wanted state and then splices it with the original. Null has two meanings: with an empty
// reason the tags are already in place, otherwise the reason says what failed.
std::unique_ptr<SplicedFile> MediaTagFile::openTagged(const QString &path, const FileTags &tags,
                                                      const QString &scratchFolder, QString *reason)
{
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return nullptr;
    };
    // Cleared first, so that text left from an earlier call is not taken for a failure when
    // nothing has to change.
    if (reason)
        reason->clear();
    const TagKind kind = tagKindOf(path);
    if (kind == TagKind::None)
        return fail(QStringLiteral("no tags can be written into %1").arg(path));
    // Filled from the real file, which is not saved: the block applies the tags in memory, notes
    // the result and closes the file again.
    TagState wanted;
    {
        const std::unique_ptr<TagLib::File> file = openForTags(path, kind, false);
        if (!file->isValid())
            return fail(QStringLiteral("%1 is not a file its tags can be written into").arg(path));
        if (!offsetTablesFitTheirBoxes(*file))
            return fail(
                QStringLiteral("%1 is damaged: a chunk offset table claims more entries than its box holds").arg(path));
        const TagState before = stateOf(*file);
        applyFileTags(*file, tags);
        wanted = stateOf(*file);
        if (wanted == before)
            return nullptr; // nothing to change: the file is what it should be
    }

    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(path, source.errorString()));
    std::optional<TagRegion> region = kind == TagKind::Mpeg ? mpegRegion(source) : mp4Region(source);
    if (!region) {
        // A layout not understood here: the whole file is rewritten.
        region = TagRegion {0, source.size(), {}};
    }
    if (!AppPaths::ensurePrivateFolder(scratchFolder))
        return fail(QStringLiteral("cannot make the folder %1").arg(scratchFolder));
    auto scratch
        = std::make_unique<QTemporaryFile>(scratchFolder + QStringLiteral("/tags-XXXXXX.") + QFileInfo(path).suffix());
    if (!scratch->open())
        return fail(QStringLiteral("cannot make a scratch file: %1").arg(scratch->errorString()));
    if (!writeSkeleton(source, *scratch, *region))
        return fail(QStringLiteral("cannot copy the tags of %1: %2").arg(path, scratch->errorString()));
    scratch->close();
    {
        const std::unique_ptr<TagLib::File> file = openForTags(scratch->fileName(), kind, false);
        if (!file->isValid())
            return fail(QStringLiteral("the tags of %1 cannot be read").arg(path));
        applyFileTags(*file, tags);
        if (!saveTags(*file))
            return fail(QStringLiteral("the tags of %1 could not be written").arg(path));
    }
    {
        // A new object reads from disk; the one that saved would answer from memory.
        const std::unique_ptr<TagLib::File> back = openForTags(scratch->fileName(), kind, false);
        if (!back->isValid() || !(stateOf(*back) == wanted))
            return fail(QStringLiteral("the tags of %1 did not read back as written").arg(path));
    }
    const qint64 taggedEnd = QFileInfo(scratch->fileName()).size();
    QList<SplicedFile::Piece> pieces;
    // Take a file of 10000000 bytes with the region [32, 5032) and tags that grow by 1000 bytes.
    // The scratch file ends at 6032, so the pieces are 32 bytes of the original, 6000 of the
    // scratch file and the original's last 9994968, together 10001000. An MP3 without a tag has no
    // first piece and keeps all its bytes in the last.
    if (region->from > 0)
        pieces.append({path, 0, region->from});
    // The scratch bytes before from are not used, so the holes left there do not reach the result.
    pieces.append({scratch->fileName(), region->from, taggedEnd - region->from});
    if (source.size() > region->to)
        pieces.append({path, region->to, source.size() - region->to});
    // The scratch file moves into the result, because it removes itself when its owner goes and
    // the pieces still refer to it.
    return std::make_unique<SplicedFile>(std::move(pieces), std::move(scratch));
}
