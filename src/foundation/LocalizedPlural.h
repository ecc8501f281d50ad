#pragma once

#include <QString>

// A text that counts something, from the string tables (see Localizer). Its entry may be an object
// {"one": "%d item", "other": "%d items"} in place of a plain translation: the "one" form is shown for
// a count of 1, the "other" form (or the plain translation, or the key) for any other, with "%d"
// replaced by the count. Localizer::string() gives such an entry's "other" form.
//
// English has a table too (strings/en.json): its keys are the texts as the code writes them, and it
// mends the ones a user should not read as written. Other languages' tables lie over it.
QString localizedPlural(const QString &english, qint64 count);
