#include "DeviceMediaThumbnails.h"

#include "DeviceThumbnail.h"
#include "FrameGrabber.h"
#include "MediaProbe.h"
#include "ZQMediaNode.h"

#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <algorithm>
#include <mutex>

namespace {

bool makeFrame(const QString &mediaFile, const QString &picturePath, const QSize &size)
{
    const QImage frame
        = FrameGrabber::grabFile(mediaFile, -1, size, MediaProbe::Limits::within(std::chrono::seconds(60)));
    if (frame.isNull())
        return false;
    QSaveFile file(picturePath);
    return file.open(QIODevice::WriteOnly) && frame.save(&file, "PNG") && file.commit();
}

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

} // namespace

void DeviceMediaThumbnails::installFrameMaker()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DeviceThumbnail::setFrameMaker(makeFrame);
        DeviceThumbnail::setLengthReader(readLength);
    });
}

bool DeviceMediaThumbnails::fetch(const ZQMediaNode &node, const QString &picturePath, const QSize &size)
{
    const IMediaPtr media = node.mediaItem();
    if (!media)
        return false;
    installFrameMaker();
    const IAsyncTaskPtr task = media->downloadThumbnail(picturePath, size, nullptr);
    if (!task)
        return false;
    task->waitDone();
    return !task->result() && QFileInfo(picturePath).size() > 0;
}
