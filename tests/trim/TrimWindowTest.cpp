// The trim window on the offscreen platform with the fake preview engine: opening, cut at the play
// head, delete, reset, cancel, and the result the convert page receives.
#include "ClipView.h"
#include "CustomSliderBar.h"
#include "FakeMediaLoader.h"
#include "GlobalQueue.h"
#include "IM_SnapshotStreamMgr.h"
#include "LongSound.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MGMessageBox.h"
#include "PlayerControlStrip.h"
#include "ScaleAndVernierView.h"
#include "SeekTimePositionView.h"
#include "TestMedia.h"
#include "TimelineView.h"
#include "TimelineViewController.h"
#include "TrimTestItems.h"
#include "TrimWindowController.h"
#include "TrimWindowTestSupport.h"
#include "VideoClip.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <QThread>
#include <QValidator>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>

using TrimTestItems::item;
using TrimTestItems::sectionsMs;
using Spans = QList<QPair<qint64, qint64>>;

namespace {

// Keeps every thread of the shared background pool busy, so that work queued meanwhile (a thumbnail
// to decode) waits until release().
class HeldPool
{
public:
    HeldPool()
    {
        const int threads = QThread::idealThreadCount();
        std::shared_future<void> gate = m_gate.get_future().share();
        for (int i = 0; i < threads; ++i)
            GlobalQueue::async([gate, started = m_started] {
                ++*started;
                gate.wait();
            });
        held = QTest::qWaitFor([&] { return m_started->load() == threads; }, 30000);
    }
    ~HeldPool() { release(); }
    void release()
    {
        if (!m_released)
            m_gate.set_value();
        m_released = true;
    }
    bool held = false;

private:
    std::promise<void> m_gate;
    std::shared_ptr<std::atomic<int>> m_started = std::make_shared<std::atomic<int>>(0);
    bool m_released = false;
};

// The frames (of 40 ms) a read-out "hh:mm:ss:ff" counts from zero.
int framesOf(const QString &readOut)
{
    const QStringList parts = readOut.split(QLatin1Char(':'));
    if (parts.size() != 4)
        return -1;
    return ((parts.at(0).toInt() * 60 + parts.at(1).toInt()) * 60 + parts.at(2).toInt()) * 25 + parts.at(3).toInt();
}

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
        startPreview(*window);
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

// The sound picture of an audio file is read for the window only: however the window closes, the
// reading of a file hours long stops with it instead of going on in the background.
TEST_F(TrimWindow, ClosingTheWindowEndsTheReadingOfItsSoundPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("audiobook.wav"));
    ASSERT_TRUE(LongSound::makeSilentWav(path));
    const std::pair<const char *, std::function<void(TrimWindowController &)>> closings[] = {
        {"Cancel", [](TrimWindowController &w) { w.cancelButton()->click(); }},
        {"Save", [](TrimWindowController &w) { w.okButton()->click(); }},
        {"close box", [](TrimWindowController &w) { w.close(); }},
    };
    for (const auto &[name, closeWindow] : closings) {
        SCOPED_TRACE(name);
        open(FakeMediaLoader::makeItem(path, LongSound::kSilentWavSeconds, false, true));
        ASSERT_TRUE(QTest::qWaitFor([&] { return LongSound::isOpenHere(path); }, kBusyMachineWait));
        closeWindow(*window);
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !LongSound::isOpenHere(path); }, 5000))
            << "the sound picture is still being read after the window closed";
        window->endRun();
    }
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isPlayerInited(); }, kBusyMachineWait));
    EXPECT_TRUE(player->isPlay());
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_FALSE(player->isPlay());
    const int shown = framesOf(window->currentTimeText());
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_EQ(framesOf(window->currentTimeText()), shown + 1);
}

