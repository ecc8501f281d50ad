/*
 * Turns a photo file into a JPEG of the common frame size. fixPhotoOrientation reads and decodes
 * the file, preparedImage redraws it, and MyCGImageWriteToFile saves it; a stage that fails ends
 * the chain with a negative code. The common size is process-wide state behind a mutex, so the
 * order of calls matters: the first photo prepared after clearSpecifySize decides how later ones
 * are cropped.
 */
#include "PhotoOrientationHelper.h"

#include "CommonFunUI.h"
#include "IM_Logger.h"
#include "OwnImage.h"

#include <QByteArray>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <mutex>
#include <optional>

namespace {

std::mutex g_sizeMutex;
// A default QSizeF counts as empty, and that is how preparedImage recognises that no size has been
// fixed yet.
QSizeF g_specifySize;

constexpr double kLongestSide = 500.0;
constexpr int kCanvasWidth = 640, kCanvasHeight = 480;

} // namespace

QSizeF PhotoOrientationHelper::specifySize()
{
    std::lock_guard lock(g_sizeMutex);
    return g_specifySize;
}

void PhotoOrientationHelper::clearSpecifySize()
{
    std::lock_guard lock(g_sizeMutex);
    g_specifySize = QSizeF();
}

bool PhotoOrientationHelper::blackBorder()
{
    return CommonFunUI::mainBundleInfoForKey(QStringLiteral("GIFBlackBorder")).toBool();
}

QImage PhotoOrientationHelper::preparedImage(const QImage &source, bool keepProportion)
{
    if (source.isNull())
        return {};
    const double W = source.width(), H = source.height();
    if (keepProportion) {
        {
            // The canvas size is stored too, so a later call without keepProportion crops to 640 x
            // 480 until the size is cleared.
            std::lock_guard lock(g_sizeMutex);
            g_specifySize = QSizeF(kCanvasWidth, kCanvasHeight);
        }
        QImage canvas(kCanvasWidth, kCanvasHeight, QImage::Format_RGB32);
        canvas.fill(blackBorder() ? Qt::black : Qt::white);
        // The smaller ratio makes the whole photo fit. A 1000 x 500 photo gets min(0.64, 0.96) =
        // 0.64 and is drawn 640 x 320 at y = 80; a small photo is enlarged the same way.
        const double scale = std::min(kCanvasWidth / W, kCanvasHeight / H);
        const QRectF target((kCanvasWidth - W * scale) / 2, (kCanvasHeight - H * scale) / 2, W * scale, H * scale);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, source);
        return canvas;
    }
    QSizeF target;
    QRectF crop(0, 0, W, H);
    {
        // Testing and setting the size under one lock keeps two threads from each taking their
        // photo as the first.
        std::lock_guard lock(g_sizeMutex);
        if (!g_specifySize.isEmpty()) {
            target = g_specifySize;
            const double w = target.width(), h = target.height();
            // The photo is taller in shape than the target, so its full width stays and the height
            // is cut. For a 500 x 250 target, a 400 x 400 photo keeps 200 rows, starting at y =
            // 100.
            if (W / w < H / h) {
                const double ch = W * h / w;
                crop = QRectF(0, (H - ch) / 2, W, ch);
            } else if (W / w > H / h) {
                const double cw = H * w / h;
                crop = QRectF((W - cw) / 2, 0, cw, H);
            }
        } else {
            target = QSizeF(W, H);
            if (std::max(W, H) > kLongestSide)
                target
                    = W > H ? QSizeF(kLongestSide, kLongestSide * H / W) : QSizeF(kLongestSide * W / H, kLongestSide);
            g_specifySize = target;
        }
    }
    // Rounds to whole pixels, with at least one each way: 5000 x 2 scales to 500 x 0.2, which
    // would otherwise become a null image of height 0.
    const QSize pixels(std::max(1, int(target.width() + 0.5)), std::max(1, int(target.height() + 0.5)));
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), source, crop);
    painter.end();
    return out;
}

int PhotoOrientationHelper::fixPhotoOrientation(const QString &srcPath, const QString &dstPath, bool keepProportion)
{
    // The person's photo: a FIFO or a device in its place is refused, never waited for. The picture is
    // drawn the way the camera meant it.
    const std::optional<QByteArray> bytes = OwnImage::readChosenBytes(srcPath, OwnImage::kMaxPhotoBytes);
    const QImage source = bytes ? OwnImage::decode(*bytes) : QImage();
    if (source.isNull())
        return -1;
    const QImage prepared = preparedImage(source, keepProportion);
    if (prepared.isNull())
        return -2;
    return MyCGImageWriteToFile(prepared, dstPath);
}

int PhotoOrientationHelper::MyCGImageWriteToFile(const QImage &image, const QString &path)
{
    if (image.isNull() || path.isEmpty())
        return -1;
    // QSaveFile writes to a temporary file that replaces path only in commit(), so a failed
    // encoding leaves an earlier file there untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        IM_Logger::error(QStringLiteral("MyCGImageWriteToFile CGImageDestinationCreateWithURL failed!"));
        return -3;
    }
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(80);
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)) || !file.commit()) {
        IM_Logger::error(
            QStringLiteral("MyCGImageWriteToFile CGImageDestinationFinalize failed to write image to %1").arg(path));
        return -4;
    }
    return 0;
}
