/*
 * Pins which file extensions the format predicates accept and what the format lists contain. A
 * table runs predicates on sample extensions, and a second test reads the lists themselves. The
 * two can disagree: aiff passes the iOS audio predicate but is missing from the iOS audio list,
 * and m4p does the same for Android, so neither can stand in for the other.
 */
#include "FormatSupportUtil.h"

#include <gtest/gtest.h>

#include <functional>

TEST(FormatSupportUtil, TestsLowerCaseExceptTheAudioFileTest)
{
    using Test = std::function<bool(const QString &)>;
    struct Case
    {
        const char *name;
        Test test;
        const char *extension;
        bool expected;
    };
    // Rows such as WAV, M4P, MOV and 3GP show predicates that ignore case, while isAudiofile takes
    // flac and refuses FLAC. An extension that still has its dot, such as .mp3, is refused, so a
    // caller must strip the dot first.
    const Case cases[] = {
        {"car", FormatSupportUtil::isCarAudioSupportType, "WAV", true},
        {"car", FormatSupportUtil::isCarAudioSupportType, "m4a", false},
        {"iOS audio", FormatSupportUtil::isiOSAudioSupportType, "aiff", true},
        {"iOS audio", FormatSupportUtil::isiOSAudioSupportType, "M4P", true},
        {"iOS audio", FormatSupportUtil::isiOSAudioSupportType, "flac", false},
        {"iOS video", FormatSupportUtil::isiOSVideoSupportType, "MOV", true},
        {"iOS video", FormatSupportUtil::isiOSVideoSupportType, "mkv", false},
        {"Android audio", FormatSupportUtil::isAndroidAudioSupportType, "m4p", true},
        {"Android audio", FormatSupportUtil::isAndroidAudioSupportType, "wav", false},
        {"Android video", FormatSupportUtil::isAndroidVideoSupportType, "3GP", true},
        {"Android video", FormatSupportUtil::isAndroidVideoSupportType, "mov", false},
        {"iTunes audio", FormatSupportUtil::isiTunesAudioSupportType, "mp2", true},
        {"iTunes audio", FormatSupportUtil::isiTunesAudioSupportType, "m4r", false},
        {"iTunes video", FormatSupportUtil::isiTunesVideoSupportType, "mpg", true},
        {"iTunes video", FormatSupportUtil::isiTunesVideoSupportType, "mkv", false},
        {"audio file", FormatSupportUtil::isAudiofile, "flac", true},
        {"audio file", FormatSupportUtil::isAudiofile, "FLAC", false},
        {"audio file", FormatSupportUtil::isAudiofile, "mp4", false},
        {"car", FormatSupportUtil::isCarAudioSupportType, ".mp3", false},
        {"iOS audio", FormatSupportUtil::isiOSAudioSupportType, ".mp3", false},
        {"audio file", FormatSupportUtil::isAudiofile, ".mp3", false},
        {"car", FormatSupportUtil::isCarAudioSupportType, "", false},
    };
    // EXPECT_EQ carries on after a mismatch, so one run shows all failing rows; the streamed name
    // and extension tell them apart.
    for (const Case &c : cases)
        EXPECT_EQ(c.test(QLatin1String(c.extension)), c.expected) << c.name << " " << c.extension;
}

TEST(FormatSupportUtil, GettersKeepTheirOwnShorterLists)
{
    EXPECT_EQ(FormatSupportUtil::iOSAudioSupportTypes().join(QLatin1Char(' ')),
              QStringLiteral("mp3 m4a m4b m4r aac wav aif"));
    EXPECT_FALSE(FormatSupportUtil::iOSAudioSupportTypes().contains(QStringLiteral("aiff")));
    EXPECT_FALSE(FormatSupportUtil::AndroidAudioSupportTypes().contains(QStringLiteral("m4p")));
    // The sizes pin the whole list, so adding or dropping a type means changing the number here
    // too.
    EXPECT_EQ(FormatSupportUtil::iTunesSupportTypes().size(), 12);
    EXPECT_EQ(FormatSupportUtil::convertVideoSupportTypes().size(), 26);
    EXPECT_EQ(FormatSupportUtil::convertVideoSupportTypes().last(), QStringLiteral("webm"));
    EXPECT_EQ(FormatSupportUtil::supportArtworkTypes(),
              (QStringList {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}));
    EXPECT_EQ(FormatSupportUtil::mediaInfoSupportTypes().first(), QStringLiteral("mp3"));
}
