// Giving the user back access to a folder tree: what each kind of entry gets, links left alone, the
// first failure reported with its path and reason, and the result delivered on the main thread.

#include "FolderPermissionRepair.h"

#include "MainThread.h"

#include "PumpEvents.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

mode_t linkModeOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return mode_t(-1);
    return st.st_mode & 07777;
}

void makeFile(const QString &path, mode_t mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

class FolderRepair : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid() && outside.isValid());
        root = dir.filePath(QStringLiteral("Pelliqo"));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Vantiqa/locked")));
        makeFile(root + QStringLiteral("/Vantiqa/CustomFormat2.pro"), 0444);
        makeFile(root + QStringLiteral("/Vantiqa/tool"), 0550);
        makeFile(root + QStringLiteral("/Vantiqa/locked/inner"), 0400);
        makeFile(outside.filePath(QStringLiteral("target")), 0400);
        ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("target")), root + QStringLiteral("/Vantiqa/link")));
        ASSERT_EQ(::chmod(QFile::encodeName(root + QStringLiteral("/Vantiqa/locked")).constData(), 0), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(root + QStringLiteral("/Vantiqa")).constData(), 0555), 0);
    }
    void TearDown() override
    {
        // Whatever a test left locked, the temporary folder must be removable.
        FolderPermissionRepair::repair(root);
    }

    QTemporaryDir dir;
    QTemporaryDir outside;
    QString root;
};

TEST_F(FolderRepair, GivesTheOwnerReadAndWriteEverywhereWithoutFollowingLinks)
{
    const FolderPermissionRepair::Result result = FolderPermissionRepair::repair(root);
    ASSERT_TRUE(result.ok) << result.failedPath.toStdString() << ": " << result.reason.toStdString();
    const struct
    {
        const char *path;
        mode_t mode;
    } expected[] = {
        {"/Vantiqa", 0755}, // search was there for others already; the owner gets write
        {"/Vantiqa/locked", 0700}, // a folder always gets search
        {"/Vantiqa/locked/inner", 0600}, // a plain file gets no execute bit
        {"/Vantiqa/CustomFormat2.pro", 0644},
        {"/Vantiqa/tool", 0750}, // executable for someone: the owner may run it too
    };
    for (const auto &e : expected)
        EXPECT_EQ(linkModeOf(root + QString::fromLatin1(e.path)), e.mode) << e.path;
    EXPECT_EQ(linkModeOf(outside.filePath(QStringLiteral("target"))), mode_t(0400));
    // Nothing is made writable for others.
    EXPECT_EQ(linkModeOf(root + QStringLiteral("/Vantiqa")) & (S_IWGRP | S_IWOTH), mode_t(0));
}

TEST_F(FolderRepair, StopsAtTheFirstEntryItCannotRepairAndSaysWhy)
{
    QStringList changed;
    const auto refuseLocked = [&changed](const QByteArray &path, mode_t mode) {
        if (path.endsWith("/locked"))
            return EPERM;
        changed << QFile::decodeName(path);
        return ::chmod(path.constData(), mode) == 0 ? 0 : errno;
    };
    const FolderPermissionRepair::Result result = FolderPermissionRepair::repair(root, refuseLocked);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedPath, root + QStringLiteral("/Vantiqa/locked"));
    EXPECT_EQ(result.reason, QString::fromLocal8Bit(std::strerror(EPERM)));
    EXPECT_FALSE(changed.contains(root + QStringLiteral("/Vantiqa/locked/inner")));
    EXPECT_EQ(linkModeOf(root + QStringLiteral("/Vantiqa/locked/inner")), mode_t(0400));

    const FolderPermissionRepair::Result missing = FolderPermissionRepair::repair(dir.filePath(QStringLiteral("none")));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.failedPath, dir.filePath(QStringLiteral("none")));
    EXPECT_EQ(missing.reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

TEST_F(FolderRepair, ATreeOfAnotherAccountIsNotCalledRepairedWhenItsBitsAreAlreadyRight)
{
    // A folder written once by an administrator: 0755 gives its owner everything, so no bit is
    // missing, yet the user cannot write into it. chmod by a non-owner answers EPERM, which is what
    // leads to the privileged repair.
    const QString taken = dir.filePath(QStringLiteral("taken"));
    ASSERT_TRUE(QDir().mkpath(taken));
    ASSERT_EQ(::chmod(QFile::encodeName(taken).constData(), 0755), 0);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(taken).constData(), &st), 0);
    const uid_t someoneElse = st.st_uid + 1;

    QList<QByteArray> asked;
    const auto asNonOwner = [&asked](const QByteArray &path, mode_t) {
        asked << path;
        return EPERM;
    };
    const FolderPermissionRepair::Result result = FolderPermissionRepair::repair(taken, asNonOwner, someoneElse);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.ownedByAnotherAccount());
    EXPECT_EQ(result.failedPath, taken);
    EXPECT_EQ(asked, QList<QByteArray> {QFile::encodeName(taken)});

    // The owner's own tree with the right bits asks nothing.
    asked.clear();
    EXPECT_TRUE(FolderPermissionRepair::repair(taken, asNonOwner, st.st_uid).ok);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(FolderRepair, TheAsynchronousRepairAnswersOnTheMainThread)
{
    bool done = false;
    bool onMain = false;
    FolderPermissionRepair::Result got;
    FolderPermissionRepair::repairAsync(root, [&](const FolderPermissionRepair::Result &result) {
        done = true;
        onMain = isMainThread();
        got = result;
    });
    ASSERT_TRUE(pumpEventsUntil([&] { return done; }, 10000));
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(linkModeOf(root + QStringLiteral("/Vantiqa/locked")), mode_t(0700));
}

} // namespace
