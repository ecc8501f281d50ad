#pragma once

#include <QRectF>
#include <QString>

// The main window's measurements that depend on nothing but numbers: the page toolbar's item size and
// spacing per interface language and its centring, the media-browser button's widening for long
// labels, where the media-browser window goes beside the main window, and where a sheet hangs.
// Rectangles of the sheet arithmetic have the origin at the bottom left (y up); the window turns them
// over once.
class MainWindowLayout
{
public:
    struct ToolBarMetrics
    {
        int spacing = 26;
        int itemWidth = 68;
        int itemHeight = 80;
        friend bool operator==(const ToolBarMetrics &, const ToolBarMetrics &) = default;
    };
    // By the interface language in lower case ("fr", "pt"...); any other language gets the default.
    static ToolBarMetrics toolBarMetrics(const QString &language);
    // n items and the n - 1 gaps between them, in single precision as the bar measures.
    static float toolBarWidth(int itemCount, const ToolBarMetrics &metrics);
    // The x that centres a bar of that width in the window.
    static double toolBarX(double windowWidth, double barWidth);

    // How far the media-browser button moves left (negative dx) and grows for a language's long label.
    struct ButtonAdjust
    {
        int dx = 0;
        int dw = 0;
        friend bool operator==(const ButtonAdjust &, const ButtonAdjust &) = default;
    };
    static ButtonAdjust mediaBrowserButtonAdjust(const QString &language);

    // The media-browser window's width and the gap between it and the main window.
    static constexpr double mediaBrowserWidth = 320;
    static constexpr double mediaBrowserGap = 50;
    struct MediaBrowserPlacement
    {
        // Both windows fit side by side on the screen; otherwise the browser is at the right edge and
        // hidden until asked for.
        bool sideBySide = false;
        double mainX = 0;
        double browserX = 0;
    };
    // visible: the screen's visible area; mainWidth: the main window's width.
    static MediaBrowserPlacement mediaBrowserPlacement(const QRectF &visible, double mainWidth,
                                                       double browserWidth = mediaBrowserWidth);

    // The y (y up, window content coordinates) at which a sheet's top edge hangs: the top of the
    // body box raised by the tab indicator's height.
    static double sheetY(const QRectF &bodyBoxYUp, double indicatorHeight);
};
