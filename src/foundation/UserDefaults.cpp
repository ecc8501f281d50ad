#include "UserDefaults.h"

#include "AppPaths.h"
#include "DamagedFileAside.h"
#include "IM_Logger.h"
#include "OwnFile.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isFloatingPoint(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool isScalar(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::Bool || isNumber(v);
}

QString doubleText(double d)
{
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// The value a text in the file reads back as. Only texts that a number or boolean is written as are
// turned back into one, so the text itself is never altered.
QVariant fromFileText(const QString &text)
{
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok && QString::number(n) == text) {
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return int(n);
        return n;
    }
    const double d = text.toDouble(&ok);
    if (ok && std::isfinite(d) && doubleText(d) == text)
        return d;
    return text;
}

// The INI file writes numbers and booleans as plain text and loses their type. Every value is kept
// in the form it reads back in, so that what a caller sees does not change when the application
// restarts, and so that comparing a new value with the stored one is meaningful.
QVariant canonicalScalar(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v;
    if (v.typeId() == QMetaType::QString)
        return fromFileText(v.toString());
    if (isFloatingPoint(v))
        return fromFileText(doubleText(v.toDouble()));
    return fromFileText(v.toString());
}

QVariant canonical(const QVariant &v)
{
    if (!v.isValid())
        return {};
    if (isScalar(v))
        return canonicalScalar(v);
    if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList) {
        // Lists of two or more are written as a list of texts; one-element lists are written exactly.
        // Either way the elements are taken through the same rule so both read back alike.
        QVariantList list = v.toList();
        for (QVariant &element : list) {
            if (isScalar(element))
                element = canonicalScalar(element);
        }
        return list;
    }
    // Dates, data, dictionaries and other types are written in Qt's binary form and read back exactly.
    return v;
}

QVariant canonicalFromFile(const QVariant &v)
{
    // The file holds "@Invalid()" only for an empty list: a removed value is never written.
    if (!v.isValid())
        return QVariantList {};
    return canonical(v);
}

bool sameStoredValue(const QVariant &a, const QVariant &b)
{
    return a.metaType() == b.metaType() && a == b;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isValid() != b.isValid())
        return false;
    return a == b;
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

QString configHome()
{
    const QString env = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return env;
    return QDir::homePath() + QStringLiteral("/.config");
}

// Far beyond any settings this application writes (pictures among them): a larger file is no settings
// file of ours, and it is left as it is.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

// Writes values as the INI file at path, replacing it in one step.
//
// QSettings writes through a buffered file and does not notice a write that falls short at the final
// flush (a full disk, a file size limit): it reports success and puts a cut-off file in place of the
// old one. So QSettings writes a temporary file beside the settings, and that file replaces them only
// once it reads back as exactly the values meant to be saved. Until then the old file stays whole.
bool writeSettingsFile(const QString &linkOrFile, const QVariantMap &values, QString *error)
{
    const auto fail = [&](const QString &why) {
        *error = why;
        return false;
    };
    // A link to anything but a regular file is not followed: its folder (/dev for /dev/zero) is no
    // place for the settings. It is set aside, and the settings are written in its place.
    if (!OwnFile::clearSpecial(linkOrFile))
        return fail(QStringLiteral("something other than a regular file is there"));
    // Settings kept elsewhere through a symbolic link stay there: the file the link names is replaced.
    const QFileInfo info(linkOrFile);
    const QString path = info.isSymLink() && info.exists() ? info.canonicalFilePath() : linkOrFile;
    // Created private to the user, a mode QSettings keeps when it replaces the file.
    QTemporaryFile reserved(path + QStringLiteral(".save-XXXXXX"));
    reserved.setAutoRemove(false);
    if (!reserved.open())
        return fail(reserved.errorString());
    const QString written = reserved.fileName();
    reserved.close();
    auto removeWritten = qScopeGuard([&] { QFile::remove(written); });
    {
        QSettings settings(written, QSettings::IniFormat);
        settings.setAtomicSyncRequired(true);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return fail(QStringLiteral("the new contents could not be written"));
    }

    // QSettings remembers the files it wrote by name: read through another name to see the disk.
    const QString check = written + QStringLiteral(".check");
    if (!QFile::link(written, check) && !QFile::copy(written, check))
        return fail(QStringLiteral("the new contents could not be read back"));
    const auto removeCheck = qScopeGuard([&] { QFile::remove(check); });
    {
        const QSettings reread(check, QSettings::IniFormat);
        const QStringList keys = reread.allKeys();
        if (reread.status() != QSettings::NoError || keys.size() != values.size())
            return fail(QStringLiteral("the new contents were cut short"));
        for (const QString &key : keys) {
            const auto expected = values.constFind(key);
            if (expected == values.cend() || !sameStoredValue(canonicalFromFile(reread.value(key)), *expected))
                return fail(QStringLiteral("the value of %1 did not read back as written").arg(key));
        }
    }

    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    removeWritten.dismiss();
    return true;
}

