#include "MediaTagFile.h"
#include "AudioMediaMetaData.h"
#include "FileSizeLimit.h"
#include "MetaTestSupport.h"
#include "VideoMediaMetaData.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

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
