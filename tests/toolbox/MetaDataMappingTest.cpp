/*
 * Checks two things: the mapping between media records and the text fields of a metadata form, and
 * an image download queue that talks to a loopback HTTP server. The round-trip tests push a record
 * into MetaDataFields, edit the fields and collect them back into the same record, so a value lost
 * or swapped in either direction shows. The download tests pass a Recorder as delegate and read
 * its log. There, requests progress while QTest::qWaitFor keeps the event loop running, and the
 * server is declared before the center, so it is destroyed after it.
 */
#include "AppPaths.h"
#include "AudioMediaMetaData.h"
#include "IM_MediaItem.h"
#include "LoopbackHttpServer.h"
#include "MTImageDownloaderCenter.h"
#include "MTImageDownloaderDelegate.h"
#include "MediaInfo.h"
#include "MetaDataFieldMapping.h"
#include "VideoMediaMetaData.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The indicator decides the mapping: 1 comes out as file type 2 (video), 0 as type tag 8 (music).
// The output title "clip" is what the form shows when the record itself has no title.
IM_MediaItemPtr mediaItem(bool video)
{
    MediaInfo info;
    info.mediaLength = 2;
    info.videoIndicator = video ? 1 : 0;
    auto item = IM_MediaItem::create(info);
    item->setDstTitle(QStringLiteral("clip"));
    return item;
}

// Encodes a one-colour picture in memory. The buffer writes into data, so data is declared first
// and outlives it.
QByteArray png(const QColor &color, int size = 16)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Logs each callback as a word, a space and the address. The tests filter on the prefixes "ok "
// and "fail " and compare whole lines, so the wording here is part of their checks.
struct Recorder : MTImageDownloaderDelegate
{
    QStringList events;
    void imageDownloaderDidStartDownloadImage(const QString &address) override
    {
        events << QStringLiteral("start ") + address;
    }
    void imageDownloaderDidSuccessDownloadImageData(const QByteArray &, const QString &address) override
    {
        events << QStringLiteral("ok ") + address;
    }
    void imageDownloaderDidFailedDownloadImage(const QString &address) override
    {
        events << QStringLiteral("fail ") + address;
    }
};

} // namespace

TEST(MetaDataFieldMapping, SmallConversions)
{
    // The second argument, 5, is the fallback: it comes back when the text is not width*height, as
    // for "" and "1920". The height picks the tag: 720 gives 1, while 719 falls to 0.
    const struct
    {
        const char *resolution;
        int tag;
    } resolutions[] = {{"1920*1080", 2}, {"1280*720", 1}, {"1280*719", 0}, {"640*480", 0}, {"", 5}, {"1920", 5}};
    for (const auto &c : resolutions)
        EXPECT_EQ(MetaDataFieldMapping::tagForResolutionString(QString::fromLatin1(c.resolution), 5), c.tag)
            << c.resolution;

    // std::nullopt means that nothing is left worth showing, which differs from an empty title.
    // "My_Movie_Disc_Title_1" loses its disc and title part and keeps "My Movie"; a name without
    // such a part only gets spaces for its underscores.
    const struct
    {
        const char *name;
        std::optional<QString> shown;
    } dvd[] = {
        {"My_Movie_Disc_Title_1", QStringLiteral("My Movie")},
        {"MOVIE_Title_2", std::nullopt},
        {"HOME_VIDEO_2019", QStringLiteral("HOME VIDEO 2019")},
    };
    for (const auto &c : dvd)
        EXPECT_EQ(MetaDataFieldMapping::filterDVDTitle(QString::fromLatin1(c.name)), c.shown) << c.name;

    EXPECT_EQ(MetaDataFieldMapping::getLocalizedGenre(QStringLiteral(" | Drama|Comedy")), QStringLiteral("Drama"));
    // Nothing but separators and blanks gives an empty string, not a blank one.
    EXPECT_EQ(MetaDataFieldMapping::getLocalizedGenre(QStringLiteral(" | ")), QString());
    // Each tuple is media type, file type, expected tag. Media types 9 and 10 map to themselves
    // for a video; 0 and 1 fall back on the file type (1 gives 8, 2 gives 9); the unknown 25 gives
    // 0.
    for (const auto &[media, file, tag] :
         {std::tuple {1, 1, 8}, {1, 2, 9}, {25, 2, 0}, {10, 2, 10}, {9, 2, 9}, {0, 2, 9}, {0, 1, 8}})
        EXPECT_EQ(MetaDataFieldMapping::typeTagForMetaData(media, file), tag) << media << " " << file;
}

