/*
 * Shows media nodes in a table, keeps their selection flags equal to the table's selection and
 * fetches missing thumbnails in the background. A new list enters through reloadDataWithItems,
 * which resets the model, brings the ticks in line and starts a thumbnail pass. The pass works on
 * a queue thread with its own copies of the list and the fetcher, and returns to the main thread
 * to redraw. The table's selection leads: clicks, the header box and sorting change it, and
 * selectionChanged carries it to the nodes, the box and the delegate. Hiding the widget stops the
 * pass, and showing it starts another.
 */
#include "DeviceMediaTableViewCtrl.h"

#include "AtomicFile.h"
#include "DeviceMediaPreviewDelegate.h"
#include "DeviceMediaTableModel.h"
#include "DeviceMediaThumbnails.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MainThread.h"
#include "NSImageExtend.h"
#include "OwnImage.h"
#include "ThemeColor.h"
#include "UIManager.h"

#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderHeight = 26;
// Leaves 5 pixels above and below the 70-pixel picture.
constexpr int kRowHeight = 80;
constexpr int kPlayButtonSide = 42;
constexpr int kReloadEvery = 5;
const QSize kSquareThumbnailSize {110, 110};

// Passes over device thumbnails run one at a time: two lists may share nodes and their files.
std::mutex &thumbnailPassMutex()
{
    // One mutex for the whole process, made on first use, so passes of different controllers also
    // wait for each other.
    static std::mutex mutex;
    return mutex;
}

bool writeThumbnailFile(const QImage &image, const QString &path)
{
    return writeImageAtomically(path, image, "JPG");
}

} // namespace

DeviceMediaTableViewCtrl::DeviceMediaTableViewCtrl(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceMediaTableViewCtrl"));
    // Pictures come from the device itself (a frame of each file) unless a caller says otherwise.
    m_fetcher = [](const ZQMediaNode &node, const QString &artworkPath, const Stopped &stopped) {
        // The lambda captures nothing of the widget, because a pass calls a copy of it on another
        // thread and may outlast the widget.
        return DeviceMediaThumbnails::fetch(node, artworkPath, QSize(200, 200), stopped);
    };
    m_model = new DeviceMediaTableModel(this);
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    m_table->setAccessibleName(Localizer::string(QStringLiteral("Videos")));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->setIconSize(QSize(70, 70));
    QHeaderView *header = m_table->horizontalHeader();
    header->setFixedHeight(kHeaderHeight);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Column -1 marks no column, so the rows first appear in the order they were given. This is
    // set before the signal below is connected and therefore starts no sort.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSectionResizeMode(DeviceMediaTableModel::NameColumn, QHeaderView::Stretch);
    m_table->setColumnWidth(DeviceMediaTableModel::StateColumn, 34);
    m_table->setColumnWidth(DeviceMediaTableModel::ImageColumn, 90);
    m_table->setColumnWidth(DeviceMediaTableModel::TimeColumn, 80);
    m_table->setColumnWidth(DeviceMediaTableModel::SizeColumn, 90);
    m_table->setColumnWidth(DeviceMediaTableModel::DateColumn, 120);
    // A click on a heading moves the sort indicator, and that change starts the sort. The view's
    // own sorting stays off because sortByColumn has to carry the selection across the model
    // reset.
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, this,
                     [this](int column, Qt::SortOrder order) { sortByColumn(column, order); });
    QObject::connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { selectionChanged(); });
    QObject::connect(m_table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_delegate && m_model->nodeAt(index.row()))
            m_delegate->controlDidClickAtIndex(this, index.row());
    });

    // A child of the header, placed by hand over the tick column's heading, which has no text of
    // its own.
    m_selectAll = new MGCheckButton(header);
    m_selectAll->setCheckBoxStyle(0);
    m_selectAll->setAccessibleName(Localizer::string(QStringLiteral("Select All")));
    QObject::connect(m_selectAll, &QAbstractButton::clicked, this, [this] { selectAll(m_selectAll->state()); });

    m_empty = new QLabel(m_table->viewport());
    m_empty->setPixmap(QPixmap::fromImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-11_"))));
    m_empty->setAccessibleName(Localizer::string(QStringLiteral("No videos")));
    m_empty->adjustSize();

    // A child of this widget and not of the viewport, so its position has to be mapped, and moving
    // the pointer onto it sends the viewport a Leave event.
    m_playButton = new QToolButton(this);
    m_playButton->setAutoRaise(true);
    m_playButton->setFixedSize(kPlayButtonSide, kPlayButtonSide);
    m_playButton->setIcon(QIcon(QPixmap::fromImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-332_")))));
    m_playButton->setIconSize(QSize(kPlayButtonSide - 8, kPlayButtonSide - 8));
    m_playButton->setAccessibleName(Localizer::string(QStringLiteral("Play")));
    m_playButton->hide();
    QObject::connect(m_playButton, &QToolButton::clicked, this, [this] { clickPlayButton(); });

    // Without tracking, move events would come only while a mouse button is held, and the play
    // button would not follow the pointer. The filter sits on the viewport because that is where
    // the table's mouse events arrive.
    m_table->viewport()->setMouseTracking(true);
    m_table->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    theme();
    // Puts the widget into its empty state, with the placeholder picture shown; an empty list
    // starts no pass.
    reloadDataWithItems({});
}

DeviceMediaTableViewCtrl::~DeviceMediaTableViewCtrl()
{
    // Dropped first, so that nothing set off during destruction calls the delegate.
    m_delegate = nullptr;
    stopThumbnailPass();
}

// The colours are resolved to fixed values here, so this has to run again for a changed theme to
// show.
void DeviceMediaTableViewCtrl::theme()
{
    QPalette palette = m_table->palette();
    palette.setColor(QPalette::Base, ThemeColor::backgroundColor().resolvedThemeColor());
    palette.setColor(QPalette::Text, ThemeColor::commonTextColor().resolvedThemeColor());
    m_table->setPalette(palette);
    m_table->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; } QHeaderView::section { background: %2; "
                                          "color: %3; border: none; }")
                               .arg(ThemeColor::mediaInfoboxLineColor().resolvedThemeColor().name(),
                                    ThemeColor::windowBackgroundColor().resolvedThemeColor().name(),
                                    ThemeColor::commonTextColor().resolvedThemeColor().name()));
}

