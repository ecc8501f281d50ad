// Download requests that reach the main window as addresses: the "drelvo://" grammar, playlists,
// plain addresses and the address clean-up, without a window.

#include "MainWindowURLHandler.h"

#include "IM_Logger.h"
#include "NSDataAdditions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

using namespace Qt::StringLiterals;

using Kind = MainWindowURLHandler::Outcome::Kind;

namespace {

// Builds an address event the way a sender would: the text as UTF-8, then Base64 after the scheme.
QString request(const QString &decoded)
{
    return u"drelvo://"_s + NSDataAdditions::base64Encoding(decoded.toUtf8());
}

// Takes raw bytes, so a test can send sequences that are not valid UTF-8. Going through QString
// could not produce them, because its UTF-8 output is well formed.
QString request(const QByteArray &bytes)
{
    return u"drelvo://"_s + NSDataAdditions::base64Encoding(bytes);
}

// The quotes keep an empty address apart from no address in a failure message, a difference
// several cases depend on.
std::string show(const std::optional<QString> &text)
{
    return text ? '"' + text->toStdString() + '"' : std::string("(none)");
}

// One event with its expected outcome. url and params are compared only when kind is Download; in
// the other rows they are fillers.
struct EventCase
{
    const char *what;
    QString event;
    Kind kind;
    std::optional<QString> url;
    QVariantMap params;
};

} // namespace

