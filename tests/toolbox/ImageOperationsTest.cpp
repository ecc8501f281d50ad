/*
 * Checks the converter's calculations in memory, without image files: turning, scaling and
 * cropping, colour controls, orientation arithmetic, the crop rectangle on screen, and small rules
 * for sizes, number fields, queues and titles. Turns are compared pixel by pixel with pictures
 * from the fixtures, the rest mostly with worked numbers. Crop rectangles measure y upwards from
 * the bottom, while QImage counts rows from the top, which matters when reading the expected
 * values. The on-screen crop tests mostly start from one setup, a 2000 x 1000 image in a 400 x 400
 * view.
 */
#include "CropViewGeometry.h"
#include "FSNumberFormatter.h"
#include "IM_ImageItemCtrl.h"
#include "ImageDrawing.h"
#include "ImageFilter.h"
#include "ImageFixtures.h"
#include "ImageOutputNaming.h"
#include "QualitySettingRules.h"
#include "YYDispatchQueuePool.h"

#include <gtest/gtest.h>

using namespace ImageFixtures;

// --- Turning -------------------------------------------------------------------------------------------

TEST(ImageDrawing, EveryOrientationTurnsTheStoredPixelsUpright)
{
    // Unequal sides and four different colours make each turn and mirror distinguishable.
    const QImage upright = quarters(6, 4);
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        const QImage turned = CGRotatedAndFlipedImage(storedForOrientation(upright, o), o);
        ASSERT_EQ(turned.size(), upright.size());
        // No lossy encoding lies between, so the pixels must match exactly. The conversion removes
        // a possible difference in pixel format, which would make equal pictures compare as
        // unequal.
        EXPECT_EQ(turned.convertToFormat(QImage::Format_RGB32), upright);
    }
}

TEST(ImageDrawing, UprightAndUnknownOrientationsGiveTheSameImage)
{
    const QImage image = quarters(40, 30);
    // An equal cacheKey means that the same image data is handed back, not a redrawn copy. 0 and 9
    // lie outside the tags 1 to 8.
    for (int o : {1, 0, 9})
        EXPECT_EQ(CGRotatedAndFlipedImage(image, o).cacheKey(), image.cacheKey()) << o;
    EXPECT_EQ(CGRotatedAndFlipedImage(quarters(400, 300), 6).size(), QSize(300, 400));
}

TEST(ImageDrawing, ResizeStretchesAndRefusesImpossibleSizes)
{
    const QImage image = quarters(400, 300);
    const QImage squeezed = CGResizeImage(image, 100, 100);
    ASSERT_EQ(squeezed.size(), QSize(100, 100));
    // Squeezed, not letter-boxed: the corners keep their quarters' colours.
    EXPECT_TRUE(near(squeezed.pixelColor(2, 2), Qt::red));
    EXPECT_TRUE(near(squeezed.pixelColor(97, 97), Qt::white));
    // A zero or negative side, or one above the maximum, gives a null image.
    for (QSize size : {QSize(0, 10), QSize(10, 0), QSize(-1, 5), QSize(kMaxImageSide + 1, 10)})
        EXPECT_TRUE(CGResizeImage(image, size.width(), size.height()).isNull()) << size.width() << "x" << size.height();
}

