#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

// A reference into the object table of a keyed archive. Property lists store it as a type of its
// own; it is neither an integer nor a dictionary.
struct PlistUid
{
    quint64 value = 0;
    friend bool operator==(const PlistUid &a, const PlistUid &b) { return a.value == b.value; }
    friend bool operator!=(const PlistUid &a, const PlistUid &b) { return a.value != b.value; }
};
Q_DECLARE_METATYPE(PlistUid)

// Property lists read and written over libplist, mapped onto QVariant:
//   dict ↔ QVariantMap, array ↔ QVariantList, string ↔ QString, boolean ↔ bool,
//   integer ↔ qint64 (quint64 for values above the qint64 range), real ↔ double,
//   date ↔ QDateTime (UTC), data ↔ QByteArray, UID ↔ PlistUid.
// Writing also accepts the other integer types, float, QStringList and QVariantHash. A value a
// property list cannot hold is an error, never dropped.
namespace PropertyList {

enum class Format { Xml, Binary };

struct Result
{
    QVariant value;
    bool ok = false;
    QString error;
    Format format = Format::Xml; // the format the input was in
};

// Containers nested deeper than this are refused, on reading and on writing.
inline constexpr int MaxNestingDepth = 512;
// Files larger than this are not read as property lists.
inline constexpr qint64 MaxFileSize = 256 * 1024 * 1024;

// Parses an XML or binary property list. Corrupt, truncated or empty input gives ok == false.
Result fromData(const QByteArray &data);
// One of the app's own files: what is there in its place and is no regular file is set aside (OwnFile).
Result read(const QString &path);
// A property list the app ships with its resources (or one it was pointed at): read as read() reads,
// within the bound and without waiting, but what is no regular file there is refused and left, as the
// resources are no folder of the app's to rearrange.
Result readResource(const QString &path);

std::optional<QByteArray> toData(const QVariant &value, Format format, QString *error = nullptr);
// Writes atomically: on failure the previous file stays as it was.
bool write(const QString &path, const QVariant &value, Format format = Format::Xml, QString *error = nullptr);

} // namespace PropertyList

using PlistResult = PropertyList::Result;
