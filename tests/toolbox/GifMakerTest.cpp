/*
 * Checks how photos and video spans become GIF files, from scaling and cropping a photo to running
 * the external program that writes the GIF and reading its output back. Photos are first turned
 * into prepared copies in a model's work folder, and those copies, or frames taken from a video,
 * are then passed to generateGIF with a delay in seconds. The program path and the size fixed by
 * the first photo are static state shared between tests, so the fixture sets both anew before each
 * test. Small shell scripts stand in for the GIF program where its failures are tested.
 */
#include "GifMakerModel.h"
#include "PhotoOrientationHelper.h"
#include "ThingsInPlace.h"
#include "ToolMedia.h"
#include "Unprivileged.h"
#include "UserDefaults.h"
#include "VideoMakerModel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <chrono>
#include <string>

namespace {

// What a test can learn from a finished GIF by decoding it. A missing or undecodable file leaves
// frames at 0 and delays empty, so comparing the frame count also shows that a real GIF was
// written.
struct GifFacts
{
    int frames = 0;
    QList<int> delays; // milliseconds
    QSize size;
};

// Decodes the GIF frame by frame instead of trusting a frame count from its header, so a file cut
// short shows up as too few frames.
GifFacts readGif(const QString &path)
{
    GifFacts facts;
    QImageReader reader(path, "gif");
    facts.size = reader.size();
    while (reader.canRead()) {
        const QImage frame = reader.read();
        // canRead can still be true before data that does not decode; stopping at a null frame
        // keeps broken images out of the count and ends the loop.
        if (frame.isNull())
            break;
        ++facts.frames;
        // Asked after the read, so that entry i belongs to frame i.
        facts.delays << reader.nextImageDelay();
    }
    return facts;
}

// Saves a photo of a single colour, so that a test can tell later whose pixels a copy holds. The
// suffix of the name picks the file format, and a missing folder is made first.
QString writePhoto(const QString &folder, const QString &name, QSize size, QColor color)
{
    QDir().mkpath(folder);
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = QDir(folder).filePath(name);
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(image.save(path));
    return path;
}

// Gives each test a temporary folder of its own, removed with everything in it when the test ends,
// and a known starting point for the static settings.
class GifMakerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Some tests point this static path at a script or at nothing, so it is set back here
        // rather than at the end of those tests, where a failed ASSERT would skip it.
        GifMakerModel::setGifMillPath(QStringLiteral(VANTIQA_GIFMILL_PATH));
        // Without this the first photo of a test would be cut to the size fixed by an earlier
        // test.
        PhotoOrientationHelper::clearSpecifySize();
    }
    QTemporaryDir dir;
};

// Prepares the photo args names into the copy it names next; 0 when prepared, else the failure.
const Unprivileged::Body
    kFixPhoto("GifMaker.fixPhotoOrientation", [](const Unprivileged::Arguments &args, std::string &) {
        // The fixed size has to be cleared here too, as the body may start with whatever size its
        // process already holds.
        PhotoOrientationHelper::clearSpecifySize();
        // The sign is turned because an exit status cannot be negative: a result of -1 ends as
        // status 1, which is what the test expects for a file that is left out.
        return -PhotoOrientationHelper::fixPhotoOrientation(QString::fromStdString(args.at(0)),
                                                            QString::fromStdString(args.at(1)), false);
    });

} // namespace

