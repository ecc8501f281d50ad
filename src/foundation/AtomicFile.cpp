#include "AtomicFile.h"

#include "OwnFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Could not write %1: %2").arg(path, why);
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no file name given"));
    if (QFileInfo(path).isDir())
        return fail(QStringLiteral("a folder of that name exists"));
    // QSaveFile writes beside what a link names: beside /dev/zero for a link to it, a folder where a
    // file written as root would replace the device. What is no regular file is set aside instead.
    if (!OwnFile::clearSpecial(path))
        return fail(QStringLiteral("something other than a regular file is there and cannot be set aside"));

    QSaveFile file(path);
    // Never fall back to writing the destination in place: that is what would leave a torn file.
    file.setDirectWriteFallback(false);
    // Unbuffered: a short write (disk full, size limit) must show here. Buffered, it would only come up
    // in commit()'s flush, which Qt 6.4 does not report, and a truncated file would replace the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    if (file.write(data) != data.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    // commit() flushes, syncs and renames; on failure QSaveFile removes its temporary file.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

bool writeImageAtomically(const QString &path, const QImage &image, const char *format, QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format)) {
        if (error)
            *error = QStringLiteral("the picture could not be encoded as %1").arg(QString::fromLatin1(format));
        return false;
    }
    return writeFileAtomically(path, bytes, error);
}
