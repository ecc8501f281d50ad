/*
 * Keeps page analyses on disk as a property list whose values are themselves property lists, each
 * stored as binary data. Both read and write load the whole dictionary from the file on each call
 * and keep no copy in memory, so the file is the only shared state. The lock spans load, insert
 * and save, since two interleaved writes would otherwise lose one of the entries.
 */
#include "VideoInfosCache.h"

#include "AppPaths.h"
#include "CommonFunUI.h"
#include "IM_Logger.h"
#include "PropertyList.h"

#include <QDir>

#include <mutex>

namespace {

std::recursive_mutex &handleVideoInfos()
{
    static std::recursive_mutex lock;
    return lock;
}

QVariantMap readCacheFile()
{
    // A file that cannot be read counts as an empty cache, so the next write creates it anew with
    // just its own entry.
    const PlistResult result = PropertyList::read(VideoInfosCache::filePath());
    return result.ok ? result.value.toMap() : QVariantMap();
}

} // namespace

QString VideoInfosCache::filePath()
{
    return QDir(AppPaths::temporaryFolder()).filePath(QStringLiteral("VideoInfos.plist"));
}

bool VideoInfosCache::isEnabled()
{
    const QVariant value = CommonFunUI::mainBundleInfoForKey(QStringLiteral("IsCacheSnifferVideoInfo"));
    return !value.isValid() || value.toBool();
}

std::optional<ZQMediaSniffingResult> VideoInfosCache::read(const QString &url)
{
    if (url.isEmpty() || !isEnabled())
        return std::nullopt;
    std::lock_guard lock(handleVideoInfos());
    const QVariant entry = readCacheFile().value(url);
    if (entry.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const PlistResult archive = PropertyList::fromData(entry.toByteArray());
    if (!archive.ok)
        return std::nullopt;
    return ZQMediaSniffingResult::fromVariant(archive.value.toMap());
}

bool VideoInfosCache::write(const QString &url, const ZQMediaSniffingResult &result)
{
    if (url.isEmpty() || !isEnabled())
        return false;
    std::lock_guard lock(handleVideoInfos());
    QVariantMap cache = readCacheFile();
    // Checked under the same lock as the insert, so of two threads caching one address the first
    // wins.
    if (cache.contains(url))
        return false;
    const std::optional<QByteArray> data = PropertyList::toData(result.toVariant(), PropertyList::Format::Binary);
    if (!data)
        return false;
    cache.insert(url, *data);
    const bool ok = PropertyList::write(filePath(), cache, PropertyList::Format::Xml);
    IM_Logger::debug(QStringLiteral("saveMediaInfo:%1").arg(ok ? 1 : 0));
    return ok;
}
