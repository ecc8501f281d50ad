#include "OwnImage.h"

#include "AppPaths.h"
#include "SparseFile.h"
#include "SpecialFiles.h"
#include "ThingsInPlace.h"
#include "TwoColourPicture.h"
#include "Unprivileged.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

using namespace std::chrono_literals;

namespace {

QByteArray pngBytes(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Reads the picture args names as the app's own and the one it names next as the person's: 1 when the
// own is read, 2 when the person's is, 4 when the person's is there to show, 8 when the own is.
const Unprivileged::Body
    kReadNamedPictures("OwnImage.readOwnOrChosen", [](const Unprivileged::Arguments &args, std::string &out) {
        const QString own = QString::fromStdString(args.at(0));
        const QString persons = QString::fromStdString(args.at(1));
        QString error;
        // Asked before it is read: what the read would set aside is not there to show, so that a new
        // picture is made in its place.
        const bool ownPresent = OwnImage::presentOwnOrChosen(own);
        const bool ownRead = !OwnImage::readOwnOrChosen(own).isNull();
        const bool personsRead = !OwnImage::readOwnOrChosen(persons, QSize(), &error).isNull();
        const bool personsPresent = OwnImage::presentOwnOrChosen(persons);
        out = error.toStdString();
        return (ownRead ? 1 : 0) | (personsRead ? 2 : 0) | (personsPresent ? 4 : 0) | (ownPresent ? 8 : 0);
    });

} // namespace

// What a picture read meets at a name, for one of the app's own pictures and for one the person chose:
// each returns at once; a picture (or a link to one) is decoded; anything else gives no picture. Only
// the app's own name is freed by setting the thing aside; a chosen one is left where it is.
TEST(OwnImage, OnlyAPictureInARegularFileWithinTheBoundIsRead)
{
    const auto link = [](const QString &target) {
        return [target](const QString &path) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            return QFile::link(target, path);
        };
    };
    const QString elsewhere = QDir::homePath() + QStringLiteral("/elsewhere.png");
    ASSERT_TRUE(writeBytes(elsewhere, pngBytes(QSize(6, 4))));
    const struct
    {
        const char *what;
        std::function<bool(const QString &)> make;
        bool read;
        bool ownSetAside;
    } cases[] = {
        {"a picture", [](const QString &path) { return writeBytes(path, pngBytes(QSize(6, 4))); }, true, false},
        {"a link to a picture", link(elsewhere), true, false},
        {"not a picture", [](const QString &path) { return writeBytes(path, "<html>not found</html>"); }, false, false},
        {"an empty file", [](const QString &path) { return writeBytes(path, {}); }, false, false},
        {"a FIFO", [](const QString &path) { return makeSpecialFile(path, SpecialFile::Fifo); }, false, true},
        {"a link to /dev/zero", [](const QString &path) { return makeSpecialFile(path, SpecialFile::LinkToZero); },
         false, true},
        {"a folder", [](const QString &path) { return QDir().mkpath(path); }, false, false},
        // Larger than any picture: refused by its size, never read (it holds no data to read anyway).
        {"a sparse file past the bound",
         [](const QString &path) { return makeSparseFile(path, OwnImage::kMaxBytes + 1); }, false, false},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString own = QDir::homePath() + QStringLiteral("/own-%1/Favicon/site.ico").arg(index);
        const QString chosen = QDir::homePath() + QStringLiteral("/chosen-%1/cover.png").arg(index++);
        ASSERT_TRUE(c.make(own));
        ASSERT_TRUE(c.make(chosen));

        const QImage ownPicture = finishesWithin(20s, c.what, [&] { return OwnImage::read(own); });
        EXPECT_EQ(!ownPicture.isNull(), c.read);
        EXPECT_EQ(setAsideBeside(own).size(), c.ownSetAside ? 1 : 0);
        const QImage chosenPicture = finishesWithin(20s, c.what, [&] { return OwnImage::readChosen(chosen); });
        EXPECT_EQ(!chosenPicture.isNull(), c.read);
        EXPECT_TRUE(setAsideBeside(chosen).isEmpty());
        EXPECT_TRUE(QFileInfo::exists(chosen) || QFileInfo(chosen).isSymLink()) << "a chosen file stays";
        if (c.read) {
            EXPECT_EQ(ownPicture.size(), QSize(6, 4));
            EXPECT_EQ(chosenPicture.size(), QSize(6, 4));
        }
    }
    EXPECT_TRUE(OwnImage::read(QDir::homePath() + QStringLiteral("/missing.png")).isNull());
    EXPECT_TRUE(OwnImage::read(QString()).isNull());
}

// A box scales a larger picture down to fit, keeping its shape, and leaves a smaller one as it is.
TEST(OwnImage, APictureLargerThanTheBoxIsScaledToFit)
{
    EXPECT_EQ(OwnImage::decode(pngBytes(QSize(400, 100)), QSize(100, 100)).size(), QSize(100, 25));
    EXPECT_EQ(OwnImage::decode(pngBytes(QSize(40, 10)), QSize(100, 100)).size(), QSize(40, 10));
    EXPECT_EQ(OwnImage::decode(pngBytes(QSize(40, 10))).size(), QSize(40, 10));
}

