/*
 * Drives a settings store kept in an INI file through typed reads, change observers, concurrent
 * use, damaged or unusual files, failed saves, private modes and links. The usual path is to set
 * values through one instance, save them with synchronize() or by letting it go out of scope, and
 * then read them through a second instance opened over a copy of the file. That order matters,
 * because a copy taken before the save would miss the new values. Several tests share
 * settingsPath() and expect their keys to be absent at first, so values left in that file by an
 * earlier run would upset them.
 */
#include "UserDefaults.h"

#include "FileSizeLimit.h"
#include "SparseFile.h"
#include "SpecialFiles.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

// Has to equal the path UserDefaults::standard() reports, because the test of the standard
// instance compares the two.
QString settingsPath()
{
    return QDir::homePath() + QStringLiteral("/.config/Pelliqo/Vantiqa.conf");
}

// A file that is missing or cannot be opened gives the same empty result as an empty file. Where
// the difference matters, the caller must check for existence as well.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns bare file names, so a caller that wants to open a copy has to join the name to the
// folder of the settings file.
QStringList corruptCopies(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().entryList({info.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files);
}

// QSettings keeps what a process wrote in memory, so a new instance over the same file may never read
// it. Opening a copy under a new name reads what really is on disk.
std::unique_ptr<UserDefaults> reopenFromDisk(const QString &path)
{
    // Counts across the whole process, so two copies of one path get different names (".reread-1",
    // then ".reread-2") and QSettings has nothing in memory for the new one.
    static int serial = 0;
    const QString copy = path + QStringLiteral(".reread-%1").arg(++serial);
    // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(copy);
    // A failed copy marks the test as failed but does not end it. The caller still gets an
    // instance, not a null pointer, so it can dereference the result without a check.
    if (!QFile::copy(path, copy))
        ADD_FAILURE() << "no file at " << path.toStdString();
    return std::make_unique<UserDefaults>(copy);
}

QStringList allEntries(const QString &folder)
{
    // Hidden and System bring in dot files, FIFOs and broken links, so a stray leftover of those
    // kinds shows up too. The order by name lets callers compare the result with a sorted list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Keeps the permission, setuid, setgid and sticky bits and drops the file type: a regular file
// with st_mode 0100600 gives 0600. A failed stat gives -1, which equals no mode. Links are
// followed, so the mode is that of the target.
int modeOf(const QString &path)
{
    // The struct keyword is needed because the function stat hides the type of the same name. The
    // empty braces zero the fields.
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Puts the type name before the text, because the number 2 and the text "2" would otherwise look
// alike in a failure message: "int(2)" against "QString(2)".
std::string describe(const QVariant &v)
{
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(v.typeName()), v.toString()).toStdString();
}

} // namespace

TEST(UserDefaults, ARegisteredDefaultIsReturnedUntilAValueIsSetAndTheValueSurvivesANewInstance)
{
    {
        UserDefaults defaults(settingsPath());
        defaults.registerDefaults({{QStringLiteral("MaximumDownloadingTaskCount"), 4},
                                   {QStringLiteral("ShowLoadDVDPreferencesWindow"), true}});
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("MaximumDownloadingTaskCount")), 4);
        EXPECT_TRUE(defaults.boolForKey(QStringLiteral("ShowLoadDVDPreferencesWindow")));
        // A registered default answers reads but does not count as stored.
        EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("MaximumDownloadingTaskCount")));

        // Both new values differ from the defaults, so reading 2 and false after the restart
        // cannot be the defaults showing through.
        defaults.setValue(QStringLiteral("MaximumDownloadingTaskCount"), 2);
        defaults.setValue(QStringLiteral("ShowLoadDVDPreferencesWindow"), false);
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("MaximumDownloadingTaskCount")), 2);
        EXPECT_FALSE(defaults.boolForKey(QStringLiteral("ShowLoadDVDPreferencesWindow")));
        EXPECT_TRUE(defaults.synchronize());
    }
    // Registered defaults are never written to the file.
    const QByteArray text = readFile(settingsPath());
    EXPECT_TRUE(text.contains("MaximumDownloadingTaskCount=2")) << text.toStdString();
    EXPECT_EQ(QFileInfo(settingsPath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // The first instance uses the same path, where QSettings may answer from memory; the second
    // has to parse the bytes on disk. Both are built before the loop body runs, so the removal in
    // the first pass does not reach the copy.
    for (const auto &reopened : {std::make_unique<UserDefaults>(settingsPath()), reopenFromDisk(settingsPath())}) {
        EXPECT_EQ(reopened->integerForKey(QStringLiteral("MaximumDownloadingTaskCount")), 2);
        EXPECT_FALSE(reopened->boolForKey(QStringLiteral("ShowLoadDVDPreferencesWindow")));
        // Defaults belong to an instance and are not in the file, so they must be registered again
        // before a removal can reveal 4.
        reopened->registerDefaults({{QStringLiteral("MaximumDownloadingTaskCount"), 4}});
        reopened->removeObjectForKey(QStringLiteral("MaximumDownloadingTaskCount"));
        EXPECT_EQ(reopened->integerForKey(QStringLiteral("MaximumDownloadingTaskCount")), 4);
    }
}

TEST(UserDefaults, ValuesReadBackAfterARestartExactlyAsTheyReadBeforeIt)
{
    // Carries milliseconds, so the comparisons further down fail if saving rounds the time to
    // whole seconds.
    const QDateTime when = QDateTime::currentDateTime();
    const QVariantMap nested {{QStringLiteral("name"), QStringLiteral("clip")},
                              {QStringLiteral("sizes"), QVariantList {1, 2.5}}};
    struct Case
    {
        const char *key;
        QVariant value;
        int expectedType; // as read back (and as read before the restart)
    };
    // The expected type differs from the input type where the store settles on one form. A whole
    // double and text that is entirely a number become Int (2.0 gives 2, "720" gives 720), while
    // "720P" stays text, and a string list becomes a QVariantList even with one entry. 1 << 40
    // does not fit in 32 bits and stays LongLong. The text starting with "@" looks like the marker
    // QSettings uses for encoded values, so it must be escaped on writing to come back as text.
    const Case cases[] = {
        {"int", 42, QMetaType::Int},
        {"long", qlonglong(1) << 40, QMetaType::LongLong},
        {"true", true, QMetaType::Bool},
        {"false", false, QMetaType::Bool},
        {"double", 0.1, QMetaType::Double},
        {"wholeDouble", 2.0, QMetaType::Int},
        {"text", QStringLiteral("Pelliqo Vantiqa/Downloaded, \"quoted\""), QMetaType::QString},
        {"atText", QStringLiteral("@ByteArray(not data)"), QMetaType::QString},
        {"emptyText", QString(QLatin1String("")), QMetaType::QString},
        {"numericText", QStringLiteral("720"), QMetaType::Int},
        {"almostNumericText", QStringLiteral("720P"), QMetaType::QString},
        {"emptyList", QVariantList {}, QMetaType::QVariantList},
        {"oneText", QStringList {QStringLiteral("fr")}, QMetaType::QVariantList},
        {"texts", QStringList {QStringLiteral("fr"), QStringLiteral("en, US")}, QMetaType::QVariantList},
        {"mixedList", QVariantList {1, QStringLiteral("a"), true, when, QVariantList {}}, QMetaType::QVariantList},
        {"dictionary", nested, QMetaType::QVariantMap},
        {"data", QByteArray("\x00\x01\xff", 3), QMetaType::QByteArray},
        {"date", when, QMetaType::QDateTime},
    };
    // Holds what the getters returned before the restart. The later comparison uses these, not the
    // table's inputs, because the store may have changed an input's type.
    QVariantMap before;
    {
        UserDefaults defaults(settingsPath());
        for (const Case &c : cases) {
            defaults.setObject(QString::fromLatin1(c.key), c.value);
            const QVariant stored = defaults.objectForKey(QString::fromLatin1(c.key));
            EXPECT_EQ(stored.typeId(), c.expectedType) << c.key << ": " << describe(stored);
            before.insert(QString::fromLatin1(c.key), stored);
        }
    } // written by the destructor
    // The writing instance has to be destroyed by now, as its destructor saves the values and the
    // copy is taken here.
    const auto fromDisk = reopenFromDisk(settingsPath());
    UserDefaults &reopened = *fromDisk;
    for (const Case &c : cases) {
        const QVariant after = reopened.objectForKey(QString::fromLatin1(c.key));
        const QVariant &expected = before[QString::fromLatin1(c.key)];
        // Types are compared separately because QVariant treats numbers of different types as
        // equal: int 2 equals double 2.0.
        EXPECT_EQ(after.typeId(), expected.typeId()) << c.key << ": " << describe(after);
        EXPECT_EQ(after, expected) << c.key << ": " << describe(after) << " vs " << describe(expected);
    }
    // Typed reads of the same values.
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("numericText")), QStringLiteral("720"));
    EXPECT_EQ(reopened.stringForKey(QStringLiteral("int")), QStringLiteral("42"));
    EXPECT_DOUBLE_EQ(reopened.doubleForKey(QStringLiteral("double")), 0.1);
    // Conversion to an integer drops the fraction, so 0.1 reads as 0.
    EXPECT_EQ(reopened.integerForKey(QStringLiteral("double")), 0);
    EXPECT_EQ(reopened.arrayForKey(QStringLiteral("texts")).value(1).toString(), QStringLiteral("en, US"));
    EXPECT_EQ(reopened.arrayForKey(QStringLiteral("oneText")), QVariantList {QStringLiteral("fr")});
    EXPECT_EQ(reopened.dictionaryForKey(QStringLiteral("dictionary")), nested);
    EXPECT_EQ(reopened.dataForKey(QStringLiteral("data")), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(reopened.dateForKey(QStringLiteral("date")), when);
    // A value of another kind gives the typed getter's empty answer.
    EXPECT_TRUE(reopened.dataForKey(QStringLiteral("text")).isEmpty());
    // A dictionary is not turned into a list of its values or keys; the mismatch gives an empty
    // list.
    EXPECT_TRUE(reopened.arrayForKey(QStringLiteral("dictionary")).isEmpty());
    EXPECT_FALSE(reopened.dateForKey(QStringLiteral("text")).isValid());
    // Checks for null and not just for empty, since a missing key gives a null string.
    EXPECT_TRUE(reopened.stringForKey(QStringLiteral("missing")).isNull());
}

