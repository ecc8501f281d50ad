/*
 * Shows a sectioned grid of cells and headers, creating views only for the paths that meet the
 * visible area. jisuanRect asks the data source for counts and sizes and stores a frame per path;
 * updataCells compares the paths now in view with the last list, retires views that left and
 * builds those that came in. Retired cells wait in pools by identifier until the data source
 * dequeues them. Frames must be computed before cells are updated, as reloadData and relayout do.
 * Cell clicks come back here and are passed to the delegate as paths.
 */
#include "MTMediaBrowserView.h"

#include "IM_Logger.h"
#include "MTMediaBrowserHeaderView.h"
#include "MTMediaBrowserLayout.h"
#include "MTMediaBrowserViewCell.h"
#include "MTMediaBrowserViewDataSource.h"
#include "MTMediaBrowserViewDelegate.h"

#include <QScrollArea>
#include <QScrollBar>

MTMediaBrowserView::MTMediaBrowserView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MTMediaBrowserView"));
}

MTMediaBrowserView::~MTMediaBrowserView()
{
    // The cells report to this grid; none may outlive it and call back.
    for (auto &[path, view] : viewsInVisibleRows_) {
        // Headers are not cells and fail the cast, so they are skipped.
        if (auto *cell = qobject_cast<MTMediaBrowserViewCell *>(view.data()))
            cell->setCellDelegate(nullptr);
    }
}

void MTMediaBrowserView::reloadData()
{
    resetData();
    jisuanRect();
    updataCells();
}

void MTMediaBrowserView::resetData()
{
    // Later, not now: a reload may come from inside a cell's own click.
    const auto drop = [](QWidget *view) {
        if (!view)
            return;
        // The view lives on until the event loop deletes it; without its delegate it can no longer
        // report to the grid.
        if (auto *cell = qobject_cast<MTMediaBrowserViewCell *>(view))
            cell->setCellDelegate(nullptr);
        view->hide();
        view->deleteLater();
    };
    for (auto &[path, view] : viewsInVisibleRows_)
        drop(view);
    viewsInVisibleRows_.clear();
    for (auto &pool : reuseableViews_) {
        for (const QPointer<MTMediaBrowserViewCell> &cell : pool)
            drop(cell);
    }
    reuseableViews_.clear();
    visibleIndexPaths_.clear();
    // Makes the next updataCells do a full pass, even when the new list equals the cleared one.
    hasVisibleList_ = false;
    rectForRows_.clear();
    numberOfSections_ = 0;
}

// The delegate may decline by returning no value, which gives the default of 30.
double MTMediaBrowserView::headerHeight(int section)
{
    if (delegate_) {
        if (const std::optional<double> h = delegate_->heightForSectionAtSection(*this, section))
            return *h;
    }
    return 30.0;
}

void MTMediaBrowserView::jisuanRect()
{
    rectForRows_.clear();
    if (!dataSource_)
        return;
    numberOfSections_ = dataSource_->numberOfSectionsInMediaBrowser(*this);
    const QSizeF itemSize = dataSource_->sizeForRowItemInMediaBrowser(*this);
    QList<int> counts;
    double header = 0;
    for (int s = 0; s < numberOfSections_; ++s) {
        counts << dataSource_->numberOfRowsInSection(*this, s);
        header = headerHeight(s);
    }
    // The parent is taken as the viewport: its width and height feed the layout, while this widget
    // is resized to the full content. Without a parent the grid uses its own size.
    QWidget *clip = parentWidget();
    const double width = clip ? clip->width() : this->width();
    const double visible = clip ? clip->height() : height();
    const MTMediaBrowserLayout::Result layout = MTMediaBrowserLayout::layout(counts, width, visible, header, itemSize);
    resize(int(width), int(layout.height));
    for (int s = 0; s < numberOfSections_; ++s) {
        rectForRows_[MTIndexPath::header(s)] = layout.headers.at(s);
        const QList<QRectF> &items = layout.items.at(s);
        for (int i = 0; i < items.size(); ++i)
            rectForRows_[MTIndexPath::row(s, i)] = items.at(i);
    }
    // The grid starts at its top.
    if (auto *area = clip ? qobject_cast<QScrollArea *>(clip->parentWidget()) : nullptr)
        area->verticalScrollBar()->setValue(0);
}

