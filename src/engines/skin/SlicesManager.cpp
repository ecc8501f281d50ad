/*
 * Keeps skin sheets, each an XML description with an atlas image beside it, and hands out slices
 * cut from the atlas. addConfigFile parses a description and files it under its base name; sheets
 * must be added before they can be preloaded or queried. The atlas is decoded at the first
 * sliceNamed call that needs it, or earlier through GlobalQueue by preloadDefaultAtlases, and the
 * slices cut from it are cached per sheet. One mutex guards the file list and the sheets,
 * including the atlas and cache that const lookups fill in.
 */
#include "SlicesManager.h"

#include "GlobalQueue.h"
#include "IM_Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

std::unique_ptr<SlicesManager> &instance()
{
    static std::unique_ptr<SlicesManager> manager = std::make_unique<SlicesManager>();
    return manager;
}

} // namespace

SlicesManager &SlicesManager::defaultManager()
{
    return *instance();
}

// Destroys the previous manager, so references obtained from defaultManager before this call
// dangle.
void SlicesManager::resetDefaultManagerForTesting()
{
    instance() = std::make_unique<SlicesManager>();
}

// Works on its arguments alone and so needs no lock. Each failure fills *error, which must not be
// null.
std::optional<SlicesManager::Sheet> SlicesManager::readSheet(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    QXmlStreamReader xml(&file);
    Sheet sheet;
    sheet.file = path;
    bool sawSheet = false;
    if (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("sheet")) {
            *error = QStringLiteral("the root element is not <sheet>");
            return std::nullopt;
        }
        sawSheet = true;
        const auto attrs = xml.attributes();
        const QString image = attrs.value(QLatin1String("image")).toString();
        if (image.isEmpty() || image.contains(QLatin1Char('/'))) {
            *error = QStringLiteral("the sheet names no atlas image beside it");
            return std::nullopt;
        }
        sheet.atlasPath = QFileInfo(path).dir().filePath(image);
        bool ok = true;
        sheet.scale
            = attrs.hasAttribute(QLatin1String("scale")) ? attrs.value(QLatin1String("scale")).toDouble(&ok) : 1;
        if (!ok || sheet.scale <= 0 || sheet.scale > 8) {
            *error = QStringLiteral("bad scale");
            return std::nullopt;
        }
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("slice")) {
                // Skips the unknown element with its children, so that the loop goes on with the
                // next sibling.
                xml.skipCurrentElement();
                continue;
            }
            const auto a = xml.attributes();
            SliceInfo info;
            info.name = a.value(QLatin1String("name")).toString();
            auto num = [&](const char *key, bool *good) {
                bool k = true;
                // A missing attribute counts as 0; an unreadable or negative one clears the flag,
                // which is checked once after all eight values.
                const double v = a.hasAttribute(QLatin1String(key)) ? a.value(QLatin1String(key)).toDouble(&k) : 0;
                if (!k || v < 0)
                    *good = false;
                return v;
            };
            bool good = !info.name.isEmpty();
            info.rect = QRectF(num("x", &good), num("y", &good), num("width", &good), num("height", &good));
            info.caps = {num("left", &good), num("top", &good), num("right", &good), num("bottom", &good)};
            // Presence decides, not value: a slice stating just left="0" has caps, all of them 0,
            // and does not get the default ones.
            info.hasCaps = a.hasAttribute(QLatin1String("left")) || a.hasAttribute(QLatin1String("top"))
                || a.hasAttribute(QLatin1String("right")) || a.hasAttribute(QLatin1String("bottom"));
            if (!good || info.rect.isEmpty()) {
                *error = QStringLiteral("bad slice \"%1\" at line %2").arg(info.name).arg(xml.lineNumber());
                return std::nullopt;
            }
            // A repeated name keeps its first place in the order while the later definition
            // replaces the earlier one.
            if (!sheet.slices.contains(info.name))
                sheet.order.append(info.name);
            sheet.slices.insert(info.name, info);
            // Moves past the slice's end tag; otherwise the next readNextStartElement would stop
            // there and end the loop after one slice.
            xml.skipCurrentElement();
        }
    }
    // Malformed XML ends the loop just as the closing tag does, so it shows only here.
    if (xml.hasError()) {
        *error = xml.errorString();
        return std::nullopt;
    }
    if (!sawSheet) {
        *error = QStringLiteral("empty file");
        return std::nullopt;
    }
    return sheet;
}

bool SlicesManager::addConfigFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString canonical = QFileInfo(path).absoluteFilePath();
    {
        std::lock_guard lock(mutex_);
        if (files_.contains(canonical))
            return true;
    }
    QString error;
    // Parsed without the lock, so that drawing threads need not wait for the disk. Another thread
    // may add the same file meanwhile, hence the second check below.
    auto sheet = readSheet(canonical, &error);
    if (!sheet) {
        IM_Logger::error(QStringLiteral("SlicesManager::addConfigFile %1: %2").arg(canonical, error));
        return false;
    }
    const QString name = QFileInfo(canonical).completeBaseName();
    std::lock_guard lock(mutex_);
    if (files_.contains(canonical))
        return true;
    // Sheets of the same base name from different directories share one key: the newer replaces
    // the older, whose path leaves files_ so that the list matches the sheets.
    if (auto old = sheets_.constFind(name); old != sheets_.constEnd())
        files_.removeAll(old->file);
    files_.append(canonical);
    sheets_.insert(name, std::move(*sheet));
    return true;
}

