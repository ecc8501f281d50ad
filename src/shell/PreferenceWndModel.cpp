/*
 * Holds an editable copy of the preferences between the stored settings and the window. load()
 * fills the copy and replaces missing or unusable settings with something that can be shown; edits
 * and the two page resets change the copy and mark their keys. store() then writes marked keys
 * whose value really differs, so a fallback that was merely shown is not saved, apart from the
 * repaired number of download tasks. ok() ties this together: write, synchronize, notify, load
 * again. The kind of a key governs how it is compared and written, and the download format decides
 * which qualities exist.
 */
#include "PreferenceWndModel.h"

#include "AppPaths.h"
#include "CommonFunUI.h"
#include "Localizer.h"
#include "NotificationCenter.h"
#include "UserDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <unistd.h>

namespace {

using Model = PreferenceWndModel;

// How a key's value is kept in the settings.
enum class Kind { Bool, IntBool, Int, Text, Folder };

// Loading, comparing and writing all depend on this answer. A key in none of the sets is treated
// as text, so a new number or switch has to be added to its set here.
Kind kindOf(const QString &key)
{
    static const QSet<QString> bools
        = {Model::kAlertSound,   Model::kSameAsSource,     Model::kChapterMarkers, Model::kKeepMetadata,
           Model::kRemoveSource, Model::kPlaylistCaptions, Model::kMergeSubtitle};
    static const QSet<QString> intBools = {Model::kOneClick, Model::kAutoResume};
    static const QSet<QString> ints = {Model::kCheckForUpdate, Model::kSubtitleEncoding, Model::kExportContent,
                                       Model::kTaskNumber, Model::kDownloadTasks};
    static const QSet<QString> folders
        = {Model::kConvertedFolder, Model::kRecordedFolder, Model::kBurnedFolder, Model::kDownloadedFolder};
    if (bools.contains(key))
        return Kind::Bool;
    if (intBools.contains(key))
        return Kind::IntBool;
    if (ints.contains(key))
        return Kind::Int;
    if (folders.contains(key))
        return Kind::Folder;
    return Kind::Text;
}

// A stored integer, when the key holds a number at all.
std::optional<qint64> storedInt(const QString &key)
{
    const QVariant value = UserDefaults::standard().objectForKey(key);
    bool ok = false;
    // A stored text counts as a number when it converts as a whole: "3" gives 3, while "abc" or a
    // missing key gives no number.
    const qint64 number = value.toLongLong(&ok);
    if (!value.isValid() || !ok)
        return std::nullopt;
    return number;
}

// The value in range, else invalid (no item shows it).
QVariant inRange(const std::optional<qint64> &number, qint64 low, qint64 high)
{
    if (number && *number >= low && *number <= high)
        return int(*number);
    return {};
}

QString folderShown(const QString &key)
{
    // A remembered folder that no longer exists, on an unplugged disk for example, is shown as the
    // default one. The key is not marked as edited, so the remembered path stays stored and shows
    // again once the folder is back.
    const QString remembered = AppPaths::expandTilde(CommonFunUI::dirForPreferencesKey(key));
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    return Model::defaultFolder(key);
}

// The current setting in the form the window writes it, to tell whether writing would change it.
QVariant current(const QString &key)
{
    UserDefaults &defaults = UserDefaults::standard();
    switch (kindOf(key)) {
    case Kind::Bool:
    case Kind::IntBool:
        return defaults.boolForKey(key);
    case Kind::Int: {
        // With no number stored the result is invalid, which differs from any valid choice, so the
        // user's first choice gets written.
        const auto number = storedInt(key);
        return number ? QVariant(int(*number)) : QVariant();
    }
    case Kind::Folder:
        // The remembered path is compared, not the fallback folderShown() may have put in its
        // place; choosing that fallback therefore still counts as a change.
        return AppPaths::expandTilde(CommonFunUI::dirForPreferencesKey(key));
    case Kind::Text:
        return defaults.stringForKey(key);
    }
    return {};
}

bool sameValue(const QString &key, const QVariant &a, const QVariant &b)
{
    // Validity is compared first because an invalid variant converts to false, 0 or an empty text
    // and would pass for a real setting of that value.
    if (a.isValid() != b.isValid())
        return false;
    switch (kindOf(key)) {
    case Kind::Bool:
    case Kind::IntBool:
        return a.toBool() == b.toBool();
    case Kind::Int:
        return a.toLongLong() == b.toLongLong();
    case Kind::Text:
    case Kind::Folder:
        return a.toString() == b.toString();
    }
    return false;
}

} // namespace

PreferenceWndModel::PreferenceWndModel(bool allowDownload, int physicalCores)
    : m_allowDownload(allowDownload)
    , m_physicalCores(physicalCores)
{
    load();
}