TEST(UserDefaults, BooleansAndNumbersAreReadFromWhatEverKindOfValueHoldsThem)
{
    UserDefaults defaults(settingsPath());
    struct Case
    {
        QVariant value;
        bool asBool;
        qint64 asInteger;
    };
    // Numbers are true unless zero, and lose their fraction as integers (2.9 gives 2). Text has
    // separate rules for the two getters: "YES" is true yet counts as 0, and "7 apples" gives 0,
    // so leading digits are not picked out. A list gives false and 0 even when it holds a 1.
    const Case cases[] = {
        {QVariant(), false, 0},
        {true, true, 1},
        {0, false, 0},
        {-3, true, -3},
        {2.9, true, 2},
        {QStringLiteral("YES"), true, 0},
        {QStringLiteral("no"), false, 0},
        {QStringLiteral("7 apples"), false, 0},
        {QVariantList {1}, false, 0},
    };
    // The cases share one key, so each value replaces the one before it. No default is registered
    // for it, which is why the null value reads as false and 0.
    for (const Case &c : cases) {
        defaults.setObject(QStringLiteral("k"), c.value);
        EXPECT_EQ(defaults.boolForKey(QStringLiteral("k")), c.asBool) << describe(c.value);
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("k")), c.asInteger) << describe(c.value);
    }
}

