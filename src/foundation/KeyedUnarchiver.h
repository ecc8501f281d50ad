#pragma once

#include "KeyedArchiver.h"

#include <QDateTime>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Reads archives in the layout KeyedArchiver writes. Records are rebuilt by the factory
// registered for their class name; NSArray, NSDictionary, NSDate, NSData and NSString are built
// in and come back as QVariantList, QVariantMap, QDateTime, QByteArray and QString.
//
// A damaged archive (a UID out of range, a reference loop, an entry of the wrong type, an
// unknown class, nesting beyond MaxObjectDepth) gives an error, never a partial result.
class KeyedUnarchiver
{
public:
    using Factory = std::function<KeyedObject(KeyedUnarchiver &coder)>;

    // Records may refer to one another only this deep.
    static constexpr int MaxObjectDepth = 256;

    // Factories are shared by every thread; register them at start-up.
    static void registerClass(const QString &className, Factory factory);
    // Registers T, built by its constructor T(KeyedUnarchiver &).
    template<class T> static void registerClass(const QString &className)
    {
        registerClass(className, [](KeyedUnarchiver &coder) { return std::make_shared<T>(coder); });
    }
    static void unregisterClass(const QString &className);

    struct Result
    {
        QVariant value; // the root: plain values, or a KeyedObject for a record
        KeyedObject root; // the root record, when the root is one
        bool ok = false;
        QString error;
        template<class T> std::shared_ptr<T> rootAs() const { return std::dynamic_pointer_cast<T>(root); }
    };
    static Result unarchive(const QByteArray &data);
    static Result unarchiveFile(const QString &path);

    // Called from a factory, about the record being decoded. A missing key gives the empty
    // value; a value of the wrong type makes the whole archive fail.
    QString className() const;
    bool containsValueForKey(const QString &key) const;
    QString decodeString(const QString &key);
    qint64 decodeInt64(const QString &key);
    double decodeDouble(const QString &key);
    bool decodeBool(const QString &key);
    QDateTime decodeDate(const QString &key);
    QByteArray decodeData(const QString &key);
    KeyedObject decodeObject(const QString &key);
    // The record at key as T; a record of another class makes the archive fail.
    template<class T> std::shared_ptr<T> decodeObjectOfClass(const QString &key)
    {
        KeyedObject object = decodeObject(key);
        auto typed = std::dynamic_pointer_cast<T>(object);
        if (object && !typed)
            failWithError(QStringLiteral("the record for key \"%1\" has an unexpected class").arg(key));
        return typed;
    }
    QVariantList decodeArray(const QString &key);
    QVariantMap decodeDictionary(const QString &key);
    QVariant decodeVariant(const QString &key);

    // Makes the whole archive fail with this message (the first failure is kept).
    void failWithError(const QString &error);
    bool hasFailed() const { return !m_error.isEmpty(); }

private:
    struct Record
    {
        QVariantMap fields;
        QString className;
        int depth = 0;
    };
    enum class State : unsigned char { Unseen, InProgress, Done };

    explicit KeyedUnarchiver(QVariantList objects);
    static Result fromPropertyList(const PlistResult &plist);
    std::optional<QVariant> resolve(quint64 uid, int depth);
    std::optional<QVariant> decodeEntry(quint64 uid, const QVariantMap &entry, int depth);
    std::optional<QVariant> builtIn(const QString &className, const QVariantMap &entry, int depth, bool *handled);
    std::optional<QVariant> field(const QString &key);
    void wrongType(const QString &key, const QString &expected);
    std::optional<QVariantList> references(const QVariantMap &entry, const QString &key, int depth);
    std::nullopt_t fail(const QString &error);

    QVariantList m_objects;
    std::vector<State> m_state;
    std::vector<QVariant> m_resolved;
    std::vector<Record> m_records; // the records being decoded, innermost last
    QString m_error;
};