// The files a save of the settings makes beside them: the temporary copy it writes
// ("<name>.save-XXXXXX", and QSaveFile's own temporary name after that), the ".check" name it reads
// back through and QSettings' ".lock". A save cut short by a crash leaves them behind.
bool isLeftoverOfASave(const QString &settingsName, const QString &fileName)
{
    static const QRegularExpression tail(
        QStringLiteral("^\\.save-[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6})?(\\.check)?(\\.lock)?$"));
    return fileName.startsWith(settingsName) && tail.match(QStringView(fileName).mid(settingsName.size())).hasMatch();
}

void removeLeftoversOfSaves(const QString &path)
{
    const QFileInfo settings(path);
    const QDir folder = settings.absoluteDir();
    const QStringList names
        = folder.entryList({settings.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!isLeftoverOfASave(settings.fileName(), name))
            continue;
        if (QFile::remove(folder.filePath(name)))
            IM_Logger::info(QStringLiteral("Removed %1, left by a save of the settings that did not end")
                                .arg(folder.filePath(name)));
    }
}

// QSettings reads a value it cannot decode (a damaged "@Variant(...)") as an invalid one, as it reads
// "@Invalid()"; the file holds the latter only for an empty list. More invalid values than lines
// saying "@Invalid()" means some could not be decoded.
qsizetype invalidValueLines(const QByteArray &contents)
{
    qsizetype count = 0;
    for (const QByteArray &line : contents.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && line.mid(equals + 1).trimmed() == "@Invalid()")
            ++count;
    }
    return count;
}

// A key QSettings writes under another name: it drops a leading or trailing "/" and folds "//", so
// such a key (read from a line after a broken "[" section header) saves as a copy of another key or
// under a name it does not read back by, and every save would fail its check.
bool savesUnderItsOwnName(const QString &key)
{
    return !key.isEmpty() && !key.startsWith(QLatin1Char('/')) && !key.endsWith(QLatin1Char('/'))
        && !key.contains(QLatin1String("//"));
}

// A value the file cannot hold as it is: one decoded from a damaged "@Variant(...)" into a type that
// does not compare equal to itself (a null image), or one that cannot be written at all. QSettings
// stores such values in Qt's binary stream form, so a trip through that form tells; plain texts,
// numbers and booleans make it unchanged.
bool readsBackAsWritten(const QVariant &value)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_4_0);
        out << value;
        if (out.status() != QDataStream::Ok)
            return false;
    }
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_0);
    QVariant back;
    in >> back;
    return in.status() == QDataStream::Ok && sameStoredValue(canonical(back), value);
}

struct StandardSlot
{
    std::mutex mutex;
    std::unique_ptr<UserDefaults> instance;
    bool quitHooked = false;
};

StandardSlot &standardSlot()
{
    // The standard instance writes its values when it is destroyed at exit. The logger's and
    // QSettings' own process-wide state must outlive it, so they are set up before the slot is.
    static const bool dependenciesReady = [] {
        IM_Logger::logFolder();
        QSettings warmUp(QString(), QSettings::IniFormat);
        return true;
    }();
    Q_UNUSED(dependenciesReady);
    static StandardSlot slot;
    return slot;
}

} // namespace

struct UserDefaults::Observers
{
    struct Entry
    {
        quint64 id = 0;
        QString key;
        Observer fn;
        std::atomic<bool> alive {true};
    };

    std::mutex mutex;
    quint64 nextId = 1;
    std::vector<std::shared_ptr<Entry>> entries;

    void remove(quint64 id)
    {
        std::shared_ptr<Entry> removed;
        {
            std::lock_guard lock(mutex);
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if ((*it)->id == id) {
                    removed = *it;
                    entries.erase(it);
                    break;
                }
            }
        }
        if (removed)
            removed->alive.store(false, std::memory_order_release);
    }

    std::vector<std::shared_ptr<Entry>> forKey(const QString &key)
    {
        std::vector<std::shared_ptr<Entry>> result;
        std::lock_guard lock(mutex);
        for (const auto &entry : entries) {
            if (entry->key == key)
                result.push_back(entry);
        }
        return result;
    }
};

UserDefaults::UserDefaults(const QString &filePath)
    : m_filePath(QFileInfo(filePath).absoluteFilePath())
    , m_observers(std::make_shared<Observers>())
{
    load();
}

UserDefaults::~UserDefaults()
{
    synchronize();
}