TEST(UserDefaults, AnObserverIsToldOncePerActualChange)
{
    UserDefaults defaults(settingsPath());
    const QString key = QStringLiteral("GeneralCheckForUpdata");
    defaults.registerDefaults({{key, 3}});
    QVariantList reports;
    // The final true asks for a report of the current value at once, here the default 3. The
    // callback refers to reports, so the token has to go first; being declared later, it is
    // destroyed earlier.
    auto token = defaults.observe(
        key, [&](const QVariant &v) { reports.push_back(v); }, true);
    EXPECT_EQ(reports, QVariantList {3}) << "initial report";

    struct Step
    {
        const char *what;
        std::function<void()> change;
        QVariantList reported;
    };
    // The steps build on each other and must stay in this order. What counts is the value a read
    // would give, not what is stored. With 2 stored, the new default 4 stays hidden until the
    // removal reveals it, and storing 4 over the default 4 changes nothing. Setting 1 and then
    // wiping reports 1 and 4, and the default -1 then shows at once because nothing is stored.
    const Step steps[] = {
        {"set a new value", [&] { defaults.setValue(key, 2); }, {2}},
        {"set the same value again", [&] { defaults.setValue(key, 2); }, {}},
        {"the same value as text", [&] { defaults.setValue(key, QStringLiteral("2")); }, {}},
        {"another key", [&] { defaults.setValue(QStringLiteral("Other"), 2); }, {}},
        {"a new default hidden by the stored value",
         [&] {
             defaults.registerDefaults({{key, 4}});
         },
         {}},
        {"removal reveals the default", [&] { defaults.removeObjectForKey(key); }, {4}},
        {"removing again", [&] { defaults.removeObjectForKey(key); }, {}},
        {"storing the default's value", [&] { defaults.setValue(key, 4); }, {}},
        {"wiping every stored value", [&] { defaults.setValue(key, 1), defaults.removePersistentDomain(); }, {1, 4}},
        {"a new default while nothing is stored",
         [&] {
             defaults.registerDefaults({{key, -1}});
         },
         {-1}},
    };
    for (const Step &step : steps) {
        // Emptied before each step, so that the list holds that step's reports alone.
        reports.clear();
        step.change();
        EXPECT_EQ(reports, step.reported) << step.what;
    }

    reports.clear();
    // Dropping the token ends the observation; setting 9 would otherwise be reported as a change.
    token.reset();
    defaults.setValue(key, 9);
    EXPECT_TRUE(reports.isEmpty());
}

