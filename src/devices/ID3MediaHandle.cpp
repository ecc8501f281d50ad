/*
 * Moves tags between a media file and a MediaTags record through TagLib. Tables of member pointers
 * tie property names to record fields, so reading, writing and the test for emptiness walk the
 * same rows; the atoms and frames handled outside those tables go through separate MP4 and MPEG
 * helpers. Saving merges the record into the file's own properties, writes them, closes the file,
 * opens it afresh and compares. The stored format decides which TagLib class opens the file, for
 * reading and saving alike.
 */
#include "ID3MediaHandle.h"

#include <QFile>
#include <QFileInfo>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>

namespace {

// Decides which TagLib class opens the file. Other can still be read, but saveID3 refuses it.
enum class Layout { Mp4, Mpeg, Other };

// Expects the extension without its dot and ignores case: "M4A" gives Mp4, while "flac" or an
// empty text gives Other.
Layout layoutOf(const QString &extension)
{
    const QString suffix = extension.toLower();
    if (suffix == QLatin1String("mp3"))
        return Layout::Mpeg;
    static const QStringList mp4 = {QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("m4a"),
                                    QStringLiteral("m4b"), QStringLiteral("mov")};
    return mp4.contains(suffix) ? Layout::Mp4 : Layout::Other;
}

// The kinds of media a file can say it holds: the tag library's media type, the device library's
// category, and the MP4 media kind ("stik") the category is written as.
struct MediaKind
{
    int mediaType;
    int category;
    int mp4Kind;
};

// Searched by each of its columns: by mp4Kind when reading, by category when writing, by mediaType
// in categoryForMediaType. Values must therefore stay unique within every column; a repeated
// mp4Kind would let the later row win on reading.
constexpr MediaKind kMediaKinds[] = {
    {1, 1, 1}, // music
    {9, 2, 9}, // movie
    {24, 128, 21}, // podcast
    {23, 256, 23}, // lecture
    {6, 512, 6}, // music video
    {10, 1024, 10}, // TV show
    {2, 2048, 2}, // audiobook
    {25, 4096, 0}, // any other video
};

// Text fields and the property names TagLib gives them in every format.
struct TextField
{
    const char *key;
    QString MediaTags::*field;
};

// A row added here is at once read, written, checked after saving and counted when deciding
// whether the file has tags.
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
    // Null for a number that has no total; both the reader and the writer test it before use.
    int MediaTags::*count;
};

const NumberField kNumberFields[] = {
    {"TRACKNUMBER", &MediaTags::trackNumber, &MediaTags::trackCount},
    {"DISCNUMBER", &MediaTags::discNumber, &MediaTags::discCount},
    {"TVSEASON", &MediaTags::season, nullptr},
    {"TVEPISODE", &MediaTags::tvEpisode, nullptr},
};

// Sort fields are written only when they say more than the field they sort.
const std::pair<QString MediaTags::*, QString MediaTags::*> kSortedFields[] = {
    {&MediaTags::albumSort, &MediaTags::album},
    {&MediaTags::artistSort, &MediaTags::artist},
    {&MediaTags::albumArtistSort, &MediaTags::albumArtist},
    {&MediaTags::composerSort, &MediaTags::composer},
    {&MediaTags::titleSort, &MediaTags::title},
};

// MP4 atoms TagLib's property names do not cover.
const char *const kMp4Kind = "stik";
const char *const kMp4Podcast = "pcst";
const char *const kMp4Cover = "covr";
const char *const kMp4PurchaseDate = "purd";
const char *const kMp4StoreAccount = "apID";