void DeviceMediaTableViewCtrl::reloadDataWithItems(const QList<ZQMediaNodePtr> &items)
{
    {
        std::lock_guard lock(m_mutex);
        // The same nodes in the same order change nothing, which spares the selection and a
        // running pass. m_loaded lets the first call through, when an empty list would otherwise
        // equal the model's empty one.
        if (m_loaded && items == m_model->nodes())
            return;
        m_loaded = true;
        m_model->setNodes(items);
    }
    m_empty->setVisible(items.isEmpty());
    m_empty->move((m_table->viewport()->width() - m_empty->width()) / 2,
                  (m_table->viewport()->height() - m_empty->height()) / 2);
    m_playButton->hide();
    // With no row in focus, a play click finds no node until the pointer has moved over a row
    // again.
    m_focusRow = -1;
    // A reset drops the selection without telling: the nodes' ticks follow what is shown.
    selectionChanged();
    // Must stay outside the locked block above, since starting a pass takes m_mutex again through
    // mediaTracks.
    startThumbnailPass();
}

QList<ZQMediaNodePtr> DeviceMediaTableViewCtrl::mediaTracks() const
{
    std::lock_guard lock(m_mutex);
    return m_model->nodes();
}

void DeviceMediaTableViewCtrl::selectAll(int boxState)
{
    // State -1 asks for neither all nor none, so the selection stays as it is.
    if (boxState == -1)
        return;
    if (boxState == 1)
        m_table->selectAll();
    else
        deselectAll();
}

