/*
 * Exercises the Extended helpers that work on a media item: automatic encoding parameters, VR
 * modes, size estimates, output folders, format look-ups, subtitle menus and group pictures. A
 * test builds an item from a Source description and a format ID of the small catalogue installed
 * in SetUp, changes the item or its encode record, and compares what the helpers return.
 * encodeParam() gives access to the item's live record, so a write through it affects the next
 * helper call. The catalogue, parameter rules and user defaults are shared state that the base
 * fixture renews or drops around each test.
 */
#include "AppPaths.h"
#include "FormatsTestSupport.h"
#include "FourCC.h"
#include "IM_MediaItemExtended.h"
#include "ParameterRules.h"
#include "SpecialFiles.h"
#include "Subtitle.h"
#include "SubtitleIndex.h"
#include "TempHome.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

using namespace FormatsTestSupport;

namespace {

// Installs six formats that each lead the helpers into a different branch. Format 1 is the plain
// video case, 2 and 3 differ in their VR flags, 4 has its video disabled and writes PCM, 5 has an
// empty FormalTitle, and 6 has an extension of its own. Tests also ask for 77 and 99, which are
// deliberately absent, to get an item without a known format.
class MediaItemExtended : public Fixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the catalogue is then installed into the fresh
        // temporary home and defaults it provides.
        Fixture::SetUp();
        installCatalogue({
            format(1, QStringLiteral("MP4"), {{QStringLiteral("BaseEstimateBitrate"), 2500000.0}}),
            format(2, QStringLiteral("HTC Vive"),
                   {{QStringLiteral("Sub"), 301},
                    {QStringLiteral("VRSuffix"), true},
                    {QStringLiteral("VR"), true},
                    {QStringLiteral("CategoryID"), 17}}),
            format(3, QStringLiteral("Gear VR"), {{QStringLiteral("Sub"), 301}, {QStringLiteral("VRSuffix"), true}}),
            format(4, QStringLiteral("WAV"),
                   {{QStringLiteral("Sub"), 201},
                    {QStringLiteral("Ext"), QStringLiteral(".wav")},
                    {QStringLiteral("Container"), QStringLiteral("MWAV")},
                    {QStringLiteral("CategoryID"), 8},
                    {QStringLiteral("BaseEstimateBitrate"), 2500000.0},
                    {QStringLiteral("Defaults"),
                     QVariantMap {{QStringLiteral("VideoDisable"), 1},
                                  {QStringLiteral("AudioFourCC"), QStringLiteral("PCM")}}}}),
            format(5, QStringLiteral("Plain"), {{QStringLiteral("FormalTitle"), QString()}}),
            format(6, QStringLiteral("3GP"), {{QStringLiteral("Ext"), QStringLiteral(".3gp")}}),
        });
    }

    // An item converting to the format, its record filled with the format's defaults.
    IM_MediaItemPtr itemFor(int formatId, const Source &source = {}) { return makeItemWithFormat(source, formatId); }
};

} // namespace

