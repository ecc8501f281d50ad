/*
 * Turns source paths or probed media items into conversion tasks that report to the caller's
 * delegate, and holds the process-wide settings those tasks depend on. The settings live in one
 * mutex-guarded object: setters write to it, and readers copy what they need out under the lock.
 * Each task-making path checks its input first, then asks for the installed factory, and builds a
 * real ffmpeg task only when there is none. Real tasks get the metadata and chapter switches at
 * creation. A null task means bad input, no usable format, an unreadable file, or a factory that
 * returned null.
 */
#include "QelTranscodeKit.h"

#include "EncFormatMgr.h"
#include "FFmpegConvertTask.h"
#include "IM_Logger.h"
#include "LosslessDecision.h"
#include "MediaProbe.h"
#include "TargetSizeConvertTask.h"
#include "UserDefaults.h"
#include "tagEncodeParamEx.h"

#include <mutex>

namespace {

struct Settings
{
    // Guards all the fields below; it is not recursive, so no code may call back into the kit
    // while holding it.
    std::mutex mutex;
    QString addToLibraryKey;
    QString openChapterKey;
    QString keepMetadataKey;
    // Empty means real tasks are made.
    QelTranscodeKit::TaskFactory factory;
};

Settings &settings()
{
    // Built on first use, so a setter may run at any point of start-up, and C++ makes that first
    // construction thread-safe.
    static Settings s;
    return s;
}

QelTranscodeKit::TaskFactory factory()
{
    auto &s = settings();
    std::lock_guard lock(s.mutex);
    // Returns a copy, so the caller runs the factory with the lock released; a factory that itself
    // reads or changes the settings would otherwise deadlock.
    return s.factory;
}

// Gives a freshly probed item the format's defaults fitted to the source. A video output keeps every
// subtitle track its container can hold.
void applyFormat(IM_MediaItem &item, const FormatItemPtr &format, bool keepSubtitles)
{
    if (!format)
        return;
    tagEncodeParamEx param {};
    format->getDefaultSettings(&param);
    item.setEncodeParam(&param);
    item.setFormatId(format->iD());
    if (keepSubtitles)
        item.setIsKeepAllSubtitle(true);
    LosslessDecision::isMediaItemLossless(item, format, true);
}

// Picks the format before looking for an installed factory, so a catalogue without a format gives
// null even under test. The device id counts for video only.
IM_ConvertTaskPtr makeFileTask(const QString &sourceFile, const QString &outputFile, IM_ConvertTaskDelegate *delegate,
                               bool audio, const QString &deviceId = QString())
{
    if (sourceFile.isEmpty() || outputFile.isEmpty())
        return nullptr;
    auto *catalogue = EncFormatMgr::sharedManager();
    FormatItemPtr format
        = catalogue ? (audio ? catalogue->audioFallbackFormatItem() : catalogue->defaultFormatItem()) : nullptr;
    if (catalogue && !audio && !deviceId.isEmpty()) {
        // An unknown device id is logged but not fatal: the default format chosen above stays in
        // place.
        if (auto profile = catalogue->formatItemForDeviceID(deviceId))
            format = profile;
        else
            IM_Logger::error(QStringLiteral("QelTranscodeKit: no profile for the device %1").arg(deviceId));
    }
    if (!format) {
        IM_Logger::error(QStringLiteral("QelTranscodeKit: the format catalogue has no %1 format")
                             .arg(audio ? QStringLiteral("audio") : QStringLiteral("default")));
        return nullptr;
    }
    if (auto make = factory()) {
        // The item is null because the file has not been probed yet, so an installed factory must
        // cope with that here.
        auto task = make(nullptr, outputFile);
        if (task)
            task->addDelegate(delegate);
        return task;
    }
    // The callback captures the format handle by value because it runs once the task has an item
    // to fill, when this function's locals may be gone.
    auto task = FFmpegConvertTask::createForFile(
        sourceFile, outputFile, [format, audio](IM_MediaItem &item) { applyFormat(item, format, !audio); });
    task->setKeepMetadata(QelTranscodeKit::keepMediaMetadata());
    task->setKeepChapters(QelTranscodeKit::keepChapterMarkers());
    task->addDelegate(delegate);
    return task;
}

} // namespace

void QelTranscodeKit::setUserDefaultsConvertedAddFilesToiTunesKey(const QString &key)
{
    auto &s = settings();
    std::lock_guard lock(s.mutex);
    s.addToLibraryKey = key;
}

void QelTranscodeKit::setUserDefaultsConvertedOpenChapterOfDvdKey(const QString &key)
{
    auto &s = settings();
    std::lock_guard lock(s.mutex);
    s.openChapterKey = key;
}

void QelTranscodeKit::setUserDefaultsConvertedKeepMediaMetadataKey(const QString &key)
{
    auto &s = settings();
    std::lock_guard lock(s.mutex);
    s.keepMetadataKey = key;
}

