/*
 * Shows a list's nodes as table rows while using two row widgets: a hidden stamp that the delegate
 * renders once per row on screen, and a live row laid over the row under the mouse. Hover,
 * scrolling, resizing and refreshes lead to placeLiveRow(), which moves the live row and tells the
 * delegate which row to leave out. Selection goes from the table to the list in syncSelection()
 * and back in refreshed(). Set-up has two steps, because the second calls virtual methods that a
 * subclass implements.
 */
#include "FinishedListView.h"

#include "CMMenu.h"
#include "ConvertDialogs.h"
#include "DownloadNode.h"
#include "DownloadedActionViewCtrl.h"
#include "DownloadedItem.h"
#include "DownloadedItemRowLook.h"
#include "DownloadedItemViewCtrl.h"
#include "FinishedListAccessibility.h"
#include "FinishedListModel.h"
#include "FinishedRowDelegate.h"
#include "Localizer.h"
#include "NotificationCenter.h"
#include "SkinButton.h"
#include "ThemeColor.h"
#include "ThumbnailImageCache.h"
#include "UIManager.h"
#include "ZQCustomTableView.h"

#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

// Builds the widgets only. The model and the row delegate do not exist until finishSetUp(), so
// nothing here may place the live row or refresh.
FinishedListView::FinishedListView(int displayType, const QString &accessibleName, QWidget *parent)
    : QWidget(parent)
    , displayType_(displayType)
{
    FinishedListAccessibility::install();
    thumbnails_ = new ThumbnailImageCache(QSize(126, 70), this);

    table_ = new ZQCustomTableView(this);
    table_->setAccessibleName(accessibleName);
    table_->setHeaderViewHeight(0);
    table_->horizontalHeader()->hide();
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->verticalScrollBar()->setSingleStep(27);
    // Rows are never measured, whatever the list's length: their heights are set from the list.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(DownloadedItemViewCtrl::kRowHeight);
    table_->setExtenalDelegate(this);
    table_->setHoverDelegate(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);

    stamp_ = std::make_unique<DownloadedItemViewCtrl>();
    setUpRow(*stamp_);
    // As a child of the viewport the live row shares the coordinates of rowViewportPosition(), is
    // clipped with the rows and is deleted with the table.
    liveRow_ = new DownloadedItemViewCtrl(table_->viewport());
    setUpRow(*liveRow_);
    liveRow_->setDelegate(this);
    liveRow_->hide();
    actionView_ = new DownloadedActionViewCtrl(liveRow_);
    playButton_ = SkinButton::iconButton(liveRow_, Localizer::string(QStringLiteral("Play")));
    playButton_->setNormalSliceName(QStringLiteral("Slice-picture-332_"));
    playButton_->setHoverSliceName(QStringLiteral("Slice-picture-332_"));
    playButton_->setDownSliceName(QStringLiteral("Slice-picture-334_"));
    liveRow_->addActionView(actionView_);
    liveRow_->addPlayBtn(playButton_);

    menu_ = new QMenu(this);
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        // Styled when it first opens after a theme change: a style sheet costs a good part of a
        // second the first time, which opening the list should not wait for.
        if (menuNeedsTheme_) {
            menuNeedsTheme_ = false;
            menu_->setStyleSheet(CMMenu::themeStyleSheet(13));
        }
        validateMenu();
    });
    table_->setMenu(menu_);
}

