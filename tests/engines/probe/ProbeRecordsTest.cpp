/*
 * Checks the layers behind a probed media file from the bottom up: bounded wide-string fields, the
 * fixed-capacity MediaInfo, code and time text, trim sections, and IM_MediaItem on top of them.
 * Tests that need a real item get it from probedMkv(), which probes a generated Matroska file; the
 * others build their values in place. One rule recurs: a setter given text or an index that does
 * not fit returns false and leaves the old value alone. Selections are made by list position on
 * the item but stored as stream IDs in its MediaInfo, and the tests compare both sides. The
 * multi-track predicate is static, so the test that installs it must also remove it.
 */
#include "FourCC.h"
#include "IM_MediaItem.h"
#include "MediaProbe.h"
#include "ProbeTestMedia.h"
#include "TempHome.h"
#include "TimeString.h"
#include "WideString.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

// ---------------------------------------------------------------------------------------------------
// Wide strings of the fixed-layout records.

TEST(WideString, BoundedWritesRefuseWhatDoesNotFit)
{
    char32_t field[5];
    // Filling the field with non-zero bytes first means the zero found in field[4] must have been
    // written by the call.
    std::memset(field, 0x7f, sizeof(field));
    ASSERT_TRUE(StringToWChar(QStringLiteral("abcd"), field)); // four characters and the terminator
    EXPECT_EQ(WCharToString(field), QStringLiteral("abcd"));
    EXPECT_EQ(field[4], 0u);

    struct Refused
    {
        const char *why;
        QString text;
    };
    // The zero has to be joined in as a QChar. Stored in a field, it would end the text early, and
    // "a" would come back instead of the whole string.
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const QList<Refused> refused = {
        {"one too long", QStringLiteral("abcde")},
        {"zero inside", nul},
        {"lone surrogate", QString(QChar(0xd800))},
    };
    // The field still holds "abcd" from the successful write, so a refusal that had already copied
    // some characters would show up here.
    for (const auto &r : refused) {
        EXPECT_FALSE(StringToWChar(r.text, field)) << r.why;
        EXPECT_EQ(WCharToString(field), QStringLiteral("abcd")) << r.why << ": the field is unchanged";
    }

    // Characters outside the BMP take one unit each; a shorter text clears the rest of the field.
    const QString clef = QString::fromUcs4(U"\U0001D11Ex\U0001F600y");
    // The text is six UTF-16 units but four code points, so it fits beside the terminator only if
    // code points are counted.
    ASSERT_TRUE(StringToWChar(clef, field));
    EXPECT_EQ(field[0], char32_t(0x1D11E));
    EXPECT_EQ(WCharToString(field), clef);
    ASSERT_TRUE(StringToWChar(QStringLiteral("z"), field));
    EXPECT_EQ(field[1], 0u);
    // Unit 3 held 'y' a moment ago. A write that stopped after the terminator in unit 1 would
    // leave it there.
    EXPECT_EQ(field[3], 0u);

    // A field without a terminator is read to its end, never past it.
    char32_t full[3] = {U'x', U'y', U'z'};
    EXPECT_EQ(WCharToString(full), QStringLiteral("xyz"));
}

// ---------------------------------------------------------------------------------------------------
// The probe record keeps its capacities.

