/*
 * Fills in the application's starting preferences and makes sure its output folders exist.
 * initDefaultValues() gathers fallback values in one map, with a task count taken from the
 * machine's physical cores and a subtitle language that depends on whether a first-open date is
 * stored, then registers the map with UserDefaults. initDefaultProductFolder() first carries an
 * old path setting over, then hands the key and folder pairs from productFolders() to
 * checkOutputDir(), which replaces a remembered folder that can no longer be used. The two CPU
 * paths are the only state shared inside this code, and a mutex guards them.
 */
#include "DefaultValueConfiger.h"

#include "AppPaths.h"
#include "CommonFunUI.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "PlatformFunctions.h"
#include "UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <exception>
#include <mutex>

#include <unistd.h>

namespace {

const QString kBrand = QStringLiteral("Pelliqo");
const QString kProduct = QStringLiteral("Vantiqa");

const QString kMigrationFlag = QStringLiteral("ReplaceOldPreferenceWithUpdateKeyFor3X");
const QString kFirstOpenDay = QStringLiteral("FirstOpenDay");
const QString kSubtitleDefaultLanguage = QStringLiteral("SubtitleDefaultLanguage");

// Replacement locations for the CPU description. An empty path makes initDefaultValues() use the
// system location instead.
struct Topology
{
    std::mutex mutex;
    QString sysCpuFolder;
    QString cpuInfo;
};

Topology &topology()
{
    // A function-local static is built on first use, and C++ guarantees that happens once even
    // when threads race for it.
    static Topology t;
    return t;
}

QString readTrimmed(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The kernel ends these small values with a newline, which has to go before they become parts
    // of a key. An unreadable file also gives an empty string, and physicalCoreCount() relies on
    // that to skip processors.
    return QString::fromLatin1(file.read(64)).trimmed();
}

// "%1/%2 %3/<sub>" with the base folder, the brand word and the product words.
QString productFolder(const QString &base, const QString &sub)
{
    // The three-argument arg() substitutes in a single pass, so a base folder whose own name
    // contains "%2" is left intact. With base "/home/u/Videos" and sub "Edited" the result is
    // "/home/u/Videos/<brand> <product>/Edited"; an empty sub gives the product folder itself.
    QString path = QStringLiteral("%1/%2 %3").arg(base, kBrand, kProduct);
    if (!sub.isEmpty())
        path += QLatin1Char('/') + sub;
    return path;
}

// The migration has run unless the flag is missing or a number (a boolean) that is off.
bool migrationPending(const QVariant &flag)
{
    if (!flag.isValid())
        return true;
    // The type decides before the value does: a stored false or 0 is still pending, while a string
    // counts as done whatever it says.
    switch (flag.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return !flag.toBool();
    default:
        return false;
    }
}

// The user's preferred languages, most preferred first: the stored "AppleLanguages" list when there
// is one, else the system's.
QStringList preferredLanguages(const UserDefaults &defaults)
{
    QStringList languages;
    for (const QVariant &entry : defaults.arrayForKey(QStringLiteral("AppleLanguages"))) {
        // Entries that are empty or have no string form are dropped, so a list made only of those
        // falls through to the system's languages as well.
        if (!entry.toString().isEmpty())
            languages.append(entry.toString());
    }
    if (languages.isEmpty())
        languages = QLocale::system().uiLanguages();
    return languages;
}

} // namespace

std::optional<int> DefaultValueConfiger::physicalCoreCount(const QString &sysCpuFolder, const QString &cpuInfo)
{
    // One core per distinct (package, die, core) among the processors the kernel describes.
    QSet<QString> cores;
    const QDir cpus(sysCpuFolder);
    // The digits are required because the same folder also holds entries such as "cpufreq" and
    // "cpuidle", which are not processors.
    static const QRegularExpression cpuName(QStringLiteral("^cpu[0-9]+$"));
    for (const QString &name : cpus.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!cpuName.match(name).hasMatch())
            continue;
        const QString base = cpus.filePath(name) + QStringLiteral("/topology/");
        const QString core = readTrimmed(base + QStringLiteral("core_id"));
        if (core.isEmpty())
            continue; // an offline processor has no topology
        // Hardware threads of one core produce the same key and collapse in the set: four
        // processors with core_id 0, 0, 1, 1 in package 0, die 0 give "0/0/0" and "0/0/1", so 2
        // cores. A missing die_id only leaves its part empty, as in "0//1".
        cores.insert(readTrimmed(base + QStringLiteral("physical_package_id")) + QLatin1Char('/')
                     + readTrimmed(base + QStringLiteral("die_id")) + QLatin1Char('/') + core);
    }
    // The text file is consulted only when the folder gave no core at all; the two sources use
    // different key shapes and must not be mixed in one set.
    if (!cores.isEmpty())
        return int(cores.size());

    QFile file(cpuInfo);
    if (file.open(QIODevice::ReadOnly)) {
        QString package;
        // Files under /proc report a size of zero, so the text is read in one go instead of
        // looping on atEnd().
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray &raw : lines) {
            const QString line = QString::fromLatin1(raw);
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon < 0) {
                package.clear(); // a blank line ends one processor's block
                continue;
            }
            const QString name = line.left(colon).trimmed();
            const QString value = line.mid(colon + 1).trimmed();
            // The package has to be remembered until the "core id" line of the same block arrives.
            // Core 0 of two packages then gives "0/0" and "1/0", counted as two cores.
            if (name == QLatin1String("physical id"))
                package = value;
            else if (name == QLatin1String("core id"))
                cores.insert(package + QLatin1Char('/') + value);
        }
    }
    if (!cores.isEmpty())
        return int(cores.size());
    // Neither source named a core; initDefaultValues() then settles for one task.
    return std::nullopt;
}