// Must run from the subclass's constructor: refreshed() and the model reach pure virtual methods,
// which cannot be called while the base is still being constructed.
void FinishedListView::finishSetUp()
{
    // The written return type matters: without it the lambda would return a copy of the list
    // instead of a reference to it.
    model_ = new FinishedListModel([this]() -> const QList<Node> & { return shownNodes(); }, this);
    model_->setStatusText([this](const DownloadedItem &record) {
        return DownloadedItemRowLook::of(record, displayType_, fileExists(record.filePath()), false).accessibleStatus();
    });
    // Only ever rendered into the table: never shown, it has no window, so screen readers and the
    // window system never see it (render draws a hidden widget's children all the same).
    rowDelegate_ = new FinishedRowDelegate(*model_, *stamp_, this);
    rowDelegate_->setRecordRect([this](int row, const QRect &rect) { return recordRectInRow(row, rect); });
    table_->setModel(model_);
    table_->setItemDelegate(rowDelegate_);
    table_->horizontalHeader()->setStretchLastSection(true);

    // The delegate does not draw the live row, so a change of selection has to be passed on to it
    // here.
    connect(table_, &ZQCustomTableView::selectionDidChange, this, [this] {
        syncSelection();
        if (liveRowIndex_ >= 0)
            liveRow_->setHighlighted(table_->selectionModel()->isRowSelected(liveRowIndex_));
    });
    connect(thumbnails_, &ThumbnailImageCache::imageReady, this, [this](const QString &) {
        if (liveRow_->isVisible())
            liveRow_->displayViewCtroller();
        table_->viewport()->update();
    });
    // Scrolling moves rows under a still mouse. A row being renamed travels with its node;
    // otherwise the live row jumps to whichever row is now under the cursor.
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (liveRow_->isEditingTitle())
            placeLiveRow();
        else
            showActionViewForRow(rowUnderMouse());
    });
    table_->viewport()->installEventFilter(this);

    theme();
    themeObserver_ = NotificationCenter::defaultCenter().addObserver(QStringLiteral("kAppThemeDidChange"), nullptr,
                                                                     [this](const Notification &) { theme(); });
    refreshed();
}

FinishedListView::~FinishedListView()
{
    // The rows call back into this view: they go first, while everything they reach is still here.
    liveRow_->setDelegate(nullptr);
    // The table's viewport reports its own end to the filter while the table is half destroyed.
    table_->viewport()->removeEventFilter(this);
    // Deletes the live row too. Left to QWidget's destructor, the table would outlive members such
    // as fileExists_ that the rows' callbacks use.
    delete table_;
    // Follows the table, whose delegate draws with the stamp. It is explicit because members go in
    // reverse order of declaration: fileExists_, which the stamp's file check uses, would
    // otherwise go first.
    stamp_.reset();
}

void FinishedListView::setDialogs(ConvertDialogs *dialogs)
{
    dialogs_ = dialogs;
    stamp_->setDialogs(dialogs);
    liveRow_->setDialogs(dialogs);
}

// Gives the stamp and the live row the same sources and display type, so a row looks alike
// whichever of them shows it.
void FinishedListView::setUpRow(DownloadedItemViewCtrl &row)
{
    // A starting size only: the delegate resizes the stamp to the rectangle it paints, and
    // placeLiveRow() sets the live row's geometry.
    row.resize(800, DownloadedItemViewCtrl::kRowHeight);
    row.setFileCheck([this](const QString &path) { return fileExists(path); });
    row.setThumbnailSource([this](const QString &path) { return thumbnails_->image(path); });
    row.setRevealer([this](const QString &path) { revealPath(path); });
    row.setDisplayType(displayType_);
}

// Remembers each answer so that repainting does not go to the disk. An answer holds until
// refreshed() or showEvent() clears them all, or entryChanged() or placeLiveRow() drops that one
// path.
bool FinishedListView::fileExists(const QString &path)
{
    const auto found = fileExists_.constFind(path);
    // Tests the iterator, not the value, since a remembered "false" is an answer as well.
    if (found != fileExists_.cend())
        return *found;
    const bool exists = QFileInfo::exists(path);
    fileExists_.insert(path, exists);
    return exists;
}

// Null only unbinds the old field. Text already in a new field is not applied until it next
// changes.
void FinishedListView::setSearchFeild(QLineEdit *field)
{
    if (searchField_)
        disconnect(searchField_, nullptr, this, nullptr);
    searchField_ = field;
    if (!field)
        return;
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(Localizer::string(QStringLiteral("Search")));
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { setListSearchText(text); });
}

