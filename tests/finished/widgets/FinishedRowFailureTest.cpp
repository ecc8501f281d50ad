// A finished row whose task failed: its words in a colour of their own, and the row's start button
// (Retry of a failed transfer, Transfer of one never sent) taking a press under the action strip that
// covers the right end of the row under the mouse.

#include "DownloadNode.h"
#include "DownloadedActionViewCtrl.h"
#include "DownloadedItem.h"
#include "DownloadedItemRowLook.h"
#include "DownloadedItemViewCtrl.h"
#include "DownloadedItemViewCtrlDelegate.h"
#include "SkinButton.h"
#include "Theme.h"
#include "ThemeColor.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<DownloadedItem> failedRecord()
{
    auto record = std::make_shared<DownloadedItem>();
    record->setFilePath(QStringLiteral("/films/clip.mp4"));
    record->setTaskStatus(DownloadedItem::TaskFailed);
    return record;
}

struct StartRecorder : DownloadedItemViewCtrlDelegate
{
    int transfers = 0;
    int deletes = 0;
    void downloadedItemStartTransfer(DownloadedItemViewCtrl &, const Node &) override { ++transfers; }
    void downloadedItemWillDelete(DownloadedItemViewCtrl &, const Node &) override { ++deletes; }
};

} // namespace

// In every list that shows a failure, in both themes: not the success's colour, nor the accent of
// selections and links, but orange-red.
TEST(FinishedRowFailure, TheWordsOfAFailureHaveAColourOfTheirOwn)
{
    const auto record = failedRecord();
    for (const int type : {2, 3, 4}) {
        SCOPED_TRACE(type);
        const DownloadedItemRowLook look = DownloadedItemRowLook::of(*record, type, true, true);
        ASSERT_TRUE(look.resultVisible);
        EXPECT_EQ(look.resultMark, DownloadedItemRowLook::ResultMark::Failed);
        EXPECT_EQ(look.resultColor, DownloadedItemRowLook::failedColor());
        for (const auto &theme : {Theme::darkTheme(), Theme::lightTheme()}) {
            SCOPED_TRACE(theme->isDark() ? "dark" : "light");
            const QColor failed = ThemeColor::colorForTheme(*theme, look.resultColor);
            EXPECT_NE(failed, ThemeColor::colorForTheme(*theme, QStringLiteral("color_A26EEA")));
            EXPECT_NE(failed, ThemeColor::colorForTheme(*theme, QStringLiteral("accentColor")));
            const int hue = failed.hsvHue();
            EXPECT_TRUE(hue >= 0 && (hue <= 40 || hue >= 345)) << failed.name().toStdString();
            EXPECT_GT(failed.hsvSaturation(), 100) << failed.name().toStdString();
        }
    }
}

// Pressed where it shows, as a person presses it: the strip of the row under the mouse lies over that
// part of the row and must let the press through to the button.
TEST(FinishedRowFailure, TheTransferRowsStartButtonTakesAPressUnderTheStrip)
{
    for (const quint64 task : {DownloadedItem::TaskFailed, DownloadedItem::TaskNone}) {
        SCOPED_TRACE(task);
        const auto record = failedRecord();
        record->setTaskStatus(task);
        const auto node = DownloadNode::create(record); // the row does not keep its node alive
        DownloadedItemViewCtrl row(node);
        row.setFileCheck([](const QString &) { return true; });
        row.setDisplayType(4);
        StartRecorder recorder;
        row.setDelegate(&recorder);
        DownloadedActionViewCtrl strip;
        row.addActionView(&strip);
        row.setFixedActionLayout(DownloadedItemRowLook::ActionLayout::Converter);
        row.resize(1000, DownloadedItemViewCtrl::kRowHeight);
        row.show();
        row.displayViewCtroller();
        SkinButton *start = row.satrtTaskButton();
        ASSERT_TRUE(start->isVisible());
        // Its tip and its name for assistive tools say what it does, as its words do.
        const QString words = task == DownloadedItem::TaskFailed ? QStringLiteral("Retry") : QStringLiteral("Transfer");
        EXPECT_EQ(start->text().toStdString(), words.toStdString());
        EXPECT_EQ(start->accessibleName().toStdString(), words.toStdString());
        EXPECT_EQ(start->toolTip().toStdString(), words.toStdString());
        ASSERT_TRUE(strip.isVisible());
        ASSERT_TRUE(strip.geometry().intersects(start->geometry())) << "the case the test is about";

        const QPoint at = start->geometry().center();
        QWidget *under = row.childAt(at);
        ASSERT_NE(under, nullptr);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&row, at));
        EXPECT_EQ(recorder.transfers, 1) << "the press went to " << under->metaObject()->className();

        // The strip's own button still takes its press.
        const auto frames = DownloadedItemRowLook::actionButtonFrames(DownloadedItemRowLook::ActionLayout::Converter,
                                                                      strip.width(), strip.height());
        ASSERT_EQ(frames.size(), 1);
        const QPoint onDelete = strip.mapTo(&row, frames[0].second.center().toPoint());
        QWidget *deleteButton = row.childAt(onDelete);
        ASSERT_NE(deleteButton, nullptr);
        QTest::mouseClick(deleteButton, Qt::LeftButton, {}, deleteButton->mapFrom(&row, onDelete));
        EXPECT_EQ(recorder.deletes, 1);
        strip.setParent(nullptr); // the strip is the test's, not the row's
    }
}