TEST(UserDefaults, ObserversRunOnTheSettingThreadAndMayBeRemovedWhileBeingTold)
{
    UserDefaults defaults(settingsPath());
    std::thread::id toldOn;
    int laterCalls = 0;
    // Declared before the first observer because that callback captures it by reference, but
    // filled in afterwards so that the first observer is registered ahead of it.
    ObserverToken later;
    auto first = defaults.observe(QStringLiteral("k"), [&](const QVariant &) {
        toldOn = std::this_thread::get_id();
        // Removes the second observer while the change to "k" is still being told. Its count must
        // stay at 0, so the store may not go on calling from a list taken earlier without checking
        // that the observer is still there.
        later.reset();
        // Observers may use the settings themselves.
        defaults.setValue(QStringLiteral("seen"), defaults.integerForKey(QStringLiteral("k")));
    });
    later = defaults.observe(QStringLiteral("k"), [&](const QVariant &) { ++laterCalls; });
    std::thread setter([&] { defaults.setValue(QStringLiteral("k"), 5); });
    // Has to be read before join(), after which the thread object no longer carries the id.
    const auto setterId = setter.get_id();
    // Joining also orders the callback's writes to toldOn and laterCalls before the reads below.
    setter.join();
    EXPECT_EQ(toldOn, setterId);
    EXPECT_EQ(laterCalls, 0);
    // The callback both read and set a value from inside a notification. A store that held a
    // non-recursive lock while calling observers would hang before getting here.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("seen")), 5);
}

TEST(UserDefaults, SettingsFromManyThreadsAtOnceAreAllKept)
{
    {
        UserDefaults defaults(settingsPath());
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 100; ++i) {
                    // Each thread writes keys of its own, "t0/k0" to "t3/k99" in total, so the 400
                    // values do not depend on which thread runs first.
                    defaults.setValue(QStringLiteral("t%1/k%2").arg(t).arg(i), i);
                    // Reads a key that the next thread may be writing; thread 3 wraps round to
                    // thread 0. The result is ignored because the value may not have been set yet.
                    defaults.integerForKey(QStringLiteral("t%1/k%2").arg((t + 1) % 4).arg(i));
                    // True for i = 0, 25, 50 and 75, so saves overlap with the other threads'
                    // reads and writes.
                    if (i % 25 == 0)
                        defaults.synchronize();
                }
            });
        // The threads use defaults by reference, so they must end before it leaves this scope and
        // its destructor saves.
        for (auto &th : threads)
            th.join();
    }
    const auto reopened = reopenFromDisk(settingsPath());
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(reopened->integerForKey(QStringLiteral("t%1/k%2").arg(t).arg(i)), i);
}