// The English title is the key for menuAction() whatever the display language, so it must be
// unique within the menu: a repeat would replace the earlier action in the lookup. The slot must
// not be empty, as calling an empty std::function throws.
QAction *FinishedListView::addMenuAction(const QString &englishTitle, std::function<void()> slot)
{
    QAction *action = menu_->addAction(Localizer::string(englishTitle));
    connect(action, &QAction::triggered, this, [slot = std::move(slot)] { slot(); });
    actions_.insert(englishTitle, action);
    return action;
}

QAction *FinishedListView::menuAction(const QString &englishTitle) const
{
    return actions_.value(englishTitle);
}

int FinishedListView::rowHeightFor(int) const
{
    return DownloadedItemViewCtrl::kRowHeight;
}

// A subclass with taller rows returns the part that holds the record. Stamp and live row both take
// their place from here, so they line up.
QRect FinishedListView::recordRectInRow(int, const QRect &rowRect) const
{
    return rowRect;
}

void FinishedListView::theme()
{
    table_->setBackgroundColor(ThemeColor::tableViewcommon_Color().resolvedThemeColor());
    updateEmptyLook(true);
    menuNeedsTheme_ = true;
    table_->viewport()->update();
}

// The illustration's picture is only fetched while it shows: the skin decodes a sheet on its first use.
void FinishedListView::updateEmptyLook(bool themeChanged)
{
    const bool empty = isListEmpty();
    // While the list is empty, a picture already set is fetched again only for a theme change.
    if (empty && (themeChanged || table_->emptyRowImage().isNull()))
        table_->setEmptyRowImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-11_")));
    else if (!empty && !table_->emptyRowImage().isNull())
        table_->setEmptyRowImage(QImage());
}

void FinishedListView::syncSelection()
{
    setListSelection(table_->selectedRowList());
}

