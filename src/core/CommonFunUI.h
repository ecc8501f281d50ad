#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <optional>

// App-wide conveniences: scratch folders, remembered folders, file-manager requests, unique names,
// file listing, a few number texts and questions about the application. Stateless apart from the
// user defaults; any thread unless noted.
class CommonFunUI
{
public:
    // --- Folders ----------------------------------------------------------------------------------
    // A new private scratch folder "<temporary folder>/<uuid>/" (with the final slash). A creation
    // failure is logged and the path returned all the same.
    static QString temporaryPath();
    // A new UUID in its canonical upper-case text form.
    static QString uuid();
    // As MakeSureFolderExist.
    static bool createDir(const QString &path);
    // True when nothing is at path; otherwise removes it (a folder with its contents; a link, not its
    // target) and says whether that worked.
    static bool deleteFile(const QString &path);

    // --- Remembered folders ----------------------------------------------------------------------
    // Whether the environment names a sandbox container ("APP_SANDBOX_CONTAINER_ID"). Folders are
    // remembered as plain paths either way: there is no security-scoped access to keep here.
    static bool sandboxEnabled();
    // Stores the folder path under key in the user defaults and writes them at once. False (nothing
    // stored) for an empty path.
    static bool setDir(const QString &path, const QString &key);
    // The folder path stored under key; a null string when none is stored or the value is not text.
    static QString dirForPreferencesKey(const QString &key);

    // --- File manager (these return at once) --------------------------------------------------------
    // Shows the file selected in its folder.
    static void showFileInFinder(const QString &path);
    // Shows the files selected (local file URLs; others are ignored).
    static void showFileInFinders(const QList<QUrl> &urls);
    // Opens the folder itself.
    static void showDirectoryInFinder(const QString &path);

    // --- Unique names -------------------------------------------------------------------------------
    // path when nothing is there; else "<folder>/<base> <n>.<ext>" (no dot without an extension) for
    // the first free n of 1..99999; a null string when all are taken.
    static QString filePathWithExistFile(const QString &path);
    // "<folder>/<name>.<suffix>" when free, else "<folder>/<name> <n>.<suffix>" with the first free n
    // from 1. Without a suffix there is no dot. A null string when name or folder is empty.
    static QString getNoExistsFileName(const QString &name, const QString &folder, const QString &suffix);

    // --- Listing files by type ----------------------------------------------------------------------
    // The files under folder whose extension (any case) is one of types. Each folder's entries,
    // hidden ones included, are visited in reverse name order; a sub-folder's files are inserted in
    // place. Links to folders are not entered. Empty when folder is not a folder or types is empty.
    static QStringList getFilesFromDirectory(const QString &folder, const QStringList &types);
    // The same over a list of items (QUrl or path text): missing items are skipped, files are taken
    // when their extension matches, and folders are listed as above, which sets *hasDir (never
    // resets it).
    static QStringList getFilesFromArrayURL(const QVariantList &items, const QStringList &types, bool *hasDir);

    // --- Number texts -------------------------------------------------------------------------------
    // The count with the grouping separators of the user's locale.
    static QString formatYoutobeViews(qint64 count);
    // "PT1H2M3S" as "01:02:03", "PT2M3S" as "02:03"; other texts unchanged.
    static QString formatYoutobeDuration(const QString &text);
    // The text between the first left marker and the first right marker after it; none when a marker
    // is missing or empty, or the text equals either marker.
    static std::optional<QString> fetchStr(const QString &text, const QString &left, const QString &right);
    // An audio bit rate (bits per second) from a file's size and duration.
    static int calcBitrate(qint64 bytes, double duration);
    // A random value with four decimals in [low, high); low when the range is narrower than 0.0001.
    static float randomFloatBetween(float low, float high);

    // --- The application ----------------------------------------------------------------------------
    // The localised Info.plist value when the localised dictionary has the key, else the plain one.
    static QVariant mainBundleInfoForKey(const QString &key);
    static QVariant bundleForKey(const QString &key);
    static QString bundleDisplayName();
    // The language of the interface in lower case ("en", "fr", "ja"): the interface language when
    // the resources translate into it, else "en".
    static QString localLanguage();
    static QString samsungToSamSung(const QString &deviceName);
    // "iPhone7,2" → "iPhone 6"; an unknown identifier comes back unchanged.
    static QString deviceNameWithKey(const QString &identifier);

    // Opens a web address (escaped first where needed) with the desktop's handler. False for an
    // empty text or one that does not make an address.
    static bool openURL(const QString &text);
    // Opens the address stored in Info.plist under key.
    static bool openMainBundleURLForKey(const QString &key);
};
