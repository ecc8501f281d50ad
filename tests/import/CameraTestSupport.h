#pragma once

#include "ThumbnailCenter.h"
#include "VolumeSource.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <functional>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Shared by the volume, camera and DVD tests: a volume source the test drives, a thumbnail center
// that records requests, and small helpers.
namespace CameraTestSupport {

// A volume source whose list the test sets.
class FakeVolumeSource : public VolumeSource
{
public:
    void set(const QList<VolumeInfo> &volumes) { publish(volumes); }
    int startCount = 0;

protected:
    void startWatching() override { ++startCount; }
};

// Records the thumbnail requests; makes no pictures.
class FakeThumbnailCenter : public ThumbnailCenter
{
public:
    QStringList requested;
    QList<QSize> sizes;
    void thumbnailWithMediaPath(const QString &mediaPath, ThumbnailTarget *, const QSize &picSize) override
    {
        requested << mediaPath;
        sizes << picSize;
    }
    void thumbnailWithMediaPathLevel(const QString &, ThumbnailTarget *, int, double) override { }
    void thumbnailWithDVDPath(const QString &, ThumbnailTarget *, double, int, int) override { }
    QString pickThumbnailWithMediaPath(const QString &, double, int) override { return {}; }
};

// Runs the event loop until pred holds or the time is up; answers pred.
inline bool waitUntil(const std::function<bool()> &pred, int milliseconds = 10000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Creates the files (relative paths, folders made as needed) under root; a path ending in "/" is a folder.
inline void makeTree(const QString &root, const QStringList &paths)
{
    for (const QString &relative : paths) {
        const QString path = QDir(root).filePath(relative);
        if (relative.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
            continue;
        }
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
}

inline VolumeInfo volume(const QString &id, const QString &mountPath, const QString &device = {})
{
    VolumeInfo v;
    v.id = id;
    v.device = device.isEmpty() ? QStringLiteral("/dev/") + id : device;
    v.mountPath = mountPath;
    v.volumeName = QFileInfo(mountPath).fileName();
    v.vendor = QStringLiteral("Camco");
    v.model = QStringLiteral("HD-1");
    return v;
}

} // namespace CameraTestSupport
