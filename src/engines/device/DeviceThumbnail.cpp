#include "DeviceThumbnail.h"

#include "AppPaths.h"
#include "IM_Logger.h"
#include "ThreadAsyncTask.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace {

std::mutex g_makerMutex;
DeviceThumbnail::FrameMaker g_maker;
DeviceThumbnail::LengthReader g_lengthReader;

DeviceThumbnail::FrameMaker frameMaker()
{
    std::lock_guard lock(g_makerMutex);
    return g_maker;
}

} // namespace

void DeviceThumbnail::setFrameMaker(FrameMaker maker)
{
    std::lock_guard lock(g_makerMutex);
    g_maker = std::move(maker);
}

void DeviceThumbnail::setLengthReader(LengthReader reader)
{
    std::lock_guard lock(g_makerMutex);
    g_lengthReader = std::move(reader);
}

double DeviceThumbnail::lengthOf(const QString &mediaFile)
{
    LengthReader reader;
    {
        std::lock_guard lock(g_makerMutex);
        reader = g_lengthReader;
    }
    return reader ? reader(mediaFile) : 0;
}

bool DeviceThumbnail::hasFrameMaker()
{
    std::lock_guard lock(g_makerMutex);
    return bool(g_maker);
}

IAsyncTaskPtr DeviceThumbnail::start(const QString &picturePath, const QSize &size, Fetch fetch,
                                     IAsyncTaskDelegate *delegate)
{
    if (picturePath.isEmpty())
        return ThreadAsyncTask::finished(0);
    if (QFileInfo(picturePath).size() > 0)
        return ThreadAsyncTask::finished(); // made before
    FrameMaker maker = frameMaker();
    if (!maker || !fetch)
        return ThreadAsyncTask::finished(0);
    return ThreadAsyncTask::run(
        [picturePath, size, fetch = std::move(fetch),
         maker = std::move(maker)](const ThreadAsyncTask::Progress &) -> std::optional<int> {
            const QString scratchFolder = AppPaths::newTemporaryFolder();
            if (scratchFolder.isEmpty())
                return 0;
            const QString source = fetch(scratchFolder);
            QDir().mkpath(QFileInfo(picturePath).absolutePath());
            const bool made = !source.isEmpty() && maker(source, picturePath, size);
            // The copy was only read for its frame.
            QDir(scratchFolder).removeRecursively();
            if (!made) {
                IM_Logger::info(QStringLiteral("No thumbnail for %1").arg(picturePath));
                return 0;
            }
            return std::nullopt;
        },
        delegate);
}