TEST(ImageDrawing, FittingKeepsTheShapeCentredAndGuardsEmptySizes)
{
    // The smaller ratio sets the scale: 2000 x 1000 in 400 x 400 uses 0.2, giving 400 x 200 with
    // (400 - 200) / 2 = 100 left below. The second case shows that small sizes are enlarged too.
    // An empty side on either argument gives an empty rectangle.
    struct Case
    {
        QRectF bounds;
        QSizeF size;
        QRectF expected;
    } cases[] = {
        {QRectF(0, 0, 400, 400), QSizeF(2000, 1000), QRectF(0, 100, 400, 200)},
        {QRectF(50, 50, 400, 200), QSizeF(100, 100), QRectF(100, 0, 200, 200)}, // origin relative to the bounds
        {QRectF(0, 0, 400, 400), QSizeF(100, 0), QRectF()},
        {QRectF(0, 0, 400, 0), QSizeF(100, 100), QRectF()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fittingSizeToBounds(c.bounds, c.size), c.expected);
}

TEST(ImageDrawing, CropMeasuresFromTheBottomLeft)
{
    const QImage image = quarters(40, 20);
    // The bottom-left quarter in y-up pixels is the blue one.
    const QImage bottomLeft = cropImage(image, QRectF(0, 0, 20, 10));
    ASSERT_EQ(bottomLeft.size(), QSize(20, 10));
    EXPECT_TRUE(near(bottomLeft.pixelColor(10, 5), Qt::blue));
    // y from 10 to 20 measured upwards is the upper half of the 20 rows, so this is the green
    // quarter. A rectangle wholly outside the image gives a null one.
    EXPECT_TRUE(near(cropImage(image, QRectF(20, 10, 20, 10)).pixelColor(10, 5), Qt::green));
    EXPECT_TRUE(cropImage(image, QRectF(50, 50, 10, 10)).isNull());
}

// --- Colour controls -----------------------------------------------------------------------------------

TEST(ImageFilter, IdentityLeavesTheImageAndTheFormulaHoldsElsewhere)
{
    const QImage image = quarters(8, 8);
    EXPECT_EQ(ImageFilter::applyColorControls(image, 0, 1, 1).cacheKey(), image.cacheKey());

    // Brightness adds a share of 255: 100 + 0.2 * 255 = 151. Contrast 2 turns 100 into (100 -
    // 127.5) * 2 + 127.5 = 72.5 and would take 200 to 272.5, held at 255. The grey fits the Rec.
    // 709 weights: 0.2126 * 200 + 0.7152 * 100 + 0.0722 * 50 = 117.65.
    struct Case
    {
        QColor in;
        double b, c, s;
        QColor expected;
    } cases[] = {
        {QColor(200, 100, 50), 0, 1, 0, QColor(118, 118, 118)}, // saturation 0: the luminance grey
        {QColor(100, 100, 100), 0.2, 1, 1, QColor(151, 151, 151)},
        {QColor(100, 150, 200), 0, 2, 1, QColor(73, 173, 255)}, // contrast stretches around 127.5
        {QColor(100, 120, 140), -1, 1, 1, QColor(0, 0, 0)},
        {QColor(100, 120, 140), 0, 0, 1, QColor(128, 128, 128)},
    };
    for (const Case &c : cases) {
        QImage one(1, 1, QImage::Format_RGB32);
        one.fill(c.in);
        const QColor out = ImageFilter::applyColorControls(one, c.b, c.c, c.s).pixelColor(0, 0);
        EXPECT_TRUE(near(out, c.expected, 1))
            << c.b << " " << c.c << " " << c.s << " -> " << out.red() << "," << out.green() << "," << out.blue();
    }
}

TEST(ImageFilter, AlphaIsKeptAndANewImageResetsTheControls)
{
    QImage clear(2, 2, QImage::Format_ARGB32);
    clear.fill(QColor(255, 0, 0, 64));
    const QImage out = ImageFilter::applyColorControls(clear, 0.1, 1.5, 0.5);
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 64);

    ImageFilter filter;
    filter.setCGImageRef(clear);
    filter.setBrightness(0.3);
    filter.setContrast(2);
    filter.setSaturation(0);
    // A null image leaves the controls as they are, while the real one set next returns them to 0,
    // 1 and 1, the values that change nothing.
    filter.setCGImageRef(QImage()); // ignored
    EXPECT_EQ(filter.brightness(), 0.3);
    filter.setCGImageRef(quarters(4, 4));
    EXPECT_EQ(filter.brightness(), 0);
    EXPECT_EQ(filter.contrast(), 1);
    EXPECT_EQ(filter.saturation(), 1);
    EXPECT_EQ(filter.imageSize(), QSize(4, 4));
}

// --- Orientation arithmetic ------------------------------------------------------------------------------

