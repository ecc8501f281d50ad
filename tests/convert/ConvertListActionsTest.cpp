// The conversion list's context menu (model and actions), the row buttons that open windows, and the
// drag-and-drop rules, without widgets.
#include "CameraDeviceManager.h"
#include "ConvertListDrag.h"
#include "ConvertListMenu.h"
#include "ConvertRowActionOpener.h"
#include "ConvertTestSupport.h"
#include "ConverterStatus.h"
#include "MediaLoaderCtr.h"
#include "RecordingThumbnailCenter.h"
#include "ThumbnailCenter.h"
#include "tagEncodeParamEx.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <vector>

using namespace ConvertTestSupport;
using namespace Qt::StringLiterals;
using Action = ConvertListMenu::Action;

namespace {

QStringList strings(const std::vector<const char *> &texts)
{
    QStringList out;
    for (const char *text : texts)
        out << QString::fromUtf8(text);
    return out;
}

// --- the landing rule and the drag picture's rows --------------------------------------------------

struct LandingCase
{
    QList<int> rows;
    int dropRow;
    std::optional<int> landing;
    QList<int> order; // of 8 rows; empty: unchanged
};

TEST(ConvertListDrag, WhereDroppedRowsLand)
{
    const QList<int> unchanged = {0, 1, 2, 3, 4, 5, 6, 7};
    const QList<LandingCase> cases = {
        // A block dropped onto itself or the gap below it stays.
        {{2, 3, 4}, 2, std::nullopt, {}},
        {{2, 3, 4}, 3, std::nullopt, {}},
        {{2, 3, 4}, 4, std::nullopt, {}},
        {{2, 3, 4}, 5, std::nullopt, {}},
        {{0}, 1, std::nullopt, {}},
        {{2, 3, 4}, 0, 0, {2, 3, 4, 0, 1, 5, 6, 7}},
        {{2, 3, 4}, 8, 5, {0, 1, 5, 6, 7, 2, 3, 4}},
        // Rows from both sides of the gap close up around it, in their former order.
        {{2, 5}, 4, 3, {0, 1, 3, 2, 5, 4, 6, 7}},
        {{5, 2}, 4, 3, {0, 1, 3, 2, 5, 4, 6, 7}},
        {{7}, 0, 0, {7, 0, 1, 2, 3, 4, 5, 6}},
        {{0, 7}, 4, 3, {1, 2, 3, 0, 7, 4, 5, 6}},
        // Nothing to move, or indexes that are not rows of the list.
        {{}, 3, std::nullopt, {}},
        {{8}, 0, std::nullopt, {}},
        {{-1}, 0, std::nullopt, {}},
        {{1, 1}, 5, std::nullopt, {}},
        {{1}, 9, std::nullopt, {}},
        {{1}, -1, std::nullopt, {}},
    };
    for (const LandingCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "rows " << c.rows.size() << " first "
                                        << (c.rows.isEmpty() ? -1 : c.rows.first()) << " drop " << c.dropRow);
        EXPECT_EQ(ConvertListDrag::landingRow(c.rows, c.dropRow, 8), c.landing);
        EXPECT_EQ(ConvertListDrag::orderAfterMove(c.rows, c.dropRow, 8), c.order.isEmpty() ? unchanged : c.order);
    }
}

TEST(ConvertListDrag, RowsDrawnWhenTheyDoNotFitOnTheScreen)
{
    struct Case
    {
        QList<int> rows;
        int firstVisible;
        int screenRows;
        QList<int> drawn;
    };
    const QList<Case> cases = {
        {{3, 4, 9}, 0, 10, {3, 4, 9}}, // the span fits
        {{0, 5, 10, 20, 30}, 8, 10, {10}}, // a window from the first visible row
        {{0, 5, 10, 20, 30}, 25, 10, {30}}, // ends at the last dragged row, not past it
        {{0, 5, 10, 20, 30}, 0, 10, {0, 5}},
        {{0, 50}, 10, 10, {0}}, // none in the visible part: from the first dragged row
        {{4, 6}, 0, 0, {4}}, // a screen smaller than a row still draws one
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConvertListDrag::rowsToDraw(c.rows, c.firstVisible, c.screenRows), c.drawn);
}