UserDefaults &UserDefaults::standard()
{
    auto &slot = standardSlot();
    std::lock_guard lock(slot.mutex);
    if (!slot.instance)
        slot.instance = std::make_unique<UserDefaults>(standardFilePath());
    // Written when the application quits, while everything it relies on is still alive.
    if (auto *app = QCoreApplication::instance(); app && !slot.quitHooked) {
        slot.quitHooked = true;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
            auto &s = standardSlot();
            std::lock_guard lock(s.mutex);
            if (s.instance)
                s.instance->synchronize();
        });
    }
    return *slot.instance;
}

QString UserDefaults::standardFilePath()
{
    return configHome() + QStringLiteral("/Pelliqo/Vantiqa.conf");
}

void UserDefaults::installStandardForTesting(std::unique_ptr<UserDefaults> defaults)
{
    auto &slot = standardSlot();
    std::unique_ptr<UserDefaults> old;
    {
        std::lock_guard lock(slot.mutex);
        old = std::exchange(slot.instance, std::move(defaults));
    }
}

QString UserDefaults::filePath() const
{
    return m_filePath;
}

void UserDefaults::load()
{
    // Settings kept elsewhere through a link are saved beside the file the link names.
    removeLeftoversOfSaves(m_filePath);
    if (const QFileInfo link(m_filePath); link.isSymLink() && link.exists())
        removeLeftoversOfSaves(link.canonicalFilePath());
    if (!QFileInfo::exists(m_filePath))
        return;
    // Read here first, and only when it is a regular file of a sane size, before QSettings reads it
    // whole: a FIFO would stop the start for good, a link to /dev/zero has no end. Anything else but
    // a folder is set aside by the read, and the settings start from their defaults.
    QString error;
    const std::optional<QByteArray> read = OwnFile::read(m_filePath, kMaxFileSize, &error);
    if (!read && !QFileInfo::exists(m_filePath))
        return;
    if (!read) {
        // Writing over a file we cannot read would lose it: keep away from it for this run.
        IM_Logger::error(
            QStringLiteral("Settings file %1 cannot be read (%2); settings will not be saved").arg(m_filePath, error));
        m_writeBlocked = true;
        return;
    }
    const QByteArray &contents = *read;
    const bool utf8 = isValidUtf8(contents);

    QSettings settings(m_filePath, QSettings::IniFormat);
    const auto status = settings.status();
    QStringList invalidKeys;
    QStringList unsaveableKeys;
    for (const QString &key : settings.allKeys()) {
        const QVariant value = settings.value(key);
        if (!value.isValid())
            invalidKeys << key;
        const QVariant stored = canonicalFromFile(value);
        // Kept, it would fail every save from now on: it falls back to its default instead (the
        // copy below keeps what the file held).
        if (!savesUnderItsOwnName(key) || !readsBackAsWritten(stored)) {
            unsaveableKeys << key;
            continue;
        }
        m_stored.insert(key, stored);
    }
    const bool decoded = invalidKeys.size() <= invalidValueLines(contents);
    // Which of them were empty lists cannot be told: they all fall back to their defaults rather
    // than be saved as empty lists (the copy below keeps what the file held).
    if (!decoded) {
        for (const QString &key : std::as_const(invalidKeys))
            m_stored.remove(key);
    }

    if (status == QSettings::NoError && utf8 && decoded && unsaveableKeys.isEmpty())
        return;
    const QString why = !utf8       ? QStringLiteral("not UTF-8")
        : !decoded                  ? QStringLiteral("values that cannot be decoded")
        : !unsaveableKeys.isEmpty() ? QStringLiteral("keys or values that do not read back as written: %1")
                                          .arg(unsaveableKeys.join(QLatin1String(", ")))
                                    : QStringLiteral("format error");
    IM_Logger::error(QStringLiteral("Settings file %1 is damaged (%2); unreadable settings fall back to their defaults")
                         .arg(m_filePath, why));
    keepCorruptCopy();
}

// A damaged file may hold settings we could not read: it is set aside (renamed, never copied) before it
// is ever replaced, and what could be read is written again in its place.
void UserDefaults::keepCorruptCopy()
{
    if (!setDamagedFileAside(m_filePath, QStringLiteral("corrupt")).isEmpty()) {
        m_dirty = true;
        return;
    }
    IM_Logger::error(
        QStringLiteral("Could not set the damaged settings file %1 aside; settings will not be saved").arg(m_filePath));
    m_writeBlocked = true;
}

