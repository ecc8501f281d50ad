// What the format picker lists and selects, without widgets: tabs, showing a format, search, the
// Recently list, custom-format deletion and the rows' texts.

#include "FormatSelectModel.h"

#include "FormatItemFormatSelector.h"
#include "FormatsTestSupport.h"
#include "PickerCatalogue.h"
#include "PropertyList.h"

#include <gtest/gtest.h>

using namespace FormatsTestSupport;

namespace {

class PickerModel : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        catalogue = PickerCatalogue::install();
        ASSERT_TRUE(catalogue->isLoaded());
    }

    QList<int> subIDs(const FormatSelectModel &model) const
    {
        QList<int> ids;
        for (const auto &sub : model.subCategoryList())
            ids << sub->cID();
        return ids;
    }
    QList<int> formatIDs(const FormatSelectModel &model) const
    {
        QList<int> ids;
        for (const auto &format : model.formatItemList())
            ids << format->iD();
        return ids;
    }
    FormatItemPtr addCustom(int baseID, const QString &title, bool audio = false)
    {
        tagEncodeParamEx record = zeroRecord();
        const FormatItemPtr base = catalogue->formatItemForID(baseID);
        base->getDefaultSettings(&record);
        record.VideoDisable = audio ? 1 : 0;
        EncFormatError error;
        FormatItemPtr custom = catalogue->addCustomFormatFromItem(base, title, record, {}, &error);
        EXPECT_TRUE(custom) << error.message.toStdString();
        return custom;
    }

    EncFormatMgr *catalogue = nullptr;
};

TEST_F(PickerModel, TabsAreRecentlyThenEachCategoryWithSubCategories)
{
    FormatSelectModel model(catalogue);
    QList<int> ids;
    QStringList labels;
    for (const auto &tab : model.tabs()) {
        ids << tab.identifier;
        labels << tab.label;
    }
    // "Broken" has no sub-category: it is left out (and logged), not an error.
    EXPECT_EQ(ids, (QList<int> {-1, 7, 8, 1, 5}));
    EXPECT_EQ(labels.first(), QStringLiteral("Recently"));
    EXPECT_EQ(model.selectedTab(), FormatSelectModel::kNoTab);
}

TEST_F(PickerModel, ShowingAFormatSelectsItsTabSubCategoryAndRow)
{
    struct Case
    {
        int formatID;
        bool somethingRecent;
        int tab;
        int sub; // -1: none (Recently)
        int selected;
    };
    const Case cases[] = {
        {48, false, 7, 101, 48}, // second row of MP4
        {62, false, 8, 202, 62},   {72, false, 1, 302, 72},
        {9999, false, 7, 101, 47}, // unknown, nothing recent: the video tab, its first sub-category
        {9999, true, -1, -1, 80}, // unknown, with recent formats: the Recently tab
        {-1, true, -1, -1, 80},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.formatID << " recent " << c.somethingRecent);
        for (const auto &recent : catalogue->recently())
            catalogue->deleteRecentlyFormatWithId(recent->iD());
        if (c.somethingRecent)
            catalogue->setRecentlyFormatForID(80);
        FormatSelectModel model(catalogue);
        model.setFormatItemID(c.formatID);
        EXPECT_EQ(model.selectedTab(), c.tab);
        EXPECT_EQ(model.isRecentlyMode(), c.tab == -1);
        EXPECT_EQ(model.selectedSubCategory() ? model.selectedSubCategory()->cID() : -1, c.sub);
        EXPECT_EQ(model.formatID(), c.selected);
        EXPECT_GE(model.selectedFormatRow(), 0);
    }
}

