/*
 * Verifies the scroll bar classes by rendering them and sampling pixels, mostly at places computed
 * by the geometry helpers ScrollerParts and ScrollerGeometry. Those helpers take the bar's current
 * size, range and value, so a bar is set up fully before its parts are asked for. MyScroller also
 * needs a first paint before its images can be read. CustomizeScroller is covered in two modes,
 * one for bars that come from a layout and one for bars made in code, and also as a replacement
 * for both bars of a scroll area.
 */
#include "BundleImages.h"
#include "ControlsTestSupport.h"
#include "CustomizeScroller.h"
#include "MGScroller.h"
#include "MyScroller.h"
#include "ScrollerGeometry.h"
#include "ScrollerParts.h"
#include "ThemeColor.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

using namespace ControlsTest;

using Scrollers = Fixture;

TEST_F(Scrollers, ImageScrollerChoosesTheSetOfItsOrientationAtItsFirstPaint)
{
    MyScroller vertical(Qt::Vertical);
    vertical.resize(15, 200);
    vertical.setRange(0, 100);
    vertical.setPageStep(20);
    // Building and configuring the bar loads no images; the set stays null until the render below.
    EXPECT_TRUE(vertical.images().increase.isNull());
    renderOn(vertical, Qt::black);
    EXPECT_EQ(vertical.images().knobLeft, BundleImages::imageNamed(QStringLiteral("ScrollBarVKnobLeft.png")));
    EXPECT_FALSE(vertical.images().knobLeft.isNull());
    MyScroller horizontal(Qt::Horizontal);
    horizontal.resize(200, 15);
    renderOn(horizontal, Qt::black);
    EXPECT_EQ(horizontal.images().knobLeft, BundleImages::imageNamed(QStringLiteral("HScrollBarVKnobLeft.png")));
    // a caller's own images are kept
    MyScroller own(Qt::Vertical);
    ImageScroller::Images images;
    images.increase = QImage(4, 4, QImage::Format_ARGB32);
    own.setImages(images);
    // Only one image was supplied, yet the others stay null: initImage keeps a caller's set as a
    // whole and does not fill its gaps from the defaults.
    own.initImage();
    EXPECT_TRUE(own.images().knobLeft.isNull());
}

TEST_F(Scrollers, KnobsAreOneShapeWithoutNotches)
{
    // A run along the knob close to its side, where rounded corners at a join would cut a notch, is one
    // colour from just inside one rounded end to just inside the other.
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        const bool horizontal = orientation == Qt::Horizontal;
        MyScroller bar(orientation);
        bar.resize(horizontal ? QSize(200, 15) : QSize(15, 200));
        bar.setRange(0, 100);
        // This page step and value leave the knob away from both ends of its track, so track lies
        // beyond each rounded end.
        bar.setPageStep(40);
        bar.setValue(30);
        const QImage img = renderOn(bar, Qt::black);
        // This has to follow the render, because the first paint is what loads the images whose
        // sizes feed the geometry call.
        const ImageScroller::Images &i = bar.images();
        const QList<QRectF> knob = ScrollerGeometry::imageKnobPieces(
            horizontal, bar.isArrowTogether(), ScrollerParts::of(bar).knob, i.knobLeft.deviceIndependentSize(),
            i.knobMid.deviceIndependentSize(), i.knobRight.deviceIndependentSize(), true);
        ASSERT_EQ(knob.size(), 3);
        // Here the first and third pieces are the two ends, so their union spans the whole knob
        // including the middle.
        const QRect whole = knob[0].united(knob[2]).toAlignedRect();
        const QPoint from
            = horizontal ? QPoint(whole.left() + 4, whole.top() + 1) : QPoint(whole.left() + 1, whole.top() + 4);
        const QPoint to
            = horizontal ? QPoint(whole.right() - 4, whole.top() + 1) : QPoint(whole.left() + 1, whole.bottom() - 4);
        EXPECT_LE(spreadAlong(img, from, to), 4) << (horizontal ? "horizontal" : "vertical");
        // A run that missed the knob would lie on an evenly dark area and pass the spread check as
        // well, so the brightness shows that the samples hit it.
        EXPECT_GT(img.pixelColor(from).red(), 60); // on the knob, not beside it
    }
    // The skinned knob of a customizable scroller: its end caps keep their rounded sides outward.
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        const bool horizontal = orientation == Qt::Horizontal;
        CustomizeScroller bar(orientation, nullptr, ControlOrigin::InCode);
        bar.resize(horizontal ? QSize(200, 15) : QSize(15, 200));
        bar.setRange(0, 100);
        bar.setPageStep(40);
        bar.setValue(30);
        const QImage img = renderOn(bar, Qt::black);
        const QList<ScrollerGeometry::Piece> knob = ScrollerGeometry::knobPieces(
            horizontal, ScrollerParts::of(bar).knob, bar.knobImage().image().deviceIndependentSize());
        ASSERT_EQ(knob.size(), 3);
        // knobPieces orders its result differently from imageKnobPieces: the first two pieces, not
        // the first and third, are joined to span the knob.
        const QRect whole = knob[0].target.united(knob[1].target).toAlignedRect();
        const QPoint from
            = horizontal ? QPoint(whole.left() + 3, whole.top() + 2) : QPoint(whole.left() + 2, whole.top() + 3);
        const QPoint to
            = horizontal ? QPoint(whole.right() - 3, whole.top() + 2) : QPoint(whole.left() + 2, whole.bottom() - 3);
        EXPECT_LE(spreadAlong(img, from, to), 4) << "customizable " << (horizontal ? "horizontal" : "vertical");
        EXPECT_GT(img.pixelColor(from).red(), 30);
    }
}