// A picture stored in two colours (a one-bit palette) keeps them, read whole or scaled.
TEST(OwnImage, APictureOfTwoColoursKeepsThemWhenScaled)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(twoColourPicture(QSize(300, 200)).save(&buffer, "PNG"));
    for (const QSize box : {QSize(), QSize(150, 150), QSize(30, 30)}) {
        SCOPED_TRACE(box.width());
        const QImage picture = OwnImage::decode(bytes, box);
        ASSERT_FALSE(picture.isNull());
        const int w = picture.width(), h = picture.height();
        EXPECT_EQ(picture.size(), box.isValid() ? QSize(300, 200).scaled(box, Qt::KeepAspectRatio) : QSize(300, 200));
        EXPECT_EQ(picture.pixel(w / 4, h / 2), qRgb(255, 165, 0));
        EXPECT_EQ(picture.pixel(w * 11 / 12, h / 2), qRgb(0, 0, 128));
    }
}

// A new thumbnail moved under the app's own name replaces an older picture there and sets aside anything
// else (nothing made where a link points, no wait on a FIFO); at a folder it fails and the new picture
// stays where it was.
TEST(OwnImage, APictureMovedUnderAnOwnNameReplacesAPictureAndSetsAsideWhatElseIsThere)
{
    const QString folder = QDir::homePath() + QStringLiteral("/thumbnails");
    ASSERT_TRUE(QDir().mkpath(folder));
    int index = 0;
    const auto made = [&] {
        const QString path = QDir::homePath() + QStringLiteral("/made-%1.png").arg(index++);
        EXPECT_TRUE(writeBytes(path, pngBytes(QSize(6, 4))));
        return path;
    };
    // Nothing there, then the picture of the first round: taken, then replaced.
    const QString target = folder + QStringLiteral("/clip.png");
    for (int round = 0; round < 2; ++round) {
        const QString from = made();
        EXPECT_TRUE(OwnImage::moveInto(from, target));
        EXPECT_FALSE(QFileInfo::exists(from));
        EXPECT_EQ(OwnImage::read(target).size(), QSize(6, 4));
        EXPECT_TRUE(setAsideBeside(target).isEmpty());
    }
    for (const Thing thing : {Thing::Fifo, Thing::LinkToZero, Thing::DanglingLink, Thing::Folder}) {
        SCOPED_TRACE(describe(thing));
        const QString laid = folder + QStringLiteral("/clip-%1.png").arg(int(thing));
        ASSERT_TRUE(makeThing(laid, thing));
        const QString from = made();
        const bool moved = finishesWithin(20s, describe(thing), [&] { return OwnImage::moveInto(from, laid); });
        EXPECT_EQ(moved, thing != Thing::Folder);
        EXPECT_EQ(QFileInfo::exists(from), !moved);
        EXPECT_TRUE(setAsideAsExpected(laid, thing));
        EXPECT_TRUE(noLinkTargetTouched(laid));
        if (moved) {
            EXPECT_EQ(OwnImage::read(laid).size(), QSize(6, 4));
        }
    }
}

// A picture a record or a tag names is the app's own only inside the app's own folders: what is no
// picture there is set aside, as for every own file. Anywhere else it is the person's (a record from
// another machine may name any file): refused where it is, untouched, and not there to show, so that a
// new picture is made instead. Run as a user that permissions stop, so that an unreadable file stops it.
TEST(OwnImage, ANamedPictureIsSetAsideOnlyInsideTheAppsOwnFolders)
{
    int index = 0;
    for (const Thing thing : kEveryThing) {
        SCOPED_TRACE(describe(thing));
        const QString ownFolder = AppPaths::brandSupportFolder() + QStringLiteral("/Thumbnail-%1").arg(index);
        const QString own = ownFolder + QStringLiteral("/named.png");
        const QString personsFolder = QDir::homePath() + QStringLiteral("/Documents-%1").arg(index++);
        const QString persons = personsFolder + QStringLiteral("/private.png");
        ASSERT_TRUE(makeThing(own, thing));
        ASSERT_TRUE(makeThing(persons, thing));
        Unprivileged::handOver(ownFolder.toStdString());
        Unprivileged::handOver(personsFolder.toStdString());
        const Unprivileged::Result run
            = Unprivileged::run(kReadNamedPictures, {own.toStdString(), persons.toStdString()}, 30);
        // A folder is left where it is, and counts as there.
        EXPECT_EQ(run.status, thing == Thing::Folder ? 8 : 0) << run.output;
        EXPECT_FALSE(run.output.empty()) << "says why the person's file is not read";
        EXPECT_TRUE(setAsideAsExpected(own, thing));
        EXPECT_TRUE(setAsideBeside(persons).isEmpty());
        EXPECT_TRUE(QFileInfo::exists(persons) || QFileInfo(persons).isSymLink()) << "the person's file stays";
        EXPECT_TRUE(noLinkTargetTouched(persons));
        if (thing == Thing::Unreadable) {
            EXPECT_EQ(QFileInfo(persons).size(), 4);
        }
    }
    // A picture of the person's that may be read is shown, and is there.
    const QString picture = QDir::homePath() + QStringLiteral("/Documents/picture.png");
    ASSERT_TRUE(writeBytes(picture, pngBytes(QSize(6, 4))));
    EXPECT_EQ(OwnImage::readOwnOrChosen(picture).size(), QSize(6, 4));
    EXPECT_EQ(OwnImage::readOwnOrChosenBytes(picture), pngBytes(QSize(6, 4)));
    EXPECT_TRUE(OwnImage::presentOwnOrChosen(picture));
    EXPECT_FALSE(OwnImage::presentOwnOrChosen(QString()));
}
