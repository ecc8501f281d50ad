#include "OwnImage.h"

#include "AtomicFile.h"
#include "OwnFile.h"

#include <QBuffer>
#include <QImageReader>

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

std::optional<QByteArray> readChosenBytes(const QString &path, qint64 limit, QString *error)
{
    if (path.isEmpty())
        return std::nullopt;
    return OwnFile::readOther(path, limit, error);
}

QImage readChosen(const QString &path, QSize box, QString *error)
{
    const std::optional<QByteArray> bytes = readChosenBytes(path, kMaxBytes, error);
    if (!bytes)
        return {};
    QImage picture = decode(*bytes, box);
    if (picture.isNull() && error)
        *error = QStringLiteral("not a picture");
    return picture;
}

bool moveInto(const QString &from, const QString &to)
{
    if (!OwnFile::clearSpecial(to))
        return false;
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    const std::optional<QByteArray> bytes = OwnFile::read(from, kMaxBytes);
    return bytes && writeFileAtomically(to, *bytes) && QFile::remove(from);
}

} // namespace OwnImage
