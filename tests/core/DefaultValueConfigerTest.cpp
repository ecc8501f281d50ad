/*
 * Checks what the two start-up calls leave behind: registered defaults, stored values and output
 * folders. The helper start() imitates a launch by putting a new settings object over the same
 * file and running both calls, so what a test wants to carry from one launch to the next is
 * synchronized to that file first. The fixture replaces the process-wide settings object around
 * each test and afterwards resets the CPU description the last test may have set. Expected values
 * are compared with the settings, the folders on disk and the text of the log.
 */
#include "DefaultValueConfiger.h"
#include "IM_Logger.h"
#include "NoFollow.h"
#include "TestHelpers.h"
#include "UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QString logText()
{
    // Messages still waiting in the logger would be missing from the file without the flush. A log
    // that cannot be opened gives a null string, so a search in it simply finds nothing.
    IM_Logger::flush();
    QFile file(IM_Logger::logFolder() + QStringLiteral("/Vantiqa.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A start of the application as far as the settings go: settings read afresh from the file (the
// registered defaults of the last run are gone), then the two start-up calls.
UserDefaults &start()
{
    // A reference from an earlier start() belongs to the object replaced here, so callers go on
    // with the one returned below and copy out values they want to compare later.
    UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(UserDefaults::standardFilePath()));
    DefaultValueConfiger::initDefaultValues();
    DefaultValueConfiger::initDefaultProductFolder();
    return UserDefaults::standard();
}

// A kernel CPU description: logical processors as (package, core) pairs.
QString fakeTopology(const QString &root, const std::vector<std::pair<int, int>> &cpus)
{
    // The position in the vector becomes the processor number: the second pair (0, 1) gives
    // cpu1/topology with "0" and "1" in its two files, each ending in a newline as in the kernel's
    // own files.
    for (size_t i = 0; i < cpus.size(); ++i) {
        const QString base = root + QStringLiteral("/cpu%1/topology/").arg(i);
        writeFile(base + QStringLiteral("physical_package_id"), QByteArray::number(cpus[i].first) + '\n');
        writeFile(base + QStringLiteral("core_id"), QByteArray::number(cpus[i].second) + '\n');
    }
    // A folder whose name starts with "cpu" but has no number after it. It stands beside the
    // processors in the real tree too, and must not be counted as one.
    QDir().mkpath(root + QStringLiteral("/cpufreq"));
    return root;
}

class DefaultValueConfigerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Values an earlier test set but did not synchronize are dropped here. The settings file
        // itself is not touched, so a test that expects unset keys relies on a file without them.
        UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(UserDefaults::standardFilePath()));
    }
    void TearDown() override
    {
        // Both calls act on static state that outlives the fixture. Without them a fake processor
        // layout or a test's settings object would reach the next test.
        DefaultValueConfiger::setCpuTopologyForTesting(QString(), QString());
        UserDefaults::installStandardForTesting(nullptr);
    }
    QString movies(const QString &sub) const
    {
        // An empty sub gives the product folder itself, with no slash at the end; "Edited" gives
        // the folder of that name inside it.
        return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + QStringLiteral("/Pelliqo Vantiqa")
            + (sub.isEmpty() ? QString() : QLatin1Char('/') + sub);
    }
};

