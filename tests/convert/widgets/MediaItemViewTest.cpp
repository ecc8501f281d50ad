#include "MediaItemView.h"
#include "BXEditTitle.h"
#include "BXEditTitleDelegate.h"
#include "CMMenu.h"
#include "ConvertArgumentBuilder.h"
#include "ConvertFailureText.h"
#include "ConvertTestSupport.h"
#include "ConverterStatus.h"
#include "CustomPopUpButton.h"
#include "CustomerProgressView.h"
#include "IM_MediaItemExtended.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MGPullDownButton.h"
#include "MediaItemDetails.h"
#include "MediaItemViewCtrDelegate.h"
#include "MediaProbe.h"
#include "SlicesManager.h"
#include "TestMedia.h"
#include "TextFormatting.h"
#include "ThemeColor.h"
#include "TitleFormatter.h"
#include "TrimSectionCheck.h"
#include "UIManager.h"
#include "VRIMageRadioButton.h"
#include "VRModeMenuModel.h"
#include "tagEncodeParamEx.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

#include <gtest/gtest.h>

using namespace ConvertTestSupport;
using namespace ConverterStatus;

namespace {

// Records what a row asks of its owner; title edits are accepted as the list accepts them.
class RecordingOwner : public MediaItemViewCtrDelegate
{
public:
    QStringList calls;
    bool mayChange = true;
    void mediaItemStartConverter(MediaItemViewCtr &) override { calls << QStringLiteral("start"); }
    void mediaItemwillPause(MediaItemViewCtr &) override { calls << QStringLiteral("pause"); }
    void mediaItemwillResume(MediaItemViewCtr &) override { calls << QStringLiteral("resume"); }
    void mediaItemwillCancel(MediaItemViewCtr &) override { calls << QStringLiteral("cancel"); }
    void mediaItemWillDelete(MediaItemViewCtr &) override { calls << QStringLiteral("delete"); }
    void mediaItemwillPlay(MediaItemViewCtr &) override { calls << QStringLiteral("play"); }
    void mediaItemwillEditType(MediaItemViewCtr &, int type) override { calls << QStringLiteral("edit%1").arg(type); }
    void mediaItemWillChangeFormat(MediaItemViewCtr &) override { calls << QStringLiteral("format"); }
    void mediaItemWillSearchMetaDataInfo(MediaItemViewCtr &) override { calls << QStringLiteral("metadata"); }
    void mediaItemWillCompress(MediaItemViewCtr &) override { calls << QStringLiteral("compress"); }
    void mediaItemWillResetWhenFinish(MediaItemViewCtr &) override { calls << QStringLiteral("reset"); }
    std::optional<bool> mediaitemShouldChange(MediaItemViewCtr &) override { return mayChange; }
    std::optional<bool> mediaitemDidChangeDisplayName(MediaItemViewCtr &row, const QString &title) override
    {
        calls << QStringLiteral("rename:") + title;
        row.setDisplayName(title);
        return true;
    }
};

class MediaItemViewTest : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        UIManager::reloadConfigs();
    }

    // The generated clip as the loader makes it, with the default output format.
    static IM_MediaItemPtr clipItem()
    {
        const auto info = MediaProbe::probeFile(clip());
        EXPECT_TRUE(info);
        auto item = MediaProbe::itemsForFile(info).first();
        const auto format = EncFormatMgr::sharedManager()->formatItemForID(47);
        tagEncodeParamEx param {};
        format->getDefaultSettings(&param);
        item->setEncodeParam(&param);
        item->setFormatId(47);
        return item;
    }

    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }
    static void enter(QWidget *w)
    {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(w, &e);
    }
};

} // namespace

TEST_F(MediaItemViewTest, TheSheetsARowsButtonsDrawFromAreDecodedBeforeTheFirstRowIsPainted)
{
    // The skin's sheets were just loaded (SetUp) and nothing was painted: every picture sheet a row's
    // buttons draw from becomes ready on its own, so painting the first rows decodes none of them.
    MediaItemView view(MediaItemViewCtr::create(clipItem()));
    QSet<QString> sheets;
    for (const MGHoverButton *button : view.findChildren<MGHoverButton *>()) {
        for (const QString &sheet : {button->imageName(), button->iconImageName()}) {
            if (!sheet.isEmpty())
                sheets.insert(sheet);
        }
    }
    ASSERT_TRUE(sheets.contains(QStringLiteral("multiTrack")));
    for (const QString &sheet : std::as_const(sheets)) {
        EXPECT_TRUE(waitFor([&] { return SlicesManager::defaultManager().isAtlasLoaded(sheet); }, 30000))
            << sheet.toStdString();
    }
}