TEST_F(GifMakerTest, PhotosArePreparedToTheFirstPhotosSize)
{
    // One run of photos prepared in order. Only the size of the last one is compared, which shows
    // whether the first photo's size still rules.
    struct Row
    {
        QList<QSize> photos;
        bool keep;
        QSize expected; // of the last prepared photo
        QSizeF fixed;
    };
    // The longer side is brought down to 500: 4000 x 3000 is scaled by 0.125 to 500 x 375, and
    // 2000 x 4000 to 250 x 500. A 300 x 200 photo is not enlarged. In the second row the tall
    // photo still comes out at 500 x 375, the size fixed by the photo before it. Keeping
    // proportions uses a 640 x 480 canvas instead.
    const QList<Row> rows = {
        {{QSize(4000, 3000)}, false, QSize(500, 375), QSizeF(500, 375)},
        {{QSize(4000, 3000), QSize(1000, 2000)}, false, QSize(500, 375), QSizeF(500, 375)},
        {{QSize(300, 200)}, false, QSize(300, 200), QSizeF(300, 200)},
        {{QSize(2000, 4000)}, false, QSize(250, 500), QSizeF(250, 500)},
        {{QSize(1000, 1000)}, true, QSize(640, 480), QSizeF(640, 480)},
    };
    for (const Row &row : rows) {
        // Cleared between rows but not between the photos of a row: the second photo must meet the
        // size that the first one fixed.
        PhotoOrientationHelper::clearSpecifySize();
        QImage last;
        for (const QSize &size : row.photos) {
            QImage photo(size, QImage::Format_RGB32);
            photo.fill(Qt::red);
            last = PhotoOrientationHelper::preparedImage(photo, row.keep);
        }
        EXPECT_EQ(last.size(), row.expected) << row.photos.size();
        EXPECT_EQ(PhotoOrientationHelper::specifySize(), row.fixed);
    }
}

TEST_F(GifMakerTest, KeepingProportionsCentresThePhotoOnTheCanvas)
{
    // A square photo on a 640 x 480 canvas is limited by the height, which leaves (640 - 480) / 2
    // = 80 pixels of border on either side.
    QImage photo(1000, 1000, QImage::Format_RGB32);
    photo.fill(Qt::red);
    const QImage canvas = PhotoOrientationHelper::preparedImage(photo, true);
    // The border colour depends on a setting, so the test asks for it instead of assuming white or
    // black.
    const QColor border = PhotoOrientationHelper::blackBorder() ? Qt::black : Qt::white;
    // Drawn 480 x 480 at x 80.
    EXPECT_EQ(canvas.pixelColor(78, 240), border);
    // The photo covers x 80 to 559. The samples lie two pixels or so inside and outside those
    // edges, so that blending from the scaling does not disturb the comparison.
    EXPECT_EQ(canvas.pixelColor(82, 240), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(558, 240), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(562, 240), border);
}