TEST_F(Scrollers, PressingAnArrowShowsItsHighlightImageUntilTheRelease)
{
    MyScroller bar(Qt::Vertical);
    bar.resize(15, 200);
    bar.setRange(0, 1000);
    bar.setPageStep(100);
    bar.setValue(500);
    // The rectangles are taken once, before the press, and reused for every crop, so the images
    // compared cover the same areas.
    const ScrollerParts parts = ScrollerParts::of(bar);
    ASSERT_FALSE(parts.decrement.isEmpty());
    const QRect other = parts.increment;
    // Only the arrow areas are compared. The press also changes the value, which moves the knob,
    // so whole images would differ even with the arrow back to normal.
    const QImage before = renderOn(bar, Qt::black).copy(parts.decrement);
    const QImage otherBefore = renderOn(bar, Qt::black).copy(other);
    press(bar, parts.decrement.center());
    EXPECT_EQ(bar.pressedPart(), QStyle::SC_ScrollBarSubLine);
    EXPECT_FALSE(sameImage(renderOn(bar, Qt::black).copy(parts.decrement), before));
    EXPECT_TRUE(sameImage(renderOn(bar, Qt::black).copy(other), otherBefore));
    release(bar, parts.decrement.center());
    EXPECT_TRUE(sameImage(renderOn(bar, Qt::black).copy(parts.decrement), before));
    EXPECT_LT(bar.value(), 500);
}

TEST_F(Scrollers, CustomizableScrollerFromALayoutFillsItsTrackWithTheSlotColour)
{
    // With no origin argument the bar takes the layout mode, which draws a slot and the platform's
    // knob; the InCode mode tested further down draws no slot.
    CustomizeScroller bar(Qt::Vertical);
    bar.resize(15, 200);
    bar.setRange(0, 100);
    EXPECT_TRUE(bar.drawSlot());
    EXPECT_TRUE(bar.drawSystemKnob());
    EXPECT_EQ(bar.slotColor().resolve(), QColor(95, 91, 92));
    const QRect slot = ScrollerParts::of(bar).slot;
    // The knob covers part of the slot, so a third of its area in the exact slot colour is enough
    // to show that the track is filled.
    EXPECT_GT(countNear(renderOn(bar, Qt::black).copy(slot), QColor(95, 91, 92), 0), slot.width() * slot.height() / 3);
}