TEST(BXEditTitleClicks, ARightClickOnATitleNotBeingTypedIsTheRowsAndNeverRenames)
{
    struct Row : QWidget
    {
        int menus = 0;
        void contextMenuEvent(QContextMenuEvent *event) override
        {
            ++menus;
            event->accept();
        }
    } row;
    struct Asker : BXEditTitleDelegate
    {
        int asked = 0;
        bool bxEditTitleShouldBeginEdit(BXEditTitle &) override
        {
            ++asked;
            return true;
        }
    } asker;
    row.resize(300, 40);
    auto *title = new BXEditTitle(&row);
    title->setGeometry(0, 0, 300, 22);
    title->setDelegate(&asker);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));

    QTest::mouseClick(title, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(asker.asked, 0);
    EXPECT_TRUE(title->isReadOnly());
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), title->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(title, &menu);
    EXPECT_EQ(row.menus, 1);

    // A click renames; while the title is typed, its own menu (copy, paste) is the field's.
    QTest::mouseClick(title, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(asker.asked, 1);
    EXPECT_FALSE(title->isReadOnly());
    EXPECT_EQ(title->contextMenuPolicy(), Qt::DefaultContextMenu);
    title->setDelegate(nullptr);
}

TEST_F(MediaItemViewTest, ShowsARealFileAndFollowsItsConversion)
{
    auto row = MediaItemViewCtr::create(clipItem());
    row->setDisplayName(QStringLiteral("clip"));
    MediaItemView view(row);
    view.resize(900, MediaItemView::kRowHeight);
    view.show();

    EXPECT_EQ(view.titleField()->text(), QStringLiteral("clip"));
    const std::pair<const char *, QString> details[] = {
        {"srcResolution", QStringLiteral("160*120")},
        {"srcFormat", QStringLiteral("MP4")},
        {"srcTime", QStringLiteral("00:00:01")},
        {"srcSize", convertSizeToMacOSString(Extended::getMediaSize(*row->mediaItem()))},
        {"dstFormat", Extended::formatExt(*row->mediaItem())},
        {"dstResolution", MediaItemDetails::shownResolution(Extended::dstResolution(*row->mediaItem()))},
        {"dstTime", QStringLiteral("00:00:01")},
        {"dstSize", convertSizeToMacOSString(Extended::estimatedSize(*row->mediaItem()))},
    };
    for (const auto &[name, text] : details) {
        EXPECT_EQ(view.detailText(QString::fromLatin1(name)), text) << name;
        EXPECT_FALSE(text.isEmpty()) << name;
    }
    EXPECT_TRUE(view.isDetailIconShown(QStringLiteral("srcResolution")));

    // Without a thumbnail the video illustration shows; a frame of the clip replaces it.
    EXPECT_EQ(view.thumbnailIllustration(), QStringLiteral("illustration-65_"));
    QTemporaryDir dir;
    const QString frame = dir.filePath(QStringLiteral("frame.png"));
    ASSERT_EQ(TestMedia::run({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", clip().toStdString(), "-frames:v",
                              "1", frame.toStdString()}),
              0);
    row->setThunmbnailPath(frame);
    EXPECT_TRUE(waitFor([&] { return view.thumbnailIllustration().isEmpty(); }, 10000));
    EXPECT_EQ(view.thumbnailImage().size(), MediaItemViewCtr::kThumbnailSize);

    // Waiting, converting with percent and remaining time, paused, finished.
    auto task = FakeConvertTask::create(row->mediaItem(), dir.filePath(QStringLiteral("out.mp4")));
    task->addDelegate(row.get());
    row->setConverterItem(task);
    row->setConverterStatus(Waiting);
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Waiting..."));
    EXPECT_TRUE(view.isProgressShown());
    EXPECT_TRUE(view.startButton()->isHidden());
    EXPECT_FALSE(view.cancelButton()->isHidden());

    task->start();
    task->fakeStart();
    task->fakeProgress(0.42, 78);
    EXPECT_EQ(view.progressLabel()->text(), QStringLiteral("42%"));
    EXPECT_EQ(view.progressView()->value(), 42.0f);
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("1.3 min left"));

    row->setConverterStatus(Paused);
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Paused"));
    EXPECT_TRUE(view.isProgressShown());
    // A paused row can be resumed from the row itself, beside Cancel.
    EXPECT_FALSE(view.startButton()->isHidden());
    EXPECT_TRUE(view.startButton()->isEnabled());
    EXPECT_EQ(view.startButton()->text(), QStringLiteral("Resume"));
    EXPECT_FALSE(view.cancelButton()->isHidden());
    RecordingOwner owner;
    row->setDelegate(&owner);
    click(view.startButton());
    EXPECT_EQ(owner.calls, QStringList {QStringLiteral("resume")});
    row->setDelegate(nullptr);
    row->setConverterStatus(Converting);
    EXPECT_TRUE(view.startButton()->isHidden());

    task->fakeEnd(IM_ConvertTask::Succeeded);
    EXPECT_EQ(row->converterStatus(), Successful);
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Successful"));
    EXPECT_FALSE(view.isProgressShown());
    EXPECT_FALSE(view.startButton()->isHidden());
    EXPECT_FALSE(view.startButton()->isEnabled());
    EXPECT_TRUE(view.cancelButton()->isHidden());
    EXPECT_EQ(view.progressLabel()->text(), QStringLiteral("0%"));
    EXPECT_TRUE(view.statusLabel()->toolTip().isEmpty());

    EXPECT_EQ(view.statusImageSlice(), QStringLiteral("Slice-picture-519_"));

    // A conversion that succeeded with a note is no plain success: the row shows a warning mark and
    // words that fit (saying it came out short where it did), the whole note in the tip and for
    // assistive tools.
    const struct
    {
        QString note;
        const char *words;
    } noted[] = {
        {QStringLiteral("Converted; the result is much shorter than the source, which may be cut short or damaged"),
         "Came out short"},
        {TrimSectionCheck::shortSectionNote(), "Came out short"},
        {QStringLiteral("Converted; the cover was not written\nConverted; the tags were not written"),
         "Converted, with a note"},
    };
    QLabel &status = *view.statusLabel();
    const QLabel &mark = *view.findChild<QLabel *>(QStringLiteral("statusImage"));
    for (const auto &c : noted) {
        SCOPED_TRACE(c.words);
        auto task2 = FakeConvertTask::create(row->mediaItem(), dir.filePath(QStringLiteral("noted.mp4")));
        task2->addDelegate(row.get());
        row->setConverterItem(task2);
        task2->start();
        task2->fakeStart();
        task2->fakeEnd(IM_ConvertTask::Succeeded, c.note);
        ASSERT_EQ(row->converterStatus(), Successful);
        QApplication::processEvents(); // the layout places the label at its new width
        EXPECT_EQ(status.text(), QString::fromLatin1(c.words));
        EXPECT_LE(status.fontMetrics().horizontalAdvance(status.text()), status.width()) << "clipped";
        // The label lies within the status area: its words are not cut by the area's edge.
        EXPECT_LE(status.geometry().right(), status.parentWidget()->rect().right());
        EXPECT_EQ(view.statusImageSlice(), QStringLiteral("Slice-picture-517_"));
        EXPECT_TRUE(mark.isVisible());
        EXPECT_EQ(status.toolTip(), c.note);
        EXPECT_EQ(status.accessibleName(), c.note);
        EXPECT_EQ(mark.accessibleName(), c.note);
    }
    // A plain success again shows the tick and its word.
    auto plain = FakeConvertTask::create(row->mediaItem(), dir.filePath(QStringLiteral("plain.mp4")));
    plain->addDelegate(row.get());
    row->setConverterItem(plain);
    plain->start();
    plain->fakeStart();
    plain->fakeEnd(IM_ConvertTask::Succeeded);
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Successful"));
    EXPECT_EQ(view.statusImageSlice(), QStringLiteral("Slice-picture-519_"));
    EXPECT_TRUE(view.statusLabel()->toolTip().isEmpty());
}