// Every way of stepping a frame (the arrow keys, the player's frame buttons, the step arrows) moves
// the picture by exactly one frame of the source, here 30 fps, whose frames are shorter than the
// read-out's 40 ms: the read-out shows where the frame starts, so two frames in a row may share its
// value. A step from a playing preview pauses it and counts from what the read-out shows.
TEST_F(TrimWindow, FrameStepsMoveThePictureOneFrameOfTheSourceEachTime)
{
    auto media = item(60.0);
    media->mediaInfo().frameRate = 30;
    open(media);
    QAbstractButton *next = nullptr;
    QAbstractButton *back = nullptr;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->accessibleName() == QStringLiteral("Next Frame"))
            next = button;
        else if (button->accessibleName() == QStringLiteral("Previous Frame"))
            back = button;
    }
    ASSERT_TRUE(next && back);
    // The preview shows the first 30 fps picture at or after the time asked (less 5 ms) and reports
    // that picture's start time.
    const auto answer = [&] {
        player->position = std::ceil((player->position - 0.005) * 30.0) / 30.0;
        player->emitProgress();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    };
    const auto readOutOf
        = [](qint64 ms) { return QString::asprintf("00:00:%02lld:%02lld", ms / 1000 % 60, ms % 1000 / 40); };
    // The picture shown is frame n, the play head at its start and the read-out on the play head.
    const auto showsFrame = [&](int n) {
        const qint64 head = timeline().curVernierTime();
        if (std::lround(player->position * 30) != n || std::abs(head - n * 1000.0 / 30) >= 1
            || window->currentTimeText() != readOutOf(head))
            return ::testing::AssertionFailure()
                << "frame " << player->position * 30 << ", play head " << head << ", read-out "
                << window->currentTimeText().toStdString() << "; not frame " << n;
        return ::testing::AssertionSuccess();
    };
    if (player->isPlay())
        QTest::keyClick(window.get(), Qt::Key_Space);
    ASSERT_FALSE(player->isPlay());
    movePlayHead(11440); // 00:00:11:11
    answer();
    ASSERT_EQ(window->currentTimeText(), QStringLiteral("00:00:11:11"));
    int frame = 344; // the first picture at or after 11.44 s
    ASSERT_TRUE(showsFrame(frame));

    struct Step
    {
        const char *how;
        std::function<void()> act;
        int frames;
    };
    const auto right = [&] { QTest::keyClick(window.get(), Qt::Key_Right); };
    const QList<Step> steps = {
        {"Next Frame", [&] { QTest::mouseClick(next, Qt::LeftButton); }, 1},
        {"Next Frame", [&] { QTest::mouseClick(next, Qt::LeftButton); }, 1},
        {"Right", right, 1},
        {"Step forward", [&] { window->clickIncTrimTime(); }, 1},
        {"Right", right, 1},
        {"Right", right, 1},
        {"Left", [&] { QTest::keyClick(window.get(), Qt::Key_Left); }, -1},
        {"Previous Frame", [&] { QTest::mouseClick(back, Qt::LeftButton); }, -1},
        {"Step back", [&] { window->clickRedTrimTime(); }, -1},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.how);
        step.act();
        answer();
        frame += step.frames;
        EXPECT_TRUE(showsFrame(frame));
        EXPECT_FALSE(player->isPlay());
    }
    // Over a second's edge: the last frame of 11 s, then the first of 12 s.
    movePlayHead(11960);
    answer();
    ASSERT_EQ(window->currentTimeText(), QStringLiteral("00:00:11:24"));
    ASSERT_TRUE(showsFrame(359));
    QTest::keyClick(window.get(), Qt::Key_Right);
    answer();
    EXPECT_TRUE(showsFrame(360));
    EXPECT_EQ(window->currentTimeText(), QStringLiteral("00:00:12:00"));

    // Playing: the step pauses and goes one frame on from the frame the read-out shows.
    player->play();
    player->position = 20.0;
    player->emitProgress();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->currentTimeText() == QStringLiteral("00:00:20:00"); }, kBusyMachineWait));
    player->position = 20.3; // the picture has moved on; the read-out not yet
    QTest::keyClick(window.get(), Qt::Key_Right);
    answer();
    EXPECT_FALSE(player->isPlay());
    EXPECT_TRUE(showsFrame(601));
    // A report from elsewhere (a seek on the time scale) is shown again.
    player->position = 30.0;
    player->emitProgress();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(window->currentTimeText(), QStringLiteral("00:00:30:00"));
}