TEST_F(GifMakerTest, CroppingKeepsTheMiddleOfATallerPhoto)
{
    // Called only to fix the size at 400 x 300; the returned image is dropped and its pixels do
    // not matter.
    PhotoOrientationHelper::preparedImage(QImage(400, 300, QImage::Format_RGB32), false);
    // 1000 x 2000: top and bottom quarters blue, middle red; only the middle 1000 x 750 is kept.
    QImage tall(1000, 2000, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    // The target ratio of 4:3 at a width of 1000 gives a height of 750, and (2000 - 750) / 2 = 625
    // is the first row kept, so rows 625 to 1374 are red.
    for (int y = 625; y < 1375; ++y)
        for (int x = 0; x < 1000; ++x)
            tall.setPixelColor(x, y, Qt::red);
    const QImage prepared = PhotoOrientationHelper::preparedImage(tall, false);
    ASSERT_EQ(prepared.size(), QSize(400, 300));
    // One prepared row covers 2.5 rows of the crop, so y 2 comes from about row 630 and y 297 from
    // about row 1367, both just inside the red band. Squeezing the whole photo in, or cropping
    // from the top, would bring blue here, whose red part is 0.
    EXPECT_EQ(prepared.pixelColor(200, 2).red(), 255);
    EXPECT_EQ(prepared.pixelColor(200, 297).red(), 255);
}

TEST_F(GifMakerTest, PhotosOfTheSameNameGetCopiesOfTheirOwn)
{
    GifMakerModel model;
    const QString a = writePhoto(dir.filePath(QStringLiteral("one")), QStringLiteral("photo.png"), {64, 48}, Qt::red);
    const QString b = writePhoto(dir.filePath(QStringLiteral("two")), QStringLiteral("photo.png"), {64, 48}, Qt::blue);
    // The second argument is the number of photos already in the list; 0 leaves every place free.
    const QStringList prepared = model.preparePhotos({a, b}, 0);
    ASSERT_EQ(prepared.size(), 2);
    EXPECT_NE(prepared.at(0), prepared.at(1));
    const QImage first(prepared.at(0)), second(prepared.at(1));
    // Compared with a threshold, since the prepared copy need not keep the exact colour. Checking
    // both copies shows that the second photo did not overwrite the first.
    EXPECT_GT(first.pixelColor(32, 24).red(), 200);
    EXPECT_GT(second.pixelColor(32, 24).blue(), 200);
    // The work folder is private.
    EXPECT_EQ(QFileInfo(model.workFolder()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

// A photo is read as a picture, never opened by its name: a FIFO or a link to /dev/zero named as a
// photo holds no preparation and fills no memory, and a file that may not be read is left out like a
// file that holds no photo. Each is left as it is; the photos among them are prepared.
TEST_F(GifMakerTest, APhotoThatCannotBeReadIsLeftOutAtOnceAndLeftAsItIs)
{
    const QString in = dir.filePath(QStringLiteral("in"));
    const QString photo = writePhoto(in, QStringLiteral("photo.png"), {64, 48}, Qt::red);
    const QList<ChosenFileCase> cases = chosenFileAmongThings(photo, "a PNG photo");
    // The loops below rely on this list, so a helper that returned nothing would otherwise let the
    // test pass without checking anything.
    ASSERT_EQ(cases.size(), 4);
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // Has to come after the input and output folders are made and before the first child runs,
    // since the children read and write inside this folder.
    Unprivileged::handOver(dir.path().toStdString());
    int index = 0;
    for (const ChosenFileCase &c : cases) {
        SCOPED_TRACE(c.what);
        // As a user the permissions stop (root passes them), in a child ended when a read waits.
        const QString copy = out + QStringLiteral("/copy-%1.jpg").arg(index++);
        // The child gets the photo and the place for its copy as plain strings, in the order
        // kFixPhoto reads them, and at most 20 seconds.
        const Unprivileged::Result run = Unprivileged::run(kFixPhoto, {c.path.toStdString(), copy.toStdString()}, 20);
        EXPECT_EQ(run.status, c.read ? 0 : 1) << run.output;
        // The copy must be there exactly when the file could be read: a failed preparation leaves
        // no file behind at the destination.
        EXPECT_EQ(QFileInfo::exists(copy), c.read);
        EXPECT_TRUE(setAsideBeside(c.path).isEmpty());
    }
    // All of them in one list: the photo alone is prepared, without waiting for the others.
    GifMakerModel model;
    // This time the paths go through preparePhotos in the test's own process, where the time limit
    // has to come from finishesWithin.
    QStringList chosen;
    for (const ChosenFileCase &c : cases)
        chosen << c.path;
    const QStringList prepared = finishesWithin(std::chrono::seconds(20), "photos among things",
                                                [&] { return model.preparePhotos(chosen, 0); });
    ASSERT_EQ(prepared.size(), 1);
    EXPECT_GT(QImage(prepared.first()).pixelColor(32, 24).red(), 200);
    // Checked last, after both ways of preparing, so that it covers whatever either of them might
    // have done to the chosen photo.
    EXPECT_TRUE(isOwnRegularFile(photo));
}

TEST_F(GifMakerTest, TheListTakesPhotosUpToTwenty)
{
    GifMakerModel model;
    QStringList chosen;
    for (int i = 0; i < 5; ++i)
        chosen << writePhoto(dir.path(), QStringLiteral("p%1.png").arg(i), {32, 32}, Qt::green);
    // The list is now p0, missing, p1, p2, p3, p4: six paths, five of them photos.
    chosen.insert(1, dir.filePath(QStringLiteral("missing.png")));
    // With 18 places taken, two are left for p0 and the missing file. The missing file uses up its
    // place, so p1 does not move up and one photo is prepared.
    EXPECT_EQ(model.preparePhotos(chosen, 18).size(), 1); // the second of the two is not a photo
    EXPECT_EQ(model.preparePhotos(chosen, 19).size(), 1);
    EXPECT_EQ(model.preparePhotos(chosen, 20).size(), 0);
    // With room for the whole list, the missing file is dropped and the photos after it are still
    // prepared.
    EXPECT_EQ(model.preparePhotos(chosen, 0).size(), 5);
}

TEST_F(GifMakerTest, DelayAndDestinationNames)
{
    // The stored delay is in milliseconds and the result in seconds, so 250 gives 0.25. A value
    // that is unset or 0 falls back to half a second.
    for (const auto &[stored, delay] : QList<std::pair<QVariant, double>> {
             {QVariant(), 0.5}, {QVariant(0), 0.5}, {QVariant(250), 0.25}, {QVariant(1000), 1.0}}) {
        UserDefaults::standard().setValue(GifMakerModel::kDelayTimeKey, stored);
        EXPECT_DOUBLE_EQ(GifMakerModel::photoDelayTime(), delay);
    }

    const QString next = GifMakerModel::renamePath(dir.path(), QStringLiteral("x.GIF"));
    // Two calls with the same arguments must differ, even though neither name has been created on
    // disk in between.
    EXPECT_NE(next, GifMakerModel::renamePath(dir.path(), QStringLiteral("x.GIF")));

    // The name typed in the save panel is the GIF's name, in the folder chosen there.
    const QString other = dir.filePath(QStringLiteral("other"));
    QDir().mkpath(other);
    // Opening for writing is enough to create the empty files; the temporary QFile closes each one
    // at once.
    for (const char *name : {"old.gif", "taken.gif"})
        QFile(dir.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    // The expected path is a regular expression because one of the names ends in digits that vary.
    // The fixed paths are escaped so that their dots and other signs match literally.
    const struct
    {
        QString chosen;
        QString expected; // a pattern
    } cases[] = {
        {dir.filePath(QStringLiteral("photos")),
         QRegularExpression::escape(dir.filePath(QStringLiteral("photos.gif")))},
        {QDir(other).filePath(QStringLiteral("photos")),
         QRegularExpression::escape(QDir(other).filePath(QStringLiteral("photos.gif")))},
        {dir.filePath(QStringLiteral("mine.png")),
         QRegularExpression::escape(dir.filePath(QStringLiteral("mine.png.gif")))},
        {dir.filePath(QStringLiteral("New.GIF")), QRegularExpression::escape(dir.filePath(QStringLiteral("New.GIF")))},
        // A file the panel asked about is replaced; one nobody was asked about is kept.
        {dir.filePath(QStringLiteral("old.gif")), QRegularExpression::escape(dir.filePath(QStringLiteral("old.gif")))},
        {dir.filePath(QStringLiteral("taken")),
         QRegularExpression::escape(dir.path()) + QStringLiteral("/taken_\\d{6}\\.gif")},
    };
    for (const auto &c : cases) {
        const QString destination = GifMakerModel::destinationFor(c.chosen);
        // The anchored pattern has to match the whole path, so a longer name that merely contains
        // the expected one fails. For "taken", the added suffix leads to the existing taken.gif,
        // and six digits are put in to avoid it.
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(c.expected)).match(destination).hasMatch())
            << c.chosen.toStdString() << " gave " << destination.toStdString();
    }
}

TEST_F(GifMakerTest, AnOldGifAtTheDestinationSurvivesAFailedRunAndIsReplacedByANewOne)
{
    GifMakerModel model;
    const QString photo = writePhoto(dir.path(), QStringLiteral("a.png"), {32, 32}, Qt::red);
    const QString gif = dir.filePath(QStringLiteral("old.GIF"));
    const QByteArray old("the old GIF");
    // An ASSERT inside a lambda leaves only the lambda, so a failure to write here is recorded but
    // does not stop the test itself.
    const auto writeOld = [&] {
        QFile file(gif);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(old);
    };
    // A missing or unreadable file gives an empty array, which differs from the old text and so
    // fails the comparison.
    const auto contents = [&] {
        QFile file(gif);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // A run that fails, and one that reports success but writes nothing: the old file is no new GIF.
    for (const char *script : {"#!/bin/sh\nexit 3\n", "#!/bin/sh\nexit 0\n"}) {
        // Written anew for each script, so that the second run does not depend on what the first
        // one left.
        writeOld();
        const QString program = dir.filePath(QStringLiteral("fakegifmill"));
        QFile::remove(program);
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(script));
        file.close();
        // Without the execute permission the script could not be started, and the test would see a
        // failed start instead of the exit status it is about.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GifMakerModel::setGifMillPath(program);
        // The path chosen in the save panel, as the window takes it.
        const QString destination = GifMakerModel::destinationFor(gif);
        // The full name of an existing file is kept, capital suffix included. If another name came
        // back, the run would never touch the old file and the checks below would prove nothing.
        ASSERT_EQ(destination, gif);
        EXPECT_EQ(model.generateGIF({photo}, 0.5, destination), GifMakerModel::NotMade) << script;
        EXPECT_EQ(contents(), old) << script;
    }
    // Back to the real program, to show that the same destination is replaced once a run succeeds.
    GifMakerModel::setGifMillPath(QStringLiteral(VANTIQA_GIFMILL_PATH));
    EXPECT_EQ(model.generateGIF({photo}, 0.5, GifMakerModel::destinationFor(gif)), GifMakerModel::Made);
    // The old text does not decode as a GIF and would give 0 frames, so one frame means that the
    // new file took its place.
    EXPECT_EQ(readGif(gif).frames, 1);
}

// Takes the whole path from photos to a finished GIF, offering 22 photos so that the limit of
// twenty is met as well.
TEST_F(GifMakerTest, TwentyPhotosMakeAGifOfTwentyFrames)
{
    GifMakerModel model;
    QStringList photos;
    for (int i = 0; i < 22; ++i)
        photos << writePhoto(dir.filePath(QStringLiteral("in")), QStringLiteral("p%1.jpg").arg(i), {800, 600},
                             QColor::fromHsv(i * 16, 200, 220));
    const QStringList prepared = model.preparePhotos(photos, 0);
    ASSERT_EQ(prepared.size(), GifMakerModel::kMaxPhotos);
    const QString gif = dir.filePath(QStringLiteral("out.gif"));
    // Collects the progress values that generateGIF hands to its callback; just their number is
    // checked.
    QList<double> steps;
    EXPECT_EQ(model.generateGIF(prepared, 0.5, gif, [&steps](double s) { steps << s; }), GifMakerModel::Made);
    const GifFacts facts = readGif(gif);
    EXPECT_EQ(facts.frames, 20);
    // The 800 x 600 photos are brought to 500 wide, and 600 * 500 / 800 = 375.
    EXPECT_EQ(facts.size, QSize(500, 375));
    EXPECT_EQ(facts.delays.value(0), 500);
    // The last frame has its delay checked too. value() gives 0 for a missing entry instead of
    // stopping the program, so a short list fails cleanly.
    EXPECT_EQ(facts.delays.value(19), 500);
    EXPECT_EQ(steps.size(), 5);
    // The request lies in the work folder.
    EXPECT_TRUE(QFileInfo::exists(QDir(model.workFolder()).filePath(QStringLiteral("makegif.plist"))));
}

TEST_F(GifMakerTest, AGifCountsOnlyWhenGifmillSucceedsAndTheFileExists)
{
    GifMakerModel model;
    const QString photo = writePhoto(dir.path(), QStringLiteral("a.png"), {32, 32}, Qt::red);
    const QString gif = dir.filePath(QStringLiteral("x.gif"));
    struct Row
    {
        const char *script; // nullptr: no program at all
        int expected;
    };
    // A program that leaves a file but reports failure, one that succeeds without a file, none.
    const QList<Row> rows = {
        {"#!/bin/sh\necho GIF89a > \"$GIFOUT\"\nexit 3\n", GifMakerModel::NotMade},
        {"#!/bin/sh\nexit 0\n", GifMakerModel::NotMade},
        {nullptr, GifMakerModel::NotMade},
    };
    for (const Row &row : rows) {
        // Removed before each row, so that a file left by the script before cannot pass for the
        // output of this one.
        QFile::remove(gif);
        const QString program = dir.filePath(QStringLiteral("fakegifmill"));
        QFile::remove(program);
        // A null script leaves no file at the program path, so the program cannot be started at
        // all.
        if (row.script) {
            QFile file(program);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(row.script));
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The first script ignores its arguments and takes the place to write from this variable;
        // it is unset after the loop so that it does not reach later tests.
        qputenv("GIFOUT", QFile::encodeName(gif));
        GifMakerModel::setGifMillPath(program);
        EXPECT_EQ(model.generateGIF({photo}, 0.5, gif), row.expected) << (row.script ? row.script : "none");
    }
    qunsetenv("GIFOUT");
}

TEST_F(GifMakerTest, VideoSpanLimitsAndEstimate)
{
    EXPECT_EQ(VideoMakerModel::gifSizeText(6), QStringLiteral("1.20 MB"));
    double w = 0, h = 0;
    // The width is cut to 500 and the height follows: 1080 * 500 / 1920 = 281.25. The smaller 480
    // x 360 frame below stays as it is.
    VideoMakerModel::frameSizeCap(1920, 1080, &w, &h);
    EXPECT_DOUBLE_EQ(w, 500);
    EXPECT_NEAR(h, 281.25, 1e-4);
    VideoMakerModel::frameSizeCap(480, 360, &w, &h);
    EXPECT_EQ(QSizeF(w, h), QSizeF(480, 360));

    struct Row
    {
        double start, duration, length;
        int frames;
        double first, last;
    };
    // Frames lie a quarter second apart with both ends counted: 6 seconds give 6 / 0.25 + 1 = 25.
    // A length of 0 does not cut the span. A start of -1 is raised to 0 before the duration is
    // added, giving 0, 0.25 and 0.5.
    const QList<Row> rows = {
        {2.0, 6.0, 20.0, 25, 2.0, 8.0},
        {0.0, 1.0, 0.0, 5, 0.0, 1.0},
        // A span reaching past the video stops at its end.
        {3.0, 6.0, 4.0, 5, 3.0, 4.0},
        {-1.0, 0.5, 4.0, 3, 0.0, 0.5},
    };
    for (const Row &row : rows) {
        const QList<double> times = VideoMakerModel::frameTimes(row.start, row.duration, row.length);
        // Has to stop the test on a mismatch, because first() and last() may not be called on an
        // empty list.
        ASSERT_EQ(times.size(), row.frames) << row.start << " " << row.duration;
        EXPECT_DOUBLE_EQ(times.first(), row.first);
        EXPECT_DOUBLE_EQ(times.last(), row.last);
    }
}

TEST_F(GifMakerTest, TheStartTimeFieldsFollowTheVideosLength)
{
    struct Row
    {
        double length;
        int hoursMax;
        bool hoursEditable;
        int minutesMax;
        bool minutesEditable;
        int secondsMax;
    };
    // A field can be edited once the video is long enough to need it. At 75 seconds the minutes go
    // up to 1, yet the seconds reach 59 and not 15, because 0:59 is a valid start. A length of
    // 42.7 is cut to 42, not rounded up.
    const QList<Row> rows = {
        {4.0, 0, false, 0, false, 4},
        {42.7, 0, false, 0, false, 42},
        {75.0, 0, false, 1, true, 59},
        {3600.0 + 30.0, 1, true, 59, true, 30},
        {2 * 3600.0 + 125.0, 2, true, 59, true, 59},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.length);
        const VideoMakerModel::TimeFieldLimits limits = VideoMakerModel::timeFieldLimits(row.length);
        EXPECT_EQ(limits.hoursMax, row.hoursMax);
        EXPECT_EQ(limits.hoursEditable, row.hoursEditable);
        EXPECT_EQ(limits.minutesMax, row.minutesMax);
        EXPECT_EQ(limits.minutesEditable, row.minutesEditable);
        EXPECT_EQ(limits.secondsMax, row.secondsMax);
        EXPECT_EQ(limits.hundredthsMax, 99);
    }

    // 3723.5 is 3600 + 2 * 60 + 3.5, so the fields read 01, 02, 03 and 50, padded to two digits;
    // secondsOf below makes the same time from them again.
    const VideoMakerModel::TimeFields fields = VideoMakerModel::timeFields(3723.5f);
    EXPECT_EQ(QStringList({fields.hours, fields.minutes, fields.seconds, fields.hundredths}),
              QStringList({QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("50")}));
    const VideoMakerModel::TimeFields small = VideoMakerModel::timeFields(2.25f);
    EXPECT_EQ(QStringList({small.hours, small.minutes, small.seconds, small.hundredths}),
              QStringList({QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("02"), QStringLiteral("25")}));
    EXPECT_FLOAT_EQ(VideoMakerModel::secondsOf(1, 2, 3, 50), 3723.5f);

    // The preview walks the span a quarter second at a time and starts over after its end.
    QList<double> walk;
    double t = 1.0;
    for (int i = 0; i < 6; ++i)
        walk << (t = VideoMakerModel::nextPreviewTime(t, 1.0, 1.0));
    // The end, 2.0, is still shown before the walk returns to 1.0. Quarter seconds are exact in
    // binary, so the lists can be compared for equality.
    EXPECT_EQ(walk, (QList<double> {1.25, 1.5, 1.75, 2.0, 1.0, 1.25}));
}

TEST_F(GifMakerTest, AVideoSpanMakesAGifOfItsFrames)
{
    const QString video
        = ToolMedia::clip(QStringLiteral("gif-span-4s.mp4"), QStringLiteral("testsrc2=s=320x240"), 4, false);
    VideoMakerModel tab;
    ASSERT_TRUE(tab.loadMovieWithPath(video));
    EXPECT_NEAR(tab.duration(), 4.0, 0.1);
    EXPECT_NEAR(tab.durationMaximum(), 4.0, 0.1);
    EXPECT_NEAR(tab.durationInitial(), 4.0, 0.1);
    // A model of its own, so that the failed load does not disturb the one tested above.
    EXPECT_FALSE(VideoMakerModel().loadMovieWithPath(dir.filePath(QStringLiteral("none.mp4"))));

    GifMakerModel model;
    // 1.0 to 3.0 every quarter second: 9 frames; a span past the end stops at the end.
    const QStringList frames = VideoMakerModel::getGifArray(video, 1.0, 2.0, model.workFolder());
    ASSERT_EQ(frames.size(), 9);
    // A frame is named after the video's base name with a two-digit number counted from 00.
    EXPECT_TRUE(frames.first().endsWith(QStringLiteral("gif-span-4s00.jpg")));
    const QString gif = dir.filePath(QStringLiteral("span.gif"));
    ASSERT_EQ(model.generateGIF(frames, GifMakerModel::kVideoDelay, gif), GifMakerModel::Made);
    const GifFacts facts = readGif(gif);
    EXPECT_EQ(facts.frames, 9);
    EXPECT_EQ(facts.size, QSize(320, 240));
    // The delay equals the quarter second between the frames, so the GIF runs at the speed of the
    // video.
    EXPECT_EQ(facts.delays.value(0), 250);
}
