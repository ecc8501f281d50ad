// Tab strip, split view, spinner, backgrounds, overlays and small views.

#include "AGNSSplitView.h"
#include "AGNSSplitViewDelegate.h"
#include "BackgroundView.h"
#include "CircleAnimationView.h"
#include "CircleImageView.h"
#include "ClickImageView.h"
#include "EditBackgroundView.h"
#include "EditBackgroundViewDelegate.h"
#include "ExtendedTableViewDelegate.h"
#include "FSTabIndicator.h"
#include "FSTabView.h"
#include "FSTabViewDelegate.h"
#include "HoverTableView.h"
#include "MTThreePartButton.h"
#include "MenuItemView.h"
#include "NSCategoryItemView.h"
#include "SimpleHUDView.h"
#include "ThinProgressView.h"
#include "ViewsTestSupport.h"
#include "YRKSpinningIndicator.h"
#include "ZQTextFieldURL.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Answers each question with the current value of allow and logs what the strip reports back, so a
// test can flip the veto between two clicks and then compare counts.
class TabRecorder : public FSTabViewDelegate
{
public:
    bool allow = true;
    int asked = 0;
    // Starts at an address that is neither null nor a real item, so a question asked with null can
    // be told from no question at all. It must not be dereferenced.
    FSTabViewItem *askedWith = reinterpret_cast<FSTabViewItem *>(1);
    QList<qint64> did;
    bool tabviewShouldSelectItem(FSTabView *, FSTabViewItem *item) override
    {
        // Counted before the answer is given, so a vetoed question counts as well.
        ++asked;
        askedWith = item;
        return allow;
    }
    // Keeps the identifier and not the pointer, so the log stays usable after a tab has been
    // removed.
    void tabviewDidSelectItem(FSTabView *, FSTabViewItem *item) override { did << item->identifier(); }
};

} // namespace

TEST_F(ViewsTest, TabStripSelectsByClickUnlessVetoed)
{
    FSTabView strip;
    // Four tabs share 400 points, 100 each, so the clicks below at x 50 and 250 fall on tabs 0 and
    // 2.
    strip.resize(400, 30);
    TabRecorder recorder;
    strip.setDelegate(&recorder);
    // Identifiers run from 10 to 13 and so differ from the indexes: a test that mixed up the two
    // would fail.
    for (int i = 0; i < 4; ++i)
        strip.addTabViewItem(FSTabViewItem::tabViewItemWithLabel(QStringLiteral("Tab %1").arg(i), 10 + i));
    // A null item must be dropped without a trace, which the count of four proves.
    strip.addTabViewItem(nullptr);
    ASSERT_EQ(strip.itemCount(), 4);
    EXPECT_EQ(strip.itemAt(2)->tabRect(), QRectF(200, 0, 100, 30));
    auto *indicator = new FSTabIndicator(4, 0);
    strip.setIndicatorHeight(1);
    strip.setTabIndicator(indicator);
    // The strip is 30 points high, so the indicator is expected on its lowest two rows, 28 and 29,
    // although the height set is 1.
    EXPECT_EQ(indicator->geometry(), QRect(0, 28, 400, 2));

    click(&strip, QPointF(250, 15));
    EXPECT_EQ(strip.selectedItem(), strip.itemAt(2));
    EXPECT_EQ(recorder.did, QList<qint64> {12});
    EXPECT_EQ(indicator->optionIndex(), 2);
    // The selected tab again: nothing is asked.
    recorder.asked = 0;
    click(&strip, QPointF(250, 15));
    EXPECT_EQ(recorder.asked, 0);
    // A veto keeps the selection.
    recorder.allow = false;
    click(&strip, QPointF(50, 15));
    EXPECT_EQ(recorder.asked, 1);
    EXPECT_EQ(strip.selectedItem(), strip.itemAt(2));

    EXPECT_FALSE(strip.selectItemWithTag(99));
    // The recorder still vetoes at this point, yet choosing a tab by its tag succeeds: here the
    // veto holds back the click but not the call from code.
    EXPECT_TRUE(strip.selectItemWithTag(11));
    EXPECT_EQ(strip.selectedItem(), strip.itemAt(1));
    // Insert only before an existing tab.
    strip.insertTabViewItem(FSTabViewItem::tabViewItemWithLabel(QStringLiteral("late"), 50), 4);
    // Index 4 equals the count, so no tab stands there to insert before and the strip keeps its
    // four.
    EXPECT_EQ(strip.itemCount(), 4);
    // Taking the selected tab out forgets the selection.
    const auto removed = strip.removeTabViewItem(strip.itemAt(1));
    ASSERT_TRUE(removed);
    EXPECT_EQ(strip.selectedItem(), nullptr);
    // An indicator without options has no index.
    FSTabIndicator empty(0, 0);
    empty.moveToIndex(3, false);
    EXPECT_EQ(empty.optionIndex(), std::nullopt);
    EXPECT_EQ(empty.indicatorView(), nullptr);
}

