// Tab strip, backgrounds, spinner frames, table rules and window placement.

#include "BackgroundGeometry.h"
#include "RoundedRectPath.h"
#include "SpinnerAnimation.h"
#include "TabStripGeometry.h"
#include "TableGeometry.h"
#include "WindowPlacement.h"

#include <cmath>
#include <gtest/gtest.h>

// Checks the pure geometry and rule functions behind the views by feeding them plain numbers and
// comparing the rectangles, indices and flags that come back, so no widget is shown. Where there
// is nothing to draw, the functions report it as nullopt or an empty list, and several tests pin
// that down. The spinner tests differ in that their object keeps state between calls and is handed
// the time as an argument, so the order of the calls and the times decide the result. In the
// background tests y 0 is the bottom edge until toWidgetRect flips it.
TEST(TabStripGeometry, EqualTabsClampedIndicatorAndBand)
{
    using namespace TabStripGeometry;
    const QList<QRectF> tabs = tabRects(4, {400, 30});
    // ASSERT stops the test on a wrong count, so the at(2) below can't index past the end of the
    // list.
    ASSERT_EQ(tabs.size(), 4);
    EXPECT_EQ(tabs.at(2), QRectF(200, 0, 100, 30));
    EXPECT_EQ(tabAt(tabs, {250, 10}), 2);
    EXPECT_EQ(tabAt(tabs, {450, 10}), -1);
    EXPECT_TRUE(tabRects(0, {400, 30}).isEmpty());

    // An index past the end falls back to the last tab, here 7 to 3. With no tabs there is no last
    // one, so the result is nullopt rather than -1.
    EXPECT_EQ(clampedIndex(7, 4), 3);
    EXPECT_EQ(clampedIndex(2, 4), 2);
    EXPECT_EQ(clampedIndex(0, 0), std::nullopt);
    EXPECT_EQ(indicatorBarFrame(3, 4, QRectF(0, 0, 400, 2)), QRectF(300, 0, 100, 2));
    EXPECT_EQ(indicatorBarFrame(std::nullopt, 4, QRectF(0, 0, 400, 2)), std::nullopt);
    EXPECT_EQ(indicatorBarFrame(0, 0, QRectF(0, 0, 400, 2)), std::nullopt);

    // A requested height of 1 still gives a 2-point band, along the bottom edge.
    EXPECT_EQ(indicatorBand(QRectF(0, 0, 400, 30), 1.0), QRectF(0, 28, 400, 2));
    EXPECT_EQ(indicatorBand(QRectF(0, 0, 400, 30), 3.0), QRectF(0, 27, 400, 3));
}

