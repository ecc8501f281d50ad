#include "DrawingFunctions.h"
#include "NSImageCrop.h"
#include "NSImageExtend.h"
#include "NSImageFrameDrawer.h"
#include "NSImageReflectedImage.h"

#include <QPainter>
#include <gtest/gtest.h>

TEST(ImageHelpers, ThumbnailAndFrameSourceRectangles)
{
    EXPECT_EQ(Extend::squareThumbnailSourceRect({200, 100}, {50, 50}), QRectF(50, 0, 100, 100));
    EXPECT_EQ(Extend::squareThumbnailSourceRect({100, 200}, {50, 50}), QRectF(0, 50, 100, 100));
    EXPECT_EQ(Extend::squareThumbnailSourceRect({80, 40}, {40, 20}), QRectF(0, 0, 80, 40));
    // A tall source into a 60 x 60 frame with border 5 shows the centred band (0, 50, 100, 100).
    EXPECT_EQ(FrameDrawer::roundRectSourceRect({100, 200}, {60, 60}, 5), QRectF(0, 50, 100, 100));
    EXPECT_EQ(FrameDrawer::roundRectSourceRect({200, 100}, {60, 60}, 5), QRectF(0, 0, 200, 100));

    QImage src(200, 100, QImage::Format_ARGB32_Premultiplied);
    src.fill(Qt::red);
    EXPECT_EQ(Extend::prepareSquareThumbnail(src, QSize()).size(), QSize(100, 100));
    EXPECT_TRUE(Extend::prepareSquareThumbnail(QImage(), QSize(10, 10)).isNull());
    EXPECT_EQ(Extend::generatePureColorImage(QColor(), QSize()).pixelColor(1, 1), QColor(Qt::white));
    const QImage framed = FrameDrawer::imageWithRoundRectSize(src, QSize(60, 60), 5);
    EXPECT_EQ(framed.pixelColor(30, 30), QColor(Qt::red));
    EXPECT_EQ(framed.pixelColor(3, 30), QColor(Qt::white));
    const QImage letterbox = Extend::prepareThumbnail(src, QSize(100, 100));
    EXPECT_EQ(letterbox.pixelColor(50, 5), QColor(Qt::black));
    EXPECT_EQ(letterbox.pixelColor(50, 50), QColor(Qt::red));
}

TEST(ImageHelpers, CropReadsYUpRectangles)
{
    QImage src(10, 10, QImage::Format_ARGB32_Premultiplied);
    src.fill(Qt::blue);
    QPainter(&src).fillRect(0, 0, 10, 2, Qt::green); // the top two rows
    const QImage top = Crop::imageFromRect(src, QRectF(0, 8, 10, 2));
    EXPECT_EQ(top.pixelColor(5, 1), QColor(Qt::green));
    const QImage bottom = Crop::imageFromRect(src, QRectF(0, 0, 10, 2));
    EXPECT_EQ(bottom.pixelColor(5, 1), QColor(Qt::blue));
}

TEST(ImageHelpers, ReflectionIsUpsideDownAndFades)
{
    QImage src(20, 40, QImage::Format_ARGB32_Premultiplied);
    src.fill(Qt::blue);
    QPainter(&src).fillRect(0, 30, 20, 10, Qt::red); // the bottom of the picture
    const QImage r = BHReflectedImage::reflectedImage(src, 0.5f);
    ASSERT_EQ(r.size(), src.size());
    // The reflection's top shows the picture's bottom at about half opacity, fading downward.
    const QColor top = r.pixelColor(10, 1);
    EXPECT_GT(top.red(), top.blue());
    EXPECT_NEAR(top.alpha(), 125, 20);
    EXPECT_LT(r.pixelColor(10, 18).alpha(), 20);
    EXPECT_EQ(r.pixelColor(10, 35).alpha(), 0);
}

TEST(DrawingFunctions, ThreePartDrawingInAVisibleRect)
{
    // Visible rectangle outside the bounds: nothing to draw.
    EXPECT_TRUE(
        DrawingFunctions::threePartPiecesInVisibleRect({9, 5}, true, QRectF(500, 0, 20, 5), QRectF(0, 0, 100, 5))
            .isEmpty());
    // Caps of 4 at both ends, the middle column stretched; only the visible part is drawn.
    const auto pieces
        = DrawingFunctions::threePartPiecesInVisibleRect({9, 5}, true, QRectF(0.5, 0, 50, 5), QRectF(0, 0, 100, 5));
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].target, QRectF(0, 0, 4, 5));
    EXPECT_EQ(pieces[1].target, QRectF(4, 0, 48, 5)); // origin cut to 0, extent grown by 2
    // Narrow bounds shrink the caps.
    const auto narrow
        = DrawingFunctions::threePartPiecesInVisibleRect({9, 5}, true, QRectF(0, 0, 4, 5), QRectF(0, 0, 4, 5));
    ASSERT_FALSE(narrow.isEmpty());
    EXPECT_EQ(narrow.first().target.width(), 1);
    EXPECT_FLOAT_EQ(DrawingFunctions::letterboxScale({200, 100}, {108, 72}), 200.f / 108);
}