// Both conversions go through UTF-8, so text outside Latin-1 survives the trip in either
// direction.
TagLib::String tagString(const QString &text)
{
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

QString qtString(const TagLib::String &text)
{
    // The true asks TagLib for UTF-8, which is what fromStdString expects.
    return QString::fromStdString(text.to8Bit(true));
}

// Only the first of several values is kept. A missing key and an empty list both give an empty
// string, so callers need no check of their own.
QString firstValue(const TagLib::PropertyMap &properties, const char *key)
{
    const auto found = properties.find(key);
    return found == properties.end() || found->second.isEmpty() ? QString() : qtString(found->second.front());
}

// The layout comes from the stated format and not from the path, so a temporary copy with a
// foreign name is still opened as what it is. For Other, TagLib chooses by itself from the file.
TagLib::FileRef openFile(const QString &path, Layout layout)
{
    // Held in a local so that the pointer from constData stays valid through the open below.
    const QByteArray name = QFile::encodeName(path);
    // The file reference owns the file it is given.
    switch (layout) {
    case Layout::Mp4:
        return TagLib::FileRef(new TagLib::MP4::File(name.constData()));
    case Layout::Mpeg:
        return TagLib::FileRef(new TagLib::MPEG::File(name.constData()));
    case Layout::Other:
        break;
    }
    return TagLib::FileRef(name.constData());
}

// The first string of the atom, or an empty string when the atom is absent or holds no strings.
QString mp4Text(const TagLib::MP4::Tag &tag, const char *key)
{
    if (!tag.contains(key))
        return {};
    const TagLib::StringList list = tag.item(key).toStringList();
    return list.isEmpty() ? QString() : qtString(list.front());
}

// The size is passed explicitly because picture data contains zero bytes, which would otherwise
// end the copy early.
QByteArray bytesOf(const TagLib::ByteVector &data)
{
    return QByteArray(data.data(), qsizetype(data.size()));
}

TagLib::ByteVector byteVector(const QByteArray &data)
{
    return TagLib::ByteVector(data.constData(), static_cast<unsigned int>(data.size()));
}

// Looks only at the first four bytes. The writers label whatever is not PNG as JPEG, so artwork is
// expected to be one of the two.
bool isPng(const QByteArray &picture)
{
    return picture.startsWith("\x89PNG");
}

// What MP4 atoms and ID3v2 frames outside the property names add: the kind, podcast flag, dates,
// account and picture.
void readMp4Extras(TagLib::MP4::File &file, MediaTags &tags)
{
    const TagLib::MP4::Tag *tag = file.tag();
    if (!tag)
        return;
    if (tag->contains(kMp4Kind)) {
        const int kind = tag->item(kMp4Kind).toByte();
        // A kind that has no row leaves sourceMediaType as it was. Kind 21, for example, gives
        // media type 24.
        for (const MediaKind &known : kMediaKinds) {
            if (known.mp4Kind == kind)
                tags.sourceMediaType = known.mediaType;
        }
    }
    // Comes after the kind so that the podcast flag wins: a file with kind 1 and the flag set ends
    // as 24, not 1.
    if (tag->contains(kMp4Podcast) && tag->item(kMp4Podcast).toBool())
        tags.sourceMediaType = 24;
    tags.purchasedDate = mp4Text(*tag, kMp4PurchaseDate);
    tags.storeAccount = mp4Text(*tag, kMp4StoreAccount);
    if (tag->contains(kMp4Cover)) {
        // A file may carry several covers; the record has room for one, so the first is taken.
        const TagLib::MP4::CoverArtList covers = tag->item(kMp4Cover).toCoverArtList();
        if (!covers.isEmpty())
            tags.artwork = bytesOf(covers.front().data());
    }
}

void readMpegExtras(TagLib::MPEG::File &file, MediaTags &tags)
{
    // Asks first whether the file has the tag, so a file with ID3v1 tags alone adds nothing here.
    TagLib::ID3v2::Tag *tag = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
    if (!tag)
        return;
    const TagLib::ID3v2::FrameList pictures = tag->frameListMap()["APIC"];
    for (TagLib::ID3v2::Frame *frame : pictures) {
        // The list holds base class pointers, and a frame that is not a plain attached picture is
        // skipped.
        const auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame);
        if (!picture)
            continue;
        // The front cover when there is one, else the first picture.
        if (tags.artwork.isEmpty() || picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            tags.artwork = bytesOf(picture->picture());
        // Ends at the first front cover; a second one would otherwise replace it, since the test
        // above accepts any front cover.
        if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            break;
    }
}

// Sets atoms but removes none: an empty field, or a category without a row in the table, leaves
// what the file already had.
void writeMp4Extras(TagLib::MP4::File &file, const MediaTags &tags)
{
    TagLib::MP4::Tag *tag = file.tag();
    for (const MediaKind &known : kMediaKinds) {
        if (known.category == tags.category)
            tag->setItem(kMp4Kind, TagLib::MP4::Item(static_cast<unsigned char>(known.mp4Kind)));
    }
    // Podcasts carry both marks, kind 21 from the loop above and this flag, and the reader honours
    // either.
    if (tags.category == 128)
        tag->setItem(kMp4Podcast, TagLib::MP4::Item(true));
    if (!tags.purchasedDate.isEmpty())
        tag->setItem(kMp4PurchaseDate, TagLib::MP4::Item(TagLib::StringList(tagString(tags.purchasedDate))));
    if (!tags.storeAccount.isEmpty())
        tag->setItem(kMp4StoreAccount, TagLib::MP4::Item(TagLib::StringList(tagString(tags.storeAccount))));
    if (!tags.artwork.isEmpty()) {
        // setItem replaces the whole atom, so the new picture becomes the only cover.
        TagLib::MP4::CoverArtList covers;
        covers.append(TagLib::MP4::CoverArt(
            isPng(tags.artwork) ? TagLib::MP4::CoverArt::PNG : TagLib::MP4::CoverArt::JPEG, byteVector(tags.artwork)));
        tag->setItem(kMp4Cover, TagLib::MP4::Item(covers));
    }
}

void writeMpegExtras(TagLib::MPEG::File &file, const MediaTags &tags)
{
    // Without new artwork the pictures already in the file must stay, so this returns before any
    // frame is removed.
    if (tags.artwork.isEmpty())
        return;
    // The true creates the tag when the file has none, so the pointer can be used below without a
    // check.
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
    // All pictures go, not just the front cover, so the one added below is the only one that
    // readMpegExtras can find.
    tag->removeFrames("APIC");
    auto picture = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
    picture->setMimeType(isPng(tags.artwork) ? "image/png" : "image/jpeg");
    picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    picture->setPicture(byteVector(tags.artwork));
    tag->addFrame(picture.release()); // the tag owns its frames
}

// The fields the record sets, by property name.
TagLib::PropertyMap recordProperties(const MediaTags &tags)
{
    TagLib::PropertyMap properties;
    // Skipping empty values is what keeps the file's own fields: saveID3 replaces only the keys
    // present in this map.
    const auto put = [&properties](const char *key, const QString &value) {
        if (!value.isEmpty())
            properties.replace(key, TagLib::StringList(tagString(value)));
    };
    for (const TextField &text : kTextFields) {
        // Set when this is a sort field equal to its partner: title "Help" with titleSort "Help"
        // writes TITLE alone, while titleSort "Beatles" beside artist-style text such as "The
        // Beatles" is written.
        bool redundant = false;
        for (const auto &[sort, sorted] : kSortedFields)
            redundant = redundant || (text.field == sort && tags.*sort == tags.*sorted);
        if (!redundant)
            put(text.key, tags.*text.field);
    }
    // Track 3 of 12 becomes "3/12", track 3 without a total "3", and a total of 12 without a track
    // "0/12". When both are 0 the key is left out.
    for (const NumberField &number : kNumberFields) {
        const int value = tags.*number.number;
        const int count = number.count ? tags.*number.count : 0;
        if (value > 0 || count > 0)
            put(number.key, count > 0 ? QStringLiteral("%1/%2").arg(value).arg(count) : QString::number(value));
    }
    // The full release date is preferred, and the bare year stands in when there is none. With
    // neither, the value is empty and put drops it.
    put("DATE", tags.releasedDate.isEmpty() && tags.year > 0 ? QString::number(tags.year) : tags.releasedDate);
    if (tags.category == 128)
        put("PODCAST", QStringLiteral("1"));
    return properties;
}

} // namespace