TEST(ConvertListDrag, RowDataOnlyDecodesForItsOwnList)
{
    const QByteArray data = ConvertListDrag::encodeRows({1, 4}, 0x1234);
    EXPECT_EQ(ConvertListDrag::decodeRows(data, 0x1234), (QList<int> {1, 4}));
    EXPECT_EQ(ConvertListDrag::decodeRows(data, 0x5678), std::nullopt);
    EXPECT_EQ(ConvertListDrag::decodeRows(QByteArray("1,4"), 0x1234), std::nullopt);
    EXPECT_EQ(ConvertListDrag::decodeRows(data.left(data.size() - 2), 0x1234), std::nullopt);
}

// --- the list ----------------------------------------------------------------------------------------

// Records what the list opens and answers from a script.
class RecordingOpener : public ConvertRowActionOpener
{
public:
    QStringList revealed;
    IM_MediaItemList played;
    IM_MediaItemList informed;
    std::optional<int> trimResult;
    std::function<void(const IM_MediaItemPtr &)> onTrim;
    std::optional<IM_MediaItemList> effectResult;
    QList<int> effectTypes;
    IM_MediaItemList effectEditable;
    std::optional<int> compressResult;
    QVariantMap compressSettings;
    std::optional<QString> metadataTitle; // after OK; empty: cancelled; none: no editor
    bool hasPlayer = true;

    bool playMediaItem(const IM_MediaItemPtr &item) override
    {
        played << item;
        return hasPlayer;
    }
    bool showMediaInformation(const IM_MediaItemPtr &item) override
    {
        informed << item;
        return true;
    }
    std::optional<int> runTrimWindow(const IM_MediaItemPtr &item, bool) override
    {
        if (onTrim)
            onTrim(item);
        return trimResult;
    }
    std::optional<IM_MediaItemList> runEffectWindow(int type, const IM_MediaItemPtr &, const IM_MediaItemList &editable,
                                                    bool) override
    {
        effectTypes << type;
        effectEditable = editable;
        return effectResult;
    }
    std::optional<int> runCompressDialog(const IM_MediaItemPtr &, QVariantMap &settings) override
    {
        if (compressResult == 1)
            settings = compressSettings;
        return compressResult;
    }
    std::optional<QString> openMetadataEditor(MediaItemViewCtr &row) override
    {
        if (!metadataTitle)
            return std::nullopt;
        // A cancelled editing leaves the item's tags as they were (here the source's own title).
        if (!metadataTitle->isEmpty())
            row.mediaItem()->id3Info().title = *metadataTitle;
        return metadataTitle;
    }
    void revealInFileManager(const QStringList &paths) override { revealed << paths; }
};

class OrderRecordingPage : public RecordingPage
{
public:
    QList<QPair<QList<int>, int>> orders;
    std::optional<bool> acceptDrag;
    void convertingViewDidChangeOrder(ConvertingViewCtrl &, const QList<int> &from, int to) override
    {
        orders.append({from, to});
    }
    std::optional<bool> convertingViewShouldAcceptDrag(ConvertingViewCtrl &) override { return acceptDrag; }
};

class ConvertListActions : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        thumbnails = &installRecordingThumbnails();
        makeList(0);
    }
    void TearDown() override
    {
        list.reset();
        ThumbnailCenter::setDefaultThumbnailCenter(nullptr);
        ConvertFixture::TearDown();
    }
    void makeList(int type)
    {
        list = std::make_unique<ConvertingViewCtrl>(type);
        list->setDialogs(&dialogs);
        list->setDelegate(&page);
        list->setRowActionOpener(&opener);
        list->setFinishedSoundPlayer([] {});
    }
    // Rows of files that exist (the player and the editors need them).
    void add(int count)
    {
        IM_MediaItemList items;
        for (int i = 0; i < count; ++i) {
            const QString path = dir.filePath(QStringLiteral("%1.mp4").arg(QChar(u'a' + i)));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            items << fakeItem(path);
        }
        list->addMediaFiles(items);
    }
    MediaItemViewCtr &row(int index) { return *list->getMediaNodeArray().at(index); }
    std::shared_ptr<FakeConvertTask> taskOf(int index)
    {
        return std::dynamic_pointer_cast<FakeConvertTask>(row(index).converterItem());
    }
    // The menu as text: titles in order, "-" for separators, "!" before disabled entries.
    QStringList menu() const
    {
        QStringList text;
        for (const auto &entry : ConvertListMenu::entries(*list))
            text << (entry.action == Action::Separator
                         ? QStringLiteral("-")
                         : QString((entry.enabled ? QString() : QStringLiteral("!")) + entry.title));
        return text;
    }
    QStringList disabled() const
    {
        QStringList text;
        for (const auto &entry : ConvertListMenu::entries(*list)) {
            if (entry.action != Action::Separator && !entry.enabled)
                text << entry.title;
        }
        return text;
    }

    QTemporaryDir dir;
    FakeConvertTaskFactory factory;
    ScriptedDialogs dialogs;
    OrderRecordingPage page;
    RecordingOpener opener;
    RecordingThumbnailCenter *thumbnails = nullptr; // the default center while the test runs
    std::unique_ptr<ConvertingViewCtrl> list;
};

