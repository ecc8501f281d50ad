#include "FFmpegThumbnailCenter.h"
#include "ProbeTestMedia.h"
#include "TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ostream>

namespace {

class ThumbSpy : public ThumbnailTarget
{
public:
    QImage image;
    QString path;
    QSize size;
    double time = -2;
    int program = -2;
    int imageCalls = 0;
    int endCalls = 0;

    void onGetThumbnail(const QImage &i, const QString &p, const QSize &s) override
    {
        image = i;
        path = p;
        size = s;
        ++imageCalls;
    }
    void onThumbnailEnd(const QString &p, double t, int prog) override
    {
        EXPECT_EQ(p, path) << "picture first, then the end";
        time = t;
        program = prog;
        ++endCalls;
    }
    bool wait() const
    {
        return QTest::qWaitFor([this] { return endCalls > 0; }, 30000);
    }
};

// A real picture has many colours; a blank or uniform one has a handful.
int colourCount(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y) & 0xf0f0f0);
    }
    return int(colours.size());
}

bool isBlack(QRgb pixel)
{
    return qRed(pixel) < 16 && qGreen(pixel) < 16 && qBlue(pixel) < 16;
}

struct PictureCase
{
    const char *name;
    QString (*path)();
};

// Names the case in test listings (by default gtest prints the bytes, which change from run to run).
void PrintTo(const PictureCase &c, std::ostream *os)
{
    *os << c.name;
}

class Thumbnails : public ::testing::TestWithParam<PictureCase>
{
};

