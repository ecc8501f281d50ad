/*
 * Rebuilds values and records from the flat "$objects" list of a keyed archive. The public entry
 * points parse the property list, fromPropertyList() checks its outline, and resolve() follows
 * references from the root, decoding an entry when first needed and remembering the result.
 * Dictionary entries go through decodeEntry(), which tries built-in classes and then factories
 * from a process-wide registry. A factory reads its record through the decode methods, which act
 * on the top of m_records and may lead back into resolve(). It must be registered before a record
 * needing it is reached, and any failure fails the whole read.
 */
#include "KeyedUnarchiver.h"

#include "KeyedArchiveFormat.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cmath>
#include <limits>

namespace {

// Archived dates beyond this many seconds from 2001 are refused (QDateTime's range is larger,
// but converting such a double to milliseconds would overflow).
constexpr double MaxDateSeconds = 1e12;

// The mutex guards factories, so classes can be registered on one thread while another reads an
// archive.
struct Registry
{
    QMutex mutex;
    QHash<QString, KeyedUnarchiver::Factory> factories;
};

Registry &registry()
{
    // Built on first use, so static initialisers in other source files can register classes
    // whatever order they run in.
    static Registry instance;
    return instance;
}

KeyedUnarchiver::Factory factoryFor(const QString &className)
{
    Registry &r = registry();
    const QMutexLocker lock(&r.mutex);
    // Returns a copy, and the lock is gone before the factory runs. A factory that decodes nested
    // records comes back here, and would deadlock on this non-recursive mutex if it were still
    // held.
    return r.factories.value(className);
}

std::optional<quint64> uidOf(const QVariant &value)
{
    // Only a real UID counts as a reference; a plain integer with the same value is treated as
    // data.
    if (value.metaType() != QMetaType::fromType<PlistUid>())
        return std::nullopt;
    return value.value<PlistUid>().value;
}

// These types stand in "$objects" as themselves. Dates are absent because they arrive as NSDate
// dictionaries.
bool isScalar(int typeId)
{
    switch (typeId) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::QByteArray:
        return true;
    default:
        return false;
    }
}

} // namespace

void KeyedUnarchiver::registerClass(const QString &className, Factory factory)
{
    Registry &r = registry();
    const QMutexLocker lock(&r.mutex);
    // Registering a name again replaces its earlier factory.
    r.factories.insert(className, std::move(factory));
}

void KeyedUnarchiver::unregisterClass(const QString &className)
{
    Registry &r = registry();
    const QMutexLocker lock(&r.mutex);
    r.factories.remove(className);
}

// m_state and m_resolved run parallel to m_objects and are indexed by UID. Their sizes come from
// m_objects, not from the moved-from parameter, so m_objects has to be declared ahead of them in
// the class.
KeyedUnarchiver::KeyedUnarchiver(QVariantList objects)
    : m_objects(std::move(objects))
    , m_state(size_t(m_objects.size()), State::Unseen)
    , m_resolved(size_t(m_objects.size()))
{
}

KeyedUnarchiver::Result KeyedUnarchiver::unarchive(const QByteArray &data)
{
    return fromPropertyList(PropertyList::fromData(data));
}

KeyedUnarchiver::Result KeyedUnarchiver::unarchiveFile(const QString &path)
{
    Result result = fromPropertyList(PropertyList::read(path));
    // The path is added only if the message does not already mention it, so it is not shown twice.
    if (!result.ok && !result.error.contains(path))
        result.error = QStringLiteral("%1: %2").arg(path, result.error);
    return result;
}

