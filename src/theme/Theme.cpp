/*
 * Builds the dark and light colour tables from the shared colour list and answers requests for a
 * theme's assets by name. A request enters through themeAsset(), which tries the common
 * properties, then the colours, then the subclass's own extras. For a colour, colorNamed() asks
 * the subclass's colorSpec() for a table entry and follows references until it reaches a value.
 * The tables are static, filled on first use and shared by all theme objects of the same kind.
 */
#include "Theme.h"

#include "ThemeColorNames.h"
#include "ThemeManager.h"
#include "ThemeServices.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

ThemeColorSpec fixed(int r, int g, int b, qreal a = 1.0)
{
    ThemeColorSpec s;
    s.color = QColor(r, g, b);
    s.color.setAlphaF(float(a));
    return s;
}

ThemeColorSpec fraction(qreal r, qreal g, qreal b)
{
    ThemeColorSpec s;
    s.color = QColor::fromRgbF(float(r), float(g), float(b));
    return s;
}

// The name pointer is stored as it is, so the text must outlive the table; the REF macros pass
// string literals, which do. A negative alpha keeps the alpha of the value referred to, while 0 is
// a real alpha.
ThemeColorSpec reference(const char *name, qreal alpha = -1)
{
    ThemeColorSpec s;
    s.kind = ThemeColorSpec::Kind::Reference;
    s.reference = name;
    s.alpha = alpha;
    return s;
}

ThemeColorSpec named(Qt::GlobalColor c, qreal alpha = 1.0)
{
    ThemeColorSpec s;
    s.color = QColor(c);
    // Qt::transparent is black at alpha 0, so applying the default alpha of 1 would turn it into
    // solid black.
    if (c != Qt::transparent)
        s.color.setAlphaF(float(alpha));
    return s;
}

ThemeColorSpec system(ThemeColorSpec::SystemRole role)
{
    ThemeColorSpec s;
    s.kind = ThemeColorSpec::Kind::System;
    s.role = role;
    return s;
}

using Table = QHash<QString, ThemeColorSpec>;

// These turn the list's value notations into specs, so they must be defined before the list is
// expanded below. REF stores its argument as text, so a row may refer to a later one, as
// headerBgColor does to mainBGColor.
#define RGB(r, g, b) fixed(r, g, b)
#define RGBA(r, g, b, a) fixed(r, g, b, a)
#define FRAC(r, g, b) fraction(r, g, b)
#define REF(name) reference(#name)
#define REFA(name, a) reference(#name, a)
#define NAMED_black Qt::black
#define NAMED_white Qt::white
#define NAMED_clear Qt::transparent
#define NAMED(c) named(NAMED_##c)
#define NAMEDA(c, a) named(NAMED_##c, a)
#define SYS(role) system(ThemeColorSpec::SystemRole::role)

const Table &darkTable()
{
    static const Table table = [] {
        Table t;
#define X(name, dark, light) t.insert(QStringLiteral(#name), dark);
        VANTIQA_THEME_COLORS(X)
#undef X
        // A value of the dark theme that no named colour asks for.
        t.insert(QStringLiteral("metadataTblSplitColor"), fixed(70, 66, 67));
        return t;
    }();
    return table;
}

const Table &lightTable()
{
    static const Table table = [] {
        Table t;
#define X(name, dark, light) t.insert(QStringLiteral(#name), light);
        VANTIQA_THEME_COLORS(X)
#undef X
        return t;
    }();
    return table;
}

// A theme's skin folder in the application's resources, drawn by the build from that theme's colours.
QString skinFolder(const char *name)
{
    return QDir(ThemeServices::resourcesFolder()).filePath(QStringLiteral("skins/") + QLatin1String(name));
}

// The values are constants, not read from the platform at run time: the light theme's
// tableLineColor becomes an opaque grey of 0.8 per component.
QColor systemColor(ThemeColorSpec::SystemRole role)
{
    switch (role) {
    case ThemeColorSpec::SystemRole::GridColor:
        return QColor::fromRgbF(0.8f, 0.8f, 0.8f);
    case ThemeColorSpec::SystemRole::SelectedMenuItemTextColor:
        return QColor(Qt::white);
    }
    return QColor(Qt::black);
}

} // namespace

std::shared_ptr<Theme> Theme::lightTheme()
{
    return std::make_shared<LightTheme>();
}

std::shared_ptr<Theme> Theme::darkTheme()
{
    return std::make_shared<DarkTheme>();
}

