// The main window's number work: toolbar sizes per language and centring, the media-browser button's
// widening, the two windows side by side or not, and where a sheet hangs.

#include "MainWindowLayout.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(MainWindowLayout, ToolBarSizeAndCentringPerLanguage)
{
    struct Case
    {
        QString language;
        int spacing, itemWidth;
        int items;
        float width; // of the bar
    };
    const Case cases[] = {
        {u"fr"_s, 16, 88, 2, 192},  {u"de"_s, 16, 88, 1, 88},  {u"ja"_s, 16, 88, 2, 192},  {u"es"_s, 16, 70, 2, 156},
        {u"pt"_s, 10, 130, 2, 270}, {u"it"_s, 16, 86, 2, 188}, {u"ru"_s, 16, 100, 2, 216}, {u"en"_s, 26, 68, 2, 162},
        {u"en"_s, 26, 68, 1, 68},   {u"zh"_s, 26, 68, 3, 256}, {QString(), 26, 68, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language.toStdString() + " " + std::to_string(c.items));
        const auto metrics = MainWindowLayout::toolBarMetrics(c.language);
        EXPECT_EQ(metrics.spacing, c.spacing);
        EXPECT_EQ(metrics.itemWidth, c.itemWidth);
        EXPECT_EQ(metrics.itemHeight, 80);
        EXPECT_FLOAT_EQ(MainWindowLayout::toolBarWidth(c.items, metrics), c.width);
        EXPECT_DOUBLE_EQ(MainWindowLayout::toolBarX(1000, c.width), (1000 - c.width) / 2);
    }
}

TEST(MainWindowLayout, MediaBrowserButtonWidensForLongLabels)
{
    const std::pair<QString, MainWindowLayout::ButtonAdjust> cases[] = {
        {u"fr"_s, {-20, 20}}, {u"es"_s, {10, -10}}, {u"pt"_s, {-30, 30}}, {u"it"_s, {-6, 6}},
        {u"de"_s, {-6, 6}},   {u"ja"_s, {-16, 16}}, {u"en"_s, {0, 0}},    {u"ru"_s, {0, 0}},
    };
    for (const auto &[language, adjust] : cases)
        EXPECT_EQ(MainWindowLayout::mediaBrowserButtonAdjust(language), adjust) << language.toStdString();
}

TEST(MainWindowLayout, MediaBrowserSideBySideOnlyWhenBothFit)
{
    // 1000 + 320 + 50 = 1370 is the least width that takes both.
    struct Case
    {
        QRectF visible;
        double mainWidth;
        bool sideBySide;
        double mainX, browserX;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1050}, 1000, true, 275, 1325},
        {{0, 0, 1370, 800}, 1000, true, 0, 1050},
        {{0, 0, 1371, 800}, 1000, true, 1, 1051}, // 0.5 rounds up
        {{1920, 0, 1920, 1050}, 1000, true, 2195, 3245}, // a second screen to the right
        {{0, 0, 1369, 800}, 1000, false, 184.5, 1049}, // too narrow: browser at the right edge
        {{1280, 0, 1280, 800}, 1000, false, 1420, 2240},
        {{0, 0, 1369.5, 800}, 999.5, true, 0, 1050}, // the sum is rounded down before comparing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.visible.width());
        const auto placement = MainWindowLayout::mediaBrowserPlacement(c.visible, c.mainWidth);
        EXPECT_EQ(placement.sideBySide, c.sideBySide);
        EXPECT_DOUBLE_EQ(placement.mainX, c.mainX);
        EXPECT_DOUBLE_EQ(placement.browserX, c.browserX);
    }
}

TEST(MainWindowLayout, SheetHangsAboveTheBodyByTheIndicator)
{
    EXPECT_DOUBLE_EQ(MainWindowLayout::sheetY(QRectF(0, 0, 1000, 520), 2), 522);
    EXPECT_DOUBLE_EQ(MainWindowLayout::sheetY(QRectF(0, 10, 1000, 400), 0), 410);
}
