/*
 * Loads a tree of output formats from a shipped property list, adds the user's own formats from a
 * second file, and answers lookups by id, title or device. The constructor runs the two loads in
 * that order, because a custom entry needs an existing category or base format to attach to. Each
 * accepted format is held in three places that must agree: the id map, the flat ordered list and
 * its sub-category's list. Adding or deleting a custom format first rewrites the custom file and
 * then changes memory under m_mutex, so a failed write leaves the loaded formats as they were.
 * Recently used formats are kept as plain ids in the user defaults and resolved again on each
 * read.
 */
#include "EncFormatMgr.h"

#include "AppPaths.h"
#include "DamagedFileAside.h"
#include "FFmpegCapabilities.h"
#include "IM_Logger.h"
#include "IM_MediaItem.h"
#include "OwnFile.h"
#include "PropertyList.h"
#include "ResourcePaths.h"
#include "UserDefaults.h"
#include "tagEncodeParamEx.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace {

const QString kRecentlyKey = QStringLiteral("RecentlyUsedFormatIDs");

// The mutex guards the pointer to the process-wide manager, not the manager's contents, which have
// their own m_mutex.
struct Shared
{
    std::mutex mutex;
    std::unique_ptr<EncFormatMgr> manager;
};

// A function-local static is built on first use, and C++ makes that initialisation safe when
// several threads arrive together.
Shared &shared()
{
    static Shared s;
    return s;
}

// Lays own over base, with own winning key by key. Other keys are replaced whole, but "Defaults"
// and "Settings" are merged one level deep: base Settings {a:1, b:2} with own Settings {b:3} gives
// {a:1, b:3}. Maps nested deeper than that are replaced, not merged.
QVariantMap mergeFormat(const QVariantMap &base, const QVariantMap &own)
{
    QVariantMap merged = base;
    for (auto it = own.cbegin(); it != own.cend(); ++it) {
        const bool nested = it.key() == QLatin1String("Defaults") || it.key() == QLatin1String("Settings");
        // If base has no map under this key there is nothing to merge into, so the own value is
        // taken as it is.
        if (nested && base.value(it.key()).typeId() == QMetaType::QVariantMap) {
            QVariantMap inner = base.value(it.key()).toMap();
            const QVariantMap ownInner = it.value().toMap();
            for (auto in = ownInner.cbegin(); in != ownInner.cend(); ++in)
                inner.insert(in.key(), in.value());
            merged.insert(it.key(), inner);
        } else {
            merged.insert(it.key(), it.value());
        }
    }
    return merged;
}

// The error pointer may be null; the message reaches the log either way.
void setError(EncFormatError *error, int code, const QString &message)
{
    if (error) {
        error->code = code;
        error->message = message;
    }
    IM_Logger::error(QStringLiteral("EncFormatMgr: %1 (code %2)").arg(message).arg(code));
}

} // namespace

static void installMultiTrackTest()
{
    // Media items ask the catalogue whether their format keeps several audio tracks. Installed
    // outside the catalogue's lock: the item calls the test under a lock of its own.
    IM_MediaItem::setMultiTrackFormatTest([](int formatId) {
        // The manager is looked up on each call, not captured, so the test keeps working after
        // installSharedManagerForTesting swaps the instance. An unknown format id counts as not
        // supporting several tracks.
        const auto *mgr = EncFormatMgr::sharedManager();
        const auto format = mgr ? mgr->formatItemForID(formatId) : nullptr;
        return format && format->supportsMultipleAudioTracks();
    });
}

// The file arguments matter only on the call that creates the manager; later calls return the
// existing one whatever paths they pass. An empty path selects the default file.
EncFormatMgr *EncFormatMgr::sharedManager(const QString &formatFile, const QString &customFormatFile)
{
    auto &s = shared();
    bool created = false;
    EncFormatMgr *manager = nullptr;
    {
        // Construction happens under this lock, so a second thread waits until both files are
        // loaded. Code run by the constructor must therefore not call sharedManager, which would
        // lock the same mutex again.
        std::lock_guard lock(s.mutex);
        if (!s.manager) {
            s.manager = std::make_unique<EncFormatMgr>(formatFile.isEmpty() ? defaultFormatFile() : formatFile,
                                                       customFormatFile.isEmpty() ? defaultCustomFormatFile()
                                                                                  : customFormatFile);
            created = true;
        }
        manager = s.manager.get();
    }
    // Runs once, for the creating call, and after s.mutex is released, because the installed test
    // calls sharedManager itself and needs that mutex.
    if (created) {
        installMultiTrackTest();
        FFmpegCapabilities::warmUp();
    }
    return manager;
}