// Takes effect at the next initDefaultValues() call. physicalCoreCount() itself looks only at its
// arguments, and empty strings bring the system locations back.
void DefaultValueConfiger::setCpuTopologyForTesting(const QString &sysCpuFolder, const QString &cpuInfo)
{
    std::lock_guard lock(topology().mutex);
    topology().sysCpuFolder = sysCpuFolder;
    topology().cpuInfo = cpuInfo;
}

// The paths are worked out again on each call from the current movies and pictures folders. The
// first member of a pair is the preference key under which the chosen folder is remembered.
QList<std::pair<QString, QString>> DefaultValueConfiger::productFolders()
{
    const QString movies = AppPaths::moviesFolder();
    return {
        {QStringLiteral("convertedPath"), productFolder(movies, QStringLiteral("Converted"))},
        {QStringLiteral("editedPath"), productFolder(movies, QStringLiteral("Edited"))},
        {QStringLiteral("kVideoCompressOutputPathKey"), productFolder(movies, QStringLiteral("Compressed"))},
        {QStringLiteral("SnapFolderPath"), productFolder(AppPaths::picturesFolder(), QString())},
        {QStringLiteral("BurnVideoExporterCustomizePath"), productFolder(movies, QStringLiteral("Burned"))},
        {QStringLiteral("DownloadDirectoryPath"), productFolder(movies, QStringLiteral("Downloaded"))},
    };
}

void DefaultValueConfiger::initDefaultValues()
{
    UserDefaults &defaults = UserDefaults::standard();

    // Earlier versions wiped every stored setting here to start over. Nothing of that kind is left to
    // replace, and the user's settings are never thrown away: the flag is only recorded.
    if (migrationPending(defaults.objectForKey(kMigrationFlag))) {
        IM_Logger::info(QStringLiteral("Preferences of an earlier version kept as they are"));
        defaults.setValue(kMigrationFlag, true);
    }

    QString sysCpuFolder, cpuInfo;
    {
        // The paths are copied out so that the lock is not held while the processor files are
        // read.
        std::lock_guard lock(topology().mutex);
        sysCpuFolder = topology().sysCpuFolder;
        cpuInfo = topology().cpuInfo;
    }
    const std::optional<int> cores
        = physicalCoreCount(sysCpuFolder.isEmpty() ? QStringLiteral("/sys/devices/system/cpu") : sysCpuFolder,
                            cpuInfo.isEmpty() ? QStringLiteral("/proc/cpuinfo") : cpuInfo);

    // Everything is collected here and registered in one call further down, so later steps can
    // still add or replace entries. ConvertTaskNumber follows the core count: 8 physical cores
    // give 8, an unknown count gives 1.
    QVariantMap registration {
        {QStringLiteral("GeneralAlertSound"), true},
        {QStringLiteral("GeneralCheckForUpdata"), 3},
        {QStringLiteral("GeneralSilentPlayMode"), false},
        {QStringLiteral("ConvertSameAsSource"), false},
        {QStringLiteral("ConvertEditedSameAsSource"), false},
        {QStringLiteral("ConvertAddFilesToiTunes"), false},
        {QStringLiteral("ConvertOpenChapterOfDvd"), true},
        {QStringLiteral("ConvertKeepMediaMetadata"), false},
        {QStringLiteral("ConvertRemoveSrcFileItem"), false},
        {QStringLiteral("ConvertExportContent"), 1},
        {QStringLiteral("ConvertTaskNumber"), cores.value_or(1)},
        {QStringLiteral("MegerConvertOneMode"), 0},
        {QStringLiteral("SpeedUpConvert"), 0},
        {QStringLiteral("ShowLoadDVDPreferencesWindow"), true},
        {QStringLiteral("TrimMergeCheckBtnState"), 1},
    };

    // A stored first-open date marks a later launch, where the subtitle language follows the
    // user's first preferred language.
    if (defaults.hasStoredValue(kFirstOpenDay)) {
        const QStringList languages = preferredLanguages(defaults);
        if (!languages.isEmpty())
            registration.insert(kSubtitleDefaultLanguage, languages.first());
    } else {
        // Written only after the test above, since storing the date is what turns the next call
        // into a later launch. A subtitle language already stored at this point keeps its key out
        // of the map.
        defaults.setValue(kFirstOpenDay, QDateTime::currentDateTimeUtc());
        if (!defaults.hasStoredValue(kSubtitleDefaultLanguage))
            registration.insert(kSubtitleDefaultLanguage, Localizer::string(QStringLiteral("en")));
    }
    registration.insert(QStringLiteral("SubtitleDefaultEncoding"), -1);
    // Must come before registerDefaults(), because it adds the download entries to this same map.
    adaptToDownloadDefaultValue(registration);
    defaults.registerDefaults(registration);

    if (isOSOfLion())
        defaults.setValue(QStringLiteral("AppleShowScrollBars"), QStringLiteral("Always"));
    defaults.synchronize();
}

