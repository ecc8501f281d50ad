/*
 * Asks what to do about a missing file through the virtual question3, so an override of that
 * method decides how the question is shown.
 */
#include "ConvertDialogs.h"

#include "Localizer.h"

ConvertDialogs::MissingFileChoice ConvertDialogs::askAboutMissingFile(const QString &fileName)
{
    const int answer = question3(
        Localizer::string(QStringLiteral("The video could not be used because the original file could not be found. "
                                         "\nWould you like to locate it or remove it from the list?")),
        fileName, Localizer::string(QStringLiteral("Locate")), Localizer::string(QStringLiteral("Remove")),
        Localizer::string(QStringLiteral("Cancel")));
    // The enum values equal the button numbers, which makes the cast valid for 1 to 3. Any other
    // answer, including the default 0, becomes Closed.
    return answer >= 1 && answer <= 3 ? MissingFileChoice(answer) : MissingFileChoice::Closed;
}
