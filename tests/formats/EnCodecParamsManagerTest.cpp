#include "EnCodecParamsManager.h"

#include "EnCodecParamsManagerDelegate.h"
#include "FileSizeLimit.h"
#include "FormatsTestSupport.h"
#include "FourCC.h"
#include "Localizer.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

using namespace FormatsTestSupport;

namespace {

// Writes the manager's callbacks into one list, so that a test can compare their order as well as
// their presence. The two FourCC questions answer "no preference" (nullopt) unless a test sets a
// value.
struct RecordingDelegate : EnCodecParamsManagerDelegate
{
    QStringList calls;
    std::optional<QString> videoFourCC;
    std::optional<QString> audioFourCC;
    bool takesNewIDs = true;
    EncFormatError lastError;
    // Stays -1 until a custom format has been added, so a real ID here proves that the success
    // callback came.
    int newID = -1;

    void beginAddCustomFormat() override { calls << QStringLiteral("begin"); }
    void endAddCustomFormat() override { calls << QStringLiteral("end"); }
    std::optional<QString> defaultVideoFourCC() override { return videoFourCC; }
    std::optional<QString> defaultAudeoFourCC() override { return audioFourCC; }
    void changedCurrentForamt(const FormatItemPtr &format) override
    {
        calls << QStringLiteral("format:") + (format ? format->title() : QStringLiteral("null"));
    }
    void changedCurrentParam(const FormatItemPtr &format) override
    {
        calls << QStringLiteral("param:") + (format ? format->title() : QStringLiteral("null"));
    }
    bool implementsAddCustomFormatSuccessed() const override { return takesNewIDs; }
    void addCustomFormatSuccessed(int id) override
    {
        newID = id;
        calls << QStringLiteral("added");
    }
    void addCustomFormatFailed(const EncFormatError &error) override
    {
        lastError = error;
        calls << QStringLiteral("failed");
    }
};

// A settings sheet that answers as scripted.
struct ScriptedSheet : EncSettingSheet
{
    // Lives outside the sheet because the manager gets a new sheet from the factory for an edit
    // and drops it afterwards. The first four members are the answers the test prepares;
    // shownFormat and runs are what it reads back.
    struct Script
    {
        int result = EncSettingSheet::kConfirmCode;
        bool customInput = false;
        QString title;
        std::function<void(tagEncodeParamEx &)> edit;
        FormatItemPtr shownFormat;
        int runs = 0;
    };
    explicit ScriptedSheet(Script &script)
        : m_script(script)
    {
    }
    void setFormatItem(const FormatItemPtr &format, const tagEncodeParamEx &param) override
    {
        // The parameters are copied, so the edit changes the sheet's own record; the manager sees
        // the new values only by asking for encodeParam().
        m_script.shownFormat = format;
        m_param = param;
    }
    // Answers at once, without an event loop. The edit is applied whatever the result is, so a
    // cancelled sheet also holds changed parameters and a test can show that the manager ignores
    // them.
    int runModal() override
    {
        ++m_script.runs;
        if (m_script.edit)
            m_script.edit(m_param);
        return m_script.result;
    }
    bool hasCustomInput() const override { return m_script.customInput; }
    QString title() const override { return m_script.title; }
    const tagEncodeParamEx &encodeParam() const override { return m_param; }