KeyedUnarchiver::Result KeyedUnarchiver::fromPropertyList(const PlistResult &plist)
{
    Result result;
    if (!plist.ok) {
        result.error = plist.error;
        return result;
    }
    const QVariantMap archive = plist.value.toMap();
    const QVariant objects = archive.value(QStringLiteral("$objects"));
    const QVariant top = archive.value(QStringLiteral("$top"));
    // toMap() on something other than a dictionary gives an empty map, so the lookups above can
    // run before the type is tested here. "$version" is not examined.
    if (plist.value.typeId() != QMetaType::QVariantMap
        || archive.value(QStringLiteral("$archiver")) != QVariant(QStringLiteral("NSKeyedArchiver"))
        || objects.typeId() != QMetaType::QVariantList) {
        result.error = QStringLiteral("not a keyed archive");
        return result;
    }
    const auto rootUid = uidOf(top.toMap().value(QStringLiteral("root")));
    if (top.typeId() != QMetaType::QVariantMap || !rootUid) {
        result.error = QStringLiteral("the archive has no root object");
        return result;
    }

    KeyedUnarchiver coder(objects.toList());
    const std::optional<QVariant> root = coder.resolve(*rootUid, 0);
    if (!root || coder.hasFailed()) {
        result.error = coder.m_error;
        return result;
    }
    result.value = *root;
    // A root of plain values, such as a list of records, is delivered through value alone.
    if (isKeyedObject(result.value))
        result.root = result.value.value<KeyedObject>();
    result.ok = true;
    return result;
}

// std::nullopt_t converts to any optional, so methods with different return types can all end in
// "return fail(...)".
std::nullopt_t KeyedUnarchiver::fail(const QString &error)
{
    failWithError(error);
    return std::nullopt;
}

void KeyedUnarchiver::failWithError(const QString &error)
{
    if (m_error.isEmpty())
        m_error = error.isEmpty() ? QStringLiteral("the archive could not be read") : error;
}

std::optional<QVariant> KeyedUnarchiver::resolve(quint64 uid, int depth)
{
    if (hasFailed())
        return std::nullopt;
    // Null is a successful result, an invalid QVariant inside the optional; an empty optional
    // means failure. Entry 0 itself is not looked at.
    if (uid == 0) // "$null"
        return QVariant();
    // With 5 entries the valid indexes are 0 to 4, so 5 is already refused.
    if (uid >= quint64(m_objects.size()))
        return fail(QStringLiteral("the archive refers to object %1 but holds only %2").arg(uid).arg(m_objects.size()));
    // Later references get the remembered value, so two fields naming one record share a single
    // object. This comes before the depth test, so a finished entry can be used at any depth.
    if (m_state[uid] == State::Done)
        return m_resolved[uid];
    if (m_state[uid] == State::InProgress)
        return fail(QStringLiteral("object %1 of the archive refers back to itself").arg(uid));
    if (depth > MaxObjectDepth)
        return fail(QStringLiteral("the archive's objects are nested too deeply"));

    const QVariant entry = m_objects.at(qsizetype(uid));
    std::optional<QVariant> value;
    if (isScalar(entry.typeId())) {
        value = entry;
    } else if (entry.typeId() == QMetaType::QVariantMap) {
        // Must be set before decoding, which may come back to this index; the mark is what turns a
        // cycle into an error instead of endless recursion.
        m_state[uid] = State::InProgress;
        value = decodeEntry(uid, entry.toMap(), depth);
    } else {
        return fail(QStringLiteral("object %1 of the archive has an unexpected type").arg(uid));
    }
    if (!value || hasFailed())
        return std::nullopt;
    m_state[uid] = State::Done;
    m_resolved[uid] = *value;
    return value;
}

