/*
 * Joins the thumbnail view to its model and reports to a delegate by row number. Each selection
 * change, whether from the user, selectRowIndexes or a reload, goes through
 * imageBrowserSelectionDidChange, which copies the selection into the nodes' ticks and then tells
 * the delegate. A double click and a click on the play mark both end in controlDidClickAtIndex.
 * The mutex covers replacing or reading the node list and updating the ticks.
 */
#include "DeviceImageBrowserViewCrtl.h"

#include "DeviceImageBrowserView.h"
#include "DeviceMediaPreviewDelegate.h"
#include "DeviceMediaTableModel.h"
#include "Localizer.h"
#include "UIManager.h"

#include <QVBoxLayout>

DeviceImageBrowserViewCrtl::DeviceImageBrowserViewCrtl(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceImageBrowserViewCrtl"));
    m_model = new DeviceMediaTableModel(this);
    m_imageBrowserView = new DeviceImageBrowserView(this);
    m_imageBrowserView->setModel(m_model);
    m_imageBrowserView->setModelColumn(DeviceMediaTableModel::NameColumn);
    m_imageBrowserView->setAccessibleName(Localizer::string(QStringLiteral("Thumbnails")));
    m_imageBrowserView->setTgDelegate(this);
    // The connection has to follow setModel, which gives the view a new selection model.
    QObject::connect(m_imageBrowserView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { imageBrowserSelectionDidChange(); });
    QObject::connect(m_imageBrowserView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_delegate && index.row() < m_model->rowCount())
            m_delegate->controlDidClickAtIndex(m_imageBrowserView, index.row());
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_imageBrowserView);
}

DeviceImageBrowserViewCrtl::~DeviceImageBrowserViewCrtl()
{
    // A selection change raised while the page is being destroyed then finds no delegate to call.
    m_delegate = nullptr;
}

void DeviceImageBrowserViewCrtl::theme()
{
    m_imageBrowserView->theme();
}

void DeviceImageBrowserViewCrtl::reloadDataWithItems(const QList<ZQMediaNodePtr> &items)
{
    {
        // Still held during the call below, which locks m_mutex again on the same thread and calls
        // the delegate; the mutex must therefore allow repeated locking by its owner.
        std::lock_guard lock(m_mutex);
        m_model->setNodes(items);
        // A reset drops the selection without telling: the nodes' ticks follow what is shown.
        imageBrowserSelectionDidChange();
    }
    m_imageBrowserView->updateEmptyBackgroundImage(
        items.isEmpty() ? UIManager::sliceNamedInIllustration(QStringLiteral("illustration-11_")) : QImage());
}

QList<ZQMediaNodePtr> DeviceImageBrowserViewCrtl::tracks() const
{
    std::lock_guard lock(m_mutex);
    return m_model->nodes();
}

void DeviceImageBrowserViewCrtl::selectRowIndexes(const QList<int> &rows)
{
    QItemSelection selection;
    for (int row : rows) {
        // Rows outside the model are skipped. An empty or wholly invalid list therefore clears the
        // selection.
        if (row >= 0 && row < m_model->rowCount())
            selection.select(m_model->index(row, DeviceMediaTableModel::NameColumn),
                             m_model->index(row, DeviceMediaTableModel::NameColumn));
    }
    // Applied as one selection, so listeners get one change instead of one for each row.
    m_imageBrowserView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void DeviceImageBrowserViewCrtl::deselectAll()
{
    m_imageBrowserView->clearSelection();
}

QList<int> DeviceImageBrowserViewCrtl::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_imageBrowserView->selectionModel()->selectedIndexes())
        rows << index.row();
    // The selection comes in no fixed order, and std::unique drops only neighbouring duplicates,
    // so sorting comes first: 5, 2, 5 becomes 2, 5.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void DeviceImageBrowserViewCrtl::reloadData()
{
    m_model->refreshAll();
}

void DeviceImageBrowserViewCrtl::imageBrowserSelectionDidChange()
{
    QList<int> rows;
    {
        std::lock_guard lock(m_mutex);
        // Rows and nodes are read under one lock, so the rows fit the list they index below.
        rows = selectedRows();
        const QList<ZQMediaNodePtr> nodes = m_model->nodes();
        // All ticks are cleared first, because nodes that left the selection are not listed in
        // rows.
        for (const ZQMediaNodePtr &node : nodes)
            node->setIsSelected(false);
        for (int row : rows)
            nodes.at(row)->setIsSelected(true);
    }
    // This function's own lock is released by now; the delegate gets the sorted rows, or an empty
    // list when nothing is selected.
    if (m_delegate)
        m_delegate->controlSelectionDidChanged(this, rows);
}

void DeviceImageBrowserViewCrtl::shouldPlayMediaItem(const ZQMediaNodePtr &node)
{
    // The delegate works with rows, so the node is looked up again; a null node or one no longer
    // in the model is ignored.
    const int row = node ? m_model->rowOfNode(node.get()) : -1;
    if (m_delegate && row >= 0)
        m_delegate->controlDidClickAtIndex(m_imageBrowserView, row);
}
