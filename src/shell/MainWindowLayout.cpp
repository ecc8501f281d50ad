/*
 * Pure arithmetic and lookup tables for placing the main window's parts, with no state kept
 * between calls. Language codes are compared exactly, so callers pass them in lower case, and a
 * language without an entry gets the struct's defaults. The toolbar's metrics feed its width, and
 * that width feeds its centred x.
 */
#include "MainWindowLayout.h"

#include <cmath>

MainWindowLayout::ToolBarMetrics MainWindowLayout::toolBarMetrics(const QString &language)
{
    if (language == QLatin1String("fr") || language == QLatin1String("de") || language == QLatin1String("ja"))
        return {16, 88};
    if (language == QLatin1String("es"))
        return {16, 70};
    if (language == QLatin1String("pt"))
        return {10, 130};
    if (language == QLatin1String("it"))
        return {16, 86};
    if (language == QLatin1String("ru"))
        return {16, 100};
    return {};
}

float MainWindowLayout::toolBarWidth(int itemCount, const ToolBarMetrics &metrics)
{
    // Without this an empty bar would come out as minus one spacing.
    if (itemCount <= 0)
        return 0.0f;
    // Five items with the default metrics take 5 * 68 + 4 * 26 = 444.
    return float(itemCount) * float(metrics.itemWidth) + float(itemCount - 1) * float(metrics.spacing);
}

double MainWindowLayout::toolBarX(double windowWidth, double barWidth)
{
    return (windowWidth - barWidth) * 0.5;
}

MainWindowLayout::ButtonAdjust MainWindowLayout::mediaBrowserButtonAdjust(const QString &language)
{
    // In these pairs dw is the opposite of dx, so the button's right edge stays where it was while
    // the left one moves.
    if (language == QLatin1String("fr"))
        return {-20, 20};
    if (language == QLatin1String("es"))
        return {10, -10};
    if (language == QLatin1String("pt"))
        return {-30, 30};
    if (language == QLatin1String("it") || language == QLatin1String("de"))
        return {-6, 6};
    if (language == QLatin1String("ja"))
        return {-16, 16};
    return {};
}

MainWindowLayout::MediaBrowserPlacement MainWindowLayout::mediaBrowserPlacement(const QRectF &visible, double mainWidth,
                                                                                double browserWidth)
{
    MediaBrowserPlacement placement;
    // A main window of 1000 needs 1000 + 320 + 50 = 1370. On a visible width of 1440 from x 0,
    // mainX is 70 / 2 = 35 and browserX 1085; on 1280 the fallback gives 140 and 960, where the
    // two overlap.
    const double needed = std::floor(mainWidth + browserWidth + mediaBrowserGap);
    if (visible.width() >= needed) {
        placement.sideBySide = true;
        placement.mainX = std::ceil(visible.x() + (visible.width() - mainWidth - mediaBrowserGap - browserWidth) * 0.5);
        placement.browserX = std::ceil(placement.mainX + mainWidth + mediaBrowserGap);
        return placement;
    }
    // The right edge of the visible area itself, also on a screen that does not start at x 0.
    placement.mainX = visible.x() + (visible.width() - mainWidth) * 0.5;
    placement.browserX = visible.x() + visible.width() - browserWidth;
    return placement;
}

double MainWindowLayout::sheetY(const QRectF &bodyBoxYUp, double indicatorHeight)
{
    return bodyBoxYUp.y() + bodyBoxYUp.height() + indicatorHeight;
}