TEST(UserDefaults, ADamagedFileGivesDefaultsAndIsKeptBeforeItIsReplaced)
{
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"unterminated section", QByteArray("[General]\nConvertTaskNumber=8\n[broken\nfoo=bar\n")},
        {"not UTF-8", QByteArray("[General]\nConvertTaskNumber=8\nSubtitleDefaultLanguage=fran\xe7\x61is\n")},
        // QSettings reads it as it reads an empty list; saved again it would be lost for good.
        {"a value that cannot be decoded",
         QByteArray("[General]\nConvertTaskNumber=8\nMaximumDownloadingTaskCount=@Variant(\\xff\\xff\\xff\\xfe)\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case, so that corruptCopies() does not count copies made by another
        // case.
        const QString path = QDir::homePath() + QStringLiteral("/case-%1/Vantiqa.conf").arg(qHash(c.what));
        writeFile(path, c.bytes);
        // Taken before the store opens the file. A rename keeps the inode number while a copy gets
        // a new one, which is how the check below tells them apart.
        const ino_t inode = inodeOf(path);
        {
            UserDefaults defaults(path);
            defaults.registerDefaults({{QStringLiteral("MaximumDownloadingTaskCount"), 4}});
            // In the first two cases the file has no such key, and in the third its value cannot
            // be decoded. The default has to answer either way.
            EXPECT_EQ(defaults.integerForKey(QStringLiteral("MaximumDownloadingTaskCount")), 4);
            // What could be read is kept.
            EXPECT_EQ(defaults.integerForKey(QStringLiteral("ConvertTaskNumber")), 8);
            // Looked up before the first save, so the damaged file must already have been set
            // aside by then.
            const QStringList copies = corruptCopies(path);
            ASSERT_EQ(copies.size(), 1);
            EXPECT_EQ(readFile(QFileInfo(path).dir().filePath(copies.first())), c.bytes);
            // Set aside as it is, whatever its size: renamed, not copied.
            EXPECT_EQ(inodeOf(QFileInfo(path).dir().filePath(copies.first())), inode);

            defaults.setValue(QStringLiteral("MaximumDownloadingTaskCount"), 6);
            EXPECT_TRUE(defaults.synchronize());
        }
        const auto reopened = reopenFromDisk(path);
        EXPECT_EQ(reopened->integerForKey(QStringLiteral("MaximumDownloadingTaskCount")), 6);
        EXPECT_EQ(reopened->integerForKey(QStringLiteral("ConvertTaskNumber")), 8);
        EXPECT_EQ(corruptCopies(path).size(), 1) << "the repaired file is not copied again";
    }
}