TEST_F(DefaultValueConfigerTest, FirstStartRegistersEveryKeyAndCreatesTheProductFolders)
{
    // One second of slack keeps the later comparison true if the date is stored in whole seconds:
    // a start at 12:00:00.7 kept as 12:00:00 would otherwise seem to lie before the test.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    UserDefaults &defaults = start();

    // Registered values are fallbacks that objectForKey() finds when nothing is stored. They must
    // stay out of the stored settings, because a stored value would look like the user's choice
    // and win over a different default at the next start.
    const std::pair<const char *, QVariant> registered[] = {
        {"GeneralAlertSound", true},
        {"GeneralCheckForUpdata", 3},
        {"GeneralSilentPlayMode", false},
        {"ConvertSameAsSource", false},
        {"ConvertEditedSameAsSource", false},
        {"ConvertAddFilesToiTunes", false},
        {"ConvertOpenChapterOfDvd", true},
        {"ConvertKeepMediaMetadata", false},
        {"ConvertRemoveSrcFileItem", false},
        {"ConvertExportContent", 1},
        {"MegerConvertOneMode", 0},
        {"SpeedUpConvert", 0},
        {"ShowLoadDVDPreferencesWindow", true},
        {"TrimMergeCheckBtnState", 1},
        {"SubtitleDefaultLanguage", QStringLiteral("en")},
        {"SubtitleDefaultEncoding", -1},
        {"DesiredVideoResolution", QStringLiteral("720P")},
        {"DefaultSubtitleLanguageCode", QStringLiteral("en")},
        {"YouTubeAutoDownloadMode", false},
        {"AutoDownloadYouTubeCaptions", true},
        {"AutoDownloadMergeSubtitle", true},
        {"isAutoResumeTask", true},
        {"AutoDownloadSpeedup", false},
        {"MaximumDownloadingTaskCount", 4},
    };
    for (const auto &[key, value] : registered) {
        const QVariant actual = defaults.objectForKey(QString::fromLatin1(key));
        EXPECT_EQ(actual, value) << key << " = " << str(actual.toString());
        EXPECT_FALSE(defaults.hasStoredValue(QString::fromLatin1(key))) << key << " must only be registered";
    }
    // The exact number depends on the processor of the machine, so just the lower bound is checked
    // here; the test on parallel conversions uses fake layouts to pin it down.
    EXPECT_GE(defaults.integerForKey(QStringLiteral("ConvertTaskNumber")), 1);

    const QDateTime first = defaults.dateForKey(QStringLiteral("FirstOpenDay"));
    EXPECT_TRUE(first >= before && first <= QDateTime::currentDateTimeUtc()) << str(first.toString(Qt::ISODate));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("ReplaceOldPreferenceWithUpdateKeyFor3X")));
    EXPECT_EQ(str(defaults.stringForKey(QStringLiteral("AppleShowScrollBars"))), "Always");

    const std::pair<const char *, QString> folders[] = {
        {"convertedPath", movies(QStringLiteral("Converted"))},
        {"editedPath", movies(QStringLiteral("Edited"))},
        {"kVideoCompressOutputPathKey", movies(QStringLiteral("Compressed"))},
        {"SnapFolderPath",
         QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QStringLiteral("/Pelliqo Vantiqa")},
        {"BurnVideoExporterCustomizePath", movies(QStringLiteral("Burned"))},
        {"DownloadDirectoryPath", movies(QStringLiteral("Downloaded"))},
    };
    // A remembered path alone is not enough: the folder must also exist on disk after the start.
    for (const auto &[key, folder] : folders) {
        EXPECT_EQ(str(defaults.stringForKey(QString::fromLatin1(key))), str(folder)) << key;
        EXPECT_TRUE(QFileInfo(folder).isDir()) << str(folder);
    }
    // The message belongs to a key without a stored value, so it appears here because nothing has
    // set convertedPath before this start.
    EXPECT_TRUE(logText().contains(QStringLiteral("Cache miss for key:convertedPath,use default")));
}

TEST_F(DefaultValueConfigerTest, LaterStartsKeepTheFirstDayAndFollowThePreferredLanguage)
{
    // The date is copied out, since the settings object it came from is replaced by the second
    // start.
    const QDateTime first = start().dateForKey(QStringLiteral("FirstOpenDay"));
    // The list is in order of preference. The first entry, "fr-CA", has to become the subtitle
    // language although "en" is in the list as well.
    UserDefaults::standard().setValue(QStringLiteral("AppleLanguages"),
                                      QVariantList {QStringLiteral("fr-CA"), QStringLiteral("en")});
    // The next start() reads the file, so the language list and the first day must be in it by
    // then.
    UserDefaults::standard().synchronize();

    UserDefaults &second = start();
    EXPECT_EQ(second.dateForKey(QStringLiteral("FirstOpenDay")), first);
    EXPECT_EQ(str(second.stringForKey(QStringLiteral("SubtitleDefaultLanguage"))), "fr-CA");

    // The user's own choice wins over any registered one.
    second.setValue(QStringLiteral("SubtitleDefaultLanguage"), QStringLiteral("de"));
    second.synchronize();
    // AppleLanguages still begins with "fr-CA" at this start, so "de" can come from nowhere but
    // the stored value.
    EXPECT_EQ(str(start().stringForKey(QStringLiteral("SubtitleDefaultLanguage"))), "de");
}

