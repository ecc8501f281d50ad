/*
 * Hands out the download engine and estimates file sizes. An installed factory takes over creation
 * completely; without one, the real dispatcher gets its program paths from the options, and an
 * absent key gives an empty path. The factory is shared by the whole process behind one mutex.
 */
#include "QelFetchKit.h"

#include "YtDlpTaskDispatcher.h"

#include <mutex>

namespace {

std::mutex &factoryMutex()
{
    static std::mutex mutex;
    return mutex;
}

QelFetchKit::Factory &installedFactory()
{
    static QelFetchKit::Factory factory;
    return factory;
}

} // namespace

std::unique_ptr<ZQMediaDownloadTaskDispatcher>
QelFetchKit::createMediaDownloadTaskDispatcherWithPreference(const QVariantMap &options) const
{
    Factory factory;
    {
        // Copied under the lock but called after its release, so a factory that installs another
        // cannot deadlock.
        std::lock_guard lock(factoryMutex());
        factory = installedFactory();
    }
    if (factory)
        return factory(options);
    return std::make_unique<YtDlpTaskDispatcher>(options.value(kYtDlpPathKey).toString(),
                                                 options.value(kFFmpegPathKey).toString());
}

void QelFetchKit::setDispatcherFactoryForTesting(Factory factory)
{
    std::lock_guard lock(factoryMutex());
    installedFactory() = std::move(factory);
}

qint64 QelFetchKit::filesizeofResolution(int resolution, qint64 durationSeconds)
{
    if (resolution <= 0 || durationSeconds <= 0)
        return 0;
    // Typical video and audio bit rates of web video, in kilobits per second.
    qint64 kbps = 128;
    if (resolution >= 2160)
        kbps += 20000;
    else if (resolution >= 1440)
        kbps += 10000;
    else if (resolution >= 1080)
        kbps += 5000;
    else if (resolution >= 720)
        kbps += 2500;
    else if (resolution >= 480)
        kbps += 1000;
    else if (resolution >= 360)
        kbps += 600;
    else
        kbps += 300;
    // 1080 lines for 60 s: 5128 * 1000 / 8 * 60 = 38,460,000 bytes.
    return kbps * 1000 / 8 * durationSeconds;
}