namespace {

// Whether any pixel of the label as drawn is (nearly) the colour: the core of a glyph is drawn in it.
bool drawsIn(QLabel &label, const QColor &colour)
{
    const QImage picture = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue())
                < 24)
                return true;
        }
    return false;
}

} // namespace

// Placed in a list, as the convert page places it (the list's viewport paints the Base background),
// a finished row draws its status words in the failure and the success colour.
TEST_F(MediaItemViewTest, TheStatusWordsAreDrawnInTheirColourInsideAList)
{
    QWidget viewport;
    viewport.setBackgroundRole(QPalette::Base);
    viewport.resize(900, MediaItemView::kRowHeight);
    auto row = MediaItemViewCtr::create(clipItem());
    auto *view = new MediaItemView(row, &viewport);
    view->resize(900, MediaItemView::kRowHeight);
    viewport.show();
    QTemporaryDir dir;
    const struct
    {
        IM_ConvertTask::State end;
        const char *words;
        QColor colour;
    } ends[] = {
        {IM_ConvertTask::Failed, "Failed", ThemeColor::color_F9745F().resolvedThemeColor()},
        {IM_ConvertTask::Succeeded, "Successful", ThemeColor::color_A26EEA().resolvedThemeColor()},
    };
    for (const auto &c : ends) {
        SCOPED_TRACE(c.words);
        auto task = FakeConvertTask::create(row->mediaItem(), dir.filePath(QStringLiteral("out.mp4")));
        task->addDelegate(row.get());
        row->setConverterItem(task);
        task->start();
        task->fakeStart();
        task->fakeEnd(c.end, c.end == IM_ConvertTask::Failed ? QStringLiteral("broken") : QString());
        QApplication::processEvents();
        QLabel &status = *view->statusLabel();
        ASSERT_EQ(status.text(), QString::fromLatin1(c.words));
        EXPECT_EQ(status.palette().color(status.foregroundRole()), c.colour);
        EXPECT_TRUE(drawsIn(status, c.colour));
    }
}

