#pragma once

#include <QColor>
#include <QString>

#include <optional>

class ThemeColor;

// A colour a control keeps for one of its states: unset, a fixed colour, or a named theme colour that
// is resolved each time it is used, so a theme change shows at the next paint.
class ColorRef
{
public:
    ColorRef() = default;
    ColorRef(const QColor &fixed); // NOLINT(google-explicit-constructor): a colour is a valid reference
    ColorRef(ThemeColor &themeColor); // NOLINT(google-explicit-constructor)
    static ColorRef theme(const QString &name);

    bool isSet() const { return fixed_.has_value() || theme_ != nullptr; }
    // The colour now; an invalid QColor when unset.
    QColor resolve() const;
    // The colour now, or fallback when unset.
    QColor resolveOr(const QColor &fallback) const { return isSet() ? resolve() : fallback; }
    // The theme colour's name, empty for a fixed or unset colour.
    QString themeName() const;

    bool operator==(const ColorRef &other) const { return fixed_ == other.fixed_ && theme_ == other.theme_; }

private:
    std::optional<QColor> fixed_;
    const ThemeColor *theme_ = nullptr;
};
