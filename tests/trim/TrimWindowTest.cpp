// The trim window on the offscreen platform with the fake preview engine: opening, cut at the play
// head, delete, reset, cancel, and the result the convert page receives.
#include "ClipView.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MGMessageBox.h"
#include "ScaleAndVernierView.h"
#include "SeekTimePositionView.h"
#include "TimelineView.h"
#include "TimelineViewController.h"
#include "TrimTestItems.h"
#include "TrimWindowController.h"
#include "TrimWindowTestSupport.h"

#include <QAccessible>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <QTest>

#include <QValidator>
#include <cmath>

using TrimTestItems::item;
using TrimTestItems::sectionsMs;
using Spans = QList<QPair<qint64, qint64>>;

namespace {

class TrimWindow : public TrimWindowFixture
{
protected:
    // Opens the window on the item and lets the first second pass (the preview is then started).
    void open(const IM_MediaItemPtr &media)
    {
        media_ = media;
        window = std::make_unique<TrimWindowController>();
        window->beginRun(media, QRect(), false);
        window->playerDidFinishInit();
    }
    TimelineViewController &timeline() { return *window->timelineViewCtrl(); }
    void movePlayHead(qint64 ms) { timeline().vernierCurrrentTime(ms, timeline().timeToPixel(ms)); }
    int save()
    {
        window->OKClick();
        return window->endRun();
    }

    IM_MediaItemPtr media_;
    std::unique_ptr<TrimWindowController> window;
};

} // namespace

TEST_F(TrimWindow, CutAtThePlayHeadSplitsTheFocusedSegment)
{
    open(item(10.0));
    EXPECT_EQ(sectionsMs(*media_), (Spans {{0, 10000}})); // one whole-length section made at opening
    EXPECT_FALSE(window->deleteButton()->isEnabled());
    movePlayHead(4000);
    EXPECT_TRUE(window->splitButton()->isEnabled());
    window->splitClick();
    EXPECT_EQ(sectionsMs(*media_), (Spans {{0, 4000}, {4000, 6000}}));
    // The window rebuilt from the model: two clip views, the right one focused, Delete enabled.
    const QList<ClipView *> views = timeline().allClipViews();
    ASSERT_EQ(views.size(), 2);
    EXPECT_FALSE(views.at(0)->focus());
    EXPECT_TRUE(views.at(1)->focus());
    EXPECT_TRUE(window->deleteButton()->isEnabled());
    EXPECT_TRUE(player->calls.contains(QStringLiteral("updateTrimsInfo")));
    EXPECT_EQ(window->totalTimeText(), QStringLiteral("/ 00:00:10"));
}

TEST_F(TrimWindow, CutNeedsFortyMillisecondsOnBothSidesOfOneFocusedClip)
{
    open(item(10.0, {{0.0, 2.0}, {3.0, 2.0}}));
    // The first clip (0 .. 2000 ms) is focused after opening.
    const QList<QPair<qint64, bool>> cases {{40, true}, {39, false}, {1960, true}, {1961, false}, {0, false}};
    for (const auto &[at, enabled] : cases) {
        movePlayHead(at);
        EXPECT_EQ(window->splitButton()->isEnabled(), enabled) << at;
    }
    timeline().timelineObj().setIndexClipFocus(1, true, 0, 0, false);
    movePlayHead(1000);
    EXPECT_FALSE(window->splitButton()->isEnabled()); // two focused clips
}

TEST_F(TrimWindow, DeleteRipplesAndMovesThePlayHeadToTheNewEnd)
{
    open(item(10.0, {{0.0, 2.0}, {3.0, 2.0}, {6.0, 1.0}}));
    timeline().timelineObj().setIndexClipFocus(2, true, 0, 0, true);
    movePlayHead(4500); // inside the last clip
    window->deleteClick();
    EXPECT_EQ(sectionsMs(*media_), (Spans {{0, 2000}, {3000, 2000}}));
    // The play head no longer stands beyond the end; it and the preview agree.
    EXPECT_LE(timeline().curVernierTime(), 4000);
    EXPECT_EQ(timeline().scaleAndVernierView()->currentTime(), timeline().curVernierTime());
    EXPECT_EQ(qint64(std::llround(player->position * 1000)), timeline().curVernierTime());
    EXPECT_EQ(timeline().allClipViews().size(), 2);

    // Every clip focused: refused, the item keeps its sections.
    timeline().timelineObj().setIndexClipFocus(0, true, 0, 0, false);
    timeline().timelineObj().setIndexClipFocus(1, true, 0, 0, false);
    window->deleteClick();
    EXPECT_EQ(sectionsMs(*media_), (Spans {{0, 2000}, {3000, 2000}}));
}

