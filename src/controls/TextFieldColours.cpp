#include "TextFieldColours.h"

#include "NotificationCenter.h"
#include "ThemeManager.h"

#include <QLineEdit>
#include <QStyle>

namespace TextFieldColours {

void apply(QLineEdit &field, const QColor &text)
{
    QPalette pal = field.palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    if (text.isValid()) {
        pal.setColor(QPalette::Text, text);
        QColor placeholder = text;
        placeholder.setAlphaF(0.6f);
        pal.setColor(QPalette::PlaceholderText, placeholder);
    } else {
        const QPalette standard = field.style()->standardPalette();
        pal.setColor(QPalette::Text, standard.color(QPalette::Text));
        pal.setColor(QPalette::PlaceholderText, standard.color(QPalette::PlaceholderText));
    }
    field.setPalette(pal);
}

ObserverToken onThemeChange(std::function<void()> refresh)
{
    return NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ThemeManager::kDidChange), nullptr,
        [refresh = std::move(refresh)](const Notification &) { refresh(); });
}

} // namespace TextFieldColours