namespace {

// A switch the app keeps in its user defaults: on when it has no key or no value.
bool switchIsOn(QString Settings::*field)
{
    QString key;
    {
        auto &s = settings();
        std::lock_guard lock(s.mutex);
        // Only the key is copied under the lock; the user defaults are read after it is released.
        key = s.*field;
    }
    if (key.isEmpty())
        return true;
    const QVariant value = UserDefaults::standard().objectForKey(key);
    // The validity test keeps "never set" apart from "set to false": a missing value gives true at
    // once, while a stored false is valid, falls through to boolForKey and gives false.
    return !value.isValid() || UserDefaults::standard().boolForKey(key);
}

} // namespace

bool QelTranscodeKit::keepMediaMetadata()
{
    return switchIsOn(&Settings::keepMetadataKey);
}

bool QelTranscodeKit::keepChapterMarkers()
{
    return switchIsOn(&Settings::openChapterKey);
}

std::unique_ptr<IM_ConvertTaskManager>
QelTranscodeKit::createConvertTaskManager(IM_ConvertTaskManagerDelegate *delegate)
{
    return std::make_unique<IM_ConvertTaskManager>(delegate);
}

// An installed factory replaces the whole real branch, so its tasks do not receive the metadata
// and chapter switches. Its null result is passed on without adding the delegate.
IM_ConvertTaskPtr QelTranscodeKit::createConvertTask(const IM_MediaItemPtr &item, const QString &outputFile,
                                                     IM_ConvertTaskDelegate *delegate, bool useProcess)
{
    Q_UNUSED(useProcess); // every task has its own worker process
    if (!item || outputFile.isEmpty())
        return nullptr;
    IM_ConvertTaskPtr task;
    if (auto make = factory()) {
        task = make(item, outputFile);
    } else {
        auto real = FFmpegConvertTask::create(item, outputFile);
        real->setKeepMetadata(keepMediaMetadata());
        real->setKeepChapters(keepChapterMarkers());
        task = real;
    }
    if (task)
        task->addDelegate(delegate);
    return task;
}

// Follows the same steps as createConvertTask, but the target size reaches the real task only; an
// installed factory sees just the item and the path.
IM_ConvertTaskPtr QelTranscodeKit::createSizedConvertTask(const IM_MediaItemPtr &item, const QString &outputFile,
                                                          qint64 targetBytes, IM_ConvertTaskDelegate *delegate)
{
    if (!item || outputFile.isEmpty())
        return nullptr;
    IM_ConvertTaskPtr task;
    if (auto make = factory()) {
        task = make(item, outputFile);
    } else {
        auto sized = TargetSizeConvertTask::create(item, outputFile, targetBytes);
        sized->setKeepMetadata(keepMediaMetadata());
        sized->setKeepChapters(keepChapterMarkers());
        task = sized;
    }
    if (task)
        task->addDelegate(delegate);
    return task;
}

IM_ConvertTaskPtr QelTranscodeKit::createConvertTaskToMP4(const QString &sourceFile, const QString &outputFile,
                                                          IM_ConvertTaskDelegate *delegate, const QString &deviceId)
{
    return makeFileTask(sourceFile, outputFile, delegate, false, deviceId);
}

IM_ConvertTaskPtr QelTranscodeKit::createConvertTaskToMP3(const QString &sourceFile, const QString &outputFile,
                                                          IM_ConvertTaskDelegate *delegate)
{
    return makeFileTask(sourceFile, outputFile, delegate, true);
}

// Applies no format, unlike the MP4 and MP3 paths, and hands on a probed item, so an installed
// factory gets a real item here.
IM_ConvertTaskPtr QelTranscodeKit::createConvertTaskWithFile(const QString &sourceFile, const QString &outputFile,
                                                             IM_ConvertTaskDelegate *delegate)
{
    if (sourceFile.isEmpty() || outputFile.isEmpty())
        return nullptr;
    MediaProbe::ProbeError error = MediaProbe::ProbeError::None;
    // The limit of ten seconds bounds how long a damaged file can hold up the calling thread.
    const auto info = MediaProbe::probeFile(sourceFile, MediaProbe::Limits::within(std::chrono::seconds(10)), &error);
    // A failed probe becomes an empty list, so it shares the error branch below with a file that
    // yields no items.
    const auto items = info ? MediaProbe::itemsForFile(info) : IM_MediaItemList();
    if (items.isEmpty()) {
        IM_Logger::error(
            QStringLiteral("QelTranscodeKit: cannot read %1: %2").arg(sourceFile, MediaProbe::errorText(error)));
        return nullptr;
    }
    // Only the first item is converted when a file yields several.
    return createConvertTask(items.first(), outputFile, delegate, true);
}

// Affects tasks created afterwards; those already made keep running as they are.
void QelTranscodeKit::setTaskFactoryForTesting(TaskFactory factory)
{
    auto &s = settings();
    std::lock_guard lock(s.mutex);
    s.factory = std::move(factory);
}
