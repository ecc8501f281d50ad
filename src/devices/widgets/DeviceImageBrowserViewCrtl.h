#pragma once

#include "DeviceImageBrowserViewDelegate.h"
#include "ZQMediaNode.h"

#include <QList>
#include <QWidget>

#include <mutex>

class DeviceImageBrowserView;
class DeviceMediaPreviewDelegate;
class DeviceMediaTableModel;

// The thumbnail view of the device import window: the media of the chosen source as titled
// thumbnails. Selecting here sets the nodes' selection flags as the list view does; the play mark
// and a double click ask the delegate for a preview. An empty source shows the empty-album picture.
class DeviceImageBrowserViewCrtl : public QWidget, public DeviceImageBrowserViewDelegate
{
    Q_OBJECT
public:
    explicit DeviceImageBrowserViewCrtl(QWidget *parent = nullptr);
    ~DeviceImageBrowserViewCrtl() override;

    void theme();
    void reloadDataWithItems(const QList<ZQMediaNodePtr> &items);
    QList<ZQMediaNodePtr> tracks() const;
    void selectRowIndexes(const QList<int> &rows);
    void deselectAll();
    QList<int> selectedRows() const;
    // Redraws the thumbnails (pictures changed).
    void reloadData();

    void shouldPlayMediaItem(const ZQMediaNodePtr &node) override;

    DeviceMediaPreviewDelegate *delegate() const { return m_delegate; }
    void setDelegate(DeviceMediaPreviewDelegate *delegate) { m_delegate = delegate; }
    DeviceImageBrowserView *imageBrowserView() const { return m_imageBrowserView; }

private:
    void imageBrowserSelectionDidChange();

    DeviceImageBrowserView *m_imageBrowserView = nullptr;
    DeviceMediaTableModel *m_model = nullptr;
    DeviceMediaPreviewDelegate *m_delegate = nullptr;
    mutable std::recursive_mutex m_mutex; // a reload and a selection change do not interleave
};