TEST_F(ConvertListActions, MenuEntriesFollowTheSelectedRowsAndTheirTasks)
{
    EXPECT_TRUE(menu().isEmpty()); // an empty list shows no menu
    add(3);
    list->setSelectedRows({});
    EXPECT_EQ(menu(),
              strings({"Play", "Convert", "-", "Pause", "Resume", "-", "Remove", "Remove All", "-", "Media Information",
                       "Fix Video Metadata", "-", "Open Source Location", "Open Output Location"}));

    struct Case
    {
        const char *name;
        QList<int> selection;
        std::vector<const char *> disabled;
    };
    // Row 0 converts, row 1 is paused, row 2 is idle.
    row(0).clickStart();
    taskOf(0)->fakeStart();
    row(1).clickStart();
    taskOf(1)->fakeStart();
    row(1).clickStart();
    ASSERT_EQ(row(1).converterStatus(), ConverterStatus::Paused);
    const QList<Case> cases = {
        {"idle", {2}, {"Pause", "Resume", "Open Output Location"}},
        {"converting", {0}, {"Convert", "Resume", "Open Output Location"}},
        {"paused", {1}, {"Convert", "Pause", "Open Output Location"}},
        {"paused and idle", {1, 2}, {"Pause", "Open Output Location"}},
        {"converting and paused", {0, 1}, {"Convert", "Open Output Location"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        list->setSelectedRows(c.selection);
        EXPECT_EQ(disabled(), strings(c.disabled));
    }

    taskOf(0)->fakeEnd(IM_ConvertTask::Succeeded);
    list->setSelectedRows({0});
    EXPECT_EQ(disabled(), strings({"Convert", "Pause", "Resume"}));
    // The location shown is that of the file the run wrote.
    list->performMenuAction(Action::OpenOutputLocation);
    EXPECT_EQ(opener.revealed, QStringList {taskOf(0)->outputFile()});

    // A failed row keeps its task; it can be converted again from the menu as from its own button.
    taskOf(1)->fakeEnd(IM_ConvertTask::Failed);
    ASSERT_EQ(row(1).converterStatus(), ConverterStatus::Failed);
    for (const QList<int> &selection : {QList<int> {1}, QList<int> {0, 1}}) {
        list->setSelectedRows(selection);
        EXPECT_FALSE(disabled().contains(QStringLiteral("Convert"))) << menu().join(QLatin1Char(',')).toStdString();
    }
    list->setSelectedRows({1});
    const auto failed = taskOf(1);
    list->performMenuAction(Action::Convert);
    EXPECT_NE(row(1).converterItem(), failed);
    EXPECT_TRUE(row(1).isWaiting() || row(1).isRunning()) << row(1).converterStatus();
}

TEST_F(ConvertListActions, MergeBurnAndEditListMenus)
{
    UserDefaults::standard().setObject(QStringLiteral("MegerConvertOneMode"), true);
    add(2);
    list->setMergerAll(true);
    list->setSelectedRows({0});
    // No merged run yet: nothing to pause, resume or show.
    EXPECT_EQ(disabled(), strings({"Pause", "Resume", "Open Output Location"}));
    list->startConverterAll();
    const auto merge = factory.tasks.first();
    merge->fakeStart();
    EXPECT_EQ(disabled(), strings({"Convert", "Resume", "Remove", "Remove All", "Open Output Location"}));
    list->performMenuAction(Action::Pause);
    EXPECT_EQ(merge->pauseCount, 1);
    EXPECT_EQ(row(0).converterStatus(), ConverterStatus::Paused);
    EXPECT_EQ(disabled(), strings({"Convert", "Pause", "Remove", "Remove All", "Open Output Location"}));
    list->performMenuAction(Action::Resume);
    EXPECT_EQ(merge->resumeCount, 1);
    EXPECT_EQ(row(0).converterStatus(), ConverterStatus::Converting);
    merge->fakeFinishOneSource();
    merge->fakeFinishOneSource();
    merge->fakeEnd(IM_ConvertTask::Succeeded);
    // Finished: its output can be shown, from any of its rows.
    EXPECT_EQ(disabled(), strings({"Pause", "Resume"}));
    list->performMenuAction(Action::OpenOutputLocation);
    EXPECT_EQ(opener.revealed, QStringList {merge->outputFile()});

    makeList(1);
    add(1);
    EXPECT_EQ(menu(), strings({"Play", "-", "Remove", "Remove All", "-", "Media Information", "Open Source Location"}));

    makeList(2);
    add(1);
    EXPECT_TRUE(menu().contains(QStringLiteral("!Save"))); // not edited yet
    row(0).setHasEdited();
    EXPECT_TRUE(menu().contains(QStringLiteral("Save")));
}

TEST_F(ConvertListActions, MenuActionsReachTheEngineAndTheRows)
{
    add(3);
    list->setSelectedRows({0, 1});
    list->performMenuAction(Action::Convert);
    ASSERT_TRUE(taskOf(0) && taskOf(1));
    EXPECT_FALSE(row(2).converterItem());
    taskOf(0)->fakeStart();
    taskOf(1)->fakeStart();

    list->setSelectedRows({0});
    list->performMenuAction(Action::Pause);
    EXPECT_EQ(taskOf(0)->pauseCount, 1);
    EXPECT_EQ(taskOf(1)->pauseCount, 0);
    EXPECT_EQ(row(0).converterStatus(), ConverterStatus::Paused);
    list->performMenuAction(Action::Resume);
    EXPECT_EQ(taskOf(0)->resumeCount, 1);
    EXPECT_EQ(row(0).converterStatus(), ConverterStatus::Converting);

    // Removing a running row asks; a no leaves it running.
    const auto running = taskOf(1);
    list->setSelectedRows({1});
    dialogs.questionAnswers = {0};
    list->performMenuAction(Action::Remove);
    EXPECT_EQ(running->cancelCount, 0);
    EXPECT_EQ(list->getMediaNodeArray().size(), 3);
    dialogs.questionAnswers = {1};
    list->performMenuAction(Action::Remove);
    EXPECT_EQ(running->cancelCount, 1);
    EXPECT_EQ(titles(*list), strings({"a", "c"}));
    EXPECT_EQ(dialogs.questions.size(), 2);

    // An idle row goes without a question.
    list->setSelectedRows({1});
    list->performMenuAction(Action::Remove);
    EXPECT_EQ(titles(*list), strings({"a"}));
    EXPECT_EQ(dialogs.questions.size(), 2);

    dialogs.questionAnswers = {1};
    list->performMenuAction(Action::RemoveAll);
    EXPECT_TRUE(list->getMediaNodeArray().isEmpty());
}

TEST_F(ConvertListActions, ActionsWithoutASelectedRowDoNothing)
{
    add(2);
    list->setSelectedRows({});
    for (const Action action : {Action::Play, Action::Convert, Action::Remove, Action::MediaInformation,
                                Action::OpenSourceLocation, Action::OpenOutputLocation})
        list->performMenuAction(action);
    EXPECT_TRUE(factory.tasks.isEmpty());
    EXPECT_EQ(list->getMediaNodeArray().size(), 2);
    EXPECT_TRUE(opener.played.isEmpty() && opener.informed.isEmpty() && opener.revealed.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ConvertListActions, PlayInformationAndLocations)
{
    add(2);
    list->setSelectedRows({1});
    list->performMenuAction(Action::Play);
    ASSERT_EQ(opener.played.size(), 1);
    EXPECT_EQ(opener.played.first(), row(1).mediaItem());
    EXPECT_EQ(list->playIndex(), 1);
    list->performMenuAction(Action::MediaInformation);
    EXPECT_EQ(opener.informed, IM_MediaItemList {row(1).mediaItem()});
    list->performMenuAction(Action::OpenSourceLocation);
    EXPECT_EQ(opener.revealed, QStringList {row(1).mediaItem()->mediaPath()});

    // A source that is gone is not played; a missing player says so.
    QFile::remove(row(0).mediaItem()->mediaPath());
    row(0).clickPlay();
    EXPECT_EQ(opener.played.size(), 1);
    opener.hasPlayer = false;
    row(1).clickPlay();
    EXPECT_EQ(dialogs.messages, strings({"The player is not available yet."}));

    // Without an opener every window is "not available", and nothing else happens.
    list->setRowActionOpener(nullptr);
    dialogs.messages.clear();
    list->performMenuAction(Action::MediaInformation);
    row(1).clickEdit(0);
    row(1).clickEdit(2);
    row(1).clickCompress();
    EXPECT_EQ(dialogs.messages,
              strings({"The media information window is not available yet.", "The trim window is not available yet.",
                       "The video editor is not available yet.", "The compression window is not available yet."}));
    EXPECT_FALSE(row(1).hasEdited());
}

TEST_F(ConvertListActions, TrimmingIntoSectionsMakesEditedRowsAfterTheRow)
{
    add(2);
    const IM_MediaItemPtr item = row(0).mediaItem();
    opener.onTrim = [](const IM_MediaItemPtr &trimmed) {
        trimmed->removeAllTrimSections();
        trimmed->addTrimSection(TrimSection::create(0, 0.2));
        trimmed->addTrimSection(TrimSection::create(3, 0.2));
        trimmed->addTrimSection(TrimSection::create(7.6, 0.2));
    };
    opener.trimResult = 2;
    row(0).clickEdit(0);
    ASSERT_EQ(list->getMediaNodeArray().size(), 4);
    EXPECT_EQ(row(0).mediaItem(), item);
    EXPECT_EQ(row(3).displayName(), QStringLiteral("b"));
    const QList<double> starts = {0, 3, 7.6};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto &sections = row(i).mediaItem()->trimSections();
        ASSERT_EQ(sections.size(), 1);
        EXPECT_DOUBLE_EQ(sections.first()->start(), starts.at(i));
        EXPECT_TRUE(row(i).hasEdited());
        EXPECT_EQ(row(i).mediaItem()->mediaPath(), item->mediaPath());
    }
    EXPECT_FALSE(row(3).hasEdited());
    // The new rows are free titles of their own and ask for pictures at their starts.
    EXPECT_EQ(titles(*list), strings({"a", "a(1)", "a(2)", "b"}));
    EXPECT_EQ(thumbnails->levelRequests, (QList<QPair<QString, double>> {{item->mediaPath(), 3}, {item->mediaPath(), 7}}));

    // A plain trim keeps the row's encoding: compression is applied again only to a compressed row.
    const int bitRate = row(3).mediaItem()->encodeParam()->VideoParam.VideoBitrate;
    opener.onTrim = {};
    opener.trimResult = 1;
    row(3).clickEdit(0);
    EXPECT_TRUE(row(3).hasEdited());
    EXPECT_EQ(row(3).mediaItem()->encodeParam()->VideoParam.VideoBitrate, bitRate);
    EXPECT_FALSE(row(3).hasCompressParam());

    // A cancelled trim changes nothing.
    opener.trimResult = 0;
    row(2).clickEdit(0);
    EXPECT_EQ(list->getMediaNodeArray().size(), 4);
    EXPECT_EQ(row(2).mediaItem()->trimSections().size(), 1);
}

// A converted row stays done until its output changes: Convert All leaves it alone, while a trim
// (into separate files too) or a new format makes it ready, with its Convert button, and the next
// Convert All converts it again.
TEST_F(ConvertListActions, AChangedOutputMakesAConvertedRowConvertibleAgain)
{
    add(2);
    const auto convertAll = [&] {
        const qsizetype before = factory.tasks.size();
        list->startConverterAll();
        QList<int> queued;
        for (int i = 0; i < list->getMediaNodeArray().size(); ++i) {
            if (row(i).converterStatus() == ConverterStatus::Waiting)
                queued << i;
        }
        for (qsizetype i = before; i < factory.tasks.size(); ++i) {
            factory.tasks.at(i)->fakeStart();
            factory.tasks.at(i)->fakeEnd(IM_ConvertTask::Succeeded);
        }
        return queued;
    };
    EXPECT_EQ(convertAll(), (QList<int> {0, 1}));
    EXPECT_EQ(statuses(*list), (QList<int> {ConverterStatus::Successful, ConverterStatus::Successful}));
    EXPECT_FALSE(row(0).look().startButtonEnabled);
    EXPECT_TRUE(convertAll().isEmpty());

    opener.onTrim = [](const IM_MediaItemPtr &trimmed) {
        trimmed->removeAllTrimSections();
        trimmed->addTrimSection(TrimSection::create(0, 0.2));
        trimmed->addTrimSection(TrimSection::create(3, 0.2));
    };
    opener.trimResult = 2;
    row(0).clickEdit(0);
    ASSERT_EQ(list->getMediaNodeArray().size(), 3);
    EXPECT_EQ(statuses(*list),
              (QList<int> {ConverterStatus::Ready, ConverterStatus::Ready, ConverterStatus::Successful}));
    EXPECT_TRUE(row(0).look().startButtonEnabled);
    EXPECT_EQ(convertAll(), (QList<int> {0, 1}));

    // A plain trim, and a new format for one row.
    opener.onTrim = {};
    opener.trimResult = 1;
    row(1).clickEdit(0);
    list->changeConverterFormatWithFormat(row(2));
    list->formatSelectorDidSelectItem(58);
    list->formatSelectorWillDismiss();
    EXPECT_EQ(statuses(*list),
              (QList<int> {ConverterStatus::Successful, ConverterStatus::Ready, ConverterStatus::Ready}));
    EXPECT_EQ(convertAll(), (QList<int> {1, 2}));
}

// Rows made as parts of a merge are done too: Convert All makes no second merge of them, and with
// merging off it does not convert them one by one.
TEST_F(ConvertListActions, MergedRowsAreNotConvertedAgain)
{
    add(2);
    list->setMergerAll(true);
    list->startConverterAll();
    ASSERT_EQ(factory.tasks.size(), 1);
    const auto merge = factory.tasks.first();
    merge->fakeStart();
    merge->fakeFinishOneSource();
    merge->fakeFinishOneSource();
    merge->fakeEnd(IM_ConvertTask::Succeeded);
    ASSERT_EQ(statuses(*list), (QList<int> {ConverterStatus::Successful, ConverterStatus::Successful}));

    list->startConverterAll();
    EXPECT_EQ(factory.tasks.size(), 1);
    list->setMergerAll(false);
    list->startConverterAll();
    EXPECT_EQ(factory.tasks.size(), 1);
    EXPECT_EQ(statuses(*list), (QList<int> {ConverterStatus::Successful, ConverterStatus::Successful}));

    // A row whose output changes converts on its own.
    list->changeConverterFormatWithFormat(row(1));
    list->formatSelectorDidSelectItem(58);
    list->startConverterAll();
    ASSERT_EQ(factory.tasks.size(), 2);
    EXPECT_EQ(factory.tasks.last()->mediaItem(), row(1).mediaItem());
}

TEST_F(ConvertListActions, EditorCompressAndMetadataResultsReachTheRows)
{
    add(3);
    opener.effectResult = IM_MediaItemList {row(0).mediaItem(), row(2).mediaItem()};
    row(0).clickEdit(2);
    EXPECT_EQ(opener.effectTypes, QList<int> {2});
    EXPECT_EQ(opener.effectEditable.size(), 3);
    EXPECT_TRUE(row(0).hasEdited());
    EXPECT_FALSE(row(1).hasEdited());
    EXPECT_TRUE(row(2).hasEdited());
    row(1).clickEdit(3); // subtitle: the editor's fourth page
    row(1).clickEdit(1);
    EXPECT_EQ(opener.effectTypes, (QList<int> {2, 4, 1}));

    opener.compressResult = 1;
    opener.compressSettings = {{QStringLiteral("kVCompressBitRateKey"), 800}};
    row(1).clickCompress();
    EXPECT_EQ(row(1).compressParam(), opener.compressSettings);
    opener.compressResult = 0;
    opener.compressSettings.clear();
    row(2).clickCompress();
    EXPECT_FALSE(row(2).hasCompressParam());

    // The metadata editor's title becomes the row's when it is free.
    opener.metadataTitle = QStringLiteral("Holiday");
    row(0).clickSearchMetaData();
    EXPECT_EQ(row(0).displayName(), QStringLiteral("Holiday"));
    opener.metadataTitle = QStringLiteral("Holiday");
    list->setSelectedRows({1});
    list->performMenuAction(Action::FixVideoMetadata);
    EXPECT_EQ(row(1).displayName(), QStringLiteral("b"));
    EXPECT_EQ(dialogs.messages, strings({"This output title has already been used!"}));

    // Cancel renames nothing, not even to the title the source's tags carry.
    row(2).mediaItem()->id3Info().title = QStringLiteral("Tagged");
    opener.metadataTitle = QString();
    row(2).clickSearchMetaData();
    EXPECT_EQ(row(2).displayName(), QStringLiteral("c"));
}

TEST_F(ConvertListActions, ReorderingByDrop)
{
    add(5);
    list->setPlayIndex(3); // "d" is being played
    list->setSelectedRows({1, 2});
    const std::unique_ptr<QMimeData> data = list->writeRowsWithIndexes({1, 2});
    ASSERT_TRUE(data);
    EXPECT_EQ(list->validateDrop(*data, 5), Qt::MoveAction);
    EXPECT_FALSE(list->acceptDrop(*data, 3)); // onto itself
    EXPECT_TRUE(page.orders.isEmpty());
    ASSERT_TRUE(list->acceptDrop(*data, 5));
    EXPECT_EQ(titles(*list), strings({"a", "d", "e", "b", "c"}));
    EXPECT_EQ(list->selectedRows(), (QList<int> {3, 4}));
    EXPECT_EQ(list->playIndex(), 1);
    EXPECT_EQ(page.orders.size(), 1);
    EXPECT_EQ(page.orders.first().first, (QList<int> {1, 2}));
    EXPECT_EQ(page.orders.first().second, 5);

    // Only selected rows are dragged, and only while dragging is allowed.
    EXPECT_FALSE(list->writeRowsWithIndexes({0}));
    list->setCanDrog(false);
    list->setSelectedRows({0});
    EXPECT_FALSE(list->writeRowsWithIndexes({0}));
    EXPECT_EQ(list->validateDrop(*data, 0), Qt::IgnoreAction);
    EXPECT_FALSE(list->acceptDrop(*data, 0));
    list->setCanDrog(true);

    // Rows of another list are not this list's rows.
    ConvertingViewCtrl other;
    other.addMediaFiles({fakeItem(QStringLiteral("/src/x.mp4"))});
    other.setSelectedRows({0});
    const std::unique_ptr<QMimeData> foreign = other.writeRowsWithIndexes({0});
    ASSERT_TRUE(foreign);
    EXPECT_EQ(list->validateDrop(*foreign, 0), Qt::IgnoreAction);
    EXPECT_FALSE(list->acceptDrop(*foreign, 0));

    // Rows that left the list since the drag began are not moved.
    list->setSelectedRows({4});
    const std::unique_ptr<QMimeData> stale = list->writeRowsWithIndexes({4});
    list->mediaItemDidDelete(row(4));
    EXPECT_FALSE(list->acceptDrop(*stale, 0));
    EXPECT_EQ(titles(*list), strings({"a", "d", "e", "b"}));
}

TEST_F(ConvertListActions, ReorderingWaitsForAMergedRun)
{
    UserDefaults::standard().setObject(QStringLiteral("MegerConvertOneMode"), true);
    add(3);
    list->setMergerAll(true);
    list->setSelectedRows({2});
    const std::unique_ptr<QMimeData> data = list->writeRowsWithIndexes({2});
    list->startConverterAll();
    factory.tasks.first()->fakeStart();
    EXPECT_FALSE(list->acceptDrop(*data, 0));
    EXPECT_EQ(titles(*list), strings({"a", "b", "c"}));
}

TEST_F(ConvertListActions, DroppedFilesLoadAfterTheDrop)
{
    auto loader = std::make_unique<FakeMediaLoader>();
    FakeMediaLoader *fake = loader.get();
    ZQMediaLoader::setDefaultMediaLoader(std::move(loader));
    const QString path = dir.filePath(QStringLiteral("dropped.mp4"));
    QFile(path).open(QIODevice::WriteOnly);
    fake->setItems(path, {fakeItem(path)});

    // What a drag carries is judged in the background; the answer holds for the rest of the drag.
    const auto settled = [&](const QMimeData &data) {
        list->dragEntered();
        list->validateDrop(data, 0);
        EXPECT_TRUE(waitFor([&] { return !list->isDropVerdictPending(); }, 5000));
        return list->validateDrop(data, 0);
    };
    QMimeData nothing;
    nothing.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.mp4")))});
    EXPECT_EQ(settled(nothing), Qt::IgnoreAction);
    QMimeData empty;
    empty.setUrls({});
    EXPECT_FALSE(list->acceptDrop(empty, 0));

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path)});
    EXPECT_EQ(settled(files), Qt::CopyAction);
    page.acceptDrag = false;
    EXPECT_EQ(list->validateDrop(files, 0), Qt::IgnoreAction);
    EXPECT_FALSE(list->acceptDrop(files, 0));
    page.acceptDrag.reset();
    ASSERT_TRUE(list->acceptDrop(files, 0));
    EXPECT_TRUE(fake->requests.isEmpty()); // the load starts after the drop
    ASSERT_TRUE(waitFor([&] { return list->getMediaNodeArray().size() == 1; }, 5000));
    EXPECT_EQ(fake->requests.size(), 1);
    EXPECT_EQ(row(0).mediaItem()->mediaPath(), path);

    // Media-browser entries are paths, one a line.
    QMimeData browser;
    browser.setData(QString::fromLatin1(ConvertingViewCtrl::kMediaBrowserMimeType), path.toUtf8() + "\n");
    EXPECT_EQ(settled(browser), Qt::CopyAction);
}

