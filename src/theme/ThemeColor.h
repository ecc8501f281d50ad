#pragma once

#include "ThemeColorNames.h"

#include "ObserverToken.h"

#include <QColor>
#include <QString>

#include <optional>

class Theme;

// The colour spaces a named colour can be asked in. Qt colours carry no calibration, so the grey and
// CMYK spaces only change how the resolved value is represented (grey keeps the luminance).
enum class ThemeColorSpace { None, GenericGray, GenericRGB, DeviceGray, DeviceRGB, DeviceCMYK };

// A colour bound to a name of the theme's colour table. Views keep it like a fixed colour and read it
// at draw time; whenever the theme changes it re-resolves itself (on "kAppThemeInternalDidChange", before
// views restyle on "kAppThemeDidChange"), so the next redraw uses the new value.
//
// There is one shared object per (name, colour space), created on first request and kept for the life
// of the process, so references to it never dangle. Main thread, like every theme change.
class ThemeColor
{
public:
    ThemeColor(const ThemeColor &) = delete;
    ThemeColor &operator=(const ThemeColor &) = delete;

    // The shared named colour of that name (and space).
    static ThemeColor &colorWithSelector(const QString &name, ThemeColorSpace space = ThemeColorSpace::None);
    // The value of a name in a theme: the theme's colour, or the fallback (black) when it has none.
    static QColor colorForTheme(const Theme &theme, const QString &name);
    static QColor fallbackColorForTheme(const Theme &theme, const QString &name);

    // The colour currently in force; white when the colour never resolved.
    QColor resolvedThemeColor() const { return resolved_ ? *resolved_ : QColor(Qt::white); }
    operator QColor() const { return resolvedThemeColor(); }

    // Resolves against the current theme (nothing happens for a colour without a name).
    void recacheColor();
    QString themeColorSelector() const { return name_; }
    ThemeColorSpace themeColorSpace() const { return space_; }
    void setThemeColorSelector(const QString &name);
    void setThemeColorSpace(ThemeColorSpace space);

    // The shared named colour of the same name in another space; it keeps following the theme.
    ThemeColor &colorUsingColorSpace(ThemeColorSpace space) const;
    // By the platform's colour-space names ("NSCalibratedRGBColorSpace", "NSDeviceRGBColorSpace",
    // "NSCalibratedWhiteColorSpace", "NSDeviceWhiteColorSpace", "NSDeviceCMYKColorSpace",
    // "NSCustomColorSpace"); nullptr for any other name.
    ThemeColor *colorUsingColorSpaceName(const QString &spaceName) const;

    // Plain colours derived from the resolved value; they do not follow later theme changes.
    QColor colorWithAlphaComponent(qreal alpha) const;
    QColor highlightWithLevel(qreal level) const;
    QColor shadowWithLevel(qreal level) const;

    // One class operation per named colour: ThemeColor::mainBGColor() is the shared colour "mainBGColor".
#define VANTIQA_DECLARE_THEME_COLOR(name, dark, light) static ThemeColor &name();
    VANTIQA_THEME_COLORS(VANTIQA_DECLARE_THEME_COLOR)
#undef VANTIQA_DECLARE_THEME_COLOR

    // Every name of the table, in declaration order.
    static const QStringList &allNames();

private:
    ThemeColor(const QString &name, ThemeColorSpace space);
    void registerThemeChangeNotifications();

    QString name_;
    ThemeColorSpace space_;
    std::optional<QColor> resolved_;
    ObserverToken observer_;
};