EncFormatMgr *EncFormatMgr::sharedManager()
{
    return sharedManager(QString(), QString());
}

// Replacing the manager destroys the previous one, so raw pointers returned earlier by
// sharedManager must no longer be used.
void EncFormatMgr::installSharedManagerForTesting(std::unique_ptr<EncFormatMgr> manager)
{
    auto &s = shared();
    {
        std::lock_guard lock(s.mutex);
        s.manager = std::move(manager);
    }
    installMultiTrackTest();
}

QString EncFormatMgr::defaultFormatFile()
{
    return resourcePath(QStringLiteral("formats/Format.pro"));
}

QString EncFormatMgr::defaultCustomFormatFile()
{
    return AppPaths::brandSupportFolder() + QStringLiteral("/CustomFormat2.pro");
}

EncFormatMgr::EncFormatMgr(const QString &formatFile, const QString &customFormatFile)
    : m_formatFile(formatFile)
    , m_customFile(customFormatFile)
{
    loadCatalogue();
    loadCustomFormats();
}

// Follows the "Template" names from the format upwards, then merges from the most general layer
// down to the format's own keys. A format using A, where A uses B, gives the chain B, A, own, so
// own values win over A and A over B. An unknown name is logged and ends the chain; the layers
// found so far still apply.
QVariantMap EncFormatMgr::resolveTemplate(const QVariantMap &dict) const
{
    QVariantMap own = dict;
    // Templates may build on templates; a chain longer than the table is a loop.
    QList<QVariantMap> chain {own};
    QString name = own.value(QStringLiteral("Template")).toString();
    for (int depth = 0; !name.isEmpty() && depth <= m_templates.size(); ++depth) {
        if (!m_templates.contains(name)) {
            IM_Logger::error(QStringLiteral("EncFormatMgr: unknown template %1").arg(name));
            break;
        }
        const QVariantMap t = m_templates.value(name).toMap();
        // Prepending keeps the most general template first, which the merge below relies on
        // because later layers override earlier ones.
        chain.prepend(t);
        name = t.value(QStringLiteral("Template")).toString();
    }
    QVariantMap merged;
    for (const auto &layer : chain)
        merged = mergeFormat(merged, layer);
    return merged;
}

// Sets the link from format to category only. The caller must also add the format to the
// category's list and to the id map.
FormatItemPtr EncFormatMgr::makeFormat(const QVariantMap &dict, const FormatCategoryPtr &parent)
{
    auto format = std::make_shared<FormatItem>(dict);
    format->m_category = parent;
    return format;
}

// Fills the templates first, since resolveTemplate reads them for each format, and then builds the
// top categories, sub-categories and formats.
void EncFormatMgr::loadCatalogue()
{
    // The catalogue the app ships: read, never set aside.
    const auto result = PropertyList::readResource(m_formatFile);
    // On failure the tree stays empty and m_loaded is not set here.
    if (!result.ok || result.value.typeId() != QMetaType::QVariantMap) {
        IM_Logger::error(
            QStringLiteral("EncFormatMgr: cannot read the format catalogue %1: %2").arg(m_formatFile, result.error));
        return;
    }
    const QVariantMap root = result.value.toMap();
    m_defaultID = root.value(QStringLiteral("DefaultFormatID"), kDefaultFormatID).toInt();
    m_audioFallbackID = root.value(QStringLiteral("AudioFallbackFormatID"), kAudioFallbackFormatID).toInt();
    m_templates = root.value(QStringLiteral("Templates")).toMap();
    std::lock_guard lock(m_mutex);
    for (const auto &topValue : root.value(QStringLiteral("Categories")).toList()) {
        const QVariantMap top = topValue.toMap();
        auto topCategory = std::make_shared<FormatCategory>(top.value(QStringLiteral("cID")).toInt(),
                                                            top.value(QStringLiteral("Title")).toString(),
                                                            top.value(QStringLiteral("PixID")).toString());
        for (const auto &subValue : top.value(QStringLiteral("Children")).toList()) {
            const QVariantMap sub = subValue.toMap();
            auto subCategory = std::make_shared<FormatCategory>(sub.value(QStringLiteral("cID")).toInt(),
                                                                sub.value(QStringLiteral("Title")).toString(),
                                                                sub.value(QStringLiteral("PixID")).toString());
            subCategory->m_parent = topCategory;
            for (const auto &formatValue : sub.value(QStringLiteral("Formats")).toList()) {
                auto format = makeFormat(resolveTemplate(formatValue.toMap()), subCategory);
                // Ids are unique across the whole catalogue: the first format with an id is kept,
                // and a later one is logged and left out of all the lists.
                if (m_byID.contains(format->iD())) {
                    IM_Logger::error(QStringLiteral("EncFormatMgr: format id %1 appears twice").arg(format->iD()));
                    continue;
                }
                m_byID.insert(format->iD(), format);
                m_ordered.append(format);
                subCategory->m_formats.append(format);
            }
            topCategory->m_children.append(subCategory);
        }
        m_categories.append(topCategory);
    }
    m_loaded = true;
}

