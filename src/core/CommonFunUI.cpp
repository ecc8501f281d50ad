/*
 * Offers independent helpers for files and folders, for showing and opening things on the desktop,
 * for texts and numbers, and for values from the application's Info.plist. They keep no state of
 * their own between calls apart from a table of device names built once. The functions that look
 * for a free name or delete something share itemExists(), so a dangling link counts as present,
 * and the file searches share collectFiles() and its extension test.
 */
#include "CommonFunUI.h"

#include "AppPaths.h"
#include "FileFunctions.h"
#include "FileOperations.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "PlatformFunctions.h"
#include "URL.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>

namespace {

// Something is at path, a dangling link included (writing there would follow the link).
bool itemExists(const QString &path)
{
    // exists() follows a link and is false when the target is gone, while isSymLink() looks at the
    // link itself.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The extension of the last path component, and the path without it. A leading dot starts a
// hidden name, not an extension.
struct SplitPath
{
    QString folder;
    QString base;
    QString extension;
};

SplitPath splitPath(const QString &path)
{
    const QFileInfo info(path);
    SplitPath split {info.path(), info.fileName(), QString()};
    // Only the last dot counts: "/a/b.tar.gz" gives "/a", "b.tar" and "gz". In "/a/.profile" the
    // dot is at 0, so the whole name is the base and the extension is empty.
    const qsizetype dot = split.base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        split.extension = split.base.mid(dot + 1);
        split.base.truncate(dot);
    }
    return split;
}

// The types are written without a dot and in any case. A file without an extension matches
// nothing, even if the list holds an empty string.
bool extensionMatches(const QString &fileName, const QStringList &types)
{
    const QString extension = splitPath(fileName).extension.toLower();
    if (extension.isEmpty())
        return false;
    return std::any_of(types.cbegin(), types.cend(), [&](const QString &t) { return t.toLower() == extension; });
}

// Appends the matching files under folder; entries in reverse name order, links to folders skipped.
void collectFiles(const QString &folder, const QStringList &types, QStringList &out)
{
    const QDir dir(folder);
    const QFileInfoList entries
        = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // A folder's files go in at the folder's own place in the order: for a.mp3, a folder b and
    // c.mp3 the result is c.mp3, the files of b, then a.mp3.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->isDir()) {
            // A link may point back to a folder above it, and following it could recurse without
            // end. Links to files are still collected.
            if (!it->isSymLink())
                collectFiles(it->filePath(), types, out);
        } else if (extensionMatches(it->fileName(), types)) {
            out.append(it->filePath());
        }
    }
}

} // namespace

// Each call makes a new folder, since the name is a fresh UUID, and the path ends with a slash. A
// failure is only logged and the path is returned all the same, so a caller can't tell from the
// result that the folder is there.
QString CommonFunUI::temporaryPath()
{
    const QString path = AppPaths::temporaryFolder() + QLatin1Char('/') + uuid() + QLatin1Char('/');
    QString error;
    if (!AppPaths::ensurePrivateFolder(path, &error))
        IM_Logger::error(QStringLiteral("%1:%2").arg(QStringLiteral("CommonFunUI::temporaryPath"), error));
    return path;
}

QString CommonFunUI::uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool CommonFunUI::createDir(const QString &path)
{
    return MakeSureFolderExist(path);
}