TEST(MainWindowURLHandler, AddressEventsGiveTheirDownloadTask)
{
    const QString page = u"https://video.test/watch?v=1"_s;
    const QString sep = u"-ZQ-GUES-"_s;
    const std::optional<QString> none;
    // The number 18446744073709552336 is 2^64 + 720. Arithmetic that wrapped at 64 bits would turn
    // it into a believable 720, so the row proves that the value is clamped to INT_MAX instead. In
    // the padding row, mid(9) cuts off the nine characters of the scheme, which puts one "=" in
    // front of otherwise good Base64. The capital-letter scheme row is a Download without an
    // address: it takes the plain address path, where its text is not accepted as a web address.
    const EventCase cases[] = {
        {"audio only",
         request(u"pageUrl="_s + page + sep + u"resolution=MP3"_s),
         Kind::Download,
         page,
         {{u"Contents"_s, 4}}},
        {"a resolution is a quality",
         request(u"pageUrl="_s + page + sep + u"resolution=720"_s),
         Kind::Download,
         page,
         {{u"Quality"_s, 720}}},
        {"letters only give quality 0",
         request(u"pageUrl="_s + page + sep + u"resolution=best"_s),
         Kind::Download,
         page,
         {{u"Quality"_s, 0}}},
        {"lower-case mp3 is a quality",
         request(u"pageUrl="_s + page + sep + u"resolution=mp3"_s),
         Kind::Download,
         page,
         {{u"Quality"_s, 0}}},
        {"leading digits count",
         request(u"pageUrl="_s + page + sep + u"resolution= 1080p"_s),
         Kind::Download,
         page,
         {{u"Quality"_s, 1080}}},
        {"a huge resolution is held to int",
         request(u"pageUrl="_s + page + sep + u"resolution=99999999999999999999"_s),
         Kind::Download,
         page,
         {{u"Quality"_s, INT_MAX}}},
        {"a resolution past 64 bits is held to int too",
         request(u"pageUrl="_s + page + sep + u"resolution=18446744073709552336"_s),
         Kind::Download,
         page,
         {{u"Quality"_s, INT_MAX}}},
        {"a negative resolution is held to int",
         request(u"pageUrl="_s + page + sep + u"resolution=-3000000000"_s),
         Kind::Download,
         page,
         {{u"Quality"_s, INT_MIN}}},
        {"cookies split at the first equals sign",
         request(u"pageUrl="_s + page + sep + u"cookies=sid=a=b; lang=en"_s + sep + u"title=Clip"_s),
         Kind::Download,
         page,
         {{u"Cookies"_s, u"sid=a=b; lang=en"_s}}},
        {"null cookies stay as they are",
         request(u"pageUrl="_s + page + sep + u"cookies=null"_s),
         Kind::Download,
         page,
         {{u"Cookies"_s, u"null"_s}}},
        {"empty cookies are still cookies",
         request(u"cookies="_s + sep + u"pageUrl="_s + page),
         Kind::Download,
         page,
         {{u"Cookies"_s, u""_s}}},
        {"a later field replaces an earlier one",
         request(u"pageUrl=https://old.test/x"_s + sep + u"resolution=360"_s + sep + u"pageUrl="_s + page + sep
                 + u"resolution=MP3"_s),
         Kind::Download,
         page,
         {{u"Contents"_s, 4}}},
        {"a field without equals is skipped",
         request(u"junk"_s + sep + u"pageUrl="_s + page + sep + u"noise"_s),
         Kind::Download,
         page,
         {}},
        {"www address gets http",
         request(u"pageUrl=www.video.test/a"_s),
         Kind::Download,
         u"http://www.video.test/a"_s,
         {}},
        {"another scheme is passed on as no address",
         request(u"pageUrl=ftp://video.test/a"_s + sep + u"resolution=480"_s),
         Kind::Download,
         none,
         {{u"Quality"_s, 480}}},
        {"common escapes in the address are replaced",
         request(u"pageUrl=https://video.test/a%20b%3Fc"_s),
         Kind::Download,
         u"https://video.test/a b?c"_s,
         {}},
        {"text before the scheme is ignored", u"open "_s + request(u"pageUrl="_s + page), Kind::Download, page, {}},
        {"no page", request(u"title=Clip"_s + sep + u"resolution=720"_s), Kind::NotARequest, none, {}},
        {"page of 8 characters", request(u"pageUrl=http://a"_s), Kind::NotARequest, none, {}},
        {"empty page", request(u"pageUrl="_s), Kind::NotARequest, none, {}},
        {"nothing after the scheme", u"drelvo://"_s, Kind::NotARequest, none, {}},
        {"not Base64 at all", u"drelvo://!!!???"_s, Kind::NotARequest, none, {}},
        {"one Base64 character", u"drelvo://Q"_s, Kind::NotARequest, none, {}},
        {"decoding ends at the first padding",
         u"drelvo://="_s + request(u"pageUrl="_s + page).mid(9),
         Kind::NotARequest,
         none,
         {}},
        {"bytes that are not UTF-8",
         request(QByteArray("pageUrl=https://video.test/\xff\xfe")),
         Kind::NotARequest,
         none,
         {}},
        {"truncated UTF-8 sequence",
         request(QByteArray("pageUrl=https://video.test/\xe2\x82")),
         Kind::NotARequest,
         none,
         {}},
        {"plain address", page, Kind::Download, page, {}},
        {"plain www address", u"www.video.test/a"_s, Kind::Download, u"http://www.video.test/a"_s, {}},
        {"plain short text", u"abc"_s, Kind::NotARequest, none, {}},
        {"empty event", QString(), Kind::NotARequest, none, {}},
        {"scheme in capitals is a plain address", u"DRELVO://abcdef"_s, Kind::Download, none, {}},
    };
    for (const EventCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A new handler for each case, because a handler remembers the plain addresses it took and
        // when. With a shared one, all events at time 100.0 could affect each other.
        MainWindowURLHandler handler;
        const auto outcome = handler.handleGetURLEvent(c.event, 100.0);
        EXPECT_EQ(outcome.kind, c.kind);
        if (c.kind != Kind::Download)
            continue;
        // Compares optionals, so an absent address and an empty one are different results.
        EXPECT_EQ(outcome.task.url, c.url) << show(outcome.task.url);
        // The whole map is compared, so an extra entry fails as well. In the cookies row the title
        // field is sent but must not turn up among the parameters.
        EXPECT_EQ(outcome.task.params, c.params);
    }
}

