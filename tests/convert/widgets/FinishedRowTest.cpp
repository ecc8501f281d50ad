#include "ConvertTestSupport.h"
#include "DownloadNode.h"
#include "DownloadedActionDelegate.h"
#include "DownloadedActionViewCtrl.h"
#include "DownloadedItemRowLook.h"
#include "DownloadedItemViewCtrl.h"
#include "DownloadedItemViewCtrlDelegate.h"
#include "FinishedListTestSupport.h"
#include "SkinButton.h"

#include <QAccessible>
#include <QDirIterator>
#include <QTest>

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
