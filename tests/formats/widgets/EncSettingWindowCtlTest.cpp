/*
 * Drives the encoding-settings sheet through its own pop-ups, text fields and buttons, then
 * compares the texts it shows, its size and the tagEncodeParamEx record it holds. A test gets a
 * sheet for a catalogue format from sheetFor(), changes it with pick() or key clicks, and reads it
 * back with shown() and encodeParam(). Where the sheet has to be ended, the action is handed to
 * whenSheetRuns() before runModal() is called, since the modal call returns only once the sheet
 * has ended. The expected numbers belong to particular catalogue formats, so a change to formats
 * such as 47 or 49 can break several tests at once.
 */
#include "EncSettingWindowCtl.h"

#include "EncSheetTestSupport.h"
#include "FourCC.h"
#include "KPXBox.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"

#include <QLineEdit>
#include <QScreen>
#include <QTest>

namespace {

using Model = EncSettingSheetModel;

// Adds nothing to EncSheetFixture; the derived name gives these tests a suite of their own.
class EncSettingSheetTest : public EncSheetFixture
{
};

// The tables below keep their texts as const char *, so they are decoded here before being
// compared with, or typed as, a QString.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Lets a check compare a codec with readable text such as "HEVC" instead of a packed number.
QString fourCC(std::uint32_t code)
{
    return FourCCToString(code);
}

} // namespace

