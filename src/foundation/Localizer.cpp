#include "Localizer.h"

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
    std::mutex mutex;
    bool initialised = false;
    QString language;
    QHash<QString, QString> strings;
};

Table &table()
{
    static Table t;
    return t;
}

bool readTable(const QString &path, QHash<QString, QString> &out)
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
    QHash<QString, QString> strings;
    strings.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A non-text entry is a mistake in the table; the English text is shown for it.
        if (it.value().isString())
            strings.insert(it.key(), it.value().toString());
    }
    out = std::move(strings);
    return true;
}

bool isEnglish(const QString &language)
{
    return language.isEmpty() || language == QLatin1String("C") || language == QLatin1String("en")
        || language.startsWith(QLatin1String("en_")) || language.startsWith(QLatin1String("en-"));
}

// Caller holds the table's lock.
bool applyLanguageLocked(Table &t, const QString &language)
{
    t.initialised = true;
    t.language = language;
    t.strings.clear();
    if (isEnglish(language))
        return true;
    QString name = language;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    QStringList candidates {name};
    if (const int cut = name.indexOf(QLatin1Char('_')); cut > 0)
        candidates << name.left(cut);
    for (const QString &candidate : candidates) {
        const QString path = resourcePath(QStringLiteral("strings/%1.json").arg(candidate));
        if (QFileInfo::exists(path))
            return readTable(path, t.strings);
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
    return it == t.strings.cend() || it->isEmpty() ? english : *it;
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
    t.initialised = true;
    t.language = QFileInfo(path).completeBaseName();
    t.strings.clear();
    return readTable(path, t.strings);
}