TEST(ImageItemCtrlOrientation, TurnsAndMirrorsFollowThePictures)
{
    // Each step must equal doing the turn or mirror to the picture: compare pixels, not table entries.
    const QImage upright = quarters(6, 4);
    for (int o = 1; o <= 8; ++o) {
        const QImage before = CGRotatedAndFlipedImage(upright, o);
        // Each row pairs the new orientation with the same step done to the picture already shown.
        // The turns use 3 and 1 quarter turns, which are opposite directions, and the mirrors use
        // the two flip modes.
        const struct
        {
            int next;
            QImage expected;
        } steps[] = {
            {IM_ImageItemCtrl::rotatedOrientation(o, false), rotatedAndFlipedImage(before, 3, 0)},
            {IM_ImageItemCtrl::rotatedOrientation(o, true), rotatedAndFlipedImage(before, 1, 0)},
            {IM_ImageItemCtrl::flippedOrientation(o, false), rotatedAndFlipedImage(before, 0, 1)},
            {IM_ImageItemCtrl::flippedOrientation(o, true), rotatedAndFlipedImage(before, 0, 2)},
        };
        for (const auto &step : steps)
            EXPECT_EQ(CGRotatedAndFlipedImage(upright, step.next), step.expected)
                << "from " << o << " to " << step.next;
        // Four quarter turns or two equal mirrors must lead back to the start, also from the
        // mirrored orientations.
        int turned = o;
        for (int i = 0; i < 4; ++i)
            turned = IM_ImageItemCtrl::rotatedOrientation(turned, false);
        EXPECT_EQ(turned, o);
        EXPECT_EQ(IM_ImageItemCtrl::flippedOrientation(IM_ImageItemCtrl::flippedOrientation(o, true), true), o);
    }
    // Values outside 1 to 8 come back unchanged.
    EXPECT_EQ(IM_ImageItemCtrl::rotatedOrientation(0, true), 0);
    EXPECT_EQ(IM_ImageItemCtrl::flippedOrientation(9, false), 9);
}

// --- Crop rectangle geometry ------------------------------------------------------------------------------

namespace {
CropViewGeometry wideImageIn400Square()
{
    // One point on screen stands for 2000 / 400 = 5 image pixels. The fitted image is 400 x 200
    // with a band of 100 above and below, and the crop starts as the whole image.
    CropViewGeometry g;
    g.setMaxSize(QSizeF(2000, 1000));
    g.setPlayerSize(QSizeF(400, 400));
    g.setResultRect(QRectF(0, 0, 2000, 1000));
    return g;
}
} // namespace

TEST(CropViewGeometry, MapsImagePixelsToTheFittedArea)
{
    CropViewGeometry g = wideImageIn400Square();
    EXPECT_EQ(g.maxRect(), QRectF(0, 100, 400, 200));
    EXPECT_EQ(g.scale(), 5);
    EXPECT_EQ(g.cropRect(), QRectF(0, 100, 400, 200));
    EXPECT_EQ(g.getResultRect(), QRectF(0, 0, 2000, 1000));
    g.setResultRect(QRectF(10, 10, 20, 20)); // 4 x 4 points on screen: held at 16 x 16
    EXPECT_EQ(g.cropRect().size(), QSizeF(16, 16));
    // The masks cover the bounds around the rectangle.
    g.setCropRect(QRectF(100, 150, 50, 60));
    // The side masks take the full height and the other two just the width of the crop, so none
    // overlap. The top one starts at 150 + 60 = 210 and is 400 - 210 = 190 high.
    EXPECT_EQ(g.leftMaskRect(), QRectF(0, 0, 100, 400));
    EXPECT_EQ(g.rightMaskRect(), QRectF(150, 0, 250, 400));
    EXPECT_EQ(g.buttonMaskRect(), QRectF(100, 0, 50, 150));
    EXPECT_EQ(g.topMaskRect(), QRectF(100, 210, 50, 190));
}