// Attaches the saved formats to the loaded tree. Their entries do not go through resolveTemplate,
// because addCustomFormatFromItem saves the full dictionary and removes its "Template" key.
void EncFormatMgr::loadCustomFormats()
{
    // Having no custom file is a normal state, so it is not logged as an error.
    if (m_customFile.isEmpty() || !OwnFile::present(m_customFile))
        return;
    const auto result = PropertyList::read(m_customFile);
    if (!result.ok) {
        // The next save writes a fresh file: the damaged one is set aside (renamed) first.
        IM_Logger::error(
            QStringLiteral("EncFormatMgr: cannot read custom formats %1: %2").arg(m_customFile, result.error));
        setDamagedFileAside(m_customFile);
        return;
    }
    std::lock_guard lock(m_mutex);
    for (const auto &value : result.value.toMap().value(QStringLiteral("Formats")).toList()) {
        const QVariantMap dict = value.toMap();
        const int id = dict.value(QStringLiteral("ID")).toInt();
        // The saved category is tried first. If it is gone, or is a top category, the category of
        // the base format is used instead, so a custom format survives a catalogue whose category
        // ids have changed.
        FormatCategoryPtr parent = categoryForID(dict.value(QStringLiteral("ParentCID")).toInt());
        if (!parent || parent->isTopCategory()) {
            const auto base = m_byID.value(dict.value(QStringLiteral("BaseFormatID")).toInt());
            parent = base ? base->category() : nullptr;
        }
        // An entry with no usable category, or with an id already taken by a shipped or earlier
        // custom format, is skipped.
        if (!parent || m_byID.contains(id)) {
            IM_Logger::error(QStringLiteral("EncFormatMgr: custom format %1 skipped").arg(id));
            continue;
        }
        auto format = makeFormat(dict, parent);
        format->m_custom = true;
        m_byID.insert(id, format);
        parent->m_formats.append(format);
    }
    // Custom formats were appended to their sub-categories, so the flat list is rebuilt from the
    // tree to show each one after its category's shipped formats and not at the very end.
    m_ordered.clear();
    for (const auto &top : m_categories) {
        for (const auto &sub : top->children())
            m_ordered.append(sub->formatItems());
    }
}

FormatItemPtr EncFormatMgr::formatItemForID(int id) const
{
    std::lock_guard lock(m_mutex);
    return m_byID.value(id);
}

// The match is exact and case-sensitive, and the first hit in catalogue order wins.
FormatItemPtr EncFormatMgr::formatItemForTitle(const QString &title) const
{
    std::lock_guard lock(m_mutex);
    for (const auto &format : m_ordered) {
        if (format->title() == title)
            return format;
    }
    return nullptr;
}

FormatItemPtr EncFormatMgr::formatItemForDeviceID(const QString &deviceId) const
{
    // Without this check an empty request would match the first format that has an empty device
    // id.
    if (deviceId.isEmpty())
        return nullptr;
    std::lock_guard lock(m_mutex);
    for (const auto &format : m_ordered) {
        if (format->deviceId().compare(deviceId, Qt::CaseInsensitive) == 0)
            return format;
    }
    return nullptr;
}

FormatItemPtr EncFormatMgr::defaultFormatItem() const
{
    // formatItemForID takes and releases m_mutex itself, so the lock for the fallback is taken
    // only afterwards. If the default id is unknown the first format in order is returned, or null
    // when there are none.
    if (auto format = formatItemForID(m_defaultID))
        return format;
    std::lock_guard lock(m_mutex);
    return m_ordered.isEmpty() ? nullptr : m_ordered.first();
}

