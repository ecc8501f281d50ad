/*
 * Checks the rules that turn a source file into an output path: the title and its counter, the
 * file name fitted to a byte limit, and the folder with its free space, plus the labels and events
 * used for usage statistics. Most tests are tables that run straight through the static functions.
 * Two cross into the real system, one by creating files with the longest names and one by running
 * a whole conversion. Tests that need formats install a shared catalogue first and take it out
 * again at the end, because that manager is state common to the whole process.
 */
#include "ConvertAnalytics.h"
#include "ConvertArgumentBuilder.h"
#include "ConvertTestSupport.h"
#include "MediaProbe.h"
#include "OutputFileName.h"
#include "OutputFolder.h"
#include "OutputTitle.h"
#include "QelTranscodeKit.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ConvertTestSupport;

TEST(OutputTitleRules, BaseTitleStripsOnlyATrailingCounter)
{
    // A counter is a pair of brackets at the very end holding digits or nothing, so "clip()" loses
    // it and "clip(ab)" does not. Only one is taken off, which turns "a(1)(2)" into "a(1)". "(3)"
    // stays whole, since removing the counter would leave an empty title.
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
    // The list is captured by reference, so the additions and the replacement made to it below are
    // seen by the later calls without building a new predicate.
    const auto isUsed = [&](const QString &t) { return used.contains(t); };
    EXPECT_EQ(OutputTitle::unusedTitle(QStringLiteral("new"), isUsed), QStringLiteral("new"));
    // The search tries "clip", then "clip(1)", and stops at the first free number, 2.
    EXPECT_EQ(OutputTitle::unusedTitle(QStringLiteral("clip"), isUsed), QStringLiteral("clip(2)"));
    used << QStringLiteral("clip(3)");
    // A used title that already ends in a counter is reduced to its base before counting starts
    // again at 1. "clip(3)" becomes "clip", "clip(1)" is taken, and the gap at 2 is filled instead
    // of going on to 4 or making "clip(3)(1)".
    EXPECT_EQ(OutputTitle::unusedTitle(QStringLiteral("clip(3)"), isUsed), QStringLiteral("clip(2)"));
    // Neither of these ends in a counter that can be stripped, so the number is appended to the
    // full title.
    used = {QStringLiteral("x(ab)"), QStringLiteral("(3)")};
    EXPECT_EQ(OutputTitle::unusedTitle(QStringLiteral("x(ab)"), isUsed), QStringLiteral("x(ab)(1)"));
    EXPECT_EQ(OutputTitle::unusedTitle(QStringLiteral("(3)"), isUsed), QStringLiteral("(3)(1)"));
    EXPECT_EQ(OutputTitle::withConvertedSuffix(QStringLiteral("movie")), QStringLiteral("movie_converted"));
    // The suffix is added once only; converting an already converted file must not pile it up.
    EXPECT_EQ(OutputTitle::withConvertedSuffix(QStringLiteral("movie_converted")), QStringLiteral("movie_converted"));
    EXPECT_EQ(OutputTitle::sanitized(QStringLiteral("a:b/c")), QStringLiteral("a-b-c"));
}

namespace {

const QString kTwoBytes = QString::fromUtf8("\xC3\xA9"); // é
const QString kFourBytes = QString::fromUtf8("\xF0\x9F\x8E\xAC"); // a clapper board, two UTF-16 units

// What every output name must be: a name the file system takes with its temporary name, whole
// characters only, nothing a path or a command line reads differently.
void expectSafeName(const QString &name)
{
    const QByteArray bytes = name.toUtf8();
    EXPECT_LE(bytes.size() + OutputFileName::kTemporaryReserve, 255);
    // QString holds UTF-16, so a cut between the two units of a four-byte character leaves a lone
    // half. That half has no UTF-8 form, and the name would not come back equal from the round
    // trip.
    EXPECT_EQ(QString::fromUtf8(bytes), name) << "cut inside a character";
    EXPECT_FALSE(name.contains(QLatin1Char('/')) || name.contains(QChar(u'\0')));
    EXPECT_FALSE(name.startsWith(QLatin1Char('-')) || name.startsWith(QLatin1Char('.')));
}

// The status of the folder args names.
const Unprivileged::Body kFolderStatus("OutputFolder.folderStatus",
                                       [](const Unprivileged::Arguments &args, std::string &) {
                                           // The status travels back as the body's integer result,
                                           // which the permission test compares with the enum
                                           // value through run.status.
                                           return int(OutputFolder::folderStatus(QString::fromStdString(args.at(0))));
                                       });

} // namespace

