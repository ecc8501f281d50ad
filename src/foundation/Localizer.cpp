/*
 * Looks texts up in two hashes, one for translations and "other" forms, one for "one" forms, both
 * filled from JSON files. One table behind one mutex serves the whole process, and the first
 * lookup fills it from the system locale unless a language or file was chosen before. Each load
 * starts again from the English table and lays at most one more file over it. Lookups fall back to
 * the key itself, so a failed load still leaves text to show.
 */
#include "Localizer.h"
#include "LocalizedPlural.h"

#include "IM_Logger.h"
#include "ResourcePaths.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <mutex>

namespace {

struct Table
{
    // Guards the fields below. It is not recursive, so code holding it must not call the public
    // functions here.
    std::mutex mutex;
    // Set at the first load even if that fails, so a missing table is not searched for at every
    // lookup.
    bool initialised = false;
    QString language;
    QHash<QString, QString> strings;
    QHash<QString, QString> singulars; // the "one" forms of plural entries
};

Table &table()
{
    static Table t;
    return t;
}

bool readTable(const QString &path, QHash<QString, QString> &out, QHash<QString, QString> &singulars)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        IM_Logger::error(QStringLiteral("String table %1 cannot be read: %2").arg(path, file.errorString()));
        return false;
    }
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        IM_Logger::error(QStringLiteral("String table %1 is not a JSON object: %2").arg(path, error.errorString()));
        return false;
    }
    const QJsonObject object = doc.object();
    // Filled aside and moved out only at the end, so a file that fails to parse leaves the
    // caller's hashes untouched.
    QHash<QString, QString> strings;
    QHash<QString, QString> ones;
    strings.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString()) {
            strings.insert(it.key(), it.value().toString());
        } else if (it.value().isObject()) {
            const QJsonObject forms = it.value().toObject();
            if (forms.value(QLatin1String("other")).isString())
                strings.insert(it.key(), forms.value(QLatin1String("other")).toString());
            // Independent of "other": an entry with only "one" adds nothing to strings.
            if (forms.value(QLatin1String("one")).isString())
                ones.insert(it.key(), forms.value(QLatin1String("one")).toString());
        }
        // Any other entry is a mistake in the table; the key is shown for it.
    }
    out = std::move(strings);
    singulars = std::move(ones);
    return true;
}

bool isEnglish(const QString &language)
{
    return language.isEmpty() || language == QLatin1String("C") || language == QLatin1String("en")
        || language.startsWith(QLatin1String("en_")) || language.startsWith(QLatin1String("en-"));
}

// Caller holds the table's lock. The English table first, the language's table over it: a text the
// language's table lacks is still shown as the English table mends it.
void loadEnglishLocked(Table &t)
{
    t.strings.clear();
    t.singulars.clear();
    // Without an English table the keys themselves are shown, which is no failure.
    const QString path = resourcePath(QStringLiteral("strings/en.json"));
    if (QFileInfo::exists(path))
        readTable(path, t.strings, t.singulars);
}

bool overlayLocked(Table &t, const QString &path)
{
    QHash<QString, QString> strings, singulars;
    if (!readTable(path, strings, singulars))
        return false;
    // Translations go before singulars: each removes the English "one" form, and the second loop
    // then adds this table's own. In reverse order those would be erased.
    for (auto it = strings.cbegin(); it != strings.cend(); ++it) {
        t.strings.insert(it.key(), it.value());
        t.singulars.remove(it.key()); // the English singular is no form of this translation
    }
    for (auto it = singulars.cbegin(); it != singulars.cend(); ++it)
        t.singulars.insert(it.key(), it.value());
    return true;
}

bool applyLanguageLocked(Table &t, const QString &language)
{
    t.initialised = true;
    t.language = language;
    loadEnglishLocked(t);
    if (isEnglish(language))
        return true;
    QString name = language;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    QStringList candidates {name};
    // "pt-BR" has become "pt_BR" by now, so "pt_BR" is tried first, then "pt".
    if (const int cut = name.indexOf(QLatin1Char('_')); cut > 0)
        candidates << name.left(cut);
    for (const QString &candidate : candidates) {
        const QString path = resourcePath(QStringLiteral("strings/%1.json").arg(candidate));
        // The first file that exists decides; if it cannot be read, the shorter name is not tried.
        if (QFileInfo::exists(path))
            return overlayLocked(t, path);
    }
    return false;
}

} // namespace

QString Localizer::string(const QString &english)
{
    auto &t = table();
    std::lock_guard lock(t.mutex);
    if (!t.initialised)
        applyLanguageLocked(t, QLocale::system().name());
    const auto it = t.strings.constFind(english);
    // An empty translation counts as missing. The result is copied before the lock is released,
    // since a reload may invalidate the iterator.
    return it == t.strings.cend() || it->isEmpty() ? english : *it;
}

QString localizedPlural(const QString &english, qint64 count)
{
    QString text;
    {
        auto &t = table();
        std::lock_guard lock(t.mutex);
        if (!t.initialised)
            applyLanguageLocked(t, QLocale::system().name());
        const auto one = t.singulars.constFind(english);
        const auto other = t.strings.constFind(english);
        // A count of 1 without a "one" form falls through to the general text; 0 and -1 go there
        // directly.
        if (count == 1 && one != t.singulars.cend() && !one->isEmpty())
            text = *one;
        else
            text = other == t.strings.cend() || other->isEmpty() ? english : *other;
    }
    // Replaces every "%d": with count 3, "%d of %d" becomes "3 of 3".
    return text.replace(QLatin1String("%d"), QString::number(count));
}

bool Localizer::setLanguage(const QString &language)
{
    auto &t = table();
    std::lock_guard lock(t.mutex);
    return applyLanguageLocked(t, language);
}

QString Localizer::language()
{
    auto &t = table();
    std::lock_guard lock(t.mutex);
    if (!t.initialised)
        applyLanguageLocked(t, QLocale::system().name());
    return t.language;
}

bool Localizer::loadTable(const QString &path)
{
    auto &t = table();
    std::lock_guard lock(t.mutex);
    // Marked before loading, so that a later lookup does not replace this table with the system
    // language's.
    t.initialised = true;
    // "/tmp/pt_BR.json" gives "pt_BR"; the name stays even when the load fails.
    t.language = QFileInfo(path).completeBaseName();
    loadEnglishLocked(t);
    return overlayLocked(t, path);
}
