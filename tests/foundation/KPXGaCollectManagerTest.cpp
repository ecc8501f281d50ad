// The event catalogue: value classes at their bounds, the codes it knows, the events each operation
// reports, connections held until the device's outcome, and devices reported once without keeping
// their serial numbers.

#include "KPXGaCollectManager.h"

#include "RecordingCatalogueSink.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

// Each pair sits one unit either side of a bound, so a class owns its lower bound and ends just
// before the next one. A time of 4999 still gives TimeSecondLess5, while 5000 gives
// TimeSecondLess5_10. The times are in milliseconds although the labels speak of seconds.
TEST(KPXGaCollectManager, ValueClassesChangeExactlyAtTheirBounds)
{
    // The table mixes three label functions; a new bound needs two rows, the last value below it
    // and the bound itself.
    const struct
    {
        // A plain function pointer is enough because the label functions are static and share one
        // signature. A function with another parameter or return type, such as
        // compressPercentLabel, does not fit in this table.
        QString (*label)(qint64);
        qint64 value;
        QString expected;
    } cases[] = {
        {KPXGaCollectManager::recordTimeLabel, 0, u"TimeSecondLess5"_s},
        {KPXGaCollectManager::recordTimeLabel, 4999, u"TimeSecondLess5"_s},
        {KPXGaCollectManager::recordTimeLabel, 5000, u"TimeSecondLess5_10"_s},
        {KPXGaCollectManager::recordTimeLabel, 239999, u"TimeSecondLess180_240"_s},
        {KPXGaCollectManager::recordTimeLabel, 240000, u"TimeSecondGreater240"_s},
        {KPXGaCollectManager::audioBitrateLabel, 63999, u"audiobitrate_less64K"_s},
        {KPXGaCollectManager::audioBitrateLabel, 64000, u"audioInter_less64_96K"_s},
        {KPXGaCollectManager::audioBitrateLabel, 255999, u"audioInter_less192_256K"_s},
        {KPXGaCollectManager::audioBitrateLabel, 256000, u"audioInter_greater256K"_s},
        {KPXGaCollectManager::videoBitrateLabel, 2999999, u"videobitrate_less3KK"_s},
        {KPXGaCollectManager::videoBitrateLabel, 3000000, u"videobitrate_less3_5KK"_s},
        {KPXGaCollectManager::videoBitrateLabel, 19999999, u"videobitrate_less12_20KK"_s},
        {KPXGaCollectManager::videoBitrateLabel, 20000000, u"videobitrate_greater20KK"_s},
    };
    // The value is printed on failure because the function pointer says nothing readable. The
    // values in the table are all different, so the number alone identifies the row.
    for (const auto &c : cases)
        EXPECT_EQ(c.label(c.value), c.expected) << c.value;
}

// These lookups differ in what they do with a code they do not know: some give no label at all,
// others fall back to a default one.
TEST(KPXGaCollectManager, CompressPercentAndToolCodes)
{
    // The first number in a label is one above the first value of its class: 20 gives "21~30" and
    // 109 gives "101~110". The lowest class takes 0 to 19, and 110 is already past the last class,
    // so it gets no label.
    EXPECT_EQ(KPXGaCollectManager::compressPercentLabel(0), u"0~20"_s);
    EXPECT_EQ(KPXGaCollectManager::compressPercentLabel(19), u"0~20"_s);
    EXPECT_EQ(KPXGaCollectManager::compressPercentLabel(20), u"21~30"_s);
    EXPECT_EQ(KPXGaCollectManager::compressPercentLabel(109), u"101~110"_s);
    EXPECT_EQ(KPXGaCollectManager::compressPercentLabel(110), std::nullopt);

    // Each tool is one bit. 4 and 32 have a single bit set and name a tool; 3 is 1 and 2 together,
    // and 0 has no bit, so both give nothing and no event can be built from them.
    EXPECT_EQ(KPXGaCollectManager::toolBoxAction(4), u"Toolbox_GIF Maker"_s);
    EXPECT_EQ(KPXGaCollectManager::toolBoxAction(32), u"Toolbox_ScreenRecorder"_s);
    EXPECT_EQ(KPXGaCollectManager::toolBoxAction(3), std::nullopt) << "two bits are no tool";
    EXPECT_EQ(KPXGaCollectManager::toolBoxAction(0), std::nullopt);

    // Here an unknown code does get a label: 9 and 0 both fall back to "Files". The label texts
    // are compared letter for letter, so their spelling is part of what is reported and has to
    // stay as it is.
    EXPECT_EQ(KPXGaCollectManager::loadSourceLabel(8), u"ISO"_s);
    EXPECT_EQ(KPXGaCollectManager::loadSourceLabel(9), u"Files"_s);
    EXPECT_EQ(KPXGaCollectManager::loadSourceLabel(0), u"Files"_s);
    EXPECT_EQ(KPXGaCollectManager::dvdTypeLabel(5), u"DvdFloder"_s);
    // The state codes run 0 Start, 1 Success, 2 Failed, 3 Cancel. The conversion tests below pass
    // the same numbers.
    EXPECT_EQ(KPXGaCollectManager::getLabelFromState(0), u"Start"_s);
    EXPECT_EQ(KPXGaCollectManager::getLabelFromState(3), u"Cancel"_s);
}

