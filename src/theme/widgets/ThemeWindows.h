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
// Gives the application the palette and style sheet of the current theme (see ThemePalette).
void applyApplicationLook();
// Applies the current theme's application look now and on every switch (before the views restyle),
// and makes the theme manager call themeAllWindows() as the last step of a switch. Start-up calls it.
void install();

} // namespace ThemeWindows