TEST(MetaDataFieldMapping, GeneratedNamesAreSafeFileNames)
{
    MetaDataFields f;
    f.typeTag = 10;
    f.name = QStringLiteral("Show");
    f.season = QStringLiteral("1");
    f.episode = QStringLiteral("2");
    ID3Info record;
    // With no episode name the season and episode numbers complete the name. The record is an
    // optional out parameter that receives the show; the later calls leave it out.
    EXPECT_EQ(MetaDataFieldMapping::generateFileName(f, &record), QStringLiteral("Show_1_2"));
    EXPECT_EQ(record.show, QStringLiteral("Show"));
    f.episodeName = QStringLiteral("Pilot");
    // An episode name takes the place of both numbers.
    EXPECT_EQ(MetaDataFieldMapping::generateFileName(f), QStringLiteral("Show_Pilot"));

    // Names from online data must not reach outside the output folder or hide the file.
    f.typeTag = 9;
    // Separators become dashes and leading dots are dropped: "../../etc/passwd" turns into
    // "..-..-etc-passwd" and then "-..-etc-passwd". A tab becomes a space, the newline at the end
    // is trimmed, and an empty name stays empty.
    const struct
    {
        const char *name;
        const char *safe;
    } names[] = {{"../../etc/passwd", "-..-etc-passwd"},
                 {"AC/DC\\Live", "AC-DC-Live"},
                 {"..hidden", "hidden"},
                 {"Tab\tName\n", "Tab Name"},
                 {"", ""}};
    // Season, episode and episode name are still set from the TV case above; with type tag 9 none
    // of them may get into the name.
    for (const auto &c : names) {
        f.name = QString::fromLatin1(c.name);
        EXPECT_EQ(MetaDataFieldMapping::generateFileName(f), QString::fromLatin1(c.safe)) << c.name;
    }
}

