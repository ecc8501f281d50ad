/*
 * Puts together folder paths from the base folders of AppPaths, and lets a path stored in the user
 * defaults replace the built-in choice for GIF export and import.
 */
#include "AppPathConfiger.h"

#include "AppPaths.h"
#include "UserDefaults.h"

#include <QDir>

namespace {
const QString exportKey = QStringLiteral("KGifPhotoExportDirectoryURL");
const QString importKey = QStringLiteral("KGifPhotoImportDirectoryURL");
} // namespace

QString AppPathConfiger::defaultKPXSupportPath()
{
    return AppPaths::supportFolder();
}

QString AppPathConfiger::defaultArtworkDirectory()
{
    return AppPaths::temporaryFolder() + QStringLiteral("/Album Artwork");
}

QString AppPathConfiger::defaultPhotoSavePath()
{
    return AppPaths::picturesFolder() + QStringLiteral("/Vantiqa");
}

// A stored path is returned as it is, without a check that it exists; only the built-in folder is
// created. mkpath() makes missing parents too and does no harm when the folder is there.
QString AppPathConfiger::gifPhotoExportPath()
{
    const QString stored = UserDefaults::standard().stringForKey(exportKey);
    if (!stored.isEmpty())
        return stored;
    const QString path = AppPaths::picturesFolder() + QStringLiteral("/Vantiqa Photos/GIFS");
    QDir().mkpath(path);
    return path;
}

QString AppPathConfiger::gifPhotoImportPath()
{
    const QString stored = UserDefaults::standard().stringForKey(importKey);
    if (!stored.isEmpty())
        return stored;
    return AppPaths::picturesFolder();
}

// Storing an empty path brings the built-in folder back, because the getter treats empty as not
// set.
void AppPathConfiger::setGifPhotoExportPath(const QString &path)
{
    UserDefaults::standard().setValue(exportKey, path);
}

void AppPathConfiger::setGifPhotoImportPath(const QString &path)
{
    UserDefaults::standard().setValue(importKey, path);
}
