#pragma once

// The few foundation services the theme layer reaches, behind one seam.

#include <QString>
#include <QVariant>

namespace ThemeServices {

// The English text looked up in the string tables (the text itself when there is no entry).
QString localized(const QString &english);

// The read-only resources folder of the application.
QString resourcesFolder();

// The stored theme identifier (user defaults, "kUserDefaultsThemeKey"); empty when none.
QString storedThemeIdentifier();
void storeThemeIdentifier(const QString &identifier);

} // namespace ThemeServices