// A failed row keeps its word "Failed"; why it failed, in the app's words, reads in the tip of the word
// and of its mark and as their accessible description. A later success says nothing of the failure.
TEST_F(MediaItemViewTest, AFailedRowSaysWhyUnderThePointerAndToAssistiveTools)
{
    auto row = MediaItemViewCtr::create(clipItem());
    row->setDisplayName(QStringLiteral("clip"));
    MediaItemView view(row);
    view.resize(900, MediaItemView::kRowHeight);
    view.show();
    QTemporaryDir dir;
    const QLabel &status = *view.statusLabel();
    const QLabel &mark = *view.findChild<QLabel *>(QStringLiteral("statusImage"));
    const QString reasons[] = {
        ConvertFailureText::diskFull(),
        ConvertArgumentBuilder::unreadableVideoReason(clip()),
        QStringLiteral("The source file %1 no longer exists").arg(clip()),
    };
    for (const QString &reason : reasons) {
        SCOPED_TRACE(reason.toStdString());
        auto task = FakeConvertTask::create(row->mediaItem(), dir.filePath(QStringLiteral("failed.mp4")));
        task->addDelegate(row.get());
        row->setConverterItem(task);
        task->start();
        task->fakeStart();
        task->fakeEnd(IM_ConvertTask::Failed, reason);
        ASSERT_EQ(row->converterStatus(), Failed);
        EXPECT_EQ(status.text(), QStringLiteral("Failed"));
        EXPECT_EQ(status.accessibleName(), QStringLiteral("Failed"));
        EXPECT_EQ(status.toolTip(), reason);
        EXPECT_EQ(status.accessibleDescription(), reason);
        EXPECT_EQ(mark.toolTip(), reason);
        EXPECT_EQ(mark.accessibleDescription(), reason);
    }
    auto again = FakeConvertTask::create(row->mediaItem(), dir.filePath(QStringLiteral("again.mp4")));
    again->addDelegate(row.get());
    row->setConverterItem(again);
    again->start();
    again->fakeStart();
    again->fakeEnd(IM_ConvertTask::Succeeded);
    EXPECT_EQ(status.text(), QStringLiteral("Successful"));
    EXPECT_TRUE(status.toolTip().isEmpty());
    EXPECT_TRUE(status.accessibleDescription().isEmpty());
    EXPECT_TRUE(mark.accessibleDescription().isEmpty());
}

