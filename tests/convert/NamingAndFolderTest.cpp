#include "ConvertAnalytics.h"
#include "ConvertTestSupport.h"
#include "OutputFolder.h"
#include "OutputTitle.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ConvertTestSupport;

TEST(OutputTitleRules, BaseTitleStripsOnlyATrailingCounter)
{
    const std::pair<const char *, const char *> table[] = {
        {"clip", "clip"}, {"clip(3)", "clip"}, {"clip()", "clip"},       {"clip(ab)", "clip(ab)"},
        {"(3)", "(3)"},   {"a(1)(2)", "a(1)"}, {"clip(3)x", "clip(3)x"}, {"", ""},
    };
    for (const auto &[title, base] : table)
        EXPECT_EQ(OutputTitle::baseTitle(QString::fromLatin1(title)), QString::fromLatin1(base)) << title;
}

TEST(OutputTitleRules, FreeTitlesCountFromOne)
{
    QStringList used {QStringLiteral("clip"), QStringLiteral("clip(1)")};
    const auto isUsed = [&](const QString &t) { return used.contains(t); };
    EXPECT_EQ(OutputTitle::unusedTitle(QStringLiteral("new"), isUsed), QStringLiteral("new"));
    EXPECT_EQ(OutputTitle::unusedTitle(QStringLiteral("clip"), isUsed), QStringLiteral("clip(2)"));
    used << QStringLiteral("clip(3)");
    EXPECT_EQ(OutputTitle::unusedTitle(QStringLiteral("clip(3)"), isUsed), QStringLiteral("clip(2)"));
    used = {QStringLiteral("x(ab)"), QStringLiteral("(3)")};
    EXPECT_EQ(OutputTitle::unusedTitle(QStringLiteral("x(ab)"), isUsed), QStringLiteral("x(ab)(1)"));
    EXPECT_EQ(OutputTitle::unusedTitle(QStringLiteral("(3)"), isUsed), QStringLiteral("(3)(1)"));
    EXPECT_EQ(OutputTitle::withConvertedSuffix(QStringLiteral("movie")), QStringLiteral("movie_converted"));
    EXPECT_EQ(OutputTitle::withConvertedSuffix(QStringLiteral("movie_converted")), QStringLiteral("movie_converted"));
    EXPECT_EQ(OutputTitle::sanitized(QStringLiteral("a:b/c")), QStringLiteral("a-b-c"));
}

TEST(OutputFolderRules, FolderForASource)
{
    const QString preferred = QStringLiteral("/pref");
    const QString fallback = QStringLiteral("/default");
    struct Case
    {
        const char *source;
        bool same;
        const char *preferred;
        const char *expected;
    };
    const Case table[] = {
        {"/a/b/c.mp4", true, "/pref", "/a/b"},
        {"/c.mp4", true, "/pref", "/pref"}, // last "/" at index 0
        {"/a/b/c.mp4", false, "/pref", "/pref"},
        {"/a/b/c.mp4", false, "", "/default"},
        {"", true, "", "/default"},
        {"/tmp/x/VOBRepair/Volumes/DISC/VIDEO_TS/VTS_01_1.VOB", true, "/pref", "/Volumes/DISC/VIDEO_TS"},
        {"/tmp/x/VOBRepair/Volumes/DISC/VIDEO_TS/a.m2ts", true, "/pref", "/tmp/x/VOBRepair/Volumes/DISC/VIDEO_TS"},
    };
    for (const auto &c : table) {
        EXPECT_EQ(
            OutputFolder::forSource(QString::fromLatin1(c.source), c.same, QString::fromLatin1(c.preferred), fallback),
            QString::fromLatin1(c.expected))
            << c.source;
    }
    (void)preferred;
}

TEST(OutputFolderRules, RoomForTheEstimatePlusAFifth)
{
    const qint64 mib = 1048576;
    EXPECT_FALSE(OutputFolder::hasRoomFor(1000 * mib, 1199.0f));
    EXPECT_TRUE(OutputFolder::hasRoomFor(1000 * mib, 1201.0f));
    EXPECT_TRUE(OutputFolder::hasRoomFor(0, 0.0f));
    EXPECT_FALSE(OutputFolder::hasRoomFor(1, 0.0f)); // an unreadable volume counts as full
    EXPECT_FALSE(OutputFolder::hasRoomFor(1000 * mib, 1199.0f, true));
}