// --- the events each operation reports ------------------------------------------------------------

namespace {

using Event = KPXGaCollectManager::Event;
using K = KPXGaCollectManager;

// The events one call reports, as one batch.
QList<Event> reported(const std::function<void()> &call)
{
    // The scope must stand before the call runs, since the events are read from the sink it holds.
    CatalogueSinkScope scope;
    call();
    const auto batches = scope.sink->batches();
    // A call that reports several events has to hand them over together. The failure is added
    // without stopping, because the fatal GoogleTest macros cannot be used in a function that
    // returns a value.
    if (batches.size() > 1)
        ADD_FAILURE() << "more than one batch";
    // No batch gives an empty list, which is how the table rows that expect silence are checked.
    return batches.isEmpty() ? QList<Event>() : batches.first().events;
}

// The order of the arguments is the order of the fields in Event. A label or value that is left
// out is a null string, which QString compares as equal to an empty one.
Event ev(const QString &category, const QString &action, const QString &label = {}, const QString &value = {})
{
    return {category, action, label, value};
}

} // namespace

// GoogleTest finds this printer through the namespace that Event belongs to, so it has to stay
// outside the unnamed namespace. It makes a failed comparison show the four texts of each event.
void PrintTo(const Event &event, std::ostream *os)
{
    *os << '{' << event.category.toStdString() << ", " << event.action.toStdString() << ", "
        << event.label.toStdString() << ", " << event.value.toStdString() << '}';
}