TEST_F(MediaItemExtended, HandledAutoMaskTakesOnlyTheMaskedSourceValues)
{
    auto item = itemFor(1);
    tagEncodeParamEx &p = *item->encodeParam();
    // Seven different small values, none equal to the source's, so that a field copied from the
    // source or mixed up with a neighbour shows at once.
    p.VideoParam.VideoWidth = 11;
    p.VideoParam.VideoHeight = 12;
    p.VideoParam.VideoFramerate = 13;
    p.VideoParam.VideoBitrate = 14;
    p.AudioParam.AudioSampleRate = 15;
    p.AudioParam.AudioChnanel = 16;
    p.AudioParam.AudioBitrate = 17;

    // An empty mask must give back the record byte for byte, which is why memcmp is used and not a
    // field-by-field check.
    const tagEncodeParamEx unchanged = Extended::encParamByHandledAutoMask(*item, 0);
    EXPECT_EQ(std::memcmp(&unchanged, &p, sizeof p), 0);

    tagEncodeParamEx audioOnly = Extended::encParamByHandledAutoMask(*item, EncAutoBit::AudioBitrate);
    EXPECT_EQ(audioOnly.AudioParam.AudioBitrate, 192000);
    // Putting the old 17 back into the one field that may change lets memcmp prove that no other
    // byte of the record was touched.
    audioOnly.AudioParam.AudioBitrate = 17;
    EXPECT_EQ(std::memcmp(&audioOnly, &p, sizeof p), 0);

    const tagEncodeParamEx all = Extended::encParamByHandledAutoMask(*item, EncAutoBit::AllFields);
    EXPECT_EQ(all.VideoParam.VideoWidth, 1920);
    EXPECT_EQ(all.VideoParam.VideoHeight, 1080);
    EXPECT_DOUBLE_EQ(all.VideoParam.VideoFramerate, 25);
    EXPECT_EQ(all.VideoParam.VideoBitrate, 5000000);
    EXPECT_EQ(all.AudioParam.AudioSampleRate, 48000);
    EXPECT_EQ(all.AudioParam.AudioChnanel, 2);

    // The flags are cleared first, so the final comparison shows that switching Channels on sets
    // that bit alone.
    Extended::setEncAutoFlag(*item, 0);
    Extended::setEncParam(*item, EncAutoBit::Channels, true);
    EXPECT_TRUE(Extended::isAutomaticOfEncParam(*item, EncAutoBit::Channels));
    EXPECT_FALSE(Extended::isAutomaticOfEncParam(*item, EncAutoBit::SampleRate));
    EXPECT_EQ(Extended::encAutoFlag(*item), EncAutoBit::Channels);
}

TEST_F(MediaItemExtended, AutoAdjustFitsTheAutomaticFieldsByTheFormatsRules)
{
    // A rule set is found in two steps: the format's key leads to a rule name, and the name to the
    // set. MP4 leads to "hd", 3GP to a set that exists but is empty, and "Plain" is not listed at
    // all. Bit rates in the rules are in thousands, so the upper limit 2000 stands for 2000000 in
    // the record. The channel entry "channel > 2;2" has a condition before the semicolon and the
    // value to use after it.
    const QVariantMap rules {
        {QStringLiteral("RuleKeyOfFileFormat"),
         QVariantMap {{QStringLiteral("MP4"), QStringLiteral("hd")}, {QStringLiteral("3GP"), QStringLiteral("empty")}}},
        {QStringLiteral("Rules"),
         QVariantMap {{QStringLiteral("hd"),
                       QVariantMap {{QStringLiteral("Video"),
                                     QVariantMap {{QStringLiteral("FrameRates"), entries({"{10,30}"})},
                                                  {QStringLiteral("Resolutions"), entries({"{320,1280}*{240,720}"})},
                                                  {QStringLiteral("BitRates"), entries({"{500,2000}"})}}},
                                    {QStringLiteral("Audio"),
                                     QVariantMap {{QStringLiteral("SampleRates"), entries({"44100"})},
                                                  {QStringLiteral("Channels"), entries({"channel > 2;2", "1"})},
                                                  {QStringLiteral("BitRates"), entries({"96"})}}}}},
                      {QStringLiteral("empty"), QVariantMap()}}},
    };
    ParameterRules::installSharedForTesting(std::make_unique<ParameterRules>(rules));

    Source source;
    source.frameRate = 60;
    source.channels = 6;
    auto item = itemFor(1, source);
    // With all bits set, the source's values are taken and then fitted: 1920x1080 becomes
    // 1280x720, 60 fps becomes 30, 5000000 bit/s becomes 2000000, and 48000 Hz becomes the only
    // listed rate, 44100. Six channels meet the condition "channel > 2" and become 2.
    Extended::autoAdjustEncodeParam(*item, EncAutoBit::AllFields);
    const auto &p = *item->encodeParam();
    EXPECT_EQ(p.VideoParam.VideoWidth, 1280);
    EXPECT_EQ(p.VideoParam.VideoHeight, 720);
    EXPECT_DOUBLE_EQ(p.VideoParam.VideoFramerate, 30);
    EXPECT_EQ(p.VideoParam.VideoBitrate, 2000000);
    EXPECT_EQ(p.AudioParam.AudioSampleRate, 44100);
    EXPECT_EQ(p.AudioParam.AudioChnanel, 2);
    EXPECT_EQ(p.AudioParam.AudioBitrate, 96000);

    // Without bits nothing follows the source; a field outside the mask keeps the format's value.
    item = itemFor(1, source);
    Extended::autoAdjustEncodeParam(*item, EncAutoBit::SampleRate);
    EXPECT_EQ(item->encodeParam()->AudioParam.AudioSampleRate, 44100);
    EXPECT_EQ(item->encodeParam()->AudioParam.AudioChnanel, 2);
    EXPECT_EQ(item->encodeParam()->VideoParam.VideoWidth, 0);

    // A format without rules, or with an empty rule set, leaves the record as it was.
    for (int id : {5, 6}) {
        item = itemFor(id, source);
        // A copy by value is needed here, since encodeParam() points at the record that the next
        // call may change.
        const tagEncodeParamEx before = *item->encodeParam();
        Extended::autoAdjustEncodeParam(*item, EncAutoBit::AllFields);
        EXPECT_EQ(std::memcmp(&before, item->encodeParam(), sizeof before), 0) << id;
    }
    // Format 5 has an empty FormalTitle and still yields its title as the key; an item with an
    // unknown format yields an empty one.
    EXPECT_EQ(Extended::autoFormatRuleKey(*itemFor(5)), QStringLiteral("Plain"));
    EXPECT_EQ(Extended::autoFormatRuleKey(*itemFor(99)), QString());
}

