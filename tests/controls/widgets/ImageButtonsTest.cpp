/*
 * Drives image-based button widgets with simulated mouse input and checks the outcome through
 * click counts, state getters and single pixels of a rendering. The pictures are flat colours, so
 * one sampled pixel tells which image was painted there. Rendering goes onto black, so an
 * unpainted spot reads as black and a picture at half opacity reads as a channel value near 128.
 * Steps within a test build on each other: size and images come first, and a spy's count carries
 * over from one click to the next.
 */
#include "BackgroundButton.h"
#include "ControlsTestSupport.h"
#include "CropImageButton.h"
#include "MGHandCurButton.h"
#include "TLImageCell.h"
#include "ZQHoverButton.h"
#include "ZQToolButton.h"

#include <QSignalSpy>

using namespace ControlsTest;

namespace {

QImage solid(const QColor &c, QSize size = QSize(20, 20))
{
    QImage img(size, QImage::Format_ARGB32);
    // QImage's constructor leaves the pixels uninitialised, so without the fill the sampled
    // colours would be undefined.
    img.fill(c);
    return img;
}

} // namespace

using ImageButtons = Fixture;

TEST_F(ImageButtons, ImageHoverButtonFollowsTheMouseOnlyWhenPlacedByALayout)
{
    // Both origins run through the same steps. From a layout, the hover image shows and the alpha
    // is 1.0; made in code, the enter has no effect and the alpha is 0.8.
    for (const ControlOrigin origin : {ControlOrigin::FromLayout, ControlOrigin::InCode}) {
        ZQHoverButton b(nullptr, origin);
        b.resize(20, 20);
        b.setImage(solid(Qt::red));
        b.setHoverImage(solid(Qt::green));
        enter(b);
        EXPECT_EQ(b.showsHoverImage(), origin == ControlOrigin::FromLayout);
        EXPECT_DOUBLE_EQ(b.alphaValue(), origin == ControlOrigin::InCode ? 0.8 : 1.0);
        if (origin == ControlOrigin::FromLayout) {
            // the window is not active offscreen: the own image, except while hovered
            EXPECT_EQ(renderOn(b, Qt::black).pixelColor(10, 10), QColor(Qt::green));
            QSignalSpy clicked(&b, &QAbstractButton::clicked);
            click(b, QPoint(10, 10));
            EXPECT_EQ(clicked.count(), 1);
            // The click itself ends the hover look. No leave was sent, so the pointer still counts
            // as inside, yet the next rendering is red again.
            EXPECT_FALSE(b.showsHoverImage());
            EXPECT_EQ(renderOn(b, Qt::black).pixelColor(10, 10), QColor(Qt::red));
        }
    }
}

TEST_F(ImageButtons, ImageHoverButtonDisabledUsesItsDisabledImageAndTakesNoClick)
{
    ZQHoverButton b(nullptr, ControlOrigin::FromLayout);
    b.resize(20, 20);
    b.setImage(solid(Qt::red));
    b.setDisabledImage(solid(Qt::blue));
    b.setEnabled(false);
    EXPECT_EQ(renderOn(b, Qt::black).pixelColor(10, 10), QColor(Qt::blue));
    QSignalSpy clicked(&b, &QAbstractButton::clicked);
    click(b, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 0);
    // without a disabled image the standard disabled look: the image dimmed
    b.setDisabledImage(QImage());
    // Full red at half opacity over black is 127.5, hence 128 with a tolerance of 1 for rounding.
    EXPECT_NEAR(renderOn(b, Qt::black).pixelColor(10, 10).red(), 128, 1);
}

TEST_F(ImageButtons, HandCursorButtonIgnoresClicksOnItsLeftPart)
{
    MGHandCurButton b(QStringLiteral("More"));
    b.resize(200, 24);
    EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);
    QSignalSpy clicked(&b, &QAbstractButton::clicked);
    // Both points are inside the 200 wide widget, but the active area sits at its right end: x =
    // 10 misses it and x = 195 hits it.
    click(b, QPoint(10, 12));
    EXPECT_EQ(clicked.count(), 0);
    click(b, QPoint(195, 12));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_NEAR(b.activeRect().width(), b.contentWidth() + 8, 0.01);
}