// Recomputes the frames for a new size but keeps the placed views, moving them instead of building
// them again. Like a reload, it returns the scroll area to the top through jisuanRect.
void MTMediaBrowserView::relayout()
{
    if (!dataSource_)
        return;
    jisuanRect();
    for (auto &[path, view] : viewsInVisibleRows_) {
        if (view)
            view->setGeometry(frameForRowAtIndexPath(path).toRect());
    }
    // Forces a pass even if the same paths are still in view.
    viewsNeedUpdate_ = true;
    updataCells();
}

QRectF MTMediaBrowserView::visibleArea() const
{
    QWidget *clip = parentWidget();
    if (!clip)
        return rect();
    // A scrolled grid has a negative position: at y -200 in a 600 x 400 viewport the area starts
    // at y 200. If the grid is 600 x 500, the intersection cuts its height to 300.
    return QRectF(QPointF(-x(), -y()), QSizeF(clip->size())).intersected(QRectF(rect()));
}

QRectF MTMediaBrowserView::frameForRowAtIndexPath(const MTIndexPath &path) const
{
    const auto it = rectForRows_.find(path);
    // A path without a frame yields an empty rectangle.
    return it == rectForRows_.end() ? QRectF() : it->second;
}

QRectF MTMediaBrowserView::frameForSectionAtIndex(int section) const
{
    return frameForRowAtIndexPath(MTIndexPath::header(section));
}

QList<MTIndexPath> MTMediaBrowserView::indexPathsForRowsInRect(const QRectF &area) const
{
    QList<MTIndexPath> paths;
    for (const auto &[path, frame] : rectForRows_) {
        // Needs a real overlap: a frame that ends exactly where the area begins is left out.
        if (frame.intersects(area))
            paths << path;
    }
    return paths;
}

std::optional<MTIndexPath> MTMediaBrowserView::indexPathForCell(const QWidget *view) const
{
    for (const auto &[path, placed] : viewsInVisibleRows_) {
        if (placed && placed.data() == view)
            return path;
    }
    return std::nullopt;
}

// Null means that the path is not placed, that its view was deleted, or that no view was supplied
// for it.
QWidget *MTMediaBrowserView::viewAtIndexPath(const MTIndexPath &path) const
{
    const auto it = viewsInVisibleRows_.find(path);
    return it == viewsInVisibleRows_.end() ? nullptr : it->second.data();
}

int MTMediaBrowserView::pooledCellCount() const
{
    int n = 0;
    for (const auto &pool : reuseableViews_)
        n += int(pool.size());
    return n;
}

// Returns a reset cell, or null when the pool has none and the caller must create one. Place the
// cell before asking again, because a second call would return the same one.
MTMediaBrowserViewCell *MTMediaBrowserView::dequeueReuseableCellWithIdentify(const QString &identifier)
{
    QList<QPointer<MTMediaBrowserViewCell>> &pool = reuseableViews_[identifier];
    // Drops entries whose cell has been deleted.
    pool.removeAll(nullptr);
    if (pool.isEmpty())
        return nullptr;
    // It stays in the pool until it is placed.
    MTMediaBrowserViewCell *cell = pool.last();
    cell->reset();
    return cell;
}

void MTMediaBrowserView::addView(QWidget *view, const MTIndexPath &path)
{
    if (view) {
        view->setGeometry(frameForRowAtIndexPath(path).toRect());
        if (auto *cell = qobject_cast<MTMediaBrowserViewCell *>(view)) {
            cell->setCellDelegate(this);
            // Ends the cell's stay in the pool; otherwise a placed cell could be handed out for
            // another row.
            reuseableViews_[cell->reuseableIdentify()].removeAll(cell);
        }
        if (view->parentWidget() != this)
            view->setParent(this);
        // Must follow setParent, which hides the widget.
        view->show();
    }
    // A null view is recorded too, so updataCells does not ask for that path again on each pass
    // while it stays in view.
    viewsInVisibleRows_[path] = view;
}

void MTMediaBrowserView::removeCachedViewAtIndexPath(const MTIndexPath &path)
{
    const auto it = viewsInVisibleRows_.find(path);
    if (it == viewsInVisibleRows_.end())
        return;
    QWidget *view = it->second.data();
    // Once erased, the view has no path, so a late click from it is dropped by the lookup in
    // indexPathForCell.
    viewsInVisibleRows_.erase(it);
    if (!view)
        return;
    view->hide();
    auto *cell = qobject_cast<MTMediaBrowserViewCell *>(view);
    // Only cells with an identifier can be found again in a pool; headers and unnamed cells are
    // deleted.
    if (!cell || cell->reuseableIdentify().isEmpty()) {
        if (!cell)
            IM_Logger::debug(QStringLiteral("Not a MTMediaBrowserViewCell"));
        view->deleteLater();
        return;
    }
    reuseableViews_[cell->reuseableIdentify()] << cell;
}

