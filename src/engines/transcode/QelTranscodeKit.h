#pragma once

#include "IM_ConvertTask.h"
#include "IM_ConvertTaskManager.h"

#include <QString>

#include <functional>
#include <memory>

class IM_ConvertTaskDelegate;
class IM_ConvertTaskManagerDelegate;

// The entry points of the conversion engine: the start-up keys, the queue and the task factories.
//
// Tasks are made by one factory (the real one runs ffmpeg); tests install a factory of fakes so the
// logic above the engine runs without converting anything.
class QelTranscodeKit
{
public:
    // User-defaults keys the engine reads itself: adding results to a media library (nothing to do
    // on this platform), keeping chapter markers and keeping the source's tags (both read at the
    // start of each task; on when the key has no value).
    static void setUserDefaultsConvertedAddFilesToiTunesKey(const QString &key);
    static void setUserDefaultsConvertedOpenChapterOfDvdKey(const QString &key);
    static void setUserDefaultsConvertedKeepMediaMetadataKey(const QString &key);
    static bool keepMediaMetadata();
    static bool keepChapterMarkers();

    // A queue reporting to the delegate; kept by its creator.
    static std::unique_ptr<IM_ConvertTaskManager> createConvertTaskManager(IM_ConvertTaskManagerDelegate *delegate);

    // A task converting the item (with its format, parameters, trims and streams; a merge parent
    // joins its children) into outputFile. Every task runs in a worker process of its own, whatever
    // `useProcess` says. Null without an item or an output path.
    static IM_ConvertTaskPtr createConvertTask(const IM_MediaItemPtr &item, const QString &outputFile,
                                               IM_ConvertTaskDelegate *delegate, bool useProcess = true);
    // The same conversion aimed at an output of targetBytes: the video is encoded at the rate the size
    // leaves, in two passes, and re-run until the file lands just under the size (TargetSizeConvertTask).
    static IM_ConvertTaskPtr createSizedConvertTask(const IM_MediaItemPtr &item, const QString &outputFile,
                                                    qint64 targetBytes, IM_ConvertTaskDelegate *delegate);
    // A file into MP4 (H.264 + AAC) or MP3 with the engine's own parameters: the catalogue's default
    // and audio formats, fitted to the source. The file is probed when the task starts.
    // For a device (a catalogue device id such as "androidphone"), the MP4 takes that device's
    // profile instead: its picture size and bit rates, which a phone needs rather than the source's.
    // An MP4 carries the source's subtitle tracks that it can hold (text, as mov_text).
    static IM_ConvertTaskPtr createConvertTaskToMP4(const QString &sourceFile, const QString &outputFile,
                                                    IM_ConvertTaskDelegate *delegate,
                                                    const QString &deviceId = QString());
    static IM_ConvertTaskPtr createConvertTaskToMP3(const QString &sourceFile, const QString &outputFile,
                                                    IM_ConvertTaskDelegate *delegate);
    // A task for a file whose media item the caller configures before starting it (format id,
    // encoding record, VR mode). The file is probed here, on the calling thread (a quick read of its
    // headers, at most a few seconds for a damaged file); null when it cannot be read.
    static IM_ConvertTaskPtr createConvertTaskWithFile(const QString &sourceFile, const QString &outputFile,
                                                       IM_ConvertTaskDelegate *delegate);

    // Tests: the factory that makes every task (item, output path); an empty one restores the real.
    using TaskFactory = std::function<IM_ConvertTaskPtr(const IM_MediaItemPtr &item, const QString &outputFile)>;
    static void setTaskFactoryForTesting(TaskFactory factory);
};
