/*
 * Turns a style mask into Qt window flags and a fixed or free size, and sets up the header strip
 * that draws the title. The header exists for each mask, so the methods that forward to it need no
 * null check. It holds no copy of the title, so a title change here is followed by a repaint of
 * the header.
 */
#include "QMSimpleWindow.h"

#include "QMSimpleHeaderView.h"
#include "ThemeColor.h"
#include "WidgetHelpers.h"

namespace {

// The button bits count only together with Titled: Closable alone still gives a frameless window.
Qt::WindowFlags flagsFor(int styleMask)
{
    if (!(styleMask & QMSimpleWindow::Titled))
        return Qt::Window | Qt::FramelessWindowHint;
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (styleMask & QMSimpleWindow::Closable)
        flags |= Qt::WindowCloseButtonHint;
    if (styleMask & QMSimpleWindow::Miniaturizable)
        flags |= Qt::WindowMinimizeButtonHint;
    if (styleMask & QMSimpleWindow::Resizable)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

} // namespace

QMSimpleWindow::QMSimpleWindow(const QRect &contentRect, int styleMask, QWidget *parent)
    : QWidget(parent, flagsFor(styleMask))
    , styleMask_(styleMask)
{
    setGeometry(contentRect);
    // Fixing the size also stops resizing from code, not just by the user, unless the limits are
    // lifted first.
    if (!(styleMask & Resizable))
        setFixedSize(contentRect.size());

    headerView_ = new QMSimpleHeaderView(this);
    headerView_->setGeometry(0, 0, width(), QMSimpleHeaderView::kHeight);
    headerView_->setBackgroundColor(ThemeColor::titleBarColor());
    // Stays hidden unless the Titled branch below places it.
    headerView_->hide();
    if (styleMask & Titled)
        WidgetHelpers::addViewToTitleBarEX(this, headerView_, 0, QMSimpleHeaderView::kHeight);
}

void QMSimpleWindow::setTitle(const QString &title)
{
    setWindowTitle(title);
    headerView_->update();
}

void QMSimpleWindow::display()
{
    update();
    headerView_->update();
}

void QMSimpleWindow::setTitleBarColor(const ColorRef &color)
{
    headerView_->setBackgroundColor(color);
}
