#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// What the Preferences window edits, apart from its widgets: the value each control shows, read from
// the settings, the user's edits, the Reset buttons, and OK, which writes the edits and tells the
// pages to re-read their settings.
//
// Values are addressed by their settings key. A control that cannot show the stored value (a task
// count above 8, an unknown quality) shows nothing, or a fallback, and OK leaves that stored value as
// it is unless the user chose something in the control: the window never overwrites what it could not
// show. A key is written on OK only when the user edited it (or a Reset did) and its value differs
// from the current setting, so untouched keys keep following their registered defaults. The one
// exception repairs a value that makes no sense: a stored "MaximumDownloadingTaskCount" below 1 shows
// as 4 and is stored as 4.
//
// Main thread only.
class PreferenceWndModel
{
public:
    static inline const QString kPreferencesUpdateNotification
        = QStringLiteral("Noticication-Named-Preferences-Update");

    // General.
    static inline const QString kAlertSound = QStringLiteral("GeneralAlertSound");
    static inline const QString kCheckForUpdate = QStringLiteral("GeneralCheckForUpdata");
    static inline const QString kSubtitleEncoding = QStringLiteral("SubtitleDefaultEncoding");
    // Convert.
    static inline const QString kSameAsSource = QStringLiteral("ConvertSameAsSource");
    static inline const QString kChapterMarkers = QStringLiteral("ConvertOpenChapterOfDvd");
    static inline const QString kKeepMetadata = QStringLiteral("ConvertKeepMediaMetadata");
    static inline const QString kRemoveSource = QStringLiteral("ConvertRemoveSrcFileItem");
    static inline const QString kExportContent = QStringLiteral("ConvertExportContent");
    static inline const QString kTaskNumber = QStringLiteral("ConvertTaskNumber");
    // Download.
    static inline const QString kDownloadTasks = QStringLiteral("MaximumDownloadingTaskCount");
    static inline const QString kOneClick = QStringLiteral("YouTubeAutoDownloadMode");
    static inline const QString kDownloadFormat = QStringLiteral("DesiredDownloadFormat");
    static inline const QString kQuality = QStringLiteral("DesiredVideoResolution");
    static inline const QString kLanguage = QStringLiteral("DefaultSubtitleLanguageCode");
    static inline const QString kPlaylistCaptions = QStringLiteral("AutoDownloadYouTubeCaptions");
    static inline const QString kAutoResume = QStringLiteral("isAutoResumeTask");
    static inline const QString kMergeSubtitle = QStringLiteral("AutoDownloadMergeSubtitle");
    // Location (remembered folders).
    static inline const QString kConvertedFolder = QStringLiteral("convertedPath");
    static inline const QString kRecordedFolder = QStringLiteral("recordPath");
    static inline const QString kBurnedFolder = QStringLiteral("BurnVideoExporterCustomizePath");
    static inline const QString kDownloadedFolder = QStringLiteral("DownloadDirectoryPath");

    // allowDownload: the Download tab and folder are offered (the server switch is OFF).
    // physicalCores: what the Convert tab's Reset chooses for the task count.
    PreferenceWndModel(bool allowDownload, int physicalCores);

    bool allowDownload() const { return m_allowDownload; }
    // Burning is not offered by this application.
    static bool allowBurn() { return false; }

    // Every key the window edits.
    static QStringList keys();

    // Reloads every value from the settings and forgets the edits and a Reset Warnings request.
    void load();
    // What the key's control shows: a bool, an int or a text by key; invalid when no item of the
    // control shows the stored value.
    QVariant value(const QString &key) const { return m_values.value(key); }
    // The user set the key's control. Unknown keys are ignored.
    void setValue(const QString &key, const QVariant &value);
    bool isEdited(const QString &key) const { return m_edited.contains(key); }

    // The download type changed: the quality list follows it, showing the stored quality when it is
    // one of the new titles, else the first.
    void setDownloadFormat(const QString &title);
    // The titles of the download types ("Video", "Audio") and of the qualities of the shown type.
    static QStringList downloadFormatTitles();
    QStringList qualityTitles() const;
    // The subtitle languages offered, as codes, and the title of one.
    static QStringList languageCodes();
    static QString languageTitle(const QString &code);
    // The folder a Location row shows when nothing usable is remembered.
    static QString defaultFolder(const QString &key);
    // Whether the user may create files in the folder (a chosen output folder must be).
    static bool isWritableFolder(const QString &path);

    // "Reset Warnings": asks again every question the user turned off, on OK.
    void requestResetWarnings() { m_resetWarnings = true; }
    bool resetWarningsRequested() const { return m_resetWarnings; }
    // The Reset button on the Convert and Download tabs: the tab's values go back to their defaults.
    void resetConvert();
    void resetDownload();

    // OK: runs a requested Reset Warnings, writes the edited values, writes the settings file, posts
    // "Noticication-Named-Preferences-Update" once (object: sender) and reloads. Returns the keys
    // written.
    QStringList ok(const void *sender);
    // Cancel or closing the window: the edits are dropped.
    void cancel() { load(); }

private:
    static QStringList qualityTitlesFor(const QString &format);
    void edit(const QString &key, const QVariant &value);
    void loadQuality();
    void resetWarnings();
    QStringList store();

    bool m_allowDownload;
    int m_physicalCores;
    QVariantMap m_values;
    QSet<QString> m_edited;
    bool m_repairDownloadTasks = false;
    bool m_resetWarnings = false;
};
