/*
 * Keeps shared colour objects that follow the current theme. A request by name and colour space
 * goes through colorWithSelector(), which returns the cached object or creates one. A new object
 * resolves its name against the manager's current theme, converts the value to its space and
 * subscribes to the manager's internal change notification, whose handler resolves it again.
 * Reading a colour returns the stored result without a table lookup.
 */
#include "ThemeColor.h"

#include "ColorMath.h"
#include "NotificationCenter.h"
#include "Theme.h"
#include "ThemeManager.h"

#include <QHash>

#include <map>
#include <memory>
#include <mutex>

namespace {

// Keyed by the name and the space themselves: two different pairs never share an entry.
using Key = std::pair<QString, ThemeColorSpace>;

// The mutex guards the map; the fields of the colours handed out are not covered by it and rely on
// main-thread use.
struct Cache
{
    std::mutex mutex;
    std::map<Key, std::unique_ptr<ThemeColor>> colors;
};

Cache &cache()
{
    static Cache c;
    return c;
}

QColor convert(const QColor &c, ThemeColorSpace space)
{
    switch (space) {
    case ThemeColorSpace::None:
        return c;
    case ThemeColorSpace::GenericRGB:
    case ThemeColorSpace::DeviceRGB:
        return c.toRgb();
    case ThemeColorSpace::GenericGray:
    case ThemeColorSpace::DeviceGray: {
        const QColor rgb = c.toRgb();
        // The weights add up to 1, so white stays white. The dark accentColor RGB(32, 198, 163)
        // gives about 9.6 + 116.2 + 18.6 = 144.4 out of 255, a grey of about 0.57.
        const float l = 0.299f * rgb.redF() + 0.587f * rgb.greenF() + 0.114f * rgb.blueF();
        QColor g = QColor::fromRgbF(l, l, l);
        // fromRgbF() made an opaque colour, so the source's alpha has to be put back.
        g.setAlphaF(rgb.alphaF());
        return g;
    }
    case ThemeColorSpace::DeviceCMYK:
        return c.toCmyk();
    }
    return c;
}

} // namespace

ThemeColor::ThemeColor(const QString &name, ThemeColorSpace space)
    : name_(name)
    , space_(space)
{
    recacheColor();
    registerThemeChangeNotifications();
}

ThemeColor &ThemeColor::colorWithSelector(const QString &name, ThemeColorSpace space)
{
    Cache &c = cache();
    // The lock is held while a new colour is constructed, and std::mutex is not recursive, so
    // nothing the constructor calls may request a named colour.
    std::lock_guard lock(c.mutex);
    auto &slot = c.colors[Key(name, space)];
    if (!slot)
        slot.reset(new ThemeColor(name, space));
    // The constructor is private, so std::make_unique could not call it. If it throws, the slot
    // stays null and the next request tries again.
    return *slot;
}

QColor ThemeColor::colorForTheme(const Theme &theme, const QString &name)
{
    if (const auto c = theme.colorNamed(name))
        return *c;
    return fallbackColorForTheme(theme, name);
}

QColor ThemeColor::fallbackColorForTheme(const Theme &, const QString &)
{
    return QColor(Qt::black);
}

// With an empty name the last resolved value stays as it was. A name the theme lacks still
// resolves, to the black fallback, so the white default shows only for a colour that was never
// resolved.
void ThemeColor::recacheColor()
{
    if (name_.isEmpty())
        return;
    const auto theme = ThemeManager::share().theme();
    resolved_ = convert(colorForTheme(*theme, name_), space_);
}

// The callback captures a bare this pointer, so the object must keep its address; deleted copying
// and the cache's heap allocation see to that.
void ThemeColor::registerThemeChangeNotifications()
{
    // Replacing the token removes the previous observation, so a colour is subscribed exactly once.
    observer_
        = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(ThemeManager::kInternalDidChange),
                                                          nullptr, [this](const Notification &) { recacheColor(); });
}

void ThemeColor::setThemeColorSelector(const QString &name)
{
    name_ = name;
    recacheColor();
    registerThemeChangeNotifications();
}

void ThemeColor::setThemeColorSpace(ThemeColorSpace space)
{
    space_ = space;
    recacheColor();
    registerThemeChangeNotifications();
}

ThemeColor &ThemeColor::colorUsingColorSpace(ThemeColorSpace space) const
{
    return colorWithSelector(name_, space);
}

ThemeColor *ThemeColor::colorUsingColorSpaceName(const QString &spaceName) const
{
    static const QHash<QString, ThemeColorSpace> spaces {
        {QStringLiteral("NSCalibratedWhiteColorSpace"), ThemeColorSpace::GenericGray},
        {QStringLiteral("NSCalibratedRGBColorSpace"), ThemeColorSpace::GenericRGB},
        {QStringLiteral("NSDeviceWhiteColorSpace"), ThemeColorSpace::DeviceGray},
        {QStringLiteral("NSDeviceRGBColorSpace"), ThemeColorSpace::DeviceRGB},
        {QStringLiteral("NSDeviceCMYKColorSpace"), ThemeColorSpace::DeviceCMYK},
        {QStringLiteral("NSCustomColorSpace"), ThemeColorSpace::GenericRGB},
    };
    // An unknown space name returns before any colour is created. Otherwise the pointer belongs to
    // the cache and must not be deleted.
    const auto it = spaces.constFind(spaceName);
    return it == spaces.constEnd() ? nullptr : &colorWithSelector(name_, *it);
}

QColor ThemeColor::colorWithAlphaComponent(qreal alpha) const
{
    return ColorMath::withAlphaComponent(resolvedThemeColor(), alpha);
}

QColor ThemeColor::highlightWithLevel(qreal level) const
{
    return ColorMath::highlightWithLevel(resolvedThemeColor(), level);
}

QColor ThemeColor::shadowWithLevel(qreal level) const
{
    return ColorMath::shadowWithLevel(resolvedThemeColor(), level);
}

#define VANTIQA_DEFINE_THEME_COLOR(name, dark, light)                                                                  \
    ThemeColor &ThemeColor::name()                                                                                     \
    {                                                                                                                  \
        return colorWithSelector(QStringLiteral(#name));                                                               \
    }
VANTIQA_THEME_COLORS(VANTIQA_DEFINE_THEME_COLOR)
#undef VANTIQA_DEFINE_THEME_COLOR

const QStringList &ThemeColor::allNames()
{
    // Built from the list alone, so metadataTblSplitColor, which the dark table adds by hand, is
    // not among these names.
    static const QStringList names {
#define VANTIQA_NAME_THEME_COLOR(name, dark, light) QStringLiteral(#name),
        VANTIQA_THEME_COLORS(VANTIQA_NAME_THEME_COLOR)
#undef VANTIQA_NAME_THEME_COLOR
    };
    return names;
}