TEST(CropViewGeometry, WithoutAnImageNothingDividesByZero)
{
    CropViewGeometry g;
    g.setPlayerSize(QSizeF(300, 200));
    // With no image size the whole view is the area and the scale stays 1, so a later division has
    // a usable divisor. An image with one empty side is treated the same way.
    EXPECT_EQ(g.maxRect(), QRectF(0, 0, 300, 200));
    EXPECT_EQ(g.scale(), 1);
    g.setMaxSize(QSizeF(100, 0));
    EXPECT_EQ(g.scale(), 1);
}

TEST(CropViewGeometry, AHandleWinsOverTheBodyAndTheBodyOverTheOutside)
{
    CropViewGeometry g = wideImageIn400Square();
    // Spans x 100 to 200 and y 150 to 250, with y upwards, so the top left corner is (100, 250).
    // Both handle points below also lie inside the body, which shows that handles are tested
    // first.
    g.setCropRect(QRectF(100, 150, 100, 100));
    EXPECT_EQ(g.zoneAt(QPointF(102, 247)), CropViewGeometry::TopLeft);
    EXPECT_EQ(g.zoneAt(QPointF(198, 152)), CropViewGeometry::BottomRight);
    EXPECT_EQ(g.zoneAt(QPointF(150, 200)), CropViewGeometry::Body);
    EXPECT_EQ(g.zoneAt(QPointF(10, 10)), CropViewGeometry::None);
}

TEST(CropViewGeometry, MovingStopsFlushWithEveryEdge)
{
    // The area spans x 0 to 400 and y 100 to 300, so a 100 x 100 rectangle can start at x 300 and
    // y 200 at most. The size is kept in each of these moves.
    const QRectF area(0, 100, 400, 200);
    const QRectF r(100, 150, 100, 100);
    EXPECT_EQ(CropViewGeometry::moveRectInside(r, QPointF(500, 0), area), QRectF(300, 150, 100, 100));
    EXPECT_EQ(CropViewGeometry::moveRectInside(r, QPointF(-500, 0), area), QRectF(0, 150, 100, 100));
    EXPECT_EQ(CropViewGeometry::moveRectInside(r, QPointF(0, 500), area), QRectF(100, 200, 100, 100));
    EXPECT_EQ(CropViewGeometry::moveRectInside(r, QPointF(0, -500), area), QRectF(100, 100, 100, 100));
    // Larger than the area: it sticks to the near edge.
    EXPECT_EQ(CropViewGeometry::moveRectInside(QRectF(0, 0, 500, 50), QPointF(10, 0), area).x(), 0);

    CropViewGeometry g = wideImageIn400Square();
    g.setCropRect(r);
    g.mouseDown(QPointF(150, 200));
    // The pointer moves by 750, far beyond the view, yet the rectangle stops at x = 300. mouseUp()
    // then answers true because a drag took place.
    g.mouseDragged(QPointF(900, 200));
    EXPECT_EQ(g.cropRect(), QRectF(300, 150, 100, 100));
    EXPECT_TRUE(g.mouseUp());
}

TEST(CropViewGeometry, ResizingKeepsTheMinimumOnTheGrabbedSideAndReachesTheEdges)
{
    CropViewGeometry g = wideImageIn400Square();
    g.setCropRect(QRectF(100, 150, 100, 100));
    // Bottom-right handle dragged over the opposite corner: no flip, 16 x 16 to the right and down of it.
    g.mouseDown(QPointF(198, 152));
    g.mouseDragged(QPointF(20, 290));
    // The top left corner (100, 250) stays fixed, so the minimum height puts the lower edge at 250
    // - 16 = 234.
    EXPECT_EQ(g.cropRect(), QRectF(100, 234, 16, 16));
    g.mouseUp();
    // Top-left handle dragged past the image's top-left corner: the rectangle reaches that corner.
    g.setCropRect(QRectF(100, 150, 100, 100));
    g.mouseDown(QPointF(102, 247));
    g.mouseDragged(QPointF(-50, 390));
    // The bottom right corner (200, 150) stays fixed, while the dragged one is held at the area's
    // corner (0, 300).
    EXPECT_EQ(g.cropRect(), QRectF(0, 150, 200, 150));
    g.mouseUp();
    // A press outside grabs nothing; a click without a drag is no drag.
    g.mouseDown(QPointF(5, 5));
    EXPECT_FALSE(g.mouseDragged(QPointF(50, 50)));
    EXPECT_FALSE(g.mouseUp());
    g.mouseDown(QPointF(150, 200));
    EXPECT_FALSE(g.mouseUp());
}