// A file can hold what reads in but does not write back as read: a dictionary holding a NaN (it is not
// equal to itself), or a key repeated after a broken "[" line (QSettings reads it as "/key" and "key",
// and writes both as "key"). Kept as they are, every save would fail its check, for this run and every
// later one, and each start would copy the damaged file again. Such entries fall back to their
// defaults like undecodable ones: one copy of the file is kept, and saves go on without them.
TEST(UserDefaults, AValueOrKeyThatDoesNotWriteBackAsReadIsSetAsideAndSavesGoOn)
{
    const struct
    {
        const char *what;
        QByteArray bytes; // empty: written by QSettings below
    } cases[] = {
        {"a dictionary holding NaN", {}},
        {"a key repeated around a broken section line",
         QByteArray("[General]\nConvertTaskNumber=8\nLastFolder=/a\n[\nLastFolder=/b\n")},
        {"a key repeated around an empty section name",
         QByteArray("[General]\nConvertTaskNumber=8\nLastFolder=/a\n[]\nLastFolder=/b\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = QDir::homePath() + QStringLiteral("/unsaveable-%1/Vantiqa.conf").arg(qHash(c.what));
        // The NaN case has no bytes in the table because its dictionary is stored in QSettings'
        // own encoding, so QSettings writes that file.
        if (c.bytes.isEmpty()) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            // Goes out of scope at the end of this branch and writes the file then, before
            // UserDefaults opens the same path.
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue(QStringLiteral("ConvertTaskNumber"), 8);
            settings.setValue(QStringLiteral("LastFolder"),
                              QVariantMap {{QStringLiteral("ratio"), std::numeric_limits<double>::quiet_NaN()}});
        } else {
            writeFile(path, c.bytes);
        }
        {
            UserDefaults defaults(path);
            EXPECT_EQ(defaults.integerForKey(QStringLiteral("ConvertTaskNumber")), 8);
            EXPECT_EQ(corruptCopies(path).size(), 1);
            defaults.setValue(QStringLiteral("MaximumDownloadingTaskCount"), 6);
            EXPECT_TRUE(defaults.synchronize());
            // A different value from the first save, so the store has a change to write and goes
            // through the whole save again.
            defaults.setValue(QStringLiteral("MaximumDownloadingTaskCount"), 7);
            EXPECT_TRUE(defaults.synchronize()) << "a second save goes through too";
        }
        {
            const auto reopened = reopenFromDisk(path);
            EXPECT_EQ(reopened->integerForKey(QStringLiteral("MaximumDownloadingTaskCount")), 7);
            EXPECT_EQ(reopened->integerForKey(QStringLiteral("ConvertTaskNumber")), 8);
        }
        // The next start finds a sound file: no new copy.
        UserDefaults again(path);
        EXPECT_EQ(again.integerForKey(QStringLiteral("MaximumDownloadingTaskCount")), 7);
        EXPECT_EQ(corruptCopies(path).size(), 1);
    }
}

// Saves cut short by a crash leave their temporary, ".check" and ".lock" files beside the settings:
// the next start removes those and nothing else. An empty list ("@Invalid()") is no damage.
TEST(UserDefaults, WhatSavesCutShortLeftIsRemovedAtStart)
{
    const QString path = QDir::homePath() + QStringLiteral("/leftovers/Vantiqa.conf");
    writeFile(path, QByteArray("[General]\nConvertTaskNumber=8\nRecentFolders=@Invalid()\n"));
    const QString folder = QFileInfo(path).absolutePath();
    // The names that count as leftovers: ".save-" and six letters or digits, alone or followed by
    // ".check", ".lock" or a dot and six more.
    const QStringList leftovers {
        QStringLiteral("Vantiqa.conf.save-AbC123"), QStringLiteral("Vantiqa.conf.save-AbC123.check"),
        QStringLiteral("Vantiqa.conf.save-AbC123.lock"), QStringLiteral("Vantiqa.conf.save-x9Y8z7.Qq1Ww2")};
    // Near misses that must survive: seven characters after ".save-", an unknown ending, another
    // settings file's temporary, a backup and a set-aside damaged copy. A looser match when
    // cleaning up would delete some of these.
    const QStringList kept {
        QStringLiteral("Vantiqa.conf"),           QStringLiteral("Vantiqa.conf.corrupt-20261213-101010"),
        QStringLiteral("Vantiqa.conf.backup"),    QStringLiteral("Vantiqa.conf.save-AbC1234"),
        QStringLiteral("Other.conf.save-AbC123"), QStringLiteral("Vantiqa.conf.save-AbC123.txt")};
    for (const QString &name : leftovers + kept) {
        // The settings file already has its real content and must not be overwritten with "x".
        if (name != QStringLiteral("Vantiqa.conf"))
            writeFile(QDir(folder).filePath(name), "x");
    }
    UserDefaults defaults(path);
    // Nothing is called on the instance before this listing, so the clean-up has to be done by the
    // constructor. The expected names are sorted because allEntries() returns them by name.
    EXPECT_EQ(allEntries(folder), [&] {
        QStringList expected = kept;
        expected.sort();
        return expected;
    }());
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("ConvertTaskNumber")), 8);
    // The key has no default, so an empty list, not an invalid value, shows that the stored entry
    // was read.
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("RecentFolders")), QVariant(QVariantList {}));
}

