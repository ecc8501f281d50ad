/*
 * Checks the path from a slice description to a styled button, and the cutting of images into
 * stretchable parts. UIStyle parses a comma-separated list into slices for each button state, and
 * UIManager hands these to a button through the HoverButtonSkinnable interface. A recording fake
 * takes the button's place, so the calls and their order can be compared as text. The cutting test
 * uses a generated image whose pixel colours tell where they came from.
 */
#include "UIManager.h"
#include "HoverButtonSkinnable.h"
#include "SliceGeometry.h"
#include "SlicesManager.h"
#include "ThemeManager.h"
#include "UIStyle.h"

#include <QPainter>
#include <gtest/gtest.h>

TEST(UIStyle, SliceListsAreTrimmedOutsideAndPerStateOnRead)
{
    // Trimming happens twice: the whole text loses its outer spaces before the split, so " second"
    // keeps its inner one, and each state's getter trims its own entry when read.
    const auto s = UIStyle::styleWithSlice(QStringLiteral(" first, second "));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sliceArray(), (QStringList {QStringLiteral("first"), QStringLiteral(" second")}));
    EXPECT_EQ(s->normalSlice(), QStringLiteral("first"));
    EXPECT_EQ(s->hoverSlice(), QStringLiteral("second"));
    // With two entries only normal and hover are given; down and disabled fall back to the first.
    EXPECT_EQ(s->downSlice(), QStringLiteral("first"));
    EXPECT_EQ(s->disableSlice(), QStringLiteral("first"));
    EXPECT_EQ(s->drawMode(), 0);

    const auto empty = UIStyle::styleWithSlice(QStringLiteral(""));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->sliceArray().size(), 1);
    EXPECT_TRUE(empty->normalSlice().isEmpty());
    // A null string gives no style at all, so callers must test the result before using it.
    EXPECT_FALSE(UIStyle::styleWithSlice(QString()));

    const auto four = UIStyle::styleWithSliceNames(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    // With four entries each state takes its own by position: normal, hover, down, disabled.
    EXPECT_EQ(four.downSlice(), QStringLiteral("c"));
    EXPECT_EQ(four.disableSlice(), QStringLiteral("d"));
}

namespace {

// Records each call as "what=value" in order, in place of drawing anything.
struct FakeButton : HoverButtonSkinnable
{
    QStringList calls;
    void setNormalSliceName(const QString &n) override { calls << QStringLiteral("normal=") + n; }
    void setHoverSliceName(const QString &n) override { calls << QStringLiteral("hover=") + n; }
    void setDownSliceName(const QString &n) override { calls << QStringLiteral("down=") + n; }
    void setDisableSliceName(const QString &n) override { calls << QStringLiteral("disable=") + n; }
    void setImageName(const QString &n) override { calls << QStringLiteral("sheet=") + n; }
    void setDrawMode(int m) override { calls << QStringLiteral("mode=%1").arg(m); }
    void setTitle(const QString &t) override { calls << QStringLiteral("title=") + t; }
    void setToolTip(const QString &t) override { calls << QStringLiteral("tip=") + t; }
    void setNormalTextColor(const QColor &c) override { calls << QStringLiteral("color=") + c.name(); }
    void setNeedsDisplay() override { calls << QStringLiteral("redisplay"); }
};

} // namespace

TEST(UIManager, HoverButtonStylingSetsOnlyWhatTheStyleHas)
{
    FakeButton b;
    // The expected list is exact: no title or text colour is sent because a slice string has none,
    // and the redisplay comes last, after the new values are in.
    UIManager::setupHoverButtonThemeInWindow(&b, QStringLiteral("window-372_,window-370_,window-370_,window-372_"));
    EXPECT_EQ(b.calls,
              (QStringList {QStringLiteral("normal=window-372_"), QStringLiteral("hover=window-370_"),
                            QStringLiteral("down=window-370_"), QStringLiteral("disable=window-372_"),
                            QStringLiteral("sheet=window"), QStringLiteral("mode=0"), QStringLiteral("tip="),
                            QStringLiteral("redisplay")}));
    b.calls.clear();
    auto style = UIStyle::styleWithSliceTextColor(QStringLiteral("x"), QColor(1, 2, 3));
    style->setDrawMode(2);
    UIManager::setupHoverButtonThemeInMainStyle(&b, &*style);
    EXPECT_TRUE(b.calls.contains(QStringLiteral("color=#010203")));
    EXPECT_TRUE(b.calls.contains(QStringLiteral("sheet=MainSlice")));
    EXPECT_TRUE(b.calls.contains(QStringLiteral("mode=2")));
    // A style without a tool tip leaves the button's own alone, whereas the slice string above
    // sends an empty one.
    EXPECT_FALSE(b.calls.contains(QStringLiteral("tip=")));
    b.calls.clear();
    // A null slice string and a null button are both ignored, so the recorded list stays empty.
    UIManager::setupHoverButtonThemeInMainSliceString(&b, QString());
    UIManager::setupHoverButtonTheme(nullptr, QStringLiteral("MainSlice"), &*style);
    EXPECT_TRUE(b.calls.isEmpty());
}

TEST(UIManager, CuttingTakesYUpRectanglesOfTheImage)
{
    // 100 x 30 image: column x is coloured (x, 0, 0); the top 10 rows are brighter in green.
    QImage img(100, 30, QImage::Format_ARGB32_Premultiplied);
    // Red holds the column and green tells the top band from the rest, so one pixel of a part
    // shows where it was cut.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            img.setPixelColor(x, y, QColor(x, y < 10 ? 200 : 0, 0));
    // The numbers are the left, middle and right widths. The right part is measured from the right
    // edge, so it starts at 100 - 12 = 88, the red value expected below.
    const auto three = UIManager::cropThreePartImages(img, 10, 1, 12);
    ASSERT_EQ(three.size(), 3);
    EXPECT_EQ(three[0].size(), QSize(10, 30));
    EXPECT_EQ(three[1].size(), QSize(1, 30));
    EXPECT_EQ(three[2].size(), QSize(12, 30));
    EXPECT_EQ(three[2].pixelColor(0, 20).red(), 88);
    // Without a right width the last part takes what is left: 100 - 10 - 1 = 89.
    EXPECT_EQ(UIManager::cropThreePartImages(img, 10, 1).at(2).width(), 89);

    // Given are the left width and the top height; the middle column and row are one pixel. The
    // last part is therefore 100 - 5 - 1 = 94 wide and 30 - 10 - 1 = 19 high.
    const auto nine = UIManager::cropNinePartImages(img, 5, 10);
    ASSERT_EQ(nine.size(), 9);
    EXPECT_EQ(nine[0].size(), QSize(5, 10));
    EXPECT_EQ(nine[0].pixelColor(0, 0).green(), 200); // the top row of a y-up cut is the top of the picture
    // Parts run row by row from the top left, so index 6 is the bottom left one, outside the
    // bright band.
    EXPECT_EQ(nine[6].pixelColor(0, 0).green(), 0);
    EXPECT_EQ(nine[8].size(), QSize(94, 19));
    EXPECT_TRUE(UIManager::cropNinePartImages(QImage(), 1, 1).isEmpty());
    EXPECT_TRUE(UIManager::cropImageFromRect(QImage(), QRectF(0, 0, 1, 1)).isNull());
}
