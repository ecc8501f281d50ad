#include "ConvertTestSupport.h"
#include "DownloadNode.h"
#include "DownloadedActionDelegate.h"
#include "DownloadedActionViewCtrl.h"
#include "DownloadedItemRowLook.h"
#include "DownloadedItemViewCtrl.h"
#include "DownloadedItemViewCtrlDelegate.h"
#include "FinishedListTestSupport.h"
#include "SkinButton.h"
#include "ThemeColor.h"

#include <QAccessible>
#include <QDirIterator>
#include <QMap>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace FinishedListTestSupport;
using Layout = DownloadedItemRowLook::ActionLayout;

namespace {

class RowTest : public FinishedListTest
{
};

struct StripRecorder : DownloadedActionDelegate
{
    QList<int> codes;
    void downloadedActionChangedWithType(DownloadedActionViewCtrl &, int type) override { codes << type; }
};

struct RowRecorder : DownloadedItemViewCtrlDelegate
{
    QStringList messages;
    void playWillStart(DownloadedItemViewCtrl &, const Node &) override { messages << QStringLiteral("play"); }
    void downloadedItemWillDelete(DownloadedItemViewCtrl &, const Node &) override
    {
        messages << QStringLiteral("delete");
    }
    void downloadedItemAddToConverter(DownloadedItemViewCtrl &, const Node &) override
    {
        messages << QStringLiteral("convert");
    }
    void downloadedItemAddToTransfer(DownloadedItemViewCtrl &, const Node &) override
    {
        messages << QStringLiteral("transfer");
    }
};

} // namespace