TEST(BackgroundGeometry, MaskSquaresTheCornersOfItsSides)
{
    using namespace BackgroundGeometry;
    // Mask bits in this table are 1 bottom, 2 top, 4 right and 8 left, with y growing upward. A
    // single side gives a strip 4 thick along it. Two adjoining sides give only the 4 by 4 corner
    // they share, so 5 (1 + 4) lands at x 96, y 0.
    const QRectF b(0, 0, 100, 50);
    struct Case
    {
        unsigned mask;
        // This flag matters for mask 3, bottom plus top: without it nothing is squared, with it
        // the top strip is.
        bool box;
        std::optional<QRectF> expected;
    } cases[] = {
        {1, false, QRectF(0, 0, 100, 4)}, // bottom corners square, top ones round
        {2, false, QRectF(0, 46, 100, 4)}, {4, false, QRectF(96, 0, 4, 50)}, {8, false, QRectF(0, 0, 4, 50)},
        {5, false, QRectF(96, 0, 4, 4)}, // one corner: bottom right
        {10, false, QRectF(0, 46, 4, 4)},  {3, false, std::nullopt},         {3, true, QRectF(0, 46, 100, 4)},
        {15, false, std::nullopt},         {15, true, std::nullopt},         {0, false, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(squaringRect(b, c.mask, 4, c.box), c.expected) << "mask " << c.mask << " box " << c.box;
    // Zero and negative radii both fall back to 4; a positive one is used as given.
    EXPECT_EQ(effectiveCornerRadius(0), 4);
    EXPECT_EQ(effectiveCornerRadius(-2), 4);
    EXPECT_EQ(effectiveCornerRadius(6), 6);
    // A margin leaves a strip along the top unpainted.
    EXPECT_EQ(toWidgetRect(marginedBounds(b, 10), 50), QRectF(0, 10, 100, 40));
}

TEST(BackgroundGeometry, GradientBandsDarkenUpward)
{
    const QList<QColor> bands = BackgroundGeometry::gradientBands(QColor(241, 242, 243));
    // The first band is the base colour and the last is 8 lower in each channel, which takes 241,
    // 242, 243 down to 233, 234, 235.
    ASSERT_EQ(bands.size(), 5);
    EXPECT_EQ(bands.first(), QColor(241, 242, 243));
    EXPECT_EQ(bands.last(), QColor(233, 234, 235));
}

TEST(BackgroundGeometry, ThreeImageBackgroundRepeatsTheMiddle)
{
    using BackgroundGeometry::Piece;
    const QSizeF cap(10, 5), middle(20, 5);
    // Keeps the targets of the repeated middle image only, in drawing order. The two caps come
    // first in the list, left then right, as the checks on at(0) and at(1) rely on.
    auto middles = [](const QList<Piece> &pieces) {
        QList<QRectF> out;
        for (const Piece &p : pieces) {
            if (p.image == 2)
                out << p.target;
        }
        return out;
    };
    // Caps leaving exactly four middles: the last draw is a zero-width slice at the right cap.
    const QList<Piece> exact = BackgroundGeometry::threeImagePieces(QRectF(0, 0, 100, 20), cap, cap, middle);
    EXPECT_EQ(exact.at(0).target, QRectF(0, 0, 10, 20));
    EXPECT_EQ(exact.at(1).target, QRectF(90, 0, 10, 20));
    EXPECT_EQ(middles(exact),
              (QList<QRectF> {{10, 0, 20, 20}, {30, 0, 20, 20}, {50, 0, 20, 20}, {70, 0, 20, 20}, {90, 0, 0, 20}}));
    // A remainder draws the left part of the middle image.
    const QList<Piece> cut = BackgroundGeometry::threeImagePieces(QRectF(0, 0, 95, 20), cap, cap, middle);
    // The caps leave 95 - 20 = 75 points, which is three whole middles and 15 over. The last piece
    // therefore starts at 10 + 60 = 70 and takes 15 of the source's 20 points, so the image is cut
    // and not squeezed.
    EXPECT_EQ(cut.last(), (Piece {2, QRectF(0, 0, 15, 5), QRectF(70, 0, 15, 20)}));
    // Narrower than both caps: the caps overlap, no middle.
    EXPECT_TRUE(middles(BackgroundGeometry::threeImagePieces(QRectF(0, 0, 15, 20), cap, cap, middle)).isEmpty());
    // A middle without width is never repeated (it would never advance).
    EXPECT_EQ(BackgroundGeometry::threeImagePieces(QRectF(0, 0, 100, 20), cap, cap, QSizeF(0, 5)).size(), 2);
}

TEST(BackgroundGeometry, LevelProgressAndHud)
{
    using namespace BackgroundGeometry;
    // The list of stops grows with the level, and a level equal to 0.25, 0.5 or 0.9 already has
    // the longer list. Past 0.9 nothing is added, so 3.0 still ends with the 0.9 stop.
    EXPECT_EQ(qualityLevelStops(0.2).size(), 1);
    EXPECT_EQ(qualityLevelStops(0.25).size(), 2);
    EXPECT_EQ(qualityLevelStops(0.5).size(), 3);
    EXPECT_EQ(qualityLevelStops(0.9).size(), 4);
    EXPECT_EQ(qualityLevelStops(3.0).last().first, 0.9);
    EXPECT_EQ(qualityLevelBar(QRectF(0, 0, 104, 20), 20, 0.005), std::nullopt);
    // The bar is inset by 2, leaving 100 of the 104 points. A level of 0.01 would be 1 point wide
    // and still gives no bar, while 2.0 is held to the full 100.
    EXPECT_EQ(qualityLevelBar(QRectF(0, 0, 104, 20), 20, 0.01), std::nullopt);
    EXPECT_EQ(qualityLevelBar(QRectF(0, 0, 104, 20), 20, 0.5), QRectF(2, 2, 50, 16));
    EXPECT_EQ(qualityLevelBar(QRectF(0, 0, 104, 20), 20, 2.0), QRectF(2, 2, 100, 16));

    // Full and overfull progress are both held just below 1, at 0.999.
    EXPECT_EQ(thinProgressValue(1.0), 0.999);
    EXPECT_EQ(thinProgressValue(5.0), 0.999);
    EXPECT_EQ(thinProgressValue(0.5), 0.5);

    // Narrower than 256 points: no bezel, and the caption starts at x 8.
    EXPECT_EQ(hudBezelRect({200, 200}), QRectF());
    EXPECT_EQ(hudCaptionRect({200, 200}, 32).x(), 8);
    // The 128-point bezel is centred: (300 - 128) / 2 = 86 and (200 - 128) / 2 = 36. The caption
    // is inset 8 from each of its sides, hence x 94 and width 112.
    EXPECT_EQ(hudBezelRect({300, 200}), QRectF(86, 36, 128, 128));
    EXPECT_EQ(hudCaptionRect({300, 200}, 32), QRectF(94, 84 - 42, 112, 34));
}

TEST(SpinnerAnimation, FinsFadeFromTheLeaderAndTheLeaderMovesOn)
{
    SpinnerAnimation s;
    s.start();
    EXPECT_FALSE(s.updateFrame(0.0));
    // Each fin is 0.85 times as strong as the one before it, with 0.15 as the floor.
    for (int i = 0; i < SpinnerAnimation::kFins; ++i)
        EXPECT_DOUBLE_EQ(s.finAlphas()[i], std::max(0.15, std::pow(0.85, i))) << i;
    EXPECT_EQ(s.currentPosition(), 1);
    EXPECT_DOUBLE_EQ(s.alphaValueForPosition(11, 0.0), 1.0); // fin 11 leads now
    // The leader moves one place per frame. The first frame took it to 1, and eleven more bring
    // the position round to 0 again.
    for (int i = 0; i < 11; ++i)
        s.updateFrame(0.05 * (i + 1));
    EXPECT_EQ(s.currentPosition(), 0);
}

TEST(SpinnerAnimation, StopFadesForATenthOfASecond)
{
    SpinnerAnimation s;
    // With this off, the fins may fade below the minimum that the next test expects for a spinner
    // shown while stopped.
    s.setDisplayedWhenStopped(false);
    s.start();
    s.updateFrame(0.0);
    s.beginFadeOut(1.0);
    // updateFrame returns true only once the fade is over. It began at 1.0 and lasts 0.1, so 1.05
    // is still inside it and 1.11 is past it.
    EXPECT_FALSE(s.updateFrame(1.05));
    EXPECT_TRUE(s.isAnimating());
    EXPECT_EQ(s.currentPosition(), 1); // the leader does not move while fading
    // Fin 11 leads because one frame ran before the fade. Its full alpha of 1 is multiplied by the
    // 0.05 seconds that remain.
    EXPECT_NEAR(s.finAlphas()[11], 0.05 * std::pow(0.85, 0), 1e-9);
    EXPECT_TRUE(s.updateFrame(1.11));
    EXPECT_FALSE(s.isAnimating());
    EXPECT_FALSE(s.isFadingOut());

    // A start during the fade restarts at once; a stop request while stopped changes nothing.
    s.start();
    s.beginFadeOut(2.0);
    s.start();
    EXPECT_TRUE(s.isAnimating());
    EXPECT_FALSE(s.isFadingOut());
    EXPECT_EQ(s.currentPosition(), 0);
    s.stop();
    s.beginFadeOut(3.0);
    EXPECT_FALSE(s.isFadingOut());
}

TEST(SpinnerAnimation, StoppedFinsKeepAMinimumWhenShownStopped)
{
    SpinnerAnimation s;
    s.start();
    s.beginFadeOut(0.0);
    // With 0.01 seconds left, the faded alphas lie below the minimum, so every fin is raised to
    // the same kStoppedAlpha.
    s.updateFrame(0.09);
    for (double a : s.finAlphas())
        EXPECT_DOUBLE_EQ(a, SpinnerAnimation::kStoppedAlpha);
}

TEST(TableGeometry, RightClickSelectionRule)
{
    using TableGeometry::rightClickSelection;
    struct Case
    {
        QList<int> selected;
        int row;
        QList<int> expected;
        // True in just one case, where the clicked row is already the whole selection. A click
        // that changes the selection, or lands inside a multiple one, leaves it false.
        bool posts;
        bool menu;
    } cases[] = {
        {{}, 3, {3}, false, true},
        {{1, 2, 5}, 2, {1, 2, 5}, false, true}, // inside a multiple selection: kept
        {{1, 2, 5}, 4, {4}, false, true},
        {{3}, 3, {3}, true, true}, // the single selected row again: kept, and announced
        {{3}, 4, {4}, false, true},
        {{1, 2}, -1, {}, false, false}, // no row: selection cleared, no menu
        {{}, -1, {}, false, false},
    };
    for (const Case &c : cases) {
        const auto out = rightClickSelection(c.selected, c.row);
        EXPECT_EQ(out.selection, c.expected) << "row " << c.row;
        EXPECT_EQ(out.postSelectionDidChange, c.posts) << "row " << c.row;
        EXPECT_EQ(out.showMenu, c.menu) << "row " << c.row;
    }
}

TEST(TableGeometry, ArrowPopRowsSeparatorsAndScrolling)
{
    using namespace TableGeometry;
    // Rows added first, second, third: the third is drawn lowest.
    EXPECT_EQ(arrowPopRowAt(65), 2);
    // Reported indices run against the drawn rows: with three rows, drawn row 2 is reported as 3 -
    // 1 - 2 = 0.
    EXPECT_EQ(arrowPopReportedIndex(65, 3), 0);
    EXPECT_EQ(arrowPopReportedIndex(20, 3), 2);
    EXPECT_EQ(arrowPopReportedIndex(2, 3), 2);
    // Below the rows (above them on screen) a click gives no index.
    EXPECT_EQ(arrowPopReportedIndex(100, 3), std::nullopt);
    EXPECT_EQ(arrowPopReportedIndex(20, 0), std::nullopt);

    // The first line falls one row height after the start, and the end itself gets none, so 200 is
    // missing from the list. A row height of 0 must return early with nothing, as such steps would
    // never reach the end.
    EXPECT_EQ(separatorPositions(100, 20, 0, 200), (QList<qreal> {120, 140, 160, 180}));
    EXPECT_EQ(separatorPositions(0, 20, 0, 70), (QList<qreal> {20, 40, 60}));
    EXPECT_TRUE(separatorPositions(0, 0, 0, 70).isEmpty());

    EXPECT_EQ(centredScrollOrigin(QRectF(0, 0, 100, 20), 300), 0);
    // The row's middle, 510, minus half of the 100-point view gives 460. In the case above, 10 -
    // 150 would be negative, so it is held at 0.
    EXPECT_EQ(centredScrollOrigin(QRectF(0, 500, 100, 20), 100), 460);

    EXPECT_EQ(headerTitleRect(QRectF(10, 0, 100, 31), 15, 4), QRectF(14, 7, 100, 29));
    EXPECT_EQ(playStripRect(QRectF(0, 40, 300, 20)), QRectF(0, 40, 10, 20));
    EXPECT_EQ(dragBadgeOrigin({200, 60}, {23, 23}), QPointF(177, 0));
}

TEST(TableGeometry, OperationCellSliceByState)
{
    // The values all differ, so each result shows which argument was returned.
    const QString n = QStringLiteral("n"), h = QStringLiteral("h"), d = QStringLiteral("d"), x = QStringLiteral("x");
    using TableGeometry::operationCellSlice;
    EXPECT_EQ(operationCellSlice(false, true, true, n, h, d, QString()), n);
    EXPECT_EQ(operationCellSlice(false, false, false, n, h, d, x), x);
    EXPECT_EQ(operationCellSlice(true, true, true, n, h, d, x), h);
    EXPECT_EQ(operationCellSlice(true, false, true, n, h, d, x), d);
    EXPECT_EQ(operationCellSlice(true, false, false, n, h, d, x), n);
}

TEST(WindowPlacement, LocateCentresOnTheParentOrKeepsInsideTheScreen)
{
    using WindowPlacement::locateOrigin;
    const QRectF window(0, 0, 200, 100);
    const QRectF screen(0, 0, 1000, 800);
    EXPECT_EQ(locateOrigin(window, QRectF(100, 100, 400, 300), screen, 0.5, 0.5), QPointF(200, 200));
    // Over a parent the box may hang off the screen.
    EXPECT_EQ(locateOrigin(window, QRectF(-300, 0, 400, 300), screen, 0.5, 0.5), QPointF(-200, 100));
    // Without a parent it is kept inside the screen.
    EXPECT_EQ(locateOrigin(window, std::nullopt, screen, 0.5, 0.5), QPointF(400, 350));
    // The fractions place the window's centre: 990 - 100 = 890 and 0 - 50 = -50. Both are pulled
    // back inside the screen, to 1000 - 200 = 800 and to 0.
    EXPECT_EQ(locateOrigin(window, std::nullopt, screen, 0.99, 0.0), QPointF(800, 0));
}

TEST(WindowPlacement, WidthsColumnsAndFits)
{
    using namespace WindowPlacement;
    EXPECT_EQ(warningBoxWidth(250, 300, 400), 400);
    // Text wider than 300 widens the box by the excess: 400 + 50 = 450.
    EXPECT_EQ(warningBoxWidth(350, 300, 400), 450);

    const CoverLayout c = coverLayout(QRectF(0, 0, 800, 400), {100, 100}, 50, {500, 20}, {120, 20});
    EXPECT_EQ(c.textColumn, 300);
    EXPECT_EQ(c.cover, QRectF(180, 137.5, 100, 100));
    EXPECT_EQ(c.reflection.top(), c.cover.bottom());
    EXPECT_EQ(c.line1.x(), 320);
    // The region is the 100-point cover, a 40-point gap and the text column, which is held to 300
    // although the title asks for 500. Centred in 800, it starts at (800 - 440) / 2 = 180.
    EXPECT_EQ(c.region.width(), 440);

    // Gap 0 pads the title by 3 on each side; orientation 2 keeps the right edge.
    EXPECT_EQ(fitTitleFrame(QRectF(100, 0, 50, 20), 40, 2, 0), QRectF(104, 0, 46, 20));
    EXPECT_EQ(fitTitleFrame(QRectF(100, 0, 50, 20), 40, 1, 0), QRectF(102, 0, 46, 20));
    EXPECT_EQ(fitTitleFrame(QRectF(100, 0, 50, 20), 40, 0, 5), QRectF(100, 0, 50, 20));
    // An orientation of 7 returns the frame untouched, although the padded title would need only
    // 46 points.
    EXPECT_EQ(fitTitleFrame(QRectF(100, 0, 50, 20), 40, 7, 0), QRectF(100, 0, 50, 20));

    // The pop-up scale keeps the layer's top edge in place.
    EXPECT_TRUE(popupScaleTransform(1, {100, 80}).isIdentity());
    EXPECT_EQ(popupScaleTransform(0.5, {100, 80}).map(QPointF(50, 0)), QPointF(50, 0));
    // Scaling is about the middle of the top edge, x 50, so the left corner moves to 50 - 50 *
    // 1.25 = -12.5 while y stays 0.
    EXPECT_EQ(popupScaleTransform(1.25, {100, 80}).map(QPointF(0, 0)), QPointF(-12.5, 0));
}

TEST(RoundedRectPath, RoundsTheCornersUnlessAnOvalSizeIsZero)
{
    QPainterPath plain;
    addRoundedRectToPath(plain, QRectF(0, 0, 100, 50), 0, 10);
    EXPECT_TRUE(plain.contains(QPointF(0.5, 0.5)));
    QPainterPath round;
    addRoundedRectToPath(round, QRectF(0, 0, 100, 50), 10, 10);
    // The probe is half a point in from both edges, so it is inside a square corner and outside a
    // rounded one.
    EXPECT_FALSE(round.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(round.contains(QPointF(50, 25)));
    EXPECT_EQ(round.boundingRect(), QRectF(0, 0, 100, 50));
}