void SlicesManager::removeAllConfigs()
{
    std::lock_guard lock(mutex_);
    files_.clear();
    sheets_.clear();
}

QStringList SlicesManager::configFiles() const
{
    std::lock_guard lock(mutex_);
    return files_;
}

QImage SlicesManager::readAtlas(const QString &path)
{
    QImage atlas;
    if (!atlas.load(path)) {
        IM_Logger::error(QStringLiteral("SlicesManager: cannot read the atlas %1").arg(path));
        return {};
    }
    // Converted once here, to a format QPainter draws quickly; the slices copied from the atlas
    // inherit it.
    return atlas.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void SlicesManager::preloadDefaultAtlases(const QStringList &sheetNames)
{
    SlicesManager &manager = defaultManager();
    std::lock_guard lock(manager.mutex_);
    // Sheets that name the same atlas share one decode through its shared future.
    QHash<QString, std::shared_future<QImage>> byPath;
    for (const QString &name : sheetNames) {
        const auto sheet = manager.sheets_.find(name);
        if (sheet == manager.sheets_.end() || sheet->atlasTried || sheet->preloaded.valid())
            continue;
        if (!byPath.contains(sheet->atlasPath)) {
            // The decode owns its task: a manager replaced meanwhile (tests) only drops its future.
            auto task
                = std::make_shared<std::packaged_task<QImage()>>([path = sheet->atlasPath] { return readAtlas(path); });
            std::shared_future<QImage> future = task->get_future().share();
            // When the queue refuses the task, the sheet gets no future and sliceNamed reads the
            // atlas itself.
            if (!GlobalQueue::async([task] { (*task)(); }))
                continue;
            byPath.insert(sheet->atlasPath, future);
        }
        sheet->preloaded = byPath.value(sheet->atlasPath);
    }
}

bool SlicesManager::isAtlasLoaded(const QString &sheetName) const
{
    std::lock_guard lock(mutex_);
    const auto sheet = sheets_.constFind(sheetName);
    if (sheet == sheets_.constEnd())
        return false;
    // A zero wait only polls. A finished decode counts even if it gave no image.
    return !sheet->atlas.isNull()
        || (sheet->preloaded.valid()
            && sheet->preloaded.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
}

QImage SlicesManager::sliceNamed(const QString &sliceName, const QString &sheetName) const
{
    std::lock_guard lock(mutex_);
    const auto sheet = sheets_.constFind(sheetName);
    if (sheet == sheets_.constEnd())
        return {};
    const auto info = sheet->slices.constFind(sliceName);
    if (info == sheet->slices.constEnd())
        return {};
    if (const auto hit = sheet->cache.constFind(sliceName); hit != sheet->cache.constEnd())
        return *hit;
    if (!sheet->atlasTried) {
        // Set before the attempt, so an unreadable atlas is not read again at every draw.
        sheet->atlasTried = true;
        if (sheet->preloaded.valid()) {
            try {
                // Waits for a decode still running, with the lock held, so other lookups wait too.
                // If it brings no image, the atlas is read directly below.
                sheet->atlas = sheet->preloaded.get();
            } catch (const std::future_error &) {
                // The pool shut down before the decode ran.
            }
            sheet->preloaded = {};
        }
        if (sheet->atlas.isNull())
            sheet->atlas = readAtlas(sheet->atlasPath);
    }
    if (sheet->atlas.isNull())
        return {};
    const qreal s = sheet->scale;
    // Points to pixels, each value rounded by itself: at scale 1.5, x 5 becomes 8 and width 11
    // becomes 17.
    const QRect px(qRound(info->rect.x() * s), qRound(info->rect.y() * s), qRound(info->rect.width() * s),
                   qRound(info->rect.height() * s));
    // QImage::copy would fill the part outside the atlas with transparent pixels; such a slice
    // counts as missing instead.
    if (!sheet->atlas.rect().contains(px))
        return {};
    QImage slice = sheet->atlas.copy(px);
    // Set before caching, so that a slice 40 pixels wide at scale 2 measures 20 points from the
    // cache too.
    slice.setDevicePixelRatio(s);
    sheet->cache.insert(sliceName, slice);
    return slice;
}

std::optional<SliceInfo> SlicesManager::sliceInfo(const QString &sliceName, const QString &sheetName) const
{
    std::lock_guard lock(mutex_);
    const auto sheet = sheets_.constFind(sheetName);
    if (sheet == sheets_.constEnd())
        return std::nullopt;
    const auto info = sheet->slices.constFind(sliceName);
    if (info == sheet->slices.constEnd())
        return std::nullopt;
    // Returned as a copy, which stays valid once the lock is released and the sheet is replaced.
    return *info;
}

QSizeF SlicesManager::sliceSize(const QString &sliceName, const QString &sheetName) const
{
    const auto info = sliceInfo(sliceName, sheetName);
    // In points and without reading the atlas; an unknown slice gives an invalid size, -1 x -1.
    return info ? info->rect.size() : QSizeF();
}

QStringList SlicesManager::sheetNames() const
{
    std::lock_guard lock(mutex_);
    QStringList names;
    // Follows files_, so the names come in the order of adding; a replaced sheet moves to the end.
    for (const QString &file : files_)
        names.append(QFileInfo(file).completeBaseName());
    return names;
}

QStringList SlicesManager::sliceNames(const QString &sheetName) const
{
    std::lock_guard lock(mutex_);
    const auto sheet = sheets_.constFind(sheetName);
    return sheet == sheets_.constEnd() ? QStringList() : sheet->order;
}
