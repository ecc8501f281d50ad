/*
 * Runs the online metadata searcher against a local HTTP server with canned answers, so no outside
 * provider is needed. The tests take a search result through to its filled-in details, compare the
 * failure texts for different bad answers, and convert single JSON entries directly without a
 * server. Searches answer through a callback, so a shared helper spins the event loop until the
 * answer arrives and hands it back as a return value.
 */
#include "OnlineMetaSearcher.h"
#include "AudioMediaMetaData.h"
#include "LoopbackHttpServer.h"
#include "VideoMediaMetaData.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QByteArray json(const char *text)
{
    return QByteArray(text);
}

// Turns the callback search into a blocking call. Any kind other than "movie" or "tv" is searched
// as music. If nothing arrives within 10 seconds the test is marked failed and an empty list is
// returned.
QList<MediaMetaDataPtr> searchAndWait(OnlineMetaSearcher &searcher, const QString &kind, const QString &keyword,
                                      QString *failure = nullptr)
{
    // The optional tells "no answer yet" from "answered with an empty list"; a bare list could not
    // end the wait for a search without matches.
    std::optional<QList<MediaMetaDataPtr>> answer;
    const auto handler = [&answer, failure](const QList<MediaMetaDataPtr> &results, const QString &why) {
        answer = results;
        // Written on success too, so a caller sees an empty text when the search went well.
        if (failure)
            *failure = why;
    };
    if (kind == QLatin1String("movie"))
        searcher.searchMoviesWithKeyword(keyword, handler);
    else if (kind == QLatin1String("tv"))
        searcher.searchTVSeriesWithKeyword(keyword, handler);
    else
        searcher.searchMusicWithKeyword(keyword, handler);
    // qWaitFor keeps processing events while it waits, which the network replies and the local
    // server need in order to make progress.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    return answer.value_or(QList<MediaMetaDataPtr>());
}

} // namespace

TEST(OnlineMetaSearcher, SearchesAndFetchesDetailsOfEachKind)
{
    LoopbackHttpServer server;
    server.serveData(QStringLiteral("/tv/search"),
                     json(R"({"results":[{"id":"s1","title":"Northern Lights","releaseDate":"2017-01-02"}]})"),
                     "application/json");
    // The value types are mixed on purpose: season is a number, episode a string, hd a number, and
    // one actor is only blanks. The checks below expect one uniform result from them.
    server.serveData(QStringLiteral("/tv/details"),
                     json(R"({"id":"s1e5","title":"The Long Night","show":"Northern Lights","season":2,"episode":"5",
                              "actors":["Ann Example","  ","Bo Sample"],"contentRating":"TV-14","hd":1,
                              "artwork":"http://example.invalid/a.jpg"})"),
                     "application/json");
    // The year comes as a string, the second entry lacks artist and year, and the third is a bare
    // number.
    server.serveData(QStringLiteral("/music/search"),
                     json(R"({"results":[{"id":"t1","title":"Blue Hour","artist":"The Examples","year":"2004"},
                                         {"id":"t2","title":"Red Hour"}, 7]})"),
                     "application/json");
    // The base ends in /tv, and the searcher reaches the two routes served above by adding /search
    // and /details to it.
    OnlineMetaSearcher tv(server.url(QStringLiteral("/tv")));
    tv.setLanguage(QStringLiteral("fr"));
    const QList<MediaMetaDataPtr> shows = searchAndWait(tv, QStringLiteral("tv"), QStringLiteral("northern"));
    // An ASSERT, because shows[0] is read next and would be out of range on an empty list.
    ASSERT_EQ(shows.size(), 1);
    EXPECT_EQ(shows[0]->mediaType, MediaMetaData::MediaTypeTVShow);
    // For a series, the title in the search entry lands in tvname. A reference cast throws
    // std::bad_cast if the entry has another type.
    EXPECT_EQ(dynamic_cast<VideoMediaMetaData &>(*shows[0]).tvname, QStringLiteral("Northern Lights"));

    MediaMetaDataPtr filled;
    // Starts from the search result and asks for season 2, episode 5. The answer comes later
    // through the callback, so filled stays null until the wait below has run the event loop.
    tv.requestTVShowDetailsMetaDataWithAndFill(shows[0], QStringLiteral("2"), QStringLiteral("5"),
                                               [&filled](const MediaMetaDataPtr &meta) { filled = meta; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return filled != nullptr; }, 10000));
    const auto &episode = dynamic_cast<VideoMediaMetaData &>(*filled);
    EXPECT_EQ(episode.title, QStringLiteral("The Long Night"));
    // The JSON number 2 and the JSON string "5" both end up as strings.
    EXPECT_EQ(episode.season, QStringLiteral("2"));
    EXPECT_EQ(episode.episode, QStringLiteral("5"));
    // The blank name between the two actors is dropped.
    EXPECT_EQ(episode.actors, (QStringList {QStringLiteral("Ann Example"), QStringLiteral("Bo Sample")}));
    EXPECT_EQ(episode.contentRating, QStringLiteral("TV-14"));
    EXPECT_EQ(episode.banner, QStringLiteral("http://example.invalid/a.jpg"));
    EXPECT_EQ(episode.releaseDate, QStringLiteral("2017-01-02")); // kept from the search result

    OnlineMetaSearcher music(server.url(QStringLiteral("/music")));
    const QList<MediaMetaDataPtr> songs = searchAndWait(music, QStringLiteral("music"), QStringLiteral("hour"));
    ASSERT_EQ(songs.size(), 2); // the entry that is no object is skipped
    const auto *song = dynamic_cast<const AudioMediaMetaData *>(songs[0].get());
    ASSERT_TRUE(song);
    EXPECT_EQ(song->artist, QStringLiteral("The Examples"));
    // The string "2004" is converted to an integer.
    EXPECT_EQ(song->year, 2004);
}