QStringList PreferenceWndModel::keys()
{
    return {kAlertSound,     kCheckForUpdate, kSubtitleEncoding, kSameAsSource,  kChapterMarkers, kKeepMetadata,
            kRemoveSource,   kExportContent,  kTaskNumber,       kDownloadTasks, kOneClick,       kDownloadFormat,
            kQuality,        kLanguage,       kPlaylistCaptions, kAutoResume,    kMergeSubtitle,  kConvertedFolder,
            kRecordedFolder, kBurnedFolder,   kDownloadedFolder};
}

void PreferenceWndModel::load()
{
    UserDefaults &defaults = UserDefaults::standard();
    // Loading discards edits that were not stored, along with the request to reset the warnings.
    m_values.clear();
    m_edited.clear();
    m_resetWarnings = false;

    for (const QString &key : keys()) {
        if (kindOf(key) == Kind::Bool)
            m_values.insert(key, defaults.boolForKey(key));
        else if (kindOf(key) == Kind::Folder)
            m_values.insert(key, folderShown(key));
    }
    // Both are on when never set.
    for (const QString &key : {kOneClick, kAutoResume}) {
        const QVariant stored = defaults.objectForKey(key);
        // With nothing stored, the comparison itself is the fallback: true for kAutoResume and
        // false for kOneClick.
        m_values.insert(key, stored.isValid() ? defaults.boolForKey(key) : key == kAutoResume);
    }

    // A number outside the range becomes an invalid value, which store() skips, so the stored one
    // survives until the user picks an item.
    m_values.insert(kCheckForUpdate, inRange(storedInt(kCheckForUpdate), 1, 4));
    m_values.insert(kSubtitleEncoding, int(storedInt(kSubtitleEncoding).value_or(-1)));
    m_values.insert(kExportContent, inRange(storedInt(kExportContent), 0, 1));
    m_values.insert(kTaskNumber, inRange(storedInt(kTaskNumber), 1, 8));

    // No download at all at a time is no setting a user chose: it shows, and is stored, as 4.
    const std::optional<qint64> downloads = storedInt(kDownloadTasks);
    // A missing number, 0 or a negative one is repaired: it shows as 4 and store() writes it
    // without an edit. A stored 12 is not repaired; it is out of range, so no item shows it and it
    // stays stored.
    m_repairDownloadTasks = !downloads || *downloads < 1;
    m_values.insert(kDownloadTasks, m_repairDownloadTasks ? QVariant(4) : inRange(downloads, 1, 8));

    const QString format = defaults.stringForKey(kDownloadFormat);
    m_values.insert(kDownloadFormat,
                    downloadFormatTitles().contains(format) ? format : downloadFormatTitles().constFirst());
    // Has to follow the download format, whose value in m_values selects the list of qualities.
    loadQuality();

    const QString language = defaults.stringForKey(kLanguage);
    m_values.insert(kLanguage, languageCodes().contains(language) ? language : QStringLiteral("en"));
}

void PreferenceWndModel::loadQuality()
{
    const QStringList titles = qualityTitles();
    // Reads the stored quality, not the one being edited. After a change of format the choice is
    // thus the stored quality if the new list has it, else the list's first entry.
    const QString stored = UserDefaults::standard().stringForKey(kQuality);
    m_values.insert(kQuality, titles.contains(stored) ? stored : titles.constFirst());
}

void PreferenceWndModel::setValue(const QString &key, const QVariant &value)
{
    if (!keys().contains(key))
        return;
    // The format takes its own path because changing it also changes the quality.
    if (key == kDownloadFormat) {
        setDownloadFormat(value.toString());
        return;
    }
    edit(key, value);
}

void PreferenceWndModel::edit(const QString &key, const QVariant &value)
{
    m_values.insert(key, value);
    m_edited.insert(key);
}

void PreferenceWndModel::setDownloadFormat(const QString &title)
{
    if (!downloadFormatTitles().contains(title))
        return;
    edit(kDownloadFormat, title);
    loadQuality();
    // loadQuality() sets the value without marking it. Unmarked, the new format would be stored
    // beside a quality from the other list, such as "1080P" with audio, where "320Kbps" is the one
    // choice.
    m_edited.insert(kQuality);
}

QStringList PreferenceWndModel::downloadFormatTitles()
{
    return {Localizer::string(QStringLiteral("Video")), Localizer::string(QStringLiteral("Audio"))};
}

QStringList PreferenceWndModel::qualityTitlesFor(const QString &format)
{
    const bool audio = format == downloadFormatTitles().at(1);
    // The first entry is the fallback quality, which is why 720 stands ahead of the larger sizes.
    // Any format other than the audio title gets the video list.
    const QString list = audio ? QStringLiteral("320") : QStringLiteral("720,2160,1440,1080,480,360,240");
    QStringList titles;
    for (const QString &entry : list.split(QLatin1Char(',')))
        titles << (audio ? QStringLiteral("%1Kbps") : QStringLiteral("%1P")).arg(entry);
    return titles;
}

QStringList PreferenceWndModel::qualityTitles() const
{
    return qualityTitlesFor(m_values.value(kDownloadFormat).toString());
}

