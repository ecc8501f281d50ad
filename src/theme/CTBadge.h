#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

// Count badges: a coloured, shaded badge shaped by a mask, with a number or short text in it and a
// soft drop shadow, at any size. The small style is drawn for 23 points, the large one for 46.
class CTBadge
{
public:
    static constexpr float kSmallSize = 23;
    static constexpr float kLargeSize = 46;

    CTBadge() = default;
    CTBadge(const QColor &badgeColor, const QColor &labelColor)
        : badgeColor_(badgeColor)
        , labelColor_(labelColor)
    {
    }
    static CTBadge systemBadge() { return CTBadge(); }
    static CTBadge badgeWithColor(const QColor &badgeColor, const QColor &labelColor)
    {
        return CTBadge(badgeColor, labelColor);
    }

    QColor badgeColor() const { return badgeColor_; }
    void setBadgeColor(const QColor &c) { badgeColor_ = c; }
    QColor labelColor() const { return labelColor_; }
    void setLabelColor(const QColor &c) { labelColor_ = c; }

    QImage smallBadgeForValue(quint32 value) const { return badgeOfSize(kSmallSize, stringForValue(value)); }
    QImage smallBadgeForString(const QString &s) const { return badgeOfSize(kSmallSize, s); }
    QImage largeBadgeForValue(quint32 value) const { return badgeOfSize(kLargeSize, stringForValue(value)); }
    QImage largeBadgeForString(const QString &s) const { return badgeOfSize(kLargeSize, s); }
    QImage badgeOfSizeForValue(float size, quint32 value) const { return badgeOfSize(size, stringForValue(value)); }
    // A null image (and a log line) for a size of zero or less.
    QImage badgeOfSize(float size, const QString &string) const;

    // A 128 x 128 image with the large badge in its top-right corner, inset by insetX and y.
    QImage badgeOverlayImageForString(const QString &string, float insetX, float y) const;
    QImage badgeOverlayImageForValue(quint32 value, float insetX, float y) const
    {
        return badgeOverlayImageForString(stringForValue(value), insetX, y);
    }
    // Puts the overlay over the application icon and makes the result the application's icon.
    void badgeApplicationDockIconWithString(const QString &string, float insetX, float y) const;

    // Building blocks.
    static QString stringForValue(quint32 value);
    // The label text: six or more characters become the first three, an ellipsis and a zero-width space.
    static QString labelText(const QString &string);
    static QFont labelFont(unsigned pointSize);
    static QString maskNameForLength(int length);
    // The mask of the shape for a label length, at height size (its own height when size is 0).
    static QImage badgeMaskOfSize(float size, int length);

    struct Style
    {
        bool large;
        float scale;
        unsigned labelSize;
        float off, pad, shadowAlpha, extraHeight;
    };
    static Style styleForSize(float size);
    static float angleForLength(int length) { return length < 4 ? -45.f : -30.f; }

private:
    QColor badgeColor_ = Qt::red;
    QColor labelColor_ = Qt::white;
};
