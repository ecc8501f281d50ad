/*
 * Fetches a device thumbnail and supplies the device layer with the functions that grab a frame
 * and measure a file. The fetch starts the download task, polls for its end or a stop request, and
 * then waits for the task itself before judging the picture on disk. The makers are installed
 * before the task is created.
 */
#include "DeviceMediaThumbnails.h"

#include "AtomicFile.h"
#include "DeviceThumbnail.h"
#include "FrameGrabber.h"
#include "IAsyncTaskDelegate.h"
#include "MediaProbe.h"
#include "ZQMediaNode.h"

#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

bool makeFrame(const QString &mediaFile, const QString &picturePath, const QSize &size, double time)
{
    const QImage frame
        = FrameGrabber::grabFile(mediaFile, time, size, MediaProbe::Limits::within(std::chrono::seconds(60)));
    if (frame.isNull())
        return false;
    return writeImageAtomically(picturePath, frame, "PNG");
}

// Takes the longest program, as a file may hold several; 0 when the probe fails or finds no
// program.
double readLength(const QString &mediaFile)
{
    const auto info = MediaProbe::probeFile(mediaFile, MediaProbe::Limits::within(std::chrono::seconds(10)));
    double longest = 0;
    if (info) {
        for (const ZQProgramInfo &program : info->programInfos)
            longest = std::max(longest, program.mediaLength);
    }
    return longest;
}

// Hears the end of a device task on the task's thread.
class EndWaiter : public IAsyncTaskDelegate
{
public:
    void asyncTaskFinished(IAsyncTask &, std::optional<int>) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_endedChanged.notify_all();
    }
    // The predicate is tested before sleeping, so an end that came earlier is not missed. False
    // means the step ran out.
    bool waitFor(std::chrono::milliseconds step)
    {
        std::unique_lock lock(m_mutex);
        return m_endedChanged.wait_for(lock, step, [this] { return m_ended; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_endedChanged;
    bool m_ended = false;
};

} // namespace

void DeviceMediaThumbnails::installFrameMaker()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DeviceThumbnail::setFrameMaker(makeFrame);
        DeviceThumbnail::setLengthReader(readLength);
    });
}

bool DeviceMediaThumbnails::fetch(const ZQMediaNode &node, const QString &picturePath, const QSize &size,
                                  const std::function<bool()> &stopped)
{
    const IMediaPtr media = node.mediaItem();
    if (!media)
        return false;
    installFrameMaker();
    // Lives on this stack and is used by the task, so no return may come between a started task
    // and waitDone.
    EndWaiter waiter;
    const IAsyncTaskPtr task = media->downloadThumbnail(picturePath, size, &waiter);
    if (!task)
        return false;
    bool cancelled = false;
    while (!task->isDone() && !waiter.waitFor(std::chrono::milliseconds(100))) {
        // Cancel is sent once; the loop then goes on until the task really ends.
        if (!cancelled && stopped && stopped()) {
            cancelled = true;
            task->cancel();
        }
    }
    // The task tells the waiter until its very end: it is waited for whole.
    task->waitDone();
    // A missing file has size 0, so it fails just as an empty one does.
    return !cancelled && !task->result() && QFileInfo(picturePath).size() > 0;
}