TEST_F(MediaItemExtended, TrimmedOrEditedItemsAreNeverCopied)
{
    ParameterRules::installSharedForTesting(std::make_unique<ParameterRules>());
    auto item = itemFor(1);
    // The arguments of create are start and length. Two sections keep 0-10 s and 20-30 s of a 60 s
    // source, so the streams can't be passed through unchanged, and both copied flags have to be
    // off.
    item->addTrimSection(TrimSection::create(0, 10));
    item->addTrimSection(TrimSection::create(20, 10));
    EXPECT_TRUE(Extended::isAffectLossless(*item));
    EXPECT_FALSE(Extended::isMediaItemLossless(*item));
    EXPECT_FALSE(item->mediaInfo().videoCopied);
    EXPECT_FALSE(item->mediaInfo().audioCopied);

    item = itemFor(1);
    item->addTrimSection(TrimSection::create(0, 60));
    EXPECT_FALSE(Extended::isAffectLossless(*item)) << "one section over the whole length is no trim";
}

TEST_F(MediaItemExtended, VRModesFollowTheTable)
{
    // The valid modes are 0 to 5: odd ones are 360 degrees, and the mode divided by two is the
    // stereo layout. Mode 5, for example, gives projection 360, layout 5 / 2 = 2 and the suffix
    // "_360_TB". The player has one number for both top-bottom modes, 5, so the mode can't be
    // recovered from it. The rows 6 and -1 are out of range and must behave like mode 0.
    struct Row
    {
        int mode, projection, layout, player;
        const char *suffix;
    } rows[] = {
        {0, 0, 0, 0, ""},    {1, 360, 0, 1, "_360"},    {2, 0, 1, 2, "_LR"}, {3, 360, 1, 2, "_360_LR"},
        {4, 0, 2, 5, "_TB"}, {5, 360, 2, 5, "_360_TB"}, {6, 0, 0, 0, ""},    {-1, 0, 0, 0, ""},
    };
    for (const Row &r : rows) {
        auto vive = itemFor(2);
        vive->setDstTitle(QStringLiteral("clip"));
        Extended::setVRMode(*vive, r.mode);
        EXPECT_EQ(vive->mediaInfo().vrProjection, r.projection) << r.mode;
        EXPECT_EQ(vive->mediaInfo().vrStereoLayout, r.layout) << r.mode;
        EXPECT_EQ(vive->vrModeForPlayer(), r.player) << r.mode;
        EXPECT_EQ(vive->encodeParam()->VideoParam.CodecParam.VRProjection, r.projection) << r.mode;
        EXPECT_EQ(vive->encodeParam()->VideoParam.CodecParam.VRStereoLayout, r.layout) << r.mode;
        // Reading the mode back gives the same number within 0 to 5, and 0 for a mode that was out
        // of range.
        EXPECT_EQ(Extended::getVRMode(*vive), r.mode >= 0 && r.mode <= 5 ? r.mode : 0);
        EXPECT_EQ(Extended::dstVRTitle(*vive), QStringLiteral("clip") + QLatin1String(r.suffix)) << r.mode;

        // Another headset keeps no VR words in the record, while the player still shows the mode.
        auto gear = itemFor(3);
        Extended::setVRMode(*gear, r.mode);
        EXPECT_EQ(gear->encodeParam()->VideoParam.CodecParam.VRProjection, 0) << r.mode;
        EXPECT_EQ(gear->encodeParam()->VideoParam.CodecParam.VRStereoLayout, 0) << r.mode;
        EXPECT_EQ(gear->vrModeForPlayer(), r.player) << r.mode;

        // Without the suffix flag the title stays as it is.
        auto plain = itemFor(1);
        plain->setDstTitle(QStringLiteral("clip"));
        Extended::setVRMode(*plain, r.mode);
        EXPECT_EQ(Extended::dstVRTitle(*plain), QStringLiteral("clip")) << r.mode;
        EXPECT_FALSE(Extended::shouldHandleVRSuffix(*plain));
    }

    // Mode 0 makes a 2D 180-degree item plain; a state taken before a change puts either kind back.
    auto half = itemFor(2);
    // chooseVRMode counts differently from setVRMode: 0 makes this item 2D 180 degrees here, while
    // setVRMode with 0 makes it plain. The ASSERT stops the test early, as the state saved next
    // would otherwise be worthless.
    Extended::chooseVRMode(*half, 0);
    ASSERT_TRUE(Extended::isVR2D180(*half));
    const Extended::VRState halfState = Extended::vrState(*half);
    Extended::setVRMode(*half, 0);
    EXPECT_FALSE(Extended::isVR2D180(*half));
    EXPECT_EQ(half->mediaInfo().vrProjection, 0);
    EXPECT_EQ(half->encodeParam()->VideoParam.CodecParam.VRProjection, 0);
    const Extended::VRState plainState = Extended::vrState(*half);
    // Mode 3 is set in between so that the restore has a 360-degree stereo state to overwrite, in
    // the item and in its record.
    Extended::setVRMode(*half, 3);
    Extended::restoreVRState(*half, halfState);
    EXPECT_TRUE(Extended::isVR2D180(*half));
    EXPECT_EQ(half->encodeParam()->VideoParam.CodecParam.VRProjection, 180);
    // Going back to the plain state must also clear the 180-degree mark, not just write the older
    // projection.
    Extended::restoreVRState(*half, plainState);
    EXPECT_FALSE(Extended::isVR2D180(*half));
    EXPECT_EQ(Extended::getVRMode(*half), 0);
}

