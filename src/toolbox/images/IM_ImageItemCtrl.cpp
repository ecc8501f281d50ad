/*
 * Keeps the crop, turn and colour edits of one picture and renders them as a full-size preview, a
 * small thumbnail or the image to be written. Each rendering crops before it turns, because the
 * crop rectangle is measured in the unturned upright picture, and applies the colours last. The
 * output size in the options is measured after the turn, so it is swapped back before it serves as
 * a decode size. createThumbnail() works from a copy of the edits, while convert() reads the
 * members themselves, which must therefore stay unchanged while it runs.
 */
#include "IM_ImageItemCtrl.h"

#include "ImageDrawing.h"
#include "ImageFilter.h"
#include "ImageIOHelper.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

bool turnsImage(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// The new orientation after a turn or a mirror, indexed by the orientation 1 to 8.
constexpr std::array<int, 8> kFlipHorizontal = {2, 1, 4, 3, 6, 5, 8, 7};
// Both mirror tables undo themselves: 1 becomes 4, and 4 becomes 1 again.
constexpr std::array<int, 8> kFlipVertical = {4, 3, 2, 1, 8, 7, 6, 5};
// Four turns lead back to the start: 1, 6, 3, 8, 1 for plain pictures and 2, 7, 4, 5, 2 for
// mirrored ones.
constexpr std::array<int, 8> kRotateClockwise = {6, 7, 8, 5, 2, 3, 4, 1};
// The exact inverse of the clockwise table; a change in one needs the matching change in the
// other.
constexpr std::array<int, 8> kRotateAnticlockwise = {8, 5, 6, 7, 4, 1, 2, 3};

int orientationFromTable(const std::array<int, 8> &table, int orientation)
{
    // setImageOrientation() takes any number, so a value outside 1 to 8 is handed back unchanged
    // instead of reading past the table.
    return orientation >= 1 && orientation <= 8 ? table[std::size_t(orientation - 1)] : orientation;
}

QSize thumbnailSizeOf(const QSize &size)
{
    const int bound = IM_ImageItem::kThumbnailMaxPixelSize;
    if (size.width() <= bound && size.height() <= bound)
        return size;
    const double scale = double(bound) / double(std::max(size.width(), size.height()));
    // Fractions are cut off here, and the lower clamp keeps a thin picture visible: 1000 x 3 would
    // otherwise get a height of 0.
    return QSize(std::clamp(int(size.width() * scale), 1, bound), std::clamp(int(size.height() * scale), 1, bound));
}

} // namespace

IM_ImageItemCtrl::IM_ImageItemCtrl(IM_ImageItemPtr imageItem)
    : m_imageItem(std::move(imageItem))
{
    // The size is read from the image item at this point, so load() should be done before; without
    // properties the item reports 72 x 72. A null item gives an empty rectangle.
    m_cropRect = orignalRect();
    const QSizeF size = orignalRect().size();
    m_convertOpts[kQualityKey] = 1;
    m_convertOpts[kPixelWidthKey] = int(size.width());
    m_convertOpts[kPixelHeightKey] = int(size.height());
    m_convertOpts[kKeepOriginalSizeKey] = true;
    // Must come last, so that restore() before any other save() brings back the whole picture and
    // not an empty crop.
    save();
}

std::shared_ptr<IM_ImageItemCtrl> IM_ImageItemCtrl::imageItemCtrl(IM_ImageItemPtr imageItem)
{
    return std::make_shared<IM_ImageItemCtrl>(std::move(imageItem));
}

QString IM_ImageItemCtrl::error() const
{
    // A worker may be storing a new text in convert() at the same time.
    QMutexLocker lock(&m_errorLock);
    return m_error;
}

QString IM_ImageItemCtrl::outputInfo() const
{
    if (!m_imageItem)
        return {};
    const QSize size = outputSize();
    return QStringLiteral("%1 -> %2(%3 * %4)")
        .arg(QFileInfo(m_imageItem->imagePath()).suffix(), ImageIOHelper::preferredExtension(m_outputFormat))
        .arg(size.width())
        .arg(size.height());
}

QRectF IM_ImageItemCtrl::orignalRect() const
{
    return m_imageItem ? m_imageItem->orignalRect() : QRectF();
}

void IM_ImageItemCtrl::setCropRect(const QRectF &rect)
{
    const QRectF whole = orignalRect();
    // An empty picture also ends here, which keeps the clamps below from working on a size of
    // zero.
    if (rect.width() <= 0 || rect.height() <= 0 || whole.isEmpty()) {
        m_cropRect = whole;
        return;
    }
    // The size is limited before the position; otherwise the upper bound of the clamps could fall
    // below 0. In an 800 x 600 picture, a 200 x 100 rectangle at (700, -20) keeps its size and
    // moves to (600, 0).
    const double w = std::min(rect.width(), whole.width());
    const double h = std::min(rect.height(), whole.height());
    const double x = std::clamp(rect.x(), 0.0, whole.width() - w);
    const double y = std::clamp(rect.y(), 0.0, whole.height() - h);
    m_cropRect = QRectF(x, y, w, h);
}