TEST_F(ViewsTest, SplitViewGivesGrowthByPriority)
{
    AGNSSplitView split(Qt::Horizontal);
    split.setDividerThickness(1);
    auto *a = new QWidget, *b = new QWidget;
    split.addWidget(a);
    split.addWidget(b);
    // Two panes of 100 points and a divider of 1 make 201.
    split.resize(201, 50);
    split.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&split));
    split.setSizes({100, 100});
    AGNSSplitViewDelegate layout(&split);
    // The value comes first and the index second: subview 1 may grow to 130.
    layout.setMaxSizeForSubviewAtIndex(130, 1);
    layout.setResizingStyle(2);
    layout.setPriorityIndexes({1, 0});
    split.setLayoutDelegate(&layout);
    // The window gains 50 points. Subview 1 comes first in the priority list and takes 30 until it
    // meets its limit of 130; the other 20 go to subview 0, which gives 120 + 1 + 130 = 251.
    split.resize(251, 50);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return split.sizes() == QList<int>({120, 130});
        },
        2000))
        << split.sizes().at(0) << " " << split.sizes().at(1);
    EXPECT_EQ(layout.maxSizeForSubviewAtIndex(1), 130);
    // No subview has been allowed to collapse yet, so there is none to name and the answer is -1.
    EXPECT_EQ(layout.subviewIndexToCollapseForDoubleClickOnDividerAtIndex(0), -1);

    // A double click on the divider collapses the subview that may collapse.
    layout.setCanCollapseSubviewAtIndex(true, 0);
    // With subview 0 at zero, the other pane has 250 points to fill, which the earlier limit of
    // 130 would stand against; the limit is therefore changed before the double click.
    layout.setMaxSizeForSubviewAtIndex(0, 1);
    split.dividerDoubleClicked(0);
    EXPECT_EQ(split.sizes().at(0), 0);
}

TEST_F(ViewsTest, SpinnerFadesForATenthOfASecondOnAnInjectedClock)
{
    YRKSpinningIndicator spinner;
    double now = 0;
    // The spinner reads this variable through the lambda, so assigning to it moves the spinner's
    // time without any waiting. The variable has to live as long as the clock may be read.
    spinner.setClock([&] { return now; });
    // Without the thread the test drives the frames itself through updateFrame().
    spinner.setUsesThreadedAnimation(false);
    spinner.startAnimation();
    ASSERT_TRUE(spinner.isAnimating());
    spinner.updateFrame();
    EXPECT_EQ(spinner.currentPosition(), 1);
    now = 1.0;
    spinner.stopAnimation();
    // Half of the fade has passed: the spinner still counts as animating, and the frame update no
    // longer moves its position.
    now = 1.05;
    spinner.updateFrame();
    EXPECT_TRUE(spinner.isAnimating());
    EXPECT_EQ(spinner.currentPosition(), 1);
    // A start during the fade restarts at once.
    spinner.startAnimation();
    EXPECT_FALSE(spinner.isFadingOut());
    spinner.stopAnimation();
    // The second stop came at 1.05, so 0.15 seconds have gone by, more than the tenth of a second
    // the fade lasts.
    now = 1.2;
    spinner.updateFrame();
    EXPECT_FALSE(spinner.isAnimating());
    // A pie is not a spinner: it does not start.
    spinner.setCurrentValue(25);
    spinner.startAnimation();
    EXPECT_FALSE(spinner.isAnimating());
}