// What a row shows follows from the record, the display type and whether the file is there.
TEST(FinishedRowLook, FollowsTheRecordAndTheList)
{
    struct Case
    {
        const char *what;
        int type;
        quint64 task;
        bool exists;
        const char *pageURL;
        qint32 resolution;
        bool needCancel;
        // expected
        const char *fileState;
        bool finder;
        bool resolutionShown;
        bool start;
        bool cancel;
        bool result;
        const char *status;
        Layout layout;
    };
    const Case cases[] = {
        {"converted file on disk", 2, 0, true, nullptr, 720, true, "Slice-picture-1055_", true, true, false, true,
         false, "", Layout::Downloaded},
        {"converted file deleted outside", 2, 0, false, nullptr, 720, true, "Slice-picture-1057_", false, true, false,
         true, false, "", Layout::OnlyDelete},
        {"resolution 0 hides the resolution", 2, 0, true, nullptr, 0, true, "Slice-picture-1055_", true, false, false,
         true, false, "", Layout::Downloaded},
        {"download without a page address is local", 1, 0, true, "abc", 720, true, "Slice-picture-1063_", true, true,
         false, true, false, "", Layout::Downloaded},
        {"missing local download", 1, 0, false, "", 720, true, "Slice-picture-1065_", false, true, false, true, false,
         "", Layout::OnlyDelete},
        {"download with a page address", 1, 0, true, "https://example.org/v", 720, true, "Slice-picture-1055_", true,
         true, false, true, false, "", Layout::Downloaded},
        {"failed convert-after-download in the library", 1, 5, true, "https://example.org/v", 720, true,
         "Slice-picture-1055_", true, true, false, true, false, "", Layout::OnlyDelete},
        {"failed convert-after-download", 3, 5, true, nullptr, 720, true, "Slice-picture-1055_", true, true, true,
         false, true, "", Layout::Converter},
        {"finished convert-after-download", 3, 4, true, nullptr, 720, true, "Slice-picture-1055_", true, true, false,
         false, true, "", Layout::ConverterFinish},
        {"waiting transfer to an iOS device", 4, 1, true, nullptr, 720, false, "", false, false, false, false, false,
         "Waiting for transfer...", Layout::Convertering},
        {"waiting transfer to another device", 4, 1, true, nullptr, 720, true, "", false, false, false, true, false,
         "Waiting for transfer...", Layout::Convertering},
        {"device list offers the transfer", 4, 0, true, nullptr, 720, true, "Slice-picture-1055_", false, true, true,
         true, false, "", Layout::Converter},
        {"missing file never offers a start", 4, 0, false, nullptr, 720, true, "Slice-picture-1057_", false, true,
         false, true, false, "", Layout::Converter},
        {"paused download conversion", 1, 3, true, nullptr, 720, true, "", false, false, false, true, false, "Paused",
         Layout::Convertering},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DownloadedItem record;
        record.setFilePath(QStringLiteral("/media/clip.mp4"));
        record.setTime(62);
        record.setVideoSize(2'500'000);
        record.setResolution(c.resolution);
        if (c.pageURL)
            record.setPageURL(QString::fromLatin1(c.pageURL));
        record.setTaskStatus(c.task);
        record.setCovertedFilePath(QStringLiteral("/converted/clip.mov"));
        record.setThumbnailPath(QStringLiteral("/pictures/clip.png"));
        const auto look = DownloadedItemRowLook::of(record, c.type, c.exists, c.needCancel);
        EXPECT_EQ(look.title, QStringLiteral("clip"));
        // Whichever side shows, a running task included, the row keeps its picture.
        EXPECT_EQ(look.thumbnailPath, QStringLiteral("/pictures/clip.png"));
        EXPECT_EQ(look.defaultThumbnailSlice, QStringLiteral("illustration-38_"));
        if (look.side == DownloadedItemRowLook::Side::Information) {
            EXPECT_EQ(look.fileStateSlice, QString::fromLatin1(c.fileState));
            EXPECT_EQ(look.timeText, QStringLiteral("00:01:02"));
            // After a conversion of a download the type is the converted file's.
            EXPECT_EQ(look.typeText, c.type == 3 && c.task == 4 ? QStringLiteral("MOV") : QStringLiteral("MP4"));
            EXPECT_EQ(look.sizeText, QStringLiteral("2.5 MB"));
        }
        EXPECT_EQ(look.showFinderVisible, c.finder);
        EXPECT_EQ(look.resolutionVisible, c.resolutionShown);
        if (c.resolutionShown) {
            EXPECT_EQ(look.resolutionText, QStringLiteral("720p"));
        }
        EXPECT_EQ(look.startVisible, c.start);
        EXPECT_EQ(look.cancelVisible, c.cancel);
        EXPECT_EQ(look.resultVisible, c.result);
        EXPECT_EQ(look.statusText, QString::fromLatin1(c.status));
        EXPECT_EQ(look.actionLayout, c.layout);
    }
}

// What a finished conversion left to say (a download the Trash refused, kept beside its converted
// file) shows on the row in the download library as in the conversion list.
TEST(FinishedRowLook, AFinishNoteIsShownOnEveryList)
{
    DownloadedItem record;
    record.setFilePath(QStringLiteral("/media/clip.mp4"));
    record.setTaskStatus(4);
    const QString note = QStringLiteral("Converted; the download was kept beside it, as the Trash could not take it");
    record.setTaskFinishStr(note);
    for (const int type : {1, 3}) {
        SCOPED_TRACE(type);
        const auto look = DownloadedItemRowLook::of(record, type, true, false);
        EXPECT_TRUE(look.resultVisible);
        EXPECT_EQ(look.resultText, note);
    }
}