// Inserting replaces an entry the caller's map already has under the same key.
void DefaultValueConfiger::adaptToDownloadDefaultValue(QVariantMap &defaults)
{
    defaults.insert(QStringLiteral("DesiredVideoResolution"), Localizer::string(QStringLiteral("720P")));
    defaults.insert(QStringLiteral("DefaultSubtitleLanguageCode"), CommonFunUI::localLanguage());
    defaults.insert(QStringLiteral("YouTubeAutoDownloadMode"), false);
    defaults.insert(QStringLiteral("AutoDownloadYouTubeCaptions"), true);
    defaults.insert(QStringLiteral("AutoDownloadMergeSubtitle"), true);
    defaults.insert(QStringLiteral("isAutoResumeTask"), true);
    defaults.insert(QStringLiteral("AutoDownloadSpeedup"), false);
    // Has to stay the same folder that productFolders() pairs with this key, or the registered
    // default and the folder created on disk would differ.
    defaults.insert(QStringLiteral("DownloadDirectoryPath"),
                    productFolder(AppPaths::moviesFolder(), QStringLiteral("Downloaded")));
    defaults.insert(QStringLiteral("MaximumDownloadingTaskCount"), 4);
}

// The old setting is handled before the loop so that a path moved to "convertedPath" goes through
// the same checks as the others. A standard exception is logged and ends the work there, leaving
// the remaining folders untouched, but does not reach the caller.
void DefaultValueConfiger::initDefaultProductFolder()
{
    try {
        UserDefaults &defaults = UserDefaults::standard();
        const QString oldKey = QStringLiteral("SelectedPathKey");
        const QString old = defaults.stringForKey(oldKey);
        if (!old.isEmpty()) {
            if (old == QLatin1String("SameAsSourceID")) {
                defaults.setValue(QStringLiteral("ConvertSameAsSource"), 1);
            } else if (CommonFunUI::setDir(old, QStringLiteral("convertedPath"))) {
                // The old key goes only once setDir() has reported success; otherwise it stays and
                // the next call tries again.
                defaults.removeObjectForKey(oldKey);
            }
        }
        for (const auto &[key, path] : productFolders())
            checkOutputDir(key, path);
        defaults.synchronize();
    } catch (const std::exception &error) {
        IM_Logger::error(QStringLiteral("初始化创建产品目录失败:%1").arg(QString::fromLocal8Bit(error.what())));
    }
}

void checkOutputDir(const QString &key, const QString &defaultPath)
{
    // The default folder is created even when the user's own choice turns out to be usable.
    // mkpath() also creates missing parents, such as the product folder above "Converted".
    if (!QFileInfo(defaultPath).isDir())
        QDir().mkpath(defaultPath);

    const QString remembered = CommonFunUI::dirForPreferencesKey(key);
    if (remembered.isEmpty()) {
        CommonFunUI::setDir(defaultPath, key);
        IM_Logger::info(QStringLiteral("Cache miss for key:%1,use default").arg(key));
        return;
    }
    const QFileInfo folder(remembered);
    // isDir() follows symbolic links, so a link to a folder is accepted, while a plain file or a
    // folder on an unmounted drive falls back to the default.
    if (!folder.isDir()) {
        CommonFunUI::setDir(defaultPath, key);
        IM_Logger::info(QStringLiteral("Cache path:%1 not found,use default").arg(remembered));
        return;
    }
    // A folder the user may not write into (or enter) cannot take new files.
    if (::access(QFile::encodeName(remembered).constData(), W_OK | X_OK) != 0) {
        // access() also refuses W_OK on a read-only file system, so a folder there ends up here
        // even if its permission bits allow writing.
        CommonFunUI::setDir(defaultPath, key);
        IM_Logger::info(QStringLiteral("Cache path:%1 not writeable,use default").arg(remembered));
    }
}
