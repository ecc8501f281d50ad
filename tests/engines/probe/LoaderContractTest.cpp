// The real loader and the fake that other parts' tests use hold the same conversation.
#include "FFmpegMediaLoader.h"
#include "FakeMediaLoader.h"
#include "LoaderSpy.h"
#include "MediaProbe.h"
#include "ProbeTestMedia.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

namespace K = ZQMediaLoaderKeys;

namespace {

// One way to run the contract. The fake flag picks the loader that makeLoader builds, and the name
// labels the test case.
struct Flavour
{
    const char *name;
    bool fake;
};

// Names the case in test listings (by default gtest prints the bytes, which change from run to run).
void PrintTo(const Flavour &c, std::ostream *os)
{
    *os << c.name;
}

// Each TEST_P below runs once per Flavour, so an expectation here has to hold for the real loader
// and for the fake alike. A difference between the two shows up as one of the pair failing.
class LoaderContract : public ::testing::TestWithParam<Flavour>
{
protected:
    // The list matters to the fake alone; the real loader finds out for itself. Each scripted path
    // is probed here by MediaProbe and its items are handed to the fake, so both loaders report
    // the same media. A path left out of the list gives the fake nothing to deliver, which is how
    // a test scripts a failure.
    std::unique_ptr<ZQMediaLoader> makeLoader(const QStringList &scripted)
    {
        if (!GetParam().fake)
            return std::make_unique<FFmpegMediaLoader>();
        auto fake = std::make_unique<FakeMediaLoader>();
        for (const auto &path : scripted) {
            const auto info = MediaProbe::isDVDSource(path) ? ZQMediaFileInfoPtr(MediaProbe::probeDVD(path))
                                                            : MediaProbe::probeFile(path);
            fake->setItems(path, MediaProbe::itemsForFile(info));
        }
        return fake;
    }
    // Inside the fixture this hides the waitForEnd of LoaderSpy.h, so these tests give up after 30
    // s instead of 60.
    static bool waitForEnd(const LoaderSpy &spy)
    {
        return QTest::qWaitFor([&] { return spy.ended; }, 30000);
    }
};

// Opening for writing creates the file or empties an old one, and the temporary QFile closes it at
// once, leaving zero bytes.
QString emptyFile()
{
    const QString path = QDir(QString::fromStdString(TempHome::path())).filePath(QStringLiteral("empty.mp4"));
    QFile(path).open(QIODevice::WriteOnly);
    return path;
}

TEST_P(LoaderContract, FilesWithAFailure)
{
    const QStringList files = {ProbeTestMedia::mp4(), emptyFile(), ProbeTestMedia::wav()};
    // files[1], the empty file, is left out on purpose so that the fake fails it too.
    auto loader = makeLoader({files[0], files[2]});
    LoaderSpy spy;
    loader->loadFiles(files, 0, &spy);
    EXPECT_TRUE(spy.calls.isEmpty());
    EXPECT_EQ(loader->mediaLoadState(), 1);
    ASSERT_TRUE(waitForEnd(spy));
    EXPECT_EQ(loader->mediaLoadState(), 0);
    QStringList expected = {QStringLiteral("start")};
    for (int i = 0; i < 3; ++i) {
        expected << QStringLiteral("startFile") << QStringLiteral("loadPath") << QStringLiteral("mediaName")
                 << QStringLiteral("isFailed");
        // The failed file, index 1, is asked four questions and the good ones five, so the full
        // list has 1 + 5 + 4 + 5 + 1 = 16 names.
        if (i != 1)
            expected << QStringLiteral("itemsShouldLoad");
    }
    expected << QStringLiteral("end");
    EXPECT_EQ(spy.names(), expected);
    EXPECT_EQ(spy.items().size(), 2);
    EXPECT_EQ(spy.failed(), QVariantList {files[1]});
    EXPECT_FALSE(spy.endInfo.value(K::IsCancelKey).toBool());
}

TEST_P(LoaderContract, CancelInsideAFileCallback)
{
    const QStringList files = {ProbeTestMedia::mp4(), ProbeTestMedia::wav(), ProbeTestMedia::mp3()};
    auto loader = makeLoader(files);
    LoaderSpy spy;
    spy.onStartFile = [](ZQMediaLoader &l, const QVariantMap &info) {
        if (info.value(K::LoadedFileCountKey).toInt() == 2)
            l.cancelLoads();
    };
    loader->loadFiles(files, 0, &spy);
    ASSERT_TRUE(waitForEnd(spy));
    // After the cancel the second file gets no loadPath: its startFile is followed directly by the
    // end.
    EXPECT_EQ(spy.names().mid(spy.names().size() - 2),
              (QStringList {QStringLiteral("startFile"), QStringLiteral("end")}));
    EXPECT_EQ(spy.items().size(), 1);
    // The file whose callback cancelled counts as cancelled, not as failed or loaded.
    EXPECT_EQ(spy.cancelled(), (QVariantList {files[1], files[2]}));
    EXPECT_TRUE(spy.endInfo.value(K::IsCancelKey).toBool());
}

TEST_P(LoaderContract, DiscLoad)
{
    const QString disc = ProbeTestMedia::dvdIso();
    auto loader = makeLoader({disc});
    LoaderSpy spy;
    loader->loadDVD(disc, &spy);
    ASSERT_TRUE(waitForEnd(spy));
    // The spy answers yes to shouldAnalysis by default, which leads to startAnalysis. The disc
    // then passes as a single file, although it yields two items.
    EXPECT_EQ(spy.names(),
              (QStringList {QStringLiteral("start"), QStringLiteral("shouldAnalysis"), QStringLiteral("startAnalysis"),
                            QStringLiteral("startFile"), QStringLiteral("loadPath"), QStringLiteral("mediaName"),
                            QStringLiteral("isFailed"), QStringLiteral("itemsShouldLoad"), QStringLiteral("end")}));
    EXPECT_EQ(spy.items().size(), 2);
    EXPECT_EQ(spy.endInfo.value(K::DVDPathKey).toString(), disc);
    EXPECT_TRUE(spy.endInfo.value(K::IsDVDKey).toBool());
}

// The generator turns the Flavour name into the case suffix, as in
// Loaders/LoaderContract.DiscLoad/fake.
INSTANTIATE_TEST_SUITE_P(Loaders, LoaderContract, ::testing::Values(Flavour {"real", false}, Flavour {"fake", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
