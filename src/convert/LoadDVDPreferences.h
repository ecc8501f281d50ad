#pragma once

class UserDefaults;

// What the DVD load choice sheet reads and keeps: whether a disc load asks first, and which movies of
// a disc are loaded ("ConvertExportContent": 0 the main movies only, anything else all movies, as the
// loader reads it).
namespace LoadDVDPreferences {

inline constexpr const char *kExportContentKey = "ConvertExportContent";
inline constexpr const char *kShowWindowKey = "ShowLoadDVDPreferencesWindow";

enum Choice { MainMoviesOnly = 0, AllMovies = 1 };

// True while the user has not asked for the sheet to stay away.
bool shouldShow(const UserDefaults &defaults);
// The choice to preselect: a stored value other than 0 loads all movies, so it selects "All Movies".
Choice storedChoice(const UserDefaults &defaults);
// Keeps the user's answer: the choice, and whether the next disc asks again.
void store(UserDefaults &defaults, Choice choice, bool dontShowAgain);

} // namespace LoadDVDPreferences
