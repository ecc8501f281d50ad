// The downloader's logic without windows: address clean-up, row texts, the media options choice and
// the analysis cache.

#include "DownloadURLText.h"
#include "DownloadingTexts.h"
#include "FetchError.h"
#include "HumanReadable.h"
#include "MediaOptionsModel.h"
#include "PropertyList.h"
#include "VideoInfosCache.h"
#include "ZQMediaDownloadTask.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(DownloadURLText, PastedTextsBecomeAddressesOrNothing)
{
    struct Case
    {
        QString text;
        std::optional<QString> url;
    };
    const Case cases[] = {
        {u"www.example.org/v"_s, u"http://www.example.org/v"_s},
        {u"https://a.org/1\nhttps://a.org/2"_s, u"https://a.org/1"_s}, // the first line only
        {u"HTTPS://A.ORG/x"_s, u"HTTPS://A.ORG/x"_s},
        {u"ftp://a.org/x"_s, std::nullopt},
        {u"ww"_s, std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.text));
        EXPECT_EQ(DownloadURLText::formatMutiURL(c.text), c.url);
    }
}

// A percent sign stays only when two hex digits follow: %20 is kept, but the sign in %zz and the
// one ending 100% each become %25. Other characters go through their UTF-8 bytes, so ü turns into
// the two escapes %C3%BC, while ?, &, = and # keep their meaning in the address.
TEST(DownloadURLText, EscapingKeepsValidEscapesAndReservedCharacters)
{
    struct Case
    {
        QString in, out;
    };
    const Case cases[] = {
        {u"https://a.org/a%20b"_s, u"https://a.org/a%20b"_s}, // never escaped twice
        {u"https://a.org/a b"_s, u"https://a.org/a%20b"_s},
        {u"https://a.org/ü?q=1&r=2#frag"_s, u"https://a.org/%C3%BC?q=1&r=2#frag"_s},
        {u"https://a.org/100%"_s, u"https://a.org/100%25"_s},
        {u"https://a.org/%zz"_s, u"https://a.org/%25zz"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DownloadURLText::escapeURL(c.in), c.out) << qPrintable(c.in);
}

// This check only answers yes or no and leaves the text as it is. Spaces therefore matter at the
// front, where they hide the scheme, but not at the end.
TEST(DownloadURLText, PasteDialogRule)
{
    struct Case
    {
        QString text;
        bool accepted;
    };
    const Case cases[] = {
        {u"www.a.org"_s, true}, // 9 characters
        {u"www.a.or"_s, false}, // 8
        {u"HTTPS://a.org"_s, true},     {u"ftp://a.org/x"_s, false}, {u" http://a.org"_s, false}, // nothing is trimmed
        {u"http://a.org/v   "_s, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DownloadURLText::isAcceptedPasteText(c.text), c.accepted) << qPrintable(c.text);
}

TEST(DownloadingTexts, SizesSpeedAndRemainingTime)
{
    // 3,000,000 of 10,000,000 bytes leaves 7,000,000, which at 700,000 a second takes 10 seconds.
    // The expected texts are built with HumanReadable, so this test fixes how the parts are joined
    // and not how a single number is written.
    ZQMediaDownloadTask task;
    task.setSizes(3000000, 10000000);
    EXPECT_EQ(DownloadingTexts::remainTimeWithSpeed(task, 700000), HumanReadable::stringWithSeconds(10));
    const QString sizes
        = HumanReadable::stringWithFilesize(3000000) + u" of "_s + HumanReadable::stringWithFilesize(10000000);
    EXPECT_EQ(DownloadingTexts::downloadedSizeOfMediaSize(task), sizes);
    EXPECT_EQ(DownloadingTexts::downloadingText(task, 700000),
              sizes + u" - "_s + HumanReadable::stringWithSpeed(700000) + u", "_s + HumanReadable::stringWithSeconds(10)
                  + u" remaining"_s);
    // No remaining time at speed 0, or when all is done.
    EXPECT_EQ(DownloadingTexts::downloadingText(task, 0), sizes + u" - "_s + HumanReadable::stringWithSpeed(0));
    task.setSizes(10000000, 10000000);
    EXPECT_EQ(DownloadingTexts::remainTimeWithSpeed(task, 700000), QString());
    EXPECT_DOUBLE_EQ(DownloadingTexts::share(task), 100.0);
    // A total of 0 means there is nothing to divide by; the share has to come out as 0 and not as
    // infinity or NaN.
    task.setSizes(5, 0);
    EXPECT_DOUBLE_EQ(DownloadingTexts::share(task), 0.0);
    // Values never count as places.
    EXPECT_EQ(DownloadingTexts::fill(u"%@ - %@"_s, {u"a%@"_s, u"b"_s}), u"a%@ - b"_s);
}

// A failed row says why in the user's words only: the downloader's own text (and its request to
// report issues or update itself) is for the log. A click on "record it" says where the failure is.
TEST(DownloadingTexts, AFailedRowSaysWhyInTheUsersWordsAndWhereItWasRecorded)
{
    FetchError error;
    error.message = u"[generic] None: Unable to download webpage: HTTP Error 404: File not found; please report "
                    u"this issue on https://github.com/yt-dlp/yt-dlp/issues"_s;
    error.details = u"yt-dlp 2023.03.04\n/usr/bin/yt-dlp"_s;
    // Only the reason changes between the two checks, while message and details stay the same, so
    // the tooltip's sentence must be picked by the reason. Comparing the whole text also proves
    // that nothing of the 404 message slips in.
    error.reason = FetchError::Reason::NotFound;
    EXPECT_EQ(DownloadingTexts::failureToolTip(error), u"The page was not found."_s);
    // A failure of no known kind gets a plain sentence, never the program's text.
    error.reason = FetchError::Reason::Other;
    EXPECT_EQ(DownloadingTexts::failureToolTip(error), u"The video on this page could not be downloaded."_s);

    // The checks below look for parts only: the address, both paths and the word Feedback must
    // appear, and the rest of the wording is free to change.
    const QString told = DownloadingTexts::failureRecordMessage(u"https://example.org/v"_s, u"/home/u/Failed.plist"_s,
                                                                u"/home/u/logs/7-core.log"_s);
    EXPECT_TRUE(told.contains(u"https://example.org/v"_s)) << qPrintable(told);
    EXPECT_TRUE(told.contains(u"/home/u/Failed.plist"_s)) << qPrintable(told);
    EXPECT_TRUE(told.contains(u"/home/u/logs/7-core.log"_s)) << qPrintable(told);
    EXPECT_TRUE(told.contains(u"Feedback"_s)) << qPrintable(told);
}

// Addresses the downloader does not take are refused with a reason in the user's words.
TEST(DownloadURLText, RefusedAddressesSayWhy)
{
    struct Case
    {
        QString url;
        QString reason; // a part of it; empty when the address is taken
    };
    const Case cases[] = {
        {u"https://example.org/watch?v=1"_s, {}},
        {u"http://example.org/a\"b\""_s, u"characters"_s},
        {u"https://example.org/$(id -u)"_s, u"characters"_s},
        {u"ftp://example.org/v"_s, u"http or https"_s},
        {u"file:///etc/passwd"_s, u"http or https"_s},
        {u"https:///nohost"_s, u"web site"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const QString reason = DownloadURLText::refusalReason(c.url);
        // An empty reason means the address is taken. If a bad address were taken by mistake, its
        // empty reason would fail the contains check in the other branch.
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(reason.isEmpty()) << qPrintable(reason);
        } else {
            EXPECT_TRUE(reason.contains(c.reason)) << qPrintable(reason);
            const QString message = DownloadURLText::refusalMessage(c.url);
            EXPECT_TRUE(message.contains(c.url)) << qPrintable(message);
            // The message has to carry the very text refusalReason gives, so the two cannot drift
            // apart.
            EXPECT_TRUE(message.contains(reason)) << qPrintable(message);
        }
    }
}

namespace {

// Builds a sniffing result from pairs of quality and file size, kept in the order given. Only
// quality 480 is webm and the others are mp4, so a test can tell from the format which candidate a
// row stands for.
ZQMediaSniffingResult resultWith(const QList<QPair<int, qint64>> &candidates, qint64 duration)
{
    ZQMediaSniffingResult result;
    result.mediaTitle = u"T"_s;
    result.duration = duration;
    for (const auto &[quality, size] : candidates) {
        ZQCandidateMedia media;
        media.mediaQuality = quint32(quality);
        media.fileSize = size;
        media.mediaFormat = ZQMediaSniffingResult::fourCCForExtension(quality == 480 ? u"webm"_s : u"mp4"_s);
        result.candidateMedias.append(media);
    }
    return result;
}

} // namespace

TEST(MediaOptionsModel, ResolutionsAndTheDefaultRow)
{
    MediaOptionsModel model;
    // Five candidates go in with the lowest first; four rows come out with the highest first, as
    // 144 gets no row. The row numbers used below count in that sorted list, so row 1 is 720 and
    // row 2 is 480.
    model.setResult(resultWith({{144, 1}, {240, 1}, {480, 1}, {720, 1}, {1080, 1}}, 60));
    EXPECT_EQ(model.resolutionArray(), (QStringList {u"1080"_s, u"720"_s, u"480"_s, u"240"_s}));
    EXPECT_EQ(model.select720PResolution(), 1);
    EXPECT_EQ(model.videoResolution(false, 2, -1), 480);
    EXPECT_EQ(model.videoFormat(false, 2), u"webm"_s);
    EXPECT_EQ(MediaOptionsModel::formatColumnText(u"webm"_s), u"WEBM"_s);
    EXPECT_EQ(MediaOptionsModel::formatColumnText(u"mp4v"_s), u"MP4"_s);

    // Setting a new result on the same model replaces the rows of the earlier one.
    model.setResult(resultWith({{1080, 1}, {360, 1}}, 60));
    EXPECT_EQ(model.select720PResolution(), 0); // as near as 360, and first

    // An unknown size with an unknown length (a plain page's <video>) still gives its row, of
    // unknown size; choosing it asks for the video, not the audio.
    model.setResult(resultWith({{720, 0}}, 0));
    EXPECT_EQ(model.resolutionArray(), QStringList {u"720"_s});
    // A size of 0 stands for unknown. With the length also 0 there is nothing to estimate from,
    // unlike the 600 seconds used in the next test.
    EXPECT_EQ(model.mediaSizeWithQuality(720), 0);
    EXPECT_EQ(model.videoResolution(false, 0, -1), 720);
    EXPECT_EQ(model.videoFormat(false, 0), u"mp4"_s);
    // Nothing chosen answers 0, audio -1.
    EXPECT_EQ(model.videoResolution(false, -1, -1), 0);
    // The last argument is the audio row. The answers 0 and -1 must stay distinct, since 0 means
    // nothing was chosen and -1 means audio.
    EXPECT_EQ(model.videoResolution(false, -1, 0), -1);
    EXPECT_EQ(model.videoFormat(false, -1), u"mp3"_s);
    // The defaults box wins over any choice.
    EXPECT_EQ(model.videoResolution(true, -1, 0), 720);
    EXPECT_EQ(model.videoFormat(true, -1), u"mp4"_s);
    // This result offers no subtitles at all, yet the defaults still answer en and ignore the
    // language named.
    EXPECT_EQ(model.subtitleCode(true, true, u"French"_s), u"en"_s);
}

TEST(MediaOptionsModel, SizesAudioAndSubtitles)
{
    MediaOptionsModel model;
    ZQMediaSniffingResult result = resultWith({{720, 0}}, 600);
    result.candidateSubtitles = {u"fr"_s, u"de"_s};
    model.setResult(result);
    // Only a value above 0 is asked for, so the estimate's formula can be tuned without touching
    // this test.
    EXPECT_GT(model.mediaSizeWithQuality(720), 0); // estimated
    // 320 kilobits over 600 seconds is 320 × 600 / 8 = 24000 kilobytes, and 24000 / 1024 gives
    // 23.4.
    EXPECT_EQ(model.audioSizeText(320), u"23.4MB"_s);
    EXPECT_EQ(model.subtitleCode(false, true, u"German"_s), u"de"_s);
    EXPECT_EQ(model.subtitleCode(false, false, u"German"_s), u"en"_s); // box off
    // A language that matches no subtitle falls back to en, even though only fr and de are on
    // offer.
    EXPECT_EQ(model.subtitleCode(false, true, u"Klingon"_s), u"en"_s);
}

// Six codes give four rows: xx-yy has no known language and the second en is a duplicate. A region
// or script is added in brackets, whether the code is written with a hyphen or an underscore. The
// index beside each title points into candidateSubtitles.
TEST(MediaOptionsModel, SubtitleRowsOfOneLanguageAreToldApart)
{
    MediaOptionsModel model;
    ZQMediaSniffingResult result = resultWith({{720, 0}}, 600);
    result.candidateSubtitles = {u"en"_s, u"en-GB"_s, u"pt_BR"_s, u"zh-Hans"_s, u"xx-yy"_s, u"en"_s};
    model.setResult(result);
    const auto menu = model.subtitleMenu();
    QStringList titles;
    for (const auto &[title, index] : menu)
        titles << title;
    EXPECT_EQ(titles,
              (QStringList {u"English"_s, u"English (United Kingdom)"_s, u"Portuguese (Brazil)"_s,
                            u"Chinese (Simplified Han)"_s}));
    // Each row answers its own code.
    for (const auto &[title, index] : menu)
        EXPECT_EQ(model.subtitleCode(false, true, title), result.candidateSubtitles.at(index)) << title.toStdString();
    // The lookup has to match the whole title; stopping at the language would return the plain en
    // that comes first.
    EXPECT_EQ(model.subtitleCode(false, true, u"English (United Kingdom)"_s), u"en-GB"_s);
}

// The steps share one cache file and build on each other, so their order matters. The address must
// not be in the cache when the test starts. The two results differ in quality, 720 against 1080,
// which shows whose data is stored.
TEST(VideoInfosCache, AnEntryIsWrittenOnceAndDamageIsIgnored)
{
    ZQMediaSniffingResult first = resultWith({{720, 5}}, 10);
    ZQMediaSniffingResult second = resultWith({{1080, 5}}, 10);
    const QString url = u"https://www.youtube.com/watch?v=1"_s;
    EXPECT_FALSE(VideoInfosCache::read(url));
    EXPECT_TRUE(VideoInfosCache::write(url, first));
    EXPECT_FALSE(VideoInfosCache::write(url, second));
    const auto back = VideoInfosCache::read(url);
    ASSERT_TRUE(back);
    // value(0) gives a default entry when the list is empty, so a lost candidate fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(back->candidateMedias.value(0).mediaQuality, 720u);
    // A property-list dictionary from address to data.
    const PlistResult file = PropertyList::read(VideoInfosCache::filePath());
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.value.toMap().value(url).typeId(), QMetaType::QByteArray);

    QVariantMap damaged = file.value.toMap();
    // Two kinds of damage are added: bytes of the right type that do not decode, and a value of
    // the wrong type. The good entry stays beside them to show that one bad entry does not spoil
    // its neighbours.
    damaged.insert(u"https://a.org/x"_s, QByteArray("garbage"));
    damaged.insert(u"https://a.org/y"_s, u"not data"_s);
    ASSERT_TRUE(PropertyList::write(VideoInfosCache::filePath(), damaged));
    EXPECT_FALSE(VideoInfosCache::read(u"https://a.org/x"_s));
    EXPECT_FALSE(VideoInfosCache::read(u"https://a.org/y"_s));
    EXPECT_TRUE(VideoInfosCache::read(url));
    // An unreadable file counts as empty, and is replaced whole by the next write.
    QFile broken(VideoInfosCache::filePath());
    // Opening with WriteOnly alone truncates the file, so the earlier entries are gone and only
    // the broken start of a property list remains.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<plist");
    // Closing flushes the text to disk before the cache opens the same file.
    broken.close();
    // This address was refused a second write earlier; it is accepted now because the unreadable
    // file holds no entry for it.
    EXPECT_TRUE(VideoInfosCache::write(url, second));
    EXPECT_EQ(VideoInfosCache::read(url)->candidateMedias.value(0).mediaQuality, 1080u);
}