TEST(OutputNames, FittedToTheByteLimitAtCharacterBoundaries)
{
    struct Case
    {
        QString title;
        QString extension;
        QString expected;
    };
    // The title gets what is left of 255 bytes after the reserve for the temporary name and the
    // extension. With a reserve of 17, ".mp4" leaves 234 bytes and ".webm" 233. The count is in
    // UTF-8 bytes, not in QString units, and a title of exactly 234 bytes passes unchanged.
    // Separators and null characters become "-", a leading "-" or "." becomes "_", and an empty
    // title becomes "_" so that there is always a name before the extension.
    const Case table[] = {
        {QStringLiteral("clip"), QStringLiteral(".mp4"), QStringLiteral("clip")},
        {QString(300, QLatin1Char('a')), QStringLiteral(".mp4"), QString(234, QLatin1Char('a'))},
        {QString(234, QLatin1Char('a')), QStringLiteral(".mp4"), QString(234, QLatin1Char('a'))},
        {QString(300, QLatin1Char('a')), QStringLiteral(".webm"), QString(233, QLatin1Char('a'))},
        // 234 bytes of room: 117 two-byte characters; one byte more in front leaves 116.
        {kTwoBytes.repeated(130), QStringLiteral(".mp4"), kTwoBytes.repeated(117)},
        {QLatin1Char('a') + kTwoBytes.repeated(130), QStringLiteral(".mp4"),
         QLatin1Char('a') + kTwoBytes.repeated(116)},
        // 58 four-byte characters are 232 bytes; a 59th does not fit, nor do its first bytes.
        {kFourBytes.repeated(70), QStringLiteral(".mp4"), kFourBytes.repeated(58)},
        {QStringLiteral("ab") + kFourBytes.repeated(70), QStringLiteral(".mp4"),
         QStringLiteral("ab") + kFourBytes.repeated(58)},
        {QStringLiteral("a/b") + QChar(u'\0') + QStringLiteral("c"), QStringLiteral(".mp4"), QStringLiteral("a-b-c")},
        {QStringLiteral("-rf"), QStringLiteral(".mp4"), QStringLiteral("_rf")},
        {QStringLiteral(".hidden"), QStringLiteral(".mp4"), QStringLiteral("_hidden")},
        {QString(), QStringLiteral(".mp4"), QStringLiteral("_")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : table) {
        SCOPED_TRACE(c.title.left(12).toStdString());
        const QString title = OutputFileName::fitTitle(c.title, c.extension);
        EXPECT_EQ(title, c.expected);
        const QString name = title + c.extension;
        expectSafeName(name);
        if (!c.title.isEmpty()) { // ".mp4" alone is a hidden name without an extension
            EXPECT_EQ(OutputFileName::fitName(c.title + c.extension), name);
        }
        // The worker's temporary file and a scratch list named after it can be made beside it.
        const QString temporary
            = ConvertArgumentBuilder::temporaryPathFor(dir.filePath(name), QStringLiteral("0123456789"));
        // Creating the files lets the file system itself confirm the arithmetic. Its limit applies
        // to the last path component, so the length of the temporary folder's own path does not
        // matter here.
        for (const QString &path :
             QStringList {temporary, temporary + QStringLiteral(".ffconcat"), dir.filePath(name)}) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
            file.remove();
        }
    }
}

TEST(OutputNames, CutTitlesKeepTheirCounterAndMarks)
{
    const QString head(300, QLatin1Char('x'));
    const QString extension = QStringLiteral(".mp4");
    for (const QString &tail :
         QStringList {QStringLiteral("(2)"), OutputTitle::kConvertedSuffix + QStringLiteral("(12)"),
                      OutputTitle::kMergeSuffix}) {
        // The cut has to come out of the head. For "(2)" the 234 bytes of room leave at most 231
        // of the 300 letters, followed by the untouched tail.
        const QString title = OutputTitle::fitted(head + tail, extension);
        EXPECT_TRUE(title.endsWith(tail)) << title.toStdString();
        expectSafeName(title + extension);
    }
    // If the end were cut instead, both titles would shrink to the same 234 letters and two
    // outputs would claim one file name.
    EXPECT_NE(OutputTitle::fitted(head + QStringLiteral("(1)"), extension),
              OutputTitle::fitted(head + QStringLiteral("(2)"), extension));
    // A title set on an item is fitted to the item's extension.
    installCatalogue();
    auto item = fakeItem(QStringLiteral("/src/a.mp4"));
    // The format decides the extension, and the extension decides how many bytes the title may
    // take, so the format must be set before the title.
    item->setFormatId(47);
    OutputTitle::setTitle(*item, kFourBytes.repeated(100));
    EXPECT_EQ(item->dstName(), item->dstTitle() + extension);
    expectSafeName(item->dstName());
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}

