#pragma once

#include "ZQMediaNode.h"

#include <QList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class DeviceMediaPreviewDelegate;
class DeviceMediaTableModel;
class MGCheckButton;
class QLabel;
class QTableView;
class QToolButton;

// The list view of the device import window: the media of a phone album or a camcorder, one row per
// file with a tick, a thumbnail, name, duration, size and date. Ticks follow the table's selection (and
// each node's selection flag follows both); a box in the header ticks or clears every row. A play button
// sits over the thumbnail of the row under the mouse; it, and a double click, ask for a preview.
// Missing thumbnails are fetched from the device in the background, one file at a time.
class DeviceMediaTableViewCtrl : public QWidget
{
    Q_OBJECT
public:
    // Whether the pass was told to stop (the list was hidden or went away).
    using Stopped = std::function<bool()>;
    // Fetches a device file's thumbnail into a picture file (blocking, on a worker); true when it did.
    // It gives up when stopped answers true.
    using ThumbnailFetcher
        = std::function<bool(const ZQMediaNode &node, const QString &artworkPath, const Stopped &stopped)>;

    explicit DeviceMediaTableViewCtrl(QWidget *parent = nullptr);
    ~DeviceMediaTableViewCtrl() override;

    // Shows the nodes (the same list again changes nothing) and fetches the missing thumbnails.
    void reloadDataWithItems(const QList<ZQMediaNodePtr> &items);
    QList<ZQMediaNodePtr> mediaTracks() const;
    void selectAll(int boxState);
    void selectRowIndexes(const QList<int> &rows);
    void deselectAll();
    QList<int> selectedRows() const;
    // The header box: 1 ticked, 0 cleared, -1 mixed.
    int selectAllState() const;
    // Redraws the rows (thumbnails changed).
    void reloadTable();
    void sortByColumn(int column, Qt::SortOrder order);
    void theme();

    DeviceMediaPreviewDelegate *delegate() const { return m_delegate; }
    void setDelegate(DeviceMediaPreviewDelegate *delegate) { m_delegate = delegate; }
    void setThumbnailFetcher(ThumbnailFetcher fetcher) { m_fetcher = std::move(fetcher); }

    // The thumbnail pass over the nodes, in order: stops at the first node without a device media
    // object; a node without a picture gets its thumbnail file (fetched when it is not there yet),
    // squared to 110 x 110 and written back. reload runs after every fifth node and after the last.
    // The pass ends early once stopped answers true.
    static void loadThumbnails(const QList<ZQMediaNodePtr> &nodes, const ThumbnailFetcher &fetch,
                               const std::function<void()> &reload, const Stopped &stopped = {});

    QTableView *tableView() const { return m_table; }
    QToolButton *playButton() const { return m_playButton; }
    MGCheckButton *selectAllBox() const { return m_selectAll; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void selectionChanged();
    void updatePlayButton(const QPoint &viewportPos);
    void clickPlayButton();
    void placeSelectAllBox();
    void startThumbnailPass();
    void stopThumbnailPass();

    QTableView *m_table = nullptr;
    DeviceMediaTableModel *m_model = nullptr;
    MGCheckButton *m_selectAll = nullptr;
    QToolButton *m_playButton = nullptr;
    QLabel *m_empty = nullptr;
    int m_focusRow = -1;
    bool m_loaded = false;
    DeviceMediaPreviewDelegate *m_delegate = nullptr;
    ThumbnailFetcher m_fetcher;
    mutable std::mutex m_mutex; // guards the rows while they are replaced
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // Raised when the list is hidden or goes: the pass under way stops, with the device read it waits for.
    std::shared_ptr<std::atomic<bool>> m_passStop;
    bool m_passStopped = false; // a pass was stopped before its end: it starts again when shown
};