// A drag reports every move of the pointer. Judging the dragged files lists the dragged folders;
// that is done once per drag and away from the main thread, so that moving a large folder over the
// list never holds the window up.
TEST_F(ConvertListActions, DraggedFoldersAreJudgedOncePerDragOffTheMainThread)
{
    QDir(dir.path()).mkdir(QStringLiteral("big"));
    const QString big = dir.filePath(QStringLiteral("big"));
    for (int i = 0; i < 5000; ++i)
        QFile(QStringLiteral("%1/note%2.txt").arg(big).arg(i)).open(QIODevice::WriteOnly);
    QFile(big + QStringLiteral("/zz-clip.mp4")).open(QIODevice::WriteOnly);
    // The verdict is a background job: on a busy machine it can queue behind the earlier cases'
    // thumbnail and probe jobs for a while.
    constexpr int kVerdictWait = 120000;

    std::atomic<int> judged {0};
    std::atomic<bool> onMainThread {false};
    QThread *const mainThread = QThread::currentThread();
    list->setDropAcceptanceRule([&](int importType, const QStringList &paths) {
        ++judged;
        if (QThread::currentThread() == mainThread)
            onMainThread = true;
        return MediaLoaderCtr::isShouldAcceptDragWithType(importType, paths);
    });
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(big)});

    for (int drag = 1; drag <= 2; ++drag) {
        list->dragEntered();
        qint64 longest = 0;
        // The enter event and the moves of one drag, some while the verdict is still out.
        for (int move = 0; move < 200; ++move) {
            QElapsedTimer stall;
            stall.start();
            const Qt::DropAction action = list->validateDrop(folder, move % 4);
            longest = std::max(longest, stall.elapsed());
            EXPECT_NE(action, Qt::MoveAction);
            if (move == 100) {
                ASSERT_TRUE(waitFor([&] { return !list->isDropVerdictPending(); }, kVerdictWait));
            }
        }
        // The stall is printed for a reader: what keeps it short is that the moves never read the folder
        // (judged once, off the main thread); a loaded machine would stretch a bound on the time here.
        std::cout << "drag " << drag << ": longest main-thread stall " << longest << " ms\n";
        EXPECT_EQ(list->validateDrop(folder, 0), Qt::CopyAction);
        EXPECT_EQ(judged.load(), drag);
    }
    EXPECT_FALSE(onMainThread.load());
    // Judging files never starts the camcorder watching.
    EXPECT_FALSE(CameraDeviceManager::sharedExists());

    // A folder without media is refused once the verdict is in.
    QFile::remove(big + QStringLiteral("/zz-clip.mp4"));
    list->dragEntered();
    list->validateDrop(folder, 0);
    ASSERT_TRUE(waitFor([&] { return !list->isDropVerdictPending(); }, kVerdictWait));
    EXPECT_EQ(list->validateDrop(folder, 0), Qt::IgnoreAction);
}

} // namespace