TEST_F(TrimWindow, TimeFieldsStepAndClampTypedTimes)
{
    open(item(600.0));
    // The step arrows move the play head one frame of the source (25 fps here) each way: back three
    // frames from 5:10 and forward one lands on 5:08.
    movePlayHead(5400);
    for (int i = 0; i < 3; ++i)
        window->clickRedTrimTime();
    EXPECT_EQ(window->currentTimeText(), QStringLiteral("00:00:05:07"));
    window->clickIncTrimTime();
    EXPECT_EQ(window->currentTimeText(), QStringLiteral("00:00:05:08"));
    EXPECT_EQ(timeline().curVernierTime(), 5320);
    EXPECT_NEAR(player->virtualSeeks.last(), 5.32, 1e-9);
    // A play head between frames steps from the frame it shows.
    movePlayHead(5423);
    window->clickRedTrimTime();
    EXPECT_EQ(timeline().curVernierTime(), 5360);
    // Back from the end, where the picture is the last frame, goes to the frame before it, not to
    // the start.
    movePlayHead(600000);
    window->clickRedTrimTime();
    EXPECT_EQ(timeline().curVernierTime(), 599920);
    EXPECT_EQ(window->currentTimeText(), QStringLiteral("00:09:59:23"));
    // Typed frames count exactly (11 frames is 440 ms, not a hair less).
    const QList<QLineEdit *> typed = window->timeFields();
    typed.at(0)->setText(QStringLiteral("00"));
    typed.at(1)->setText(QStringLiteral("00"));
    typed.at(2)->setText(QStringLiteral("05"));
    typed.at(3)->setText(QStringLiteral("11"));
    window->acceptTrimPeriod();
    EXPECT_EQ(timeline().curVernierTime(), 5440);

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
    EXPECT_TRUE(QTest::qWaitFor([&] { return timeline().curVernierTime() == 12340; }, kBusyMachineWait));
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return second->focus(); }, kBusyMachineWait));
    EXPECT_EQ(timeline().curVernierTime(), 2000); // the play head went to the selected clip

    QAccessibleInterface *scale = QAccessible::queryAccessibleInterface(timeline().scaleAndVernierView());
    ASSERT_TRUE(scale && scale->valueInterface());
    EXPECT_EQ(scale->role(), QAccessible::Slider);
    scale->valueInterface()->setCurrentValue(1500.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return timeline().curVernierTime() == 1500; }, kBusyMachineWait));
    EXPECT_DOUBLE_EQ(scale->valueInterface()->maximumValue().toDouble(), 3999.0);

    // The read-outs are heard with their values, not only their names.
    for (const char *name : {"Current time", "Total time"}) {
        const QList<QLabel *> labels = window->findChildren<QLabel *>();
        const auto found = std::find_if(labels.begin(), labels.end(),
                                        [&](QLabel *label) { return label->accessibleName() == QLatin1String(name); });
        ASSERT_NE(found, labels.end()) << name;
        QAccessibleInterface *readOut = QAccessible::queryAccessibleInterface(*found);
        ASSERT_TRUE(readOut) << name;
        EXPECT_EQ(readOut->text(QAccessible::Name), QLatin1String(name));
        EXPECT_EQ(readOut->text(QAccessible::Description), (*found)->text()) << name;
    }
    EXPECT_EQ(window->currentTimeText(), QStringLiteral("00:00:01:12"));
}