TEST_F(MediaItemExtended, VRResolutionKeepsTheSourceRatio)
{
    auto item = itemFor(2); // 1920x1080 source
    item->encodeParam()->VideoParam.VideoWidth = 1280;
    item->encodeParam()->VideoParam.VideoHeight = 1280;
    // In a square 1280x1280 frame the width stays and the height follows the 16:9 source: 1280 * 9
    // / 16 = 720.
    Extended::specialAdjustVRResolution(*item);
    EXPECT_EQ(item->encodeParam()->VideoParam.VideoHeight, 720);

    item->encodeParam()->VideoParam.VideoWidth = 100;
    item->encodeParam()->VideoParam.VideoHeight = 1080;
    // In a frame much too narrow for its height, the width is the side that gives way: 1080 * 16 /
    // 9 = 1920.
    Extended::specialAdjustVRResolution(*item);
    EXPECT_EQ(item->encodeParam()->VideoParam.VideoWidth, 1920);

    // A source without a size: nothing to keep, nothing changes.
    Source none;
    none.video = false;
    item = itemFor(2, none);
    item->encodeParam()->VideoParam.VideoWidth = 1280;
    item->encodeParam()->VideoParam.VideoHeight = 1280;
    Extended::specialAdjustVRResolution(*item);
    EXPECT_EQ(item->encodeParam()->VideoParam.VideoHeight, 1280);
}

