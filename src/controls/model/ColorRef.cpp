/*
 * Holds a colour as a fixed value or a pointer to a theme colour, and asks the theme object again
 * at each resolve.
 */
#include "ColorRef.h"

#include "ThemeColor.h"

ColorRef::ColorRef(const QColor &fixed)
{
    // An invalid colour leaves the reference unset, so resolveOr uses its fallback.
    if (fixed.isValid())
        fixed_ = fixed;
}

// Only the address is kept, so the theme colour must outlive this reference.
ColorRef::ColorRef(ThemeColor &themeColor)
    : theme_(&themeColor)
{
}

ColorRef ColorRef::theme(const QString &name)
{
    return ColorRef(ThemeColor::colorWithSelector(name));
}

QColor ColorRef::resolve() const
{
    if (fixed_)
        return *fixed_;
    if (theme_)
        return theme_->resolvedThemeColor();
    return {};
}

QString ColorRef::themeName() const
{
    return theme_ ? theme_->themeColorSelector() : QString();
}
