/*
 * Routes the painting and double clicks of a splitter's handles back to the splitter, and lets an
 * optional layout delegate decide sizes, collapsing and divider hiding. The handles hold no state
 * of their own: they pass their painter or divider index to the view. Each path that changes sizes
 * through setSizes() ends in updateDividerVisibility(), because QSplitter emits splitterMoved only
 * for drags. Without a delegate the sizing and collapsing stay plain QSplitter behaviour.
 */
#include "AGNSSplitView.h"

#include "ThemeColor.h"

#include "AGNSSplitViewDelegate.h"
#include "SplitViewResizing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOption>

namespace {

class AGNSSplitViewHandle : public QSplitterHandle
{
public:
    AGNSSplitViewHandle(Qt::Orientation orientation, AGNSSplitView *parent)
        : QSplitterHandle(orientation, parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The cast holds because createHandle() is where these handles are made, with an
        // AGNSSplitView as parent.
        static_cast<AGNSSplitView *>(splitter())->drawDividerInRect(p, rect(), this);
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        auto *view = static_cast<AGNSSplitView *>(splitter());
        // Handle i sits before widget i; divider i lies between widgets i - 1 and i.
        view->dividerDoubleClicked(view->indexOf(this) - 1);
        event->accept();
    }
};

} // namespace

AGNSSplitView::AGNSSplitView(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
    , dividerColor_(ThemeColor::splitDividerColor().resolvedThemeColor())
{
    connect(this, &QSplitter::splitterMoved, this, [this] { updateDividerVisibility(); });
}

// Divider d is handle(d + 1), since handle 0 precedes the first widget. With sizes {0, 300},
// divider 0 counts as collapsed and handle(1) is hidden if the delegate agrees; once both sides
// have an extent again, the same line shows it.
void AGNSSplitView::updateDividerVisibility()
{
    if (!layoutDelegate_)
        return;
    const QList<int> extents = sizes();
    for (int divider = 0; divider + 1 < count(); ++divider) {
        const bool collapsed = extents.at(divider) == 0 || extents.at(divider + 1) == 0;
        handle(divider + 1)->setVisible(!(collapsed && layoutDelegate_->splitViewShouldHideDividerAtIndex(divider)));
    }
}

QSplitterHandle *AGNSSplitView::createHandle()
{
    return new AGNSSplitViewHandle(orientation(), this);
}

void AGNSSplitView::setDrawsDivider(bool draws)
{
    drawsDivider_ = draws;
    update();
}

void AGNSSplitView::setDividerThickness(int thickness)
{
    setHandleWidth(thickness);
}

void AGNSSplitView::setDividerLineEdge(int edge)
{
    dividerLineEdge_ = edge;
    update();
}

void AGNSSplitView::setDrawsDividerHandle(bool draws)
{
    drawsDividerHandle_ = draws;
    update();
}

void AGNSSplitView::setDividerStyle(DividerStyle style)
{
    dividerStyle_ = style;
    update();
}

void AGNSSplitView::setDividerDrawingHandler(DividerDrawingHandler handler)
{
    dividerDrawingHandler_ = std::move(handler);
}

void AGNSSplitView::drawDividerInRect(QPainter &p, const QRect &r, QWidget *handle)
{
    if (!drawsDivider_)
        return;
    if (dividerDrawingHandler_) {
        dividerDrawingHandler_(this, p, r);
        return;
    }
    // Thin fills the whole rect and stops here, so the line edge and the grip matter only for the
    // other styles.
    if (dividerStyle_ == Thin) {
        p.fillRect(r, dividerColor_);
        return;
    }
    if (drawsDividerHandle_ && handle) {
        // The style's grip only, on a clear background.
        QStyleOption option;
        option.initFrom(handle);
        // initFrom() took the handle's own rect; the grip must follow the rect asked for.
        option.rect = r;
        option.state = orientation() == Qt::Horizontal ? QStyle::State_Horizontal : QStyle::State_None;
        handle->style()->drawControl(QStyle::CE_Splitter, &option, &p, handle);
    }
    p.fillRect(SplitViewResizing::dividerLineRect(QRectF(r), dividerLineEdge_), dividerColor_);
}

// Tries the subview before the divider, then the one after, and collapses the first that the
// delegate allows. Its extent goes to the neighbour so that the total stays the same: {200, 300}
// becomes {0, 500}.
void AGNSSplitView::dividerDoubleClicked(int index)
{
    if (!layoutDelegate_ || index < 0 || index + 1 >= count())
        return;
    QList<int> extents = sizes();
    for (int subview : {index, index + 1}) {
        QWidget *w = widget(subview);
        if (!layoutDelegate_->splitViewCanCollapseSubview(w)
            || !layoutDelegate_->splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(w, index))
            continue;
        const int other = subview == index ? index + 1 : index;
        extents[other] += extents[subview];
        extents[subview] = 0;
        setSizes(extents);
        updateDividerVisibility();
        return;
    }
}

void AGNSSplitView::resizeEvent(QResizeEvent *event)
{
    // Read before the base class runs, which spreads the new length by its own rules; the delegate
    // has to work from the extents before the resize.
    const QList<int> before = sizes();
    QSplitter::resizeEvent(event);
    if (layoutDelegate_ && !before.isEmpty()) {
        const int length = orientation() == Qt::Horizontal ? width() : height();
        setSizes(layoutDelegate_->splitViewResizeSubviews(before, length));
        updateDividerVisibility();
    }
}