TEST_F(TrimWindow, WindowKeysWorkWhereverTheFocusIsButInATimeField)
{
    open(item(10.0, {{0.0, 2.0}, {3.0, 2.0}, {6.0, 2.0}}));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // No time field takes the focus when the window opens.
    EXPECT_FALSE(window->timeFields().contains(qobject_cast<QLineEdit *>(QApplication::focusWidget())));
    ASSERT_TRUE(player->isPlay());
    // Space on a focused button plays or pauses rather than pressing the button (Cut would split).
    window->splitButton()->setFocus();
    QTest::keyClick(window->splitButton(), Qt::Key_Space);
    EXPECT_FALSE(player->isPlay());
    EXPECT_EQ(sectionsMs(*media_).size(), 3);
    EXPECT_FALSE(window->timeFields().contains(qobject_cast<QLineEdit *>(QApplication::focusWidget())));
    // The arrows step the preview by frames wherever the focus is.
    const int shown = framesOf(window->currentTimeText());
    QTest::keyClick(window->okButton(), Qt::Key_Right);
    EXPECT_EQ(framesOf(window->currentTimeText()), shown + 1);
    QTest::keyClick(window->mergeCheckButton(), Qt::Key_Left);
    EXPECT_EQ(framesOf(window->currentTimeText()), shown);
    // Delete deletes the focused clip from anywhere in the window.
    QTest::keyClick(window->cancelButton(), Qt::Key_Delete);
    EXPECT_EQ(sectionsMs(*media_), (Spans {{3000, 2000}, {6000, 2000}}));

    // A time field being edited keeps its keys.
    QLineEdit *seconds = window->timeFields().at(2);
    seconds->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), seconds);
    const qsizetype calls = player->calls.size();
    QTest::keyClick(seconds, Qt::Key_Left);
    QTest::keyClick(seconds, Qt::Key_Delete);
    EXPECT_EQ(player->calls.size(), calls);
    EXPECT_EQ(sectionsMs(*media_).size(), 2);
    // Return ends the editing: the keys are the window's again.
    QTest::keyClick(seconds, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), seconds);
    const int before = framesOf(window->currentTimeText());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(framesOf(window->currentTimeText()), before + 1);
}

TEST_F(TrimWindow, CutFallsOnTheFrameTheReadOutShows)
{
    open(item(60.0));
    // A paused preview reports a time a few milliseconds into the frame it shows.
    player->position = 10.023;
    player->emitProgress();
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeline().curVernierTime() == 10023; }, kBusyMachineWait));
    EXPECT_EQ(window->currentTimeText(), QStringLiteral("00:00:10:00"));
    window->splitClick();
    EXPECT_EQ(sectionsMs(*media_), (Spans {{0, 10000}, {10000, 50000}}));
}

// A source of 29.97 frames a second has a frame of its own starting up to 33 ms after another: a time
// typed one read-out frame from the play head is sought however near it is, and the read-out stays on
// what was typed while the preview shows the picture that starts there.
TEST_F(TrimWindow, TypedTimesAreSoughtAndReadBackAsTyped)
{
    auto media = item(60.0);
    media->mediaInfo().frameRate = 30000.0 / 1001.0;
    open(media);
    if (player->isPlay())
        QTest::keyClick(window.get(), Qt::Key_Space);
    // Paused on the picture that starts at 5.0103 s: the read-out shows 05:00.
    player->position = 5.0103;
    player->emitProgress();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->currentTimeText() == QStringLiteral("00:00:05:00"); }, kBusyMachineWait));

    const QList<QLineEdit *> fields = window->timeFields();
    fields.at(3)->setText(QStringLiteral("01"));
    const qsizetype seeks = player->virtualSeeks.size();
    window->acceptTrimPeriod();
    ASSERT_EQ(player->virtualSeeks.size(), seeks + 1) << "5.04 s is 30 ms from the play head";
    EXPECT_NEAR(player->virtualSeeks.last(), 5.04, 1e-9);
    // The preview answers with the start of the picture it shows, 3.7 ms after the time.
    player->position = 5.0437;
    player->emitProgress();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(window->currentTimeText(), QStringLiteral("00:00:05:01"));
    EXPECT_EQ(timeline().curVernierTime(), 5040);

    // The same time entered again seeks nothing.
    window->acceptTrimPeriod();
    EXPECT_EQ(player->virtualSeeks.size(), seeks + 1);
}