// The path is moved into m_path first, so the suffix has to be taken from m_path and not from the
// emptied parameter. This relies on m_path being declared before m_format.
ID3MediaHandle::ID3MediaHandle(QString path, QString format)
    : m_path(std::move(path))
    , m_format(format.isEmpty() ? QFileInfo(m_path).suffix() : std::move(format))
{
}

// Media type 24 gives category 128, for example.
int ID3MediaHandle::categoryForMediaType(int mediaType)
{
    for (const MediaKind &known : kMediaKinds) {
        if (known.mediaType == mediaType)
            return known.category;
    }
    return 0;
}

bool ID3MediaHandle::canSave() const
{
    return layoutOf(m_format) != Layout::Other;
}

std::optional<MediaTags> ID3MediaHandle::fullMetaData() const
{
    // Turns away directories as well as missing paths before TagLib opens anything.
    if (!QFileInfo(m_path).isFile())
        return std::nullopt;
    const Layout layout = layoutOf(m_format);
    TagLib::FileRef file = openFile(m_path, layout);
    // A reference made from an explicit file object is not null even if the content could not be
    // parsed, hence the second test.
    if (file.isNull() || !file.file()->isValid())
        return std::nullopt;
    MediaTags tags;
    const TagLib::PropertyMap properties = file.file()->properties();
    for (const TextField &text : kTextFields)
        tags.*text.field = firstValue(properties, text.key);
    for (const NumberField &number : kNumberFields) {
        // "3/12" gives number 3 and count 12. For "3" the second part is missing, value(1) returns
        // an empty string and the count becomes 0, as does text that is not a number.
        const QStringList parts = firstValue(properties, number.key).split(QLatin1Char('/'));
        tags.*number.number = parts.value(0).trimmed().toInt();
        if (number.count)
            tags.*number.count = parts.value(1).trimmed().toInt();
    }
    const QString date = firstValue(properties, "DATE");
    // "2019-05-01" gives the year 2019 and serves as the release date too, unless RELEASEDATE
    // already supplied one. A plain "2019" sets only the year.
    tags.year = date.left(4).toInt();
    if (tags.releasedDate.isEmpty() && date.size() > 4)
        tags.releasedDate = date;
    if (properties.contains("PODCAST") && firstValue(properties, "PODCAST") != QLatin1String("0"))
        tags.sourceMediaType = 24;
    // Asks for the object's real type instead of the layout, so a file TagLib recognised by itself
    // under Other gets its extras read too.
    if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file.file()))
        readMp4Extras(*mp4, tags);
    else if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file.file()))
        readMpegExtras(*mpeg, tags);
    // Only what an encoder notes about itself: no tags.
    bool any = tags.year > 0 || tags.sourceMediaType != 0 || !tags.artwork.isEmpty() || !tags.purchasedDate.isEmpty()
        || !tags.storeAccount.isEmpty();
    // Tests the same rows that were read above. The counts are not tested, so a lone total such as
    // "0/12" does not make a file tagged.
    for (const TextField &text : kTextFields)
        any = any || !(tags.*text.field).isEmpty();
    for (const NumberField &number : kNumberFields)
        any = any || tags.*number.number > 0;
    if (!any)
        return std::nullopt;
    // Filled in only after the test for tags, because every playable file has a length and would
    // otherwise seem tagged.
    if (const TagLib::AudioProperties *audio = file.audioProperties()) {
        // TagLib gives whole milliseconds and the record holds seconds: 215500 becomes 215.5.
        tags.duration = audio->lengthInMilliseconds() / 1000.0;
        tags.bitRate = audio->bitrate();
        tags.sampleRate = audio->sampleRate();
    }
    tags.fileSize = QFileInfo(m_path).size();
    return tags;
}