// A scroll area given these scrollers keeps scrolling as before: both bars are replaced, with the
// slot colour asked for (the theme's by default) and the platform's knob.
TEST_F(Scrollers, ScrollAreasTakeTheSlotScrollersInBothDirections)
{
    // The first pass leaves the colour to the default and the second passes its own; each uses a
    // fresh text area, so nothing is carried over.
    for (const bool ownColour : {false, true}) {
        QPlainTextEdit area;
        area.resize(120, 80);
        area.setLineWrapMode(QPlainTextEdit::NoWrap);
        // The 400 characters on an unwrapped line and the 40 line breaks exceed the 120 by 80 area
        // both ways, so both bars get a real range.
        area.setPlainText(QString(400, QLatin1Char('x')) + QString(40, QLatin1Char('\n')));
        if (ownColour)
            CustomizeScroller::installOn(&area, QColor(10, 20, 30));
        else
            CustomizeScroller::installOn(&area);
        area.show();
        // Pending layout events are handled here, before the bars' ranges and orientation are
        // read.
        QApplication::processEvents();
        for (QScrollBar *bar : {area.verticalScrollBar(), area.horizontalScrollBar()}) {
            auto *custom = qobject_cast<CustomizeScroller *>(bar);
            ASSERT_TRUE(custom);
            EXPECT_TRUE(custom->drawSlot());
            EXPECT_TRUE(custom->drawSystemKnob());
            EXPECT_EQ(custom->slotColor().resolve(), ownColour ? QColor(10, 20, 30) : QColor(95, 91, 92));
            EXPECT_GT(bar->maximum(), 0);
        }
        EXPECT_EQ(area.horizontalScrollBar()->orientation(), Qt::Horizontal);
        // This bar counts in lines for a plain text edit, so value 5 puts block 5 at the top,
        // where the cursor position is then looked up. It shows that the replaced bar still drives
        // the view.
        area.verticalScrollBar()->setValue(5);
        EXPECT_EQ(area.cursorForPosition(QPoint(2, 2)).blockNumber(), 5);
    }
}

TEST_F(Scrollers, CustomizableScrollerInCodeHighlightsItsKnobAfterTheMouseEnters)
{
    CustomizeScroller bar(Qt::Vertical, nullptr, ControlOrigin::InCode);
    bar.resize(15, 200);
    bar.setRange(0, 100);
    bar.setPageStep(50);
    EXPECT_FALSE(bar.drawSlot());
    EXPECT_EQ(bar.knobImage().sliceName(), QStringLiteral("scroller_knob_"));
    EXPECT_EQ(bar.bkImage().sliceName(), QStringLiteral("v_background_"));
    const QImage normal = renderOn(bar, Qt::black);
    enter(bar);
    EXPECT_TRUE(bar.isMouseInside());
    // Hovering must alter the painting and leaving must undo it completely, so the last render has
    // to equal the first one.
    EXPECT_FALSE(sameImage(renderOn(bar, Qt::black), normal));
    leave(bar);
    EXPECT_TRUE(sameImage(renderOn(bar, Qt::black), normal));
}

TEST_F(Scrollers, ThinScrollerIsTwelveWideWithABlueKnob)
{
    MGScroller bar(Qt::Vertical);
    bar.resize(30, 200);
    // The bar was asked to be 30 wide, so it imposes its own width of 12 over a resize.
    EXPECT_EQ(bar.width(), 12);
    EXPECT_DOUBLE_EQ(MGScroller::scrollerWidth(), 12);
    bar.setRange(0, 100);
    bar.setPageStep(50);
    bar.setCurrentColor(QColor(20, 20, 20));
    const QImage img = renderOn(bar, Qt::red);
    // At value 0 the knob is at the top, but it is drawn inset, so the corner pixel still shows
    // the background colour.
    EXPECT_EQ(img.pixelColor(1, 1), QColor(20, 20, 20));
    const QRectF k = bar.knobDrawRect();
    EXPECT_EQ(img.pixelColor(k.center().toPoint()), MGScroller::knobColor());
}