TEST(MainWindowURLHandler, PlaylistRequestsGiveTheirItems)
{
    const QString head = u"pageUrl=https://video.test/list"_s;
    const QString item = u"-ZQ-ITEM-"_s;
    const QString sep = u"-ZQ-GUES-"_s;
    // The marker comes first, then the list's own page, then the items. The second item has its
    // title before its page, so field order inside an item must not matter. The third has the
    // title "null" and no duration, which gives an empty title and 0. The text ends with an item
    // separator on purpose, to leave an empty last piece.
    const QString text = u"resolution=PlayList-ZQ-GUES-"_s + head + item + u"pageUrl=https://video.test/1"_s + sep
        + u"title=%20two%20words%20"_s + sep + u"duration=1:02:03"_s + item + u"title=  \n Caf%C3%A9 \t"_s + sep
        + u"pageUrl=https://video.test/2"_s + sep + u"duration=45"_s + item + u"pageUrl=https://video.test/3"_s + sep
        + u"title=null"_s + item;

    MainWindowURLHandler handler;
    const auto outcome = handler.handleGetURLEvent(request(text), 0.0);
    // The playlist fields below mean something only for this kind, so the test stops if it is
    // another one.
    ASSERT_EQ(outcome.kind, Kind::DownloadAll);
    EXPECT_EQ(outcome.playlistTask.from, u"https://video.test/list"_s);
    EXPECT_EQ(outcome.playlistTask.params, (QVariantMap {{u"Contents"_s, 16}}));

    struct Expected
    {
        QString title;
        // Whole seconds: 1:02:03 is 1 * 3600 + 2 * 60 + 3 = 3723, and a bare 45 is 45.
        qint64 duration;
        QString page;
    };
    // Blanks are trimmed before escapes are replaced; an item without a page (the empty piece
    // after the trailing separator) is left out.
    const Expected expected[] = {
        {u" two words "_s, 3723, u"https://video.test/1"_s},
        {u"Café"_s, 45, u"https://video.test/2"_s},
        {u""_s, 0, u"https://video.test/3"_s},
    };
    // Must be an assertion that stops the test, because the loop indexes the items by the expected
    // count and would run past a shorter list.
    ASSERT_EQ(outcome.playlistTask.items.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const QVariantMap &got = outcome.playlistTask.items.at(qsizetype(i));
        EXPECT_EQ(got.value(u"Title"_s).toString(), expected[i].title);
        // toLongLong() would also convert an int or a numeric string, so the stored type is
        // checked on its own before the value.
        EXPECT_EQ(got.value(u"Duration"_s).typeId(), QMetaType::LongLong);
        EXPECT_EQ(got.value(u"Duration"_s).toLongLong(), expected[i].duration);
        EXPECT_EQ(got.value(u"PageUrl"_s).toString(), expected[i].page);
    }
}

TEST(MainWindowURLHandler, PlaylistWithoutItemsIsOnePlaylistPage)
{
    struct Case
    {
        const char *what;
        QString decoded;
        // No page field gives no address, while the page "null" gives an address that is present
        // but empty.
        std::optional<QString> url;
    };
    const Case cases[] = {
        // The page goes on as written: the download engine reads the whole playlist from it.
        {"marker in capitals", u"RESOLUTION=PLAYLIST-ZQ-GUES-pageUrl=www.video.test/list"_s, u"www.video.test/list"_s},
        {"fields before the marker are ignored",
         u"pageUrl=https://other.test/x-ZQ-GUES-resolution=playlist-ZQ-GUES-"
         u"title=t-ZQ-GUES-pageUrl=https://video.test/list"_s,
         u"https://video.test/list"_s},
        {"no page", u"resolution=playlist-ZQ-GUES-title=t"_s, std::nullopt},
        {"nothing after the marker", u"resolution=playlist-ZQ-GUES-"_s, std::nullopt},
        {"null page", u"resolution=playlist-ZQ-GUES-pageUrl=null"_s, u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MainWindowURLHandler handler;
        const auto outcome = handler.handleGetURLEvent(request(c.decoded), 0.0);
        // A failure here leaves the whole test, not just this round of the loop, so the later
        // cases are not run.
        ASSERT_EQ(outcome.kind, Kind::Download);
        EXPECT_EQ(outcome.task.url, c.url) << show(outcome.task.url);
        // The same parameters in every case, even without a page: the marker alone decides them.
        EXPECT_EQ(outcome.task.params, (QVariantMap {{u"Contents"_s, 16}}));
    }
}

// The platform may deliver one address event twice: a repeat within a second of its taking is dropped.
// Different addresses are requests of their own, however close together they come (several given on
// one command line, or handed over by starts within one second).
TEST(MainWindowURLHandler, OnlyARepeatOfOneAddressWithinASecondIsDropped)
{
    // One handler for all steps, since what is tested is its memory of earlier events. The steps
    // therefore depend on each other and on their order.
    MainWindowURLHandler handler;
    const QString plain = u"https://video.test/a"_s;
    const QString other = u"https://video.test/c"_s;
    const QString third = u"https://video.test/d"_s;
    // Names yet another address, but it travels inside the scheme, and such requests take no part
    // in the repeat check.
    const QString scheme = request(u"pageUrl=https://video.test/b"_s);
    struct Step
    {
        // Seconds on the caller's clock. The times of the first address are exact in binary, so
        // 1.25 - 0.25 is exactly 1 and the step tests the border itself: a repeat after one full
        // second is taken.
        double at;
        QString event;
        Kind kind;
    };
    // A dropped repeat must not restart the second. The first address is taken at 0.25 and dropped
    // at 0.75 and 1.125. If the drop at 0.75 counted, the one at 1.25 would come only 0.5 later
    // and be dropped too, yet it is expected to be taken. The time is kept for each address: the
    // second address at 0.26 does not make the handler forget the first.
    const Step steps[] = {
        {0.25, plain, Kind::Download}, // the first is taken however early the clock reads
        {0.26, other, Kind::Download}, // another address at once: a request of its own
        {0.27, third, Kind::Download}, // and a third
        {0.75, plain, Kind::NotARequest}, // the first again within the second
        {0.8, other, Kind::NotARequest}, // the second again, though another came between
        {0.85, scheme, Kind::Download}, // the scheme is never held back
        {0.95, scheme, Kind::Download}, // not even twice
        {1.125, plain, Kind::NotARequest}, // still within the first one's second
        {1.25, plain, Kind::Download}, // a second later
        {1.26, other, Kind::Download}, // the other's second is over too
        {1.75, u"short"_s, Kind::NotARequest}, // too short: does not restart the second
        {2.0, plain, Kind::NotARequest}, // within the second of its last taking
        {2.25, plain, Kind::Download}, // a second after the last taken one
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.at);
        // The event is handed over even if an earlier step failed, so one wrong step can make
        // later ones fail as well. Read the first failure first.
        EXPECT_EQ(handler.handleGetURLEvent(step.event, step.at).kind, step.kind);
    }
}