TEST_F(MediaItemViewTest, ClicksReachTheRowsOwner)
{
    auto item = fakeItem(QStringLiteral("/src/a.mp4"));
    item->setFormatId(47);
    auto row = MediaItemViewCtr::create(item);
    RecordingOwner owner;
    row->setDelegate(&owner);
    MediaItemView view(row);
    view.resize(900, MediaItemView::kRowHeight);
    view.show();

    click(view.startButton());
    EXPECT_EQ(owner.calls, QStringList {QStringLiteral("start")});

    struct Case
    {
        QAbstractButton *button;
        const char *call;
    };
    const Case cases[] = {
        {view.editButton(MediaItemView::Trim), "edit0"},
        {view.editButton(MediaItemView::Crop), "edit1"},
        {view.editButton(MediaItemView::Effect), "edit2"},
        {view.editButton(MediaItemView::SubtitleEdit), "edit3"},
        {view.formatButton(), "format"},
        {view.metadataButton(), "metadata"},
        {view.compressButton(), "compress"},
    };
    for (const auto &c : cases) {
        owner.calls.clear();
        ASSERT_TRUE(c.button->isVisible()) << c.call;
        ASSERT_TRUE(c.button->isEnabled()) << c.call;
        click(c.button);
        EXPECT_EQ(owner.calls, QStringList {QString::fromLatin1(c.call)});
    }

    // Delete shows while the mouse is over the row, play while it is over the thumbnail.
    EXPECT_TRUE(view.deleteButton()->isHidden());
    enter(&view);
    ASSERT_TRUE(view.deleteButton()->isVisible());
    owner.calls.clear();
    click(view.deleteButton());
    EXPECT_EQ(owner.calls, QStringList {QStringLiteral("delete")});
    enter(view.findChild<QWidget *>(QStringLiteral("thumbnail")));
    ASSERT_TRUE(view.playButton()->isVisible());
    owner.calls.clear();
    click(view.playButton());
    EXPECT_EQ(owner.calls, QStringList {QStringLiteral("play")});

    // While converting: cancel instead of start, and neither delete nor play.
    row->setConverterStatus(Converting);
    EXPECT_TRUE(view.deleteButton()->isHidden());
    EXPECT_TRUE(view.playButton()->isHidden());
    ASSERT_TRUE(view.cancelButton()->isVisible());
    owner.calls.clear();
    click(view.cancelButton());
    EXPECT_EQ(owner.calls, QStringList {QStringLiteral("cancel")});

    // A run locks the editing controls.
    row->setIsConvertOrBurn(true);
    for (auto which : {MediaItemView::Trim, MediaItemView::Crop, MediaItemView::Effect})
        EXPECT_FALSE(view.editButton(which)->isEnabled()) << which;
    EXPECT_FALSE(view.formatButton()->isEnabled());
    EXPECT_FALSE(view.audioButton()->isEnabled());
    EXPECT_FALSE(view.subtitleButton()->isEnabled());
}

TEST_F(MediaItemViewTest, EveryButtonHasAnAccessibleName)
{
    MediaItemView view(MediaItemViewCtr::create(fakeItem(QStringLiteral("/src/a.mp4"))));
    const auto buttons = view.findChildren<QAbstractButton *>();
    EXPECT_GE(buttons.size(), 14);
    for (const QAbstractButton *button : buttons) {
        const QString name = button->accessibleName().isEmpty() ? button->text() : button->accessibleName();
        EXPECT_FALSE(name.isEmpty()) << button->objectName().toStdString();
    }
}

