/*
 * Turns picture bytes held in memory into a QImage, optionally shrunk to a box. The functions that
 * take a path differ in how they fetch the bytes: through OwnFile::read() for the app's own files,
 * through OwnFile::readOther() for chosen ones. The results meet in decodeRead(), which passes
 * them to decode() and readAtSize(). A failed fetch travels on as an empty optional and ends as a
 * null picture.
 */
#include "OwnImage.h"

#include "AppPaths.h"
#include "AtomicFile.h"
#include "OwnFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cstdio>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace OwnImage {

PictureReader::PictureReader(const QByteArray &bytes, const QByteArray &format)
{
    // The buffer has to be filled while closed and opened before the reader gets it; as a member
    // declared ahead of m_reader, it also outlives it.
    m_buffer.setData(bytes);
    m_buffer.open(QIODevice::ReadOnly);
    m_reader.setDevice(&m_buffer);
    m_reader.setFormat(format);
}

QImage decode(const QByteArray &bytes, QSize box)
{
    if (bytes.isEmpty())
        return {};
    PictureReader picture(bytes);
    QImageReader &reader = picture.reader();
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Only shrinks: with a 256x256 box, a 4000x3000 picture is decoded at 256x192, while a 100x80
    // one keeps its size.
    if (box.isValid() && size.isValid() && (size.width() > box.width() || size.height() > box.height()))
        return readAtSize(reader, size.scaled(box, Qt::KeepAspectRatio));
    return readAtSize(reader, QSize());
}

QImage readAtSize(QImageReader &reader, QSize size)
{
    // Asked before read(), because a scaled size only counts if set by then.
    const QImage::Format stored = reader.imageFormat();
    const bool twoColours = stored == QImage::Format_Mono || stored == QImage::Format_MonoLSB;
    if (size.isValid() && !twoColours)
        reader.setScaledSize(size);
    QImage picture = reader.read();
    // Checked again on the decoded picture, whatever format was announced. Converting comes before
    // scaling, so that smoothing can blend colours.
    if (picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB) {
        picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (size.isValid() && !picture.isNull() && size != picture.size())
            picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return picture;
}

namespace {

QImage decodeRead(const std::optional<QByteArray> &bytes, QSize box, QString *error)
{
    // *error is left as the fetch set it.
    if (!bytes)
        return {};
    QImage picture = decode(*bytes, box);
    if (picture.isNull() && error)
        *error = QStringLiteral("not a picture");
    return picture;
}

} // namespace

QImage read(const QString &path, QSize box)
{
    if (path.isEmpty())
        return {};
    return decodeRead(OwnFile::read(path, kMaxBytes), box, nullptr);
}

std::optional<QByteArray> readChosenBytes(const QString &path, qint64 limit, QString *error)
{
    if (path.isEmpty())
        return std::nullopt;
    return OwnFile::readOther(path, limit, error);
}

std::unique_ptr<PictureReader> openChosen(const QString &path, const QByteArray &format, qint64 limit, QString *error)
{
    const std::optional<QByteArray> bytes = readChosenBytes(path, limit, error);
    if (!bytes)
        return nullptr;
    return std::make_unique<PictureReader>(*bytes, format);
}

QImage readChosen(const QString &path, QSize box, QString *error)
{
    return decodeRead(readChosenBytes(path, kMaxBytes, error), box, error);
}

std::optional<QByteArray> readOwnOrChosenBytes(const QString &path, qint64 limit, QString *error)
{
    if (!AppPaths::isOwnPath(path))
        return readChosenBytes(path, limit, error);
    return OwnFile::read(path, limit, error);
}

QImage readOwnOrChosen(const QString &path, QSize box, QString *error)
{
    if (path.isEmpty())
        return {};
    return decodeRead(readOwnOrChosenBytes(path, kMaxBytes, error), box, error);
}

bool presentOwnOrChosen(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (AppPaths::isOwnPath(path))
        return OwnFile::present(path);
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    // stat() follows links and opens nothing, so a FIFO cannot block here.
    return ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && ::access(native.constData(), R_OK) == 0;
}

bool moveInto(const QString &from, const QString &to)
{
    // Comes first because rename() would silently replace a link or FIFO at to.
    if (!OwnFile::clearSpecial(to))
        return false;
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    const std::optional<QByteArray> bytes = OwnFile::read(from, kMaxBytes);
    // The source is removed last, so a failed read or write leaves it in place.
    return bytes && writeFileAtomically(to, *bytes) && QFile::remove(from);
}

} // namespace OwnImage