// A task that went through short of something (a transfer whose tags could not be updated, a download
// the library could not record) has a mark of its own, named apart from success and failure.
TEST(FinishedRowLook, APartialSuccessHasAMarkOfItsOwn)
{
    using Mark = DownloadedItemRowLook::ResultMark;
    struct Case
    {
        const char *what;
        int type;
        quint64 task;
        const char *stateText;
        const char *finishText;
        Mark mark;
    };
    const Case cases[] = {
        {"transferred", 4, 4, "", "", Mark::Done},
        {"transferred without its tags", 4, 4, "Transferred, but its tags could not be updated", "",
         Mark::DoneWithWarning},
        {"transfer failed", 4, 5, "The device did not take the file", "", Mark::Failed},
        {"download the library could not record", 1, 0, "", "Not saved in the library", Mark::DoneWithWarning},
        {"conversion done, download kept", 3, 4, "", "Converted; the download was kept beside it",
         Mark::DoneWithWarning},
        {"conversion failed", 3, 5, "", "", Mark::Failed},
    };
    QMap<Mark, QString> slices, names;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DownloadedItem record;
        record.setFilePath(QStringLiteral("/media/clip.mp4"));
        record.setTaskStatus(c.task);
        record.setTaskStateStr(QString::fromLatin1(c.stateText));
        record.setTaskFinishStr(QString::fromLatin1(c.finishText));
        const auto look = DownloadedItemRowLook::of(record, c.type, true, true);
        ASSERT_TRUE(look.resultVisible);
        EXPECT_EQ(look.resultMark, c.mark);
        EXPECT_FALSE(look.resultSlice.isEmpty());
        EXPECT_FALSE(look.resultMarkName().isEmpty());
        // The same mark looks and is named the same on every list.
        EXPECT_EQ(slices.value(c.mark, look.resultSlice), look.resultSlice);
        EXPECT_EQ(names.value(c.mark, look.resultMarkName()), look.resultMarkName());
        slices.insert(c.mark, look.resultSlice);
        names.insert(c.mark, look.resultMarkName());
        // A screen reader hears the mark's name before the words.
        EXPECT_EQ(look.accessibleStatus(), look.resultMarkName() + QStringLiteral(", ") + look.resultText);
    }
    EXPECT_EQ(QSet<QString>(slices.cbegin(), slices.cend()).size(), 3) << "each mark has its own picture";
    EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()).size(), 3) << "each mark has its own name";
}