TEST(OnlineMetaSearcher, AFailingOrMissingProviderSaysWhyAndNoMatchIsNoFailure)
{
    LoopbackHttpServer server;
    server.fail(QStringLiteral("/down/search"), 500);
    server.serveData(QStringLiteral("/junk/search"), json("<html>not json</html>"), "text/html");
    // Ten bytes over the searcher's own limit, so the case stays valid if that constant changes.
    server.serveData(QStringLiteral("/huge/search"), QByteArray(OnlineMetaSearcher::kMaxAnswerBytes + 10, ' '),
                     "application/json");
    server.serveData(QStringLiteral("/none/search"), json(R"({"results": []})"), "application/json");
    const struct
    {
        const char *base;
        const char *failure; // a part of the failure text; empty: none
    } cases[] = {
        {"/down", "HTTP error 500"},
        {"/junk", "could not be read"},
        {"/huge", "too large"},
        {"/none", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.base);
        OnlineMetaSearcher searcher(server.url(QString::fromLatin1(c.base)));
        // A non-empty start value gives the "/none" row its meaning: the text can only be empty
        // there if the handler really wrote an empty one.
        QString failure = QStringLiteral("unset");
        EXPECT_TRUE(searchAndWait(searcher, QStringLiteral("movie"), QStringLiteral("x"), &failure).isEmpty());
        // Tests the first character, so an empty expected text selects the branch that wants no
        // failure at all.
        if (*c.failure)
            EXPECT_TRUE(failure.contains(QLatin1String(c.failure))) << failure.toStdString();
        else
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
    // No provider at all is told apart from a provider that failed.
    qunsetenv("VANTIQA_METADATA_PROVIDER");
    // Built without a base address, and only after the environment variable is removed. The
    // removal lasts for the rest of the test process.
    OnlineMetaSearcher none;
    QString failure;
    searchAndWait(none, QStringLiteral("movie"), QStringLiteral("x"), &failure);
    EXPECT_EQ(failure, QString::fromLatin1(MediaMetaSearcher::kNoProvider));
}

TEST(OnlineMetaSearcher, ProviderTextsAreCleanedAndArtworkMustBeAWebAddress)
{
    const struct
    {
        const char *artwork;
        const char *kept; // empty: refused
    } artworks[] = {
        {"https://img.example/cover.png", "https://img.example/cover.png"},
        {"http://img.example/a b.jpg", ""},
        {"file:///etc/passwd", ""},
        {"/home/someone/Pictures/own.png", ""},
        {"javascript:alert(1)", ""},
    };
    for (const auto &c : artworks) {
        SCOPED_TRACE(c.artwork);
        // The title carries outer blanks, a control character between the words and a
        // right-to-left override (U+202E) at the end. The hd value of 7 is larger than the 2
        // expected back.
        QJsonObject entry {{QStringLiteral("id"), QStringLiteral("m1")},
                           {QStringLiteral("title"), QStringLiteral("  Bad\x01Name\u202e  ")},
                           {QStringLiteral("artwork"), QString::fromLatin1(c.artwork)},
                           {QStringLiteral("hd"), 7}};
        const MediaMetaDataPtr meta = OnlineMetaSearcher::entryToMetaData(entry, QStringLiteral("movie"));
        const auto &movie = dynamic_cast<const VideoMediaMetaData &>(*meta);
        // Refused artwork leaves the banner empty, while the rest of the entry is still converted.
        // The row with a space in its path shows that an http scheme alone is not enough.
        EXPECT_EQ(movie.banner, QString::fromLatin1(c.kept));
        // The control character becomes a space, so "Bad" and "Name" do not run together; the
        // override and the outer blanks disappear.
        EXPECT_EQ(movie.title, QStringLiteral("Bad Name"));
        EXPECT_EQ(movie.hdVideo, 2);
    }
}