TEST_F(ConvertListActions, UploadItemsNeedRowsAndNoRun)
{
    const auto state = [&](const QString &action) {
        bool isCare = false;
        const bool enabled = list->validateMenuItem(action, &isCare);
        return std::pair {isCare, enabled};
    };
    const QString uploads[]
        = {u"clickUploadingToYouTube:"_s, u"clickUploadingToFacebook:"_s, u"clickUploadingToVimeo:"_s};
    for (const QString &action : uploads)
        EXPECT_EQ(state(action), std::pair(true, false)) << "empty list";
    EXPECT_EQ(state(u"clickRemove:"_s), std::pair(false, false)); // not the list's: left alone

    add(2);
    for (const QString &action : uploads)
        EXPECT_EQ(state(action), std::pair(true, true)) << "rows, no run";
    list->startConverterAll();
    for (const QString &action : uploads)
        EXPECT_EQ(state(action), std::pair(true, false)) << "running";

    // The items reach the list by name, as the main window routes them, and start nothing.
    const qsizetype tasks = factory.tasks.size();
    for (const char *method : {"clickUploadingToYouTube", "clickUploadingToFacebook", "clickUploadingToVimeo"})
        EXPECT_TRUE(QMetaObject::invokeMethod(list.get(), method)) << method;
    EXPECT_EQ(factory.tasks.size(), tasks);
    EXPECT_FALSE(list->isBeginExportWndModalSession());
}
