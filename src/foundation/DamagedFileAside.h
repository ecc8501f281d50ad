#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

// A file of the app's own that it could not read may still hold what the user made: before the next
// save replaces it, it is set aside as "<name>.<marker>-<date>-<time>" (made private). It is renamed,
// never copied: however large it is (a sparse file of gigabytes holds none of its size in data), setting
// it aside takes no time and writes nothing, on whatever thread, and no quit waits for it. A link is
// moved as the link; what it names stays untouched.
//
// A damaged version is kept once: when a small one has the same bytes as a version kept before, it is
// removed instead. Returns the path it is kept under (that earlier version's), or empty when it could
// not be set aside; the caller should then leave the file as it is.
QString setDamagedFileAside(const QString &path, const QString &marker = QStringLiteral("damaged"));

// A stored list of the app's own (a property list whose root is of type): an empty one when there is
// none. A damaged one is set aside as above and the list starts again empty; when it cannot be set aside
// it is left as it is, and nullopt tells the caller not to write over it. what names the list in the log.
std::optional<QVariant> readListOrSetAside(const QString &path, QMetaType::Type type, const QString &what);