    // A reference, so the Script must outlive the sheet; the fixture's member does.
    Script &m_script;
    tagEncodeParamEx m_param = zeroRecord();
};

// Installs the catalogue before a manager is made, since makeManager hands the catalogue pointer
// to the constructor. Format 10 is the catalogue's default, 11 differs from it in container,
// extension and frame rate, and 12 carries a device name.
class ParamsManager : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        formats = {
            format(10, QStringLiteral("MP4"),
                   {{QStringLiteral("Defaults"), QVariantMap {{QStringLiteral("VideoFramerate"), 29.97002997}}}}),
            format(11, QStringLiteral("MKV"),
                   {{QStringLiteral("Container"), QStringLiteral("MMKV")},
                    {QStringLiteral("Ext"), QStringLiteral(".mkv")},
                    {QStringLiteral("Defaults"), QVariantMap {{QStringLiteral("VideoFramerate"), 23.976}}}}),
            format(12, QStringLiteral("YouTube"),
                   {{QStringLiteral("Sub"), 301}, {QStringLiteral("DeviceID"), QStringLiteral("YouTubeHD")}}),
        };
        catalogue = installCatalogue(formats);
    }

    // Each call gives an independent manager that shares the fixture's delegate, script and
    // warnings. It uses the catalogue pointer as it is at that moment, so a test that swaps the
    // shared EncFormatMgr must update the pointer first.
    std::unique_ptr<EnCodecParamsManager> makeManager()
    {
        auto manager = std::make_unique<EnCodecParamsManager>(catalogue);
        manager->setDelegate(&delegate);
        manager->setSheetFactory([this] { return std::make_unique<ScriptedSheet>(script); });
        manager->setWarningPresenter([this](const QString &message) { warnings << message; });
        return manager;
    }

    QVariantList formats;
    EncFormatMgr *catalogue = nullptr;
    RecordingDelegate delegate;
    ScriptedSheet::Script script;
    QStringList warnings;
};

// Adds no separator between prefix and name: the last-used ID is asked for with a leading slash,
// while the LastUsedEnc names follow the prefix directly.
QString key(const char *name)
{
    return EnCodecParamsManager::keyPrefix() + QLatin1String(name);
}

} // namespace

TEST_F(ParamsManager, StartsFromTheLastUsedFormatOrTheDefault)
{
    EXPECT_EQ(EnCodecParamsManager::lastUsedFormatIDKey(), QStringLiteral("Vantiqa/LastUsedFormatID"));
    {
        auto manager = makeManager();
        EXPECT_EQ(manager->currentFormatID(), 10) << "nothing stored: the catalogue's default";
        EXPECT_EQ(manager->currntEncodeParam()->VideoParam.VideoEncodeSpeed, 1);
        EXPECT_EQ(FourCCToString(manager->currntEncodeParam()->VideoParam.VideoFourCC), QStringLiteral("H264"));
    }
    // Stored before the next manager is made, because the last-used ID is taken up at
    // construction.
    UserDefaults::standard().setObject(key("/LastUsedFormatID"), 11);
    EXPECT_EQ(makeManager()->currentFormatID(), 11);
    UserDefaults::standard().setObject(key("/LastUsedFormatID"), 4711);
    EXPECT_EQ(makeManager()->currentFormatID(), 10) << "an unknown ID falls back to the default";
}

TEST_F(ParamsManager, SelectingSavesTheParametersAndReselectingDoesNothing)
{
    auto manager = makeManager();
    auto &defaults = UserDefaults::standard();
    // Three selections that must leave no trace: the current format, a negative ID and an ID the
    // catalogue lacks. The absent key below shows that even the current format's ID was not
    // written.
    manager->selectedFormatForID(10); // already current
    manager->selectedFormatForID(-3);
    manager->selectedFormatForID(999);
    EXPECT_FALSE(defaults.hasStoredValue(key("/LastUsedFormatID")));
    EXPECT_TRUE(delegate.calls.isEmpty());

    manager->selectedFormatForID(11);
    EXPECT_EQ(manager->currentFormatID(), 11);
    EXPECT_EQ(delegate.calls, QStringList {QStringLiteral("format:MKV")});
    EXPECT_EQ(defaults.integerForKey(key("/LastUsedFormatID")), 11);
    EXPECT_EQ(defaults.integerForKey(key("LastUsedEnc/FourCC")), qint64(StringToFourCC(QStringLiteral("MMKV"))));
    EXPECT_EQ(defaults.integerForKey(key("LastUsedEnc/AudioSampleRate")), 44100);
    EXPECT_EQ(defaults.integerForKey(key("LastUsedEnc/EncAutoFlag")), 126);
    // The format's 23.976 is stored as 23.97, where rounding would have given 23.98.
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(key("LastUsedEnc/VideoFramerate")), 23.97);

    // The choice survives a restart (the file is written).
    UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(UserDefaults::standardFilePath()));
    EXPECT_EQ(makeManager()->currentFormatID(), 11);
}