TEST_F(ViewsTest, ThreadedSpinnerTurnsAndStops)
{
    auto spinner = std::make_unique<YRKSpinningIndicator>();
    spinner->resize(32, 32);
    spinner->startAnimation();
    // Runs on real time, so it waits for a position to be reached and does not expect an exact
    // one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spinner->currentPosition() >= 2; }, 2000));
    spinner->stopAnimation();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !spinner->isAnimating(); }, 2000));
    // Destroyed while turning: the thread is joined.
    spinner->startAnimation();
    // Gives the thread time to be at work when the spinner is destroyed on the next line.
    QTest::qWait(60);
    spinner.reset();
}

TEST_F(ViewsTest, TurningViewsTurnTheirOwnWayAndStopByTheirOwnRules)
{
    // A mark at the top of the image: where it is drawn shows how far the image has turned.
    QImage marked(40, 40, QImage::Format_ARGB32);
    marked.fill(Qt::transparent);
    // The mark's centre is (20, 4), 16 pixels above the image's centre. The painter is a temporary
    // and ends with this statement, before the image is handed on.
    QPainter(&marked).fillRect(QRect(17, 0, 6, 8), Qt::red);
    // Finds the mark as the mean position of the strongly red, mostly opaque pixels, and gives
    // nothing when there are none. Half a pixel is added to each coordinate to count from pixel
    // centres.
    auto mark = [](QWidget &view) {
        const QImage img = rendered(view);
        QPointF sum;
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y).red() > 128 && img.pixelColor(x, y).alpha() > 128)
                    sum += QPointF(x + 0.5, y + 0.5), ++n;
        return n > 0 ? std::optional<QPointF>(sum / n) : std::nullopt;
    };
    // The angle counts counter-clockwise on screen, and the drawing follows it.
    auto drawnAtItsAngle = [&mark](TurningImageView &view) {
        const qreal a = view.angle();
        const std::optional<QPointF> at = mark(view);
        // The mark moves on a circle of radius 16: angle 0 puts it at (20, 4), a quarter turn at
        // (4, 20), on the left. The tolerance of 2 pixels is about 7 degrees at that radius.
        const QPointF expected(20 - 16 * std::sin(a), 20 - 16 * std::cos(a));
        return at && QLineF(*at, expected).length() < 2.0;
    };
    // Which way an angle moved in a short time: +1 counter-clockwise, -1 clockwise.
    auto direction = [](TurningImageView &view) {
        const qreal before = view.angle();
        // A view that does not turn is told by the sign below, so the wait's own answer adds nothing.
        (void)QTest::qWaitFor([&] { return view.angle() != before; }, 2000);
        // Folds the difference into half a turn either way, so a wrap from 6.2 to 0.1 counts as
        // +0.18 and not as -6.1.
        const qreal d = std::remainder(view.angle() - before, 2 * std::numbers::pi);
        return d > 0 ? 1 : d < 0 ? -1 : 0;
    };

    CircleImageView clockwise; // one turn a second
    clockwise.resize(40, 40);
    clockwise.setImage(marked);
    CircleAnimationView counter; // one turn in three seconds, over a background
    counter.resize(40, 40);
    counter.setCircleImage(marked);
    EXPECT_FALSE(mark(counter)); // its turning image shows only while it turns
    clockwise.startAnimating();
    counter.startAnimating();
    // The test never shows the views itself; starting them has to do it.
    EXPECT_TRUE(clockwise.isVisible() && counter.isVisible());
    EXPECT_EQ(direction(clockwise), -1);
    EXPECT_EQ(direction(counter), 1);
    EXPECT_TRUE(drawnAtItsAngle(clockwise));
    EXPECT_TRUE(drawnAtItsAngle(counter));

    clockwise.stopAnimating();
    counter.stopAnimating();
    EXPECT_FALSE(clockwise.isAnimating() || counter.isAnimating());
    EXPECT_TRUE(clockwise.isHidden());
    EXPECT_FALSE(counter.isHidden()); // hides only when asked to
    EXPECT_EQ(counter.angle(), 0);
    EXPECT_FALSE(mark(counter));
}

