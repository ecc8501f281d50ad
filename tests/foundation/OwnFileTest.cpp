#include "OwnFile.h"

#include "SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

// What a read of one of the app's files meets, and what is left: a regular file (or a link to one) is
// read; a FIFO or a link to a device is set aside, never read as it is, and the name is free again; a
// folder is left alone. Each returns at once.
TEST(OwnFile, OnlyARegularFileIsReadAndAnythingElseButAFolderIsSetAside)
{
    enum class Thing { Missing, Regular, Fifo, LinkToZero, LinkToRegular, Folder };
    const struct
    {
        const char *name;
        Thing thing;
        bool read;
        bool setAside;
        bool freeAfter;
    } cases[] = {
        {"missing", Thing::Missing, false, false, true},
        {"regular", Thing::Regular, true, false, false},
        {"FIFO", Thing::Fifo, false, true, true},
        {"link to /dev/zero", Thing::LinkToZero, false, true, true},
        {"link to a regular file", Thing::LinkToRegular, true, false, false},
        {"folder", Thing::Folder, false, false, false},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QDir::homePath() + QStringLiteral("/own-read-%1").arg(index++);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/Own.plist");
        const QString target = folder + QStringLiteral("/elsewhere.plist");
        switch (c.thing) {
        case Thing::Missing:
            break;
        case Thing::Regular:
        case Thing::LinkToRegular: {
            QFile file(c.thing == Thing::Regular ? path : target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("kept");
            file.close();
            if (c.thing == Thing::LinkToRegular) {
                ASSERT_TRUE(QFile::link(target, path));
            }
            break;
        }
        case Thing::Fifo:
            ASSERT_TRUE(makeSpecialFile(path, SpecialFile::Fifo));
            break;
        case Thing::LinkToZero:
            ASSERT_TRUE(makeSpecialFile(path, SpecialFile::LinkToZero));
            break;
        case Thing::Folder:
            ASSERT_TRUE(QDir().mkpath(path));
            break;
        }
        bool missing = false;
        QString error;
        const std::optional<QByteArray> read
            = finishesWithin(20s, c.name, [&] { return OwnFile::read(path, 1024, &error, &missing); });
        EXPECT_EQ(read.has_value(), c.read) << error.toStdString();
        if (read) {
            EXPECT_EQ(*read, "kept");
        }
        EXPECT_EQ(missing, c.freeAfter);
        EXPECT_EQ(setAsideBeside(path).size(), c.setAside ? 1 : 0);
        EXPECT_EQ(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink(), c.freeAfter);
    }
}

// Opened for writing (a log appended to, a lock file), a FIFO without a reader would hold the opener
// until one comes; a link to /dev/zero would swallow every line. Both are set aside and a new regular
// file takes the name; what the link names is untouched. Once a regular file, the descriptor blocks as
// any other (a lock is waited for).
TEST(OwnFile, AFileOpenedForWritingIsANewRegularFileInPlaceOfAFifoOrADeviceLink)
{
    for (const SpecialFile kind : {SpecialFile::Fifo, SpecialFile::LinkToZero}) {
        SCOPED_TRACE(describe(kind));
        const QString path = QDir::homePath() + QStringLiteral("/own-write-%1/Own.log").arg(int(kind));
        ASSERT_TRUE(makeSpecialFile(path, kind));
        const std::shared_ptr<QFile> file = finishesWithin(20s, describe(kind), [&] {
            return std::shared_ptr<QFile>(OwnFile::open(path, QIODevice::WriteOnly | QIODevice::Append));
        });
        ASSERT_TRUE(file);
        EXPECT_EQ(file->write("line\n"), 5);
        file->close();
        EXPECT_TRUE(isOwnRegularFile(path));
        EXPECT_EQ(QFileInfo(path).size(), 5);
        EXPECT_EQ(setAsideBeside(path).size(), 1);
        EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/zero")).isFile());

        const int fd = OwnFile::openDescriptor(path, O_RDWR | O_CREAT);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        ::close(fd);
    }
}

// A file read whole is read within its bound, however large it is.
TEST(OwnFile, AReadStopsAtItsBound)
{
    const QString path = QDir::homePath() + QStringLiteral("/own-large.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    QString error;
    EXPECT_FALSE(OwnFile::read(path, 4095, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(OwnFile::read(path, 4096).value_or(QByteArray()).size(), 4096);
}