TEST_F(MediaItemExtended, SizeEstimates)
{
    // What a row shows is checked against the real catalogue in the format outcome tests; here the
    // samples of an uncompressed output: 60 s of 44.1 kHz 16-bit stereo.
    auto wav = itemFor(4);
    EXPECT_EQ(Extended::estimatedSize(*wav), 44100 * 2 * 2 * 60);
    wav->encodeParam()->AudioParam.AudioBitsPerSample = 24;
    EXPECT_EQ(Extended::estimatedSize(*wav), 44100 * 2 * 3 * 60);
    wav->encodeParam()->AudioDisable = 1;
    EXPECT_EQ(Extended::estimatedSize(*wav), 0);

    auto unknown = itemFor(77);
    // The rate-based estimate without a base rate.
    auto &u = *unknown->encodeParam();
    u.AudioParam.AudioBitrate = 0; // 96000 then
    // An audio rate of 0 is counted as 96000, so the result is 1096000 / 8 * 60 = 8220000 bytes.
    EXPECT_EQ(Extended::estimatedFileSizeWithBitRate(*unknown, 1000000), (1000000 + 96000) / 8 * 60);
    // In rate mode 1 the passed rate, here just 1, is ignored and the video rate comes from the
    // record. A bit rate of 1000000 with a bound of 2000000 counts as 1600000.
    u.VideoParam.VideoRateMode = 1;
    u.VideoParam.VideoBitrate = 1000000;
    u.VideoParam.VideoRateBound = 2000000;
    EXPECT_EQ(Extended::estimatedFileSizeWithBitRate(*unknown, 1), (1600000 + 96000) / 8 * 60);
    // With the video disabled only the audio share remains: 96000 / 8 * 60 = 720000 bytes.
    u.VideoDisable = 1;
    EXPECT_EQ(Extended::estimatedFileSizeWithBitRate(*unknown, 1), 96000 / 8 * 60);

    u.AudioParam.AudioBitrate = 128000;
    // The reverse calculation answers in thousands of bits per second, although the forward one
    // takes plain bits. 8460000 bytes over 60 s are 1128000 bit/s, and without 128000 for audio
    // 1000000 remain, reported as 1000. VideoDisable is still set from above and makes no
    // difference to it.
    EXPECT_EQ(Extended::estimatedBitRateWithFileSize(*unknown, 60 * 1128000 / 8), 1000);
}

TEST_F(MediaItemExtended, CompressionBoundsAndZeroLengths)
{
    const QString file = QString::fromStdString(TempHome::path()) + QStringLiteral("/source.mp4");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A real file of known length is needed because the media size is read from disk and serves as
    // the upper bound of compression.
    f.write(QByteArray(1000000, 'x'));
    f.close();

    Source source;
    source.path = file;
    auto item = itemFor(77, source);
    EXPECT_EQ(Extended::getMediaSize(*item), 1000000);
    EXPECT_EQ(Extended::maximumCompressionSize(*item), 1000000);
    const qint64 minimum = Extended::minimumCompressionSize(*item);
    // The lower bound does not depend on the height asked for, and odd values such as 0 and -5
    // must not upset it.
    for (int height : {0, 240, 720, 1080, -5})
        EXPECT_EQ(Extended::minimumCompressionSizeWithVideoHeight(*item, height), minimum) << height;

    // Trimmed to half: the bound scales (plus 1000 bytes).
    item->addTrimSection(TrimSection::create(0, 30));
    // 30 of 60 seconds are kept, so 1000000 * 30 / 60 + 1000 = 501000.
    EXPECT_EQ(Extended::maximumCompressionSize(*item), 501000);

    // An item without length: no division by zero, no garbage.
    source.length = 0;
    auto empty = itemFor(77, source);
    EXPECT_EQ(Extended::estimatedBitRateWithFileSize(*empty, 1000000), 0);
    // Without a length there is no ratio to scale by, so the bound is the whole file, without the
    // extra 1000 bytes.
    EXPECT_EQ(Extended::maximumCompressionSize(*empty), 1000000);
    EXPECT_GE(Extended::minimumCompressionSize(*empty), 0);
    EXPECT_EQ(Extended::estimatedSize(*empty), 0);

    // A zero-length trim on a long item.
    auto cut = itemFor(77, Source {});
    // The source lasts 60 s but the only section has length 0, so the kept duration, not the
    // source's, has to be guarded against division by zero.
    cut->addTrimSection(TrimSection::create(5, 0));
    EXPECT_EQ(Extended::estimatedBitRateWithFileSize(*cut, 1000), 0);
    EXPECT_EQ(Extended::estimatedSize(*cut), 0);

    EXPECT_EQ(Extended::getFileSize(file + QStringLiteral(".missing")), 0);
    // A file inside a VIDEO_TS folder is traced back to that folder; a path without one comes back
    // unchanged.
    EXPECT_EQ(Extended::getVideoTSFolder(QStringLiteral("/d/VIDEO_TS/VTS_01_1.VOB")), QStringLiteral("/d/VIDEO_TS"));
    EXPECT_EQ(Extended::getVideoTSFolder(QStringLiteral("/d/movie.vob")), QStringLiteral("/d/movie.vob"));
}

