#pragma once

#include "ObserverToken.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The application's settings: values stored in an INI file, over registered defaults that live only
// in memory.
//
// A key's value is the stored one when there is one, else the registered default, else nothing
// (an invalid QVariant). Values are kept in memory and written to the file by synchronize() and when
// the object is destroyed; each write replaces the file in one step, and only with a file that reads
// back whole, so a failed write (a full disk, say) leaves the old file as it was. The file and a
// folder made for it are private to the user.
//
// The file keeps numbers and booleans as text, so a value is stored in the form it reads back in:
// integers and booleans as such, decimals as double, lists as QVariantList, and a text that reads
// exactly as a number or as "true"/"false" becomes that number or boolean (stringForKey still gives
// the same text). Dates, data and dictionaries are kept exactly.
//
// A file that cannot be parsed is set aside, renamed to "<file>.corrupt-<date>-<time>" (never copied),
// before anything is written in its place; what could be read is kept and the rest reads as the defaults.
//
// All members are safe from any thread. Observers are called on the thread that made the change,
// outside the internal lock, so they may read and write settings themselves.
class UserDefaults
{
public:
    using Observer = std::function<void(const QVariant &newValue)>;

    explicit UserDefaults(const QString &filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    // The application's settings, in $XDG_CONFIG_HOME/Pelliqo/Vantiqa.conf.
    static UserDefaults &standard();
    static QString standardFilePath();
    // Replaces the instance standard() returns (the old one is synchronised and destroyed).
    static void installStandardForTesting(std::unique_ptr<UserDefaults> defaults);

    QString filePath() const;

    // Adds to (or replaces entries of) the registered defaults. They are never written to the file.
    void registerDefaults(const QVariantMap &defaults);

    QVariant objectForKey(const QString &key) const;
    QVariant value(const QString &key) const { return objectForKey(key); }
    // False when absent; numbers are true when not zero, texts when "true"/"yes" or a non-zero number.
    bool boolForKey(const QString &key) const;
    // 0 when absent or not a number.
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    // Texts, and numbers as text; a null string otherwise.
    QString stringForKey(const QString &key) const;
    // Empty unless the value is of that kind.
    QByteArray dataForKey(const QString &key) const;
    QVariantList arrayForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;
    QDateTime dateForKey(const QString &key) const;

    // Stores a value; an invalid QVariant removes the stored one.
    void setObject(const QString &key, const QVariant &value);
    void setValue(const QString &key, const QVariant &value) { setObject(key, value); }
    void removeObjectForKey(const QString &key);
    // Removes every stored value (registered defaults stay).
    void removePersistentDomain();
    // True when the key has a stored value (a registered default does not count).
    bool hasStoredValue(const QString &key) const;

    // Writes the stored values to the file when they changed since the last write. False (and logged)
    // when the file could not be written; the old file is untouched, the values stay in memory and
    // the next call tries again.
    bool synchronize();

    // Calls fn with the key's new value each time that value actually changes: setting the same value
    // again is no change; removing a stored value reports the registered default it reveals. With
    // initialReport, fn is also called once at once with the current value.
    [[nodiscard]] ObserverToken observe(const QString &key, Observer fn, bool initialReport = false);

private:
    struct Observers;
    struct Change
    {
        QString key;
        QVariant value;
    };

    void load();
    void keepCorruptCopy();
    QVariant effectiveLocked(const QString &key) const;
    void notify(const std::vector<Change> &changes);

    const QString m_filePath;
    mutable std::mutex m_mutex; // guards the maps and flags below
    QVariantMap m_registered;
    QVariantMap m_stored;
    bool m_dirty = false;
    bool m_writeBlocked = false; // writing could lose data we could not read or copy
    std::mutex m_writeMutex; // one write of the file at a time
    std::shared_ptr<Observers> m_observers;
};