// Neither plain cutting nor plain rounding passes this table: 23.976 must give 23.97 and not
// 23.98, yet 29.999 must give 30 and not 29.99. A value that is no usable rate, such as NaN or
// 1e300, is stored as 0.
TEST_F(ParamsManager, StoredFrameRatesAreCutToTwoDecimals)
{
    const double cases[][2] = {{29.97002997, 29.97}, {23.976, 23.97},   {25, 25},  {59.94005994, 59.94}, {0, 0},
                               {29.999, 30},         {std::nan(""), 0}, {1e300, 0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(EnCodecParamsManager::storedFrameRate(c[0]), c[1]) << c[0];
}

TEST_F(ParamsManager, ConfirmedSheetWithoutCustomInputSavesForTheFormat)
{
    auto manager = makeManager();
    delegate.audioFourCC = QStringLiteral("MP3");
    script.edit = [](tagEncodeParamEx &p) { p.VideoParam.VideoBitrate = 777000; };
    manager->editFormatForID(11, false);
    EXPECT_EQ(script.runs, 1);
    EXPECT_EQ(script.shownFormat->iD(), 11);
    // Format 11 was not current before the edit, so the change of format is reported ahead of the
    // change of parameters, both inside the begin and end pair.
    EXPECT_EQ(delegate.calls,
              (QStringList {QStringLiteral("begin"), QStringLiteral("format:MKV"), QStringLiteral("param:MKV"),
                            QStringLiteral("end")}));
    EXPECT_EQ(manager->currntEncodeParam()->VideoParam.VideoBitrate, 777000);
    EXPECT_EQ(UserDefaults::standard().integerForKey(key("LastUsedEnc/VideoBitrate")), 777000);

    // A cancelled sheet changes nothing; a negative ID shows nothing.
    delegate.calls.clear();
    // The script still writes a bitrate of 1 into the sheet, so the 777000 found afterwards shows
    // that the cancelled values were dropped. A single begin and end pair for two calls shows that
    // the negative ID returned before the delegate heard of it.
    script.result = 0;
    script.edit = [](tagEncodeParamEx &p) { p.VideoParam.VideoBitrate = 1; };
    manager->editFormatForID(11, false);
    manager->editFormatForID(-1, false);
    EXPECT_EQ(manager->currntEncodeParam()->VideoParam.VideoBitrate, 777000);
    EXPECT_EQ(delegate.calls, (QStringList {QStringLiteral("begin"), QStringLiteral("end")}));
}

TEST_F(ParamsManager, CustomFormatsAreCreatedReplacedDeletedAndSurviveARestart)
{
    auto manager = makeManager();
    QStringList labels;
    manager->setAnalyticsSender([&labels](const QString &category, const QString &action, const QString &label, int) {
        labels << category + QLatin1Char('/') + action + QLatin1Char('/') + label;
    });
    // With custom input the confirmed sheet's title names a custom format to create, instead of
    // the values being saved for the edited format.
    script.customInput = true;
    script.title = QStringLiteral("My MP4");
    script.edit = [](tagEncodeParamEx &p) {
        p.VideoParam.VideoWidth = 640;
        p.VideoParam.VideoHeight = 360;
        p.VideoParam.VideoBitrate = 900000;
    };
    manager->editFormatForID(10, false);
    const FormatItemPtr custom = catalogue->formatItemForTitle(QStringLiteral("My MP4"));
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->isCustomFormat());
    EXPECT_EQ(manager->currentFormatID(), custom->iD());
    EXPECT_EQ(delegate.newID, custom->iD());
    EXPECT_EQ(catalogue->recently().value(0), custom) << "made the most recently used";
    // The label says Smart although the sheet set 640x360 and 900000, because the base format
    // leaves these values automatic.
    EXPECT_EQ(labels, QStringList {QStringLiteral("Convert/Customformat/MP4_Smart_Smart-Smart_H264-AAC")});

    // A second one under another name from the first: both exist.
    script.title = QStringLiteral("My MP4 small");
    // The title decides between adding and replacing: this edits the first custom format, but the
    // new name makes a second one with its own ID.
    manager->editFormatForID(custom->iD(), false);
    const FormatItemPtr second = catalogue->formatItemForTitle(QStringLiteral("My MP4 small"));
    ASSERT_TRUE(second);
    EXPECT_NE(second->iD(), custom->iD());
    EXPECT_TRUE(catalogue->formatItemForTitle(QStringLiteral("My MP4")));

    // Saving under its own name replaces the format in place (same ID, new values).
    script.title = QStringLiteral("My MP4");
    script.edit = [](tagEncodeParamEx &p) { p.VideoParam.VideoBitrate = 1200000; };
    manager->editFormatForID(custom->iD(), false);
    // Looked up again instead of read through the older pointer, so the check holds whether the
    // catalogue changes the item or puts a new one in its place.
    const FormatItemPtr replaced = catalogue->formatItemForTitle(QStringLiteral("My MP4"));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->iD(), custom->iD());
    EXPECT_EQ(replaced->videoBitrate(), 1200000);

    // Survives a restart of the catalogue.
    const QString formatFile = catalogue->formatFile();
    const QString customFile = catalogue->customFormatFile();
    // Both paths are read before the swap, because the fixture's raw pointer refers to the manager
    // being replaced. It is fetched again right after.
    EncFormatMgr::installSharedManagerForTesting(std::make_unique<EncFormatMgr>(formatFile, customFile));
    catalogue = EncFormatMgr::sharedManager();
    ASSERT_TRUE(catalogue->formatItemForTitle(QStringLiteral("My MP4")));
    EXPECT_EQ(catalogue->formatItemForTitle(QStringLiteral("My MP4"))->videoBitrate(), 1200000);
    ASSERT_TRUE(catalogue->formatItemForTitle(QStringLiteral("My MP4 small")));

    // Deleted, it stays deleted; the other custom format stays.
    auto restarted = makeManager();
    // The ID comes from before the restart, so this also relies on custom formats keeping their
    // IDs when the file is read again.
    EXPECT_TRUE(restarted->deleteCustomFormatForID(custom->iD()));
    EXPECT_FALSE(restarted->deleteCustomFormatForID(10)) << "catalogue formats cannot be deleted";
    // A second reading of the same files shows that the deletion reached the disk and not just the
    // list in memory.
    EncFormatMgr::installSharedManagerForTesting(std::make_unique<EncFormatMgr>(formatFile, customFile));
    catalogue = EncFormatMgr::sharedManager();
    EXPECT_FALSE(catalogue->formatItemForTitle(QStringLiteral("My MP4")));
    EXPECT_TRUE(catalogue->formatItemForTitle(QStringLiteral("My MP4 small")));
}