QSizeF IM_ImageItemCtrl::cropSizeTransformed() const
{
    const QSizeF size = m_cropRect.size();
    // A 400 x 300 crop with orientation 6 comes out as 300 x 400.
    return turnsImage(m_imageOrientation) ? size.transposed() : size;
}

int IM_ImageItemCtrl::rotatedOrientation(int orientation, bool anticlockwise)
{
    return orientationFromTable(anticlockwise ? kRotateAnticlockwise : kRotateClockwise, orientation);
}

int IM_ImageItemCtrl::flippedOrientation(int orientation, bool vertical)
{
    return orientationFromTable(vertical ? kFlipVertical : kFlipHorizontal, orientation);
}

void IM_ImageItemCtrl::rotate(bool anticlockwise)
{
    // Only the number changes. The crop rectangle stays as it is, since it is applied before the
    // turn.
    m_imageOrientation = rotatedOrientation(m_imageOrientation, anticlockwise);
}

void IM_ImageItemCtrl::flip(bool vertical)
{
    m_imageOrientation = flippedOrientation(m_imageOrientation, vertical);
}

void IM_ImageItemCtrl::setBrightness(double value)
{
    m_brightness = std::clamp(value, -1.0, 1.0);
}

void IM_ImageItemCtrl::setContrast(double value)
{
    m_contrast = std::clamp(value, 0.0, 4.0);
}

void IM_ImageItemCtrl::setSaturation(double value)
{
    m_saturation = std::clamp(value, 0.0, 2.0);
}

void IM_ImageItemCtrl::resetCrop()
{
    // The turn and mirror go back together with the crop, but the colours and the output size in
    // the options stay. Call resetOutputSizeWithCropRect() as well if the size is to follow.
    m_cropRect = orignalRect();
    m_imageOrientation = 1;
}

void IM_ImageItemCtrl::resetEffect()
{
    m_contrast = ImageFilter::kIdentityContrast;
    m_brightness = ImageFilter::kIdentityBrightness;
    m_saturation = ImageFilter::kIdentitySaturation;
}

void IM_ImageItemCtrl::save()
{
    // The values are matched by position, so their order must be that of the fields in EditParams;
    // contrast comes before brightness. currentEdit() depends on the same order.
    m_editParams = EditParams {m_contrast, m_brightness, m_saturation, m_imageOrientation, m_cropRect};
}

void IM_ImageItemCtrl::restore()
{
    // The convert options are not part of the saved state, so an output size changed since save()
    // remains.
    m_contrast = m_editParams.contrast;
    m_brightness = m_editParams.brightness;
    m_saturation = m_editParams.saturation;
    m_imageOrientation = m_editParams.imageOrientation;
    m_cropRect = m_editParams.cropRect;
}

QVariantMap IM_ImageItemCtrl::convertOpts() const
{
    return m_convertOpts;
}

void IM_ImageItemCtrl::setConvertOpts(const QVariantMap &options)
{
    m_convertOpts = options;
    // With the flag on, any width and height passed in are overwritten.
    if (m_convertOpts.value(kKeepOriginalSizeKey).toBool())
        resetOutputSizeWithCropRect();
}

void IM_ImageItemCtrl::resetOutputSizeWithCropRect()
{
    const QSizeF size = cropSizeTransformed();
    // Fractions of a pixel are dropped: a crop 300.7 wide gives 300.
    m_convertOpts[kPixelWidthKey] = int(size.width());
    m_convertOpts[kPixelHeightKey] = int(size.height());
}

QSize IM_ImageItemCtrl::outputSize() const
{
    const QSizeF crop = cropSizeTransformed();
    // The crop size only fills in for a missing key; a stored value is used as it is.
    const int w = m_convertOpts.value(kPixelWidthKey, int(crop.width())).toInt();
    const int h = m_convertOpts.value(kPixelHeightKey, int(crop.height())).toInt();
    return QSize(w, h);
}

bool IM_ImageItemCtrl::cropApplies() const
{
    // A crop of the whole picture counts as none, which lets createPreConvertImage() use the
    // cheaper reduced decode.
    return !m_cropRect.isEmpty() && m_cropRect != orignalRect();
}

