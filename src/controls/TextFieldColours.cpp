/*
 * Sets a line edit's palette for a skinned field and subscribes callers to theme changes. The
 * palette holds plain colours, so a caller that wants them to follow the theme calls apply again
 * from its refresh function.
 */
#include "TextFieldColours.h"

#include "NotificationCenter.h"
#include "ThemeColor.h"
#include "ThemeManager.h"

#include <QLineEdit>
#include <QStyle>

namespace TextFieldColours {

void apply(QLineEdit &field, const QColor &text)
{
    // Starting from the field's own palette keeps the roles that are not set here.
    QPalette pal = field.palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    if (text.isValid()) {
        // A disabled field dims its text, and the placeholder is the theme's, readable on the field.
        pal.setColor(QPalette::Active, QPalette::Text, text);
        pal.setColor(QPalette::Inactive, QPalette::Text, text);
        pal.setColor(QPalette::Disabled, QPalette::Text, ThemeColor::disabledTextColor().resolvedThemeColor());
        pal.setColor(QPalette::PlaceholderText, ThemeColor::placeholderTextColor().resolvedThemeColor());
    } else {
        const QPalette standard = field.style()->standardPalette();
        // Without a group the colour goes to the active, inactive and disabled groups, which
        // undoes the separate colours of an earlier call with a valid colour.
        pal.setColor(QPalette::Text, standard.color(QPalette::Text));
        pal.setColor(QPalette::PlaceholderText, standard.color(QPalette::PlaceholderText));
    }
    field.setPalette(pal);
}

// The refresh function must not be empty, since calling an empty std::function throws.
ObserverToken onThemeChange(std::function<void()> refresh)
{
    return NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ThemeManager::kDidChange), nullptr,
        [refresh = std::move(refresh)](const Notification &) { refresh(); });
}

} // namespace TextFieldColours
