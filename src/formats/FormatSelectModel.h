#pragma once

#include "EncFormatMgr.h"
#include "FormatCategory.h"
#include "FormatItem.h"

#include <QList>
#include <QString>

#include <optional>

// What the format picker shows, without the widgets: the tabs (recently used formats, then one per top
// category of the catalogue), the sub-categories of the selected tab, the formats of the selected
// sub-category (or the recently used ones), the search and the selection.
//
// Searching looks at every tab: a sub-category is listed when its title (a container, a maker) contains
// the text, or when one of its formats' titles (a device, a quality) or codecs does; its format list
// is then narrowed to the matching formats, unless its own title matched. The open tab stays when it
// has a match by name (sub-category or format title), else the first tab that has one is opened;
// only when no tab matches by name do codecs choose, the same way. Matching ignores case and
// diacritics.
//
// The catalogue is not owned and must outlive the model. Main thread.
class FormatSelectModel
{
public:
    static constexpr int kRecentlyTab = -1;
    static constexpr int kNoTab = -2;
    static constexpr int kVideoCategory = 7;
    static constexpr int kAudioCategory = 8;

    struct Tab
    {
        QString label;
        int identifier = kRecentlyTab;
        FormatCategoryPtr category; // null for the Recently tab
    };

    // A custom format to delete and the format that takes its place (-1 when its sub-category has no
    // other format).
    struct Deletion
    {
        int removedID = -1;
        int replacementID = -1;
    };

    explicit FormatSelectModel(EncFormatMgr *catalogue);

    EncFormatMgr *catalogue() const { return m_catalogue; }
    // Made once: a top category without sub-categories gets no tab (logged).
    const QList<Tab> &tabs() const { return m_tabs; }

    // The selected tab: kRecentlyTab, the top category's cID, or kNoTab before the first selection.
    int selectedTab() const;
    FormatCategoryPtr selectedCategory() const { return m_category; }
    // True when a category tab (not Recently) is selected.
    bool isCategoryTabSelected() const;
    bool isRecentlyMode() const { return m_recently; }
    FormatCategoryPtr selectedSubCategory() const { return m_subCategory; }
    FormatItemPtr selectedFormatItem() const { return m_format; }
    const QList<FormatCategoryPtr> &subCategoryList() const { return m_subCategories; }
    const QList<FormatItemPtr> &formatItemList() const { return m_formats; }
    // Rows selected in the two lists; -1 for none.
    int selectedSubCategoryRow() const;
    int selectedFormatRow() const;
    QString filterText() const { return m_filter; }
    // A category tab whose search left nothing: the lists give way to "No matching format found".
    bool showsNote() const;

    // A category (null: the Recently tab). Clears the search; a category lists its sub-categories and
    // selects the first, Recently lists the recently used formats and selects the first.
    void setSelectedCategory(const FormatCategoryPtr &category);
    // A sub-category of the list: its formats are listed and the first selected. Null or one not
    // listed clears the sub-category selection and leaves the formats as they are.
    void setSelectedSubCategory(const FormatCategoryPtr &subCategory);
    void setSelectedFormatItem(const FormatItemPtr &format);
    // The search text (category tabs only).
    void updateFilter(const QString &text);
    // Shows a format: its tab, sub-category and row. An unknown format shows the Recently tab, or the
    // video tab when nothing was used recently.
    void setFormatItemID(int formatID);
    // The selected format's ID, -1 for none.
    int formatID() const;

    // "Create Custom" starts from the first format of the selected sub-category (-1 when none); an
    // audio category makes an audio format.
    int addCustomTemplateID() const;
    bool addCustomIsAudio() const;
    // What deleting the format removes: only a custom format in a real sub-category.
    std::optional<Deletion> deletionFor(const FormatItemPtr &format) const;
    // Lists the selected sub-category's formats again (after a custom format came or went).
    void reloadSubCategory();
    // Drops the format from the recently used list and lists it again.
    void deleteRecently(int formatID);
    // Marks the selected format (category tabs only) as recently used.
    void setAsRecently();

    // Case- and diacritic-insensitive substring test.
    static bool containsFolded(const QString &text, const QString &part);

private:
    FormatCategoryPtr categoryForTab(int identifier) const;
    enum class Match { None, Codec, Name };
    Match formatMatch(const FormatItemPtr &format) const;
    bool subCategoryTitleMatches(const FormatCategoryPtr &subCategory) const;
    // The best match of a sub-category (its title, or its best format).
    Match subCategoryMatch(const FormatCategoryPtr &subCategory) const;
    // A category's sub-categories that match at all, and the best match among them.
    QList<FormatCategoryPtr> matchingSubCategories(const FormatCategoryPtr &category, Match *best) const;
    QString trimmedFilter() const { return m_filter.trimmed(); }

    EncFormatMgr *m_catalogue = nullptr;
    QList<Tab> m_tabs;
    FormatCategoryPtr m_category;
    bool m_recently = false;
    FormatCategoryPtr m_subCategory;
    FormatItemPtr m_format;
    QList<FormatCategoryPtr> m_subCategories;
    QList<FormatItemPtr> m_formats;
    QString m_filter;
};