TEST_F(ImageButtons, ImageCellFiresOnReleaseWhenTheMouseWasOverItDuringThePress)
{
    TLImageCell cell;
    cell.resize(40, 40);
    cell.setImage(solid(Qt::red));
    cell.setImageSize(QSizeF(16, 16));
    // Centred in the 40 by 40 cell, a 16 by 16 picture spans 12 to 28 both ways, so (20, 20) is on
    // it and (5, 5) is bare background.
    EXPECT_EQ(renderOn(cell, Qt::black).pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(renderOn(cell, Qt::black).pixelColor(5, 5), QColor(Qt::black));
    QSignalSpy clicked(&cell, &TLImageCell::clicked);
    press(cell, QPoint(20, 20));
    EXPECT_TRUE(cell.mouseDown());
    // The pointer is far outside the cell when the button is released, and the click still counts,
    // because the press began over the picture.
    drag(cell, QPoint(200, 200));
    release(cell, QPoint(200, 200));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(cell.mouseDown());
    // a zero size draws nothing
    cell.setImageSize(QSizeF());
    EXPECT_EQ(renderOn(cell, Qt::black).pixelColor(20, 20), QColor(Qt::black));
}

TEST_F(ImageButtons, BackgroundButtonActsOnThePressAndDimsWhenDisabled)
{
    BackgroundButton b;
    b.resize(30, 30);
    b.setImage(solid(Qt::red, QSize(30, 30)));
    b.setBackgroundImg(solid(Qt::blue, QSize(10, 10)));
    QSignalSpy clicked(&b, &QAbstractButton::clicked);
    press(b, QPoint(5, 5));
    // The count is checked between press and release to pin the moment of firing: the press sends
    // the click, and the release must not add a second one.
    EXPECT_EQ(clicked.count(), 1);
    release(b, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
    QImage img = renderOn(b, Qt::black);
    // The 10 by 10 background picture covers 10 to 20 in the middle of the button and lies over
    // the main image, so (15, 15) is blue and the corner stays red.
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(15, 15), QColor(Qt::blue));

    b.setEnabled(false);
    press(b, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
    img = renderOn(b, Qt::black);
    EXPECT_NEAR(img.pixelColor(2, 2).red(), 128, 1);
    EXPECT_NEAR(img.pixelColor(15, 15).blue(), 128, 2);
}

TEST_F(ImageButtons, CropButtonShowsTheAlternateIconWhilePressed)
{
    CropImageButton b;
    b.resize(60, 40);
    b.setImage(solid(Qt::red));
    b.setAlternateImage(solid(Qt::green));
    b.setBackgroundImg(solid(Qt::darkGray, QSize(60, 40)));
    b.setAlternateBackgroundImg(solid(Qt::yellow, QSize(60, 40)));
    b.setIsThreePartMode(true);
    b.setAlignment(Qt::AlignRight);
    QSignalSpy clicked(&b, &QAbstractButton::clicked);
    renderOn(b, Qt::black);
    EXPECT_EQ(b.editCropBgImage(), b.image());
    // The size is taken in device independent units so that 8 by 40 holds at any pixel ratio; 40
    // is the full height of the button.
    EXPECT_EQ(b.leftPartImg().deviceIndependentSize(), QSizeF(8, 40));
    press(b, QPoint(30, 20));
    // As with the background button, the click is sent on the press, before any release.
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(b.editCropBgImage(), b.alternateImage());
    release(b, QPoint(30, 20));
    EXPECT_EQ(b.editCropBgImage(), b.image());
    b.switchBackgroundImage(true);
    EXPECT_EQ(renderOn(b, Qt::black).pixelColor(2, 2), QColor(Qt::yellow));
}

TEST_F(ImageButtons, ToolButtonDrawsTheIconOfItsStatus)
{
    ZQToolButton b;
    b.resize(60, 30);
    b.setUpIcon(solid(Qt::red, QSize(8, 8)));
    b.setDownIcon(solid(Qt::green, QSize(8, 8)));
    b.setIconPoint(QPointF(4, 4));
    // An 8 by 8 icon placed at (4, 4) covers pixels 4 to 11, so (6, 6) lies inside whichever icon
    // is drawn.
    EXPECT_EQ(renderOn(b, Qt::black).pixelColor(6, 6), QColor(Qt::red));
    b.setButtonStatus(true);
    EXPECT_EQ(renderOn(b, Qt::black).pixelColor(6, 6), QColor(Qt::green));
}