TEST(MetaDataFieldMapping, ConversionItemRoundTrip)
{
    // A video item: negative numbers show as 0, a TV record swaps show and title.
    const IM_MediaItemPtr video = mediaItem(true);
    // A reference into the item, so what the collect step writes below is seen through record
    // without fetching it again.
    ID3Info &record = video->id3Info();
    record.videoKind = 10;
    record.title = QStringLiteral("Pilot");
    record.show = QStringLiteral("Show");
    record.season = -3;
    record.episode = 4;
    record.actors = QStringLiteral("A| B |");
    record.contentRating = 11;
    MetaDataFields f;
    MetaDataFieldMapping::updateDetailsWithIMMediaItem(f, *video);
    EXPECT_EQ(f.typeTag, 10);
    EXPECT_EQ(f.fileType, 2);
    EXPECT_EQ(f.name, QStringLiteral("Show"));
    EXPECT_EQ(f.episodeName, QStringLiteral("Pilot"));
    EXPECT_EQ(f.season, QStringLiteral("0"));
    EXPECT_EQ(f.episode, QStringLiteral("4"));
    // "A| B |" is split at the bars, each part is trimmed and the empty last one dropped.
    // Collecting joins the list again without blanks, as "A|B".
    EXPECT_EQ(f.actors, (QStringList {QStringLiteral("A"), QStringLiteral("B")}));
    // The form holds numbers as text. Changing the season here proves that the collect step reads
    // the fields: it must give the number 2 and the album "Show, Season 2".
    f.season = QStringLiteral("2");
    MetaDataFieldMapping::collectDetailsWithIMMediaItem(f, *video, QStringLiteral("/pic.png"));
    EXPECT_EQ(record.title, QStringLiteral("Pilot"));
    EXPECT_EQ(record.show, QStringLiteral("Show"));
    EXPECT_EQ(record.album, QStringLiteral("Show, Season 2"));
    EXPECT_EQ(record.season, 2);
    EXPECT_EQ(record.actors, QStringLiteral("A|B"));
    EXPECT_EQ(record.picturePath, QStringLiteral("/pic.png"));

    // A music item leaves the video tags alone.
    const IM_MediaItemPtr music = mediaItem(false);
    music->id3Info().show = QStringLiteral("kept");
    // The form shows the bit rate as text with its unit. It is for display, so the number in the
    // record must still be 128 after collecting.
    music->id3Info().bitrate = 128;
    MetaDataFields m;
    MetaDataFieldMapping::updateDetailsWithIMMediaItem(m, *music);
    EXPECT_EQ(m.typeTag, 8);
    EXPECT_EQ(m.name, QStringLiteral("clip")); // a blank title shows the output title
    EXPECT_EQ(m.bitRateText, QStringLiteral("128kb/s"));
    m.artist = QStringLiteral("Artist");
    m.year = QStringLiteral("1999");
    MetaDataFieldMapping::collectDetailsWithIMMediaItem(m, *music, QString());
    EXPECT_EQ(music->id3Info().artist, QStringLiteral("Artist"));
    EXPECT_EQ(music->id3Info().year, 1999);
    EXPECT_EQ(music->id3Info().show, QStringLiteral("kept"));
    EXPECT_EQ(music->id3Info().bitrate, 128);
}

TEST(MetaDataFieldMapping, FileTagsRoundTrip)
{
    VideoMediaMetaData movie;
    // For type 9 the title goes to the name and tvname to the episode name; the later switch to 10
    // crosses them over.
    movie.mediaType = 9;
    movie.title = QStringLiteral("Arrival");
    movie.tvname = QStringLiteral("alt");
    movie.contentRating = QStringLiteral("PG-13");
    movie.hdVideo = 2; // full HD has no menu item: the selection stays
    MetaDataFields f;
    // A value other than the default, so that a definition left alone can be told from one that
    // was reset.
    f.definition = 1;
    MetaDataFieldMapping::updataDetailsWithMetadata(f, movie);
    EXPECT_EQ(f.name, QStringLiteral("Arrival"));
    EXPECT_EQ(f.episodeName, QStringLiteral("alt"));
    // The rating is a position in the form and a text in the file: "PG-13" becomes 3 here and must
    // come back as "PG-13" below.
    EXPECT_EQ(f.contentRating, 3);
    EXPECT_EQ(f.definition, 1);
    // As a TV item, the form's name is written to tvname and its episode name to title.
    f.typeTag = 10;
    f.name = QStringLiteral("Series");
    f.episodeName = QStringLiteral("Episode");
    MetaDataFieldMapping::collectDetailsWithMetadata(f, movie, QStringLiteral("/art.png"));
    EXPECT_EQ(movie.mediaType, 10);
    EXPECT_EQ(movie.title, QStringLiteral("Episode"));
    EXPECT_EQ(movie.tvname, QStringLiteral("Series"));
    EXPECT_EQ(movie.artworkPath, QStringLiteral("/art.png"));
    EXPECT_EQ(movie.contentRating, QStringLiteral("PG-13"));
}