// Paused after playing, the preview reports the start of the picture it shows. Where the source's
// frames are shorter than the read-out's, another picture may start between the read-out's frame and
// the play head: the cut then falls on the play head, so that the kept part starts with the picture
// shown.
TEST_F(TrimWindow, CutAfterPlayingKeepsThePictureShownFirst)
{
    auto media = item(60.0);
    media->mediaInfo().frameRate = 30000.0 / 1001.0;
    open(media);
    struct Case
    {
        double reported;
        qint64 cutMs;
    };
    // 5.0770 s lies 37 ms into the read-out's frame 05:01, where a picture starts at 5.0437 s; 5.1104 s
    // lies 30 ms into 05:02, whose picture before it started at 5.0770 s, before that frame.
    for (const Case &c : {Case {5.0770, 5077}, Case {5.1104, 5080}}) {
        SCOPED_TRACE(c.reported);
        window->resetClick();
        if (player->isPlay())
            QTest::keyClick(window.get(), Qt::Key_Space);
        player->position = c.reported;
        player->emitProgress();
        ASSERT_TRUE(QTest::qWaitFor([&] { return timeline().curVernierTime() == qint64(c.reported * 1000); },
                                    kBusyMachineWait));
        window->splitClick();
        EXPECT_EQ(sectionsMs(*media_), (Spans {{0, c.cutMs}, {c.cutMs, 60000 - c.cutMs}}));
    }
}

TEST_F(TrimWindow, PreviewIsTheEditorsPlayerInTrimMode)
{
    open(item(10.0));
    PlayerControlStrip *strip = window->playerStrip();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->height(), TrimWindowController::kStripHeight);
    EXPECT_TRUE(window->playerViewCtrl()->isTrim());
    // The strip's step buttons step frames of the read-out.
    QList<MGHoverButton *> buttons;
    for (MGHoverButton *button : strip->findChildren<MGHoverButton *>())
        if (button->accessibleName() == QStringLiteral("Next Frame")
            || button->accessibleName() == QStringLiteral("Previous Frame"))
            buttons.append(button);
    ASSERT_EQ(buttons.size(), 2);
    for (MGHoverButton *button : buttons) {
        const int shown = framesOf(window->currentTimeText());
        button->click();
        const int step = button->accessibleName() == QStringLiteral("Next Frame") ? 1 : -1;
        EXPECT_EQ(framesOf(window->currentTimeText()), std::max(0, shown + step));
    }
    // A seek from the timeline reaches the one preview and its bar.
    movePlayHead(4000);
    EXPECT_NEAR(player->virtualSeeks.last(), 4.0, 1e-9);
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip->progressBar()->pos() == 4000; }, kBusyMachineWait));
}

TEST_F(TrimWindow, TimeScaleClicksSeekOnReleaseAndDragsZoom)
{
    open(item(60.0));
    window->resize(900, 640);
    ScaleAndVernierView *scale = timeline().scaleAndVernierView();
    const auto send
        = [&](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) { sendMouse(scale, type, pos, buttons); };
    const int y = scale->height() / 2;
    // A click beside the knob, with a small wobble, moves the play head at the release.
    const int x = timeline().timeToPixel(20000);
    send(QEvent::MouseButtonPress, QPoint(x, y), Qt::LeftButton);
    EXPECT_EQ(scale->mouseMoveType(), ScaleAndVernierView::MoveRuler);
    send(QEvent::MouseMove, QPoint(x + 3, y), Qt::LeftButton);
    EXPECT_EQ(timeline().curVernierTime(), 0);
    send(QEvent::MouseButtonRelease, QPoint(x + 3, y), Qt::NoButton);
    const qint64 clicked = timeline().curVernierTime();
    EXPECT_NEAR(clicked, 20000, 1000);
    EXPECT_EQ(scale->vernierPosition() % timeline().minMovingOffsetDistance(), 0); // on the step grid

    // A press beside the knob and a drag zooms: the time at the left edge stays and the pressed
    // time follows the pointer; the play head stays.
    const double zoomBefore = timeline().timelineScaleValue();
    const int from = timeline().timeToPixel(10000);
    const qint64 pressed = scale->timeAtViewX(from);
    send(QEvent::MouseButtonPress, QPoint(from, y), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(from + 200, y), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(from + 200, y), Qt::NoButton);
    EXPECT_GT(timeline().timelineScaleValue(), zoomBefore); // more detailed
    EXPECT_EQ(timeline().curVernierTime(), clicked);
    EXPECT_NEAR(timeline().timeToPixel(pressed) - scale->scrollOffset(), from + 200, 25);
    EXPECT_EQ(timeline().scrollView()->horizontalScrollBar()->value(), scale->scrollOffset());

    // The wheel over the ruler changes nothing.
    const double zoom = timeline().timelineScaleValue();
    QWheelEvent wheel(QPointF(50, y), scale->mapToGlobal(QPointF(50, y)), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scale, &wheel);
    EXPECT_DOUBLE_EQ(timeline().timelineScaleValue(), zoom);

    // A press on the knob and a drag moves the play head, never past the end.
    const QPoint knob = scale->knobRect().center();
    send(QEvent::MouseButtonPress, knob, Qt::LeftButton);
    EXPECT_EQ(scale->mouseMoveType(), ScaleAndVernierView::MoveKnob);
    send(QEvent::MouseMove, knob + QPoint(100000, 0), Qt::LeftButton);
    EXPECT_EQ(timeline().curVernierTime(), 59999);
    send(QEvent::MouseButtonRelease, knob + QPoint(100000, 0), Qt::NoButton);
}

