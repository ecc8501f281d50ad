/*
 * Turns a tree of records and plain values into the flat "$objects" list of a keyed archive, where
 * entries point at one another by index. A static entry point builds a private archiver, encodes
 * the root through objectReference() or reference(), and passes the resulting index to finish().
 * While a record is open, its encodeWithCoder() calls back into the encode methods, which write to
 * the innermost open record and may descend into further values. The first failure stays in
 * m_error; after it reference() and objectReference() return 0 without further work, and finish()
 * returns no data.
 */
#include "KeyedArchiver.h"

#include "AtomicFile.h"
#include "KeyedArchiveFormat.h"

#include <algorithm>

namespace {

// Records may contain one another only this deep.
constexpr int MaxDepth = 256;

} // namespace

KeyedCoding::~KeyedCoding() = default;

// The default suits a record directly below NSObject. A class derived from another record has to
// override this to name its parent, or a reader that knows only the parent cannot fall back to it.
QStringList KeyedCoding::archiveClassChain() const
{
    return {archiveClassName(), QStringLiteral("NSObject")};
}

QVariant keyedObjectVariant(KeyedObject object)
{
    return QVariant::fromValue(std::move(object));
}

bool isKeyedObject(const QVariant &value)
{
    // The type must match exactly: a shared_ptr to a derived class put straight into a QVariant is
    // not recognised, which is why keyedObjectVariant() takes the base pointer type.
    return value.metaType() == QMetaType::fromType<KeyedObject>();
}

KeyedArchiver::KeyedArchiver()
{
    // Occupying index 0 here lets a returned 0 mean null throughout. The text "$null" given as an
    // ordinary string still gets an entry of its own, because m_strings is not seeded with it.
    m_objects.append(QStringLiteral("$null"));
}

std::optional<QByteArray> KeyedArchiver::archivedData(const KeyedCoding &root, Format format, QString *error)
{
    KeyedArchiver archiver;
    const quint64 uid = archiver.objectReference(&root, 0);
    return archiver.finish(uid, format, error);
}

std::optional<QByteArray> KeyedArchiver::archivedData(const QVariant &root, Format format, QString *error)
{
    KeyedArchiver archiver;
    const quint64 uid = archiver.reference(root, 0);
    return archiver.finish(uid, format, error);
}

bool KeyedArchiver::archiveRootObject(const KeyedCoding &root, const QString &path, Format format, QString *error)
{
    QString why;
    const auto data = archivedData(root, format, &why);
    if (!data) {
        if (error)
            *error = QStringLiteral("Could not write %1: %2").arg(path, why);
        return false;
    }
    // Reached only with complete data, so a failed encoding never touches the file at this path.
    return writeFileAtomically(path, *data, error);
}

bool KeyedArchiver::archiveRootObject(const QVariant &root, const QString &path, Format format, QString *error)
{
    QString why;
    const auto data = archivedData(root, format, &why);
    if (!data) {
        if (error)
            *error = QStringLiteral("Could not write %1: %2").arg(path, why);
        return false;
    }
    return writeFileAtomically(path, *data, error);
}