// The category comes from where the operation happened. With a flag, true is "Edit" and false is
// "Convert"; with a scene number, 0 is "Convert", 1 "Edit", 2 "VCompressMain" and 3 "VCompressTB".
// So collectConvertState(2, 3) is state Failed in scene 3 and goes under VCompressTB.
TEST(KPXGaCollectManager, EachOperationReportsItsCategoryActionAndLabel)
{
    // A count of files goes into the value only from two upwards: collectLoadSuccess(3) carries
    // "3", while collectLoadStart(1) and collectConvertAll(0, true) carry none. In
    // collectLoadSuccessFailed(4, 1) the successes have "4" and the single failure has no number.
    const struct
    {
        // Printed when a row fails, since the stored call cannot describe itself.
        const char *name;
        // The call is stored and not run here, so that reported() can run it with a recording sink
        // in place.
        std::function<void()> call;
        // An empty list means the operation must stay silent, as for two tool bits at once, an
        // empty quality or a compress percentage outside the compression scenes.
        QList<Event> expected;
    } cases[] = {
        {"appClose", [] { K::collectAppClose(); }, {ev(u"StartTL"_s, u"Close"_s)}},
        {"loadFrom",
         [] { K::collectLoadFrom(5, 2); },
         {ev(u"Load_Info"_s, u"Load_Module"_s, u"Transfer"_s), ev(u"Load_Info"_s, u"Load_From"_s, u"DvdFloder"_s)}},
        {"loadFrom default",
         [] { K::collectLoadFrom(0, 0); },
         {ev(u"Load_Info"_s, u"Load_Module"_s, u"Converter"_s), ev(u"Load_Info"_s, u"Load_From"_s, u"Files"_s)}},
        {"loadDVDType", [] { K::collectLoadDVDType(8); }, {ev(u"Load_Info"_s, u"Load_DVD_Type"_s, u"ISO"_s)}},
        {"loadStart one", [] { K::collectLoadStart(1); }, {ev(u"Load_Info"_s, u"Load_State"_s, u"Start"_s)}},
        {"loadSuccess many",
         [] { K::collectLoadSuccess(3); },
         {ev(u"Load_Info"_s, u"Load_State"_s, u"Success"_s, u"3"_s)}},
        {"loadCancel", [] { K::collectLoadCancel(2); }, {ev(u"Load_Info"_s, u"Load_State"_s, u"Cancel"_s, u"2"_s)}},
        {"loadSuccessFailed",
         [] { K::collectLoadSuccessFailed(4, 1); },
         {ev(u"Load_Info"_s, u"Load_State"_s, u"Success"_s, u"4"_s), ev(u"Load_Info"_s, u"Load_State"_s, u"Failed"_s)}},
        {"toolbox", [] { K::collectToolBoxAction(16); }, {ev(u"Toolbox"_s, u"Toolbox_DVD Copy"_s)}},
        {"toolbox two bits", [] { K::collectToolBoxAction(3); }, {}},
        {"download",
         [] { K::commIncreaseDataCollectDownload(u"Id_Download"_s, u"Drag"_s); },
         {ev(u"Download"_s, u"Id_Download"_s, u"Drag"_s)}},
        {"sniffing",
         [] { K::commIncreaseDataCollectSniffingDidFailed(u"Site"_s, u"x.example"_s); },
         {ev(u"SniffingFailed"_s, u"Site"_s, u"x.example"_s)}},
        {"transfer state",
         [] { K::collectTransferState(u"Success"_s); },
         {ev(u"Transfer"_s, u"Transfer_State"_s, u"Success"_s)}},
        {"transfer reason",
         [] { K::collectTransferFailedReason(u"Full"_s); },
         {ev(u"Transfer"_s, u"Transfer_Failed_Reason"_s, u"Full"_s)}},
        {"convertAll",
         [] { K::collectConvertAll(3, false); },
         {ev(u"Convert"_s, u"Click_Action"_s, u"Convert_All"_s, u"3"_s)}},
        {"convertAll none",
         [] { K::collectConvertAll(0, true); },
         {ev(u"Edit"_s, u"Click_Action"_s, u"Convert_All"_s)}},
        {"convertPause", [] { K::collectConvertPause(true); }, {ev(u"Edit"_s, u"Click_Action"_s, u"Convert_Pause"_s)}},
        {"cropClicked", [] { K::collectCropClicked(false); }, {ev(u"Convert"_s, u"Click_Action"_s, u"Crop_Click"_s)}},
        {"convertStart edit", [] { K::collectConvertStart(true); }, {ev(u"Edit"_s, u"Convert_State"_s, u"Start"_s)}},
        {"convertState scene 3",
         [] { K::collectConvertState(2, 3); },
         {ev(u"VCompressTB"_s, u"Convert_State"_s, u"Failed"_s)}},
        {"lossless", [] { K::collectConvertLossless(false); }, {ev(u"Convert"_s, u"Convert_LosslessConversion"_s)}},
        {"trimDelete", [] { K::collectTrimDelete(true); }, {ev(u"Edit"_s, u"Trim_Segment_Delete"_s)}},
        {"mergeAll",
         [] { K::collectConvertMergeAll(true, false); },
         {ev(u"Convert"_s, u"Convert_UseMergeAll"_s, u"TRUE"_s)}},
        {"clickMergeAll",
         [] { K::collectConvertClickMergeAll(false, false); },
         {ev(u"Convert"_s, u"Convert_ClickMergeAll"_s, u"Close"_s)}},
        {"trimDuration",
         [] { K::collectTrimFileDuration(1.5, true); },
         {ev(u"Edit"_s, u"Trim_File_Format"_s, u"1.500000"_s)}},
        {"segments", [] { K::collectTrimSegmentNum(4, true); }, {ev(u"Edit"_s, u"Trim_Segment_Num"_s, u"4"_s)}},
        {"recordTime",
         [] { K::collectRecordTime(7000); },
         {ev(u"Record"_s, u"Record_Time"_s, u"TimeSecondLess5_10"_s)}},
        {"audioCard",
         [] { K::collectRecordAudioCardState(true); },
         {ev(u"Record"_s, u"Record_AudioCard_State"_s, u"Successed"_s)}},
        {"compress percent",
         [] { K::collectVCompressPercent(35, 2); },
         {ev(u"VCompressMain"_s, u"compress_percent"_s, u"31~40"_s)}},
        {"compress percent other scene", [] { K::collectVCompressPercent(35, 1); }, {}},
        {"compress quality empty", [] { K::collectVCompressQuality({}, 3); }, {}},
        {"preview", [] { K::collectVCompressPreviewUsedInScene(3); }, {ev(u"VCompressTB"_s, u"preview"_s)}},
        {"migration", [] { K::collectMigrationResult({}); }, {}},
        {"exception",
         [] { K::collectException({}, u"Player"_s); },
         {ev(u"ExceptionMessage"_s, u"Player"_s, u"Unknow Reason"_s)}},
    };
    // Each row gets its own sink through reported(), and a failing row does not keep the later
    // ones from running.
    for (const auto &c : cases)
        EXPECT_EQ(reported(c.call), c.expected) << c.name;
}

