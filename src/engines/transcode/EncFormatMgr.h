#pragma once

#include "FormatCategory.h"
#include "FormatItem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

struct tagEncodeParamEx;

// Why a custom format could not be saved or removed. 513: the user's format file (or its folder)
// may not be written; -11102: writing it failed for another reason (disk full, I/O error); -11101:
// the request itself is wrong (no base format, an empty title, a title a catalogue format has, an
// unknown or non-custom format to delete).
struct EncFormatError
{
    int code = 0;
    QString message;
};

// The output-format catalogue: the categories and formats of the resource "Format.pro" plus the
// user's custom formats kept in "CustomFormat2.pro", and the list of recently used formats.
//
// The catalogue file is a property list: { "DefaultFormatID": 47, "AudioFallbackFormatID": 69,
// "Templates": { name: format keys }, "Categories": [ { "cID", "Title", "PixID", "Children": [
// { "cID", "Title", "PixID", "Formats": [ format dictionaries ] } ] } ] }. A format dictionary that
// names a "Template" starts from that template's keys ("Defaults" and "Settings" merged key by key)
// and overrides them. The custom file is { "Formats": [ format dictionaries ] }, each naming the
// sub-category it belongs to by "ParentCID".
//
// One catalogue per process (`sharedManager`), loaded at start-up; tests install their own.
// Look-ups by id and title and the default format are safe from any thread; the category tree,
// custom formats and the recently used list are changed and walked on the main thread.
class EncFormatMgr
{
public:
    static constexpr int kDefaultFormatID = 47;
    static constexpr int kAudioFallbackFormatID = 69;
    static constexpr int kFirstCustomFormatID = 200000;
    static constexpr int kMaxRecently = 10;

    // Loads the catalogue on the first call; later calls (paths ignored) return it. Empty paths
    // mean the defaults below.
    static EncFormatMgr *sharedManager(const QString &formatFile, const QString &customFormatFile);
    static EncFormatMgr *sharedManager();
    // Replaces the shared catalogue (tests); nullptr makes the next sharedManager() load afresh.
    static void installSharedManagerForTesting(std::unique_ptr<EncFormatMgr> manager);
    // resources/formats/Format.pro, and the custom file in the brand's data folder.
    static QString defaultFormatFile();
    static QString defaultCustomFormatFile();

    EncFormatMgr(const QString &formatFile, const QString &customFormatFile);
    EncFormatMgr(const EncFormatMgr &) = delete;
    EncFormatMgr &operator=(const EncFormatMgr &) = delete;

    // False when the catalogue file could not be read (the catalogue is then empty).
    bool isLoaded() const { return m_loaded; }

    FormatItemPtr formatItemForID(int id) const;
    // The first format (catalogue order, custom formats last) with exactly that title.
    FormatItemPtr formatItemForTitle(const QString &title) const;
    // The first format made for that device ("iphone", "androidphone"; case ignored); null for none.
    FormatItemPtr formatItemForDeviceID(const QString &deviceId) const;
    FormatItemPtr defaultFormatItem() const;
    FormatItemPtr audioFallbackFormatItem() const;
    // Top categories in catalogue order.
    QList<FormatCategoryPtr> formatCategorys() const { return m_categories; }
    // Every format in catalogue order (custom formats within their sub-categories).
    QList<FormatItemPtr> formatItems() const;
    FormatCategoryPtr categoryForID(int cID) const;

    // Recently used formats, the most recent first; kept in the user defaults.
    QList<FormatItemPtr> recently() const;
    // Moves the format to the front of the list; null (and nothing changed) for an unknown id.
    FormatItemPtr setRecentlyFormatForID(int id);
    void deleteRecentlyFormatWithId(int id);

    // Stores a custom format made from `base` with the record as its defaults, in base's
    // sub-category. Saving under the title of an existing custom format replaces that format (same
    // id), so a custom format can be edited in place. The file is written before the catalogue
    // changes: on failure nothing changes and *error says why.
    FormatItemPtr addCustomFormatFromItem(const FormatItemPtr &base, const QString &title,
                                          const tagEncodeParamEx &defaultSettings, const QByteArray &quickTimeProfile,
                                          EncFormatError *error = nullptr);
    bool deleteCustomFormatWithId(int id, EncFormatError *error = nullptr);

    QString formatFile() const { return m_formatFile; }
    QString customFormatFile() const { return m_customFile; }

private:
    void loadCatalogue();
    void loadCustomFormats();
    FormatItemPtr makeFormat(const QVariantMap &dict, const FormatCategoryPtr &parent);
    bool writeCustomFormats(const QList<FormatItemPtr> &formats, EncFormatError *error) const;
    QList<FormatItemPtr> customFormats() const;
    QVariantMap resolveTemplate(const QVariantMap &dict) const;

    QString m_formatFile;
    QString m_customFile;
    bool m_loaded = false;
    int m_defaultID = kDefaultFormatID;
    int m_audioFallbackID = kAudioFallbackFormatID;
    QVariantMap m_templates;
    QList<FormatCategoryPtr> m_categories;
    mutable std::mutex m_mutex; // guards the two look-up tables below
    QHash<int, FormatItemPtr> m_byID;
    QList<FormatItemPtr> m_ordered;
};