TEST(MainWindowURLHandler, FormatMutiURLKeepsOnlyWebAddresses)
{
    const std::optional<QString> none;
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"www.video.test/a\nsecond line"_s, u"http://www.video.test/a"_s},
        {u"WWW.video.test"_s, u"http://WWW.video.test"_s},
        {u"HTTP://video.test"_s, u"HTTP://video.test"_s},
        {u"hTTpS://video.test/x"_s, u"hTTpS://video.test/x"_s},
        {u"http://"_s, u"http://"_s},
        {u"https://video.test/a%2520b%3Dc"_s, u"https://video.test/a b=c"_s},
        {u"ftp://video.test/a"_s, none},
        {u"video.test/a"_s, none},
        {u"www.a"_s, none},
        {u"www.abc"_s, none},
        {u"https:/"_s, none},
        {u""_s, none},
        {QString(), none},
        {u"\nhttps://video.test/a"_s, none},
        {u" https://video.test/a"_s, none},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        // Refused text gives no value rather than an empty string, and callers have to tell the
        // two apart.
        EXPECT_EQ(MainWindowURLHandler::formatMutiURL(text), expected);
    }
}

TEST(MainWindowURLHandler, ParseURLReplacesEscapesInTheFirstEncodingThatReadsThem)
{
    // The encoding is chosen for the whole text. "%C3%A9" is a complete UTF-8 sequence and gives
    // one letter, while "%C3" alone is cut short, so it is read as Mac OS Roman, where that byte
    // is the root sign. One malformed escape leaves all of the text alone: in "%zz%41" even the
    // good "%41" stays. A plus sign is not turned into a blank, and "%00" becomes a real null
    // character inside the string instead of ending it.
    const std::pair<QString, QString> cases[] = {
        {u"%41%42c"_s, u"ABc"_s},
        {u"Caf%C3%A9"_s, u"Café"_s},
        {u"%E2%82%AC 5"_s, u"€ 5"_s},
        {u"%e2%82%ac"_s, u"€"_s},
        {u"Caf%8E"_s, u"Café"_s}, // not UTF-8: read as Mac OS Roman
        {u"%C3"_s, u"√"_s},
        {u"100%"_s, u"100%"_s},
        {u"%4"_s, u"%4"_s},
        {u"%zz%41"_s, u"%zz%41"_s},
        {u"a+b"_s, u"a+b"_s},
        {u"%00x"_s, QString(QChar(0)) + u"x"_s},
        {u""_s, u""_s},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(MainWindowURLHandler::parseURL(text), expected);
    }
}