QStringList PreferenceWndModel::languageCodes()
{
    return QStringLiteral("en,de,es-419,es,fr,it,ja,nl,pt").split(QLatin1Char(','));
}

QString PreferenceWndModel::languageTitle(const QString &code)
{
    const QLocale locale(code);
    // QLocale gives the language's English name, which serves as the key for the translated title.
    QString title = Localizer::string(QLocale::languageToString(locale.language()));
    // "es" and "es-419" are both Spanish: the region tells them apart.
    if (code.contains(QLatin1Char('-')))
        title += QStringLiteral(" (%1)").arg(Localizer::string(QLocale::territoryToString(locale.territory())));
    return title;
}

QString PreferenceWndModel::defaultFolder(const QString &key)
{
    QString sub;
    if (key == kDownloadedFolder)
        sub = QStringLiteral("Downloaded");
    else if (key == kRecordedFolder)
        sub = QStringLiteral("Recorded");
    else if (key == kConvertedFolder)
        sub = QStringLiteral("Converted");
    else if (key == kBurnedFolder)
        sub = QStringLiteral("Burned");
    else
        return {};
    // Builds the path and nothing more; the folder need not exist. A key that is not one of the
    // four folders has already returned an empty text.
    return QStringLiteral("%1/Pelliqo Vantiqa/%2").arg(AppPaths::moviesFolder(), sub);
}

bool PreferenceWndModel::isWritableFolder(const QString &path)
{
    // Creating a file in a folder takes search permission (X_OK) as well as write permission, so
    // both are asked for.
    return !path.isEmpty() && QFileInfo(path).isDir()
        && ::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0;
}

void PreferenceWndModel::resetConvert()
{
    edit(kChapterMarkers, true);
    edit(kKeepMetadata, false);
    edit(kRemoveSource, false);
    edit(kExportContent, 1);
    // More cores than the list offers: the choice stays as it is.
    if (m_physicalCores >= 1 && m_physicalCores <= 8)
        edit(kTaskNumber, m_physicalCores);
}

void PreferenceWndModel::resetDownload()
{
    edit(kDownloadTasks, 4);
    edit(kOneClick, false);
    // The format goes before the quality: setDownloadFormat() brings back the stored quality, say
    // "1080P", and the edit after it replaces that with "720P". In the other order the reset would
    // be lost.
    setDownloadFormat(downloadFormatTitles().constFirst());
    edit(kQuality, QStringLiteral("720P"));
    edit(kPlaylistCaptions, true);
    edit(kAutoResume, true);
    edit(kMergeSubtitle, true);
}

void PreferenceWndModel::resetWarnings()
{
    UserDefaults &defaults = UserDefaults::standard();
    // These keys are not part of keys(), so they are written straight to the settings instead of
    // passing through the edited values and store().
    for (const char *key : {"isShowquitWhentaskRunning", "AlertWhenDeleteDownloading", "AlertWhenDeleteAllDownloading",
                            "ShowLoadDVDPreferencesWindow"})
        defaults.setValue(QString::fromLatin1(key), true);
    defaults.synchronize();
}

QStringList PreferenceWndModel::store()
{
    UserDefaults &defaults = UserDefaults::standard();
    QStringList written;
    for (const QString &key : keys()) {
        // The repaired number of tasks is written even though the user did not touch it; the
        // remaining conditions still apply to it.
        const bool repair = key == kDownloadTasks && m_repairDownloadTasks;
        const QVariant value = m_values.value(key);
        if ((!m_edited.contains(key) && !repair) || !value.isValid() || sameValue(key, value, current(key)))
            continue;
        switch (kindOf(key)) {
        case Kind::Bool:
            defaults.setValue(key, value.toBool());
            break;
        case Kind::IntBool:
            defaults.setValue(key, value.toBool() ? 1 : 0);
            break;
        case Kind::Int: {
            int number = value.toInt();
            // Anything but the items' values is stored as "other".
            if ((key == kCheckForUpdate && (number < 1 || number > 4))
                || (key == kExportContent && number != 0 && number != 1))
                number = -1;
            defaults.setValue(key, number);
            break;
        }
        case Kind::Text:
            defaults.setValue(key, value.toString());
            break;
        case Kind::Folder:
            // When the folder is not accepted, continue moves on to the next key, so this one is
            // missing from the returned list.
            if (!CommonFunUI::setDir(value.toString(), key))
                continue;
            break;
        }
        written << key;
    }
    return written;
}

QStringList PreferenceWndModel::ok(const void *sender)
{
    if (m_resetWarnings)
        resetWarnings();
    // Settings are written and synchronized before the notification goes out, so an observer that
    // reads them in response finds the new values.
    const QStringList written = store();
    UserDefaults::standard().synchronize();
    NotificationCenter::defaultCenter().post(kPreferencesUpdateNotification, sender);
    // Starting afresh clears the edit marks, so a second ok() does not write the same edits again,
    // and a folder that was refused goes back to what the settings hold.
    load();
    return written;
}