TEST_F(DefaultValueConfigerTest, TheMigrationFlagNeverWipesTheUsersSettings)
{
    // An invalid flag stands for a key that is not stored at all, which differs from a stored
    // false or 0.
    struct Case
    {
        const char *name;
        QVariant flag;
    };
    const Case cases[]
        = {{"absent", QVariant()}, {"off", false}, {"zero", 0}, {"on", true}, {"not a number", QStringLiteral("done")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The file goes before the new object is installed. In the other order that object would
        // have read the settings of the previous case.
        QFile::remove(UserDefaults::standardFilePath());
        UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(UserDefaults::standardFilePath()));
        UserDefaults &before = UserDefaults::standard();
        before.setValue(QStringLiteral("ConvertTaskNumber"), 3);
        before.setValue(QStringLiteral("convertedPath"), QStringLiteral("/somewhere"));
        if (c.flag.isValid())
            before.setValue(QStringLiteral("ReplaceOldPreferenceWithUpdateKeyFor3X"), c.flag);
        // If the values never reached the file, start() would have nothing to preserve and the
        // checks below would say nothing about the flag.
        ASSERT_TRUE(before.synchronize());

        UserDefaults &after = start();
        EXPECT_EQ(after.integerForKey(QStringLiteral("ConvertTaskNumber")), 3);
        EXPECT_TRUE(QFileInfo::exists(UserDefaults::standardFilePath()));
        // The flag ends up true for the absent, false, 0 and true cases, while the text "done" is
        // left as it was. The task number 3 survives in all five.
        if (c.flag.typeId() == QMetaType::QString)
            EXPECT_EQ(str(after.stringForKey(QStringLiteral("ReplaceOldPreferenceWithUpdateKeyFor3X"))), "done");
        else
            EXPECT_TRUE(after.boolForKey(QStringLiteral("ReplaceOldPreferenceWithUpdateKeyFor3X")));
    }
}

TEST_F(DefaultValueConfigerTest, RememberedFoldersThatCannotBeUsedFallBackToTheDefault)
{
    const QString kept = QDir::homePath() + QStringLiteral("/My Exports");
    QDir().mkpath(kept);
    const QString file = QDir::homePath() + QStringLiteral("/not-a-folder");
    writeFile(file, "x");
    const QString locked = QDir::homePath() + QStringLiteral("/locked");
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Permission bits do not stop a process running as root. The kernel is asked whether this
    // process can write there, and the locked case is added below when it cannot.
    const bool canTestLocked = ::access(QFile::encodeName(locked).constData(), W_OK) != 0;

    // keep says whether the remembered path survives the check; log is the message to look for, or
    // null when none is checked.
    struct Case
    {
        QString remembered;
        bool keep;
        const char *log;
    };
    std::vector<Case> cases = {
        {kept, true, nullptr},
        {QStringLiteral("/media/removed-volume/Converted"), false,
         "Cache path:/media/removed-volume/Converted not found,use default"},
        {file, false, "not found,use default"},
    };
    if (canTestLocked)
        cases.push_back({locked, false, "not writeable,use default"});

    const QString fallback = movies(QStringLiteral("Converted"));
    for (const Case &c : cases) {
        SCOPED_TRACE(str(c.remembered));
        UserDefaults::standard().setValue(QStringLiteral("convertedPath"), c.remembered);
        // The default folder is expected on disk in every case, also when the remembered one is
        // kept. The setting changes to the default when the remembered path is missing, is a file
        // or cannot be written to.
        checkOutputDir(QStringLiteral("convertedPath"), fallback);
        EXPECT_TRUE(QFileInfo(fallback).isDir());
        EXPECT_EQ(str(UserDefaults::standard().stringForKey(QStringLiteral("convertedPath"))),
                  str(c.keep ? c.remembered : fallback));
        if (c.log) {
            EXPECT_TRUE(logText().contains(QString::fromLatin1(c.log))) << str(logText());
        }
    }
    // Gives the owner full access again, so the folder does not stay read-only after the test.
    NoFollow::setMode(QFile::encodeName(locked).toStdString(), 0700);
}