TEST_P(Thumbnails, RealPictureOfTheAskedSize)
{
    FFmpegThumbnailCenter center;
    ThumbSpy spy;
    const QString path = GetParam().path();
    center.thumbnailWithMediaPath(path, &spy, QSize(240, 135));
    ASSERT_TRUE(spy.wait());
    EXPECT_EQ(spy.imageCalls, 1);
    EXPECT_EQ(spy.path, path);
    EXPECT_EQ(spy.time, -1);
    EXPECT_EQ(spy.program, -1);
    ASSERT_FALSE(spy.image.isNull());
    EXPECT_EQ(spy.image.size(), QSize(240, 135));
    EXPECT_GT(colourCount(spy.image), 40);
    // The file kept for it is the same picture.
    const QString file = center.pickThumbnailWithMediaPath(path, -1, -1);
    ASSERT_FALSE(file.isEmpty());
    const QImage stored(file);
    EXPECT_EQ(stored.size(), QSize(240, 135));
    EXPECT_EQ(stored.convertToFormat(QImage::Format_RGB32), spy.image.convertToFormat(QImage::Format_RGB32));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Thumbnails,
    ::testing::Values(PictureCase {"mp4", ProbeTestMedia::mp4}, PictureCase {"mkv", ProbeTestMedia::mkv},
                      PictureCase {"avi", ProbeTestMedia::avi}, PictureCase {"webm", ProbeTestMedia::webm},
                      PictureCase {"mpegts", ProbeTestMedia::mpegts}, PictureCase {"avchd", ProbeTestMedia::avchdClip},
                      PictureCase {"flv", ProbeTestMedia::flv}, PictureCase {"vob", ProbeTestMedia::vob}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ThumbnailCenter, PortraitClipIsTurnedAndFramedInBlack)
{
    FFmpegThumbnailCenter center;
    ThumbSpy spy;
    center.thumbnailWithMediaPath(ProbeTestMedia::portrait(), &spy, QSize(240, 135));
    ASSERT_TRUE(spy.wait());
    ASSERT_EQ(spy.image.size(), QSize(240, 135));
    // 240x320 shown in 240x135: a 101-pixel-wide picture in the middle, black on both sides.
    for (int y : {10, 67, 120}) {
        EXPECT_TRUE(isBlack(spy.image.pixel(15, y)));
        EXPECT_TRUE(isBlack(spy.image.pixel(225, y)));
    }
    int lit = 0;
    for (int y = 0; y < 135; y += 5) {
        if (!isBlack(spy.image.pixel(120, y)))
            ++lit;
    }
    EXPECT_GT(lit, 20);
}

TEST(ThumbnailCenter, TimesAndLevelsAreHonoured)
{
    FFmpegThumbnailCenter center;
    ThumbSpy early;
    ThumbSpy late;
    center.thumbnailWithMediaPathLevel(ProbeTestMedia::mp4(), &early, 0, 0.2);
    center.thumbnailWithMediaPathLevel(ProbeTestMedia::mp4(), &late, 0, 1.6);
    ASSERT_TRUE(early.wait() && late.wait());
    EXPECT_EQ(early.image.size(), QSize(160, 90));
    EXPECT_DOUBLE_EQ(early.time, 0.2);
    EXPECT_DOUBLE_EQ(late.time, 1.6);
    EXPECT_NE(early.image, late.image) << "different moments give different pictures";
    EXPECT_FALSE(center.pickThumbnailWithMediaPath(ProbeTestMedia::mp4(), 1.6, -1).isEmpty());
    EXPECT_TRUE(center.pickThumbnailWithMediaPath(ProbeTestMedia::mp4(), 0.9, -1).isEmpty());
}

TEST(ThumbnailCenter, DVDTitlesGivePictures)
{
    FFmpegThumbnailCenter center;
    for (const QString &disc : {ProbeTestMedia::dvdFolder(), ProbeTestMedia::dvdIso()}) {
        ThumbSpy spy;
        center.thumbnailWithDVDPath(disc, &spy, 1.0, 2, 0x1e0);
        ASSERT_TRUE(spy.wait());
        EXPECT_EQ(spy.program, 2);
        EXPECT_DOUBLE_EQ(spy.time, 1.0);
        ASSERT_EQ(spy.image.size(), QSize(240, 135));
        EXPECT_GT(colourCount(spy.image), 40);
        EXPECT_FALSE(center.pickThumbnailWithMediaPath(disc, 1.0, 2).isEmpty());
    }
}

TEST(ThumbnailCenter, NoPictureStillAnswers)
{
    FFmpegThumbnailCenter center;
    for (const QString &path : {ProbeTestMedia::mp3(), QStringLiteral("/no/such/file.mp4")}) {
        ThumbSpy spy;
        center.thumbnailWithMediaPath(path, &spy, QSize(240, 135));
        ASSERT_TRUE(spy.wait());
        EXPECT_TRUE(spy.image.isNull());
        EXPECT_TRUE(center.pickThumbnailWithMediaPath(path, -1, -1).isEmpty());
    }
}

TEST(ThumbnailCenter, PicturesLiveInAPrivateFolderAndMayBeMovedAway)
{
    FFmpegThumbnailCenter center;
    ThumbSpy spy;
    center.thumbnailWithMediaPath(ProbeTestMedia::mp4(), &spy, QSize(240, 135));
    ASSERT_TRUE(spy.wait());
    const QString file = center.pickThumbnailWithMediaPath(ProbeTestMedia::mp4(), -1, -1);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.startsWith(QString::fromStdString(TempHome::path())));
    EXPECT_EQ(QFileInfo(center.folder()).permissions() & 0x0077, 0) << "no group or other access";
    const QString moved = QDir(QString::fromStdString(TempHome::path())).filePath(QStringLiteral("moved.png"));
    ASSERT_TRUE(QFile::rename(file, moved));
    EXPECT_TRUE(center.pickThumbnailWithMediaPath(ProbeTestMedia::mp4(), -1, -1).isEmpty());
    // Asking again makes it again.
    ThumbSpy again;
    center.thumbnailWithMediaPath(ProbeTestMedia::mp4(), &again, QSize(240, 135));
    ASSERT_TRUE(again.wait());
    EXPECT_FALSE(center.pickThumbnailWithMediaPath(ProbeTestMedia::mp4(), -1, -1).isEmpty());
    // A folder removed after the first picture is made again, private, by the next picture.
    const QString folder
        = center.pickThumbnailWithMediaPath(ProbeTestMedia::mp4(), -1, -1).section(QLatin1Char('/'), 0, -2);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ThumbSpy afterRemoval;
    center.thumbnailWithMediaPath(ProbeTestMedia::wav(), &afterRemoval, QSize(240, 135));
    ASSERT_TRUE(afterRemoval.wait());
    ThumbSpy other;
    center.thumbnailWithMediaPathLevel(ProbeTestMedia::mp4(), &other, 0, 0.5);
    ASSERT_TRUE(other.wait());
    EXPECT_FALSE(other.image.isNull());
    const QString made = center.pickThumbnailWithMediaPath(ProbeTestMedia::mp4(), 0.5, -1);
    ASSERT_FALSE(made.isEmpty());
    EXPECT_TRUE(made.startsWith(folder));
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0);
}