FormatItemPtr EncFormatMgr::audioFallbackFormatItem() const
{
    return formatItemForID(m_audioFallbackID);
}

QList<FormatItemPtr> EncFormatMgr::formatItems() const
{
    std::lock_guard lock(m_mutex);
    return m_ordered;
}

// Searches top categories and their direct children. It takes no lock, as loadCustomFormats calls
// it with m_mutex already held.
FormatCategoryPtr EncFormatMgr::categoryForID(int cID) const
{
    for (const auto &top : m_categories) {
        if (top->cID() == cID)
            return top;
        for (const auto &sub : top->children()) {
            if (sub->cID() == cID)
                return sub;
        }
    }
    return nullptr;
}

QList<FormatItemPtr> EncFormatMgr::recently() const
{
    QList<FormatItemPtr> list;
    for (const auto &value : UserDefaults::standard().arrayForKey(kRecentlyKey)) {
        // Ids that no longer resolve are left out of the result, but the stored list is not
        // changed.
        if (auto format = formatItemForID(value.toInt()))
            list.append(format);
    }
    return list;
}

FormatItemPtr EncFormatMgr::setRecentlyFormatForID(int id)
{
    auto format = formatItemForID(id);
    if (!format)
        return nullptr;
    // The used id goes to the front, its earlier entry is dropped and the list is cut at
    // kMaxRecently, losing the oldest. With 5, 7, 9 stored, using 7 stores 7, 5, 9.
    QVariantList ids {id};
    for (const auto &value : UserDefaults::standard().arrayForKey(kRecentlyKey)) {
        if (value.toInt() != id && ids.size() < kMaxRecently)
            ids.append(value.toInt());
    }
    UserDefaults::standard().setObject(kRecentlyKey, ids);
    return format;
}

void EncFormatMgr::deleteRecentlyFormatWithId(int id)
{
    QVariantList ids;
    for (const auto &value : UserDefaults::standard().arrayForKey(kRecentlyKey)) {
        if (value.toInt() != id)
            ids.append(value.toInt());
    }
    UserDefaults::standard().setObject(kRecentlyKey, ids);
}

QList<FormatItemPtr> EncFormatMgr::customFormats() const
{
    QList<FormatItemPtr> list;
    std::lock_guard lock(m_mutex);
    for (const auto &format : m_ordered) {
        if (format->isCustomFormat())
            list.append(format);
    }
    return list;
}

// Rewrites the whole file from the given list, so callers must pass all custom formats and not
// just the changed one. It does not touch the loaded formats or take m_mutex.
bool EncFormatMgr::writeCustomFormats(const QList<FormatItemPtr> &formats, EncFormatError *error) const
{
    if (m_customFile.isEmpty()) {
        setError(error, 513, QStringLiteral("No file for custom formats"));
        return false;
    }
    const QString folder = QFileInfo(m_customFile).absolutePath();
    QString why;
    // The folder is created only when it is missing; an existing one is left as it is.
    if (!QFileInfo(folder).isDir() && !AppPaths::ensurePrivateFolder(folder, &why)) {
        setError(error, 513, QStringLiteral("Cannot create %1: %2").arg(folder, why));
        return false;
    }
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        setError(error, 513, QStringLiteral("No permission to write in %1").arg(folder));
        return false;
    }
    QVariantList list;
    for (const auto &format : formats)
        list.append(format->dictionary());
    const QVariantMap root {{QStringLiteral("Version"), 1}, {QStringLiteral("Formats"), list}};
    if (!PropertyList::write(m_customFile, root, PropertyList::Format::Xml, &why)) {
        setError(error, -11102, QStringLiteral("Cannot write %1: %2").arg(m_customFile, why));
        return false;
    }
    return true;
}