TEST(MainWindowURLHandler, ParseURLToDictionaryReadsNullAsEmpty)
{
    // Each kind of field once. The second "a" replaces the first and is split at its first equals
    // sign, giving "2=3". "b=null" and "c=" both give an empty value but keep their keys. "d" has
    // no equals sign and is dropped, while "=x" is kept under an empty key.
    const QVariantMap fields = MainWindowURLHandler::parseURLToDictionary(
        u"a=1-ZQ-GUES-b=null-ZQ-GUES-c=-ZQ-GUES-d-ZQ-GUES-=x-ZQ-GUES-a=2=3"_s);
    EXPECT_EQ(fields, (QVariantMap {{u"a"_s, u"2=3"_s}, {u"b"_s, u""_s}, {u"c"_s, u""_s}, {u""_s, u"x"_s}}));
    // A null text gives no fields at all, not one field with an empty name.
    EXPECT_TRUE(MainWindowURLHandler::parseURLToDictionary(QString()).isEmpty());
}

TEST(MainWindowURLHandler, DecodedRequestIsLoggedWithoutCookies)
{
    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    // The log folder is shared by the whole process, so from here until it is set back everything
    // logged lands in the temporary folder.
    IM_Logger::setLogFolder(logs.path());
    MainWindowURLHandler handler;
    // The cookies stand between two other fields, so the checks below can show that just their
    // value is cut out and the text after it is kept.
    handler.handleGetURLEvent(request(u"pageUrl=https://video.test/a-ZQ-GUES-cookies=sid=secret1-ZQ-GUES-title=t"_s),
                              0.0);
    // Set back before the next assertion that could leave the test, and before the temporary
    // folder is deleted when it goes out of scope. Otherwise the logger would go on pointing at a
    // folder that no longer exists.
    IM_Logger::setLogFolder(QString());
    // The file is read right after this, so lines still waiting to be written have to reach it
    // first.
    IM_Logger::flush();
    QFile log(logs.filePath(u"Vantiqa.log"_s));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // The field name "cookies=" stays in the log, so a reader can still see that cookies were
    // sent.
    EXPECT_TRUE(text.contains("Decode scheme:pageUrl=https://video.test/a-ZQ-GUES-cookies=")) << text.constData();
    EXPECT_TRUE(text.contains("-ZQ-GUES-title=t"));
    // The value was chosen to appear nowhere else in the request, so finding it could only mean
    // that the cookies got through.
    EXPECT_FALSE(text.contains("secret1"));
}

// What a start or a forwarded start logs of its arguments: requests without their cookies (nor the
// Base64 text that holds them), empty arguments left out, everything else as it is.
TEST(MainWindowURLHandler, ArgumentsAreLoggedWithoutCookies)
{
    // The cookies are the last field here, so their value has to be hidden up to the end of the
    // text, with no separator to stop at.
    const QString withCookies = request(u"pageUrl=https://video.test/a-ZQ-GUES-cookies=sid=secret1"_s);
    const struct
    {
        const char *what;
        QStringList arguments;
        // The exact text: arguments joined by one blank, with a request shown decoded in
        // parentheses after its scheme instead of as Base64. If the bytes are not valid UTF-8, the
        // field borders cannot be relied on, so the whole content gives way to a fixed phrase.
        QString logged;
    } cases[] = {
        {"files and options", {u"--"_s, u"/tmp/clip one.mp4"_s}, u"-- /tmp/clip one.mp4"_s},
        {"a request", {withCookies}, u"drelvo://(pageUrl=https://video.test/a-ZQ-GUES-cookies=(hidden))"_s},
        {"a request among files",
         {u"a.mp4"_s, withCookies, u"b.mp4"_s},
         u"a.mp4 drelvo://(pageUrl=https://video.test/a-ZQ-GUES-cookies=(hidden)) b.mp4"_s},
        // A forwarded message full of empty arguments would fill the log with spaces.
        {"empty arguments", {QString(), u"a.mp4"_s, QString(), QString()}, u"a.mp4"_s},
        {"a request that is not text",
         {request(QByteArray("cookies=\xff\xfe secret1"))},
         u"drelvo://(unreadable request)"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString logged = MainWindowURLHandler::argumentsForLog(c.arguments);
        EXPECT_EQ(logged, c.logged);
        // Checked apart from the exact text, so that changing the log format together with the
        // expected strings still cannot let the cookie value in.
        EXPECT_FALSE(logged.contains(u"secret1"_s));
    }
}