void DeviceMediaTableViewCtrl::selectRowIndexes(const QList<int> &rows)
{
    // Rows outside the table are skipped. The ranges are gathered first and applied in one step
    // that replaces the old selection, so an empty list clears it.
    QItemSelection selection;
    for (int row : rows) {
        if (row >= 0 && row < m_model->rowCount())
            selection.select(m_model->index(row, 0), m_model->index(row, DeviceMediaTableModel::ColumnCount - 1));
    }
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void DeviceMediaTableViewCtrl::deselectAll()
{
    m_table->clearSelection();
    // Clearing an already empty selection sends no signal, so the nodes and the delegate are
    // brought up to date explicitly.
    selectionChanged();
}

QList<int> DeviceMediaTableViewCtrl::selectedRows() const
{
    QList<int> rows;
    // The selection model counts a row only when all its columns are selected, and it promises no
    // order; the delegate expects ascending rows.
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int DeviceMediaTableViewCtrl::selectAllState() const
{
    return m_selectAll->state();
}

void DeviceMediaTableViewCtrl::reloadTable()
{
    m_model->refreshAll();
}

// Copies the table's selection into every node's flag, then to the header box and the delegate. It
// can run twice for one change, by signal and by direct call; the second run sets the same values
// again.
void DeviceMediaTableViewCtrl::selectionChanged()
{
    const QList<int> rows = selectedRows();
    const QList<ZQMediaNodePtr> nodes = m_model->nodes();
    for (int row = 0; row < nodes.size(); ++row)
        nodes.at(row)->setIsSelected(rows.contains(row));
    // The empty case comes first: in a list without nodes, 0 selected of 0 would otherwise count
    // as all selected.
    if (rows.isEmpty())
        m_selectAll->setState(0);
    else if (rows.size() == nodes.size())
        m_selectAll->setState(1);
    // The ticks are drawn from the nodes' flags, and the model does not notice when those change.
    m_model->refreshAll();
    if (m_delegate)
        m_delegate->controlSelectionDidChanged(this, rows);
}

void DeviceMediaTableViewCtrl::sortByColumn(int column, Qt::SortOrder order)
{
    // Column -1 means that no column is marked, so there is nothing to sort by.
    if (column < 0)
        return;
    // Row numbers lose their meaning in the sort, so the nodes themselves are remembered. With
    // sizes 30, 10, 20 and row 0 selected, an ascending sort moves that node to row 2, and row 2
    // is selected afterwards.
    QList<ZQMediaNodePtr> selected;
    for (int row : selectedRows())
        selected << m_model->nodeAt(row);
    {
        std::lock_guard lock(m_mutex);
        m_model->sortBy(column, order);
    }
    QList<int> rows;
    for (const ZQMediaNodePtr &node : selected)
        rows << m_model->rowOfNode(node.get());
    std::sort(rows.begin(), rows.end());
    selectRowIndexes(rows);
    // When nothing was selected, the call above changes nothing and sends no signal; this one
    // still reports the state after the reset.
    selectionChanged();
    if (!rows.isEmpty())
        m_table->scrollTo(m_model->index(rows.first(), 0));
}

bool DeviceMediaTableViewCtrl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_table->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        updatePlayButton(static_cast<QMouseEvent *>(event)->position().toPoint());
        break;
    case QEvent::Leave:
        // Moving onto the play button leaves the table but keeps the button.
        if (!m_playButton->geometry().contains(mapFromGlobal(QCursor::pos())))
            m_playButton->hide();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A click on a tick turns that row's selection over and leaves the others.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_table->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid()
            && index.column() == DeviceMediaTableModel::StateColumn) {
            // The change reaches the nodes through the selectionChanged signal. Returning true
            // keeps the event from the table, whose own handling would replace the other selected
            // rows or, on a double click, open the preview. Both presses of a double click toggle,
            // so together they restore the row.
            m_table->selectionModel()->select(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
            return true;
        }
        break;
    }
    case QEvent::Resize:
        m_empty->move((m_table->viewport()->width() - m_empty->width()) / 2,
                      (m_table->viewport()->height() - m_empty->height()) / 2);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void DeviceMediaTableViewCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSelectAllBox();
}

// Centres the box in the tick column's heading: a box 16 wide and high in a section of 34 by 26
// gets an offset of 9 and 5.
void DeviceMediaTableViewCtrl::placeSelectAllBox()
{
    QHeaderView *header = m_table->horizontalHeader();
    const int x = header->sectionViewportPosition(DeviceMediaTableModel::StateColumn);
    const QSize size = m_selectAll->sizeHint();
    m_selectAll->setGeometry(x + (header->sectionSize(DeviceMediaTableModel::StateColumn) - size.width()) / 2,
                             (header->height() - size.height()) / 2, size.width(), size.height());
}

void DeviceMediaTableViewCtrl::updatePlayButton(const QPoint &viewportPos)
{
    const int row = m_table->rowAt(viewportPos.y());
    if (row < 0)
        return; // outside every row the button stays as it is
    // Remembered for every row the pointer crosses, even away from the picture, and read by
    // clickPlayButton.
    m_focusRow = row;
    const QRect cell = m_table->visualRect(m_model->index(row, DeviceMediaTableModel::ImageColumn));
    if (!cell.contains(viewportPos)) {
        m_playButton->hide();
        return;
    }
    // The cell is in viewport coordinates and the button in this widget's, which also include the
    // header. In a cell of 90 by 80 the button lands 24 pixels in and 19 down.
    const QPoint origin = m_table->viewport()->mapTo(this, cell.topLeft());
    m_playButton->move(origin.x() + (cell.width() - kPlayButtonSide) / 2,
                       origin.y() + (cell.height() - kPlayButtonSide) / 2);
    m_playButton->show();
    m_playButton->raise();
}