std::optional<QVariant> KeyedUnarchiver::decodeEntry(quint64 uid, const QVariantMap &entry, int depth)
{
    const auto classUid = uidOf(entry.value(QStringLiteral("$class")));
    if (!classUid || *classUid == 0 || *classUid >= quint64(m_objects.size()))
        return fail(QStringLiteral("object %1 of the archive has no valid class").arg(uid));
    // Read straight from the list, because resolve() would treat the class description as an
    // object and demand a "$class" of it.
    const QVariant classEntry = m_objects.at(qsizetype(*classUid));
    const QVariant className = classEntry.toMap().value(QStringLiteral("$classname"));
    if (classEntry.typeId() != QMetaType::QVariantMap || className.typeId() != QMetaType::QString
        || className.toString().isEmpty())
        return fail(QStringLiteral("object %1 of the archive has no valid class").arg(uid));

    // The record's own name comes first, then its superclasses without repeats. A "$classname" of
    // "Circle" with "$classes" of "Circle", "Shape", "NSObject" gives those three names in that
    // order.
    QStringList candidates {className.toString()};
    for (const QVariant &name : classEntry.toMap().value(QStringLiteral("$classes")).toList()) {
        if (name.typeId() == QMetaType::QString && !candidates.contains(name.toString()))
            candidates.append(name.toString());
    }
    for (const QString &candidate : std::as_const(candidates)) {
        bool handled = false;
        // Built-in names are tried before the registry, so a factory registered as "NSArray" is
        // never reached.
        std::optional<QVariant> value = builtIn(candidate, entry, depth, &handled);
        if (handled)
            return value;
        const Factory factory = factoryFor(candidate);
        if (!factory)
            continue;
        // The frame keeps the name from the archive even if a superclass's factory is about to
        // run, so className() still reports the record's real class.
        m_records.push_back(Record {entry, className.toString(), depth});
        KeyedObject object = factory(*this);
        m_records.pop_back();
        // After a failed read the decode methods hand out default values, so an object the factory
        // built from them is discarded.
        if (hasFailed())
            return std::nullopt;
        if (!object)
            return fail(QStringLiteral("a %1 record could not be read").arg(className.toString()));
        return keyedObjectVariant(std::move(object));
    }
    return fail(QStringLiteral("the archive holds a record of unknown class %1").arg(className.toString()));
}

std::optional<QVariantList> KeyedUnarchiver::references(const QVariantMap &entry, const QString &key, int depth)
{
    const QVariant refs = entry.value(key);
    if (refs.typeId() != QMetaType::QVariantList)
        return fail(QStringLiteral("an archived collection has no %1 list").arg(key));
    QVariantList out;
    const QVariantList list = refs.toList();
    out.reserve(list.size());
    for (const QVariant &ref : list) {
        const auto uid = uidOf(ref);
        if (!uid)
            return fail(QStringLiteral("an archived collection holds something other than a reference"));
        // A null reference gives an invalid QVariant that is still appended, so positions are
        // kept. The dictionary branch relies on this to pair keys with values.
        std::optional<QVariant> item = resolve(*uid, depth + 1);
        if (!item)
            return std::nullopt;
        out.append(std::move(*item));
    }
    return out;
}

