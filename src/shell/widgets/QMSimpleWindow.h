#pragma once

#include "ColorRef.h"

#include <QWidget>

class QMSimpleHeaderView;

// A plain window with a drawn header strip (the window's title on the theme's title-bar colour). The
// header is placed across the top only for a titled window; without the titled bit it stays out.
class QMSimpleWindow : public QWidget
{
    Q_OBJECT
public:
    // The bits of a window's style mask.
    enum StyleMask {
        Borderless = 0,
        Titled = 1 << 0,
        Closable = 1 << 1,
        Miniaturizable = 1 << 2,
        Resizable = 1 << 3,
    };

    // contentRect in screen coordinates; styleMask a combination of StyleMask bits.
    QMSimpleWindow(const QRect &contentRect, int styleMask, QWidget *parent = nullptr);

    int styleMask() const { return styleMask_; }
    QMSimpleHeaderView *headerView() const { return headerView_; }

    // Both also redraw the header.
    void setTitle(const QString &title);
    void display();
    // The header's colour; redraws it.
    void setTitleBarColor(const ColorRef &color);

private:
    int styleMask_ = 0;
    // A child of the window (owned by it); shown across the top only for a titled window.
    QMSimpleHeaderView *headerView_ = nullptr;
};
