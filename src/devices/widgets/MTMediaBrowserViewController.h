#pragma once

#include "MTMediaBrowserViewDataSource.h"
#include "MTMediaBrowserViewDelegate.h"
#include "MTMediaItem.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class MTMediaBrowserView;
class MTMediaBrowserViewControllerDelegate;
class MTScrollView;
class QWidget;

// Drives the camcorder clip grid: the clips of one camcorder by recording day (newest day first),
// 178 x 138 thumbnail cells with a tick box and a play button, and the ticks the user sets.
//
// The grid's view is owned by the controller until the owner puts it into a window. Main thread only.
class MTMediaBrowserViewController : public QObject,
                                     public MTMediaBrowserViewDataSource,
                                     public MTMediaBrowserViewDelegate
{
    Q_OBJECT
public:
    explicit MTMediaBrowserViewController(QObject *parent = nullptr);
    ~MTMediaBrowserViewController() override;

    // The scroll view that holds the grid.
    QWidget *view() const;
    MTMediaBrowserView *mediaBrowserView() const;

    MTMediaBrowserViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(MTMediaBrowserViewControllerDelegate *delegate) { m_delegate = delegate; }

    // Shows these clips (null: none); the same dictionary again changes nothing.
    void changedDataSource(const MTMediaItemsByDatePtr &dict);
    MTMediaItemsByDatePtr getDict() const { return m_sourceDict; }
    // The dates, newest first.
    QStringList getSortedKeys() const { return m_sortedKeys; }
    // The ticked clips, day by day (newest first) and in clip order within a day; empty when none.
    IM_MediaItemList getSelectedItems() const;
    std::optional<MTIndexPath> indexPathForItem(const MTMediaItemPtr &entry) const;
    MTMediaItemPtr itemAtIndexPath(const MTIndexPath &path) const;
    void updateRowAtIndexPath(const MTIndexPath &path);
    void selectAllVideos();
    void unSelectAllVideos();
    QList<MTMediaItemPtr> notSelectedItems() const { return m_notSelectedItems; }

    // "yyyy-MM-dd" keys, later dates first.
    static QStringList sortedDateKeys(const QStringList &keys);

    // MTMediaBrowserViewDataSource
    int numberOfSectionsInMediaBrowser(MTMediaBrowserView &browser) override;
    int numberOfRowsInSection(MTMediaBrowserView &browser, int section) override;
    QSizeF sizeForRowItemInMediaBrowser(MTMediaBrowserView &browser) override;
    MTMediaBrowserViewCell *cellForRowAtIndexPath(MTMediaBrowserView &browser, const MTIndexPath &path) override;
    std::optional<QString> titleForHeaderInSection(MTMediaBrowserView &browser, int section) override;
    // MTMediaBrowserViewDelegate
    std::optional<double> heightForSectionAtSection(MTMediaBrowserView &browser, int section) override;
    void didSelectedRowAtIndexPath(MTMediaBrowserView &browser, const MTIndexPath &path) override;
    void didDiselectedRowAtIndexPath(MTMediaBrowserView &browser, const MTIndexPath &path) override;
    void didClickedRowAtIndexPath(MTMediaBrowserView &browser, const MTIndexPath &path) override;

private:
    QPointer<MTScrollView> m_scrollView;
    QPointer<MTMediaBrowserView> m_mediaBrowserView;
    MTMediaItemsByDatePtr m_sourceDict;
    QStringList m_sortedKeys;
    QList<MTMediaItemPtr> m_notSelectedItems;
    MTMediaBrowserViewControllerDelegate *m_delegate = nullptr;
};