TEST(ThumbnailCenter, ATargetGoneBeforeItsAnswerIsNotCalled)
{
    FFmpegThumbnailCenter center;
    auto gone = std::make_unique<ThumbSpy>();
    center.thumbnailWithMediaPath(ProbeTestMedia::mp4(), gone.get(), QSize(240, 135));
    gone.reset();
    ThumbSpy after;
    center.thumbnailWithMediaPath(ProbeTestMedia::wav(), &after, QSize(240, 135));
    ASSERT_TRUE(after.wait()); // the first answer has been delivered (or dropped) by now
}

// A media path that holds the center's worker for as long as the test likes: opening a named pipe
// for reading waits for a writer. Released (also when a test fails half-way, so that the center's
// end never waits on it) by giving it a writer that writes nothing, and removing it for a reader
// that has not come to it yet.
class HeldPipe
{
public:
    HeldPipe()
        : m_path(QDir(QString::fromStdString(TempHome::path())).filePath(QStringLiteral("held.mp4")))
    {
        m_made = ::mkfifo(m_path.toLocal8Bit().constData(), 0600) == 0;
    }
    ~HeldPipe() { release(); }
    HeldPipe(const HeldPipe &) = delete;
    HeldPipe &operator=(const HeldPipe &) = delete;

    bool made() const { return m_made; }
    const QString &path() const { return m_path; }
    void release()
    {
        if (!m_made)
            return;
        m_made = false;
        const int writer = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ::unlink(m_path.toLocal8Bit().constData());
        if (writer >= 0)
            ::close(writer);
    }

private:
    QString m_path;
    bool m_made = false;
};

// A picture waiting behind another one's work is not charged for the wait: its time limit runs from
// when its own work starts. The first picture holds the worker for longer than the whole limit, so
// a limit counted from the request would be over before the second picture's work began.
TEST(ThumbnailCenter, APictureQueuedBehindAnotherKeepsItsWholeTimeLimit)
{
    const auto limit = std::chrono::seconds(5);
    FFmpegThumbnailCenter center;
    center.setTimeLimit(limit);
    HeldPipe held;
    ASSERT_TRUE(held.made());
    ThumbSpy first;
    ThumbSpy queued;
    center.thumbnailWithMediaPath(held.path(), &first, QSize(240, 135));
    center.thumbnailWithMediaPath(ProbeTestMedia::mp4(), &queued, QSize(240, 135));
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    // Holds the worker until the queued picture has waited its whole limit (and a little more).
    QTest::qWait(int(std::chrono::milliseconds(limit).count()) + 500);
    ASSERT_EQ(queued.endCalls, 0) << "the queued picture was answered while the worker was held";
    ASSERT_GT(sinceAsked.elapsed(), std::chrono::milliseconds(limit).count());
    QElapsedTimer sinceReleased;
    held.release();
    sinceReleased.start();
    ASSERT_TRUE(first.wait());
    EXPECT_TRUE(first.image.isNull()) << "an empty pipe holds no picture";
    ASSERT_TRUE(queued.wait());
    // A machine too busy to make even this picture within the limit gives it up only after the whole
    // limit of its own; anything sooner was the wait counted against it.
    if (queued.image.isNull())
        EXPECT_GE(sinceReleased.elapsed(), std::chrono::milliseconds(limit).count())
            << "the queued picture was given up before its own time had run";
    else
        EXPECT_EQ(queued.image.size(), QSize(240, 135));
}

} // namespace
