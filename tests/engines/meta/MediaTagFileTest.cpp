#include "MediaTagFile.h"
#include "AudioMediaMetaData.h"
#include "DamagedMp4.h"
#include "FileSizeLimit.h"
#include "MetaTestSupport.h"
#include "ProcessWrites.h"
#include "SpecialFiles.h"
#include "SplicedFile.h"
#include "VideoMediaMetaData.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>

using namespace MetaTestSupport;

namespace {

QString artFolder()
{
    return QDir::homePath() + QStringLiteral("/art");
}

QStringList siblingsOf(const QString &path)
{
    return QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(MediaTagFile, WritesTheTVAtomsOfAnMp4AndReadsThemBack)
{
    const QString path = copyOf(TestMedia::Kind::Mp4H264Aac, QStringLiteral("episode.m4v"));
    const QString cover = writeFile(QDir::homePath() + QStringLiteral("/cover.png"), pictureBytes(Qt::red, "PNG"));
    VideoMediaMetaData tv;
    tv.mediaType = MediaMetaData::MediaTypeTVShow;
    tv.title = QStringLiteral("The Long Night");
    tv.tvname = QStringLiteral("Northern Lights");
    tv.season = QStringLiteral("2");
    tv.episode = QStringLiteral("5");
    tv.genre = QStringLiteral("Drama");
    tv.releaseDate = QStringLiteral("2019-04-28");
    tv.overview = QStringLiteral("Snow falls.\nEveryone waits.");
    tv.tagLine = QStringLiteral("Winter came");
    tv.comment = QStringLiteral("first watch");
    tv.actors = {QStringLiteral("Ann Example"), QStringLiteral("Bo Sample")};
    tv.directors = {QStringLiteral("Cy Director")};
    tv.contentRating = QStringLiteral("TV-14");
    tv.hdVideo = 1;
    tv.artworkPath = cover;
    QString reason;
    ASSERT_TRUE(MediaTagFile::write(path, tv, &reason)) << reason.toStdString();
    EXPECT_EQ(siblingsOf(path), QStringList {QStringLiteral("episode.m4v")}); // no copy left behind

    const QVariantMap tags = ffprobeTags(path);
    EXPECT_EQ(tags.value(QStringLiteral("title")).toString(), tv.title);
    EXPECT_EQ(tags.value(QStringLiteral("show")).toString(), tv.tvname);
    EXPECT_EQ(tags.value(QStringLiteral("season_number")).toString(), QStringLiteral("2"));
    EXPECT_EQ(tags.value(QStringLiteral("episode_sort")).toString(), QStringLiteral("5"));
    EXPECT_EQ(tags.value(QStringLiteral("media_type")).toString(), QStringLiteral("10"));
    EXPECT_EQ(tags.value(QStringLiteral("hd_video")).toString(), QStringLiteral("1"));
    EXPECT_EQ(tags.value(QStringLiteral("genre")).toString(), tv.genre);
    EXPECT_EQ(tags.value(QStringLiteral("date")).toString(), tv.releaseDate);
    EXPECT_EQ(tags.value(QStringLiteral("synopsis")).toString(), tv.overview);
    EXPECT_EQ(attachedPictures(path), 1);

    int error = 0;
    const MediaMetaDataPtr back = MediaTagFile::read(path, artFolder(), &error);
    ASSERT_TRUE(back);
    const auto *video = dynamic_cast<const VideoMediaMetaData *>(back.get());
    ASSERT_TRUE(video);
    EXPECT_EQ(video->fileType, MediaMetaData::FileTypeVideo);
    EXPECT_EQ(video->mediaType, MediaMetaData::MediaTypeTVShow);
    EXPECT_EQ(video->title, tv.title);
    EXPECT_EQ(video->tvname, tv.tvname);
    EXPECT_EQ(video->season, tv.season);
    EXPECT_EQ(video->episode, tv.episode);
    EXPECT_EQ(video->overview, tv.overview);
    EXPECT_EQ(video->tagLine, tv.tagLine);
    EXPECT_EQ(video->comment, tv.comment);
    EXPECT_EQ(video->actors, tv.actors);
    EXPECT_EQ(video->directors, tv.directors);
    EXPECT_TRUE(video->screenWriters.isEmpty());
    EXPECT_EQ(video->contentRating, tv.contentRating);
    EXPECT_EQ(video->hdVideo, 1);
    // The cover comes out as a picture file in the private artwork folder.
    EXPECT_TRUE(video->banner.startsWith(artFolder())) << video->banner.toStdString();
    EXPECT_EQ(fileBytes(video->banner), fileBytes(cover));
    EXPECT_EQ(QFileInfo(artFolder()).permissions() & 0x0077, 0);
}

TEST(MediaTagFile, WritesTheID3v2FramesOfAnMp3AndReadsThemBack)
{
    const QString path = copyOf(TestMedia::Kind::Mp3, QStringLiteral("song.mp3"));
    const QString cover = writeFile(QDir::homePath() + QStringLiteral("/cover.jpg"), pictureBytes(Qt::blue, "JPEG"));
    AudioMediaMetaData song;
    song.title = QStringLiteral("Blue Hour");
    song.artist = QStringLiteral("The Examples");
    song.album = QStringLiteral("Colours");
    song.albumArtist = QStringLiteral("Various");
    song.genre = QStringLiteral("Pop");
    song.year = 2004;
    song.trackNumber = 3;
    song.trackCount = 12;
    song.discNumber = 1;
    song.discCount = 2;
    song.comment = QStringLiteral("écoute");
    song.rating = 4;
    song.artworkPath = cover;
    QString reason;
    ASSERT_TRUE(MediaTagFile::write(path, song, &reason)) << reason.toStdString();

    const QVariantMap tags = ffprobeTags(path);
    EXPECT_EQ(tags.value(QStringLiteral("title")).toString(), song.title);
    EXPECT_EQ(tags.value(QStringLiteral("artist")).toString(), song.artist);
    EXPECT_EQ(tags.value(QStringLiteral("album")).toString(), song.album);
    EXPECT_EQ(tags.value(QStringLiteral("album_artist")).toString(), song.albumArtist);
    EXPECT_EQ(tags.value(QStringLiteral("track")).toString(), QStringLiteral("3/12"));
    EXPECT_EQ(tags.value(QStringLiteral("disc")).toString(), QStringLiteral("1/2"));
    EXPECT_EQ(tags.value(QStringLiteral("date")).toString(), QStringLiteral("2004"));
    EXPECT_EQ(attachedPictures(path), 1);

    const MediaMetaDataPtr back = MediaTagFile::read(path, artFolder());
    const auto *music = dynamic_cast<const AudioMediaMetaData *>(back.get());
    ASSERT_TRUE(music);
    EXPECT_EQ(music->fileType, MediaMetaData::FileTypeAudio);
    EXPECT_EQ(music->title, song.title);
    EXPECT_EQ(music->albumArtist, song.albumArtist);
    EXPECT_EQ(music->year, 2004);
    EXPECT_EQ(music->trackNumber, 3);
    EXPECT_EQ(music->trackCount, 12);
    EXPECT_EQ(music->discCount, 2);
    EXPECT_EQ(music->comment, song.comment);
    EXPECT_EQ(music->rating, 4);
    EXPECT_GT(music->bitrate, 0);
    EXPECT_EQ(fileBytes(music->artworkUrl), fileBytes(cover));
}

// A song converted to a video container keeps the song's tags, and a video's sound saved as .m4a the
// video's: the tags are checked in the shape they were written in, whatever the file's name says.
TEST(MediaTagFile, TagsOfTheOtherKindOfMediaGoIntoAnMp4Too)
{
    const QString cover = writeFile(QDir::homePath() + QStringLiteral("/cover.png"), pictureBytes(Qt::red, "PNG"));
    AudioMediaMetaData song;
    song.title = QStringLiteral("Blue Hour");
    song.artist = QStringLiteral("The Examples");
    song.album = QStringLiteral("Colours");
    song.artworkPath = cover;
    VideoMediaMetaData tv;
    tv.mediaType = MediaMetaData::MediaTypeTVShow;
    tv.title = QStringLiteral("The Long Night");
    tv.tvname = QStringLiteral("Northern Lights");
    tv.artworkPath = cover;
    const struct
    {
        QString name;
        const MediaMetaData &meta;
        const char *key;
        QString value;
    } cases[] = {
        {QStringLiteral("song.mp4"), song, "artist", song.artist},
        {QStringLiteral("song.m4v"), song, "album", song.album},
        {QStringLiteral("song.mov"), song, "artist", song.artist},
        {QStringLiteral("episode.m4a"), tv, "show", tv.tvname},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = copyOf(TestMedia::Kind::Mp4H264Aac, c.name);
        QString reason;
        if (!MediaTagFile::write(path, c.meta, &reason)) {
            ADD_FAILURE() << reason.toStdString();
            continue;
        }
        const QVariantMap tags = ffprobeTags(path);
        EXPECT_EQ(tags.value(QStringLiteral("title")).toString(), c.meta.title);
        EXPECT_EQ(tags.value(QString::fromLatin1(c.key)).toString(), c.value);
        EXPECT_EQ(attachedPictures(path), 1);
    }
}

// The picture to embed is read as a picture, never by its name as it is: a FIFO or a link to /dev/zero
// named as the artwork (the person's, left where it is) holds no save and fills no memory; the tags
// are written without a picture.
TEST(MediaTagFile, AnArtworkThatIsNoPictureFileHoldsNoSave)
{
    int index = 0;
    for (const SpecialFile kind : {SpecialFile::Fifo, SpecialFile::LinkToZero}) {
        SCOPED_TRACE(describe(kind));
        const QString cover = QDir::homePath() + QStringLiteral("/Pictures/cover-%1.png").arg(index);
        ASSERT_TRUE(makeSpecialFile(cover, kind));
        const QString song = copyOf(TestMedia::Kind::Mp3, QStringLiteral("song-%1.mp3").arg(index));
        const QString episode = copyOf(TestMedia::Kind::Mp4H264Aac, QStringLiteral("episode-%1.m4v").arg(index++));
        AudioMediaMetaData music;
        music.title = QStringLiteral("Blue Hour");
        music.artworkPath = cover;
        VideoMediaMetaData tv;
        tv.mediaType = MediaMetaData::MediaTypeTVShow;
        tv.title = QStringLiteral("The Long Night");
        tv.artworkPath = cover;
        const bool written = finishesWithin(std::chrono::seconds(60), describe(kind), [&] {
            return MediaTagFile::write(song, music) && MediaTagFile::write(episode, tv);
        });
        EXPECT_TRUE(written);
        EXPECT_EQ(attachedPictures(song), 0);
        EXPECT_EQ(attachedPictures(episode), 0);
        EXPECT_EQ(ffprobeTags(song).value(QStringLiteral("title")).toString(), music.title);
        EXPECT_TRUE(setAsideBeside(cover).isEmpty());
    }
}

TEST(MediaTagFile, AFailedSaveLeavesTheOriginalIntact)
{
    const QString path = copyOf(TestMedia::Kind::Mp4H264Aac, QStringLiteral("movie.mp4"));
    const QByteArray before = fileBytes(path);
    VideoMediaMetaData movie;
    movie.mediaType = MediaMetaData::MediaTypeMovie;
    movie.title = QStringLiteral("Never Written");
    {
        // The disk is full: the copy cannot be written.
        FileSizeLimit full(rlim_t(before.size() / 2));
        QString reason;
        EXPECT_FALSE(MediaTagFile::write(path, movie, &reason));
        EXPECT_FALSE(reason.isEmpty());
    }
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(siblingsOf(path), QStringList {QStringLiteral("movie.mp4")});

    // A file that is no MP4 is refused and left as it was.
    const QString fake = writeFile(QDir::homePath() + QStringLiteral("/media/fake.mp4"), QByteArray(4096, 'x'));
    EXPECT_FALSE(MediaTagFile::write(fake, movie));
    EXPECT_EQ(fileBytes(fake), QByteArray(4096, 'x'));
    EXPECT_EQ(siblingsOf(path).size(), 2);
}

TEST(MediaTagFile, ReadFailuresSayWhy)
{
    const QString fake = writeFile(QDir::homePath() + QStringLiteral("/fake.mp3"), QByteArray(16, '\0'));
    const QString text = writeFile(QDir::homePath() + QStringLiteral("/notes.txt"), QByteArray("hello"));
    const struct
    {
        QString path;
        int error;
    } cases[] = {
        {QDir::homePath() + QStringLiteral("/missing.mp4"), MediaTagFile::ErrorNotFound},
        {QString(), MediaTagFile::ErrorNotFound},
        {text, MediaTagFile::ErrorUnsupported},
        {fake, MediaTagFile::ErrorUnsupported},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        int error = 0;
        EXPECT_FALSE(MediaTagFile::read(c.path, artFolder(), &error));
        EXPECT_EQ(error, c.error);
    }
}

namespace {

// A generated source with the ffmpeg arguments that shape it (container layout, first tags).
QString generatedSource(const std::string &name, const std::vector<std::string> &arguments)
{
    const std::string cached = TestMedia::cached(name, [&arguments](const std::string &tmp) {
        std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        argv.push_back(tmp);
        return TestMedia::run(argv) == 0;
    });
    const QString path = QDir::homePath() + QStringLiteral("/media/") + QString::fromStdString(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    QFile::copy(QString::fromStdString(cached), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

const std::vector<std::string> kClip = {"-f",   "lavfi",   "-i",       "testsrc=duration=1:size=160x120:rate=25",
                                        "-f",   "lavfi",   "-i",       "sine=duration=1",
                                        "-c:v", "libx264", "-preset",  "ultrafast",
                                        "-c:a", "aac",     "-shortest"};
const std::vector<std::string> kTone = {"-f", "lavfi", "-i", "sine=duration=1"};

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Reads the spliced bytes into a file beside the source, as a device copy would get them.
QString drain(SplicedFile &tagged, const QString &path)
{
    if (!tagged.isOpen())
        tagged.open(QIODevice::ReadOnly);
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    while (!tagged.atEnd()) {
        const QByteArray chunk = tagged.read(1 << 16);
        if (chunk.isEmpty())
            break;
        out.write(chunk);
    }
    return path;
}

// Bytes of the result that come from somewhere else than the source: what had to be rewritten.
qint64 rewrittenBytes(const SplicedFile &tagged, const QString &source)
{
    qint64 bytes = 0;
    for (const SplicedFile::Piece &piece : tagged.pieces())
        bytes += piece.path == source ? 0 : piece.length;
    return bytes;
}

} // namespace

// The tags of a file written into the bytes on their way to another place, for each way a file can
// hold them: only the part the tags live in is rewritten, lists stay lists, the result reads back
// (with ffprobe as well) and plays, and the source is not changed.
TEST(MediaTagFile, TaggedBytesCarryTheTagsWhateverTheLayout)
{
    const struct
    {
        const char *what;
        std::string name;
        std::vector<std::string> ffmpeg;
        int mp4Kind; // -1: not an MP4
    } cases[] = {
        {"MP4, index at the front", "front.mp4", plus(kClip, {"-metadata", "title=Old", "-movflags", "+faststart"}), 9},
        {"MP4, index at the end", "end.mp4", plus(kClip, {"-metadata", "title=Old"}), 9},
        {"M4A", "song.m4a", plus(kTone, {"-c:a", "aac", "-metadata", "artist=Someone", "-f", "ipod"}), 1},
        {"MP3 with an ID3v2 tag", "tagged.mp3", plus(kTone, {"-metadata", "title=Old", "-f", "mp3"}), -1},
        {"MP3 without any tag", "bare.mp3", plus(kTone, {"-id3v2_version", "0", "-f", "mp3"}), -1},
    };
    const QByteArray cover = pictureBytes(Qt::green, "PNG");
    MediaTagFile::FileTags tags;
    tags.properties = {{QStringLiteral("TITLE"), {QStringLiteral("New Title")}},
                       {QStringLiteral("ARTIST"), {QStringLiteral("Alice"), QStringLiteral("Bob")}},
                       {QStringLiteral("GENRE"), {QStringLiteral("Rock"), QStringLiteral("Pop")}}};
    tags.artwork = cover;
    const QString scratch = QDir::homePath() + QStringLiteral("/scratch");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString source = generatedSource(c.name, c.ffmpeg);
        const QByteArray before = fileBytes(source);
        tags.mp4Kind = c.mp4Kind;
        QString reason;
        std::unique_ptr<SplicedFile> tagged = MediaTagFile::openTagged(source, tags, scratch, &reason);
        ASSERT_TRUE(tagged) << reason.toStdString();
        // The head or tail the tags live in, not the whole file (the picture alone is about 100 bytes).
        EXPECT_LT(rewrittenBytes(*tagged, source), c.mp4Kind >= 0 ? before.size() / 4 : 4096);
        const QString copy
            = drain(*tagged, QDir::homePath() + QStringLiteral("/copy-") + QString::fromStdString(c.name));
        EXPECT_EQ(QFileInfo(copy).size(), tagged->size());

        const QVariantMap probed = ffprobeTags(copy);
        EXPECT_EQ(probed.value(QStringLiteral("title")).toString(), QStringLiteral("New Title"));
        EXPECT_TRUE(probed.value(QStringLiteral("artist")).toString().startsWith(QLatin1String("Alice")));
        EXPECT_EQ(attachedPictures(copy), 1);
        if (c.mp4Kind >= 0) {
            EXPECT_EQ(probed.value(QStringLiteral("media_type")).toInt(), c.mp4Kind);
        }
        // The media data moved with the index: every frame still decodes.
        const TestMedia::Captured decoded
            = TestMedia::runCapturing({"ffmpeg", "-v", "error", "-i", copy.toStdString(), "-f", "null", "-"});
        EXPECT_EQ(decoded.status, 0);
        EXPECT_EQ(decoded.err, "");

        const std::optional<MediaTagFile::FileTags> back = MediaTagFile::readFileTags(copy);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->properties.value(QStringLiteral("ARTIST")), tags.properties.value(QStringLiteral("ARTIST")));
        EXPECT_EQ(back->properties.value(QStringLiteral("GENRE")), tags.properties.value(QStringLiteral("GENRE")));
        EXPECT_EQ(back->artwork, cover);
        EXPECT_EQ(fileBytes(source), before) << "the source was changed";

        // Tags that are already there change nothing: no bytes to make, and nothing to say.
        reason = QStringLiteral("stale");
        EXPECT_FALSE(MediaTagFile::openTagged(copy, tags, scratch, &reason));
        EXPECT_EQ(reason, QString());
        tagged.reset();
        EXPECT_EQ(QDir(scratch).entryList(QDir::Files | QDir::Hidden), QStringList()) << "a scratch file stayed";
    }
}

TEST(MediaTagFile, TaggedBytesOfAFileThatTakesNoTagsSayWhy)
{
    MediaTagFile::FileTags tags;
    tags.properties = {{QStringLiteral("TITLE"), {QStringLiteral("New Title")}}};
    const QString scratch = QDir::homePath() + QStringLiteral("/scratch");
    const QString fake = writeFile(QDir::homePath() + QStringLiteral("/media/fake.mp4"), QByteArray(4096, 'x'));
    const QString text = writeFile(QDir::homePath() + QStringLiteral("/media/notes.txt"), QByteArray("hello"));
    for (const QString &path : {fake, text}) {
        QString reason;
        EXPECT_FALSE(MediaTagFile::openTagged(path, tags, scratch, &reason));
        EXPECT_FALSE(reason.isEmpty());
    }
}

// A damaged MP4 whose chunk offset table claims more entries than its box holds (as a fuzzer found
// one) is not tagged, by any of the ways tags are written: each says why and stops at once, writing
// next to nothing, where the tag library would write entry after entry past the box, gigabytes of them.
TEST(MediaTagFile, AFileWhoseOffsetTableClaimsMoreThanItsBoxHoldsIsNotTagged)
{
    const QString scratch = QDir::homePath() + QStringLiteral("/scratch");
    MediaTagFile::FileTags tags;
    tags.properties = {{QStringLiteral("TITLE"), {QStringLiteral("New Title")}}};
    VideoMediaMetaData movie;
    movie.mediaType = MediaMetaData::MediaTypeMovie;
    movie.title = QStringLiteral("New Title");
    // The index at the front, and at the end (the muxer's way unless told otherwise).
    const std::pair<std::string, std::vector<std::string>> layouts[]
        = {{"damaged-front.mp4", plus(kClip, {"-movflags", "+faststart"})}, {"damaged-end.mp4", kClip}};
    for (const auto &[name, ffmpeg] : layouts) {
        SCOPED_TRACE(name);
        const QString path = generatedSource(name, plus(ffmpeg, {"-f", "mp4"}));
        // Four million entries more: 16 MB the tag library would write.
        ASSERT_TRUE(overstateChunkOffsets(path, 4'000'000));
        const QByteArray before = fileBytes(path);
        const qint64 written = bytesWrittenSoFar();

        QString reason;
        EXPECT_FALSE(MediaTagFile::openTagged(path, tags, scratch, &reason));
        EXPECT_TRUE(reason.contains(QLatin1String("damaged"))) << reason.toStdString();
        EXPECT_EQ(QDir(scratch).entryList(QDir::Files | QDir::Hidden), QStringList());
        reason.clear();
        EXPECT_FALSE(MediaTagFile::write(path, movie, &reason));
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_FALSE(MediaTagFile::writeCarriedOver(path, pictureBytes(Qt::red, "PNG"), QString(), &reason));

        // The tags of the file are read all the same, and the file stays as it was, alone in its folder.
        EXPECT_TRUE(MediaTagFile::readFileTags(path));
        EXPECT_LT(bytesWrittenSoFar() - written, 4 * before.size());
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(siblingsOf(path), QStringList {QString::fromStdString(name)});
        QFile::remove(path);
    }
}

// The tags of the containers the tag library does not read come from FFmpeg's view of them, under the
// same names as every other file's; what only describes the file (its encoder) is no tag.
TEST(MediaTagFile, TagsOfOtherContainersAreReadThroughFFmpeg)
{
    const std::vector<std::string> tagged = {"-metadata", "title=Night Ride", "-metadata", "artist=Ada Lane",
                                             "-metadata", "genre=Synth",      "-metadata", "date=2021"};
    const struct
    {
        const char *what;
        std::string name;
        std::vector<std::string> ffmpeg;
        bool tags;
    } cases[] = {
        {"Matroska video", "tagged.mkv", plus(plus(kClip, tagged), {"-f", "matroska"}), true},
        {"Matroska audio", "tagged.mka", plus(plus(kTone, tagged), {"-f", "matroska"}), true},
        {"AVI", "tagged.avi", plus(plus(kClip, tagged), {"-c:v", "mpeg4", "-c:a", "mp2", "-f", "avi"}), true},
        {"untagged Matroska", "bare.mkv", plus(kClip, {"-f", "matroska"}), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = generatedSource(c.name, c.ffmpeg);
        const std::optional<MediaTagFile::FileTags> read = MediaTagFile::readFileTags(path);
        ASSERT_TRUE(read);
        if (!c.tags) {
            EXPECT_TRUE(read->properties.isEmpty()) << read->properties.keys().join(QLatin1Char(' ')).toStdString();
            continue;
        }
        const QMap<QString, QStringList> expected = {{QStringLiteral("TITLE"), {QStringLiteral("Night Ride")}},
                                                     {QStringLiteral("ARTIST"), {QStringLiteral("Ada Lane")}},
                                                     {QStringLiteral("GENRE"), {QStringLiteral("Synth")}},
                                                     {QStringLiteral("DATE"), {QStringLiteral("2021")}}};
        EXPECT_EQ(read->properties, expected);
        EXPECT_GT(read->duration, 0.5);
    }
    EXPECT_FALSE(MediaTagFile::readFileTags(
        writeFile(QDir::homePath() + QStringLiteral("/media/noise.mkv"), QByteArray(4096, 'x'))));
}
