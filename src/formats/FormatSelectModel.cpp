/*
 * Keeps the picker's selection consistent from the tab down to the format. Choosing a category
 * fills the sub-category list and passes the first one to setSelectedSubCategory, which fills the
 * format list and passes its first entry to setSelectedFormatItem; the Recently tab skips the
 * middle level. updateFilter enters the same chain with a narrowed list and may move to another
 * tab. The search text is shared: it must be stored before the matching helpers run, because they
 * read it through trimmedFilter. Selected rows are worked out from the lists on each call, not
 * stored.
 */
#include "FormatSelectModel.h"

#include "IM_Logger.h"
#include "Localizer.h"

#include <algorithm>

namespace {

// Brings text to a form in which case and accents no longer differ. Decomposition splits "É" into
// "E" and a combining accent, the loop drops the accent and case folding gives "e". Both sides of
// a comparison must pass through here.
QString folded(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

// A format that sits in no sub-category cannot be shown (its row needs the category); it is left out.
QList<FormatItemPtr> listable(const QList<FormatItemPtr> &formats)
{
    QList<FormatItemPtr> out;
    out.reserve(formats.size());
    for (const FormatItemPtr &format : formats) {
        if (!format)
            continue;
        if (!format->category()) {
            IM_Logger::error(
                QStringLiteral("Empty category,what's wrong!!!! (format %1 left out of the picker)").arg(format->iD()));
            continue;
        }
        out.append(format);
    }
    return out;
}

} // namespace

FormatSelectModel::FormatSelectModel(EncFormatMgr *catalogue)
    : m_catalogue(catalogue)
{
    // Recently comes first and exists even without a catalogue, so the tab list is never empty.
    // Nothing is selected yet: selectedTab gives kNoTab until a setter runs.
    m_tabs.append(Tab {Localizer::string(QStringLiteral("Recently")), kRecentlyTab, nullptr});
    if (!m_catalogue)
        return;
    for (const FormatCategoryPtr &category : m_catalogue->formatCategorys()) {
        if (!category)
            continue;
        if (category->children().isEmpty()) {
            IM_Logger::error(QStringLiteral("Format category %1 \"%2\" is empty; no tab for it")
                                 .arg(category->cID())
                                 .arg(category->title()));
            continue;
        }
        m_tabs.append(Tab {Localizer::string(category->title()), category->cID(), category});
    }
}

bool FormatSelectModel::containsFolded(const QString &text, const QString &part)
{
    return folded(text).contains(folded(part));
}

int FormatSelectModel::selectedTab() const
{
    if (m_recently)
        return kRecentlyTab;
    return m_category ? m_category->cID() : kNoTab;
}

bool FormatSelectModel::isCategoryTabSelected() const
{
    return !m_recently && m_category && m_category->cID() != kRecentlyTab;
}

int FormatSelectModel::selectedSubCategoryRow() const
{
    // indexOf gives -1 for a sub-category the list lacks, so an unlisted one counts as no selected
    // row.
    return m_subCategory ? int(m_subCategories.indexOf(m_subCategory)) : -1;
}

int FormatSelectModel::selectedFormatRow() const
{
    // After a search without matches m_formats still holds the earlier formats, so on a category
    // tab a format has a row only while its sub-category has one.
    if (!m_format || (isCategoryTabSelected() && selectedSubCategoryRow() < 0))
        return -1;
    return int(m_formats.indexOf(m_format));
}

bool FormatSelectModel::showsNote() const
{
    return isCategoryTabSelected() && m_subCategories.isEmpty();
}

FormatCategoryPtr FormatSelectModel::categoryForTab(int identifier) const
{
    for (const Tab &tab : m_tabs) {
        if (tab.identifier == identifier)
            return tab.category;
    }
    return nullptr;
}

void FormatSelectModel::setSelectedCategory(const FormatCategoryPtr &category)
{
    // Cleared before anything is listed, because setSelectedSubCategory narrows its formats by
    // this text.
    m_filter.clear();
    if (category && category->cID() != kRecentlyTab) {
        m_category = category;
        m_recently = false;
        // Must be filled before the sub-category is selected: setSelectedSubCategory lists formats
        // only for a member of this list.
        m_subCategories = category->children();
        m_subCategory.reset();
        if (!m_subCategories.isEmpty())
            setSelectedSubCategory(m_subCategories.first());
        return;
    }
    m_category.reset();
    m_recently = true;
    m_subCategory.reset();
    m_formats = m_catalogue ? listable(m_catalogue->recently()) : QList<FormatItemPtr>();
    setSelectedFormatItem(m_formats.isEmpty() ? nullptr : m_formats.first());
}

FormatSelectModel::Match FormatSelectModel::formatMatch(const FormatItemPtr &format) const
{
    if (!format)
        return Match::None;
    // The search must not be empty here: an empty text is contained in any other and would make
    // each format a Name match. The callers test for that first.
    const QString needle = trimmedFilter();
    // The title is tried both as stored and localized, so either wording finds the format.
    if (containsFolded(format->title(), needle) || containsFolded(Localizer::string(format->title()), needle))
        return Match::Name;
    if (containsFolded(format->defaultVideoEncoders(), needle)
        || containsFolded(format->defaultAudioEncoders(), needle))
        return Match::Codec;
    return Match::None;
}

bool FormatSelectModel::subCategoryTitleMatches(const FormatCategoryPtr &subCategory) const
{
    const QString needle = trimmedFilter();
    return subCategory
        && (containsFolded(subCategory->title(), needle)
            || containsFolded(Localizer::string(subCategory->title()), needle));
}

FormatSelectModel::Match FormatSelectModel::subCategoryMatch(const FormatCategoryPtr &subCategory) const
{
    // Name is the highest value of Match, so a title match needs no look at the formats. Below,
    // std::max relies on the enum order None, Codec, Name.
    if (subCategoryTitleMatches(subCategory))
        return Match::Name;
    Match best = Match::None;
    for (const FormatItemPtr &format : listable(subCategory->formatItems()))
        best = std::max(best, formatMatch(format));
    return best;
}

QList<FormatCategoryPtr> FormatSelectModel::matchingSubCategories(const FormatCategoryPtr &category, Match *best) const
{
    QList<FormatCategoryPtr> subs;
    *best = Match::None;
    for (const FormatCategoryPtr &sub : category->children()) {
        const Match match = subCategoryMatch(sub);
        if (match == Match::None)
            continue;
        subs.append(sub);
        *best = std::max(*best, match);
    }
    return subs;
}

void FormatSelectModel::setSelectedSubCategory(const FormatCategoryPtr &subCategory)
{
    m_subCategory = subCategory;
    if (!subCategory || !m_subCategories.contains(subCategory))
        return;
    // With the search "hevc" a sub-category "MP4" keeps just the formats that match it; with "mp4"
    // its own title matches and the whole list stays.
    const bool narrow = !trimmedFilter().isEmpty() && !subCategoryTitleMatches(subCategory);
    QList<FormatItemPtr> formats;
    for (const FormatItemPtr &format : listable(subCategory->formatItems())) {
        if (!narrow || formatMatch(format) != Match::None)
            formats.append(format);
    }
    m_formats = formats;
    setSelectedFormatItem(m_formats.isEmpty() ? nullptr : m_formats.first());
}

void FormatSelectModel::setSelectedFormatItem(const FormatItemPtr &format)
{
    m_format = format;
}

void FormatSelectModel::updateFilter(const QString &text)
{
    if (!isCategoryTabSelected())
        return;
    m_filter = text;
    QList<FormatCategoryPtr> subs;
    // A blank search lists all sub-categories of the open tab again. If the search had moved to
    // another tab, that tab stays open.
    if (trimmedFilter().isEmpty()) {
        subs = m_category->children();
    } else {
        // The open tab first, then the others in order; a match by name wins over one by codec.
        QList<FormatCategoryPtr> order {m_category};
        for (const Tab &tab : std::as_const(m_tabs)) {
            if (tab.category && tab.category != m_category)
                order.append(tab.category);
        }
        FormatCategoryPtr chosen;
        Match chosenMatch = Match::None;
        for (const FormatCategoryPtr &category : order) {
            Match best = Match::None;
            QList<FormatCategoryPtr> found = matchingSubCategories(category, &best);
            // Strictly greater, so on a tie the earlier tab stays, and the open tab is first in
            // order. A Codec match there still gives way to a Name match in a later tab.
            if (best > chosenMatch) {
                chosen = category;
                chosenMatch = best;
                subs = found;
            }
            if (chosenMatch == Match::Name)
                break;
        }
        // The old sub-category belongs to the tab being left, so it is dropped. When nothing
        // matched, the open tab stays and its list becomes empty.
        if (chosen && chosen != m_category) {
            m_category = chosen;
            m_subCategory.reset();
        }
    }
    m_subCategories = subs;
    if (subs.isEmpty()) {
        setSelectedSubCategory(nullptr);
        return;
    }
    // The selected sub-category is kept if it still matches. The setter is called even then,
    // because its formats must be narrowed by the new text.
    setSelectedSubCategory(m_subCategory && subs.contains(m_subCategory) ? m_subCategory : subs.first());
}

void FormatSelectModel::setFormatItemID(int formatID)
{
    const FormatItemPtr format = m_catalogue ? m_catalogue->formatItemForID(formatID) : nullptr;
    const FormatCategoryPtr sub = format ? format->category() : nullptr;
    const FormatCategoryPtr top = sub ? sub->category() : nullptr;
    if (top && categoryForTab(top->cID())) {
        // This also clears the search, which could otherwise hide the format, and selects the
        // first sub-category; the next call replaces that choice.
        setSelectedCategory(top);
        setSelectedSubCategory(sub);
        for (const FormatItemPtr &listed : std::as_const(m_formats)) {
            if (listed->iD() == formatID) {
                setSelectedFormatItem(listed);
                return;
            }
        }
    }
    // Reached when the format is unknown, its top category has no tab, or it is missing from the
    // listed formats.
    if (m_catalogue && !listable(m_catalogue->recently()).isEmpty())
        setSelectedCategory(nullptr);
    else
        setSelectedCategory(categoryForTab(kVideoCategory));
}

int FormatSelectModel::formatID() const
{
    return m_format ? m_format->iD() : -1;
}

int FormatSelectModel::addCustomTemplateID() const
{
    if (!m_subCategory)
        return -1;
    // Reads the sub-category itself and not m_formats, so a search does not change which format
    // serves as the template.
    const QList<FormatItemPtr> formats = listable(m_subCategory->formatItems());
    return formats.isEmpty() ? -1 : formats.first()->iD();
}

bool FormatSelectModel::addCustomIsAudio() const
{
    return m_category && m_category->cID() == kAudioCategory;
}

std::optional<FormatSelectModel::Deletion> FormatSelectModel::deletionFor(const FormatItemPtr &format) const
{
    if (!format || !format->isCustomFormat())
        return std::nullopt;
    const FormatCategoryPtr sub = format->category();
    if (!sub || sub->cID() == kRecentlyTab)
        return std::nullopt;
    Deletion deletion;
    deletion.removedID = format->iD();
    // The replacement is the sub-category's first format; never the deleted one itself, or rows
    // would be moved onto a format that no longer exists.
    for (const FormatItemPtr &candidate : sub->formatItems()) {
        if (candidate && candidate->iD() != format->iD()) {
            deletion.replacementID = candidate->iD();
            break;
        }
    }
    return deletion;
}

void FormatSelectModel::reloadSubCategory()
{
    if (!isCategoryTabSelected())
        return;
    // Saved before listing, because setSelectedSubCategory selects the first format. The loop then
    // restores the old one by ID; if it is gone, the first stays selected.
    const int keep = formatID();
    const FormatCategoryPtr sub = m_subCategory;
    setSelectedSubCategory(sub);
    for (const FormatItemPtr &format : std::as_const(m_formats)) {
        if (format->iD() == keep) {
            setSelectedFormatItem(format);
            break;
        }
    }
}

void FormatSelectModel::deleteRecently(int formatID)
{
    if (m_catalogue)
        m_catalogue->deleteRecentlyFormatWithId(formatID);
    setSelectedCategory(nullptr);
}

void FormatSelectModel::setAsRecently()
{
    if (!isCategoryTabSelected() || !m_catalogue)
        return;
    // After a search without matches the row is -1, so a format the user cannot see is not marked.
    const int row = selectedFormatRow();
    if (row >= 0 && row < m_formats.size())
        m_catalogue->setRecentlyFormatForID(m_formats.at(row)->iD());
}