TEST_F(DefaultValueConfigerTest, TheOldConvertedFolderKeyMovesOver)
{
    UserDefaults &defaults = UserDefaults::standard();
    // This value is a marker and not a path. It turns on ConvertSameAsSource and the old key
    // stays, whereas a real folder, as in the second half, moves to convertedPath and the old key
    // is removed.
    defaults.setValue(QStringLiteral("SelectedPathKey"), QStringLiteral("SameAsSourceID"));
    defaults.synchronize();
    UserDefaults &first = start();
    EXPECT_TRUE(first.boolForKey(QStringLiteral("ConvertSameAsSource")));
    EXPECT_EQ(str(first.stringForKey(QStringLiteral("SelectedPathKey"))), "SameAsSourceID");

    const QString chosen = QDir::homePath() + QStringLiteral("/Chosen Folder");
    QDir().mkpath(chosen);
    first.setValue(QStringLiteral("SelectedPathKey"), chosen);
    first.synchronize();
    UserDefaults &second = start();
    EXPECT_EQ(str(second.stringForKey(QStringLiteral("convertedPath"))), str(chosen));
    EXPECT_FALSE(second.hasStoredValue(QStringLiteral("SelectedPathKey")));
}

TEST_F(DefaultValueConfigerTest, ParallelConversionsDefaultToThePhysicalCores)
{
    const QString root = QDir::homePath() + QStringLiteral("/topology");
    // Twelve cores with two hardware threads each; two packages whose core numbers repeat.
    std::vector<std::pair<int, int>> twelve, twoPackages;
    // Processors 0 and 12 both get the pair (0, 0), 1 and 13 get (0, 1), and so on: 24 entries but
    // 12 different pairs.
    for (int i = 0; i < 24; ++i)
        twelve.push_back({0, i % 12});
    // Processors 0 to 7 are in package 0 and 8 to 15 in package 1, each with cores 0 to 3 twice.
    // That makes 8 different pairs; counting core numbers without their package would give 4.
    for (int i = 0; i < 16; ++i)
        twoPackages.push_back({i / 8, i % 4});
    const QString cpuInfo = QDir::homePath() + QStringLiteral("/cpuinfo");
    // Processors 0 and 1 share package 0, core 0, and processor 2 is core 1, so three entries
    // stand for two cores.
    writeFile(cpuInfo,
              "processor\t: 0\nphysical id\t: 0\ncore id\t\t: 0\n\nprocessor\t: 1\nphysical id\t: 0\n"
              "core id\t\t: 0\n\nprocessor\t: 2\nphysical id\t: 0\ncore id\t\t: 1\n\n");

    struct Case
    {
        const char *name;
        QString sys;
        QString info;
        qint64 expected;
    };
    // The first two cases name a cpuinfo path that does not exist, so their count must come from
    // the folder tree. The third has no tree and needs the file; with neither, the default is one
    // task.
    const Case cases[] = {
        {"12 cores, 24 threads", fakeTopology(root + QStringLiteral("/a"), twelve), QStringLiteral("/nonexistent"), 12},
        {"2 packages of 4 cores", fakeTopology(root + QStringLiteral("/b"), twoPackages),
         QStringLiteral("/nonexistent"), 8},
        {"cpuinfo only", root + QStringLiteral("/none"), cpuInfo, 2},
        {"nothing readable", root + QStringLiteral("/none"), QStringLiteral("/nonexistent"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The layout has to be set before start(), which works out the default. As that default is
        // registered and not stored, each case gets a new count.
        DefaultValueConfiger::setCpuTopologyForTesting(c.sys, c.info);
        EXPECT_EQ(start().integerForKey(QStringLiteral("ConvertTaskNumber")), c.expected);
    }
    // The machine's own answer is a real count.
    const std::optional<int> own = DefaultValueConfiger::physicalCoreCount(QStringLiteral("/sys/devices/system/cpu"),
                                                                           QStringLiteral("/proc/cpuinfo"));
    // Reading an empty optional below would be undefined, so the test stops here if there is no
    // count.
    ASSERT_TRUE(own.has_value());
    EXPECT_GE(*own, 1);
}

} // namespace