TEST_F(TrimWindow, ResultTellsMergeSplitOrUnchanged)
{
    struct Case
    {
        const char *name;
        QList<QPair<double, double>> sections;
        int storedMergeState; // "TrimMergeCheckBtnState"
        bool cut;
        int mergeAtSave; // -1: as opened
        int result;
    };
    const QList<Case> cases {
        {"one section, box off, no edit", {}, 0, false, -1, 0},
        {"one section, box on from the defaults, no edit", {}, 1, false, -1, 1},
        {"two sections, box turned off", {{0, 2}, {3, 2}}, 0, false, 0, 2},
        {"two sections, box left on", {{0, 2}, {3, 2}}, 0, false, -1, 0},
        {"cut, merged", {}, 0, true, 1, 1},
        {"cut, separate outputs", {}, 1, true, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults::standard().setObject(QStringLiteral("TrimMergeCheckBtnState"), c.storedMergeState);
        open(item(10.0, c.sections));
        if (c.cut) {
            movePlayHead(2500);
            window->splitClick();
        }
        if (c.mergeAtSave >= 0)
            window->mergeCheckButton()->setState(c.mergeAtSave);
        EXPECT_EQ(save(), c.result);
        EXPECT_TRUE(player->calls.contains(QStringLiteral("stop")));
    }
    // The box's state is remembered when it was changed.
    EXPECT_EQ(UserDefaults::standard().integerForKey(QStringLiteral("TrimMergeCheckBtnState")), 0);
}

TEST_F(TrimWindow, ResetBringsBackTheSectionsOfTheOpening)
{
    open(item(10.0, {{1.0, 3.0}}));
    movePlayHead(1000);
    window->splitClick();
    ASSERT_EQ(media_->trimSections().size(), 2);
    window->resetClick();
    EXPECT_EQ(sectionsMs(*media_), (Spans {{1000, 3000}}));
    EXPECT_EQ(window->mergeCheckButton()->state(), 0);
    EXPECT_FALSE(window->deleteButton()->isEnabled());
    EXPECT_EQ(window->currentTimeText(), QStringLiteral("00:00:00:00"));
    // Reset can be used again (the window keeps its own copies), and saving then is no change.
    movePlayHead(500);
    window->splitClick();
    window->resetClick();
    EXPECT_EQ(sectionsMs(*media_), (Spans {{1000, 3000}}));
    EXPECT_EQ(save(), 0);
}

TEST_F(TrimWindow, CancelAsksAndPutsTheSectionsBack)
{
    struct Case
    {
        const char *name;
        int answer; // message box: 1 "No", 2 "Save", 0 closed
        bool closes;
        Spans sections;
        int result;
    };
    const QList<Case> cases {
        {"discard", MGMessageBox::DefaultButton, true, {{0, 10000}}, 0},
        {"save", MGMessageBox::OtherButton, true, {{0, 3000}, {3000, 7000}}, 2},
        {"box closed", MGMessageBox::Closed, false, {{0, 3000}, {3000, 7000}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults::standard().setObject(QStringLiteral("TrimMergeCheckBtnState"), 0);
        open(item(10.0));
        movePlayHead(3000);
        window->splitClick();
        window->mergeCheckButton()->setState(0);
        int asked = 0;
        window->setCancelQuestion([&](const QRect &) {
            ++asked;
            return c.answer;
        });
        window->cancelClick();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(window->isVisible(), !c.closes);
        EXPECT_EQ(sectionsMs(*media_), c.sections);
        EXPECT_EQ(window->endRun(), c.result);
    }
    // Nothing changed: no question.
    open(item(10.0));
    int asked = 0;
    window->setCancelQuestion([&](const QRect &) { return ++asked; });
    window->cancelClick();
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(TrimWindow, NothingAnswersBeforeThePreviewStarted)
{
    media_ = item(10.0);
    window = std::make_unique<TrimWindowController>();
    window->beginRun(media_, QRect(), false);
    player->calls.clear();
    QTest::keyClick(window.get(), Qt::Key_Space);
    QTest::keyClick(window.get(), Qt::Key_Right);
    window->OKClick();
    window->cancelClick();
    EXPECT_TRUE(player->calls.isEmpty());
    EXPECT_TRUE(window->isVisible());
    // A second later the preview starts and the keys work.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isPlayerInited(); }, 3000));
    EXPECT_TRUE(player->isPlay());
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_FALSE(player->isPlay());
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_EQ(player->calls.last(), QStringLiteral("forward"));
}

TEST_F(TrimWindow, TimeFieldsStepAndClampTypedTimes)
{
    open(item(600.0));
    player->position = 10.0;
    window->clickRedTrimTime();
    EXPECT_NEAR(player->virtualSeeks.last(), 9.97, 0.0015);
    player->position = 10.0;
    window->clickIncTrimTime();
    EXPECT_NEAR(player->virtualSeeks.last(), 10.05, 0.0015);

    const QList<QLineEdit *> fields = window->timeFields();
    for (QLineEdit *field : fields)
        field->setText(QStringLiteral("24"));
    fields.at(0)->setText(QStringLiteral("99"));
    fields.at(1)->setText(QStringLiteral("59"));
    fields.at(2)->setText(QStringLiteral("59"));
    window->acceptTrimPeriod();
    EXPECT_DOUBLE_EQ(player->virtualSeeks.last(), 600.0); // the end of the item
    EXPECT_EQ(fields.at(1)->text(), QStringLiteral("10"));
    EXPECT_EQ(fields.at(2)->text(), QStringLiteral("00"));

    // The fields refuse what is not a number in range.
    int pos = 0;
    for (const QString &bad : {QStringLiteral("60"), QStringLiteral("1a"), QStringLiteral("123")}) {
        QString text = bad;
        EXPECT_EQ(fields.at(1)->validator()->validate(text, pos), QValidator::Invalid) << bad.toStdString();
    }
    QString empty;
    EXPECT_EQ(fields.at(3)->validator()->validate(empty, pos), QValidator::Acceptable);
}

TEST_F(TrimWindow, PlayHeadFollowsThePreviewAndTheTimeScaleSeeks)
{
    open(item(60.0));
    window->resize(900, 640);
    // The preview reports its position: the play head and the read-out follow.
    player->position = 12.34;
    player->emitProgress();
    EXPECT_TRUE(QTest::qWaitFor([&] { return timeline().curVernierTime() == 12340; }, 2000));
    EXPECT_EQ(window->currentTimeText(), QStringLiteral("00:00:12:08"));
    EXPECT_EQ(timeline().timelineView()->seekView()->x() + SeekTimePositionView::kHeadOffset,
              timeline().timeToPixel(12340));

    // A click on the time scale seeks there; left of zero it seeks to 0.
    ScaleAndVernierView *scale = timeline().scaleAndVernierView();
    const int x = timeline().timeToPixel(30000);
    QTest::mouseClick(scale, Qt::LeftButton, {}, QPoint(x, 10));
    EXPECT_NEAR(player->virtualSeeks.last(), 30.0, 0.5);
    scale->setScrollOffset(-40); // the scale's start shown 40 px in
    QTest::mouseClick(scale, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_DOUBLE_EQ(player->virtualSeeks.last(), 0.0);
    EXPECT_EQ(timeline().curVernierTime(), 0);
}

TEST_F(TrimWindow, FitLimitsZoomingOutAndTheSliderFollows)
{
    open(item(60.0));
    TimelineViewController &t = timeline();
    const double fitted = t.timelineScaleValue();
    EXPECT_GT(fitted, 0);
    EXPECT_NEAR(window->timelineScaleSlider()->minimum() / 100.0, fitted, 0.01);
    window->decTimelineScale(); // coarser than the fit: refused
    EXPECT_DOUBLE_EQ(t.timelineScaleValue(), fitted);
    window->incTimelineScale();
    EXPECT_DOUBLE_EQ(t.timelineScaleValue(), fitted + 1);
    EXPECT_NEAR(window->timelineScaleSlider()->value() / 100.0, fitted + 1, 0.01);
    // The whole timeline fits the visible width after fitting.
    window->fitClick();
    EXPECT_LE(t.timelineLengthToPixel(), t.scrollView()->viewport()->width());
}

TEST_F(TrimWindow, ClipsAndTimeScaleAreReachableByAssistiveTools)
{
    open(item(10.0, {{0.0, 2.0}, {3.0, 2.0}}));
    ClipView *second = timeline().allClipViews().value(1);
    ASSERT_TRUE(second);
    QAccessibleInterface *clip = QAccessible::queryAccessibleInterface(second);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->role(), QAccessible::ListItem);
    EXPECT_FALSE(clip->state().selected);
    ASSERT_TRUE(clip->actionInterface());
    clip->actionInterface()->doAction(clip->actionInterface()->actionNames().value(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return second->focus(); }, 2000));
    EXPECT_EQ(timeline().curVernierTime(), 2000); // the play head went to the selected clip

    QAccessibleInterface *scale = QAccessible::queryAccessibleInterface(timeline().scaleAndVernierView());
    ASSERT_TRUE(scale && scale->valueInterface());
    EXPECT_EQ(scale->role(), QAccessible::Slider);
    scale->valueInterface()->setCurrentValue(1500.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return timeline().curVernierTime() == 1500; }, 2000));
    EXPECT_DOUBLE_EQ(scale->valueInterface()->maximumValue().toDouble(), 3999.0);
}
