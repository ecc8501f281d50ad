/*
 * Holds one source image with three colour controls and renders the filtered result on request.
 * The source pixels are never changed, so each output starts from the original and repeated
 * adjustments do not add up. Setting an image resets the controls, so they have to be set after
 * it. The static applyColorControls does the pixel work and can be used without an object.
 */
#include "ImageFilter.h"

void ImageFilter::setCGImageRef(const QImage &image)
{
    if (image.isNull())
        return;
    m_image = image;
    applyAllEffects();
}

void ImageFilter::applyAllEffects()
{
    m_brightness = kIdentityBrightness;
    m_contrast = kIdentityContrast;
    m_saturation = kIdentitySaturation;
}

QImage ImageFilter::createOutputImage() const
{
    return applyColorControls(m_image, m_brightness, m_contrast, m_saturation);
}

bool ImageFilter::isIdentity(double brightness, double contrast, double saturation)
{
    return brightness == kIdentityBrightness && contrast == kIdentityContrast && saturation == kIdentitySaturation;
}

QImage ImageFilter::applyColorControls(const QImage &image, double brightness, double contrast, double saturation)
{
    // At identity the input is returned with its own format; any other setting gives a 32-bit
    // image.
    if (image.isNull() || isIdentity(brightness, contrast, saturation))
        return image;
    // Straight (not premultiplied) colours, so that alpha does not take part in the formula.
    QImage out = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // The formula in 0..255 units, folded into c' = a c + l L + k.
    const float a = float(contrast * saturation);
    const float l = float(contrast * (1.0 - saturation));
    const float k = float(contrast * (brightness * 255.0 - 127.5) + 127.5);
    // Clamps, then rounds to nearest. With contrast 2 and the rest at identity, a = 2, l = 0 and k
    // = -127.5: 100 gives 72.5, stored as 73, and 200 gives 272.5, stored as 255.
    const auto channel = [](float v) { return v <= 0.f ? 0 : v >= 255.f ? 255 : int(v + 0.5f); };
    for (int y = 0; y < out.height(); ++y) {
        // The non-const scanLine detaches shared pixels, so the caller's image stays untouched
        // even when the conversion had nothing to do.
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            const float r = float(qRed(p)), g = float(qGreen(p)), b = float(qBlue(p));
            // The luminance and constant parts are equal for all three channels, so they are
            // worked out once per pixel.
            const float lum = l * (0.2125f * r + 0.7154f * g + 0.0721f * b) + k;
            line[x] = qRgba(channel(a * r + lum), channel(a * g + lum), channel(a * b + lum), qAlpha(p));
        }
    }
    return out;
}
