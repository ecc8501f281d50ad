#pragma once

#include "StyledText.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <functional>

class QAbstractButton;
class QMenu;
class QAction;
class QWidget;

// View, window and menu conveniences shared by many windows.
namespace WidgetHelpers {

// Fits a view to its size hint (alignment 0 left, 1 right, 2 centre edge kept).
void frameToFitWithAlign(QWidget *view, int align, qreal padding, bool noLessThanOriginalPadding = true);
void moveHorizontally(QWidget *view, int delta);
void moveToX(QWidget *view, int x);
void setMaxX(QWidget *view, int x);

// Rebuilds a button's title in a colour and a system font of a size.
void setBtnTitleColorWithSize(QAbstractButton *button, const QColor &color, int pixelSize);

// A menu item with a title and a tag (stored as the action's data), optionally connected.
QAction *addItemWithTitle(QMenu *menu, const QString &title, int tag);
// Replaces the menu's title and every item's title by its localized form; into submenus when asked.
void localizeMenu(QMenu *menu, bool needLocalizeSubMenu = true);
// Every item in a colour (and font) with an alignment; used for the themed pop-up menus.
void setMenuBackgroundColorAndTextAlignment(QMenu *menu, const QColor &color, Qt::Alignment alignment);

// The rectangle of a window centred in a host (integer halves); centerWindow moves it there and does
// nothing when either is missing.
QRect centerRectFromWindow(const QWidget *window, const QWidget *host);
void centerWindow(QWidget *window, const QWidget *host);
// Centres a window on a rectangle (screen coordinates), or on its screen for an empty rectangle.
void moveWindowToCenter(QWidget *window, const QRect &rect);
// Shows a window in front. When it is not showing yet, it first takes its size and is centred over the
// main window (applicationMainWindow; on its screen without one), so that a secondary window opens
// where the user looks, not at a corner of the screen; a window already showing stays where it is.
void showOverMainWindow(QWidget *window);
// A half-second cross fade: the second window out, the first in.
void fadeWindow(QWidget *show, QWidget *hide);
// A short horizontal shake (2 % of the width, six times).
void shakeWindow(QWidget *window);
// Shows or hides the window's close, minimise or zoom control (kind 0, 1, 2).
void standardWinBtnHidden(QWidget *window, int kind, bool hidden);
inline void closeButtonHidden(QWidget *w, bool hidden)
{
    standardWinBtnHidden(w, 0, hidden);
}
inline void miniButtonHidden(QWidget *w, bool hidden)
{
    standardWinBtnHidden(w, 1, hidden);
}
inline void zoomButtonHidden(QWidget *w, bool hidden)
{
    standardWinBtnHidden(w, 2, hidden);
}
// Puts a view across the top of the window, h high and the window's full width, below the window's
// other children, and keeps it there when the window resizes. The x position is not used.
void addViewToTitleBarEX(QWidget *window, QWidget *view, int xPosition, int height);

// Fills a window or view with a colour behind its children.
void fillBackground(QWidget &view, const QColor &color);

// The view centred in another (for a view placed inside it).
void moveToViewCenter(QWidget *view, const QWidget *other);
void removeAllSubViews(QWidget *view);

// Asks for one folder in a sheet on the window; `done` gets its path, or an empty string when the
// user cancelled.
void runFolderPanel(QWidget *window, std::function<void(const QString &)> done);

// The window sheets and centring use as parent: the registered main window, else the active window.
QWidget *applicationMainWindow();
void setApplicationMainWindow(QWidget *window);

} // namespace WidgetHelpers
