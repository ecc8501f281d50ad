#include "OwnImage.h"

#include "OwnFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnImage {

QImage decode(const QByteArray &bytes, QSize box)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (box.isValid() && size.isValid() && (size.width() > box.width() || size.height() > box.height()))
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
    return reader.read();
}

QImage read(const QString &path, QSize box)
{
    if (path.isEmpty())
        return {};
    const std::optional<QByteArray> bytes = OwnFile::read(path, kMaxBytes);
    return bytes ? decode(*bytes, box) : QImage();
}

std::optional<QByteArray> readChosenBytes(const QString &path, qint64 limit)
{
    if (path.isEmpty())
        return std::nullopt;
    // Opened without waiting: a FIFO's open would wait for a writer. Nothing but a regular file is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit) {
        ::close(fd);
        return std::nullopt;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // Read at its size and one byte more: a file that grows meanwhile is being written, and refused.
    QByteArray data(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qint64 got = 0;
    while (got < data.size()) {
        const qint64 count = file.read(data.data() + got, data.size() - got);
        if (count <= 0)
            break;
        got += count;
    }
    if (file.error() != QFileDevice::NoError || got > st.st_size)
        return std::nullopt;
    data.resize(got);
    return data;
}

QImage readChosen(const QString &path, QSize box)
{
    const std::optional<QByteArray> bytes = readChosenBytes(path);
    return bytes ? decode(*bytes, box) : QImage();
}

} // namespace OwnImage