TEST_F(ViewsTest, BackgroundMasksAndMargins)
{
    BackgroundView view;
    view.resize(100, 50);
    view.setBackgroundColor(Qt::red);
    view.setBoundsToMask(1);
    const QImage masked = rendered(view);
    // The radius was not set by the test: choosing the mask brings it along.
    EXPECT_EQ(view.cornerRadius(), 4);
    EXPECT_EQ(masked.pixelColor(0, 0).alpha(), 0); // top corners round
    EXPECT_EQ(masked.pixelColor(0, 49), QColor(Qt::red)); // bottom corners square
    view.setBoundsToMask(0);
    // The margin keeps the top ten rows free of paint, so row 5 stays clear and row 15 is red.
    view.setMarginHeight(10);
    const QImage margined = rendered(view);
    EXPECT_EQ(margined.pixelColor(50, 5).alpha(), 0);
    EXPECT_EQ(margined.pixelColor(50, 15), QColor(Qt::red));
}

TEST_F(ViewsTest, HudSwallowsInputAndShowsItsCaptionOnlyWhileAnimating)
{
    EventRecorder parent;
    parent.resize(200, 200);
    auto *hud = new SimpleHUDView(&parent);
    hud->resize(200, 200);
    hud->setTitle(QStringLiteral("Searching"));
    hud->setDrawRoundRect(true);
    EXPECT_EQ(hud->lable()->x(), 8); // narrower than 256: no bezel
    hud->progressIndicator()->setUsesThreadedAnimation(false);
    hud->startAnimation();
    EXPECT_FALSE(hud->lable()->isHidden());
    hud->stopAnimation();
    EXPECT_TRUE(hud->lable()->isHidden());
    hud->startAnimation();
    EXPECT_FALSE(hud->lable()->isHidden());
    EXPECT_EQ(hud->lable()->text(), QStringLiteral("Searching"));
    // Qt passes a mouse press that a widget ignores on to its parent, so a count of zero there
    // shows that the overlay accepted it.
    sendMouse(hud, QEvent::MouseButtonPress, QPointF(10, 10));
    EXPECT_EQ(parent.presses, 0);
}

TEST_F(ViewsTest, EditorBackgroundPassesOrSwallowsMouseEvents)
{
    struct Hover : EditBackgroundViewDelegate
    {
        int entered = 0;
        void viewMouseEntered(EditBackgroundView *, QEvent *) override { ++entered; }
    } hover;
    EventRecorder parent;
    auto *background = new EditBackgroundView(&parent);
    background->setDelegate(&hover);
    sendMouse(background, QEvent::MouseButtonPress, QPointF(1, 1));
    // The press reached the parent because the background ignored it; with responding switched off
    // below, the count has to stay at 1.
    EXPECT_EQ(parent.presses, 1);
    background->setIsRespondMouseEvent(false);
    sendMouse(background, QEvent::MouseButtonPress, QPointF(1, 1));
    EXPECT_EQ(parent.presses, 1);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(background, &enter);
    EXPECT_EQ(hover.entered, 0);
    background->setIsRespondMouseEvent(true);
    QApplication::sendEvent(background, &enter);
    EXPECT_EQ(hover.entered, 1);
}