TEST(UserDefaults, AFailedWriteIsReportedAndTheValuesAreWrittenOnTheNextTry)
{
    // A file where the settings folder should be makes every write fail, even for root.
    const QString blocker = QDir::homePath() + QStringLiteral("/blocked");
    writeFile(blocker, "not a folder");
    const QString path = blocker + QStringLiteral("/Vantiqa.conf");
    UserDefaults defaults(path);
    defaults.setValue(QStringLiteral("k"), 1);
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("k")), 1) << "the value stays in memory";

    ASSERT_TRUE(QFile::remove(blocker));
    // No value is set between the two tries, so the failed save must have left the change pending.
    // The folder does not exist now that the blocker is gone, so this save has to create it.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(reopenFromDisk(path)->integerForKey(QStringLiteral("k")), 1);
}

// A save the file system cuts short (a full disk; here a file size limit, which binds root too) is
// reported, and the settings on disk stay exactly as they were.
TEST(UserDefaults, ASaveCutShortFailsAndLeavesTheOldFileWhole)
{
    const struct
    {
        const char *what;
        // Also names the folder, so the two cases use "cut-0" and "cut-20" and do not see each
        // other's files.
        int earlierKeys;
    } cases[] = {{"no file yet", 0}, {"an earlier file", 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = QDir::homePath() + QStringLiteral("/cut-%1").arg(c.earlierKeys);
        const QString path = folder + QStringLiteral("/Vantiqa.conf");
        if (c.earlierKeys > 0) {
            UserDefaults earlier(path);
            for (int i = 0; i < c.earlierKeys; ++i)
                earlier.setValue(QStringLiteral("earlier%1").arg(i), QStringLiteral("kept %1").arg(i));
            ASSERT_TRUE(earlier.synchronize());
        }
        // Recorded separately because readFile() gives empty bytes for a missing file as well as
        // for an empty one.
        const bool existed = QFileInfo::exists(path);
        const QByteArray before = readFile(path);

        UserDefaults defaults(path);
        // Some 13 KB: more than the limit, yet less than a write buffer, so the shortfall only shows
        // when the buffer is flushed.
        for (int i = 0; i < 300; ++i)
            defaults.setValue(QStringLiteral("key%1").arg(i, 3, 10, QLatin1Char('0')),
                              QStringLiteral("value %1 of settings that do not all fit").arg(i));
        {
            // Stands in a block of its own so that the limit ends before the retry further down.
            FileSizeLimit limit(4096);
            EXPECT_FALSE(defaults.synchronize());
        }
        EXPECT_EQ(QFileInfo::exists(path), existed);
        const QByteArray after = readFile(path);
        // Compares to a bool first, so that a failure prints the two sizes and not kilobytes of
        // settings.
        EXPECT_TRUE(after == before) << "the file changed from " << before.size() << " to " << after.size() << " bytes";
        // With no earlier file the listing must be empty, whether or not the failed save made the
        // folder.
        EXPECT_EQ(allEntries(folder).join(QLatin1Char(' ')).toStdString(), existed ? "Vantiqa.conf" : "")
            << "nothing half written is left beside the settings";

        // With room again, the next save writes every value.
        EXPECT_TRUE(defaults.synchronize());
        const auto reopened = reopenFromDisk(path);
        // The first and last of the 300 keys stand for both ends of the data that did not fit.
        EXPECT_EQ(reopened->stringForKey(QStringLiteral("key000")).toStdString(),
                  "value 0 of settings that do not all fit");
        EXPECT_EQ(reopened->stringForKey(QStringLiteral("key299")).toStdString(),
                  "value 299 of settings that do not all fit");
        // The earlier keys were loaded when this instance started and must be written along with
        // the new ones. With no earlier file the loop does nothing.
        for (int i = 0; i < c.earlierKeys; ++i)
            EXPECT_EQ(reopened->stringForKey(QStringLiteral("earlier%1").arg(i)), QStringLiteral("kept %1").arg(i))
                << i;
    }
}

// The settings are the user's alone: a folder made for them is 0700 and the file 0600, even when an
// earlier file was readable by others.
TEST(UserDefaults, TheFileAndTheFolderMadeForItArePrivate)
{
    // Neither this folder nor its parent is created by the test, so the store has to make them and
    // choose the mode.
    const QString folder = QDir::homePath() + QStringLiteral("/private/Pelliqo");
    const QString path = folder + QStringLiteral("/Vantiqa.conf");
    {
        UserDefaults defaults(path);
        defaults.setValue(QStringLiteral("k"), 1);
        ASSERT_TRUE(defaults.synchronize());
    }
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(path), 0600);

    // Sets the file to 0644. The next save must bring it back to 0600 and not carry the wider mode
    // over.
    ASSERT_TRUE(QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    {
        UserDefaults defaults(path);
        defaults.setValue(QStringLiteral("k"), 2);
        ASSERT_TRUE(defaults.synchronize());
    }
    EXPECT_EQ(modeOf(path), 0600);
}

TEST(UserDefaults, SettingsKeptElsewhereThroughALinkStayThere)
{
    const QString kept = QDir::homePath() + QStringLiteral("/dotfiles/Vantiqa.conf");
    const QString link = QDir::homePath() + QStringLiteral("/linked/Vantiqa.conf");
    writeFile(kept, "[General]\nk=1\n");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
    // The first argument is the target and the second the name of the new link, whose folder had
    // to be made beforehand.
    ASSERT_TRUE(QFile::link(kept, link));
    {
        UserDefaults defaults(link);
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("k")), 1);
        defaults.setValue(QStringLiteral("k"), 2);
        ASSERT_TRUE(defaults.synchronize());
    }
    // A save that renamed its temporary over the link's own path would leave a regular file here
    // and the old value in the target. Both this check and the next are needed to show that the
    // target itself was updated.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(reopenFromDisk(kept)->integerForKey(QStringLiteral("k")), 2);
}