// A conversion state is reported once plainly and, for some containers, once more with the
// container in the action. The plain event comes first.
TEST(KPXGaCollectManager, StateUnderTheOutputContainerFollowsThePlainState)
{
    // The three calls share one scope so that the order across calls is checked too; reported()
    // would object to more than one batch.
    CatalogueSinkScope scope;
    // The extension may come in either case, but the action spells it in capitals: "mkv" becomes
    // Convert_MKV_State.
    K::collectConvertStateDesMediaExtension(1, u"mkv"_s, 0);
    K::collectConvertStateDesMediaExtension(3, u"MP3"_s, 1);
    // webm has no action of its own, so this call adds just the plain Failed event.
    K::collectConvertStateDesMediaExtension(2, u"webm"_s, 2);
    EXPECT_EQ(scope.sink->events(),
              (QList<Event> {ev(u"Convert"_s, u"Convert_State"_s, u"Success"_s),
                             ev(u"Convert"_s, u"Convert_MKV_State"_s, u"Success"_s),
                             ev(u"Edit"_s, u"Convert_State"_s, u"Cancel"_s),
                             ev(u"Edit"_s, u"Convert_MP3_State"_s, u"Cancel"_s),
                             ev(u"VCompressMain"_s, u"Convert_State"_s, u"Failed"_s)}));
}

// The expected lists fix the order as well as the content: source before target, and within each
// the format, then video, then audio.
TEST(KPXGaCollectManager, ConversionFactsAreOneBatchAndLeaveOutWhatIsAbsent)
{
    // Parts of the facts that are never set produce no events, so a test fills in only what the
    // file has.
    K::ConvertFacts facts;
    facts.sourceFormat = u"MKV"_s;
    // The codec is empty and the bit rate 0, both meaning unknown, so the resolution is all that
    // is reported of the source picture.
    facts.sourceVideo = K::VideoFacts {QSize(1920, 1080), {}, 0};
    facts.sourceAudio = K::AudioFacts {6, 48000, 0}; // rate unknown: not reported
    facts.targetFormat = u"MP4"_s;
    // The rate is reported as its class, not as a number: 4000000 is above the bound at 3000000
    // and gives videobitrate_less3_5KK.
    facts.targetVideo = K::VideoFacts {QSize(1280, 720), u"H264"_s, 4000000};
    // 128000 is exactly a lower bound and so falls in the class that starts there,
    // audioInter_less128_192K.
    facts.targetAudio = K::AudioFacts {2, 44100, 128000};
    const QString c = u"Convert"_s;
    EXPECT_EQ(
        reported([&] { K::collectConvertInfo(facts, 0); }),
        (QList<Event> {
            ev(c, u"Convert_Source_Format"_s, u"MKV"_s), ev(c, u"Convert_Source_Video_Resolution"_s, u"1920X1080"_s),
            ev(c, u"Convert_Source_Audio_Channel"_s, u"6"_s), ev(c, u"Convert_Source_Audio_SampleRate"_s, u"48000"_s),
            ev(c, u"Convert_Target_Format"_s, u"MP4"_s), ev(c, u"Convert_Target_Video_Resolution"_s, u"1280X720"_s),
            ev(c, u"Convert_Target_Video_Encorder"_s, u"H264"_s),
            ev(c, u"Convert_Target_Video_Bitrate"_s, u"videobitrate_less3_5KK"_s),
            ev(c, u"Convert_Target_Audio_Channel"_s, u"2"_s), ev(c, u"Convert_Target_Audio_SampleRate"_s, u"44100"_s),
            ev(c, u"Convert_Target_Audio_BitRate"_s, u"audioInter_less128_192K"_s)}));

    // An audio file to an audio format in the edit list.
    K::ConvertFacts audio;
    // Neither side has video facts, and the expected list has no resolution, encoder or video
    // rate.
    audio.sourceFormat = u"FLAC"_s;
    // This time the source rate is known, so a source bit rate event appears. 900000 here and
    // 320000 for the target both lie above 256000 and share the top class.
    audio.sourceAudio = K::AudioFacts {2, 96000, 900000};
    audio.targetFormat = u"MP3"_s;
    audio.targetAudio = K::AudioFacts {2, 44100, 320000};
    const QString e = u"Edit"_s;
    EXPECT_EQ(
        reported([&] { K::collectConvertInfo(audio, 1); }),
        (QList<Event> {ev(e, u"Convert_Source_Format"_s, u"FLAC"_s), ev(e, u"Convert_Source_Audio_Channel"_s, u"2"_s),
                       ev(e, u"Convert_Source_Audio_SampleRate"_s, u"96000"_s),
                       ev(e, u"Convert_Source_Audio_BitRate"_s, u"audioInter_greater256K"_s),
                       ev(e, u"Convert_Target_Format"_s, u"MP3"_s), ev(e, u"Convert_Target_Audio_Channel"_s, u"2"_s),
                       ev(e, u"Convert_Target_Audio_SampleRate"_s, u"44100"_s),
                       ev(e, u"Convert_Target_Audio_BitRate"_s, u"audioInter_greater256K"_s)}));
}

