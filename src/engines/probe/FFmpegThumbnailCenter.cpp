#include "FFmpegThumbnailCenter.h"

#include "AppPaths.h"
#include "AtomicFile.h"
#include "FrameGrabber.h"
#include "IM_Logger.h"
#include "OwnImage.h"
#include "SerialWorker.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <cmath>

FFmpegThumbnailCenter::FFmpegThumbnailCenter(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_worker(std::make_unique<SerialWorker>())
{
    if (!parent && QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
}

FFmpegThumbnailCenter::~FFmpegThumbnailCenter()
{
    m_stop->store(true);
    m_worker.reset();
}

QString FFmpegThumbnailCenter::folder()
{
    if (m_folder.isEmpty())
        m_folder = AppPaths::newTemporaryFolder();
    else
        AppPaths::ensurePrivateFolder(m_folder);
    return m_folder;
}

QString FFmpegThumbnailCenter::key(const QString &mediaPath, double time, int program)
{
    // Times are whole milliseconds in the key: the same moment asked twice finds the same picture.
    const qint64 ms = time < 0 ? -1 : qint64(std::llround(time * 1000));
    return QStringLiteral("%1|%2|%3").arg(mediaPath).arg(ms).arg(program < 0 ? -1 : program);
}

void FFmpegThumbnailCenter::thumbnailWithMediaPath(const QString &mediaPath, ThumbnailTarget *target,
                                                   const QSize &picSize)
{
    request(mediaPath, target, picSize, -1, -1, false);
}

void FFmpegThumbnailCenter::thumbnailWithMediaPathLevel(const QString &mediaPath, ThumbnailTarget *target, int level,
                                                        double thumbnailTime)
{
    request(mediaPath, target, sizeForLevel(level), thumbnailTime, -1, false);
}

void FFmpegThumbnailCenter::thumbnailWithDVDPath(const QString &dvdPath, ThumbnailTarget *target, double thumbnailTime,
                                                 int programID, int)
{
    request(dvdPath, target, {240, 135}, thumbnailTime, programID, true);
}

QString FFmpegThumbnailCenter::pickThumbnailWithMediaPath(const QString &mediaPath, double thumbnailTime, int programID)
{
    const QString file = m_made.value(key(mediaPath, thumbnailTime, programID));
    return (!file.isEmpty() && QFileInfo(file).isFile()) ? file : QString();
}

void FFmpegThumbnailCenter::request(const QString &mediaPath, ThumbnailTarget *target, const QSize &size, double time,
                                    int program, bool dvd)
{
    const QSize picSize = size.isValid() && !size.isEmpty() ? size : QSize(240, 135);
    const QString requestKey = key(mediaPath, time, program);
    // Making sure the folder is there and private touches the disk: done on the first request here, and
    // on the worker before each picture is written (the folder may have been removed meanwhile), so that
    // hundreds of requests in a row cost the main thread no disk access.
    const QString folder = m_folder.isEmpty() ? this->folder() : m_folder;
    const QString sizeTag = QStringLiteral("%1x%2").arg(picSize.width()).arg(picSize.height());
    const QString file = folder.isEmpty()
        ? QString()
        : QDir(folder).filePath(
            QString::fromLatin1(
                QCryptographicHash::hash((requestKey + QLatin1Char('|') + sizeTag).toUtf8(), QCryptographicHash::Sha1)
                    .toHex())
            + QStringLiteral(".png"));
    const std::weak_ptr<const void> alive = target ? target->lifetimeToken() : std::weak_ptr<const void>();
    const std::chrono::milliseconds timeLimit = m_timeLimit;
    const std::shared_ptr<const std::atomic<bool>> stop = m_stop;
    const bool reportedByTarget = target && target->reportsMissingPictures();
    QPointer<FFmpegThumbnailCenter> self(this);

    m_worker->post([=, this] {
        // The limit runs from here, not from the request: a picture queued behind many others (a card
        // of a hundred clips, a machine under load) keeps all of its time.
        const auto limits = MediaProbe::Limits::within(timeLimit, stop);
        // Made before: answered from the file, read as one of the app's own.
        QImage image = file.isEmpty() ? QImage() : OwnImage::read(file);
        bool written = false;
        if (!image.isNull() && image.size() == picSize) {
            written = true;
        } else {
            image = dvd ? FrameGrabber::grabDVD(mediaPath, program, time, picSize, limits)
                        : FrameGrabber::grabFile(mediaPath, time, picSize, limits);
            if (!image.isNull() && !file.isEmpty()) {
                QString error;
                if (!QFileInfo(folder).isDir())
                    AppPaths::ensurePrivateFolder(folder, &error);
                written = writeImageAtomically(file, image, "PNG", &error);
                if (!written)
                    IM_Logger::error(QStringLiteral("ThumbnailCenter: cannot write %1 %2").arg(file, error));
            }
        }
        if (image.isNull() && !reportedByTarget)
            IM_Logger::info(QStringLiteral("ThumbnailCenter: no picture for %1").arg(mediaPath));
        // The center outlives its worker (its destructor joins it); the queued call is dropped if the
        // center is gone before it runs.
        QMetaObject::invokeMethod(
            this,
            [self, alive, target, image, written, file, requestKey, mediaPath, picSize, time, program] {
                if (!self)
                    return;
                if (written)
                    self->m_made.insert(requestKey, file);
                if (!target || alive.expired())
                    return;
                target->onGetThumbnail(image, mediaPath, picSize);
                if (!alive.expired())
                    target->onThumbnailEnd(mediaPath, time, program);
            },
            Qt::QueuedConnection);
    });
}