// --- Small rules ------------------------------------------------------------------------------------------

TEST(QualitySettingRules, SizesAndQualitiesStayInRange)
{
    // The limits follow the reference: at least 9, at most one and a half times its side, so 6000
    // and 4500. The paired side keeps the ratio: 800 * 3000 / 4000 = 600.
    const QSize ref(4000, 3000);
    EXPECT_EQ(QualitySettingRules::boundedWidth(3, ref), 9);
    EXPECT_EQ(QualitySettingRules::boundedWidth(8000, ref), 6000);
    EXPECT_EQ(QualitySettingRules::boundedHeight(100000, ref), 4500);
    EXPECT_EQ(QualitySettingRules::heightForWidth(800, ref), 600);
    EXPECT_EQ(QualitySettingRules::widthForHeight(600, ref), 800);
    EXPECT_EQ(QualitySettingRules::heightForWidth(800, QSize(100, 0)), 800); // no division by a zero height
    EXPECT_EQ(QualitySettingRules::qualityFromField(150), 1.0);
    EXPECT_EQ(QualitySettingRules::qualityFromField(-5), 0.0);
    EXPECT_EQ(QualitySettingRules::percentForQuality(0.805), 81);
}

TEST(FSNumberFormatter, AcceptsNumbersWithOneDecimalAtMost)
{
    // The empty text is accepted, so a field can be cleared while typing. Forms such as "1e5" and
    // "nan", which a general number parser would take, are refused below.
    for (const char *text : {"", "12", "12.5", "0"})
        EXPECT_TRUE(FSNumberFormatter::stringIsNumber(QString::fromLatin1(text))) << text;
    for (const char *text : {"12.25", "1e", "a", "1e5", " 12", "nan"})
        EXPECT_FALSE(FSNumberFormatter::stringIsNumber(QString::fromLatin1(text))) << text;
}

TEST(YYDispatchQueuePool, HandsOutQueuesInTurnFromIndexOne)
{
    EXPECT_EQ(YYDispatchQueuePool::create(QStringLiteral("x"), 0), nullptr);
    EXPECT_EQ(YYDispatchQueuePool::create(QStringLiteral("x"), 33), nullptr);
    auto pool = YYDispatchQueuePool::create(QStringLiteral("x"), 4);
    ASSERT_NE(pool, nullptr);
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        // nextQueueIndex() only looks; queue() moves the turn on. With 4 queues the first index is
        // 1, and it wraps to 0 after 3.
        order.push_back(pool->nextQueueIndex());
        pool->queue();
    }
    EXPECT_EQ(order, (std::vector<int> {1, 2, 3, 0, 1}));
    EXPECT_EQ(YYDispatchQueuePool::defaultPoolForQOS(7).name(), QStringLiteral("com.dorlane.yykit.default"));
    // Compares addresses: both values lead to one and the same pool object, not to two pools with
    // equal settings.
    EXPECT_EQ(&YYDispatchQueuePool::defaultPoolForQOS(4), &YYDispatchQueuePool::defaultPoolForQOS(9));
}

TEST(ImageOutputNaming, ACounterIsOnlyDigitsInTrailingBrackets)
{
    // At most one pair of brackets is removed, so "a(1)(2)" keeps its "(1)". Empty brackets go
    // too, but a title that is nothing except a counter stays whole.
    const struct
    {
        const char *title, *base;
    } cases[] = {{"photo(12)", "photo"},     {"photo()", "photo"},         {"(3)", "(3)"},
                 {"photo(1a)", "photo(1a)"}, {"photo(2) x", "photo(2) x"}, {"a(1)(2)", "a(1)"}};
    for (const auto &c : cases)
        EXPECT_EQ(ImageOutputNaming::baseTitle(QString::fromLatin1(c.title)), QString::fromLatin1(c.base)) << c.title;
}