// Batches are looked at one by one here because the urgency flag belongs to the batch, not to the
// event.
TEST(KPXGaCollectManager, StartAndErrorsArePostedAtOnceWithTheMachineFacts)
{
    CatalogueSinkScope scope;
    // Set before the start is reported, because the sink's machine facts go out in the same batch,
    // behind the Open event.
    scope.sink->systemParam = {ev(u"PC"_s, u"SysScreenSize"_s, u"1600*1000"_s)};
    K::collectAppStart();
    K::collectErrorMsg(u"NSCocoaErrorDomain"_s, 513, u"SaveFormat"_s);
    K::collectAppClose();
    const auto batches = scope.sink->batches();
    // Fatal on purpose: the checks below index into the list.
    ASSERT_EQ(batches.size(), 3);
    EXPECT_TRUE(batches[0].atOnce);
    EXPECT_EQ(batches[0].events,
              (QList<Event> {ev(u"StartTL"_s, u"Open"_s), ev(u"PC"_s, u"SysScreenSize"_s, u"1600*1000"_s)}));
    EXPECT_TRUE(batches[1].atOnce);
    EXPECT_EQ(batches[1].events.first().category, u"ErrorMessage"_s);
    EXPECT_EQ(batches[1].events.first().action, u"SaveFormat"_s);
    // Domain and code are built into the label as D= and C=. Only the beginning is compared, so
    // the text after S= may vary.
    EXPECT_TRUE(batches[1].events.first().label.startsWith(u"D=NSCocoaErrorDomain-C=513-S="_s))
        << batches[1].events.first().label.toStdString();
    // Closing is an ordinary report and does not ask to be posted at once.
    EXPECT_FALSE(batches[2].atOnce);
}