TEST_F(MediaItemViewTest, TitleEditing)
{
    auto row = MediaItemViewCtr::create(fakeItem(QStringLiteral("/src/a.mp4")));
    row->setDisplayName(QStringLiteral("Holiday"));
    RecordingOwner owner;
    row->setDelegate(&owner);
    MediaItemView view(row);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    BXEditTitle *field = view.titleField();
    EXPECT_FALSE(field->isEditable());

    // A click turns the label into a field; Return hands the new title to the owner.
    click(field);
    ASSERT_TRUE(field->isEditable());
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Trip"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->isEditable());
    EXPECT_EQ(owner.calls, QStringList {QStringLiteral("rename:Trip")});
    EXPECT_EQ(field->text(), QStringLiteral("Trip"));

    // The same title in another case changes nothing; a refusing owner leaves the old title.
    const std::pair<QString, bool> cases[] = {{QStringLiteral("TRIP"), true}, {QStringLiteral("Other"), false}};
    for (const auto &[typed, mayChange] : cases) {
        owner.calls.clear();
        owner.mayChange = mayChange;
        click(field);
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(owner.calls.isEmpty()) << typed.toStdString();
        EXPECT_FALSE(field->isEditable());
        EXPECT_EQ(field->text(), QStringLiteral("Trip"));
    }
}

TEST_F(MediaItemViewTest, TitleFieldCapsTypedTitles)
{
    BXEditTitle field;
    field.show();
    field.setIsEditable(true);
    const QString full(TitleFormatter::kMaxLength, QLatin1Char('a'));

    // Typing the 241st character is refused; text and caret stay.
    field.setStringValue(full);
    field.setCursorPosition(10);
    QTest::keyClick(&field, Qt::Key_B);
    EXPECT_EQ(field.text(), full);
    EXPECT_EQ(field.cursorPosition(), 10);

    // Pasting 300 characters into an empty field is refused whole.
    field.setStringValue(QString());
    field.insert(QString(300, QLatin1Char('x')));
    EXPECT_EQ(field.text(), QString());

    // A longer title from the program stays, and may be shortened but not lengthened.
    const QString longer(300, QLatin1Char('z'));
    field.setStringValue(longer);
    EXPECT_EQ(field.text(), longer);
    field.end(false);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text().size(), 299);
    QTest::keyClick(&field, Qt::Key_B);
    EXPECT_EQ(field.text().size(), 299);

    // Return ends the edit once, with the text.
    QStringList ended;
    QObject::connect(&field, &BXEditTitle::editingEnded, [&](const QString &text) { ended << text; });
    field.setStringValue(QStringLiteral("short"));
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(ended, QStringList {QStringLiteral("short")});
    EXPECT_FALSE(field.isEditable());
    // As a label a click without a delegate keeps it a label.
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_FALSE(field.isEditable());
}

TEST_F(MediaItemViewTest, SelectionPaintsTheRow)
{
    auto row = MediaItemViewCtr::create(fakeItem(QStringLiteral("/src/a.mp4")));
    MediaItemView view(row);
    view.resize(900, MediaItemView::kRowHeight);
    for (bool selected : {true, false}) {
        view.setSelected(selected);
        EXPECT_EQ(row->isSelected(), selected);
        const QImage image = view.grab().toImage();
        const QColor fill = selected ? ThemeColor::tableViewSelete_Color().resolvedThemeColor()
                                     : ThemeColor::tableViewcommon_Color().resolvedThemeColor();
        EXPECT_EQ(image.pixelColor(2, 2), fill) << selected;
        EXPECT_EQ(image.pixelColor(2, MediaItemView::kRowHeight - 1),
                  ThemeColor::splitterLineColor().resolvedThemeColor());
        EXPECT_EQ(image.pixelColor(2, MediaItemView::kRowHeight - 2), fill);
    }
}