// Opens three kinds of format (all values automatic, fixed values, sound only) and checks what the
// untouched sheet shows, then its window title in both modes and the contents of its pop-ups.
TEST_F(EncSettingSheetTest, ShowsTheFormatsRecord)
{
    struct Row
    {
        int formatID;
        const char *videoEncoder, *resolution, *frameRate, *videoBitrate;
        const char *audioEncoder, *channel, *sampleRate, *audioBitrate;
        // audioOnly does two jobs: it skips the video checks, so the empty video texts of such a
        // row are not compared, and it is the expected hidden state of the video controls.
        bool audioOnly, profileRow;
        // Formats 47 and 76 share the height 498 although only the first shows the profile row, so
        // hiding that row must not shrink the window. The sound format, without its video groups,
        // is 275 high.
        int height;
        const char *title;
    };
    const Row rows[] = {
        // Everything follows the source; the quality row and the H.264 profile row are shown.
        {47, "H.264", "Smart Fit", "Smart Fit", "Smart Fit", "AAC", "Smart Fit", "Smart Fit", "Smart Fit", false, true,
         498, "MP4-custom0"},
        // Fixed values of a small-screen format; H.263 has no profile row.
        {76, "H.263", "176*144", "Smart Fit", "256 kbps", "AAC", "Smart Fit", "Smart Fit", "64 kbps", false, false, 498,
         "3GP-custom0"},
        // An audio format: no video group, no quality row.
        {146, "", "", "", "", "MP3", "Smart Fit", "Smart Fit", "320 kbps", true, false, 275, "MP3-custom0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.formatID);
        // A new sheet for each row, so nothing chosen or resized for one format carries over to
        // the next.
        auto sheet = sheetFor(row.formatID);
        if (!row.audioOnly) {
            EXPECT_EQ(shown(*sheet, List::VideoEncoders), u(row.videoEncoder));
            EXPECT_EQ(shown(*sheet, List::Resolution), u(row.resolution));
            EXPECT_EQ(shown(*sheet, List::FrameRate), u(row.frameRate));
            EXPECT_EQ(shown(*sheet, List::VideoBitrate), u(row.videoBitrate));
        }
        EXPECT_EQ(shown(*sheet, List::AudioEncoders), u(row.audioEncoder));
        EXPECT_EQ(shown(*sheet, List::Channel), u(row.channel));
        EXPECT_EQ(shown(*sheet, List::SampleRate), u(row.sampleRate));
        EXPECT_EQ(shown(*sheet, List::AudioBitrate), u(row.audioBitrate));
        EXPECT_EQ(sheet->videoBox()->isHidden(), row.audioOnly);
        EXPECT_EQ(sheet->qualityBox()->isHidden(), row.audioOnly);
        EXPECT_EQ(sheet->enableAudioButton()->isHidden(), row.audioOnly);
        // The box title and the audio switch replace each other: a sound format has no switch and
        // the box is titled "Audio"; with a video format the switch is there and the title is
        // empty.
        EXPECT_EQ(sheet->audioBox()->title(), row.audioOnly ? QStringLiteral("Audio") : QString());
        // isVisibleTo() tells whether the row would show if the sheet were shown. isVisible()
        // would be false for a sheet that is not on the screen, whatever the state of the row.
        EXPECT_EQ(sheet->profilePopUp()->isVisibleTo(sheet.get()), row.profileRow);
        EXPECT_EQ(sheet->height(), row.height);
        EXPECT_EQ(sheet->width(), 540);
        EXPECT_EQ(sheet->titleField()->text(), u(row.title));
        EXPECT_EQ(sheet->createButton()->title(), QStringLiteral("Create"));
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Create Custom"));
    }
    // Opened by a format's modify button, the sheet is named after that format.
    {
        auto edited = sheetFor(47);
        // The mode is set before the format, and the title is read after setFormatItem(). Going
        // back to creating on the same sheet shows that the title is made anew and no "Edit" text
        // stays behind.
        edited->setCreating(false);
        const FormatItemPtr format = catalogue->formatItemForID(47);
        ASSERT_TRUE(format);
        edited->setFormatItem(format, defaultsOf(47));
        EXPECT_EQ(edited->windowTitle(), QStringLiteral("Edit %1").arg(format->title()));
        edited->setCreating(true);
        edited->setFormatItem(format, defaultsOf(47));
        EXPECT_EQ(edited->windowTitle(), QStringLiteral("Create Custom"));
    }

    // The pop-ups offer what the format allows, with a separator after "Smart Fit" and "Custom" last
    // where free input is allowed; channel counts by name.
    auto sheet = sheetFor(47);
    const QStringList frameRates = sheet->popUp(List::FrameRate)->itemTitles();
    EXPECT_EQ(frameRates.first(), QStringLiteral("Smart Fit"));
    EXPECT_TRUE(frameRates.contains(QStringLiteral("29.97 fps")));
    EXPECT_EQ(frameRates.last(), QStringLiteral("Custom"));
    // The whole list is compared, so the order counts too. The empty string in second place is the
    // separator, which itemTitles() returns as an item without a title.
    EXPECT_EQ(sheet->popUp(List::Channel)->itemTitles(),
              (QStringList {QStringLiteral("Smart Fit"), QString(), QStringLiteral("Mono"), QStringLiteral("Stereo"),
                            QStringLiteral("5.1 Surround")}));
    EXPECT_FALSE(sheet->popUp(List::SampleRate)->itemTitles().contains(QStringLiteral("Custom")));
}

// Each row makes one choice on a fresh sheet, then checks the stored value and the automatic bit.
// A fixed value clears the bit of its own field, and "Smart Fit" sets it.
TEST_F(EncSettingSheetTest, ChoicesChangeTheRecordAndTheAutomaticMask)
{
    struct Row
    {
        const char *what;
        int formatID;
        List list;
        const char *title;
        // Gets the sheet's record after the choice was made.
        std::function<void(const tagEncodeParamEx &)> expect;
    };
    const Row rows[] = {
        {"a size", 47, List::Resolution, "1280*720",
         [](const tagEncodeParamEx &p) {
             EXPECT_EQ(p.VideoParam.VideoWidth, 1280);
             EXPECT_EQ(p.VideoParam.VideoHeight, 720);
             EXPECT_FALSE(IsAutomaticOfEncParam(&p, EncAutoBit::Resolution));
             EXPECT_TRUE(IsAutomaticOfEncParam(&p, EncAutoBit::FrameRate)) << "other fields keep their bits";
         }},
        {"a frame rate", 47, List::FrameRate, "29.97 fps",
         [](const tagEncodeParamEx &p) {
             // The rate is stored as the decimal 29.97 that the pop-up shows. The fraction
             // 30000/1001, about 29.97003, would be too far off for this comparison.
             EXPECT_DOUBLE_EQ(p.VideoParam.VideoFramerate, 29.97);
             EXPECT_FALSE(IsAutomaticOfEncParam(&p, EncAutoBit::FrameRate));
         }},
        {"a video bit rate", 47, List::VideoBitrate, "3000 kbps",
         [](const tagEncodeParamEx &p) {
             // Lists show kbps and the record holds bits per second, with a factor of 1000, not
             // 1024: 3000 kbps becomes 3000000.
             EXPECT_EQ(p.VideoParam.VideoBitrate, 3000000);
             EXPECT_FALSE(IsAutomaticOfEncParam(&p, EncAutoBit::VideoBitrate));
         }},
        {"a channel count by name", 47, List::Channel, "Mono",
         [](const tagEncodeParamEx &p) {
             EXPECT_EQ(p.AudioParam.AudioChnanel, 1);
             EXPECT_FALSE(IsAutomaticOfEncParam(&p, EncAutoBit::Channels));
         }},
        {"a sample rate", 47, List::SampleRate, "48000 Hz",
         [](const tagEncodeParamEx &p) {
             EXPECT_EQ(p.AudioParam.AudioSampleRate, 48000);
             EXPECT_FALSE(IsAutomaticOfEncParam(&p, EncAutoBit::SampleRate));
         }},
        {"an audio bit rate", 47, List::AudioBitrate, "192 kbps",
         [](const tagEncodeParamEx &p) {
             EXPECT_EQ(p.AudioParam.AudioBitrate, 192000);
             EXPECT_FALSE(IsAutomaticOfEncParam(&p, EncAutoBit::AudioBitrate));
         }},
        {"Smart Fit", 49, List::Resolution, "Smart Fit",
         [](const tagEncodeParamEx &p) {
             // This row uses format 49 because 47 already opens with its resolution on "Smart
             // Fit", where the pick would prove nothing. Only the bit changes; the width stays in
             // the record beside it.
             EXPECT_TRUE(IsAutomaticOfEncParam(&p, EncAutoBit::Resolution));
             EXPECT_EQ(p.VideoParam.VideoWidth, 1920) << "the value itself stays";
         }},
        {"an encoder", 47, List::VideoEncoders, "H.265/HEVC",
         [](const tagEncodeParamEx &p) { EXPECT_EQ(fourCC(p.VideoParam.VideoFourCC), QStringLiteral("HEVC")); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        auto sheet = sheetFor(row.formatID);
        pick(*sheet, row.list, u(row.title));
        // The pop-ups may be rebuilt by the choice, so the chosen title is read back as well as
        // the record.
        EXPECT_EQ(shown(*sheet, row.list), u(row.title));
        row.expect(sheet->encodeParam());
    }
}

// Three encoder changes: a size the new codec does not list, a channel count it does not list, and
// automatic values, which have nothing to move.
TEST_F(EncSettingSheetTest, AnEncoderChangeMovesValuesTheNewEncoderDoesNotTake)
{
    {
        SCOPED_TRACE("H.263 takes five sizes only");
        auto sheet = sheetFor(75); // 3GP, H.264 at 320*240
        pick(*sheet, List::VideoEncoders, QStringLiteral("H.263"));
        const QStringList sizes = sheet->popUp(List::Resolution)->itemTitles();
        // The list has neither "Smart Fit" nor "Custom", and the old 320*240 is not in it, so the
        // record cannot keep its size. It moves to 352*288, the first entry, and the pop-up must
        // show the same.
        EXPECT_EQ(sizes,
                  (QStringList {QStringLiteral("352*288"), QStringLiteral("176*144"), QStringLiteral("128*96")}));
        EXPECT_EQ(sheet->encodeParam().VideoParam.VideoWidth, 352);
        EXPECT_EQ(sheet->encodeParam().VideoParam.VideoHeight, 288);
        EXPECT_EQ(shown(*sheet, List::Resolution), QStringLiteral("352*288"));
        EXPECT_FALSE(sheet->profilePopUp()->isVisibleTo(sheet.get())) << "profile and level are H.264's";
    }
    {
        SCOPED_TRACE("MP3 has no 5.1");
        auto sheet = sheetFor(57); // MKV, AAC
        pick(*sheet, List::Channel, QStringLiteral("5.1 Surround"));
        // 5.1 is stored as 6 channels. Without this precondition the later check for 2 could pass
        // on a sheet that never held 5.1.
        ASSERT_EQ(sheet->encodeParam().AudioParam.AudioChnanel, 6);
        pick(*sheet, List::AudioEncoders, QStringLiteral("MP3"));
        EXPECT_EQ(fourCC(sheet->encodeParam().AudioParam.AudioFourCC), QStringLiteral("MP3"));
        EXPECT_FALSE(sheet->popUp(List::Channel)->itemTitles().contains(QStringLiteral("5.1 Surround")));
        EXPECT_EQ(sheet->encodeParam().AudioParam.AudioChnanel, 2);
        EXPECT_EQ(shown(*sheet, List::Channel), QStringLiteral("Stereo"));
    }
    {
        SCOPED_TRACE("values that follow the source stay so");
        auto sheet = sheetFor(47);
        pick(*sheet, List::VideoEncoders, QStringLiteral("MPEG-4"));
        EXPECT_EQ(shown(*sheet, List::Resolution), QStringLiteral("Smart Fit"));
        // 126 is 2+4+8+16+32+64, so six bits are set. Format 47 opens with six lists on "Smart
        // Fit", and changing the encoder must clear none of their bits.
        EXPECT_EQ(sheet->encodeParam().EncAutoFlag, 126u);
    }
}

// The window has two widths, 540 and 645. The resolution and audio bit-rate boxes need the wide
// one, so it may narrow again only when both are closed; the steps below open and close them in
// overlapping order.
TEST_F(EncSettingSheetTest, CustomBoxesWidenTheWindowOnce)
{
    auto sheet = sheetFor(47);
    // Custom fields are found by index: 0 width, 1 height, 2 frame rate, 3 video bit rate, 4 audio
    // bit rate.
    QLineEdit *width = sheet->customField(0);
    pick(*sheet, List::FrameRate, QStringLiteral("Custom"));
    EXPECT_TRUE(sheet->customField(2)->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->width(), 540) << "the frame-rate box fits the narrow window";

    pick(*sheet, List::Resolution, QStringLiteral("Custom"));
    EXPECT_TRUE(width->isVisibleTo(sheet.get()));
    // Choosing "Custom" ends the automatic state at once, before anything is typed.
    EXPECT_FALSE(IsAutomaticOfEncParam(&sheet->encodeParam(), EncAutoBit::Resolution));
    EXPECT_EQ(sheet->width(), 645);
    pick(*sheet, List::AudioBitrate, QStringLiteral("Custom"));
    // Two wide boxes are open now, and the second must not add its width to the first.
    EXPECT_EQ(sheet->width(), 645);
    pick(*sheet, List::Resolution, QStringLiteral("Smart Fit"));
    EXPECT_FALSE(width->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->width(), 645) << "the audio bit-rate box is still open";
    pick(*sheet, List::AudioBitrate, QStringLiteral("128 kbps"));
    EXPECT_EQ(sheet->width(), 540);
    // The frame-rate box stays open through all these steps, so the return to 540 does not depend
    // on every custom box being closed.
    EXPECT_TRUE(sheet->customField(2)->isVisibleTo(sheet.get()));

    // A value the pop-up does not list opens no box where the pop-up has no "Custom" item: WAV's bit
    // rate is not the user's to type.
    auto wav = sheetFor(136);
    EXPECT_FALSE(wav->popUp(List::AudioBitrate)->itemTitles().contains(QStringLiteral("Custom")));
    EXPECT_FALSE(wav->customField(4)->isVisibleTo(wav.get()));
    EXPECT_EQ(wav->width(), 540);
}

// Types a value into a custom box, confirms with OK and checks what reaches the record. Limits
// depend on the format: a width of 99999 becomes 2000 for format 47 but 4096 for format 48. Bit
// rates are typed in kbps, so 10 is raised to 64 and stored as 64000. An odd 1281 goes up to 1282.
TEST_F(EncSettingSheetTest, CustomInputIsKeptWithinItsLimits)
{
    struct Row
    {
        int formatID;
        List list;
        // Index for customField(). It must belong to the list of the same row, because picking
        // "Custom" there is what opens the box; resolution has two fields, 0 and 1.
        int field;
        const char *typed;
        std::function<void(const tagEncodeParamEx &)> expect;
    };
    const Row rows[] = {
        {47, List::Resolution, 0, "100", [](const tagEncodeParamEx &p) { EXPECT_EQ(p.VideoParam.VideoWidth, 128); }},
        {47, List::Resolution, 0, "99999", [](const tagEncodeParamEx &p) { EXPECT_EQ(p.VideoParam.VideoWidth, 2000); }},
        {48, List::Resolution, 0, "99999",
         [](const tagEncodeParamEx &p) { EXPECT_EQ(p.VideoParam.VideoWidth, 4096) << "a 4K format"; }},
        {47, List::Resolution, 1, "50", [](const tagEncodeParamEx &p) { EXPECT_EQ(p.VideoParam.VideoHeight, 96); }},
        {48, List::Resolution, 1, "5000", [](const tagEncodeParamEx &p) { EXPECT_EQ(p.VideoParam.VideoHeight, 3072); }},
        {47, List::Resolution, 0, "1281",
         [](const tagEncodeParamEx &p) { EXPECT_EQ(p.VideoParam.VideoWidth, 1282) << "sizes are even"; }},
        {47, List::FrameRate, 2, "75",
         [](const tagEncodeParamEx &p) { EXPECT_DOUBLE_EQ(p.VideoParam.VideoFramerate, 60.0); }},
        {47, List::FrameRate, 2, "12.5",
         [](const tagEncodeParamEx &p) { EXPECT_DOUBLE_EQ(p.VideoParam.VideoFramerate, 12.5); }},
        {47, List::VideoBitrate, 3, "10",
         [](const tagEncodeParamEx &p) { EXPECT_EQ(p.VideoParam.VideoBitrate, 64000); }},
        {47, List::VideoBitrate, 3, "999999",
         [](const tagEncodeParamEx &p) { EXPECT_EQ(p.VideoParam.VideoBitrate, 128000000); }},
        {47, List::AudioBitrate, 4, "96",
         [](const tagEncodeParamEx &p) { EXPECT_EQ(p.AudioParam.AudioBitrate, 96000); }},
        // Letters never get in.
        {47, List::VideoBitrate, 3, "8a0",
         [](const tagEncodeParamEx &p) { EXPECT_EQ(p.VideoParam.VideoBitrate, 80000); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.typed) + " in field " + std::to_string(row.field));
        auto sheet = sheetFor(row.formatID);
        pick(*sheet, row.list, QStringLiteral("Custom"));
        // Real key events go through the field's input filtering, which setText() would bypass.
        // That matters for "8a0": the letter is dropped, 80 remains, and 80000 is stored.
        QTest::keyClicks(sheet->customField(row.field), u(row.typed));
        // Must be registered before runModal(), which blocks until something ends the sheet.
        whenSheetRuns([](EncSettingWindowCtl &s) { s.okButton()->click(); });
        ASSERT_EQ(sheet->runModal(), EncSettingSheet::kConfirmCode);
        row.expect(sheet->encodeParam());
    }

    // A field left empty (or below its floor) keeps the record's value; leaving a field shows the
    // value it was made into.
    auto sheet = sheetFor(47);
    // Picking a fixed size first puts 1280 and 720 into the record. "Custom" then opens empty
    // fields, so the untouched width has a known value to keep.
    pick(*sheet, List::Resolution, QStringLiteral("1280*720"));
    pick(*sheet, List::Resolution, QStringLiteral("Custom"));
    QTest::keyClicks(sheet->customField(1), QStringLiteral("5000"));
    // QLineEdit emits this on Return or when it loses focus. The sheet is not running yet, so the
    // signal is sent by hand; 5000 is then cut to this format's limit of 2000 in the field itself.
    Q_EMIT sheet->customField(1)->editingFinished();
    EXPECT_EQ(sheet->customField(1)->text(), QStringLiteral("2000"));
    whenSheetRuns([](EncSettingWindowCtl &s) { s.okButton()->click(); });
    ASSERT_EQ(sheet->runModal(), EncSettingSheet::kConfirmCode);
    EXPECT_EQ(sheet->encodeParam().VideoParam.VideoWidth, 1280);
    EXPECT_EQ(sheet->encodeParam().VideoParam.VideoHeight, 2000);
}

// Checks that a quality segment sets the bit rate in both the pop-up and the record, and that the
// selection follows the click.
TEST_F(EncSettingSheetTest, QualitySegmentsPickABitRate)
{
    auto sheet = sheetFor(47);
    EXPECT_EQ(sheet->model().selectedQuality(), Model::CustomQuality) << "a catalogue format opens on Custom";
    sheet->qualityButton(Model::HighQuality)->click();
    EXPECT_EQ(shown(*sheet, List::VideoBitrate), QStringLiteral("40000 kbps"));
    EXPECT_EQ(sheet->encodeParam().VideoParam.VideoBitrate, 40000000);
    sheet->qualityButton(Model::SmallSize)->click();
    EXPECT_EQ(shown(*sheet, List::VideoBitrate), QStringLiteral("500 kbps"));
    EXPECT_EQ(sheet->model().selectedQuality(), Model::SmallSize);
    // Read after the second click, when SmallSize is selected and HighQuality no longer is.
    EXPECT_EQ(sheet->qualityButton(Model::SmallSize)->normalSliceName(), QStringLiteral("window-128_"));
    EXPECT_EQ(sheet->qualityButton(Model::HighQuality)->normalSliceName(), QStringLiteral("window-118_"));

    // Custom takes the format's own bit rate.
    auto hd = sheetFor(49);
    // Moves the rate away from the format's own first, so that the click on Custom has something
    // to bring back. The expected value is asked of the catalogue instead of being written here.
    pick(*hd, List::VideoBitrate, QStringLiteral("500 kbps"));
    hd->qualityButton(Model::CustomQuality)->click();
    EXPECT_EQ(hd->encodeParam().VideoParam.VideoBitrate, catalogue->formatItemForID(49)->videoBitrate());
}

TEST_F(EncSettingSheetTest, DefaultRestoresTheFormatsSettings)
{
    auto sheet = sheetFor(47);
    // This has to be a copy: encodeParam() gives access to the live record, and a reference would
    // follow the changes made below.
    const tagEncodeParamEx before = sheet->encodeParam();
    pick(*sheet, List::Resolution, QStringLiteral("Custom"));
    QTest::keyClicks(sheet->customField(0), QStringLiteral("640"));
    pick(*sheet, List::SampleRate, QStringLiteral("32000 Hz"));
    sheet->enableAudioButton()->click();
    // Sound switched off is stored as -1, so code reading this field should test for non-zero and
    // not compare with 1.
    EXPECT_EQ(sheet->encodeParam().AudioDisable, -1);
    EXPECT_FALSE(sheet->popUp(List::AudioEncoders)->isEnabled()) << "audio controls follow the switch";

    sheet->defaultButton()->click();
    // Compares the record byte by byte, so a field added later is covered without touching the
    // test. Padding counts too: restoring field by field could fail here even with equal values.
    EXPECT_EQ(std::memcmp(&sheet->encodeParam(), &before, sizeof before), 0);
    // The typed 640 must be gone as well as the box hidden; otherwise it would come back the next
    // time "Custom" is picked.
    EXPECT_TRUE(sheet->customField(0)->text().isEmpty());
    EXPECT_FALSE(sheet->customField(0)->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->width(), 540);
    EXPECT_TRUE(sheet->popUp(List::AudioEncoders)->isEnabled());
}

// Checks the name proposed for a new custom format, then how the sheet differs when it is opened
// on a custom format that already exists.
TEST_F(EncSettingSheetTest, ProposedNameFollowsTheCustomFormatsOfTheSubCategory)
{
    const FormatItemPtr mp4 = catalogue->formatItemForID(47);
    for (const QString &title : {QStringLiteral("MP4-custom0"), QStringLiteral("MP4-custom2"),
                                 QStringLiteral("MP4-customary"), QStringLiteral("Holiday")})
        ASSERT_TRUE(catalogue->addCustomFormatFromItem(mp4, title, defaultsOf(47), {}));
    // The proposal is one above the highest number in use: with custom0 and custom2 present it is
    // custom3, and the free custom1 is not filled. "MP4-customary" and "Holiday" carry no number
    // and do not count.
    EXPECT_EQ(sheetFor(47)->titleField()->text(), QStringLiteral("MP4-custom3"));
    EXPECT_EQ(sheetFor(55)->titleField()->text(), QStringLiteral("MOV-custom0")) << "another sub-category";

    // A custom format keeps its own name, is saved in place and has no quality row.
    const FormatItemPtr holiday = catalogue->formatItemForTitle(QStringLiteral("Holiday"));
    ASSERT_TRUE(holiday);
    auto sheet = sheetFor(holiday->iD());
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("Holiday"));
    EXPECT_EQ(sheet->createButton()->title(), QStringLiteral("Save"));
    EXPECT_TRUE(sheet->qualityBox()->isHidden());
    // 80 less than the 498 of format 47, from which this one was made; here the quality row is
    // hidden.
    EXPECT_EQ(sheet->height(), 418);
}

// Ends the sheet in each way a user can and checks the code returned, then checks that a "Create"
// which is not accepted ends nothing.
TEST_F(EncSettingSheetTest, EndingButtons)
{
    struct Row
    {
        const char *what;
        std::function<void(EncSettingWindowCtl &)> end;
        int code;
        bool custom;
    };
    // The close box returns the same code as OK, while Escape counts as Cancel. "Create" shares
    // OK's code as well, so a caller tells the two apart by hasCustomInput().
    const Row rows[] = {
        {"OK", [](EncSettingWindowCtl &s) { s.okButton()->click(); }, EncSettingSheet::kConfirmCode, false},
        {"Cancel", [](EncSettingWindowCtl &s) { s.cancelButton()->click(); }, EncSettingWindowCtl::kCancelCode, false},
        {"Escape", [](EncSettingWindowCtl &s) { QTest::keyClick(&s, Qt::Key_Escape); },
         EncSettingWindowCtl::kCancelCode, false},
        {"the close box", [](EncSettingWindowCtl &s) { s.close(); }, EncSettingSheet::kConfirmCode, false},
        {"Create", [](EncSettingWindowCtl &s) { s.createButton()->click(); }, EncSettingSheet::kConfirmCode, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        auto sheet = sheetFor(47);
        // Needed for the "Create" row: without a check that accepts the name, that button leaves
        // the sheet open and runModal() would not return.
        sheet->setNameCheck([](const QString &, const FormatItemPtr &) { return true; });
        QRect placed;
        whenSheetRuns([&placed, end = row.end](EncSettingWindowCtl &s) {
            // The position is taken while the sheet is open and before the action that ends it.
            // Capturing placed by reference is sound because runModal() returns within its
            // lifetime.
            placed = s.geometry();
            end(s);
        });
        EXPECT_EQ(sheet->runModal(), row.code);
        // Without a main window the sheet is centred on the screen.
        EXPECT_TRUE(sheet->screen()->availableGeometry().contains(placed)) << placed.x() << "," << placed.y();
        EXPECT_EQ(sheet->hasCustomInput(), row.custom);
        EXPECT_FALSE(sheet->isVisible());
    }

    // Without a name check, or when it refuses, "Create" leaves the sheet open.
    for (const bool withCheck : {false, true}) {
        auto sheet = sheetFor(47);
        // Counts the calls, to show that one click asks once and that a refusal does not make the
        // sheet ask again.
        int asked = 0;
        if (withCheck)
            sheet->setNameCheck([&asked](const QString &title, const FormatItemPtr &format) {
                ++asked;
                EXPECT_EQ(title, QStringLiteral("MP4-custom0"));
                EXPECT_EQ(format->iD(), 47);
                return false;
            });
        bool stillOpen = false;
        whenSheetRuns([&stillOpen](EncSettingWindowCtl &s) {
            s.createButton()->click();
            // Read between the two clicks: after "Create", which must not close the sheet, and
            // before Cancel, without which runModal() would never return.
            stillOpen = s.isVisible();
            s.cancelButton()->click();
        });
        EXPECT_EQ(sheet->runModal(), EncSettingWindowCtl::kCancelCode);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(asked, withCheck ? 1 : 0);
        // A refused "Create" must leave no trace, or the caller would take the cancelled sheet for
        // a new custom format.
        EXPECT_FALSE(sheet->hasCustomInput());
    }
}

// Picks profile and level from their menus, then makes an unrelated choice to see that both
// survive it.
TEST_F(EncSettingSheetTest, ProfileAndLevelAreStored)
{
    auto sheet = sheetFor(47);
    ASSERT_TRUE(sheet->profilePopUp()->isVisibleTo(sheet.get()));
    sheet->profilePopUp()->cmmenu()->itemWithTitle(QStringLiteral("High"))->performAction();
    sheet->levelPopUp()->cmmenu()->itemWithTitle(QStringLiteral("4.1"))->performAction();
    // Another choice rebuilds the pop-ups; the profile and level stay.
    pick(*sheet, List::VideoBitrate, QStringLiteral("3000 kbps"));
    EXPECT_EQ(sheet->profilePopUp()->title(), QStringLiteral("High"));
    // The record holds the numbers H.264 itself uses: 100 for the High profile, and ten times the
    // level, so 4.1 is 41.
    EXPECT_EQ(sheet->encodeParam().VideoParam.CodecParam.Profile, 100);
    EXPECT_EQ(sheet->encodeParam().VideoParam.CodecParam.Level, 41);
}
