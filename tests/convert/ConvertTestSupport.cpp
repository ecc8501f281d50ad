/*
 * Gives the convert tests a known environment and the media they work on. SetUp replaces the
 * shared settings, format catalogue and power manager, then starts counting scheduled-task posts;
 * TearDown undoes this in reverse order. The free functions make items without a file, generate
 * real clips through ffmpeg, wait on the event loop and probe results.
 */
#include "ConvertTestSupport.h"

#include "MediaProbe.h"
#include "TestMedia.h"
#include "ZQMediaFileInfo.h"

#include <QTest>

#include <string>
#include <vector>

namespace ConvertTestSupport {

QString catalogueFile()
{
    return QStringLiteral(VANTIQA_SOURCE_CATALOGUE);
}

void installCatalogue()
{
    EncFormatMgr::installSharedManagerForTesting(
        std::make_unique<EncFormatMgr>(catalogueFile(), EncFormatMgr::defaultCustomFormatFile()));
}

IM_MediaItemPtr fakeItem(const QString &path, double length, bool video, bool audio)
{
    return FakeMediaLoader::makeItem(path, length, video, audio);
}

QString clip(double seconds, const QString &name)
{
    // The default name carries the length in whole milliseconds, so 1.5 gives
    // "convert-clip-1500ms.mp4" and clips of different lengths get different files. A name passed
    // in is used as it is, without the length.
    const std::string file
        = name.isEmpty() ? "convert-clip-" + std::to_string(int(seconds * 1000)) + "ms.mp4" : name.toStdString();
    const std::string duration = std::to_string(seconds);
    return QString::fromStdString(TestMedia::cachedFfmpeg(
        file,
        {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=" + duration, "-f", "lavfi", "-i",
         "sine=frequency=440:sample_rate=44100:duration=" + duration, "-c:v", "libx264", "-preset", "ultrafast",
         "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", "-f", "mp4"}));
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

double probedDuration(const QString &path)
{
    const auto info = MediaProbe::probeFile(path);
    // Every failure ends in -1, which a caller can tell from a real duration, zero included. Only
    // the first program is checked for streams.
    if (!info || info->programInfos.isEmpty())
        return -1;
    const auto &program = info->programInfos.first();
    if (program.videoStreamInfos.isEmpty() && program.audioStreamInfos.isEmpty())
        return -1;
    return info->duration;
}

void ConvertFixture::SetUp()
{
    UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(AppPaths::configFile()));
    installCatalogue();
    auto fake = std::make_unique<FakePowerManager>();
    // The pointer is taken before the move empties the unique_ptr. The fixture only borrows the
    // fake, so power must not be used after TearDown replaces it.
    power = fake.get();
    PowerManager::installForTesting(std::move(fake));
    scheduledObserver = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("TimeForScheduledTask"), nullptr, [this](const Notification &) { ++scheduledPosts; });
}

void ConvertFixture::TearDown()
{
    // Dropped first, because its callback writes to a counter in this fixture.
    scheduledObserver.reset();
    PowerManager::installForTesting(nullptr);
    // SetUp installs no loader; this clears one set by a test or a derived fixture, such as
    // ConvertedList.
    ZQMediaLoader::setDefaultMediaLoader(nullptr);
    EncFormatMgr::installSharedManagerForTesting(nullptr);
    UserDefaults::installStandardForTesting(nullptr);
}

QList<int> ConvertFixture::statuses(const ConvertingViewCtrl &list)
{
    QList<int> values;
    for (const auto &row : list.getMediaNodeArray())
        values << row->converterStatus();
    return values;
}

QStringList ConvertFixture::titles(const ConvertingViewCtrl &list)
{
    QStringList values;
    for (const auto &row : list.getMediaNodeArray())
        values << row->displayName();
    return values;
}

} // namespace ConvertTestSupport