TEST_F(MediaItemExtended, DiscImagesAreSizedByTheirVideoRate)
{
    Source source;
    source.path = QStringLiteral("/discs/film.iso");
    source.videoBitrate = 8000000;
    source.length = 100;
    auto item = itemFor(1, source);
    // The size comes from rate and length, not from a file: 8000000 * 100 bits are 100000000
    // bytes, of which 0.7 are counted, giving 70000000. The audio rate takes no part.
    EXPECT_EQ(Extended::getMediaSize(*item), qint64(8000000 * 100 * 0.125 * 0.7));
}

TEST_F(MediaItemExtended, OutputFolders)
{
    auto item = itemFor(1, Source {});
    item->setDstName(QStringLiteral("clip.mp4"));
    const QString movies = AppPaths::moviesFolder();

    // No remembered folder: the default under the videos folder.
    EXPECT_EQ(Extended::outputFilePath(*item, false), movies + QStringLiteral("/Pelliqo Vantiqa/Converted/clip.mp4"));
    EXPECT_EQ(Extended::outputFilePath(*item, true), movies + QStringLiteral("/Pelliqo Vantiqa/Edited/clip.mp4"));

    auto &defaults = UserDefaults::standard();
    defaults.setObject(QStringLiteral("convertedPath"), QStringLiteral("/out/converted"));
    defaults.setObject(QStringLiteral("editedPath"), QStringLiteral("/out/edited"));
    // Converted and edited output each have a remembered folder of their own, and the second
    // argument selects between them.
    EXPECT_EQ(Extended::outputFilePath(*item, false), QStringLiteral("/out/converted/clip.mp4"));
    EXPECT_EQ(Extended::outputFilePath(*item, true), QStringLiteral("/out/edited/clip.mp4"));

    // The "same as source" settings are read as text and taken by their truth value.
    struct Case
    {
        QVariant value;
        bool same;
    } cases[] = {{1, true}, {QStringLiteral("YES"), true}, {true, true}, {0, false}, {QStringLiteral("NO"), false}};
    // Each round overwrites the same key, so the numbers, texts and booleans are judged one by
    // one. When the setting is on, it wins over the remembered folder, and the file goes next to
    // /media/source.mp4 under the item's own output name.
    for (const Case &c : cases) {
        defaults.setObject(QStringLiteral("ConvertSameAsSource"), c.value);
        EXPECT_EQ(Extended::outputFilePath(*item, false),
                  c.same ? QStringLiteral("/media/clip.mp4") : QStringLiteral("/out/converted/clip.mp4"))
            << c.value.toString().toStdString();
    }
    // Edited output obeys a separate key. The other one was left at "NO" by the last round, so it
    // can't be the cause of this result.
    defaults.setObject(QStringLiteral("ConvertEditedSameAsSource"), true);
    EXPECT_EQ(Extended::outputFilePath(*item, true), QStringLiteral("/media/clip.mp4"));
}

