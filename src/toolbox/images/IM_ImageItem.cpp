/*
 * Reads a picture file into a property map and a small upright thumbnail, decodes it again on
 * demand, and writes finished images through a temporary file. load() has to succeed first,
 * because decoding and writing both refuse an item that is not valid, and the later decode opens
 * the file with the format that load() found. The property map keeps the size as stored in the
 * file, while width(), height() and target sizes are upright; the orientation value links the two.
 * The mutex covers the title, name and path strings only, so load() must be finished before
 * another thread uses the item.
 */
#include "IM_ImageItem.h"

#include "GifEncoder.h"
#include "IM_Logger.h"
#include "ImageDrawing.h"
#include "ImageIOHelper.h"
#include "OwnImage.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

namespace {

// A reader over the person's picture file, read whole and never waited for: a FIFO or a device in its
// place is refused rather than opened, and a link to /dev/zero is not read without end. Null (logged)
// when the bytes cannot be read.
std::unique_ptr<OwnImage::PictureReader> openPicture(const QString &path, const QByteArray &format = QByteArray())
{
    QString whyNot;
    std::unique_ptr<OwnImage::PictureReader> picture
        = OwnImage::openChosen(path, format, OwnImage::kMaxPhotoBytes, &whyNot);
    if (!picture)
        IM_Logger::error(QStringLiteral("Cannot read %1: %2").arg(path, whyNot));
    return picture;
}

// The file's orientation value (1 to 8) from the reader's transformation.
int orientationOfTransformation(QImageIOHandler::Transformations t)
{
    // The flags are compared as one whole number because combined turns are values of their own. A
    // photo that needs a quarter turn clockwise reports TransformationRotate90 and gives 6.
    switch (int(t)) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    // No transformation means the pixels are already upright, which is orientation 1.
    default:
        return 1;
    }
}

bool isTurnedOrientation(int orientation)
{
    // Orientations 5 to 8 contain a quarter turn, so the stored width is the upright height.
    return orientation >= 5 && orientation <= 8;
}

// A size no larger than bound on either side, keeping the shape, never below 1 x 1.
QSize boundedSize(const QSize &size, int bound)
{
    // A small picture keeps its size; this function never enlarges.
    if (size.width() <= bound && size.height() <= bound)
        return size;
    // The longer side decides the scale: 4000 x 3000 with a bound of 128 gives 0.032 and so 128 x
    // 96.
    const double scale = double(bound) / double(std::max(size.width(), size.height()));
    // The lower clamp matters for very thin pictures: 5000 x 10 scales to a height of 0.256, which
    // rounds to 0 and would make an empty size.
    return QSize(std::clamp(int(std::lround(size.width() * scale)), 1, bound),
                 std::clamp(int(std::lround(size.height() * scale)), 1, bound));
}

// Formats without transparency show a transparent picture on white rather than on whatever colour
// the clear pixels happen to hold.
QImage flattenedOnWhite(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image;
    // A new QImage does not take over the resolution of the old one, so it is copied by hand;
    // otherwise the written file would lose its dots per inch.
    QImage out(image.size(), QImage::Format_RGB32);
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    return out;
}