// The longest title the list makes converts for real: the file is there under that valid UTF-8 name.
TEST(OutputNames, LongestTitleConverts)
{
    installCatalogue();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const auto info = MediaProbe::probeFile(clip());
    ASSERT_TRUE(info);
    auto item = MediaProbe::itemsForFile(info).first();
    const auto format = EncFormatMgr::sharedManager()->formatItemForID(47);
    tagEncodeParamEx param {};
    param.VideoParam.VideoEncodeSpeed = 3;
    format->getDefaultSettings(&param);
    item->setEncodeParam(&param);
    item->setFormatId(47);
    // The request is 41 × 2 + 60 × 4 = 322 bytes. With ".mp4" there is room for 234: the two-byte
    // characters use 82, and the remaining 152 hold exactly 38 four-byte ones, which gives a name
    // of 238 bytes.
    OutputTitle::setTitle(*item, OutputTitle::sanitized(kTwoBytes.repeated(41) + kFourBytes.repeated(60)));
    expectSafeName(item->dstName());
    // Guards the test's own purpose: the bound is 230 bytes, so a title cut much too short would
    // fail here and not pass as an easy conversion.
    ASSERT_GT(item->dstName().toUtf8().size(), 255 - 17 - 8) << "a name near the limit";

    auto task = QelTranscodeKit::createConvertTask(item, out.filePath(item->dstName()), nullptr);
    task->start();
    ASSERT_TRUE(waitFor([&] { return task->isStop(); }));
    // A task also stops when it fails, so having stopped is not enough; the reason is printed if
    // the state is anything but success.
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    // Hidden entries are listed too, so a temporary file left behind under a dot name would break
    // the comparison with the single expected file.
    const QStringList files = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files, QStringList {item->dstName()});
    const QByteArray onDisk = QFile::encodeName(files.first());
    EXPECT_EQ(QString::fromUtf8(onDisk).toUtf8(), onDisk) << "valid UTF-8";
    EXPECT_NEAR(probedDuration(out.filePath(files.first())), 1.0, 0.2);
    EncFormatMgr::installSharedManagerForTesting(nullptr);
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
    // The source's own folder is used only when asked for and when it is not the root. Otherwise
    // the preferred folder applies, and the fallback when that is empty. A .VOB below a
    // "VOBRepair" folder is a copy whose path repeats the original one, so the part after
    // "VOBRepair" is the answer; the .m2ts row shows that other files there keep their real
    // folder.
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
    // The estimate is in bytes and the free space in MiB. An estimate of 1000 MiB needs 1000 × 1.2
    // = 1200, so 1199 is too little and 1201 is enough.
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
    // Every case keeps the execute bit, without which a folder cannot be entered, so the outcome
    // depends on the read and write bits alone.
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
    // The modes are set last, after the folders exist and have been handed over, so the check
    // meets exactly the permissions in the table.
    for (const auto &c : cases)
        QFile::setPermissions(dir.filePath(QLatin1String(c.name)), c.permissions);
    for (const auto &c : cases) {
        const QString folder = dir.filePath(QLatin1String(c.name));
        // Permission bits do not hold back a superuser, so a direct call could report such a
        // folder as usable; the status is therefore asked for through Unprivileged.
        const Unprivileged::Result run = Unprivileged::run(kFolderStatus, {folder.toStdString()});
        EXPECT_EQ(run.status, c.status) << c.name << run.output;
    }
}

TEST(OutputFolderRules, WebVideoCategoriesMatchExactly)
{
    installCatalogue();
    const auto *catalogue = EncFormatMgr::sharedManager();
    ASSERT_TRUE(catalogue);
    int web = -1;
    // A format may have no category, hence the check before its title is read. The loop does not
    // stop at the first match; any format of the category serves, and -1 remains if there is none.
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
    // The bounds themselves fall in no class: 10 and 1024 give "_0", while 10.5 and 1023 get a
    // range. Changing a comparison to include its bound would change the reported labels.
    const std::pair<double, const char *> sizes[]
        = {{0, "_0"}, {10, "_0"}, {10.5, "_10-50M"}, {1023, "_500-1G"}, {1024, "_0"}, {4097, "_4G+"}};
    for (const auto &[value, text] : sizes)
        EXPECT_EQ(ConvertAnalytics::sizeClass(value), QString::fromLatin1(text)) << value;
    // Durations are in seconds, and the bound is again left out: 7200 is exactly 120 minutes and
    // gives "_0", one second more gives the open-ended class.
    EXPECT_EQ(ConvertAnalytics::durationClass(7200), QStringLiteral("_0"));
    EXPECT_EQ(ConvertAnalytics::durationClass(7201), QStringLiteral("_120m+"));

    // A single trim section over the whole file is no trim.
    auto item = fakeItem(QStringLiteral("/src/a.mp4"), 10);
    item->addTrimSection(TrimSection::create(0, 10));
    auto events = ConvertAnalytics::usageEvents(*item, false);
    for (const auto &event : events)
        EXPECT_NE(event.second, QStringLiteral("Convert_Trim"));
    // The full-length section has to go first, or the item would hold two sections and no longer
    // show what a single partial trim reports.
    item->removeAllTrimSections();
    item->addTrimSection(TrimSection::create(1, 3));
    events = ConvertAnalytics::usageEvents(*item, true);
    // The order of the events is fixed here as well: acceleration opens the list when the second
    // argument is true, and the trim closes it.
    EXPECT_EQ(events.first().second, QStringLiteral("GPUAcceleration"));
    EXPECT_EQ(events.last().second, QStringLiteral("Convert_Trim"));
}
