#include "AdbMedia.h"

#include "AdbHelper.h"
#include "DeviceThumbnail.h"
#include "DeviceWorkingFiles.h"
#include "IM_Logger.h"
#include "ThreadAsyncTask.h"
#include "WorkingCopyName.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QUrl>

AdbMedia::AdbMedia(QString serial, Fields fields)
    : m_serial(std::move(serial))
    , m_fields(std::move(fields))
{
}

qint64 AdbMedia::filesize() const
{
    std::lock_guard lock(m_mutex);
    return m_written >= 0 ? m_written : m_fields.size;
}

IAsyncTaskPtr AdbMedia::write(const QString &sourcePath, IAsyncTaskDelegate *delegate)
{
    if (m_fields.path.isEmpty() || !QFileInfo(sourcePath).isFile())
        return nullptr;
    const QString serial = m_serial;
    const QString dest = m_fields.path;
    const qint64 size = QFileInfo(sourcePath).size();
    // adb writes the phone's file as the bytes come: a push cut short (the cable pulled) leaves what
    // got there. It goes under a hidden name of this write's own and takes the file's name only once
    // whole, so that no cut-off copy stands under that name, for the media scanner to list or for the
    // next transfer to take for somebody else's file.
    const QString working = WorkingCopyName::forPath(dest);
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(m_mutex);
        m_unfinished.clear();
        m_nameTaken = false;
    }
    std::shared_ptr<AdbMedia> self = shared_from_this();
    return ThreadAsyncTask::run(
        [self, serial, dest, working, sourcePath, size,
         cancelled](const ThreadAsyncTask::Progress &progress) -> std::optional<int> {
            progress(0);
            // Recorded before the first byte goes: whatever ends the copy (the cable, a kill), its working
            // file is known at the phone's next connection.
            DeviceWorkingFiles::Copy copy(serial, working);
            const AdbHelper::Result pushed = AdbHelper::run({QStringLiteral("push"), sourcePath, working}, serial,
                                                            30 * 60 * 1000, [cancelled] { return cancelled->load(); });
            bool taken = false;
            if (!pushed.ok || !AdbHelper::moveRemoteFile(working, dest, serial, &taken)) {
                IM_Logger::error(QStringLiteral("adb push of %1 failed").arg(dest));
                if (taken) {
                    std::lock_guard lock(self->m_mutex);
                    self->m_nameTaken = true;
                }
                // What got there goes; when the phone cannot be reached any more, it is named for later.
                if (AdbHelper::removeRemoteFile(working, serial)) {
                    copy.done();
                } else {
                    std::lock_guard lock(self->m_mutex);
                    self->m_unfinished = working;
                }
                return cancelled->load() ? 4 : 0;
            }
            copy.done();
            progress(100);
            {
                std::lock_guard lock(self->m_mutex);
                self->m_written = size;
            }
            // The phone's media apps list a pushed file only once the scanner has seen it.
            const QString uri = QUrl::fromLocalFile(dest).toString(QUrl::FullyEncoded);
            AdbHelper::run({QStringLiteral("shell"), QStringLiteral("am"), QStringLiteral("broadcast"),
                            QStringLiteral("-a"), QStringLiteral("android.intent.action.MEDIA_SCANNER_SCAN_FILE"),
                            QStringLiteral("-d"), AdbHelper::remoteShellQuote(uri)},
                           serial);
            return std::nullopt;
        },
        delegate, cancelled);
}

QString AdbMedia::unfinishedCopy() const
{
    std::lock_guard lock(m_mutex);
    return m_unfinished;
}

bool AdbMedia::writeFoundNameTaken() const
{
    std::lock_guard lock(m_mutex);
    return m_nameTaken;
}

QList<AdbMedia::Fields> AdbMedia::parseContentQuery(const QString &output, bool video, bool photo)
{
    static const QStringList keys
        = {QStringLiteral("_id"),      QStringLiteral("_data"), QStringLiteral("_size"),
           QStringLiteral("duration"), QStringLiteral("title"), QStringLiteral("date_modified")};
    QList<Fields> rows;
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1String("Row:")))
            continue;
        // Values may hold ", " themselves: each is cut at the next known key, in projection order.
        QMap<QString, QString> values;
        qsizetype from = 0;
        for (int k = 0; k < keys.size(); ++k) {
            const QString marker = keys[k] + QLatin1Char('=');
            const QString needle = k == 0 ? QString(QLatin1Char(' ') + marker) : QString(QStringLiteral(", ") + marker);
            const qsizetype at = line.indexOf(needle, from);
            if (at < 0)
                continue;
            const qsizetype valueStart = at + (k == 0 ? 1 : 2) + marker.size();
            qsizetype valueEnd = line.size();
            for (int n = k + 1; n < keys.size(); ++n) {
                const qsizetype next = line.indexOf(QStringLiteral(", ") + keys[n] + QLatin1Char('='), valueStart);
                if (next >= 0) {
                    valueEnd = next;
                    break;
                }
            }
            values.insert(keys[k], line.mid(valueStart, valueEnd - valueStart));
            from = valueEnd;
        }
        Fields fields;
        fields.id = values.value(QStringLiteral("_id")).toLongLong();
        fields.path = values.value(QStringLiteral("_data"));
        fields.size = values.value(QStringLiteral("_size")).toLongLong();
        fields.duration = values.value(QStringLiteral("duration")).toDouble() / 1000.0;
        fields.title = values.value(QStringLiteral("title"));
        if (fields.title.isEmpty() || fields.title == QLatin1String("NULL"))
            fields.title = QFileInfo(fields.path).completeBaseName();
        fields.modified = QDateTime::fromSecsSinceEpoch(values.value(QStringLiteral("date_modified")).toLongLong());
        fields.video = video;
        fields.photo = photo;
        if (fields.id != 0 && !fields.path.isEmpty())
            rows << fields;
    }
    return rows;
}

IAsyncTaskPtr AdbMedia::downloadThumbnail(const QString &picturePath, const QSize &size, IAsyncTaskDelegate *delegate)
{
    // Only the start and the end of the phone's file are read (with dd on the phone), never the whole
    // video: a picture must not cost a copy of a film.
    const QString serial = m_serial;
    const QString path = m_fields.path;
    const qint64 fileSize = m_fields.size;
    return DeviceThumbnail::start(
        picturePath, size,
        [serial, path, fileSize](const QString &scratchFolder, const DeviceThumbnail::Stopped &stopped) {
            const QString copy = QDir(scratchFolder).filePath(QStringLiteral("media.") + QFileInfo(path).suffix());
            const DeviceThumbnail::ReadRange read = [&](qint64 offset, qint64 length) -> std::optional<QByteArray> {
                const qint64 block = DeviceThumbnail::ReadBlock;
                const QString command = QStringLiteral("dd if=%1 bs=%2 skip=%3 count=%4 2>/dev/null")
                                            .arg(AdbHelper::remoteShellQuote(path))
                                            .arg(block)
                                            .arg(offset / block)
                                            .arg((length + block - 1) / block);
                const AdbHelper::Result result
                    = AdbHelper::run({QStringLiteral("exec-out"), command}, serial, 2 * 60 * 1000, stopped);
                if (!result.ok)
                    return std::nullopt;
                return result.output;
            };
            if (!DeviceThumbnail::writePartialCopy(copy, fileSize, read, stopped))
                return DeviceThumbnail::Fetched {};
            return DeviceThumbnail::Fetched {copy, fileSize <= 0 || fileSize > DeviceThumbnail::HeadBytes};
        },
        delegate);
}