// Nothing to delete counts as success, so false means that something is left behind.
bool CommonFunUI::deleteFile(const QString &path)
{
    if (path.isEmpty() || !itemExists(path))
        return true;
    const QFileInfo info(path);
    // A link to a folder is removed as a file. removeRecursively() on it would work on the
    // contents of the folder it points to.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool CommonFunUI::sandboxEnabled()
{
    return !qEnvironmentVariable("APP_SANDBOX_CONTAINER_ID").isEmpty();
}

// An empty path is refused and leaves the earlier value in place. The defaults are synchronized at
// once instead of at some later time.
bool CommonFunUI::setDir(const QString &path, const QString &key)
{
    if (path.isEmpty())
        return false;
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setValue(key, path);
    defaults.synchronize();
    return true;
}

// A value that is not a string counts as not set and gives a null string.
QString CommonFunUI::dirForPreferencesKey(const QString &key)
{
    const QVariant value = UserDefaults::standard().objectForKey(key);
    if (value.typeId() != QMetaType::QString)
        return {};
    return value.toString();
}

void CommonFunUI::showFileInFinder(const QString &path)
{
    if (!path.isEmpty())
        FileOperations::revealInFileManager({path});
}

// URLs that are not local files are dropped, and the rest are passed on in one call. Nothing
// happens when none remain.
void CommonFunUI::showFileInFinders(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    if (!paths.isEmpty())
        FileOperations::revealInFileManager(paths);
}

// Opens the folder itself, unlike showFileInFinder(), which asks the file manager to reveal an
// item.
void CommonFunUI::showDirectoryInFinder(const QString &path)
{
    if (!path.isEmpty())
        FileOperations::openUrl(QUrl::fromLocalFile(path));
}

// A free path comes back unchanged. If "/a/clip.mp4" is taken, "/a/clip 1.mp4" is tried, then
// "/a/clip 2.mp4" and so on. After 99999 tries the result is empty, which callers have to expect.
// Nothing is created, so the name is not reserved.
QString CommonFunUI::filePathWithExistFile(const QString &path)
{
    if (!itemExists(path))
        return path;
    const SplitPath split = splitPath(path);
    const QString suffix = split.extension.isEmpty() ? QString() : QLatin1Char('.') + split.extension;
    for (int n = 1; n <= 99999; ++n) {
        const QString candidate = QStringLiteral("%1/%2 %3%4").arg(split.folder, split.base).arg(n).arg(suffix);
        if (!itemExists(candidate))
            return candidate;
    }
    return {};
}

// The suffix is given without its dot, and the number goes before it: "Clip" with "mp3" becomes
// "Clip.mp3", then "Clip 1.mp3". Dots inside the name are kept, so "v1.2" leads to "v1.2 1.mp3".
// There is no upper limit on the number. An empty name or folder gives an empty result.
QString CommonFunUI::getNoExistsFileName(const QString &name, const QString &folder, const QString &suffix)
{
    if (name.isEmpty() || folder.isEmpty())
        return {};
    const QString dot = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    const QDir dir(folder);
    QString candidate = dir.filePath(name + dot);
    for (qint64 n = 1; itemExists(candidate); ++n)
        candidate = dir.filePath(QStringLiteral("%1 %2%3").arg(name).arg(n).arg(dot));
    return candidate;
}

QStringList CommonFunUI::getFilesFromDirectory(const QString &folder, const QStringList &types)
{
    QStringList files;
    if (types.isEmpty() || !FolderExist(folder))
        return files;
    collectFiles(folder, types, files);
    return files;
}

// Items may be URLs or plain path strings; a URL that is not a local file turns into an empty path
// and is skipped, as is a path that does not exist. A link to a folder is followed when it is an
// item itself, though not when it is found inside a folder. A file reached through two items is
// listed twice.
QStringList CommonFunUI::getFilesFromArrayURL(const QVariantList &items, const QStringList &types, bool *hasDir)
{
    QStringList files;
    for (const QVariant &item : items) {
        const QString path = item.typeId() == QMetaType::QUrl ? item.toUrl().toLocalFile() : item.toString();
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        if (QFileInfo(path).isDir()) {
            // Only ever set to true, so the caller has to start it at false. This happens even
            // when types is empty and nothing is collected.
            if (hasDir)
                *hasDir = true;
            if (!types.isEmpty())
                collectFiles(path, types, files);
        } else if (extensionMatches(path, types)) {
            files.append(path);
        }
    }
    return files;
}

// Uses the system's digit grouping: 1234567 reads "1,234,567" in US English.
QString CommonFunUI::formatYoutobeViews(qint64 count)
{
    return QLocale::system().toString(count);
}

// Returns what lies between the first left and the next right after it. "PT4M13S" with "PT" and
// "M" gives "4". No match gives nullopt, while two markers side by side give an empty string, so
// callers can tell the two apart.
std::optional<QString> CommonFunUI::fetchStr(const QString &text, const QString &left, const QString &right)
{
    if (text.isNull() || left.isEmpty() || right.isEmpty() || text == left || text == right)
        return std::nullopt;
    const qsizetype from = text.indexOf(left);
    if (from < 0)
        return std::nullopt;
    const qsizetype begin = from + left.size();
    // The search starts behind the left marker, so a right marker that comes earlier in the text
    // is ignored.
    const qsizetype to = text.indexOf(right, begin);
    if (to < 0)
        return std::nullopt;
    return text.mid(begin, to - begin);
}

// "PT1H2M3S" gives the parts 1, 2 and 3 and so "01:02:03". "PT4M13S" has no hours and gives
// "04:13". Text that fits none of the forms is returned unchanged.
QString CommonFunUI::formatYoutobeDuration(const QString &text)
{
    const std::optional<QString> hours = fetchStr(text, QStringLiteral("PT"), QStringLiteral("H"));
    std::optional<QString> minutes = fetchStr(text, QStringLiteral("H"), QStringLiteral("M"));
    // Without hours there is no "H" to start from, so the minutes are looked for right after "PT".
    if (!minutes)
        minutes = fetchStr(text, QStringLiteral("PT"), QStringLiteral("M"));
    const std::optional<QString> seconds = fetchStr(text, QStringLiteral("M"), QStringLiteral("S"));
    // Pads to two digits, 7 to "07". It dereferences the part, so it may be called only once that
    // part is known to be there.
    const auto two = [](const std::optional<QString> &part) {
        return QStringLiteral("%1").arg(part->toInt(), 2, 10, QLatin1Char('0'));
    };
    if (hours && minutes && seconds)
        return two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(seconds);
    if (minutes && seconds)
        return two(minutes) + QLatin1Char(':') + two(seconds);
    if (seconds)
        return QStringLiteral("00:") + two(seconds);
    return text;
}

// Works from the bytes per unit of duration and picks a fixed value for the lower ranges: 9000000
// bytes over 200 give 45000, which is below 50000, so the answer is 320000. A zero duration
// returns before the division.
int CommonFunUI::calcBitrate(qint64 bytes, double duration)
{
    if (duration == 0)
        return 128000;
    const float rate = float(double(bytes) / duration);
    if (rate < 32000)
        return 128000;
    if (rate < 40000)
        return 256000;
    if (rate < 50000)
        return 320000;
    return int(rate * 12800 / 16703);
}

// Works in steps of one ten-thousandth, with high left out: from 0.5 to 1.5 the bounds are 5000
// and 15000, and results run from 0.5 to 1.4999. An empty or reversed range returns low cut to
// four decimals, which also keeps the modulo below from dividing by zero.
float CommonFunUI::randomFloatBetween(float low, float high)
{
    const qint64 lo = qint64(low * 10000);
    const qint64 hi = qint64(high * 10000);
    if (hi <= lo)
        return float(lo) / 10000.0f;
    const quint64 span = quint64(hi - lo);
    return float(lo + qint64(QRandomGenerator::global()->generate() % span)) / 10000.0f;
}

// A localized value wins, and the plain Info.plist is asked only when there is none.
QVariant CommonFunUI::mainBundleInfoForKey(const QString &key)
{
    const QVariant localized = ValueForKeyInLocalizedInfoDictionary(key);
    if (localized.isValid())
        return localized;
    return ValueForKeyInInfoPlist(key);
}

QVariant CommonFunUI::bundleForKey(const QString &key)
{
    return mainBundleInfoForKey(key);
}

// Reads the plain Info.plist directly, so a localized display name is not used here.
QString CommonFunUI::bundleDisplayName()
{
    return ValueForKeyInInfoPlist(QStringLiteral("CFBundleDisplayName")).toString();
}

// Gives the code of the language that has a string table. "pt-BR" is looked up as "pt_BR.json" and
// then returned as "pt-br"; failing that, "pt.json" gives "pt", and with neither file the answer
// is "en".
QString CommonFunUI::localLanguage()
{
    // The interface shows English unless a table exists for the chosen language.
    QString language = Localizer::language();
    language.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString code = language.section(QLatin1Char('_'), 0, 0).toLower();
    // The C locale, an empty language and every form of English, such as "en_GB", end here without
    // a look at the files.
    if (code.isEmpty() || code == QLatin1String("c") || code == QLatin1String("en"))
        return QStringLiteral("en");
    const QString strings = AppPaths::resourcesFolder() + QStringLiteral("/strings/");
    if (QFileInfo::exists(strings + language + QStringLiteral(".json")))
        return language.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (QFileInfo::exists(strings + code + QStringLiteral(".json")))
        return code;
    return QStringLiteral("en");
}

// Only the all lower-case spelling is changed, wherever it occurs; "SAMSUNG" stays as it is.
QString CommonFunUI::samsungToSamSung(const QString &deviceName)
{
    QString name = deviceName;
    return name.replace(QLatin1String("samsung"), QLatin1String("Samsung"), Qt::CaseSensitive);
}

QString CommonFunUI::deviceNameWithKey(const QString &identifier)
{
    // Built on the first call and then shared; the language guarantees that this happens once even
    // with several threads.
    static const QHash<QString, QString> names = [] {
        static const char *const table[][2] = {
            {"iPhone1,1", "iPhone 1G"},
            {"iPhone1,2", "iPhone 3G"},
            {"iPhone2,1", "iPhone 3GS"},
            {"iPhone3,1", "iPhone 4"},
            {"iPhone3,2", "iPhone 4 Verizon"},
            {"iPhone3,3", "iPhone 4 CDMA"},
            {"iPhone4,1", "iPhone 4S"},
            {"iPhone5,1", "iPhone 5"},
            {"iPhone5,2", "iPhone 5"},
            {"iPhone5,3", "iPhone 5C (GSM)"},
            {"iPhone5,4", "iPhone 5C"},
            {"iPhone6,1", "iPhone 5S (GSM)"},
            {"iPhone6,2", "iPhone 5S"},
            {"iPhone7,1", "iPhone 6 Plus"},
            {"iPhone7,2", "iPhone 6"},
            {"iPhone8,2", "iPhone 6S Plus"},
            {"iPhone8,1", "iPhone 6S"},
            {"iPhone8,4", "iPhone SE"},
            {"iPhone9,1", "iPhone 7"},
            {"iPhone9,2", "iPhone 7 Plus"},
            {"iPod1,1", "iPod Touch 1G"},
            {"iPod2,1", "iPod Touch 2G"},
            {"iPod3,1", "iPod Touch 3G"},
            {"iPod4,1", "iPod Touch 4G"},
            {"iPod5,1", "iPod Touch 5G"},
            {"iPad1,1", "iPad"},
            {"iPad2,1", "iPad 2 (WiFi)"},
            {"iPad2,2", "iPad 2 (GSM)"},
            {"iPad2,3", "iPad 2 (CDMA)"},
            {"iPad2,5", "iPad mini (WiFi)"},
            {"iPad2,6", "iPad mini (GSM)"},
            {"iPad2,7", "iPad mini"},
            {"iPad3,1", "iPad 3 (WiFi)"},
            {"iPad3,2", "iPad 3 (CDMA)"},
            {"iPad3,3", "iPad 3"},
            {"iPad3,4", "iPad 4 (WiFi)"},
            {"iPad3,5", "iPad 4 (GSM)"},
            {"iPad3,6", "iPad 4"},
            {"iPad4,4", "iPad mini 2 (WiFi)"},
            {"iPad4,5", "iPad mini 2 (Cellular)"},
            {"iPad4,8", "iPad mini 3 (Cellular)"},
            {"iPad4,1", "iPad Air (WiFi)"},
            {"iPad4,2", "iPad Air (Celluar)"},
            {"iPad5,3", "iPad Air 2 (WiFi)"},
        };
        QHash<QString, QString> map;
        for (const auto &row : table)
            map.insert(QLatin1String(row[0]), QLatin1String(row[1]));
        return map;
    }();
    // An identifier missing from the table is returned itself, so the caller always has something
    // to show.
    return names.value(identifier, identifier);
}

bool CommonFunUI::openURL(const QString &text)
{
    if (text.isEmpty()) {
        IM_Logger::debug(QStringLiteral("openURL urlStr is nil."));
        return false;
    }
    // Strict mode makes a malformed address invalid instead of repairing it. The scheme is tested
    // as well, because a bare path can be a valid relative URL.
    const QUrl url(URL::UTF8URL(text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        IM_Logger::debug(QStringLiteral("openURL create URL %1 failed.").arg(text));
        return false;
    }
    return FileOperations::openUrl(url);
}

// The address is read from the Info.plist under key. A missing entry is logged with its key and
// gives false; otherwise the result is that of openURL().
bool CommonFunUI::openMainBundleURLForKey(const QString &key)
{
    const QString address = ValueForKeyInInfoPlist(key).toString();
    if (address.isEmpty()) {
        IM_Logger::debug(QStringLiteral("openMainBundleURLForKey %1 falied.").arg(key));
        return false;
    }
    return openURL(address);
}