QImage IM_ImageItemCtrl::createEffectedImage() const
{
    if (!m_imageItem)
        return {};
    // Decoded at full size, because the crop rectangle is in full-size pixels.
    QImage image = m_imageItem->createNSImage();
    if (image.isNull())
        return {};
    if (cropApplies())
        image = cropImage(image, m_cropRect);
    image = CGRotatedAndFlipedImage(image, m_imageOrientation);
    return ImageFilter::applyColorControls(image, m_brightness, m_contrast, m_saturation);
}

void IM_ImageItemCtrl::recacheThumbnail()
{
    const QImage thumbnail = createThumbnail(m_imageItem, currentEdit());
    // If the file cannot be decoded, the previous thumbnail stays.
    if (!thumbnail.isNull())
        m_thumbnail = thumbnail;
}

IM_ImageItemCtrl::EditParams IM_ImageItemCtrl::currentEdit() const
{
    return EditParams {m_contrast, m_brightness, m_saturation, m_imageOrientation, m_cropRect};
}

QImage IM_ImageItemCtrl::createThumbnail(const IM_ImageItemPtr &image, const EditParams &edit)
{
    if (!image)
        return {};
    const QRectF whole = image->orignalRect();
    const QRectF crop = edit.cropRect.isEmpty() ? whole : edit.cropRect;
    // Enough pixels for a sharp 128-pixel thumbnail of the crop, and no more.
    const double f = std::min(1.0, 512.0 / std::max(1.0, std::max(crop.width(), crop.height())));
    // For a 1000 x 500 crop of a 4000 x 3000 picture f is 0.512: the whole is requested at 2048 x
    // 1536, and the crop in it is 512 x 256.
    const QSize decodeSize(std::max(1, int(std::lround(whole.width() * f))),
                           std::max(1, int(std::lround(whole.height() * f))));
    QImage picture = image->createNSImage(decodeSize);
    if (picture.isNull())
        return {};
    // Measured from the picture that came back rather than taken from f, since the decode may
    // return more pixels than requested.
    const double sx = picture.width() / std::max(1.0, whole.width());
    const double sy = picture.height() / std::max(1.0, whole.height());
    if (crop != whole)
        picture = cropImage(picture, QRectF(crop.x() * sx, crop.y() * sy, crop.width() * sx, crop.height() * sy));
    picture = CGRotatedAndFlipedImage(picture, edit.imageOrientation);
    // Bounded after the turn, when the sides have their final places.
    const QSize bounded = thumbnailSizeOf(picture.size());
    picture = CGResizeImage(picture, bounded.width(), bounded.height());
    return ImageFilter::applyColorControls(picture, edit.brightness, edit.contrast, edit.saturation);
}

QImage IM_ImageItemCtrl::thumbnail() const
{
    if (!m_thumbnail.isNull())
        return m_thumbnail;
    return m_imageItem ? m_imageItem->thumbnail() : QImage();
}

QImage IM_ImageItemCtrl::createPreConvertImage() const
{
    if (!m_imageItem)
        return {};
    const QSize out = outputSize();
    QImage image;
    // A crop needs the full decode, as its rectangle is in full-size pixels.
    if (cropApplies()) {
        image = m_imageItem->createNSImage();
        if (image.isNull())
            return {};
        image = CGRotatedAndFlipedImage(cropImage(image, m_cropRect), m_imageOrientation);
    } else {
        // Without a crop the file can be decoded straight at the output size (before the user's turn),
        // which spares most of the work of a smaller output.
        const QSize beforeTurn = turnsImage(m_imageOrientation) ? out.transposed() : out;
        // For an output of 600 x 800 with orientation 6, the file is requested at 800 x 600 and
        // turned afterwards.
        image = m_imageItem->createNSImage(beforeTurn);
        if (image.isNull())
            return {};
        image = CGRotatedAndFlipedImage(image, m_imageOrientation);
    }
    // The colour controls act on each pixel alone, so they are applied at the output size.
    const QImage resized = CGResizeImage(image, out.width(), out.height());
    // If resizing yields nothing, the picture goes on at the size it has.
    if (!resized.isNull())
        image = resized;
    return ImageFilter::applyColorControls(image, m_brightness, m_contrast, m_saturation);
}

bool IM_ImageItemCtrl::convert()
{
    QString errorText;
    bool done = false;
    // A missing image item gives a null image too, so the write branch below is reached only with
    // an item.
    const QImage image = createPreConvertImage();
    if (image.isNull())
        errorText = QStringLiteral("The image could not be decoded.");
    else
        done = m_imageItem->writeImage(image, m_imageItem->dstFilePath(), m_outputFormat, m_convertOpts, &errorText);
    // Locked only after the slow work, so error() does not wait for a whole conversion. Success
    // clears the text of an earlier failure.
    QMutexLocker lock(&m_errorLock);
    m_error = done ? QString() : errorText;
    return done;
}