// A failure is held per device, and what is held outlives the scope. Each device used here must
// therefore end with nothing pending.
TEST(KPXGaCollectManager, AFailedConnectionWaitsForTheDevicesOutcome)
{
    CatalogueSinkScope scope;
    const QString connect = u"Transfer_Connect_State"_s;
    // Fails once, then connects: only the success.
    K::collectTranferConnectState(u"A1"_s, u"Failed"_s);
    // The failure of A1 is held back, so the sink has seen nothing yet.
    EXPECT_TRUE(scope.sink->events().isEmpty());
    K::collectTranferConnectState(u"A1"_s, u"Success"_s);
    // Fails twice: the first failure goes when the second comes, and the second is not held.
    K::collectTranferConnectState(u"B2"_s, u"Failed"_s);
    // The second failure releases one Failed event and leaves nothing held, so B2 needs no tidying
    // up at the end.
    K::collectTranferConnectState(u"B2"_s, u"Failed"_s);
    // A success with nothing held goes at once; devices do not mix.
    K::collectTranferConnectState(u"C3"_s, u"Success"_s);
    // This failure is held again and must not show below. The three expected events are the
    // success of A1, the one failure of B2 and the success of C3.
    K::collectTranferConnectState(u"A1"_s, u"Failed"_s);
    EXPECT_EQ(scope.sink->events(),
              (QList<Event> {ev(u"Transfer"_s, connect, u"Success"_s), ev(u"Transfer"_s, connect, u"Failed"_s),
                             ev(u"Transfer"_s, connect, u"Success"_s)}));
    K::collectTranferConnectState(u"A1"_s, u"Success"_s); // leaves nothing held for other tests
}

// Relies on the stored device list not knowing these serials yet; a list left over with them would
// make the first report silent.
TEST(KPXGaCollectManager, ANewDeviceIsReportedOnceAndItsSerialIsNotKept)
{
    CatalogueSinkScope scope;
    // The last number picks the system: 1 reports the Android version, 2 the iOS version. The
    // model is reported in lower case, while the brand keeps its case.
    const K::DeviceFacts android {u"R58M12ABCDE"_s, u"SM-G991B"_s, u"samsung"_s, u"13"_s, 1};
    K::collectDeviceInfo(android);
    EXPECT_EQ(scope.sink->events(),
              (QList<Event> {ev(u"Transfer"_s, u"Transfer_Device_Type"_s, u"sm-g991b"_s),
                             ev(u"Transfer"_s, u"Transfer_Device_Brand"_s, u"samsung"_s),
                             ev(u"Transfer"_s, u"Transfer_Android_SystemVerion"_s, u"13"_s)}));
    // Again, in another case: already reported.
    K::collectDeviceInfo({u"r58m12abcde"_s, {}, u"samsung"_s, u"14"_s, 1});
    // The count is still three although the system version changed to 14: a known serial silences
    // the whole report, not just the unchanged parts.
    EXPECT_EQ(scope.sink->events().size(), 3);
    // An iPhone without a product type.
    scope.sink->clear();
    // An empty product type leaves out the type event, so two events remain.
    K::collectDeviceInfo({u"00008110-001A"_s, {}, u"Apple"_s, u"17.1"_s, 2});
    EXPECT_EQ(scope.sink->events(),
              (QList<Event> {ev(u"Transfer"_s, u"Transfer_Device_Brand"_s, u"Apple"_s),
                             ev(u"Transfer"_s, u"Transfer_iOS_SystemVerion"_s, u"17.1"_s)}));

    // The list is read as raw bytes, so the serial would be found wherever in the file it was
    // written.
    QFile file(K::deviceListPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    // Raised to upper case first, so that a serial stored in lower case would be caught as well.
    EXPECT_FALSE(stored.toUpper().contains("R58M12ABCDE")) << stored.constData();
    EXPECT_FALSE(stored.contains("00008110")) << stored.constData();
    // The key depends on the installation's random id.
    EXPECT_NE(K::deviceKey(u"R58M12ABCDE"_s, u"a"_s), K::deviceKey(u"R58M12ABCDE"_s, u"b"_s));
    // The case of the serial does not change the key, which is why the second report above counted
    // as the same device.
    EXPECT_EQ(K::deviceKey(u"r58m12abcde"_s, u"a"_s), K::deviceKey(u"R58M12ABCDE"_s, u"a"_s));
}

// Reporting is off as long as no sink is installed, and that includes the side effect of
// remembering devices.
TEST(KPXGaCollectManager, WithoutASinkNothingIsReportedAndNothingIsWritten)
{
    KPXGaCollectManager::installSink(nullptr);
    // An earlier test may have written the list; without removing it the last check would see that
    // old file.
    QFile::remove(K::deviceListPath());
    K::collectAppStart();
    K::collectDeviceInfo({u"X"_s, {}, u"b"_s, u"1"_s, 1});
    // Had the device been noted without being reported, it would count as known once a sink is
    // installed and never be reported.
    EXPECT_FALSE(QFile::exists(K::deviceListPath()));
}
