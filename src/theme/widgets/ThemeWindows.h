#pragma once

#include <QList>
#include <QWidget>

// The window side of a theme change: which windows need a redraw, and the hook that redraws them at
// the end of every switch.
namespace ThemeWindows {

// The application's visible top-level windows.
QList<QWidget *> windowsNeedRefreshTheme();
// Redraws every window of windowsNeedRefreshTheme().
void themeAllWindows();
// Makes the theme manager call themeAllWindows() as the last step of a switch, and keeps the default
// selection highlight in the named colour color_7B4DBC (start-up calls it once).
void install();

} // namespace ThemeWindows