TEST_F(MediaItemViewTest, AWidgetGivenAnotherRowShowsItAndNoLongerFollowsTheFirst)
{
    auto first = MediaItemViewCtr::create(fakeItem(QStringLiteral("/src/first.mp4")));
    first->setDisplayName(QStringLiteral("first"));
    auto second = MediaItemViewCtr::create(clipItem());
    second->setDisplayName(QStringLiteral("second"));
    second->initSubtitleStreams(); // its tracks, as the list gives them
    MediaItemView view(first);
    view.resize(900, MediaItemView::kRowHeight);
    view.show();
    view.setSelected(true);
    ASSERT_EQ(view.titleField()->text(), QStringLiteral("first"));

    view.setRow(second);
    EXPECT_EQ(&view.row(), second.get());
    EXPECT_EQ(view.titleField()->text(), QStringLiteral("second"));
    EXPECT_EQ(view.detailText(QStringLiteral("srcResolution")), QStringLiteral("160*120"));
    EXPECT_EQ(view.detailText(QStringLiteral("srcTime")), QStringLiteral("00:00:01"));
    // The track pull-downs are the second row's.
    ASSERT_FALSE(second->audioTracks().title().isEmpty());
    EXPECT_EQ(view.audioButton()->title(), second->audioTracks().title());
    EXPECT_TRUE(view.audioButton()->isEnabled());
    // The selection was the first row's; the table tells the widget the second row's.
    EXPECT_TRUE(first->isSelected());
    EXPECT_FALSE(view.isSelected());

    // The first row's changes no longer reach the widget; the second row's do, and so do clicks.
    first->setDisplayName(QStringLiteral("first renamed"));
    Q_EMIT first->displayChanged();
    first->setConverterStatus(Waiting);
    EXPECT_EQ(view.titleField()->text(), QStringLiteral("second"));
    EXPECT_FALSE(view.isProgressShown());
    second->setDisplayName(QStringLiteral("second renamed"));
    Q_EMIT second->displayChanged();
    EXPECT_EQ(view.titleField()->text(), QStringLiteral("second renamed"));
    RecordingOwner firstOwner, secondOwner;
    first->setDelegate(&firstOwner);
    second->setDelegate(&secondOwner);
    click(view.formatButton());
    EXPECT_TRUE(firstOwner.calls.isEmpty());
    EXPECT_EQ(secondOwner.calls, QStringList {QStringLiteral("format")});
    first->setDelegate(nullptr);
    second->setDelegate(nullptr);
}

TEST_F(MediaItemViewTest, MergeLocksVRPopUpAndListModes)
{
    auto row = MediaItemViewCtr::create(fakeItem(QStringLiteral("/src/a.mp4")));
    RecordingOwner owner;
    row->setDelegate(&owner);
    MediaItemView view(row);
    view.show();

    EXPECT_FALSE(view.isLowerLockShown());
    row->setMergerAll(true);
    const std::tuple<int, bool, bool> locks[]
        = {{0, true, false}, {1, true, true}, {2, false, true}, {3, false, false}};
    for (const auto &[type, lower, upper] : locks) {
        row->setMediaItemType(type);
        EXPECT_EQ(view.isLowerLockShown(), lower) << type;
        EXPECT_EQ(view.isUpperLockShown(), upper) << type;
    }
    EXPECT_TRUE(view.formatButton()->isHidden());
    row->setMergerAll(false);

    // The VR pop-up mirrors the row's menu; choosing a mode gives it to the item.
    CustomPopUpButton *vr = view.vrPopUp();
    ASSERT_TRUE(vr->isVisible());
    EXPECT_EQ(vr->itemAtIndex(0)->title(), QStringLiteral("Video Mode..."));
    EXPECT_EQ(vr->numberOfItems(), 9);
    vr->click(); // opening removes the heading
    vr->menu()->cancelTracking();
    EXPECT_EQ(vr->numberOfItems(), 8);
    vr->itemAtIndex(3)->performAction(); // "3D 180 TB"
    EXPECT_EQ(Extended::getVRMode(*row->mediaItem()), 4);
    EXPECT_EQ(vr->titleOfSelectedItem(), QStringLiteral("3D 180 TB"));
    EXPECT_TRUE(owner.calls.contains(QStringLiteral("reset")));

    // Burn list: no target side, no start button.
    view.setIsBurn(true);
    EXPECT_TRUE(view.findChild<QWidget *>(QStringLiteral("dstBox"))->isHidden());
    EXPECT_TRUE(view.startButton()->isHidden());
    EXPECT_TRUE(vr->isHidden());
    view.setIsBurn(false);

    // Edit list: no source side, a disabled "Save" until the item is edited.
    view.setIsEdit(true);
    EXPECT_TRUE(view.findChild<QWidget *>(QStringLiteral("srcBox"))->isHidden());
    EXPECT_FALSE(view.findChild<QWidget *>(QStringLiteral("dstBox"))->isHidden());
    EXPECT_EQ(view.startButton()->text(), QStringLiteral("Save"));
    EXPECT_FALSE(view.startButton()->isEnabled());
    EXPECT_TRUE(view.audioButton()->isHidden());
    EXPECT_EQ(view.editButton(MediaItemView::Trim)->normalSliceName(), QStringLiteral("Slice-picture-1282_"));
    EXPECT_TRUE(view.editButton(MediaItemView::Trim)->isVisible());
    row->setHasEdited();
    EXPECT_TRUE(view.startButton()->isEnabled());
}