TEST(MediaInfo, CapacitiesAreEnforced)
{
    MediaInfo info;
    for (int i = 0; i < MediaInfo::kMaxAudioStreams; ++i)
        ASSERT_TRUE(info.appendAudioStream({i, QStringLiteral("eng"), false}));
    EXPECT_FALSE(info.appendAudioStream({99, QStringLiteral("eng"), false}));
    // The refused append must not have moved the count, and the count cannot be raised past the
    // capacity directly either.
    EXPECT_EQ(info.audioStreamCount(), MediaInfo::kMaxAudioStreams);
    EXPECT_FALSE(info.setAudioStreamCount(MediaInfo::kMaxAudioStreams + 1));

    for (int i = 0; i < MediaInfo::kMaxSubtitleStreams; ++i)
        ASSERT_TRUE(info.appendSubtitleStream({0, i, 0, QString(), false}));
    EXPECT_FALSE(info.appendSubtitleStream({0, 60, 0, QString(), false}));
    // The loop ran kMaxSubtitleStreams times, so the literal 60 also pins the value of that
    // constant.
    EXPECT_EQ(info.subtitleStreamCount(), 60);

    // Ten slots, indexes 0 to 9. A path can be put in the last slot before the count is raised to
    // cover it.
    EXPECT_TRUE(info.setExternalSubtitlePath(9, QStringLiteral("/x/9.srt")));
    EXPECT_FALSE(info.setExternalSubtitlePath(10, QStringLiteral("/x/10.srt")));
    EXPECT_FALSE(info.setExternalSubtitlePath(-1, QStringLiteral("/x/-1.srt")));
    EXPECT_TRUE(info.setExternalSubtitleCount(10));
    EXPECT_FALSE(info.setExternalSubtitleCount(11));
    EXPECT_EQ(info.externalSubtitleCount(), 10);

    // Languages: 9 characters fit, 10 do not (the caller cuts them to 8).
    EXPECT_TRUE(info.setSubtitleStreamLanguage(0, QStringLiteral("123456789")));
    EXPECT_FALSE(info.setSubtitleStreamLanguage(0, QStringLiteral("1234567890")));
    EXPECT_EQ(info.subtitleStream(0).language, QStringLiteral("123456789"));
    EXPECT_FALSE(info.setAudioStreamSelected(MediaInfo::kMaxAudioStreams, true));
    EXPECT_EQ(info.audioStream(1000).streamId, -1) << "reading out of range gives an empty entry";

    // Paths: 1023 characters fit, 1024 do not.
    const QString longest(MediaInfo::kMaxPathLength, QLatin1Char('p'));
    EXPECT_TRUE(info.setSourcePath(longest));
    EXPECT_FALSE(info.setSourcePath(longest + QLatin1Char('p')));
    EXPECT_EQ(info.sourcePath(), longest);
    // The length check also holds for a path that arrives inside a whole entry, not just through
    // the single-path setters.
    EXPECT_FALSE(info.setExternalSubtitleEntry(0, {longest + QLatin1Char('p'), 0, 0, 0, QString(), false}));
    EXPECT_FALSE(info.setReplacementAudioPath(longest + QLatin1Char('p')));
}

TEST(MediaInfo, EncodingRecordIsCopiedWholeAndCleared)
{
    MediaInfo info;
    EXPECT_FALSE(info.hasEncodeParam());
    // The address is aligned even while no record is set, as callers read the storage through a
    // tagEncodeParamEx pointer.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(info.encodeParam()) % MediaInfo::kEncodeParamAlign, 0u);
    std::vector<std::byte> record(MediaInfo::kEncodeParamSize);
    // The bytes run 1, 8, 15 and so on, modulo 256. As 7 is odd, 256 neighbouring bytes all
    // differ, so a shifted or shortened copy cannot compare equal.
    for (std::size_t i = 0; i < record.size(); ++i)
        record[i] = std::byte(i * 7 + 1);
    info.setEncodeParam(reinterpret_cast<const tagEncodeParamEx *>(record.data()));
    EXPECT_EQ(std::memcmp(info.encodeParamBytes(), record.data(), record.size()), 0);

    const MediaInfo copy = info; // a copy carries its own record
    // Null removes the record. Clearing the original after the copy was made would empty the copy
    // too if both used the same storage.
    info.setEncodeParam(nullptr);
    EXPECT_FALSE(info.hasEncodeParam());
    EXPECT_TRUE(copy.hasEncodeParam());
    EXPECT_EQ(std::memcmp(copy.encodeParamBytes(), record.data(), record.size()), 0);
}

// ---------------------------------------------------------------------------------------------------
// Helpers of the media base.

TEST(FourCC, TextAndCodeRoundTrip)
{
    // Text is turned into code, and code into back. The last two differ from a plain round trip
    // where the text is padded or refused.
    struct Case
    {
        const char *text;
        std::uint32_t code;
        const char *back;
    };
    // The first character sits in the lowest byte: 'H' 0x48, '2' 0x32, '6' 0x36, '4' 0x34 give
    // 0x34363248. Shorter text is padded with spaces (0x20 in the top byte of "AAC") and loses
    // them again on the way back; text longer than four characters gives 0.
    const Case cases[] = {
        {"H264", 0x34363248u, "H264"},
        {"AAC", 0x20434141u, "AAC"},
        {"AAC ", 0x20434141u, "AAC"},
        {"apcn", 0x6e637061u, "apcn"},
        {"", 0u, ""},
        {"TOOLONG", 0u, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StringToFourCC(QString::fromLatin1(c.text)), c.code) << c.text;
        EXPECT_EQ(FourCCToString(c.code), QString::fromLatin1(c.back)) << c.text;
    }
    EXPECT_EQ(StringToFourCC(QStringLiteral("é")), 0u);
    EXPECT_EQ(FourCCToString(0x34363200u), QString()) << "a zero lowest byte has no text";
    // Read from the lowest byte up: 0x32, 0x36, 0x34, then the zero, hence "264".
    EXPECT_EQ(FourCCToString(0x00343632u), QStringLiteral("264")) << "a zero byte ends the text";
    EXPECT_EQ(FourCCToString(0x01020304u), QString()) << "unprintable bytes have no text";
}