TEST_F(MediaItemExtended, FormatLookUps)
{
    auto item = itemFor(6);
    EXPECT_EQ(Extended::formatName(*item), QStringLiteral("3GP"));
    // The extension ".3gp" is returned without its dot and in capitals, while currentFormatName
    // gives lower case and drops spaces, as "HTC Vive" becoming "htcvive" shows.
    EXPECT_EQ(Extended::formatExt(*item), QStringLiteral("3GP"));
    EXPECT_EQ(Extended::currentFormatName(*item), QStringLiteral("3gp"));
    EXPECT_FALSE(Extended::supportVideoCompress(*item)) << "3GP is not compressed";
    EXPECT_TRUE(Extended::supportVideoCompress(*itemFor(1)));
    EXPECT_EQ(Extended::currentFormatName(*itemFor(2)), QStringLiteral("htcvive"));
    EXPECT_TRUE(Extended::currentFormatName(*itemFor(4)).isNull()) << "category 8";
    EXPECT_FALSE(Extended::supportVideoCompress(*itemFor(2))) << "not in the video category";
    Source audio;
    // The format allows compression, but a source without video has nothing to compress.
    audio.video = false;
    EXPECT_FALSE(Extended::supportVideoCompress(*itemFor(1, audio)));
    EXPECT_TRUE(Extended::formatName(*itemFor(99)).isEmpty());
}

TEST_F(MediaItemExtended, ExternalSubtitleMenu)
{
    const QString home = QString::fromStdString(TempHome::path());
    Source source;
    source.path = home + QStringLiteral("/media/film.mp4");
    auto item = itemFor(1, source);
    EXPECT_TRUE(Extended::needLoadExternalSubtitleAction(*item));
    EXPECT_EQ(Extended::generalSubtitleDescriptions(*item),
              (QStringList {QStringLiteral("No Subtitle"), QStringLiteral("Load Subtitle")}));

    // One path lies in the film's own folder and two elsewhere share a file name. The menu puts
    // the same-folder file in a group of its own, and adds the folder's name to the others so that
    // the two x.srt entries can be told apart. This test creates none of these subtitle files.
    item->setExternalSubtitlePathArray({home + QStringLiteral("/media/film.srt"), home + QStringLiteral("/a/x.srt"),
                                        home + QStringLiteral("/b/x.srt")});
    EXPECT_EQ(Extended::externalSubtitleCountInTheSameDirOfMedia(*item), 1);

    QStringList titles;
    for (const auto &e : Subtitle::appendSubtitleList(*item))
        titles << (e.separator ? QStringLiteral("-") : e.title);
    EXPECT_EQ(titles,
              (QStringList {QStringLiteral("No Subtitle"), QStringLiteral("Load Subtitle"), QStringLiteral("-"),
                            QStringLiteral("film.srt"), QStringLiteral("-"), QStringLiteral("x.srt -- a"),
                            QStringLiteral("x.srt -- b")}));

    // Menu and data indexes go back and forth over the separators.
    const int menuOfData[] = {3, 5, 6};
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(SubtitleIndex::esDataIndexToMenuIndex(d, *item), menuOfData[d]) << d;
        EXPECT_EQ(SubtitleIndex::esMenuIndexToDataIndex(menuOfData[d], *item), d) << d;
        EXPECT_EQ(Extended::subtitlePathAtIndex(*item, menuOfData[d]), item->externalSubtitlePathArray().at(d));
    }
    // Fixed entries and positions past the end have no path, and a data index of -1 stays -1 on
    // its way to the menu.
    EXPECT_TRUE(Extended::subtitlePathAtIndex(*item, 0).isNull());
    EXPECT_TRUE(Extended::subtitlePathAtIndex(*item, 40).isNull());
    EXPECT_EQ(SubtitleIndex::esDataIndexToMenuIndex(-1, *item), -1);

    // The setter takes a menu position and the item stores a data index: 6 becomes 2. Choosing "No
    // Subtitle" at position 0 stores -1.
    Extended::setIndexOfSelectedGeneralSubtitle(*item, 6);
    EXPECT_EQ(item->externalSubtitlePathIndexInArray(), 2);
    item->setUseExternalSubtitle(true);
    EXPECT_EQ(Extended::indexOfSelectedGeneralSubtitle(*item), 6);
    Extended::setIndexOfSelectedGeneralSubtitle(*item, 0);
    EXPECT_EQ(item->externalSubtitlePathIndexInArray(), -1);

    // Without a same-folder file there is no second separator.
    item->setExternalSubtitlePathArray({home + QStringLiteral("/a/x.srt")});
    // With only the first separator in the menu the offset is 3 for this file too, so the offset
    // depends on whether a same-folder group exists.
    EXPECT_EQ(SubtitleIndex::esDataIndexToMenuIndex(0, *item), 3);
    EXPECT_EQ(SubtitleIndex::esMenuIndexToDataIndex(3, *item), 0);
}