// The result goes after the details while the whole text fits there, else on a line of its own under
// them; only where even that line is too short is its text cut.
TEST(FinishedRowLook, TheResultTakesTheRoomItNeeds)
{
    struct Case
    {
        const char *what;
        qreal detailsEnd, right, textWidth;
        bool ownLine;
        QRectF mark, text;
    };
    const Case cases[] = {
        {"fits after the details", 400, 700, 200, false, {400, 47, 16, 16}, {420, 47, 200, 16}},
        {"fits to the point", 400, 620, 200, false, {400, 47, 16, 16}, {420, 47, 200, 16}},
        {"a mark alone", 400, 420, 0, false, {400, 47, 16, 16}, {420, 47, 0, 16}},
        {"too long for the rest of the line", 400, 700, 439, true, {174, 55, 16, 16}, {194, 55, 439, 16}},
        {"too long even alone", 400, 500, 439, true, {174, 55, 16, 16}, {194, 55, 306, 16}},
        {"no room at all", 400, 150, 439, true, {174, 55, 16, 16}, {194, 55, 0, 16}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto place = DownloadedItemRowLook::placeResult(174, c.detailsEnd, c.right, c.textWidth);
        EXPECT_EQ(place.ownLine, c.ownLine);
        EXPECT_EQ(place.mark, c.mark);
        EXPECT_EQ(place.text, c.text);
    }
    // Three lines still fit the row, and each starts under the one before.
    const qreal title = DownloadedItemRowLook::titleTop(true);
    const qreal details = DownloadedItemRowLook::detailsTop(true);
    EXPECT_GE(title, 0);
    EXPECT_GE(details, title + 24);
    EXPECT_GE(cases[3].text.top(), details + 16);
    EXPECT_LE(cases[3].text.bottom(), 81 - 4);
}

TEST(FinishedRowLook, Geometry)
{
    EXPECT_EQ(DownloadedItemRowLook::actionViewFrame(800.7), QRectF(530, 0, 270, 81));
    EXPECT_EQ(DownloadedItemRowLook::actionViewFrame(800, true), QRectF(530, 0, 270, 117));
    // 15.5 from the bottom of an 81-point row is 25.5 from its top.
    EXPECT_EQ(DownloadedItemRowLook::aminStartFrame(800, 81), QRectF(590, 25.5, 40, 40));
    // The show-in-Finder button: after the text, at the field's end for a long title or while editing.
    EXPECT_EQ(DownloadedItemRowLook::showFileButtonX(100, 200, 50, false), 160);
    EXPECT_EQ(DownloadedItemRowLook::showFileButtonX(100, 200, 250, false), 300);
    EXPECT_EQ(DownloadedItemRowLook::showFileButtonX(100, 200, 50, true), 305);
}

TEST_F(RowTest, TheStripReportsItsButtonsAndSwapsPauseWithoutADelegate)
{
    DownloadedActionViewCtrl strip;
    strip.displayWithConvertering();
    // Without a delegate nothing is reported, but pause still turns into resume and back.
    QTest::mouseClick(strip.pauseButton(), Qt::LeftButton);
    EXPECT_TRUE(strip.pauseButtonResumes());
    EXPECT_EQ(strip.pauseButton()->accessibleName(), QStringLiteral("Resume"));
    QTest::qWait(450);

    StripRecorder recorder;
    strip.setDelegate(&recorder);
    QTest::mouseClick(strip.pauseButton(), Qt::LeftButton); // resume
    QTest::mouseClick(strip.pauseButton(), Qt::LeftButton); // too soon: the same press
    EXPECT_FALSE(strip.pauseButtonResumes());
    strip.displayWithConverterFinish();
    QTest::mouseClick(strip.transferButton(), Qt::LeftButton);
    strip.displayWithDownloaed();
    QTest::mouseClick(strip.converterButton(), Qt::LeftButton);
    QTest::mouseClick(strip.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(recorder.codes, (QList<int> {4, 3, 2, 1}));
}

TEST_F(RowTest, StripLayoutsShowTheirButtons)
{
    struct Case
    {
        Layout layout;
        bool del, converter, transfer;
    };
    const Case cases[] = {
        {Layout::Downloaded, true, true, false},    {Layout::OnlyDelete, true, false, false},
        {Layout::Converter, true, false, false},    {Layout::ConverterFinish, true, false, true},
        {Layout::Convertering, false, false, true},
    };
    for (const bool transferList : {false, true}) {
        DownloadedActionViewCtrl strip;
        strip.setBTransfer(transferList);
        for (const Case &c : cases) {
            strip.displayWith(c.layout);
            EXPECT_EQ(!strip.deleteButton()->isHidden(), c.del) << int(c.layout);
            EXPECT_EQ(!strip.converterButton()->isHidden(), c.converter) << int(c.layout);
            EXPECT_EQ(!strip.transferButton()->isHidden(), c.transfer) << int(c.layout);
        }
    }
}

// The row turns the strip's codes into messages for its list, and a file deleted outside the program
// leaves only Delete on the strip and no show-in-Finder button.
TEST_F(RowTest, RowForwardsTheStripAndFollowsTheFile)
{
    const auto record = this->record({QStringLiteral("clip.mp4")});
    const auto node = DownloadNode::create(record);
    DownloadedItemViewCtrl row(node);
    row.setDisplayType(2);
    row.resize(900, DownloadedItemViewCtrl::kRowHeight);
    DownloadedActionViewCtrl strip;
    RowRecorder recorder;
    row.setDelegate(&recorder);
    row.addActionView(&strip);
    row.show();
    EXPECT_EQ(strip.delegate(), &row);
    EXPECT_EQ(strip.geometry(), QRect(630, 0, 270, 81));
    EXPECT_EQ(strip.layout(), Layout::Downloaded);
    EXPECT_FALSE(row.showFinderButton()->isHidden());

    QTest::mouseClick(strip.converterButton(), Qt::LeftButton);
    QTest::mouseClick(strip.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(recorder.messages, (QStringList {QStringLiteral("convert"), QStringLiteral("delete")}));

    ASSERT_TRUE(QFile::remove(record->filePath()));
    row.displayViewCtroller();
    EXPECT_EQ(strip.layout(), Layout::OnlyDelete);
    EXPECT_TRUE(row.showFinderButton()->isHidden());
    EXPECT_EQ(row.look().fileStateSlice, QStringLiteral("Slice-picture-1057_"));
    strip.setParent(nullptr); // the strip is the test's, not the row's
}

// A failed transfer says why beside its Retry button: the reason ends before the button (cut short
// when long) and the row's tip holds it whole.
TEST_F(RowTest, AFailedTransferShowsItsReasonBesideRetry)
{
    const auto record = this->record({QStringLiteral("clip.mp4")});
    const QString reason = QStringLiteral("Not enough space on the phone's shared storage: needs 1.2 GB, 200 MB free");
    record->setTaskStatus(5);
    record->setTaskStateStr(reason);
    const auto node = DownloadNode::create(record);
    DownloadedItemViewCtrl row(node);
    row.setDisplayType(4);
    row.show();
    for (const int width : {900, 1200, 2000}) {
        SCOPED_TRACE(width);
        row.resize(width, DownloadedItemViewCtrl::kRowHeight);
        row.displayViewCtroller();
        const QRect retry = row.satrtTaskButton()->geometry();
        ASSERT_TRUE(row.satrtTaskButton()->isVisible());
        EXPECT_EQ(row.satrtTaskButton()->accessibleName(), QStringLiteral("Retry"));
        const QRectF text = row.resultTextRect();
        EXPECT_GT(text.width(), 0);
        EXPECT_LE(text.right(), retry.left()) << "the reason runs under the button";
        const QString shown = row.shownResultText();
        EXPECT_TRUE(shown == reason || shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_EQ(row.toolTip(), reason);
    }
    // A short reason on a wide row shows whole.
    EXPECT_EQ(row.shownResultText(), reason);
}

// The rows' words keep clear of the strip's buttons by the strip's own rule, in every layout.
TEST_F(RowTest, TheStripReachesAsFarAsTheRowsKeepClear)
{
    DownloadedActionViewCtrl strip;
    for (const Layout layout :
         {Layout::Downloaded, Layout::OnlyDelete, Layout::Converter, Layout::ConverterFinish, Layout::Convertering}) {
        strip.displayWith(layout);
        int left = strip.width();
        for (QWidget *button : strip.findChildren<QWidget *>()) {
            if (!button->isHidden())
                left = std::min(left, button->geometry().left());
        }
        EXPECT_EQ(strip.width() - left, DownloadedItemRowLook::actionStripReach(layout)) << int(layout);
    }
}

// The transfer list at the window's default width: a transfer done without its tags, one that failed
// for want of room on this computer and one for want of room on the device each show their words
// whole, clear of the Retry button and of the strip; a partial success shows a mark of its own; a
// selected row keeps its words, drawn in the selection's colours.
TEST_F(RowTest, TransferRowsShowTheirWordsWholeAndKeepThemWhenSelected)
{
    struct Case
    {
        const char *name;
        quint64 task;
        QString text;
    };
    const QList<Case> cases {
        {"partial.mp4", 4, QStringLiteral("Transferred, but its tags could not be updated")},
        {"diskfull.mp4", 5,
         QStringLiteral("The file could not be converted for the device: this computer's disk is full")},
        {"nospace.mp4", 5, QStringLiteral("Not enough space on PHONEX: needs 53.0 MB, 30.0 MB free")},
        {"done.mp4", 4, QString()},
    };
    // What the list's background and the selection are painted in under the rows.
    const QColor background = ThemeColor::tableViewcommon_Color().resolvedThemeColor();
    const QColor selection = ThemeColor::rowSelectedColor().resolvedThemeColor();
    const auto render = [](DownloadedItemViewCtrl &row, const QColor &under) {
        QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(under);
        row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    // Pixels of a rectangle that stand out from the colour under them.
    const auto inked = [](const QImage &image, const QRectF &rect, const QColor &under) {
        int count = 0;
        for (int y = int(rect.top()); y < int(rect.bottom()); ++y) {
            for (int x = int(rect.left()); x < int(rect.right()); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - under.red()) + std::abs(c.green() - under.green())
                        + std::abs(c.blue() - under.blue())
                    > 90)
                    ++count;
            }
        }
        return count;
    };
    QMap<QString, QImage> marks;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = this->record({QString::fromLatin1(c.name), Qt::transparent, 754, 1080});
        record->setTaskStatus(c.task);
        record->setTaskStateStr(c.text);
        const auto node = DownloadNode::create(record);
        DownloadedItemViewCtrl row(node);
        row.setDisplayType(4);
        row.setFixedActionLayout(Layout::Converter);
        row.resize(980, DownloadedItemViewCtrl::kRowHeight);
        row.show();
        row.displayViewCtroller();
        const QString words = row.look().resultText;
        ASSERT_FALSE(words.isEmpty());
        EXPECT_EQ(row.shownResultText(), words);
        const QRectF text = row.resultTextRect();
        EXPECT_LE(text.right(), row.width() - DownloadedItemRowLook::actionStripReach(Layout::Converter));
        EXPECT_LE(text.bottom(), row.height());
        if (row.satrtTaskButton()->isVisible()) {
            EXPECT_EQ(row.satrtTaskButton()->text(), QStringLiteral("Retry"));
            EXPECT_FALSE(text.intersects(row.satrtTaskButton()->geometry())) << "the words run under Retry";
        }
        EXPECT_EQ(row.toolTip(), words);

        const QImage plain = render(row, background);
        EXPECT_GT(inked(plain, text, background), 40);
        marks.insert(QString::fromLatin1(c.name), plain.copy(row.resultMarkRect().toRect()));
        row.setHighlighted(true);
        const QImage selected = render(row, selection);
        EXPECT_GT(inked(selected, text, selection), 40) << "the words are gone from the selected row";
    }
    EXPECT_NE(marks.value(QStringLiteral("partial.mp4")), marks.value(QStringLiteral("done.mp4")));
    EXPECT_NE(marks.value(QStringLiteral("partial.mp4")), marks.value(QStringLiteral("nospace.mp4")));
    EXPECT_EQ(marks.value(QStringLiteral("diskfull.mp4")), marks.value(QStringLiteral("nospace.mp4")));
}

TEST_F(RowTest, AFailedMoveToTheTrashKeepsTheFileAndSaysSo)
{
    const auto record = this->record({QStringLiteral("keep me.mp4")});
    DownloadedItemViewCtrl row(DownloadNode::create(record));
    ConvertTestSupport::ScriptedDialogs dialogs;
    row.setDialogs(&dialogs);

    // A trash that refuses the file (a volume without one, a full disk...).
    QStringList offered;
    row.setTrashMover([&](const QString &path, QString *error) {
        offered << path;
        *error = QStringLiteral("no trash on this volume");
        return false;
    });
    EXPECT_FALSE(row.deleteFileToTrash(record->filePath()));
    EXPECT_TRUE(QFile::exists(record->filePath()));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().contains(QStringLiteral("keep me.mp4")))
        << dialogs.messages.first().toStdString();
    EXPECT_EQ(offered, QStringList {record->filePath()});

    // With the real trash of the (temporary) home the file goes there, and nothing is said.
    row.setTrashMover({});
    const QString dataHome = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    ASSERT_FALSE(dataHome.isEmpty());
    EXPECT_TRUE(row.deleteFileToTrash(record->filePath()));
    EXPECT_FALSE(QFile::exists(record->filePath()));
    EXPECT_TRUE(QFile::exists(dataHome + QStringLiteral("/Trash/files/keep me.mp4")));
    EXPECT_EQ(dialogs.messages.size(), 1);
    // Nothing to do for a file that is not there.
    EXPECT_TRUE(row.deleteFileToTrash(record->filePath()));
}