// Works in two passes over the file, first writing and then checking. A false from the later steps
// can therefore come after the file has already been changed.
bool ID3MediaHandle::saveID3(const MediaTags &tags, QString *reason) const
{
    // Stores the reason if the caller wants one and returns false, so each failing step is a
    // single return.
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    const Layout layout = layoutOf(m_format);
    if (layout == Layout::Other)
        return fail(QStringLiteral("no tags can be written into a .%1 file").arg(m_format));
    // Declared outside the block because the check after reopening needs to know what was asked
    // for and what the format turned down.
    TagLib::PropertyMap wanted;
    TagLib::PropertyMap refused;
    {
        // The block ends the life of this reference and so closes the file. The check below then
        // sees what is on disk and not the tags still held in memory.
        TagLib::FileRef file = openFile(m_path, layout);
        if (file.isNull() || !file.file()->isValid())
            return fail(QStringLiteral("%1 is not a readable .%2 file").arg(m_path, m_format));
        // Each field the record sets replaces the file's own; the rest stay as they are.
        wanted = recordProperties(tags);
        // setProperties drops properties missing from the map it is given, so the merge starts
        // from the file's own set and not from the record's.
        TagLib::PropertyMap merged = file.file()->properties();
        for (const auto &[key, values] : wanted)
            merged.replace(key, values);
        // Returns the properties the format has no place for. They do not count as a failure and
        // are skipped when reading back.
        refused = file.file()->setProperties(merged);
        bool saved = false;
        if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file.file())) {
            writeMp4Extras(*mp4, tags);
            saved = mp4->save();
        } else if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file.file())) {
            writeMpegExtras(*mpeg, tags);
            // StripNone leaves tags of other kinds in the file, and DoNotDuplicate keeps TagLib
            // from copying fields between ID3v1 and ID3v2.
            saved = mpeg->save(TagLib::MPEG::File::AllTags, TagLib::File::StripNone, TagLib::ID3v2::v4,
                               TagLib::File::DoNotDuplicate);
        }
        if (!saved)
            return fail(QStringLiteral("the tags of %1 could not be saved").arg(m_path));
    }
    // Read back: what the format takes must be there as written.
    TagLib::FileRef back = openFile(m_path, layout);
    if (back.isNull() || !back.file()->isValid())
        return fail(QStringLiteral("%1 cannot be read after its tags were written").arg(m_path));
    const TagLib::PropertyMap written = back.file()->properties();
    for (const auto &[key, values] : wanted) {
        // A podcast flag reads back as a flag, without the value it was set with.
        if (refused.contains(key) || key == "PODCAST")
            continue;
        // The whole list of values must match, so a field the format shortened or rewrote counts
        // as not saved.
        const auto found = written.find(key);
        if (found == written.end() || found->second != values)
            return fail(QStringLiteral("the tag %1 of %2 did not read back").arg(qtString(key), m_path));
    }
    if (!tags.artwork.isEmpty()) {
        // A fresh record, so artwork found in it can only have come from the file. The same
        // readers as in fullMetaData fill it, and the picture must match byte for byte.
        MediaTags read;
        if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(back.file()))
            readMp4Extras(*mp4, read);
        else if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(back.file()))
            readMpegExtras(*mpeg, read);
        if (read.artwork != tags.artwork)
            return fail(QStringLiteral("the picture of %1 did not read back").arg(m_path));
    }
    return true;
}