void DeviceMediaTableViewCtrl::clickPlayButton()
{
    IM_Logger::info(QStringLiteral("tableViewDidClick:%1").arg(m_focusRow));
    // The row is looked up again, since the list may have become shorter or empty since the
    // pointer moved.
    if (m_delegate && m_model->nodeAt(m_focusRow))
        m_delegate->controlDidClickAtIndex(this, m_focusRow);
}

void DeviceMediaTableViewCtrl::startThumbnailPass()
{
    stopThumbnailPass();
    // Has to follow stopThumbnailPass, which may set it: a replaced pass must not count as one to
    // resume on the next show.
    m_passStopped = false;
    const QList<ZQMediaNodePtr> nodes = mediaTracks();
    if (nodes.isEmpty())
        return;
    std::weak_ptr<int> alive = m_alive;
    QPointer<DeviceMediaTableViewCtrl> self(this);
    const ThumbnailFetcher fetch = m_fetcher;
    // Each pass gets its own flag. Clearing a shared one for the new pass would set a stopped pass
    // going again.
    m_passStop = std::make_shared<std::atomic<bool>>(false);
    const Stopped stopped = [stop = m_passStop] { return stop->load(); };
    GlobalQueue::async([nodes, fetch, alive, self, stopped] {
        loadThumbnails(
            nodes, fetch,
            [alive, self] {
                // The widget may be gone or hidden by the time this runs, so both are checked on
                // the main thread, just before the redraw.
                dispatchOnMainThread([alive, self] {
                    if (alive.lock() && self && self->isVisible())
                        self->reloadTable();
                });
            },
            stopped);
    });
}

// Raises the flag and returns without waiting; the pass ends at its next check. A pass that has
// already finished is marked as stopped too, which costs little: the next one skips nodes that
// have their picture.
void DeviceMediaTableViewCtrl::stopThumbnailPass()
{
    if (m_passStop && !m_passStop->exchange(true))
        m_passStopped = true;
    m_passStop.reset();
}

void DeviceMediaTableViewCtrl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // What a hidden list left without pictures is fetched now; pictures made before are kept.
    if (m_passStopped)
        startThumbnailPass();
}

void DeviceMediaTableViewCtrl::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A closed window reads nothing more from the device.
    stopThumbnailPass();
}

void DeviceMediaTableViewCtrl::loadThumbnails(const QList<ZQMediaNodePtr> &nodes, const ThumbnailFetcher &fetch,
                                              const std::function<void()> &reload, const Stopped &stopped)
{
    // A pass stopped while it waits here ends at the first check in the loop, before it touches a
    // node.
    std::lock_guard lock(thumbnailPassMutex());
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (stopped && stopped())
            return;
        const ZQMediaNodePtr &node = nodes.at(i);
        if (!node || !node->mediaItem())
            return;
        const QString path = node->artworkPath();
        if (node->artworkImage().isNull() && !path.isEmpty()) {
            // True only when the file was missing and has just been fetched. A file that is
            // already there is read but neither fetched nor written again.
            const bool fetched = !QFileInfo(path).isFile() && fetch && fetch(*node, path, stopped);
            // The artwork cache's file: a FIFO or a link to a device in its place would hold this thread
            // (and the window's close that waits for it) for good.
            const QImage picture = OwnImage::readOwnOrChosen(path);
            if (!picture.isNull()) {
                const QImage square = Extend::prepareSquareThumbnail(picture, kSquareThumbnailSize);
                // Kept in the node, so later passes skip it and the model can draw it without
                // reading the file.
                node->setArtworkImage(square);
                // Replaces the freshly fetched picture with the square one, so the next read
                // starts from the small version.
                if (fetched)
                    writeThumbnailFile(square, path);
            }
        }
        // Redraws after the first node, then after every fifth and after the last: 12 nodes give
        // redraws at indexes 0, 5, 10 and 11. Pictures appear as they come without a redraw for
        // each one.
        if (i % kReloadEvery == 0 || i == nodes.size() - 1)
            reload();
    }
}
