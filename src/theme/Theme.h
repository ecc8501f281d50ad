#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// A colour value of a theme's table: a fixed colour, another name of the same theme (optionally at
// another alpha), or a colour of the platform.
struct ThemeColorSpec
{
    enum class Kind { Fixed, Reference, System };
    enum class SystemRole { GridColor, SelectedMenuItemTextColor };

    Kind kind = Kind::Fixed;
    QColor color;
    const char *reference = nullptr;
    qreal alpha = -1; // for a reference: the alpha applied to its value; negative keeps it
    SystemRole role = SystemRole::GridColor;
};

// A theme answers requests for colours and other assets by name. Two exist: DarkTheme and LightTheme.
// Themes are compared by identity (the object), not by identifier.
class Theme : public std::enable_shared_from_this<Theme>
{
public:
    virtual ~Theme() = default;

    // Each call makes a new theme object of that kind.
    static std::shared_ptr<Theme> lightTheme();
    static std::shared_ptr<Theme> darkTheme();

    // Makes this theme the current one of the shared manager.
    void apply();

    // The value of the asset of that exact name, or an invalid QVariant when the theme has none:
    // "identifier", "localizedDisplayName", "localizedShortDisplayName", "isDark", every colour name
    // (a QColor), and "themeURL" (the theme's skin folder path), and for the light theme "themeBundle".
    QVariant themeAsset(const QString &name) const;

    // The colour of a name, resolving references within this theme; empty when the theme has no such
    // colour (or a reference loops).
    std::optional<QColor> colorNamed(const QString &name) const;

    virtual QString identifier() const = 0;
    virtual QString localizedDisplayName() const = 0;
    virtual QString localizedShortDisplayName() const = 0;
    virtual bool isDark() const = 0;
    // Both themes have none.
    std::optional<QColor> fallbackForegroundColor() const { return std::nullopt; }
    std::optional<QColor> fallbackBackgroundColor() const { return std::nullopt; }

protected:
    virtual std::optional<ThemeColorSpec> colorSpec(const QString &name) const = 0;
    // Assets beyond the common ones and the colours.
    virtual QVariant extraAsset(const QString &name) const;
};

class DarkTheme : public Theme
{
public:
    static constexpr const char *kIdentifier = "com.corvanta.ThemeKit.DarkTheme";
    QString identifier() const override;
    QString localizedDisplayName() const override;
    QString localizedShortDisplayName() const override;
    bool isDark() const override { return true; }
    // The skin folder "skins/dark.thm" in the application's resources.
    QString themeURL() const;

protected:
    std::optional<ThemeColorSpec> colorSpec(const QString &name) const override;
    QVariant extraAsset(const QString &name) const override;
};

class LightTheme : public Theme
{
public:
    static constexpr const char *kIdentifier = "com.corvanta.ThemeKit.LightTheme";
    QString identifier() const override;
    QString localizedDisplayName() const override;
    QString localizedShortDisplayName() const override;
    bool isDark() const override { return false; }
    // The skin folder "skins/light.thm": the same slices as the dark skin, drawn in this theme's colours.
    QString themeURL() const;
    // The resource bundle "Light.bundle" when the resources hold one; empty otherwise.
    QString themeBundle() const;

protected:
    std::optional<ThemeColorSpec> colorSpec(const QString &name) const override;
    QVariant extraAsset(const QString &name) const override;
};