// A cut that falls while a thumbnail is being decoded: the clips it makes show the pictures decoded
// before it at once, and the picture under way still arrives and is shown.
TEST_F(TrimWindow, ClipsOfACutKeepTheirThumbnailsWhenTheCutFallsDuringADecode)
{
    const QString path = QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac));
    const IM_MediaItemPtr media = FakeMediaLoader::makeItem(path, 2.0, true, true);
    open(media);
    const QSize tile = VideoClip::thumbnailRealSize({});
    const auto stream
        = [&] { return IM_SnapshotStreamMgr::commonSnapshotStreamMgr().snapshotStreamOfMediaItem(media, tile); };
    // The tiles of a clip view in sight, and those whose picture is decoded (what the view draws, not
    // a stand-in).
    struct Tiles
    {
        int all = 0;
        int pictured = 0;
    };
    const auto tilesOf = [&](ClipView *view) {
        auto *video = dynamic_cast<VideoClip *>(view->clip().get());
        Tiles tiles;
        // Where the view draws its tiles: between the handles of a focused clip.
        const int first = view->focus() ? ClipView::kHandleWidth : 0;
        const int end = view->focus() ? view->width() - ClipView::kHandleWidth : view->width();
        const QRect shown = view->visibleRegion().boundingRect();
        for (int x = first; video && x < end; x += tile.width()) {
            if (!shown.intersects(QRect(x, 0, tile.width(), view->height())))
                continue; // scrolled out of sight: not asked for
            QSize size = tile;
            ++tiles.all;
            const qint64 time = video->trimBeginTime() + timeline().pixelToModeTime(x);
            if (!video->thumbnailOfTime(time, &size, video->duration(), false).isNull())
                ++tiles.pictured;
        }
        return tiles;
    };
    ASSERT_EQ(timeline().allClipViews().size(), 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const Tiles tiles = tilesOf(timeline().allClipViews().first());
            return tiles.all > 2 && tiles.pictured == tiles.all;
        },
        60000))
        << "the clip's thumbnails were never decoded: " << tilesOf(timeline().allClipViews().first()).pictured << " of "
        << tilesOf(timeline().allClipViews().first()).all;

    // Decoding is held back; zooming in asks for a picture between those decoded: it stays pending.
    HeldPool pool;
    ASSERT_TRUE(pool.held);
    timeline().setTimelineScaleValue(timeline().timelineScaleValue() + 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stream()->isDecoding(); }, kBusyMachineWait)) << "no decode pending";

    movePlayHead(1000);
    window->splitClick();
    ASSERT_EQ(timeline().allClipViews().size(), 2);
    // The new views are drawn while the decode is still held back (and the views they replace are
    // not deleted yet).
    for (ClipView *view : timeline().allClipViews())
        view->repaint();
    const Tiles left = tilesOf(timeline().allClipViews().first());
    EXPECT_GT(left.pictured, 0) << "the pictures decoded before the cut were thrown away";

    // Decoding goes on: every tile of both clips, seen whole, gets its picture.
    pool.release();
    timeline().fitTimeline();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const Tiles tiles = tilesOf(timeline().allClipViews().at(i));
                return tiles.pictured == tiles.all;
            },
            60000))
            << "clip " << i << ": " << tilesOf(timeline().allClipViews().at(i)).pictured << " of "
            << tilesOf(timeline().allClipViews().at(i)).all;
    }
}