// Makes a custom format from a base format plus new default settings. A title already used by a
// custom format replaces that format under its old id, while a title of a shipped format is
// refused. Returns null with the error filled when a check or the write fails.
FormatItemPtr EncFormatMgr::addCustomFormatFromItem(const FormatItemPtr &base, const QString &title,
                                                    const tagEncodeParamEx &defaultSettings,
                                                    const QByteArray &quickTimeProfile, EncFormatError *error)
{
    const QString name = title.trimmed();
    const auto parent = base ? base->category() : nullptr;
    if (!base || !parent || name.isEmpty()) {
        setError(error, -11101, QStringLiteral("A custom format needs a base format and a title"));
        return nullptr;
    }
    const auto sameTitle = formatItemForTitle(name);
    if (sameTitle && !sameTitle->isCustomFormat()) {
        setError(error, -11101, QStringLiteral("The catalogue already has a format named %1").arg(name));
        return nullptr;
    }

    auto existing = customFormats();
    // A new id is one above the highest custom id, and at least kFirstCustomFormatID. If the first
    // and third ids are in use, the new format gets the fourth; the gap is not filled.
    int id = kFirstCustomFormatID;
    for (const auto &format : existing)
        id = std::max(id, format->iD() + 1);
    if (sameTitle)
        id = sameTitle->iD();

    // The base dictionary already holds the merged template values, so "Template" is dropped and
    // the saved entry stands on its own.
    QVariantMap dict = base->dictionary();
    dict.remove(QStringLiteral("Template"));
    dict.insert(QStringLiteral("ID"), id);
    dict.insert(QStringLiteral("Title"), name);
    dict.insert(QStringLiteral("Custom"), true);
    dict.insert(QStringLiteral("sameAsSource"), 0);
    dict.insert(QStringLiteral("ParentCID"), parent->cID());
    // A custom format made from another custom one records the shipped format behind it: if a
    // custom format was built on format 12, a copy of that custom format also stores 12. Deleting
    // the intermediate format then does not break the fallback in loadCustomFormats.
    const int baseID
        = base->isCustomFormat() ? base->dictionary().value(QStringLiteral("BaseFormatID")).toInt() : base->iD();
    dict.insert(QStringLiteral("BaseFormatID"), baseID);
    // "Title" now holds the user's name, so the base's own title is kept here when it had no
    // formal title.
    if (base->formalTitle().isEmpty())
        dict.insert(QStringLiteral("FormalTitle"), base->title());
    dict.insert(QStringLiteral("Defaults"), FormatItem::defaultsDictionary(defaultSettings));
    if (quickTimeProfile.isEmpty())
        dict.remove(QStringLiteral("QuickTimeProfile"));
    else
        dict.insert(QStringLiteral("QuickTimeProfile"), quickTimeProfile);

    auto format = makeFormat(dict, parent);
    format->m_custom = true;
    QList<FormatItemPtr> toWrite;
    bool replaced = false;
    // A replaced format keeps its position in the file; a new one goes last.
    for (const auto &f : existing) {
        if (f->iD() == id) {
            toWrite.append(format);
            replaced = true;
        } else {
            toWrite.append(f);
        }
    }
    if (!replaced)
        toWrite.append(format);
    if (!writeCustomFormats(toWrite, error))
        return nullptr;

    std::lock_guard lock(m_mutex);
    // The old item is removed through its own category, which may differ from the new parent when
    // the same title is saved again from a base elsewhere in the tree.
    if (replaced) {
        const auto old = m_byID.value(id);
        const auto oldParent = old ? old->category() : nullptr;
        if (oldParent)
            oldParent->m_formats.removeAll(old);
    }
    parent->m_formats.append(format);
    m_byID.insert(id, format);
    m_ordered.clear();
    for (const auto &top : m_categories) {
        for (const auto &sub : top->children())
            m_ordered.append(sub->formatItems());
    }
    return format;
}

// Shipped formats and unknown ids are refused. The file is written first, so a failed write leaves
// the format available in memory.
bool EncFormatMgr::deleteCustomFormatWithId(int id, EncFormatError *error)
{
    const auto format = formatItemForID(id);
    if (!format || !format->isCustomFormat()) {
        setError(error, -11101, QStringLiteral("No custom format with id %1").arg(id));
        return false;
    }
    QList<FormatItemPtr> toWrite = customFormats();
    toWrite.removeAll(format);
    if (!writeCustomFormats(toWrite, error))
        return false;
    {
        std::lock_guard lock(m_mutex);
        if (const auto parent = format->category())
            parent->m_formats.removeAll(format);
        m_byID.remove(id);
        m_ordered.removeAll(format);
    }
    // The id must also leave the recent list, because deleting the highest custom id lets the next
    // added format receive the same number, and a stale entry would then point to that other
    // format.
    deleteRecentlyFormatWithId(id);
    return true;
}
