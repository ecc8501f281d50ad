// Moving an older version's folder into this version's: what moves, what wins, what is kept.

#include "FolderMigration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the migration on real files below a QTemporaryDir, a new one for each test, which removes
// them again at the end. write() creates a file with its parent folders, and read() returns its
// bytes or a marker, so a lost file shows up as a failed comparison. The backup step is handed in
// as a callable, which lets the tests record its arguments or make it fail; the last test runs the
// real zipFolder() instead.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT_TRUE returns from write() only, and the calling test carries on. It also
    // needs a function returning void, so write() cannot report success by a return value.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(FolderMigration, MergesIntoAnExistingFolderWhereItsEntriesWin)
{
    QTemporaryDir root;
    const QString old = root.filePath(u"old"_s), now = root.filePath(u"new"_s);
    write(old + u"/a.plist"_s, "old a");
    write(old + u"/shared.plist"_s, "old shared");
    write(old + u"/.DS_Store"_s, "x");
    write(old + u"/sub/b.txt"_s, "old b");
    write(now + u"/shared.plist"_s, "new shared");

    QStringList packed;
    const auto pack = [&](const QString &folder, const QString &archive) {
        packed << folder << archive;
        write(archive, "zip");
        return true;
    };
    EXPECT_EQ(FolderMigration::migrationFromOldDirectory(old, now, pack), FolderMigration::Done);
    // Exactly one pair means that the backup ran once, on the old folder, with the archive placed
    // beside that folder and not inside it.
    EXPECT_EQ(packed, (QStringList {old, old + u".zip"_s}));
    EXPECT_EQ(read(now + u"/a.plist"_s), "old a");
    EXPECT_EQ(read(now + u"/sub/b.txt"_s), "old b");
    EXPECT_EQ(read(now + u"/shared.plist"_s), "new shared");
    EXPECT_FALSE(QFileInfo::exists(now + u"/.DS_Store"_s));
    // The losing shared.plist goes away together with the old folder, so from here on only the
    // archive could still hold it.
    EXPECT_FALSE(QFileInfo::exists(old));
}

TEST(FolderMigration, WithoutABackupNothingIsThrownAway)
{
    QTemporaryDir root;
    const QString old = root.filePath(u"old"_s), now = root.filePath(u"new"_s);
    write(old + u"/shared.plist"_s, "old shared");
    write(now + u"/shared.plist"_s, "new shared");
    const auto failingPack = [](const QString &, const QString &) { return false; };
    // Done comes back although the backup failed, so a caller cannot conclude from it that the old
    // folder is gone.
    EXPECT_EQ(FolderMigration::migrationFromOldDirectory(old, now, failingPack), FolderMigration::Done);
    EXPECT_EQ(read(old + u"/shared.plist"_s), "old shared");
    EXPECT_EQ(read(now + u"/shared.plist"_s), "new shared");
}

TEST(FolderMigration, MovesTheWholeFolderOrSaysWhyNot)
{
    QTemporaryDir root;
    const QString old = root.filePath(u"old"_s);
    write(old + u"/a.plist"_s, "a");
    const auto pack = [](const QString &, const QString &) { return true; };

    // All five calls share one old folder, so the order matters: the first four have to leave it
    // in place for the last one to move.
    EXPECT_EQ(FolderMigration::migrationFromOldDirectory(root.filePath(u"absent"_s), root.filePath(u"x"_s), pack),
              FolderMigration::NothingToMove);
    EXPECT_EQ(FolderMigration::migrationFromOldDirectory(old + u"/a.plist"_s, root.filePath(u"x"_s), pack),
              FolderMigration::NothingToMove);
    // Old and new differ only by the trailing slash and count as the same folder, so there is
    // nothing to do and a.plist stays where it is.
    EXPECT_EQ(FolderMigration::migrationFromOldDirectory(old, old + u"/"_s, pack), FolderMigration::Done);
    // The parent of the new folder does not exist, which makes the move fail instead of creating
    // the missing folders.
    EXPECT_EQ(FolderMigration::migrationFromOldDirectory(old, root.filePath(u"missing/parent/new"_s), pack),
              FolderMigration::MoveFailed);
    EXPECT_EQ(FolderMigration::migrationFromOldDirectory(old, root.filePath(u"moved"_s), pack), FolderMigration::Done);
    EXPECT_EQ(read(root.filePath(u"moved/a.plist"_s)), "a");
}

TEST(FolderMigration, TheBackupIsARealArchive)
{
    QTemporaryDir root;
    const QString old = root.filePath(u"old"_s);
    write(old + u"/a.plist"_s, "a");
    ASSERT_TRUE(FolderMigration::zipFolder(old, old + u".zip"_s));
    // Zip files with at least one entry start with the bytes "PK".
    EXPECT_TRUE(read(old + u".zip"_s).startsWith("PK"));
}