TEST(MTImageDownloaderCenter, KeepsDownloadsPrivateTypedByContentAndCapped)
{
    LoopbackHttpServer server;
    // A PNG behind an address that says JPEG, a page that is no picture, and one too large.
    server.serveData(QStringLiteral("/cover.jpg"), png(Qt::green), "image/jpeg");
    server.serveData(QStringLiteral("/page.png"), QByteArray("<html></html>"), "text/html");
    // A real PNG with kMaxImageBytes zeros behind it: the body is over the limit by the size of
    // the PNG, and it starts like a good picture, so the size is what has to fail it.
    server.serveData(QStringLiteral("/huge.png"), png(Qt::red) + QByteArray(MTImageDownloaderCenter::kMaxImageBytes, 0),
                     "image/png");
    server.fail(QStringLiteral("/gone.png"), 404);
    MTImageDownloaderCenter center(2);
    Recorder recorder;
    QObject guard;
    const QString cover = server.url(QStringLiteral("/cover.jpg")).toString();
    // Only the first address may succeed. The others fail for four different reasons: content,
    // size, HTTP status and a scheme that is not HTTP.
    const QStringList addresses {
        cover, server.url(QStringLiteral("/page.png")).toString(), server.url(QStringLiteral("/huge.png")).toString(),
        server.url(QStringLiteral("/gone.png")).toString(), QStringLiteral("file:///etc/hosts")};
    for (const QString &address : addresses)
        center.addToImageDownloadQueue(address, &recorder, &guard);
    center.addToImageDownloadQueue(QStringLiteral("   "), &recorder, &guard); // ignored
    EXPECT_LE(center.runningCount(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return center.runningCount() == 0 && center.pendingCount() == 0; }, 20000));
    // Waited for apart from the counts, since an idle queue does not prove that the delegate has
    // heard of every failure. The checks below need the complete log.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.filter(QStringLiteral("fail ")).size() == 4; }, 5000));
    EXPECT_EQ(recorder.events.filter(QStringLiteral("ok ")), QStringList {QStringLiteral("ok ") + cover});
    EXPECT_TRUE(recorder.events.contains(QStringLiteral("fail file:///etc/hosts")));

    const QString saved = center.getImageSavePathByDownloadPath(cover);
    // The extension follows the bytes, not the address, which ends in .jpg.
    EXPECT_TRUE(saved.endsWith(QStringLiteral(".png"))) << saved.toStdString();
    EXPECT_TRUE(center.isTemporaryImage(saved));
    // The mask covers the read, write and execute bits of group and others, so the folder that
    // holds the image must be open to its owner alone.
    EXPECT_EQ(QFileInfo(QFileInfo(saved).absolutePath()).permissions() & 0x0077, 0);
    // Starts at 1 because index 0 is the cover, the one address that has a saved file.
    for (int i = 1; i < addresses.size(); ++i)
        EXPECT_TRUE(center.getImageSavePathByDownloadPath(addresses[i]).isEmpty()) << addresses[i].toStdString();
    // Writing never goes over a file that exists.
    EXPECT_NE(center.saveThumbnailToFile(QByteArray("a"), QStringLiteral("x.png")),
              center.saveThumbnailToFile(QByteArray("b"), QStringLiteral("x.png")));
}

TEST(MTImageDownloaderCenter, StartsInOrderWithinTheLimit)
{
    LoopbackHttpServer server;
    MTImageDownloaderCenter center(2);
    Recorder recorder;
    QObject guard;
    // Stalled before anything is queued, so the first two downloads stay running and the counts
    // below do not depend on timing.
    for (const char *path : {"/a.png", "/b.png", "/c.png"})
        server.stall(QString::fromLatin1(path));
    for (const char *path : {"/a.png", "/b.png", "/c.png"})
        center.addToImageDownloadQueue(server.url(QString::fromLatin1(path)).toString(), &recorder, &guard);
    EXPECT_EQ(center.runningCount(), 2);
    EXPECT_EQ(center.pendingCount(), 1);
    // The third download is still waiting for a slot, so cancelling it empties the queue without
    // touching the two that run.
    center.cancelImageDownloadPath(server.url(QStringLiteral("/c.png")).toString());
    EXPECT_EQ(center.pendingCount(), 0);
    // These are the two starts. The test does not wait in between, so they are reported during the
    // queueing calls, and the cancelled download logs nothing.
    EXPECT_EQ(recorder.events.size(), 2);
    EXPECT_TRUE(recorder.events[0].endsWith(QStringLiteral("/a.png")));
}