// Reloads the table from the list and puts back what the reset loses: special heights, the
// selection and the live row's place. What must survive is read before the reload.
void FinishedListView::refreshed()
{
    const Node editing = liveRow_->isEditingTitle() ? liveRow_->downloadNode() : nullptr;
    // Taken before the reload, so a selection change reported during the reset cannot alter the
    // rows to restore.
    const QList<int> selected = listSelection();
    fileExists_.clear();
    model_->reload();
    for (int row = 0; row < model_->rowCount(); ++row) {
        const int height = rowHeightFor(row);
        // Only rows that differ from the default section size need a height of their own.
        if (height != DownloadedItemViewCtrl::kRowHeight)
            table_->setRowHeight(row, height);
    }
    // The table's selection went with the reset: it shows again what the list has selected.
    if (!selected.isEmpty()) {
        QItemSelection selection;
        for (const int row : selected)
            selection.select(model_->index(row, 0), model_->index(row, 0));
        // Keeps the restored rows from being sent back to the list as a new choice. The view
        // misses the signal too, so the update() at the end does the repainting.
        const QSignalBlocker blocker(table_->selectionModel());
        table_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    updateEmptyLook(false);
    table_->setPlayIndex(listPlayingIndex());
    afterRefresh();
    // The renamed node may have moved: if it was at row 2 and one node was added above it, it is
    // found at row 3 and the live row follows.
    const qsizetype editingRow = editing ? shownNodes().indexOf(editing) : -1;
    if (editingRow >= 0) {
        liveRowIndex_ = int(editingRow);
        placeLiveRow();
    } else {
        liveRowIndex_ = -1;
        showActionViewForRow(rowUnderMouse());
    }
    table_->viewport()->update();
}

// The remembered file answer and any failed picture are dropped first, because the redraws that
// follow ask for them again.
void FinishedListView::entryChanged(const Node &node)
{
    if (const auto record = node ? node->downloadItem() : nullptr) {
        fileExists_.remove(record->filePath());
        thumbnails_->retryUnreadable(record->thumbnailPath());
    }
    model_->entryChanged(node);
    if (liveRow_->downloadNode() == node)
        liveRow_->displayViewCtroller();
}

// Asks for the cursor's present position, as scrolling and refreshing bring no mouse event. Gives
// -1 when the viewport is hidden, the cursor is outside it or no row lies at that height.
int FinishedListView::rowUnderMouse() const
{
    const QWidget *viewport = table_->viewport();
    if (!viewport->isVisible())
        return -1;
    const QPoint at = viewport->mapFromGlobal(QCursor::pos());
    return viewport->rect().contains(at) ? table_->rowAt(at.y()) : -1;
}

// Does nothing during a rename, so hovering cannot pull the editor off its row. A row out of range
// counts as none: with five rows, 5 becomes -1.
void FinishedListView::showActionViewForRow(int row)
{
    if (liveRow_->isEditingTitle())
        return;
    liveRowIndex_ = row >= 0 && row < model_->rowCount() ? row : -1;
    placeLiveRow();
}

// Brings the live row in line with liveRowIndex_, which callers set beforehand. It can be repeated
// freely for the same row, as scrolling during a rename does.
void FinishedListView::placeLiveRow()
{
    const int row = liveRowIndex_;
    const Node node = model_->nodeAt(row);
    if (!node) {
        liveRowIndex_ = -1;
        // Hands the row back to the delegate; the update() below makes it draw there again.
        rowDelegate_->setCoveredRow(-1);
        liveRow_->hide();
        table_->viewport()->update();
        return;
    }
    // The row under the mouse looks at the disk again: a file removed meanwhile shows as missing.
    if (const auto record = node->downloadItem())
        fileExists_.remove(record->filePath());
    const int previous = rowDelegate_->coveredRow();
    rowDelegate_->setCoveredRow(row);
    // In viewport coordinates, so the top may be negative: with rows 100 high and 250 scrolled
    // away, row 2 starts at -50.
    const QRect rowRect(0, table_->rowViewportPosition(row), table_->viewport()->width(), table_->rowHeight(row));
    liveRow_->setGeometry(recordRectInRow(row, rowRect));
    if (liveRow_->downloadNode() != node)
        liveRow_->setDownloadNode(node);
    else
        liveRow_->displayViewCtroller();
    liveRow_->setHighlighted(table_->selectionModel()->isRowSelected(row));
    liveRow_->show();
    liveRow_->raise();
    // When the live row goes from row 3 to row 4, row 3 was last painted without its record and
    // needs the stamp again.
    if (previous != row)
        table_->viewport()->update();
}

void FinishedListView::beginRenaming(const Node &node)
{
    const qsizetype row = node ? shownNodes().indexOf(node) : -1;
    if (row < 0)
        return;
    // Scrolling can run the scroll bar's handler, which points liveRowIndex_ at the row under the
    // mouse. The index is therefore set afterwards, and the row placed before editing starts so
    // that it holds the right node.
    table_->scrollTo(model_->index(int(row), 0));
    liveRowIndex_ = int(row);
    placeLiveRow();
    liveRow_->beginTitleEditing();
}

void FinishedListView::tableViewMouseEnterAtRow(ZQCustomTableView *, int row)
{
    showActionViewForRow(row);
}

void FinishedListView::tableViewMouseExist(ZQCustomTableView *)
{
    // Hides the live row, unless a title is being edited.
    showActionViewForRow(-1);
}

bool FinishedListView::eventFilter(QObject *watched, QEvent *event)
{
    // The live row is in no layout, so it must be fitted to the viewport's new width by hand.
    if (watched == table_->viewport() && event->type() == QEvent::Resize)
        placeLiveRow();
    return QWidget::eventFilter(watched, event);
}

void FinishedListView::showEvent(QShowEvent *event)
{
    // Files may have come or gone while the list was away.
    fileExists_.clear();
    QWidget::showEvent(event);
}