TEST(UserDefaults, TheStandardInstanceLivesInTheConfigFolderAndCanBeReplacedForTests)
{
    // Drops whatever instance is installed, so that the next call to standard() gives one on the
    // usual path.
    UserDefaults::installStandardForTesting(nullptr);
    EXPECT_EQ(UserDefaults::standard().filePath(), settingsPath());
    // Not followed by synchronize() on purpose of the check below: the value can reach the disk
    // only when this instance is replaced.
    UserDefaults::standard().setValue(QStringLiteral("k"), 3);

    const QString other = QDir::homePath() + QStringLiteral("/other.conf");
    UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(other));
    EXPECT_EQ(UserDefaults::standard().filePath(), other);
    EXPECT_EQ(reopenFromDisk(settingsPath())->integerForKey(QStringLiteral("k")), 3) << "the replaced one was saved";
    // Removes the instance on the other path, so that later tests in the same process do not pick
    // it up.
    UserDefaults::installStandardForTesting(nullptr);
}

// A FIFO in place of the settings file would stop the start in its open, and a link to /dev/zero would
// be read without end: either is set aside, the settings start from their defaults, and the next save
// writes a settings file of its own in its place (never beside what a link names).
TEST(UserDefaults, SomethingOtherThanAFileInPlaceOfTheSettingsIsSetAside)
{
    for (const SpecialFile kind : {SpecialFile::Fifo, SpecialFile::LinkToZero}) {
        SCOPED_TRACE(describe(kind));
        const QString path = QDir::homePath() + QStringLiteral("/special-%1/Vantiqa.conf").arg(int(kind));
        ASSERT_TRUE(makeSpecialFile(path, kind));
        {
            // Opening a FIFO for reading can wait forever for a writer, so construction runs under
            // a limit of 20 seconds that turns a hang into a failure.
            auto defaults = finishesWithin(std::chrono::seconds(20), describe(kind),
                                           [&] { return std::make_unique<UserDefaults>(path); });
            defaults->registerDefaults({{QStringLiteral("ConvertTaskNumber"), 2}});
            EXPECT_EQ(defaults->integerForKey(QStringLiteral("ConvertTaskNumber")), 2);
            // Checked before the first save, so the special file has to be moved away on opening.
            EXPECT_EQ(setAsideBeside(path).size(), 1);
            defaults->setValue(QStringLiteral("ConvertTaskNumber"), 3);
            EXPECT_TRUE(defaults->synchronize());
        }
        // The path must now be a regular file and not a link. This differs from a link to an
        // ordinary settings file, which is kept and written through.
        EXPECT_TRUE(isOwnRegularFile(path));
        EXPECT_EQ(reopenFromDisk(path)->integerForKey(QStringLiteral("ConvertTaskNumber")), 3);
    }
}