TEST_F(PickerModel, SearchLooksAtEveryTabsFormatsTheirCodecsAndSubCategories)
{
    struct Case
    {
        int category; // the open tab
        QString text;
        int tab; // the tab the search shows
        QList<int> subs;
        QList<int> formats; // of the selected sub-category
    };
    const Case cases[] = {
        // A device, a quality or a format title: its sub-category, narrowed to the matching formats.
        {1, QStringLiteral("ipad"), 1, {301}, {71}},
        {1, QStringLiteral("  TAB "), 1, {302}, {72}},
        {1, QStringLiteral("creme"), 1, {303}, {73}}, // diacritics ignored
        {7, QStringLiteral("HD"), 7, {101}, {47}},
        // A sub-category's own title (a maker, a container) lists all its formats.
        {1, QStringLiteral("Apple"), 1, {301}, {70, 71}},
        {7, QStringLiteral("mk"), 7, {102}, {50}},
        {7, QStringLiteral("o"), 7, {104}, {54, 55}},
        // Nothing in the open tab: the first tab with a match opens.
        {7, QStringLiteral("iPhone"), 1, {301}, {70}},
        {5, QStringLiteral("wav"), 8, {202}, {62}},
        // Codecs: HEVC is only MKV's, from any tab; a codec every video format has lists them all.
        {7, QStringLiteral("HEVC"), 7, {102}, {50}},
        {8, QStringLiteral("hevc"), 7, {102}, {50}},
        {7, QStringLiteral("aac"), 7, {101, 102, 104}, {47, 48}},
        // A name elsewhere wins over a codec in the open tab (MOV's sound is MP3), which counts
        // when no tab has the name.
        {7, QStringLiteral("mp3"), 8, {201}, {60, 61}},
        {1, QStringLiteral("hevc"), 7, {102}, {50}},
        {5, QStringLiteral("Smart"), 8, {201}, {61}},
        {7, QStringLiteral("nothing like it"), 7, {}, {}},
        {7, QString(), 7, {101, 102, 103, 104}, {47, 48}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        FormatSelectModel model(catalogue);
        model.setSelectedCategory(catalogue->categoryForID(c.category));
        model.updateFilter(c.text);
        EXPECT_EQ(model.selectedTab(), c.tab);
        EXPECT_EQ(model.filterText(), c.text);
        EXPECT_EQ(subIDs(model), c.subs);
        EXPECT_EQ(model.showsNote(), c.subs.isEmpty());
        if (!c.subs.isEmpty()) {
            EXPECT_EQ(model.selectedSubCategory()->cID(), c.subs.first());
            EXPECT_EQ(formatIDs(model), c.formats);
        } else {
            EXPECT_EQ(model.selectedSubCategoryRow(), -1);
        }
    }
}

TEST_F(PickerModel, SearchKeepsTheCurrentSubCategoryAndATabChangeClearsIt)
{
    FormatSelectModel model(catalogue);
    model.setFormatItemID(71);
    model.updateFilter(QStringLiteral("i"));
    // iPhone, iPad (Apple), Galaxy Tab? no "i" in "Galaxy Tab"; Crème Phone? no. Apple stays selected.
    EXPECT_EQ(model.selectedSubCategory()->cID(), 301);
    EXPECT_EQ(formatIDs(model), (QList<int> {70, 71}));

    model.setSelectedCategory(catalogue->categoryForID(8));
    EXPECT_TRUE(model.filterText().isEmpty());
    EXPECT_EQ(subIDs(model), (QList<int> {201, 202}));
    // Searching does nothing in the Recently tab.
    model.setSelectedCategory(nullptr);
    model.updateFilter(QStringLiteral("x"));
    EXPECT_TRUE(model.filterText().isEmpty());
    EXPECT_FALSE(model.showsNote());
}

TEST_F(PickerModel, RecentlyListFollowsTheCatalogueAndIsBounded)
{
    FormatSelectModel model(catalogue);
    model.setSelectedCategory(nullptr);
    EXPECT_TRUE(model.formatItemList().isEmpty());
    EXPECT_EQ(model.selectedFormatRow(), -1);

    // Marking formats from the category tabs, most recent first, at most kMaxRecently of them.
    QList<int> marked;
    for (int id : {47, 48, 50, 60, 61, 62, 70, 71, 72, 73, 80, 47}) {
        model.setFormatItemID(id);
        model.setAsRecently();
        marked.removeAll(id);
        marked.prepend(id);
    }
    model.setSelectedCategory(nullptr);
    EXPECT_EQ(formatIDs(model), marked.mid(0, EncFormatMgr::kMaxRecently));
    EXPECT_EQ(model.formatID(), 47);

    model.deleteRecently(47);
    EXPECT_TRUE(model.isRecentlyMode());
    EXPECT_EQ(formatIDs(model), marked.mid(1, EncFormatMgr::kMaxRecently - 1));
    EXPECT_EQ(model.formatID(), marked.at(1));
}

TEST_F(PickerModel, OnlyCustomFormatsAreDeletedAndTheirReplacementIsAnotherFormat)
{
    const FormatItemPtr custom = addCustom(50, QStringLiteral("My MKV"));
    ASSERT_TRUE(custom);
    FormatSelectModel model(catalogue);

    const auto deletion = model.deletionFor(custom);
    ASSERT_TRUE(deletion);
    EXPECT_EQ(deletion->removedID, custom->iD());
    EXPECT_EQ(deletion->replacementID, 50);
    EXPECT_FALSE(model.deletionFor(catalogue->formatItemForID(50)));
    EXPECT_FALSE(model.deletionFor(nullptr));
}

TEST_F(PickerModel, ACustomFormatAloneInItsSubCategoryHasNoReplacement)
{
    // A custom format kept for a sub-category that has no format of the catalogue's own any more.
    const FormatItemPtr custom = addCustom(50, QStringLiteral("Orphan"));
    ASSERT_TRUE(custom);
    const QString file = catalogue->customFormatFile();
    QVariantMap root = PropertyList::read(file).value.toMap();
    QVariantList formats = root.value(QStringLiteral("Formats")).toList();
    QVariantMap dict = formats.first().toMap();
    dict.insert(QStringLiteral("ParentCID"), 103);
    formats[0] = dict;
    root.insert(QStringLiteral("Formats"), formats);
    ASSERT_TRUE(PropertyList::write(file, root));
    catalogue = PickerCatalogue::install();
    const FormatItemPtr orphan = catalogue->formatItemForID(custom->iD());
    ASSERT_TRUE(orphan);
    ASSERT_EQ(orphan->category()->cID(), 103);

    FormatSelectModel model(catalogue);
    const auto deletion = model.deletionFor(orphan);
    ASSERT_TRUE(deletion);
    // Never the deleted format itself: rows would be moved onto a format that is gone.
    EXPECT_EQ(deletion->replacementID, -1);
}

TEST_F(PickerModel, CreateCustomStartsFromTheFirstFormatOfTheSubCategory)
{
    FormatSelectModel model(catalogue);
    model.setFormatItemID(48);
    EXPECT_EQ(model.addCustomTemplateID(), 47);
    EXPECT_FALSE(model.addCustomIsAudio());
    model.setSelectedSubCategory(catalogue->categoryForID(7)->children().at(2)); // "Empty"
    EXPECT_EQ(model.addCustomTemplateID(), -1);
    model.setFormatItemID(61);
    EXPECT_EQ(model.addCustomTemplateID(), 60);
    EXPECT_TRUE(model.addCustomIsAudio());
}

TEST_F(PickerModel, ANewCustomFormatIsListedAfterAReload)
{
    FormatSelectModel model(catalogue);
    model.setFormatItemID(50);
    const FormatItemPtr custom = addCustom(50, QStringLiteral("Mine"));
    model.reloadSubCategory();
    EXPECT_EQ(formatIDs(model), (QList<int> {50, custom->iD()}));
    EXPECT_EQ(model.formatID(), 50);
}

TEST_F(PickerModel, RowTextsFollowTheCategoryAndTheAutomaticFields)
{
    const FormatItemPtr customAudio = addCustom(60, QStringLiteral("Voice"), true);
    const FormatItemPtr customVideo = addCustom(47, QStringLiteral("Clip"));
    struct Case
    {
        FormatItemPtr format;
        QString title, size, encoders, icon;
    };
    const Case cases[] = {
        {catalogue->formatItemForID(47), QStringLiteral("HD MP4"), QStringLiteral("1280*720"),
         QStringLiteral("H.264,AAC"), QStringLiteral("IconVideo")},
        // The resolution bit of the defaults: the source's size.
        {catalogue->formatItemForID(48), QStringLiteral("Same as source"), QStringLiteral("Original Resolution"),
         QStringLiteral("H.264,AAC"), QStringLiteral("IconVideo")},
        // Audio: bit rate in kbit/s, or "Smart Fit" with the audio bit-rate bit.
        {catalogue->formatItemForID(60), QStringLiteral("High Quality"), QStringLiteral("320 kbps"),
         QStringLiteral("AAC,Stereo"), QStringLiteral("IconAudio")},
        {catalogue->formatItemForID(61), QStringLiteral("Smart"), QStringLiteral("Smart Fit"),
         QStringLiteral("AAC,Stereo"), QStringLiteral("IconAudio")},
        {catalogue->formatItemForID(62), QStringLiteral("Lossless Quality"), QStringLiteral("Smart Fit"),
         QStringLiteral("AAC,Stereo"), QStringLiteral("IconAudio")},
        {customAudio, QStringLiteral("Voice"), QStringLiteral("320 kbps"), QStringLiteral("AAC,Stereo"),
         QStringLiteral("IconAudioCustom")},
        {customVideo, QStringLiteral("Clip"), QStringLiteral("1280*720"), QStringLiteral("H.264,AAC"),
         QStringLiteral("IconVideoCustom")},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.format);
        SCOPED_TRACE(c.format->title().toStdString());
        const auto cell = FormatItemFormatSelector::cellContent(*c.format);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->title, c.title);
        EXPECT_EQ(cell->size, c.size);
        EXPECT_EQ(cell->encoders, c.encoders);
        EXPECT_EQ(cell->icon, c.icon);
    }
    // A format in no sub-category has no row (logged), and no exception.
    const FormatItem loose(format(5, QStringLiteral("Loose")));
    EXPECT_FALSE(FormatItemFormatSelector::cellContent(loose));
}

