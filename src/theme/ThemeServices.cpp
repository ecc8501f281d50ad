/*
 * Forwards the theme code's requests for text, paths and the stored choice to the application's
 * services, keeping no state of its own.
 */
#include "ThemeServices.h"

#include "AppPaths.h"
#include "ThemeManager.h"
#include "UserDefaults.h"

#if __has_include("Localizer.h")
#include "Localizer.h"
// Defined only when the build finds Localizer.h; otherwise localized returns the English text
// unchanged.
#define VANTIQA_HAS_LOCALIZER 1
#endif

namespace ThemeServices {

QString localized(const QString &english)
{
#ifdef VANTIQA_HAS_LOCALIZER
    return Localizer::string(english);
#else
    return english;
#endif
}

QString resourcesFolder()
{
    return AppPaths::resourcesFolder();
}

QString storedThemeIdentifier()
{
    return UserDefaults::standard().stringForKey(QString::fromLatin1(ThemeManager::kUserDefaultsThemeKey));
}

void storeThemeIdentifier(const QString &identifier)
{
    UserDefaults::standard().setValue(QString::fromLatin1(ThemeManager::kUserDefaultsThemeKey), identifier);
}

} // namespace ThemeServices
