#include "AtomicFile.h"

#include "FileSizeLimit.h"
#include "NoFollow.h"
#include "Unprivileged.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Writes the file args names with the text args gives next; 1 when written, and the error said.
const Unprivileged::Body
    kWriteAtomically("AtomicFile.write", [](const Unprivileged::Arguments &args, std::string &out) {
        QString error;
        const bool written
            = writeFileAtomically(QString::fromStdString(args.at(0)), QByteArray::fromStdString(args.at(1)), &error);
        out = error.toStdString();
        return written ? 1 : 0;
    });

} // namespace

TEST(AtomicFile, CreatesAndReplacesFilesLeavingNothingElseBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.plist"));
    QString error;
    ASSERT_TRUE(writeFileAtomically(path, "first", &error)) << error.toStdString();
    EXPECT_EQ(contents(path), QByteArray("first"));
    ASSERT_TRUE(writeFileAtomically(path, "second, longer", &error)) << error.toStdString();
    EXPECT_EQ(contents(path), QByteArray("second, longer"));
    ASSERT_TRUE(writeFileAtomically(path, QByteArray(), &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(entries(dir.path()), QStringList {QStringLiteral("settings.plist")});
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.plist"));
    const QByteArray old(1000, 'o');
    ASSERT_TRUE(writeFileAtomically(path, old));

    // The new contents are larger than the file system lets this process write: once far larger than
    // any write buffer, once small enough to sit in one (the short write then only shows at the flush).
    for (const qsizetype size : {qsizetype(1) << 20, qsizetype(6000)}) {
        QString error;
        {
            FileSizeLimit limit(4096);
            EXPECT_FALSE(writeFileAtomically(path, QByteArray(size, 'n'), &error)) << size;
        }
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_EQ(contents(path), old) << size;
        EXPECT_EQ(entries(dir.path()), QStringList {QStringLiteral("list.plist")});
    }
}

TEST(AtomicFile, RefusesDestinationsItCannotReplace)
{
    QTemporaryDir dir;
    // A folder where the file should be: the folder and what it holds stay as they were.
    const QString folder = dir.filePath(QStringLiteral("taken"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeFileAtomically(folder + QStringLiteral("/inner"), "keep"));
    QString error;
    EXPECT_FALSE(writeFileAtomically(folder, "data", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(contents(folder + QStringLiteral("/inner")), QByteArray("keep"));

    // A missing parent folder is not created behind the caller's back.
    error.clear();
    EXPECT_FALSE(writeFileAtomically(dir.filePath(QStringLiteral("missing/file")), "data", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

TEST(AtomicFile, AReadOnlyFolderKeepsItsOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.plist"));
    ASSERT_TRUE(writeFileAtomically(path, "old"));
    Unprivileged::handOver(dir.path().toStdString());
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const Unprivileged::Result run = Unprivileged::run(kWriteAtomically, {path.toStdString(), "new"});
    NoFollow::setMode(QFile::encodeName(dir.path()).toStdString(), 0700);
    EXPECT_EQ(run.status, 0) << "the write must fail: " << run.output;
    EXPECT_NE(run.output.find(path.toStdString()), std::string::npos) << run.output;
    EXPECT_EQ(contents(path), QByteArray("old"));
    EXPECT_EQ(entries(dir.path()), QStringList {QStringLiteral("a.plist")});
}

TEST(AtomicFile, APictureIsWrittenInItsFormatAndAnUnknownFormatKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cover.png"));
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 40));
    QString error;
    ASSERT_TRUE(writeImageAtomically(path, picture, "PNG", &error)) << error.toStdString();
    const QImage back(path, "PNG");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), picture.size());
    EXPECT_EQ(back.pixelColor(3, 3), QColor(200, 30, 40));

    const QByteArray before = contents(path);
    EXPECT_FALSE(writeImageAtomically(path, picture, "NO-SUCH-FORMAT", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(contents(path), before);
    EXPECT_EQ(entries(dir.path()), QStringList {QStringLiteral("cover.png")});
}

// The name may be a link to something other than a regular file (a FIFO, a device). Replaced as
// QSaveFile replaces a link, the new file would be written beside the thing the link names (into /dev
// for a link to /dev/zero) and put in its place: the link is set aside instead, the file takes its name,
// and what it named is untouched.
TEST(AtomicFile, ALinkToSomethingOtherThanAFileIsSetAsideAndWhatItNamesIsUntouched)
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString fifo = elsewhere + QStringLiteral("/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString path = dir.filePath(QStringLiteral("counter"));
    ASSERT_TRUE(QFile::link(fifo, path));

    QString error;
    ASSERT_TRUE(writeFileAtomically(path, "42", &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(contents(path), QByteArray("42"));
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(), 1);
    EXPECT_EQ(
        QDir(dir.path()).entryList({QStringLiteral("counter.not-a-file-*")}, QDir::System | QDir::AllEntries).size(),
        1);
}