bool writeGif(const QImage &image, QSaveFile &file, QString *errorText)
{
    // Flattening comes before the conversion, so the encoder gets opaque pixels of four bytes each
    // in the order red, green, blue, alpha.
    const QImage rgba = flattenedOnWhite(image).convertToFormat(QImage::Format_RGBA8888);
    if (rgba.width() > GifEncoder::kMaxSide || rgba.height() > GifEncoder::kMaxSide) {
        *errorText = QStringLiteral("The image is too large for a GIF file.");
        return false;
    }
    RgbaImage frame(rgba.width(), rgba.height());
    // Copied line by line, so the two buffers need not agree on where each line starts.
    for (int y = 0; y < rgba.height(); ++y)
        std::copy_n(rgba.constScanLine(y), frame.stride(), frame.row(y));
    std::string error;
    const auto bytes = GifEncoder::encode({std::move(frame)}, 0, &error);
    if (!bytes) {
        *errorText = QString::fromStdString(error);
        return false;
    }
    // A short write, for example on a full disk, counts as a failure; the caller then discards the
    // temporary file.
    if (file.write(reinterpret_cast<const char *>(bytes->data()), qint64(bytes->size())) != qint64(bytes->size())) {
        *errorText = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// Only the path is taken apart here: "a.b.png" gives the display name "a.b.png" and the title
// "a.b". Until load() runs, the item is neither valid nor in error.
IM_ImageItem::IM_ImageItem(const QString &imagePath)
    : m_imagePath(imagePath)
    , m_displayName(QFileInfo(imagePath).fileName())
    , m_dstTitle(QFileInfo(imagePath).completeBaseName())
{
}

void IM_ImageItem::load()
{
    const auto fail = [this](const char *reason) {
        m_valid = false;
        m_error = true;
        m_errorReason = QString::fromLatin1(reason);
    };
    const std::unique_ptr<OwnImage::PictureReader> picture = openPicture(m_imagePath);
    if (!picture) {
        // The order of the tests matters: a missing file also fails isFile() and isReadable(), so
        // existence is asked first. A folder ends at "it is no regular file".
        const QFileInfo file(m_imagePath);
        fail(!file.exists()           ? "the file is no longer there"
                 : !file.isFile()     ? "it is no regular file"
                 : !file.isReadable() ? "the file may not be read"
                                      : "the file could not be opened as an image");
        return;
    }
    QImageReader &reader = picture->reader();
    // The reader must not turn the picture itself, because the orientation is applied below by
    // CGRotatedAndFlipedImage(); with both, it would be turned twice.
    reader.setAutoTransform(false);
    const bool known = reader.canRead();
    // An unknown kind gets the invalid default size, so both failures meet in the one test below.
    const QSize stored = known ? reader.size() : QSize();
    if (!stored.isValid() || stored.isEmpty()) {
        // A known kind whose size cannot be read is cut short or broken inside.
        fail(known ? "the image is damaged" : "it is no image of a kind that can be read");
        return;
    }
    const int orientation = orientationOfTransformation(reader.transformation());
    // Kept so that createNSImage() can open the file with the same format.
    m_format = reader.format();
    m_uti = ImageIOHelper::typeForFormat(m_format);
    // The thumbnail comes from a reduced decode where the format allows it (JPEG decodes at 1/8).
    const QImage small = OwnImage::readAtSize(reader, boundedSize(stored, kThumbnailMaxPixelSize));
    // The size came from the reader without a full decode, so broken pixels show up only here. The
    // reader's own text goes to the log, the fixed reason to the user.
    if (small.isNull()) {
        IM_Logger::error(QStringLiteral("Cannot decode %1: %2").arg(m_imagePath, reader.errorString()));
        fail("the image is damaged");
        return;
    }
    // The stored size was bounded before the turn; a quarter turn only swaps the sides, so the
    // limit still holds.
    m_thumbnail = CGRotatedAndFlipedImage(small, orientation);

    QVariantMap properties;
    // These are the sides of the file's picture, not those of the reduced decode.
    properties[kPixelWidth] = stored.width();
    properties[kPixelHeight] = stored.height();
    properties[kOrientation] = orientation;
    properties[kFileSize] = QFileInfo(m_imagePath).size();
    // Dots per metre times 0.0254 metres per inch: 2835 gives 72.009, rounded to 72. Without a
    // resolution the key is left out and dpiWidth() falls back to 72.
    if (small.dotsPerMeterX() > 0)
        properties[kDPIWidth] = std::round(small.dotsPerMeterX() * 0.0254);
    if (small.dotsPerMeterY() > 0)
        properties[kDPIHeight] = std::round(small.dotsPerMeterY() * 0.0254);
    m_metadata = properties;
    // Success also clears an earlier failure, so valid and error are never both set.
    m_valid = true;
    m_error = false;
    m_errorReason.clear();
}

int IM_ImageItem::orientation() const
{
    // Callers can rely on a value from 1 to 8, even before load() or with an odd value in the map.
    const int value = m_metadata.value(kOrientation, 1).toInt();
    return value >= 1 && value <= 8 ? value : 1;
}

int IM_ImageItem::pixelProperty(const QString &key) const
{
    // A missing key reads as 0 and takes the fallback, so width() and height() are always
    // positive.
    const int value = m_metadata.value(key).toInt();
    return value > 0 ? value : 72;
}

int IM_ImageItem::width() const
{
    // A file stored as 4000 x 3000 with orientation 6 has a width() of 3000 and a height() of
    // 4000.
    return pixelProperty(isTurnedOrientation(orientation()) ? kPixelHeight : kPixelWidth);
}

int IM_ImageItem::height() const
{
    return pixelProperty(isTurnedOrientation(orientation()) ? kPixelWidth : kPixelHeight);
}

qint64 IM_ImageItem::fileSize() const
{
    // The size noted by load() wins, so a later change of the file on disk does not show here.
    if (m_metadata.contains(kFileSize))
        return m_metadata.value(kFileSize).toLongLong();
    return QFileInfo(m_imagePath).size();
}

float IM_ImageItem::dpiWidth() const
{
    const float value = m_metadata.value(kDPIWidth).toFloat();
    return value > 0 ? value : 72.f;
}

float IM_ImageItem::dpiHeight() const
{
    const float value = m_metadata.value(kDPIHeight).toFloat();
    return value > 0 ? value : 72.f;
}

int IM_ImageItem::saturation() const
{
    return m_valid ? m_metadata.value(kSaturation, 0).toInt() : 0;
}

QImage IM_ImageItem::createNSImage(const QSize &targetSize) const
{
    if (!m_valid)
        return {};
    // The file is opened anew on each call; no full image is kept in the item.
    const std::unique_ptr<OwnImage::PictureReader> picture = openPicture(m_imagePath, m_format);
    if (!picture)
        return {};
    QImageReader &reader = picture->reader();
    reader.setAutoTransform(false);
    const int turn = orientation();
    QSize readSize;
    // A reduced decode is asked for only when both sides are smaller than the upright picture;
    // otherwise readSize stays invalid and the picture is read in full.
    if (targetSize.isValid() && !targetSize.isEmpty() && targetSize.width() < width()
        && targetSize.height() < height()) {
        // The reader works in stored pixels: an upright target of 750 x 1000 with orientation 6 is
        // requested as 1000 x 750.
        readSize = isTurnedOrientation(turn) ? targetSize.transposed() : targetSize;
    }
    const QImage image = OwnImage::readAtSize(reader, readSize);
    if (image.isNull()) {
        IM_Logger::error(QStringLiteral("Cannot decode %1: %2").arg(m_imagePath, reader.errorString()));
        return {};
    }
    return CGRotatedAndFlipedImage(image, turn);
}

namespace {
// The PNG writer takes a quality and makes it a zlib level: (100 - quality) * 9 / 91.
constexpr int kPngQualityForLevel4 = 50;
} // namespace

bool IM_ImageItem::writeImage(const QImage &image, const QString &path, const QString &type, const QVariantMap &options,
                              QString *errorText) const
{
    QString ignored;
    // Binding to a local string spares each failure below a null test.
    QString &error = errorText ? *errorText : ignored;
    if (!m_valid)
        return false;
    if (image.isNull()) {
        error = QStringLiteral("There is no image to write.");
        return false;
    }
    // GIF goes through writeGif() rather than QImageWriter, so an empty writer format is no error
    // for it.
    const bool gif = ImageIOHelper::isGif(type);
    const QByteArray format = ImageIOHelper::writerFormat(type);
    if (!gif && format.isEmpty()) {
        error = QStringLiteral("Images of type %1 cannot be written.").arg(type);
        return false;
    }
    try {
        // A unique temporary file beside the destination, renamed into place only when complete.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            error = file.errorString();
            return false;
        }
        bool written = false;
        if (gif) {
            written = writeGif(image, file, &error);
        } else {
            QImageWriter writer(&file, format);
            if (ImageIOHelper::hasLossyQuality(type)) {
                const double quality = std::clamp(
                    options.value(QStringLiteral("kCGImageDestinationLossyCompressionQuality"), 1.0).toDouble(), 0.0,
                    1.0);
                // A missing quality option counts as 1.0 and gives 100; 0.85 gives 85.
                writer.setQuality(int(std::lround(quality * 100)));
            } else if (format == "png") {
                // zlib's level 4 instead of its default 6: for photographs the files are the same size
                // within a fraction of a percent, and written in about three quarters of the time.
                writer.setQuality(kPngQualityForLevel4);
            }
            // The two formats are flattened here; writeGif() flattens for itself.
            const bool opaqueOnly = format == "jpeg" || format == "bmp";
            written = writer.write(opaqueOnly ? flattenedOnWhite(image) : image);
            if (!written)
                error = writer.errorString();
        }
        if (!written) {
            // Nothing has reached the destination yet, so a file already there stays as it was.
            file.cancelWriting();
            return false;
        }
        // A successful write is not yet a file in place: flushing and renaming happen here and can
        // still fail.
        if (!file.commit()) {
            error = file.errorString();
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        // When an exception leaves the block, the QSaveFile is destroyed without a commit, so the
        // destination stays untouched here too.
        IM_Logger::error(QStringLiteral("Exception raised when convert image:%1").arg(QString::fromUtf8(e.what())));
        error = QString::fromUtf8(e.what());
        return false;
    }
}

QString IM_ImageItem::dstTitle() const
{
    // The copy is made under the lock, so a reader never meets a string that is being replaced.
    // Each accessor locks for itself: a title and a path read in two calls may belong to different
    // updates.
    QMutexLocker lock(&m_nameLock);
    return m_dstTitle;
}

void IM_ImageItem::setDstTitle(const QString &title)
{
    QMutexLocker lock(&m_nameLock);
    m_dstTitle = title;
}

QString IM_ImageItem::dstName() const
{
    QMutexLocker lock(&m_nameLock);
    return m_dstName;
}

void IM_ImageItem::setDstName(const QString &name)
{
    QMutexLocker lock(&m_nameLock);
    m_dstName = name;
}

QString IM_ImageItem::dstFilePath() const
{
    QMutexLocker lock(&m_nameLock);
    return m_dstFilePath;
}

void IM_ImageItem::setDstFilePath(const QString &path)
{
    // IM_ImageItemCtrl::convert() writes to the path that stands here at that moment, so it must
    // be set before the conversion starts.
    QMutexLocker lock(&m_nameLock);
    m_dstFilePath = path;
}