TEST(TimeString, HoursMinutesSeconds)
{
    // Fractions are cut, not rounded, so 59.99 stays at 59 seconds. 3725.5 is 3600 + 2 * 60 + 5.5,
    // and 360000 shows that hours may grow past two digits. Negative and NaN input count as zero.
    const struct
    {
        double seconds;
        const char *text;
    } cases[] = {{0, "00:00:00"},
                 {59.99, "00:00:59"},
                 {61, "00:01:01"},
                 {3725.5, "01:02:05"},
                 {360000, "100:00:00"},
                 {-3, "00:00:00"},
                 {std::numeric_limits<double>::quiet_NaN(), "00:00:00"}};
    for (const auto &c : cases)
        EXPECT_EQ(GetTimeString(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

// ---------------------------------------------------------------------------------------------------
// Trim sections and the item.

TEST(TrimSection, KeepsEndEqualToStartPlusLength)
{
    TrimSection s(1.5, 2.0);
    EXPECT_DOUBLE_EQ(s.end(), 3.5);
    // Moving the start keeps the length of 2, so the end follows to 4. Moving the end keeps the
    // start, so the length becomes 3 - 2 = 1.
    s.setStart(2.0);
    EXPECT_DOUBLE_EQ(s.end(), 4.0);
    s.setEnd(3.0);
    EXPECT_DOUBLE_EQ(s.length(), 1.0);
    s.setEnd(1.0); // before the start
    EXPECT_DOUBLE_EQ(s.length(), 0.0);
    s.setLength(-5);
    EXPECT_DOUBLE_EQ(s.length(), 0.0);
    // The constructor cleans its arguments as well: a negative start and an infinite length both
    // become 0.
    EXPECT_EQ(TrimSection(-1, std::numeric_limits<double>::infinity()), TrimSection(0, 0));
}

// Uses EXPECT because the ASSERT macros return without a value and do not compile in a function
// that returns one. For an empty list value(0) yields a default-constructed pointer, so callers
// assert the result before using it.
IM_MediaItemPtr probedMkv()
{
    const auto info = MediaProbe::probeFile(ProbeTestMedia::mkv());
    EXPECT_TRUE(info);
    const auto items = MediaProbe::itemsForFile(info);
    EXPECT_EQ(items.size(), 1);
    return items.value(0);
}

TEST(MediaItem, FreshItemHasNeutralEdits)
{
    const auto item = probedMkv();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->effect().volume, 100);
    EXPECT_EQ(item->effect().brightness, 0);
    EXPECT_EQ(WCharToString(item->effect().filterGuid), QString());
    // The neutral crop is the whole 320x240 frame of the generated video, not an empty rectangle.
    const tagRECT &crop = item->cropRect();
    EXPECT_EQ(crop.left, 0);
    EXPECT_EQ(crop.top, 0);
    EXPECT_EQ(crop.right, 320);
    EXPECT_EQ(crop.bottom, 240);
    EXPECT_FALSE(item->enableWatermark());
    EXPECT_FALSE(item->useExternalSubtitle());
    EXPECT_EQ(item->externalSubtitlePathIndexInArray(), -1);
    EXPECT_EQ(item->indexOfSelectedSubtitle(), -1);
    EXPECT_TRUE(item->isNoSubtitle());
    // Without trim sections the trimmed length is the full length of the item.
    EXPECT_DOUBLE_EQ(item->trimLength(), item->length());
    EXPECT_EQ(item->displayName(), QStringLiteral("probe_tracks"));
    EXPECT_EQ(item->dstTitle(), QStringLiteral("probe_tracks"));
}

TEST(MediaItem, SelectionsFollowIntoTheProbeRecord)
{
    const auto item = probedMkv();
    ASSERT_TRUE(item);
    // This refers to data held by the item, so the item has to stay alive while it is used.
    const auto &program = *item->programInfo();
    item->setIndexOfSelectedAudioStream(1);
    EXPECT_EQ(item->mediaInfo().currentAudioStreamId, program.audioStreamInfos[1].ID);
    item->setIndexOfSelectedAudioStream(7); // out of range: none
    EXPECT_EQ(item->indexOfSelectedAudioStream(), -1);
    EXPECT_EQ(item->mediaInfo().currentAudioStreamId, -1);

    // Index 1 is the second of the two subtitle tracks mkv() writes. The record receives that
    // track's ID, which need not equal its index.
    item->setIndexOfSelectedSubtitle(1);
    EXPECT_EQ(item->mediaInfo().currentSubtitleStreamId, program.subPicStreamInfos[1].ID);
    EXPECT_EQ(item->subtitleIDs().value(1), program.subPicStreamInfos[1].ID);
    EXPECT_FALSE(item->isNoSubtitle());
    item->setValue(QStringLiteral("isNoSubtitleKey"), true);
    EXPECT_TRUE(item->isNoSubtitle()) << "the stored choice wins";
    // An invalid QVariant takes the stored choice away again.
    item->setValue(QStringLiteral("isNoSubtitleKey"), QVariant());
    EXPECT_FALSE(item->value(QStringLiteral("isNoSubtitleKey")).isValid());

    // An item made from the record alone finds the same selection.
    item->setIndexOfSelectedAudioStream(1);
    const IM_MediaItem fromRecord(item->mediaInfo(), IM_MediaItem::MediaTypeFile);
    // The out-of-range call above had left no audio selected, hence the second selection. The new
    // item has no program info, so it must find index 1 again from the stream ID in the record.
    EXPECT_EQ(fromRecord.indexOfSelectedAudioStream(), 1);
    EXPECT_EQ(fromRecord.indexOfSelectedSubtitle(), 1);
    EXPECT_EQ(fromRecord.mediaPath(), item->mediaPath());
    EXPECT_DOUBLE_EQ(fromRecord.length(), item->length());
    EXPECT_EQ(fromRecord.programInfo(), nullptr);
    EXPECT_EQ(fromRecord.audioLangs(), item->audioLangs());
}

TEST(MediaItem, CopiesOwnTheirSectionsAndRecordsButShareChildren)
{
    const auto item = probedMkv();
    ASSERT_TRUE(item);
    item->addTrimSection(TrimSection::create(0.5, 1.0));
    item->addChild(IM_MediaItem::create());
    item->effect().brightness = 10;

    const auto copy = item->copy();
    copy->trimSections().first()->setLength(0.25);
    copy->effect().brightness = -10;
    // The item's one section still lasts 1 second although the copy's was cut to 0.25; a shared
    // section would give 0.25 for both.
    EXPECT_DOUBLE_EQ(item->trimLength(), 1.0);
    EXPECT_DOUBLE_EQ(copy->trimLength(), 0.25);
    EXPECT_EQ(item->effect().brightness, 10);
    // Compares pointers: both lists hold the same child object, so a change to a child is seen
    // through either item.
    EXPECT_EQ(copy->children().first(), item->children().first());

    // Byte copies of a record round-trip exactly, padding included.
    tagExternalSubtitle backup;
    std::memcpy(&backup, &item->externalSubtitle(), sizeof backup);
    ASSERT_TRUE(item->setExternalSubtitleFontName(QStringLiteral("DejaVu Sans")));
    std::memcpy(&item->externalSubtitle(), &backup, sizeof backup);
    // The font name was changed between saving and restoring. The copy was made before that, so
    // its record serves as the reference for the original bytes.
    EXPECT_EQ(std::memcmp(&item->externalSubtitle(), &copy->externalSubtitle(), sizeof backup), 0);
}

TEST(MediaItem, TrimSectionsAreSharedWithCallers)
{
    IM_MediaItem item;
    auto a = TrimSection::create(0, 1);
    auto b = TrimSection::create(2, 1);
    item.addTrimSection(a);
    item.insertTrimSection(b, 0);
    item.insertTrimSection(TrimSection::create(5, 1), 99); // clamped to the end
    EXPECT_EQ(item.trimSections().first(), b);
    // The list now reads b, a, (5, 1). The beginning is taken from the first section in list
    // order, not from the earliest start, which would be 0.
    EXPECT_DOUBLE_EQ(item.trimBegin(), 2.0);
    a->setLength(3); // a clip edits the item's own section
    // 1 for b, 3 for the lengthened a and 1 for the last section.
    EXPECT_DOUBLE_EQ(item.trimLength(), 5.0);
    EXPECT_TRUE(item.removeTrimSection(b));
    // The second call no longer finds the section, which is reported as false and is not an error.
    EXPECT_FALSE(item.removeTrimSection(b));
    item.removeAllTrimSections();
    EXPECT_DOUBLE_EQ(item.trimBegin(), 0.0);
}

TEST(MediaItem, ExternalSubtitlesAreBoundedAndListedOnce)
{
    const auto item = probedMkv();
    ASSERT_TRUE(item);
    const QString subtitle = ProbeTestMedia::srt();
    ASSERT_TRUE(item->loadExternalSubtitle(subtitle, QStringLiteral("UTF-8")));
    ASSERT_TRUE(item->loadExternalSubtitle(subtitle));
    // Loading the same file twice, with and without an encoding, adds one entry to the list.
    EXPECT_EQ(item->externalSubtitlePathArray(), QStringList {subtitle});
    EXPECT_EQ(item->externalSubtitlePath(), subtitle);
    EXPECT_EQ(item->externalSubtitlePathIndexInArray(), 0);
    EXPECT_FALSE(item->loadExternalSubtitle(QStringLiteral("/no/such.srt")));
    // The file exists here; it is the 1024-character encoding name that is refused.
    EXPECT_FALSE(item->loadExternalSubtitle(subtitle, QString(1024, QLatin1Char('e'))));

    item->setUseExternalSubtitle(true);
    // Using the external file is enough to count as having a subtitle; this test selects no
    // embedded track.
    EXPECT_FALSE(item->isNoSubtitle());
    const QString longPath(1024, QLatin1Char('p'));
    EXPECT_FALSE(item->setExternalSubtitlePath(longPath));
    EXPECT_EQ(item->externalSubtitlePath(), subtitle);
    EXPECT_FALSE(item->setWatermarkTextFontName(QString(128, QLatin1Char('f'))));
    EXPECT_TRUE(item->setWatermarkTextFontName(QString(127, QLatin1Char('f'))));
    EXPECT_TRUE(IM_MediaItem::arrayOfSupportedExternalSubtitleExtensions().contains(QStringLiteral("srt")));
}

TEST(MediaItem, MultiTrackTestComesFromTheFormatCatalogue)
{
    IM_MediaItem item;
    item.setFormatId(47);
    // With no predicate installed the answer is false, whatever the format.
    EXPECT_FALSE(item.formatSupportMultiTrack());
    IM_MediaItem::setMultiTrackFormatTest([](int formatId) { return formatId == 47; });
    EXPECT_TRUE(item.formatSupportMultiTrack());
    item.setFormatId(69);
    EXPECT_FALSE(item.formatSupportMultiTrack());
    // An empty function uninstalls the predicate, so later tests do not inherit it. A failed
    // EXPECT does not leave the test, so this line is still reached.
    IM_MediaItem::setMultiTrackFormatTest({});
}

TEST(MediaItem, DiskSpaceEstimate)
{
    MediaInfo info;
    info.overallBitrate = 800000;
    // Bits to bytes: 800000 * 10 / 8 = 1000000. A negative duration gives 0.
    EXPECT_EQ(IM_MediaItem::estimateMacOSDiskSpaceWithMediaInfo(info, 10), 1000000);
    EXPECT_EQ(IM_MediaItem::estimateMacOSDiskSpaceWithMediaInfo(info, -1), 0);
    MediaInfo unknown;
    unknown.videoIndicator = 1;
    unknown.width = 100;
    unknown.height = 100;
    unknown.frameRate = 10;
    // Without a bitrate the estimate comes from the picture: 100 * 100 * 10 is 100000 pixels per
    // second, and 10000 bytes over 8 seconds is 10000 bits per second, or 0.1 bit per pixel.
    EXPECT_EQ(IM_MediaItem::estimateMacOSDiskSpaceWithMediaInfo(unknown, 8), 10000);
}

} // namespace