TEST(OutputFolderRules, StatusAndSpaceOfRealFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(OutputFolder::folderStatus(dir.filePath(QStringLiteral("missing"))), OutputFolder::Missing);
    EXPECT_EQ(OutputFolder::folderStatus(dir.path()), OutputFolder::Usable);
    // A folder that does not exist yet is measured on the volume that would hold it.
    EXPECT_GT(OutputFolder::freeSpaceMiB(dir.filePath(QStringLiteral("a/b/c"))), 0.0f);
    EXPECT_EQ(OutputFolder::volumeOf(dir.filePath(QStringLiteral("a/b"))), OutputFolder::volumeOf(dir.path()));
}

TEST(OutputFolderRules, StatusOfFoldersTheUserMayNotWriteOrRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char *name;
        QFile::Permissions permissions;
        int status;
    } cases[] = {
        {"ro", QFile::ReadOwner | QFile::ExeOwner, OutputFolder::ReadOnly},
        {"wo", QFile::WriteOwner | QFile::ExeOwner, OutputFolder::Unreadable},
        {"rw", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner, OutputFolder::Usable},
    };
    for (const auto &c : cases)
        ASSERT_TRUE(QDir().mkdir(dir.filePath(QLatin1String(c.name))));
    Unprivileged::handOver(dir.path().toStdString());
    for (const auto &c : cases)
        QFile::setPermissions(dir.filePath(QLatin1String(c.name)), c.permissions);
    for (const auto &c : cases) {
        const QString folder = dir.filePath(QLatin1String(c.name));
        const Unprivileged::Result run
            = Unprivileged::run([&](std::string &) { return OutputFolder::folderStatus(folder); });
        EXPECT_EQ(run.status, c.status) << c.name << run.output;
    }
}

TEST(OutputFolderRules, WebVideoCategoriesMatchExactly)
{
    installCatalogue();
    const auto *catalogue = EncFormatMgr::sharedManager();
    ASSERT_TRUE(catalogue);
    int web = -1;
    for (const auto &format : catalogue->formatItems()) {
        if (format->category() && format->category()->title() == QLatin1String("YouTube"))
            web = format->iD();
    }
    ASSERT_GE(web, 0);
    EXPECT_TRUE(OutputFolder::isWebVideoFormat(web));
    EXPECT_FALSE(OutputFolder::isWebVideoFormat(47));
    EXPECT_FALSE(OutputFolder::isWebVideoFormat(-5));
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}

TEST(ConvertUsage, FormatLabelsAndClasses)
{
    EXPECT_EQ(ConvertAnalytics::formatInfoLabel(QStringLiteral("MKV"), QStringLiteral("MP4"), 3.5, 95),
              QStringLiteral("MKV-MP4_0-10M_0-2m"));
    const std::pair<double, const char *> sizes[]
        = {{0, "_0"}, {10, "_0"}, {10.5, "_10-50M"}, {1023, "_500-1G"}, {1024, "_0"}, {4097, "_4G+"}};
    for (const auto &[value, text] : sizes)
        EXPECT_EQ(ConvertAnalytics::sizeClass(value), QString::fromLatin1(text)) << value;
    EXPECT_EQ(ConvertAnalytics::durationClass(7200), QStringLiteral("_0"));
    EXPECT_EQ(ConvertAnalytics::durationClass(7201), QStringLiteral("_120m+"));

    // A single trim section over the whole file is no trim.
    auto item = fakeItem(QStringLiteral("/src/a.mp4"), 10);
    item->addTrimSection(TrimSection::create(0, 10));
    auto events = ConvertAnalytics::usageEvents(*item, false);
    for (const auto &event : events)
        EXPECT_NE(event.second, QStringLiteral("Convert_Trim"));
    item->removeAllTrimSections();
    item->addTrimSection(TrimSection::create(1, 3));
    events = ConvertAnalytics::usageEvents(*item, true);
    EXPECT_EQ(events.first().second, QStringLiteral("GPUAcceleration"));
    EXPECT_EQ(events.last().second, QStringLiteral("Convert_Trim"));
}
