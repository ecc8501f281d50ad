#pragma once

#include <QString>

// A file the app could not read may still hold what the user made: before it is replaced, a copy is
// kept beside it as "<name>.<marker>-<date>-<time>" (made private). Each damaged version is kept once:
// a copy with the same bytes is not made again, another damaged version gets a copy of its own.
// Returns the copy's path (an existing one with the same bytes), or empty when no copy could be made;
// the caller should then leave the file as it is.
QString keepDamagedCopy(const QString &path, const QString &marker = QStringLiteral("damaged"));