TEST_F(PickerModel, DisplayNamesFollowTheTopCategory)
{
    const struct
    {
        int id;
        const char *name;
    } cases[] = {
        {47, "MP4-HD MP4"},           {48, "MP4"},     {60, "MP3-High Quality"},
        {62, "WAV-Lossless Quality"}, {80, "YouTube"}, {70, "iPhone"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatItemFormatSelector::displayName(*catalogue->formatItemForID(c.id)), QString::fromUtf8(c.name))
            << c.id;
}

TEST_F(PickerModel, SettingsDictionaryKeys)
{
    const FormatItem plain(format(1, QStringLiteral("A")));
    const FormatItem flags(format(2, QStringLiteral("B"),
                                  {{QStringLiteral("DisableVideo"), false},
                                   {QStringLiteral("defaultAudioBitrate"), 192},
                                   {QStringLiteral("sameAsSource"), 2},
                                   {QStringLiteral("lossless"), 1},
                                   {QStringLiteral("open4K"), true},
                                   {QStringLiteral("Defaults"), QVariantMap {{QStringLiteral("AudioChnanel"), 6}}}}));
    EXPECT_TRUE(FormatItemFormatSelector::hasDisableVideo(plain));
    EXPECT_FALSE(FormatItemFormatSelector::hasDisableVideo(flags));
    EXPECT_EQ(FormatItemFormatSelector::defaultBitRate(flags), 192);
    EXPECT_FALSE(FormatItemFormatSelector::isSameAsSource(flags)); // only 1 means yes
    EXPECT_TRUE(FormatItemFormatSelector::isLossless(flags));
    EXPECT_TRUE(FormatItemFormatSelector::isOpen4K(flags));
    EXPECT_FALSE(FormatItemFormatSelector::isOpen4K(plain));
    EXPECT_EQ(FormatItemFormatSelector::defaultChannel(plain), QStringLiteral("Stereo"));
    EXPECT_EQ(FormatItemFormatSelector::defaultChannel(flags), QStringLiteral("5.1 Surround"));
}

} // namespace