std::optional<QByteArray> KeyedArchiver::finish(quint64 rootUid, Format format, QString *error)
{
    if (m_error.isEmpty()) {
        const QVariantMap archive {
            {QStringLiteral("$version"), qint64(100000)},
            {QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
            {QStringLiteral("$top"), QVariantMap {{QStringLiteral("root"), QVariant::fromValue(PlistUid {rootUid})}}},
            {QStringLiteral("$objects"), m_objects},
        };
        QString why;
        if (auto data = PropertyList::toData(archive, format, &why))
            return data;
        // A failure while serialising joins the encoding failures here, so both leave through the
        // same exit below.
        m_error = why;
    }
    if (error)
        *error = m_error;
    return std::nullopt;
}

void KeyedArchiver::failWithError(const QString &error)
{
    // An empty message is replaced because an empty m_error means that nothing has failed.
    if (m_error.isEmpty())
        m_error = error.isEmpty() ? QStringLiteral("the archive could not be written") : error;
}

void KeyedArchiver::set(const QString &key, const QVariant &value)
{
    if (m_records.empty()) {
        failWithError(QStringLiteral("\"%1\" was encoded outside of a record").arg(key));
        return;
    }
    // Escaping keeps a caller's key off the archive's own fields: "$class" is stored as "$$class"
    // and cannot overwrite the class reference. Using a key twice keeps the later value.
    m_records.back().insert(KeyedArchiveFormat::escapedKey(key), value);
}

quint64 KeyedArchiver::append(const QVariant &entry)
{
    m_objects.append(entry);
    return quint64(m_objects.size() - 1);
}

quint64 KeyedArchiver::stringReference(const QString &value)
{
    // Null and empty differ here: a null string becomes reference 0, an empty one gets a real
    // entry. The test has to precede the lookup, since QString compares the two as equal.
    if (value.isNull())
        return 0;
    const auto found = m_strings.constFind(value);
    if (found != m_strings.constEnd())
        return *found;
    const quint64 uid = append(value);
    m_strings.insert(value, uid);
    return uid;
}

quint64 KeyedArchiver::classReference(const QStringList &chain)
{
    // The whole chain is the key, not just the first name, so two records share a class entry only
    // if their superclasses agree too.
    const QString key = chain.join(QLatin1Char('\n'));
    const auto found = m_classes.constFind(key);
    if (found != m_classes.constEnd())
        return *found;
    const quint64 uid = append(
        QVariantMap {{QStringLiteral("$classname"), chain.first()}, {QStringLiteral("$classes"), QVariant(chain)}});
    m_classes.insert(key, uid);
    return uid;
}

quint64 KeyedArchiver::objectReference(const KeyedCoding *object, int depth)
{
    if (!object || !m_error.isEmpty())
        return 0;
    const QString className = object->archiveClassName();
    if (className.isEmpty()) {
        failWithError(QStringLiteral("a record has no class name"));
        return 0;
    }
    // m_inProgress holds just the records currently open, so this catches a cycle but lets two
    // siblings refer to the same record.
    if (m_inProgress.contains(object)) {
        failWithError(QStringLiteral("a %1 record contains itself").arg(className));
        return 0;
    }
    if (depth > MaxDepth) {
        failWithError(QStringLiteral("records are nested too deeply"));
        return 0;
    }
    QStringList chain = object->archiveClassChain();
    // classReference() writes the first name of the chain as "$classname", so the record's own
    // name has to lead even when an override leaves it out.
    if (chain.isEmpty() || chain.first() != className)
        chain.prepend(className);

    // The record takes its index before the values it refers to, the order standard archives use.
    const quint64 uid = append(QVariant());
    m_inProgress.insert(object);
    // The class entry is added after the record's placeholder and before its fields. For a root
    // record that gives record 1, class 2, and field values from 3 on.
    m_records.push_back(
        QVariantMap {{QStringLiteral("$class"), QVariant::fromValue(PlistUid {classReference(chain)})}});
    // encodeWithCoder() may open nested records that change m_depth. Restoring it lets the fields
    // that follow a nested record count from the right level.
    const int outerDepth = m_depth;
    m_depth = depth;
    object->encodeWithCoder(*this);
    m_depth = outerDepth;
    // The placeholder is filled by index, since the list has usually grown and may have moved
    // while the fields were encoded.
    m_objects[qsizetype(uid)] = m_records.back();
    m_records.pop_back();
    m_inProgress.remove(object);
    return uid;
}

quint64 KeyedArchiver::reference(const QVariant &value, int depth)
{
    if (!m_error.isEmpty())
        return 0;
    if (depth > MaxDepth) {
        failWithError(QStringLiteral("values are nested too deeply"));
        return 0;
    }
    // A record counts one level deeper than the value position holding it, so encodeVariant() and
    // encodeObject() give the same record the same depth.
    if (isKeyedObject(value))
        return objectReference(value.value<KeyedObject>().get(), depth + 1);

    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::QString:
        return stringReference(value.toString());
    // Numbers and booleans get a new entry on each call; unlike strings they are not shared.
    case QMetaType::Bool:
        return append(value.toBool());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        return append(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Kept unsigned so that values above the qint64 maximum survive.
        return append(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return append(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return data.isNull() ? 0 : append(data);
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return 0;
        // 2001-01-02 00:00:00 UTC is 978393600000 ms, less 978307200000 leaves 86400000, stored as
        // 86400.0. Milliseconds remain as the fraction.
        const double seconds = double(date.toMSecsSinceEpoch() - KeyedArchiveFormat::kReferenceDateMSecs) / 1000.0;
        const QStringList chain {QStringLiteral("NSDate"), QStringLiteral("NSObject")};
        return append(QVariantMap {{QStringLiteral("$class"), QVariant::fromValue(PlistUid {classReference(chain)})},
                                   {QStringLiteral("NS.time"), seconds}});
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        // Reserves the index first, so the array comes before its items; the real entry replaces
        // this one once the references are known.
        const quint64 uid = append(QVariant());
        QVariantList refs;
        refs.reserve(list.size());
        for (const QVariant &item : list)
            refs.append(QVariant::fromValue(PlistUid {reference(item, depth + 1)}));
        const QStringList chain {QStringLiteral("NSArray"), QStringLiteral("NSObject")};
        m_objects[qsizetype(uid)] = QVariantMap {
            {QStringLiteral("$class"), QVariant::fromValue(PlistUid {classReference(chain)})},
            {QStringLiteral("NS.objects"), refs},
        };
        return uid;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QList<std::pair<QString, QVariant>> entries;
        if (value.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = value.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                entries.append({it.key(), it.value()});
        } else {
            const QVariantHash hash = value.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                entries.append({it.key(), it.value()});
            // Hash order is arbitrary, so sorting makes equal contents come out in the same order.
            // A QVariantMap already iterates by key.
            std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        }
        const quint64 uid = append(QVariant());
        QVariantList keys, objects;
        for (const auto &[key, item] : entries) {
            // A null key would turn into reference 0, which the reader refuses as a dictionary
            // key, so a non-null string takes its place.
            keys.append(
                QVariant::fromValue(PlistUid {stringReference(key.isNull() ? QString(QLatin1String("")) : key)}));
            // Appended in step with keys: position i in both lists belongs to one pair.
            objects.append(QVariant::fromValue(PlistUid {reference(item, depth + 1)}));
        }
        const QStringList chain {QStringLiteral("NSDictionary"), QStringLiteral("NSObject")};
        m_objects[qsizetype(uid)] = QVariantMap {
            {QStringLiteral("$class"), QVariant::fromValue(PlistUid {classReference(chain)})},
            {QStringLiteral("NS.keys"), keys},
            {QStringLiteral("NS.objects"), objects},
        };
        return uid;
    }
    default:
        failWithError(QStringLiteral("a keyed archive cannot hold a value of type %1")
                          .arg(QString::fromLatin1(value.metaType().name())));
        return 0;
    }
}

void KeyedArchiver::encodeString(const QString &key, const QString &value)
{
    set(key, QVariant::fromValue(PlistUid {stringReference(value)}));
}

// The number sits in the record itself, with no entry in "$objects"; the same holds for doubles
// and booleans below.
void KeyedArchiver::encodeInt64(const QString &key, qint64 value)
{
    set(key, value);
}

void KeyedArchiver::encodeDouble(const QString &key, double value)
{
    set(key, value);
}

void KeyedArchiver::encodeBool(const QString &key, bool value)
{
    set(key, value);
}

void KeyedArchiver::encodeDate(const QString &key, const QDateTime &value)
{
    set(key, QVariant::fromValue(PlistUid {reference(value, m_depth)}));
}

void KeyedArchiver::encodeData(const QString &key, const QByteArray &value)
{
    set(key, QVariant::fromValue(PlistUid {reference(value, m_depth)}));
}

// The nested record is encoded completely before set() runs. By then its own fields have been
// popped off m_records, so the reference lands in the outer record.
void KeyedArchiver::encodeObject(const QString &key, const KeyedCoding *object)
{
    set(key, QVariant::fromValue(PlistUid {objectReference(object, m_depth + 1)}));
}

void KeyedArchiver::encodeVariant(const QString &key, const QVariant &value)
{
    set(key, QVariant::fromValue(PlistUid {reference(value, m_depth)}));
}
