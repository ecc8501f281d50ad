#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// One colour stop: RGBA components and a position, all 0..1.
struct CTGradientElement
{
    float red = 0, green = 0, blue = 0, alpha = 0;
    float position = 0;
    bool operator==(const CTGradientElement &) const = default;
};

// An immutable-style gradient value: ordered colour stops and a blending mode (0 linear in RGB, 1
// chromatic with the hue increasing, 2 inverse chromatic with the hue decreasing). Changing operations
// return a modified copy. Errors (a missing stop) are reported by an empty result and a log line.
class CTGradient
{
public:
    enum BlendingMode { Linear = 0, Chromatic = 1, InverseChromatic = 2 };

    CTGradient() = default;

    static CTGradient gradientWithBeginningColor(const QColor &begin, const QColor &end);
    static CTGradient aquaSelectedGradient();
    static CTGradient aquaNormalGradient();
    static CTGradient aquaPressedGradient();
    static CTGradient unifiedSelectedGradient();
    static CTGradient unifiedNormalGradient();
    static CTGradient unifiedPressedGradient();
    static CTGradient unifiedDarkGradient();
    static CTGradient sourceListSelectedGradient();
    static CTGradient sourceListUnselectedGradient();
    static CTGradient rainbowGradient();
    static CTGradient hydrogenSpectrumGradient();

    // Every stop's alpha replaced; the result blends linearly whatever this gradient's mode.
    CTGradient gradientWithAlphaComponent(float alpha) const;
    CTGradient gradientWithBlendingMode(int mode) const;
    // One more stop; a stop at a position equal to existing ones goes after them.
    CTGradient addColorStop(const QColor &color, float position) const;
    // Without the first stop at exactly that position; empty when there is none.
    std::optional<CTGradient> removeColorStopAtPosition(float position) const;
    // Without the stop at that index; empty when the index is beyond the list.
    std::optional<CTGradient> removeColorStopAtIndex(unsigned index) const;
    std::optional<QColor> colorStopAtIndex(unsigned index) const;
    // The evaluated colour; opaque white for a gradient without stops.
    QColor colorAtPosition(float position) const;

    int blendingMode() const { return mode_; }
    void setBlendingMode(int mode) { mode_ = mode; }
    const std::vector<CTGradientElement> &elements() const { return elements_; }

    // Fills the rectangle along the angle (degrees, counter-clockwise from the x axis, y up).
    void fillRect(QPainter &painter, const QRectF &rect, float angle) const;
    void drawSwatchInRect(QPainter &painter, const QRectF &rect) const { fillRect(painter, rect, 45); }
    // A radial fill from radius 1 to half the larger side, centred, extended at both ends.
    void radialFillRect(QPainter &painter, const QRectF &rect) const;

    // The axis of fillRect in y-up coordinates of rect: start and end points.
    static std::pair<QPointF, QPointF> axisForRect(const QRectF &rect, float angle);

    // Colour conversions used by the chromatic modes. Hue is in degrees, NaN for greys.
    struct HSV
    {
        float hue, saturation, value, alpha;
    };
    static HSV rgbToHsv(float r, float g, float b, float a);
    static CTGradientElement hsvToRgb(const HSV &hsv);

private:
    void addElement(const CTGradientElement &element);
    CTGradientElement evaluate(float position) const;

    std::vector<CTGradientElement> elements_;
    int mode_ = Linear;
};