TEST_F(ViewsTest, HoverTableReportsClicksOnRowsOnly)
{
    struct Clicks : ExtendedTableViewDelegate
    {
        QList<int> rows;
        void tableViewDidClickedRow(QTableView *, int row) override { rows << row; }
    } clicks;
    QStandardItemModel model;
    for (int i = 0; i < 3; ++i)
        model.appendRow(new QStandardItem(QStringLiteral("row %1").arg(i)));
    HoverTableView table;
    table.setModel(&model);
    table.verticalHeader()->setDefaultSectionSize(20);
    table.setExtendedDelegate(&clicks);
    table.resize(200, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    // Rows are 20 points high, so y 30 lies in row 1. The second click lands near the bottom of
    // the viewport, below the three rows that end at 60, and must report nothing.
    click(table.viewport(), QPointF(20, 30));
    click(table.viewport(), QPointF(20, table.viewport()->height() - 3));
    EXPECT_EQ(clicks.rows, QList<int> {1});
    const qreal end = table.yPositionPastLastRow();
    EXPECT_EQ(end, 60);
    // The first separator of the empty space lies one row height below the end of the rows: 60 +
    // 20.
    EXPECT_EQ(table.emptySpaceSeparatorPositions().first(), 80);
}

TEST_F(ViewsTest, SmallViews)
{
    ThinProgressView progress;
    progress.setProgress(1.0);
    // A full value is held just below 1.
    EXPECT_EQ(progress.progress(), 0.999);

    MenuItemView item;
    item.setIsEnable(false);
    QSignalSpy triggered(&item, &MenuItemView::triggered);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&item, &enter);
    EXPECT_FALSE(item.isHover());
    sendMouse(&item, QEvent::MouseButtonPress, QPointF(1, 1));
    // A disabled item ignores the pointer and does not trigger, but a press still marks it as
    // selected.
    EXPECT_TRUE(item.isSelected());
    EXPECT_EQ(triggered.count(), 0);

    NSCategoryItemView category(QStringLiteral("Videos"));
    category.setNumber(1000);
    EXPECT_EQ(category.numberText(), QStringLiteral("..."));
    category.setNumber(0);
    EXPECT_FALSE(category.isNumberShown());
    category.setRecordBackgroundColor(Qt::yellow);
    EXPECT_EQ(category.recordNumberBgImageName(), QStringLiteral("RecordCountBgDisable"));
    category.setSelected(true);
    EXPECT_EQ(category.recordNumberBgImageName(), QStringLiteral("RecordCountBgs"));
    EXPECT_FALSE(category.recordNumberBgImage().isNull()); // a picture of the application's resources

    MTThreePartButton button;
    button.setTextFont(QApplication::font());
    button.setGeometry(100, 0, 50, 20);
    button.setTitle(QStringLiteral("Go"));
    button.scaleToFitTitle(QStringLiteral("Go on"), 2, 0);
    // The button starts at x 100 with a width of 50, so its last column is 149. Fitting the longer
    // title has to keep that edge and grow to the left.
    EXPECT_EQ(button.geometry().right(), 149);
    EXPECT_EQ(button.text(), QStringLiteral("Go on"));

    int opened = 0;
    // Counts the request and reports success in place of opening a browser. It refers to a local
    // variable, so it has to be taken out again before the test ends.
    ZQTextFieldURL::setUrlOpener([&](const QUrl &) { return ++opened, true; });
    ClickImageView image;
    image.resize(20, 20);
    click(&image, QPointF(5, 5));
    EXPECT_EQ(opened, 0);
    image.setUrl(QStringLiteral("https://example.invalid"));
    click(&image, QPointF(5, 5));
    EXPECT_EQ(opened, 1);
    ZQTextFieldURL::setUrlOpener({});
}