std::optional<QVariant> KeyedUnarchiver::builtIn(const QString &className, const QVariantMap &entry, int depth,
                                                 bool *handled)
{
    *handled = true;
    // Sets come back as lists too, in stored order and without a check for duplicates.
    if (className == QLatin1String("NSArray") || className == QLatin1String("NSMutableArray")
        || className == QLatin1String("NSSet") || className == QLatin1String("NSMutableSet")) {
        std::optional<QVariantList> items = references(entry, QStringLiteral("NS.objects"), depth);
        if (!items)
            return std::nullopt;
        return QVariant(std::move(*items));
    }
    if (className == QLatin1String("NSDictionary") || className == QLatin1String("NSMutableDictionary")) {
        const std::optional<QVariantList> keys = references(entry, QStringLiteral("NS.keys"), depth);
        if (!keys)
            return std::nullopt;
        const std::optional<QVariantList> values = references(entry, QStringLiteral("NS.objects"), depth);
        if (!values)
            return std::nullopt;
        if (keys->size() != values->size())
            return fail(QStringLiteral("an archived dictionary has %1 keys for %2 values")
                            .arg(keys->size())
                            .arg(values->size()));
        QVariantMap map;
        for (qsizetype i = 0; i < keys->size(); ++i) {
            // A null key fails here as well, since it resolves to an invalid variant. If a key
            // occurs twice, the later value wins.
            if (keys->at(i).typeId() != QMetaType::QString)
                return fail(QStringLiteral("an archived dictionary has a key that is not a string"));
            map.insert(keys->at(i).toString(), values->at(i));
        }
        return QVariant(std::move(map));
    }
    if (className == QLatin1String("NSDate")) {
        const QVariant time = entry.value(QStringLiteral("NS.time"));
        bool numeric = time.typeId() == QMetaType::Double || time.typeId() == QMetaType::LongLong;
        const double seconds = time.toDouble();
        // At the limit, 1e12 seconds are 1e15 ms, well within qint64. The finite test also keeps
        // NaN out, which would pass the size comparison.
        if (!numeric || !std::isfinite(seconds) || std::abs(seconds) > MaxDateSeconds)
            return fail(QStringLiteral("an archived date has no valid time"));
        // 86400.0 becomes 86400000 ms, and adding 978307200000 gives 2001-01-02 00:00:00 UTC.
        // Rounding keeps a product just below a whole millisecond from losing one.
        return QDateTime::fromMSecsSinceEpoch(
            KeyedArchiveFormat::kReferenceDateMSecs + qint64(std::llround(seconds * 1000.0)), Qt::UTC);
    }
    // The archiver here stores bytes directly as an entry; this accepts the form wrapped in an
    // object, as the string case below does for text.
    if (className == QLatin1String("NSData") || className == QLatin1String("NSMutableData")) {
        const QVariant data = entry.value(QStringLiteral("NS.data"));
        if (data.typeId() != QMetaType::QByteArray)
            return fail(QStringLiteral("an archived data object has no bytes"));
        return data;
    }
    if (className == QLatin1String("NSString") || className == QLatin1String("NSMutableString")) {
        const QVariant text = entry.value(QStringLiteral("NS.string"));
        if (text.typeId() != QMetaType::QString)
            return fail(QStringLiteral("an archived string has no text"));
        return text;
    }
    *handled = false;
    // With handled false this is no failure: m_error is untouched and decodeEntry() goes on to the
    // registry.
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Reading the fields of the record being decoded

QString KeyedUnarchiver::className() const
{
    return m_records.empty() ? QString() : m_records.back().className;
}

bool KeyedUnarchiver::containsValueForKey(const QString &key) const
{
    // Also true for a key stored as null, which lets a factory tell null from absent; the decode
    // methods return the same default for both.
    return !m_records.empty() && m_records.back().fields.contains(KeyedArchiveFormat::escapedKey(key));
}

std::optional<QVariant> KeyedUnarchiver::field(const QString &key)
{
    if (hasFailed())
        return std::nullopt;
    if (m_records.empty())
        return fail(QStringLiteral("\"%1\" was decoded outside of a record").arg(key));
    // Copies: resolving may decode further records and grow m_records.
    const QVariant value = m_records.back().fields.value(KeyedArchiveFormat::escapedKey(key));
    const int depth = m_records.back().depth;
    // Strings, dates, collections and records are stored as references and followed here; numbers
    // and booleans may sit in the record and are returned as they are. A missing key gives an
    // invalid variant, just like null.
    if (const auto uid = uidOf(value))
        return resolve(*uid, depth + 1);
    return value;
}

void KeyedUnarchiver::wrongType(const QString &key, const QString &expected)
{
    // A value of the wrong type fails the whole archive, whereas a missing or null one merely
    // yields the caller's default.
    failWithError(QStringLiteral("the value for \"%1\" in a %2 record is not %3").arg(key, className(), expected));
}

QString KeyedUnarchiver::decodeString(const QString &key)
{
    const auto v = field(key);
    if (!v || !v->isValid())
        return {};
    if (v->typeId() == QMetaType::QString)
        return v->toString();
    wrongType(key, QStringLiteral("a string"));
    return {};
}

qint64 KeyedUnarchiver::decodeInt64(const QString &key)
{
    const auto v = field(key);
    if (!v || !v->isValid())
        return 0;
    switch (v->typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return v->toLongLong();
    case QMetaType::ULongLong:
        // 9223372036854775807 still fits; one more falls through to the type error instead of
        // wrapping to a negative number.
        if (v->toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return qint64(v->toULongLong());
        break;
    // A fraction is cut off towards zero, so 2.9 reads as 2 and -2.9 as -2. NaN, infinities and
    // values out of range are refused.
    case QMetaType::Double: {
        const double d = v->toDouble();
        // 2^63 is exactly representable; anything from there up does not fit.
        if (std::isfinite(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return qint64(d);
        break;
    }
    default:
        break;
    }
    wrongType(key, QStringLiteral("an integer"));
    return 0;
}

// Integers are accepted, though beyond 2^53 a double cannot hold each one exactly. Booleans read
// as 0 or 1.
double KeyedUnarchiver::decodeDouble(const QString &key)
{
    const auto v = field(key);
    if (!v || !v->isValid())
        return 0;
    switch (v->typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return v->toDouble();
    default:
        wrongType(key, QStringLiteral("a number"));
        return 0;
    }
}

// Numbers are accepted as well: zero is false, anything else true.
bool KeyedUnarchiver::decodeBool(const QString &key)
{
    const auto v = field(key);
    if (!v || !v->isValid())
        return false;
    switch (v->typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v->toBool();
    case QMetaType::Double:
        return v->toDouble() != 0.0;
    default:
        wrongType(key, QStringLiteral("a boolean"));
        return false;
    }
}

// Only a decoded NSDate matches; a bare number of seconds is refused.
QDateTime KeyedUnarchiver::decodeDate(const QString &key)
{
    const auto v = field(key);
    if (!v || !v->isValid())
        return {};
    if (v->typeId() == QMetaType::QDateTime)
        return v->toDateTime();
    wrongType(key, QStringLiteral("a date"));
    return {};
}

QByteArray KeyedUnarchiver::decodeData(const QString &key)
{
    const auto v = field(key);
    if (!v || !v->isValid())
        return {};
    if (v->typeId() == QMetaType::QByteArray)
        return v->toByteArray();
    wrongType(key, QStringLiteral("data"));
    return {};
}

// The returned pointer is shared with the resolved entry, so changing the object is visible
// through other references to it.
KeyedObject KeyedUnarchiver::decodeObject(const QString &key)
{
    const auto v = field(key);
    if (!v || !v->isValid())
        return nullptr;
    if (isKeyedObject(*v))
        return v->value<KeyedObject>();
    wrongType(key, QStringLiteral("a record"));
    return nullptr;
}

// Items are already decoded, but their types are not checked: the list can mix records, plain
// values and invalid variants for null.
QVariantList KeyedUnarchiver::decodeArray(const QString &key)
{
    const auto v = field(key);
    if (!v || !v->isValid())
        return {};
    if (v->typeId() == QMetaType::QVariantList)
        return v->toList();
    wrongType(key, QStringLiteral("an array"));
    return {};
}

// Entries come back ordered by key, whatever their order in the archive.
QVariantMap KeyedUnarchiver::decodeDictionary(const QString &key)
{
    const auto v = field(key);
    if (!v || !v->isValid())
        return {};
    if (v->typeId() == QMetaType::QVariantMap)
        return v->toMap();
    wrongType(key, QStringLiteral("a dictionary"));
    return {};
}

QVariant KeyedUnarchiver::decodeVariant(const QString &key)
{
    // Missing, null and failed all look the same here. A factory need not tell them apart for
    // errors, as decodeEntry() checks for failure once it returns.
    return field(key).value_or(QVariant());
}
