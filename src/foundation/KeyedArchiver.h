#pragma once

#include "PropertyList.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class KeyedArchiver;

// A record that can be stored in a keyed archive. Each class registers a factory with
// KeyedUnarchiver::registerClass under its archiveClassName() so that it can be read back.
class KeyedCoding
{
public:
    virtual ~KeyedCoding();
    virtual QString archiveClassName() const = 0;
    // The class followed by its superclasses, most derived first. A reader that does not know
    // the class falls back to the first name in the chain it does know.
    virtual QStringList archiveClassChain() const;
    virtual void encodeWithCoder(KeyedArchiver &coder) const = 0;
};

// A record held inside a QVariant, so that arrays and dictionaries can mix records with plain
// values. Build one with keyedObjectVariant() and read it with keyedObjectCast<T>().
using KeyedObject = std::shared_ptr<KeyedCoding>;
Q_DECLARE_METATYPE(KeyedObject)

QVariant keyedObjectVariant(KeyedObject object);
bool isKeyedObject(const QVariant &value);
template<class T> std::shared_ptr<T> keyedObjectCast(const QVariant &value)
{
    return std::dynamic_pointer_cast<T>(value.value<KeyedObject>());
}

// Writes an archive in the layout of NSKeyedArchiver: a dictionary with "$version" 100000,
// "$archiver" "NSKeyedArchiver", "$top" {"root": UID} and "$objects", whose entry 0 is "$null".
// Records are dictionaries with a "$class" UID naming a class entry ("$classname", "$classes").
// Strings, data, numbers stored through encodeVariant, dates, arrays and dictionaries become
// entries of "$objects" that keys refer to by UID; integers, reals and booleans stored with their
// own encode call sit in the record itself. The result is a plain property list.
//
// Encoding one record twice stores it twice; a record that contains itself is refused.
class KeyedArchiver
{
public:
    using Format = PropertyList::Format;

    static std::optional<QByteArray> archivedData(const KeyedCoding &root, Format format = Format::Binary,
                                                  QString *error = nullptr);
    // A root of plain values, possibly holding records (a list of records is the common case).
    static std::optional<QByteArray> archivedData(const QVariant &root, Format format = Format::Binary,
                                                  QString *error = nullptr);
    // Write atomically: on failure the previous file stays as it was.
    static bool archiveRootObject(const KeyedCoding &root, const QString &path, Format format = Format::Binary,
                                  QString *error = nullptr);
    static bool archiveRootObject(const QVariant &root, const QString &path, Format format = Format::Binary,
                                  QString *error = nullptr);

    // Called from encodeWithCoder(). A null QString, QByteArray or QDateTime, or a null
    // object, is stored as "$null".
    void encodeString(const QString &key, const QString &value);
    void encodeInt64(const QString &key, qint64 value);
    void encodeDouble(const QString &key, double value);
    void encodeBool(const QString &key, bool value);
    void encodeDate(const QString &key, const QDateTime &value);
    void encodeData(const QString &key, const QByteArray &value);
    void encodeObject(const QString &key, const KeyedCoding *object);
    void encodeObject(const QString &key, const KeyedObject &object) { encodeObject(key, object.get()); }
    // Strings, numbers, booleans, dates, data, QVariantList/QStringList (as NSArray),
    // QVariantMap/QVariantHash (as NSDictionary) and KeyedObject records, nested freely.
    void encodeVariant(const QString &key, const QVariant &value);

    // Makes the whole archive fail with this message (the first failure is kept).
    void failWithError(const QString &error);

private:
    KeyedArchiver();
    std::optional<QByteArray> finish(quint64 rootUid, Format format, QString *error);
    void set(const QString &key, const QVariant &value);
    quint64 reference(const QVariant &value, int depth);
    quint64 objectReference(const KeyedCoding *object, int depth);
    quint64 stringReference(const QString &value);
    quint64 classReference(const QStringList &chain);
    quint64 append(const QVariant &entry);

    QVariantList m_objects;
    QHash<QString, quint64> m_strings;
    QHash<QString, quint64> m_classes;
    QSet<const KeyedCoding *> m_inProgress;
    std::vector<QVariantMap> m_records; // the records being encoded, innermost last
    int m_depth = 0;
    QString m_error;
};