// Refreshes the views in place; frames are not recomputed, so a changed number of rows needs
// reloadData.
void MTMediaBrowserView::reloadSection(int section)
{
    if (visibleIndexPaths_.contains(MTIndexPath::header(section)))
        reloadSectionHeaderAtSection(section);
    if (!dataSource_)
        return;
    const int rows = dataSource_->numberOfRowsInSection(*this, section);
    for (int i = 0; i < rows; ++i)
        reloadRowAtIndexPath(MTIndexPath::row(section, i));
}

void MTMediaBrowserView::reloadRowsAtIndexPaths(const QList<MTIndexPath> &paths)
{
    for (const MTIndexPath &path : paths)
        reloadRowAtIndexPath(path);
}

void MTMediaBrowserView::reloadRowAtIndexPath(const MTIndexPath &path)
{
    if (!visibleIndexPaths_.contains(path))
        return;
    // Retiring the old cell first puts it in its pool, where the data source can dequeue it for
    // this same row.
    removeCachedViewAtIndexPath(path);
    MTMediaBrowserViewCell *cell
        = !path.isHeader() && dataSource_ ? dataSource_->cellForRowAtIndexPath(*this, path) : nullptr;
    if (!cell && !path.isHeader())
        IM_Logger::debug(QStringLiteral("delegate not impl mediaBrowser:viewForRowAtIndexPath:"));
    addView(cell, path);
}

// Does not check visibility itself; reloadSection and updataCells do so before calling.
void MTMediaBrowserView::reloadSectionHeaderAtSection(int section)
{
    const MTIndexPath path = MTIndexPath::header(section);
    removeCachedViewAtIndexPath(path);
    QWidget *header = delegate_ ? delegate_->viewForHeaderInSection(*this, section) : nullptr;
    if (!header) {
        auto *view = new MTMediaBrowserHeaderView(this);
        const std::optional<QString> title
            = dataSource_ ? dataSource_->titleForHeaderInSection(*this, section) : std::nullopt;
        // Only a missing title gets the fallback, such as "section : 2"; an empty one is shown as
        // it is.
        view->setTitle(title ? *title : QStringLiteral("section : %1").arg(section));
        header = view;
    }
    addView(header, path);
}

void MTMediaBrowserView::updataCells()
{
    const QList<MTIndexPath> now = indexPathsForRowsInRect(visibleArea());
    QList<MTIndexPath> old;
    // When only viewsNeedUpdate_ is set, old stays empty: nothing is retired and just the missing
    // views are built.
    if (!hasVisibleList_ || now != visibleIndexPaths_) {
        viewsNeedUpdate_ = true;
        old = visibleIndexPaths_;
        // Must be stored before the loops below, because reloadRowAtIndexPath ignores paths
        // outside this list.
        visibleIndexPaths_ = now;
        hasVisibleList_ = true;
    } else if (!viewsNeedUpdate_) {
        return;
    }
    viewsNeedUpdate_ = false;
    // Retiring comes before building so that cells can move over: when rows 0 to 5 become 2 to 7,
    // the cells of 0 and 1 are pooled in time for 6 and 7.
    for (const MTIndexPath &path : std::as_const(old)) {
        if (!now.contains(path))
            removeCachedViewAtIndexPath(path);
    }
    for (const MTIndexPath &path : now) {
        if (viewsInVisibleRows_.count(path))
            continue;
        if (path.isHeader())
            reloadSectionHeaderAtSection(path.section);
        else
            reloadRowAtIndexPath(path);
    }
}

// Any state but 0 counts as selected. A cell that is no longer placed has no path and is ignored.
void MTMediaBrowserView::didChangedCheckboxState(MTMediaBrowserViewCell &cell, int state)
{
    const std::optional<MTIndexPath> path = indexPathForCell(&cell);
    if (!delegate_ || !path)
        return;
    if (state != 0)
        delegate_->didSelectedRowAtIndexPath(*this, *path);
    else
        delegate_->didDiselectedRowAtIndexPath(*this, *path);
}

void MTMediaBrowserView::didClickedPlayButton(MTMediaBrowserViewCell &cell)
{
    // The path is looked up at click time, since a reused cell may have served another row before.
    if (const std::optional<MTIndexPath> path = indexPathForCell(&cell); delegate_ && path)
        delegate_->didClickedRowAtIndexPath(*this, *path);
}