TEST_F(ParamsManager, AWriteFailureIsReportedAndLosesNothing)
{
    auto manager = makeManager();
    script.customInput = true;
    script.title = QStringLiteral("Kept");
    manager->editFormatForID(10, false);
    ASSERT_TRUE(catalogue->formatItemForTitle(QStringLiteral("Kept")));
    const QString customFile = catalogue->customFormatFile();
    QFile saved(customFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The exact bytes with one custom format saved; both failures below must leave the file equal
    // to this.
    const QByteArray before = saved.readAll();
    saved.close();

    // Runs one failing save. The current format is set back to 10 first, as saving a custom format
    // makes that one current, and the record of calls and error is cleared so that what is checked
    // belongs to this attempt. The fault exists only around the edit: fixIt runs before the checks
    // because they read the file themselves.
    const auto attempt
        = [&](const QString &title, const std::function<void()> &breakIt, const std::function<void()> &fixIt) {
              manager->selectedFormatForID(10);
              delegate.calls.clear();
              delegate.lastError = {};
              script.title = title;
              breakIt();
              manager->editFormatForID(10, false);
              fixIt();
              EXPECT_TRUE(delegate.calls.contains(QStringLiteral("failed"))) << title.toStdString();
              EXPECT_FALSE(delegate.calls.contains(QStringLiteral("added"))) << title.toStdString();
              EXPECT_EQ(manager->currentFormatID(), 10) << "the edited format stays current";
              EXPECT_FALSE(catalogue->formatItemForTitle(title));
              EXPECT_TRUE(catalogue->formatItemForTitle(QStringLiteral("Kept")));
              QFile after(customFile);
              EXPECT_TRUE(after.open(QIODevice::ReadOnly));
              EXPECT_EQ(after.readAll(), before) << "the file on disk is untouched";
              // A separate catalogue read from disk, so the surviving format is proved by the file
              // and not by what the shared catalogue holds in memory.
              EncFormatMgr reread(catalogue->formatFile(), customFile);
              EXPECT_TRUE(reread.formatItemForTitle(QStringLiteral("Kept")));
              EXPECT_FALSE(EnCodecParamsManager::customFormatFailureMessage(delegate.lastError).isEmpty())
                  << delegate.lastError.code;
              EXPECT_EQ(EnCodecParamsManager::customFormatFailureMessage(delegate.lastError),
                        Localizer::string(QStringLiteral("Custom failed.Click 'Fix' to retry.")));
          };

    // The folder of the file is gone and cannot be made again (a file is in its way).
    const QString folder = QFileInfo(customFile).absolutePath();
    const QString aside = folder + QStringLiteral(".aside");
    attempt(
        QStringLiteral("Lost"),
        [&] {
            // A plain file now has the folder's name, so creating the folder again fails as well
            // as opening the file inside it.
            ASSERT_TRUE(QDir().rename(folder, aside));
            QFile blocker(folder);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        },
        [&] {
            // The blocking file has to go first, or the real folder could not take its name back.
            QFile::remove(folder);
            ASSERT_TRUE(QDir().rename(aside, folder));
        });
    EXPECT_EQ(delegate.lastError.code, 513);

    // The disk takes only part of the file (as when it is full): a short file must not replace the
    // one that holds every custom format.
    std::optional<FileSizeLimit> fullDisk;
    // The limit is set in one lambda and lifted in the other, hence the optional outside both.
    // Half the present size cannot be enough, since the new file would hold the saved format and
    // one more.
    attempt(
        QStringLiteral("Too big"), [&] { fullDisk.emplace(before.size() / 2); }, [&] { fullDisk.reset(); });
    // A short write has its own code, different from the 513 of the missing folder, though attempt
    // expects the same message for both.
    EXPECT_EQ(delegate.lastError.code, -11102);

    // Some codes have no words for the user: the text is empty for this one.
    EXPECT_TRUE(EnCodecParamsManager::customFormatFailureMessage(EncFormatError {-11101, {}}).isEmpty());
}

TEST_F(ParamsManager, DuplicateCustomNamesAreRefused)
{
    auto manager = makeManager();
    script.customInput = true;
    script.title = QStringLiteral("Mine");
    manager->editFormatForID(10, false);
    const FormatItemPtr mine = catalogue->formatItemForTitle(QStringLiteral("Mine"));
    ASSERT_TRUE(mine);

    EXPECT_FALSE(manager->willDoneIfContinue(QString(), nullptr));
    EXPECT_TRUE(warnings.isEmpty()) << "an empty name is refused without a warning";
    EXPECT_TRUE(manager->willDoneIfContinue(QStringLiteral("Fresh"), catalogue->formatItemForID(10)));
    // A catalogue title is taken, whatever is being edited.
    EXPECT_FALSE(manager->willDoneIfContinue(QStringLiteral("MP4"), catalogue->formatItemForID(10)));
    // Exactly one warning so far, so the accepted name "Fresh" added none and "MP4" was refused
    // even though the format edited is the one with that title.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first(),
              QStringLiteral("An item with the same name already exists, please use a different name."));
    // The custom format's own name is free while that very format is edited.
    EXPECT_TRUE(manager->willDoneIfContinue(QStringLiteral("Mine"), mine));
    // The same name is refused once another format is edited. This is the second warning; the
    // accepted case just before raised none.
    EXPECT_FALSE(manager->willDoneIfContinue(QStringLiteral("Mine"), catalogue->formatItemForID(10)));
    EXPECT_EQ(warnings.size(), 2);
}

