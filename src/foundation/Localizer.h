#pragma once

#include <QString>

// Translates the texts shown to the user. The English text is the key: each language has a table
// resources/strings/<language>.json, one flat JSON object from English to the translation. A text
// without a translation (or with no table for the language) is shown in English.
//
// The language is the system's (QLocale) until setLanguage() or loadTable() chooses another.
// Safe from any thread.
class Localizer
{
public:
    static QString string(const QString &english);

    // "fr" or "pt_BR": loads that table from the resources ("pt_BR.json", else "pt.json"). An empty
    // language or English uses the English texts. False when no table could be loaded.
    static bool setLanguage(const QString &language);
    static QString language();

    // Uses the table in the given file instead. False (and English texts) when the file cannot be
    // read or is not a JSON object of strings.
    static bool loadTable(const QString &path);
};