// shared_from_this() needs a theme already owned by a shared_ptr, as lightTheme() and darkTheme()
// return; on any other object it throws std::bad_weak_ptr.
void Theme::apply()
{
    ThemeManager::share().setTheme(shared_from_this());
}

// Each round looks up one name in this theme's table. In the dark theme, rowHoverColor gives
// selectionBGColor at 0.3, that gives accentColor with no alpha, and that gives RGB(32, 198, 163),
// so the result is this colour at alpha 0.3. An unknown name at any step, or no value after eight
// lookups, gives nullopt.
std::optional<QColor> Theme::colorNamed(const QString &name) const
{
    QString current = name;
    qreal alpha = -1;
    // References never chain deeply; the bound only guards against a loop.
    for (int depth = 0; depth < 8; ++depth) {
        const auto spec = colorSpec(current);
        if (!spec)
            return std::nullopt;
        switch (spec->kind) {
        case ThemeColorSpec::Kind::Fixed:
        case ThemeColorSpec::Kind::System: {
            QColor c = spec->kind == ThemeColorSpec::Kind::Fixed ? spec->color : systemColor(spec->role);
            // The requested alpha replaces the value's own alpha; the two are not multiplied.
            if (alpha >= 0)
                c.setAlphaF(float(alpha));
            return c;
        }
        case ThemeColorSpec::Kind::Reference:
            // The outermost alpha wins: "X at alpha a" applies a to whatever X resolves to.
            if (alpha < 0 && spec->alpha >= 0)
                alpha = spec->alpha;
            current = QString::fromLatin1(spec->reference);
            // This leaves only the switch; the loop goes on with the new name.
            break;
        }
    }
    return std::nullopt;
}

QVariant Theme::themeAsset(const QString &name) const
{
    if (name == QLatin1String("identifier"))
        return identifier();
    if (name == QLatin1String("localizedDisplayName"))
        return localizedDisplayName();
    if (name == QLatin1String("localizedShortDisplayName"))
        return localizedShortDisplayName();
    if (name == QLatin1String("isDark"))
        return isDark();
    if (auto c = colorNamed(name))
        return *c;
    return extraAsset(name);
}

QVariant Theme::extraAsset(const QString &) const
{
    return {};
}

QString DarkTheme::identifier() const
{
    return QString::fromLatin1(kIdentifier);
}

QString DarkTheme::localizedDisplayName() const
{
    return ThemeServices::localized(QStringLiteral("Dark Theme"));
}

QString DarkTheme::localizedShortDisplayName() const
{
    return ThemeServices::localized(QStringLiteral("Dark"));
}

QString DarkTheme::themeURL() const
{
    return skinFolder("dark.thm");
}

std::optional<ThemeColorSpec> DarkTheme::colorSpec(const QString &name) const
{
    const auto &t = darkTable();
    const auto it = t.constFind(name);
    return it == t.constEnd() ? std::nullopt : std::optional<ThemeColorSpec>(*it);
}

QVariant DarkTheme::extraAsset(const QString &name) const
{
    if (name == QLatin1String("themeURL"))
        return themeURL();
    return {};
}

QString LightTheme::identifier() const
{
    return QString::fromLatin1(kIdentifier);
}

QString LightTheme::localizedDisplayName() const
{
    return ThemeServices::localized(QStringLiteral("Light Theme"));
}

QString LightTheme::localizedShortDisplayName() const
{
    return ThemeServices::localized(QStringLiteral("Light"));
}

QString LightTheme::themeURL() const
{
    return skinFolder("light.thm");
}

QString LightTheme::themeBundle() const
{
    const QString path = QDir(ThemeServices::resourcesFolder()).filePath(QStringLiteral("Light.bundle"));
    return QFileInfo(path).isDir() ? path : QString();
}

std::optional<ThemeColorSpec> LightTheme::colorSpec(const QString &name) const
{
    const auto &t = lightTable();
    const auto it = t.constFind(name);
    return it == t.constEnd() ? std::nullopt : std::optional<ThemeColorSpec>(*it);
}

QVariant LightTheme::extraAsset(const QString &name) const
{
    if (name == QLatin1String("themeURL"))
        return themeURL();
    if (name == QLatin1String("themeBundle")) {
        const QString bundle = themeBundle();
        // A missing bundle becomes an invalid QVariant, not a valid one holding an empty string,
        // so it looks like any other asset the theme lacks.
        return bundle.isEmpty() ? QVariant() : QVariant(bundle);
    }
    return {};
}
