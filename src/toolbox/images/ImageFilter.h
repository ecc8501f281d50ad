#pragma once

#include <QImage>
#include <QSize>

// One image and the three colour controls of the editor and the converter: brightness, contrast and
// saturation. They are one formula, applied to each pixel's red, green and blue values c in 0..1
// (alpha is kept):
//
//     L  = 0.2125 r + 0.7154 g + 0.0721 b          (the pixel's luminance)
//     c' = clamp(((L + saturation (c - L)) + brightness - 0.5) contrast + 0.5, 0, 1)
//
// Saturation mixes the colour with its own grey (0 grey, 1 unchanged, 2 twice as vivid), brightness
// is added, contrast stretches around middle grey. Identity: brightness 0, contrast 1, saturation 1.
// Ranges: brightness -1..1, contrast 0..4, saturation 0..2.
class ImageFilter
{
public:
    static constexpr double kIdentityBrightness = 0.0;
    static constexpr double kIdentityContrast = 1.0;
    static constexpr double kIdentitySaturation = 1.0;

    // A null image is ignored; otherwise the image is kept and the controls go back to identity.
    void setCGImageRef(const QImage &image);
    const QImage &cgImageRef() const { return m_image; }
    // Resets the three controls to identity.
    void applyAllEffects();

    void setBrightness(double value) { m_brightness = value; }
    void setContrast(double value) { m_contrast = value; }
    void setSaturation(double value) { m_saturation = value; }
    double brightness() const { return m_brightness; }
    double contrast() const { return m_contrast; }
    double saturation() const { return m_saturation; }

    // The image's pixel size; empty without an image.
    QSize imageSize() const { return m_image.size(); }
    // The filtered image; a null image without an image.
    QImage createOutputImage() const;

    // The formula above on any image; the image itself (no copy) at identity.
    static QImage applyColorControls(const QImage &image, double brightness, double contrast, double saturation);
    static bool isIdentity(double brightness, double contrast, double saturation);

private:
    QImage m_image;
    double m_brightness = kIdentityBrightness;
    double m_contrast = kIdentityContrast;
    double m_saturation = kIdentitySaturation;
};