TEST_F(MediaItemExtended, EmbeddedSubtitlesAndStreamInfo)
{
    auto item = itemFor(1);
    EXPECT_EQ(Extended::sourceMediaStreamInfo(*item),
              (QVariantMap {{QStringLiteral("VideoStreamBitrate"), 5000000.0},
                            {QStringLiteral("Video Encoder Description"), QStringLiteral("H264")},
                            {QStringLiteral("AudioStreamBitrate"), 192000.0},
                            {QStringLiteral("Audio Encoder Description"), QStringLiteral("AAC")}}));
    EXPECT_TRUE(Extended::shouldEnableSubtitle(*item));
    EXPECT_EQ(Extended::indexOfSelectedGeneralAudioTrack(*item), 0);

    // An item made from a bare record knows no streams.
    IM_MediaItem bare(item->mediaInfo());
    EXPECT_TRUE(Extended::sourceMediaStreamInfo(bare).isEmpty());
}

// A group's picture file is read as a picture, never by its name as it is: a FIFO or a link to /dev/zero
// in its place (in the app's own folders, where it is set aside; or anywhere else, where it is left)
// gives no picture at once, and a picture there is shown.
TEST_F(MediaItemExtended, AGroupsPictureFileThatIsNoPictureGivesNoneAtOnce)
{
    // The counter gives every round a new file name, so that what an earlier round left or set
    // aside can't be counted in a later one.
    int index = 0;
    for (const bool own : {true, false}) {
        for (const SpecialFile kind : {SpecialFile::Fifo, SpecialFile::LinkToZero}) {
            SCOPED_TRACE(describe(kind));
            const QString folder = own ? AppPaths::temporaryFolder() : QDir::homePath() + QStringLiteral("/Pictures");
            const QString path = folder + QStringLiteral("/group-%1.png").arg(index++);
            ASSERT_TRUE(makeSpecialFile(path, kind));
            const IM_MediaItemPtr group = itemFor(1);
            // The child is what makes the item a group, whose picture is then taken from the
            // thumbnail path.
            group->addChild(itemFor(1));
            group->setThumbnailPath(path);
            // Opening a FIFO without a writer can block, and a read from /dev/zero has no end, so
            // the call runs under a time limit and a hang becomes a failure of this test.
            const bool shown = finishesWithin(std::chrono::seconds(20), describe(kind),
                                              [&] { return !Extended::image(*group).isNull(); });
            EXPECT_FALSE(shown);
            // In the app's own folder the bad file is moved aside, leaving one entry beside it; a
            // file in the user's Pictures folder must not be moved.
            EXPECT_EQ(setAsideBeside(path).size(), own ? 1 : 0);
        }
    }
    const QString picture = QDir::homePath() + QStringLiteral("/Pictures/group.png");
    // An ordinary picture of an unusual size, 6x4, proves that the null results above come from
    // the file kinds, and that this very file is the one shown.
    QImage red(6, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture, "PNG"));
    const IM_MediaItemPtr group = itemFor(1);
    group->addChild(itemFor(1));
    group->setThumbnailPath(picture);
    EXPECT_EQ(Extended::image(*group).size(), QSize(6, 4));
}
