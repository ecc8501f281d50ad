// From the convert page's row to the files: the trim window opened through the page's row actions
// cuts a generated clip, and the real conversion then writes one merged file or one file per segment
// with the lengths of the kept segments.
#include "ClipView.h"
#include "CommonFunUI.h"
#include "ConvertPageRowActions.h"
#include "ConvertTestSupport.h"
#include "FakeEffectPlayer.h"
#include "MGCheckButton.h"
#include "TimelineViewController.h"
#include "TrimWindowController.h"
#include "tagEncodeParamEx.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

using namespace ConvertTestSupport;

namespace {

class TrimConversion : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        ASSERT_TRUE(out.isValid());
        TrimWindowController::setPlayerFactoryForTesting([] { return std::make_unique<FakeEffectPlayer>(); });
        CommonFunUI::setDir(out.path(), QStringLiteral("convertedPath"));
        list = std::make_unique<ConvertingViewCtrl>();
        list->setDelegate(&page);
        list->setRowActionOpener(&rowActions);
        list->loaderDragFiles({clip(2.0, QStringLiteral("trim-source.mp4"))});
        ASSERT_TRUE(waitFor([&] { return list->getMediaNodeArray().size() == 1; }, 30000));
        list->getMediaNodeArray().first()->mediaItem()->encodeParam()->VideoParam.VideoEncodeSpeed = 3;
    }
    void TearDown() override
    {
        list.reset();
        TrimWindowController::setPlayerFactoryForTesting({});
        ConvertFixture::TearDown();
    }

    // Opens the trim window from the row as the user does; script runs inside its modal run.
    void editRowInTrimWindow(const std::function<void(TrimWindowController &)> &script)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto *window = qobject_cast<TrimWindowController *>(QApplication::activeModalWidget());
            ASSERT_TRUE(window);
            window->playerDidFinishInit();
            script(*window);
            ran = true;
        });
        list->mediaItemwillEditType(*list->getMediaNodeArray().first(), 0);
        EXPECT_TRUE(ran);
    }
    static void cutAt(TrimWindowController &window, qint64 ms)
    {
        TimelineViewController &timeline = *window.timelineViewCtrl();
        timeline.vernierCurrrentTime(ms, timeline.timeToPixel(ms));
        window.splitClick();
    }
    QList<double> convertAndProbe()
    {
        list->formatSelectorDidSelectItem(47);
        list->startConverterAll();
        EXPECT_TRUE(waitFor([&] { return !list->isConvertAllRuning() && !list->isHasTask(); }, 120000));
        QList<double> lengths;
        for (const QString &name : QDir(out.path()).entryList(QDir::Files, QDir::Name))
            lengths.append(probedDuration(QDir(out.path()).filePath(name)));
        return lengths;
    }

    QTemporaryDir out;
    RecordingPage page;
    ConvertPageRowActions rowActions {nullptr};
    std::unique_ptr<ConvertingViewCtrl> list;
};

} // namespace

TEST_F(TrimConversion, MergedSegmentsGiveOneFileOfTheirTotalLength)
{
    editRowInTrimWindow([](TrimWindowController &window) {
        cutAt(window, 600);
        cutAt(window, 1200);
        TimelineViewController &timeline = *window.timelineViewCtrl();
        ASSERT_EQ(timeline.allClipViews().size(), 3);
        timeline.setFocusView(*timeline.allClipViews().at(1)); // the middle piece, 0.6 .. 1.2 s
        window.deleteClick();
        window.mergeCheckButton()->setState(1);
        window.OKClick();
    });
    ASSERT_EQ(list->getMediaNodeArray().size(), 1);
    const IM_MediaItemPtr item = list->getMediaNodeArray().first()->mediaItem();
    ASSERT_EQ(item->trimSections().size(), 2);
    EXPECT_NEAR(item->trimLength(), 1.4, 0.001);
    const QList<double> lengths = convertAndProbe();
    ASSERT_EQ(lengths.size(), 1);
    EXPECT_NEAR(lengths.first(), 1.4, 0.15);
}

TEST_F(TrimConversion, SeparateSegmentsGiveOneFilePerSegment)
{
    editRowInTrimWindow([](TrimWindowController &window) {
        cutAt(window, 800);
        window.mergeCheckButton()->setState(0);
        window.OKClick();
    });
    // Result 2: the page cut the row into one row per segment.
    ASSERT_EQ(list->getMediaNodeArray().size(), 2);
    QList<double> lengths = convertAndProbe();
    ASSERT_EQ(lengths.size(), 2);
    std::sort(lengths.begin(), lengths.end());
    EXPECT_NEAR(lengths.at(0), 0.8, 0.15);
    EXPECT_NEAR(lengths.at(1), 1.2, 0.15);
}

TEST_F(TrimConversion, CancelLeavesTheRowAsItWas)
{
    editRowInTrimWindow([](TrimWindowController &window) {
        cutAt(window, 800);
        window.setCancelQuestion([](const QRect &) { return 1; }); // "No": discard
        window.cancelClick();
    });
    ASSERT_EQ(list->getMediaNodeArray().size(), 1);
    const IM_MediaItemPtr item = list->getMediaNodeArray().first()->mediaItem();
    ASSERT_EQ(item->trimSections().size(), 1);
    EXPECT_NEAR(item->trimLength(), item->length(), 0.001);
}