bool UserDefaults::synchronize()
{
    std::lock_guard writeLock(m_writeMutex);
    QVariantMap snapshot;
    {
        std::lock_guard lock(m_mutex);
        if (!m_dirty)
            return true;
        if (m_writeBlocked)
            return false;
        snapshot = m_stored;
        m_dirty = false;
    }

    // Settings are the user's alone: a folder made for them is private (an existing one is left as
    // it is, as it may be shared with other files).
    QString error;
    const QString folder = QFileInfo(m_filePath).absolutePath();
    const bool ok = (QFileInfo::exists(folder) || AppPaths::ensurePrivateFolder(folder, &error))
        && writeSettingsFile(m_filePath, snapshot, &error);
    std::lock_guard lock(m_mutex);
    if (!ok) {
        IM_Logger::error(QStringLiteral("Could not write the settings file %1: %2").arg(m_filePath, error));
        m_dirty = true;
        return false;
    }
    return true;
}

QVariant UserDefaults::effectiveLocked(const QString &key) const
{
    const auto stored = m_stored.constFind(key);
    if (stored != m_stored.cend())
        return *stored;
    return m_registered.value(key);
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    std::vector<Change> changes;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
            const QVariant before = effectiveLocked(it.key());
            const QVariant value = canonical(it.value());
            if (value.isValid())
                m_registered.insert(it.key(), value);
            else
                m_registered.remove(it.key());
            const QVariant after = effectiveLocked(it.key());
            if (!sameValue(before, after))
                changes.push_back({it.key(), after});
        }
    }
    notify(changes);
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return effectiveLocked(key);
}

bool UserDefaults::hasStoredValue(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return m_stored.contains(key);
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0.0;
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("yes"))
            return true;
        bool ok = false;
        const double d = text.toDouble(&ok);
        return ok && d != 0.0;
    }
    return false;
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (isFloatingPoint(v) || v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return 0;
        // Truncates like a C cast, within range.
        if (d >= 9.2e18 || d <= -9.2e18)
            return d > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    if (isNumber(v))
        return v.toLongLong();
    return 0;
}

double UserDefaults::doubleForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    if (isNumber(v) || v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? d : 0.0;
    }
    return 0.0;
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (isFloatingPoint(v))
        return doubleText(v.toDouble());
    if (isNumber(v))
        return v.toString();
    return {};
}

QByteArray UserDefaults::dataForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

QVariantList UserDefaults::arrayForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList)
        return v.toList();
    return {};
}

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantHash)
        return v.toMap();
    return {};
}

QDateTime UserDefaults::dateForKey(const QString &key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return {};
}

void UserDefaults::setObject(const QString &key, const QVariant &value)
{
    if (key.isEmpty())
        return;
    const QVariant newValue = canonical(value);
    std::vector<Change> changes;
    {
        std::lock_guard lock(m_mutex);
        const QVariant before = effectiveLocked(key);
        const auto stored = m_stored.constFind(key);
        if (!newValue.isValid()) {
            if (stored == m_stored.cend())
                return;
            m_stored.remove(key);
        } else {
            if (stored != m_stored.cend() && sameStoredValue(*stored, newValue))
                return;
            m_stored.insert(key, newValue);
        }
        m_dirty = true;
        const QVariant after = effectiveLocked(key);
        if (!sameValue(before, after))
            changes.push_back({key, after});
    }
    notify(changes);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    setObject(key, QVariant());
}

void UserDefaults::removePersistentDomain()
{
    std::vector<Change> changes;
    {
        std::lock_guard lock(m_mutex);
        if (m_stored.isEmpty())
            return;
        const QVariantMap old = std::exchange(m_stored, {});
        m_dirty = true;
        for (auto it = old.cbegin(); it != old.cend(); ++it) {
            const QVariant after = effectiveLocked(it.key());
            if (!sameValue(it.value(), after))
                changes.push_back({it.key(), after});
        }
    }
    notify(changes);
}

ObserverToken UserDefaults::observe(const QString &key, Observer fn, bool initialReport)
{
    if (!fn)
        return {};
    auto entry = std::make_shared<Observers::Entry>();
    entry->key = key;
    entry->fn = std::move(fn);
    quint64 id = 0;
    {
        std::lock_guard lock(m_observers->mutex);
        id = m_observers->nextId++;
        entry->id = id;
        m_observers->entries.push_back(entry);
    }
    ObserverToken token([weak = std::weak_ptr<Observers>(m_observers), id] {
        if (auto observers = weak.lock())
            observers->remove(id);
    });
    if (initialReport)
        entry->fn(objectForKey(key));
    return token;
}

void UserDefaults::notify(const std::vector<Change> &changes)
{
    for (const Change &change : changes) {
        for (const auto &entry : m_observers->forKey(change.key)) {
            if (entry->alive.load(std::memory_order_acquire))
                entry->fn(change.value);
        }
    }
}
