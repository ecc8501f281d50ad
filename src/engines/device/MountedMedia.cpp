#include "MountedMedia.h"

#include "IM_Logger.h"
#include "ThreadAsyncTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <filesystem>

MountedMedia::MountedMedia(qint64 id, QString path, bool video)
    : m_id(id)
    , m_path(std::move(path))
    , m_video(video)
{
}

QString MountedMedia::title() const
{
    return QFileInfo(m_path).completeBaseName();
}

qint64 MountedMedia::filesize() const
{
    return QFileInfo(m_path).size();
}

QDateTime MountedMedia::modifiedTime() const
{
    return QFileInfo(m_path).lastModified();
}

IAsyncTaskPtr MountedMedia::write(const QString &sourcePath, IAsyncTaskDelegate *delegate)
{
    if (!QFileInfo(sourcePath).isFile())
        return nullptr;
    std::shared_ptr<MountedMedia> self = shared_from_this();
    return ThreadAsyncTask::run(
        [self, sourcePath](const ThreadAsyncTask::Progress &progress) -> std::optional<int> {
            if (!copyFile(sourcePath, self->m_path, progress))
                return 0;
            return std::nullopt;
        },
        delegate);
}

bool MountedMedia::copyFile(const QString &source, const QString &dest, const std::function<void(int)> &progress)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    if (!QDir().mkpath(QFileInfo(dest).path()))
        return false;
    const QString partial
        = QFileInfo(dest).dir().filePath(QStringLiteral(".") + QFileInfo(dest).fileName() + QStringLiteral(".part-")
                                         + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const qint64 total = std::max<qint64>(in.size(), 1);
    qint64 done = 0;
    int lastPercent = -1;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0 || (n > 0 && out.write(buffer.constData(), n) != n)) {
            out.close();
            QFile::remove(partial);
            return false;
        }
        if (n == 0)
            break;
        done += n;
        const int percent = int(done * 100 / total);
        if (percent != lastPercent && progress)
            progress(percent);
        lastPercent = percent;
    }
    if (!out.flush() || done != in.size()) {
        out.close();
        QFile::remove(partial);
        return false;
    }
    out.close();
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(partial).toStdString(), QFile::encodeName(dest).toStdString(), error);
    if (error) {
        IM_Logger::error(QStringLiteral("Could not put %1 in place").arg(dest));
        QFile::remove(partial);
        return false;
    }
    return true;
}
