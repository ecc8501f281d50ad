/*
 * Maps the DVD sheet's two answers to stored defaults and back; the "don't show again" tick is
 * kept inverted, so ticking it stores false and shouldShow then returns false.
 */
#include "LoadDVDPreferences.h"

#include "UserDefaults.h"

namespace LoadDVDPreferences {

bool shouldShow(const UserDefaults &defaults)
{
    return defaults.boolForKey(QString::fromLatin1(kShowWindowKey));
}

Choice storedChoice(const UserDefaults &defaults)
{
    return defaults.integerForKey(QString::fromLatin1(kExportContentKey)) == 0 ? MainMoviesOnly : AllMovies;
}

void store(UserDefaults &defaults, Choice choice, bool dontShowAgain)
{
    defaults.setObject(QString::fromLatin1(kExportContentKey), int(choice));
    defaults.setObject(QString::fromLatin1(kShowWindowKey), !dontShowAgain);
}

} // namespace LoadDVDPreferences