// Opening the Video Mode menu and dismissing it with Escape leaves the row's mode and the pop-up's
// title as they were, whether the menu was opened by the mouse or by the keyboard, with a mode chosen
// before or not.
TEST_F(MediaItemViewTest, EscapeOnTheVideoModeMenuKeepsTheMode)
{
    struct Case
    {
        const char *name;
        const char *chosen; // empty: none chosen yet
        bool keyboard;
    };
    const Case cases[] = {
        {"2D 360, mouse", "2D 360", false},
        {"3D 360 TB, keyboard", "3D 360 TB", true},
        {"none yet, mouse", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto row = MediaItemViewCtr::create(fakeItem(QStringLiteral("/src/a.mp4")));
        RecordingOwner owner;
        row->setDelegate(&owner);
        MediaItemView view(row);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        CustomPopUpButton *vr = view.vrPopUp();
        if (*c.chosen)
            row->clickVRVideoModeSetting(QLatin1String(c.chosen));
        owner.calls.clear();
        const int mode = Extended::getVRMode(*row->mediaItem());
        const QString shown = vr->titleOfSelectedItem();

        if (c.keyboard) {
            vr->setFocus();
            QTest::keyClick(vr, Qt::Key_Space);
        } else {
            QTest::mousePress(vr, Qt::LeftButton, Qt::NoModifier, vr->rect().center());
            QTest::mouseRelease(vr, Qt::LeftButton, Qt::NoModifier, vr->rect().center());
        }
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 3000));
        QWidget *menu = QApplication::activePopupWidget();
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 3000));

        EXPECT_EQ(Extended::getVRMode(*row->mediaItem()), mode);
        EXPECT_FALSE(owner.calls.contains(QStringLiteral("reset"))) << owner.calls.join(QLatin1Char(',')).toStdString();
        // Closed without a choice, a row that had none reads "Video Mode..." again, not the first mode.
        ASSERT_TRUE(QTest::qWaitFor([&] { return vr->titleOfSelectedItem() == shown; }, 3000))
            << vr->titleOfSelectedItem().toStdString();
        if (!*c.chosen) {
            EXPECT_EQ(shown, Localizer::string(VRModeMenuModel::kHeading));
        }
        EXPECT_FALSE(Extended::isVR2D180(*row->mediaItem()));
    }
}

TEST(VRImageRadioButton, FrameOnlyWhenChosen)
{
    VRIMageRadioButton button;
    button.resize(60, 40);
    for (bool chosen : {false, true}) {
        button.setChecked(chosen);
        QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor edge = image.pixelColor(0, 20);
        EXPECT_EQ(edge.red() > 100, chosen) << chosen;
        EXPECT_EQ(image.pixelColor(30, 20), QColor(Qt::black));
    }
}

// A row torn down while its title is being edited ends quietly: the field's last focus change does
// not reach the half-destroyed row view.
TEST_F(MediaItemViewTest, ClosingWhileEditingTheTitle)
{
    auto row = MediaItemViewCtr::create(fakeItem(QStringLiteral("/src/a.mp4")));
    row->setDisplayName(QStringLiteral("Holiday"));
    RecordingOwner owner;
    row->setDelegate(&owner);
    auto view = std::make_unique<MediaItemView>(row);
    view->show();
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    click(view->titleField());
    ASSERT_TRUE(view->titleField()->isEditable());
    ASSERT_TRUE(view->titleField()->hasFocus());
    view.reset();
    EXPECT_TRUE(owner.calls.isEmpty());
    EXPECT_EQ(row->displayName(), QStringLiteral("Holiday"));
}
