#pragma once

#include "MTIndexPath.h"
#include "MTMediaBrowserViewCellDelegate.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <map>
#include <optional>

class MTMediaBrowserViewCell;
class MTMediaBrowserViewDataSource;
class MTMediaBrowserViewDelegate;

// The camcorder clip grid: sections of items, four to a row, under section headers. Only the views
// of the places that meet the visible area exist; views that scroll out go to a pool by reuse
// identifier and come back from dequeueReuseableCellWithIdentify for other places.
//
// The data source and the delegate are not owned. Main thread only.
class MTMediaBrowserView : public QWidget, private MTMediaBrowserViewCellDelegate
{
    Q_OBJECT
public:
    explicit MTMediaBrowserView(QWidget *parent = nullptr);
    ~MTMediaBrowserView() override;

    void setDataSource(MTMediaBrowserViewDataSource *dataSource) { dataSource_ = dataSource; }
    void setDelegate(MTMediaBrowserViewDelegate *delegate) { delegate_ = delegate; }

    // Forgets every view and the layout, lays out again and places the visible views.
    void reloadData();
    void resetData();
    void reloadSection(int section);
    void reloadRowsAtIndexPaths(const QList<MTIndexPath> &paths);
    // Nothing for a place that is not visible; otherwise its view is replaced by a fresh one.
    void reloadRowAtIndexPath(const MTIndexPath &path);
    void reloadSectionHeaderAtSection(int section);

    // A pooled cell of that identifier, blank again; null when none is free.
    MTMediaBrowserViewCell *dequeueReuseableCellWithIdentify(const QString &identifier);

    QRectF frameForRowAtIndexPath(const MTIndexPath &path) const;
    QRectF frameForSectionAtIndex(int section) const;
    QList<MTIndexPath> indexPathsForRowsInRect(const QRectF &rect) const;
    std::optional<MTIndexPath> indexPathForCell(const QWidget *view) const;
    // The view placed at a place (null when none or not visible).
    QWidget *viewAtIndexPath(const MTIndexPath &path) const;
    QList<MTIndexPath> visibleIndexPaths() const { return visibleIndexPaths_; }
    int pooledCellCount() const;

    // The part of the grid the scroll view shows.
    QRectF visibleArea() const;
    // Recomputes the frames for the current width (the scroll view's width changed).
    void relayout();
    // Places the views of newly visible places and pools those that left.
    void updataCells();

private:
    // MTMediaBrowserViewCellDelegate
    void didChangedCheckboxState(MTMediaBrowserViewCell &cell, int state) override;
    void didClickedPlayButton(MTMediaBrowserViewCell &cell) override;

    void jisuanRect();
    void addView(QWidget *view, const MTIndexPath &path);
    void removeCachedViewAtIndexPath(const MTIndexPath &path);
    double headerHeight(int section);

    MTMediaBrowserViewDataSource *dataSource_ = nullptr;
    MTMediaBrowserViewDelegate *delegate_ = nullptr;
    std::map<MTIndexPath, QPointer<QWidget>> viewsInVisibleRows_;
    QHash<QString, QList<QPointer<MTMediaBrowserViewCell>>> reuseableViews_;
    QList<MTIndexPath> visibleIndexPaths_;
    bool hasVisibleList_ = false;
    bool viewsNeedUpdate_ = false;
    std::map<MTIndexPath, QRectF> rectForRows_;
    int numberOfSections_ = 0;
};