TEST_F(ParamsManager, CurrentFormatQuestions)
{
    auto manager = makeManager();
    EXPECT_TRUE(manager->currentFormatIsHttpMP4());
    EXPECT_EQ(manager->currentFormatName(), QStringLiteral("mp4"));
    EXPECT_EQ(manager->currentCategoryID(), 1);
    EXPECT_EQ(manager->defaultFormatID(), 10);
    manager->selectedFormatForID(11);
    EXPECT_FALSE(manager->currentFormatIsHttpMP4());
    manager->selectedFormatForID(12);
    // Format 12 names no container of its own and so counts as MP4, like format 10; format 11 sets
    // MMKV and does not.
    EXPECT_TRUE(manager->currentFormatIsHttpMP4());
    // The DeviceID "YouTubeHD" comes back in lower case.
    EXPECT_EQ(manager->currentDeviceName(), QStringLiteral("youtubehd"));
}

TEST_F(ParamsManager, AnalyticsLabels)
{
    const FormatItemPtr mp4 = catalogue->formatItemForID(10);
    tagEncodeParamEx p = zeroRecord();
    mp4->getDefaultSettings(&p);
    // A real bitrate is set, yet the label still reads Smart for it, because format 10 leaves it
    // automatic.
    p.VideoParam.VideoBitrate = 1000;
    EXPECT_EQ(EnCodecParamsManager::customFormatAnalyticsLabel(*mp4, p),
              QStringLiteral("MP4_Smart_Smart-Smart_H264-AAC"));

    // Replaces the shared catalogue without updating the fixture's pointer, so the formats below
    // are fetched through sharedManager(). The record p is kept and still holds the codecs of
    // format 10.
    installCatalogue({format(20, QStringLiteral("Fixed"),
                             {{QStringLiteral("Defaults"), QVariantMap {{QStringLiteral("EncAutoFlag"), 0}}}}),
                      format(21, QStringLiteral("Audio"),
                             {{QStringLiteral("Defaults"), QVariantMap {{QStringLiteral("VideoDisable"), 1}}}})});
    const FormatItemPtr fixed = EncFormatMgr::sharedManager()->formatItemForID(20);
    p.VideoParam.VideoWidth = 640;
    p.VideoParam.VideoHeight = 360;
    p.AudioParam.AudioBitrate = 96000;
    // With an EncAutoFlag of 0 in the format the numbers themselves appear: container,
    // width*height, video-audio bitrates, then video-audio codecs.
    EXPECT_EQ(EnCodecParamsManager::customFormatAnalyticsLabel(*fixed, p),
              QStringLiteral("MP4_640*360_1000-96000_H264-AAC"));
    // Without video the size reads 0*0 although p still holds 640x360, and the video bitrate and
    // codec drop out of their pairs.
    p.VideoDisable = 1;
    EXPECT_EQ(EnCodecParamsManager::customFormatAnalyticsLabel(*fixed, p), QStringLiteral("MP4_0*0_96000_AAC"));
    const FormatItemPtr audio = EncFormatMgr::sharedManager()->formatItemForID(21);
    // The same p gave 96000 with format 20 and gives Smart here, so the format passed in, not the
    // record, decides what counts as automatic.
    EXPECT_EQ(EnCodecParamsManager::customFormatAnalyticsLabel(*audio, p), QStringLiteral("MP4_0*0_Smart_AAC"));
}
