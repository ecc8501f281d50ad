#include "ConverteredListView.h"

#include "CMMenu.h"
#include "ConvertDialogs.h"
#include "ConvertedListModel.h"
#include "ConvertedRowDelegate.h"
#include "ConverteredViewCtrl.h"
#include "DownloadNode.h"
#include "DownloadedActionViewCtrl.h"
#include "DownloadedItem.h"
#include "DownloadedItemViewCtrl.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

using MenuAction = ConverteredViewCtrl::MenuAction;

const struct
{
    const char *title;
    MenuAction action;
} kMenuRules[] = {
    {"Play", MenuAction::Play},
    {"Rename", MenuAction::Rename},
    {"Delete", MenuAction::Delete},
    {"Delete All", MenuAction::DeleteAll},
    {"Clear Invalid Files", MenuAction::CollateFiles},
    {"Show in Finder", MenuAction::ShowInFinder},
};

} // namespace

ConverteredListView::ConverteredListView(ConverteredViewCtrl &list, QWidget *parent)
    : QWidget(parent)
    , list_(list)
{
    setObjectName(QStringLiteral("ConverteredListView"));
    thumbnails_ = new ThumbnailImageCache(QSize(126, 70), this);

    table_ = new ZQCustomTableView(this);
    table_->setAccessibleName(Localizer::string(QStringLiteral("Converted")));
    table_->setHeaderViewHeight(0);
    table_->horizontalHeader()->hide();
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->verticalScrollBar()->setSingleStep(27);
    // Every row is the same height: the view never measures rows, whatever the list's length.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(DownloadedItemViewCtrl::kRowHeight);
    table_->setExtenalDelegate(this);
    table_->setHoverDelegate(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);

    model_ = new ConvertedListModel(list_, this);
    stamp_ = std::make_unique<DownloadedItemViewCtrl>();
    setUpRow(*stamp_);
    // Only ever rendered into the table: never shown, it has no window, so screen readers and the
    // window system never see it (render draws a hidden widget's children all the same).
    rowDelegate_ = new ConvertedRowDelegate(*model_, *stamp_, this);
    table_->setModel(model_);
    table_->setItemDelegate(rowDelegate_);
    table_->horizontalHeader()->setStretchLastSection(true);

    liveRow_ = new DownloadedItemViewCtrl(table_->viewport());
    setUpRow(*liveRow_);
    liveRow_->setDelegate(this);
    liveRow_->hide();
    actionView_ = new DownloadedActionViewCtrl(liveRow_);
    playButton_ = new SkinButton(liveRow_);
    playButton_->setButtonDisplayType(0);
    playButton_->setImageName(QStringLiteral("MainSlice"));
    playButton_->setDrawMode(0);
    playButton_->setNormalSliceName(QStringLiteral("Slice-picture-332_"));
    playButton_->setHoverSliceName(QStringLiteral("Slice-picture-332_"));
    playButton_->setDownSliceName(QStringLiteral("Slice-picture-334_"));
    playButton_->setToolTip(Localizer::string(QStringLiteral("Play")));
    playButton_->setAccessibleName(playButton_->toolTip());
    playButton_->setFocusPolicy(Qt::NoFocus);
    liveRow_->addActionView(actionView_);
    // In this list the strip offers Delete only.
    liveRow_->setFixedActionLayout(DownloadedItemRowLook::ActionLayout::Converter);
    liveRow_->addPlayBtn(playButton_);

    buildMenu();
    table_->setMenu(menu_);

    connect(&list_, &ConverteredViewCtrl::listRefreshed, this, [this] { refreshed(); });
    connect(&list_, &ConverteredViewCtrl::entryChanged, this, [this](const Node &node) { entryChanged(node); });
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
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (liveRow_->isEditingTitle())
            placeLiveRow();
        else
            showActionViewForRow(rowUnderMouse());
    });
    table_->viewport()->installEventFilter(this);

    if (!list_.hasPlayer()) {
        QPointer<ConverteredListView> self(this);
        list_.setPlayer([self](const QString &, const QStringList &) {
            if (self && self->dialogs_)
                self->dialogs_->showMessage(Localizer::string(QStringLiteral("The player is not available yet.")));
        });
    }

    theme();
    themeObserver_ = NotificationCenter::defaultCenter().addObserver(QStringLiteral("kAppThemeDidChange"), nullptr,
                                                                     [this](const Notification &) { theme(); });
    refreshed();
}

ConverteredListView::~ConverteredListView()
{
    // The rows call back into this view: they go first, while everything they reach is still here.
    liveRow_->setDelegate(nullptr);
    delete table_;
    stamp_.reset();
}

void ConverteredListView::setDialogs(ConvertDialogs *dialogs)
{
    dialogs_ = dialogs;
    stamp_->setDialogs(dialogs);
    liveRow_->setDialogs(dialogs);
}

void ConverteredListView::setUpRow(DownloadedItemViewCtrl &row)
{
    row.resize(800, DownloadedItemViewCtrl::kRowHeight);
    row.setFileCheck([this](const QString &path) { return fileExists(path); });
    row.setThumbnailSource([this](const QString &path) { return thumbnails_->image(path); });
    row.setRevealer([this](const QString &path) { list_.reveal(path); });
    row.setDisplayType(2);
}

bool ConverteredListView::fileExists(const QString &path)
{
    const auto found = fileExists_.constFind(path);
    if (found != fileExists_.cend())
        return *found;
    const bool exists = QFileInfo::exists(path);
    fileExists_.insert(path, exists);
    return exists;
}

void ConverteredListView::setSearchFeild(QLineEdit *field)
{
    if (searchField_)
        disconnect(searchField_, nullptr, this, nullptr);
    searchField_ = field;
    if (!field)
        return;
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(Localizer::string(QStringLiteral("Search")));
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { list_.setSearchText(text); });
}

void ConverteredListView::setStateInfoLable(QLabel *label)
{
    stateLabel_ = label;
    if (label)
        label->setText(list_.stateInfo());
}

void ConverteredListView::addMenuAction(const QString &englishTitle, void (ConverteredListView::*slot)())
{
    QAction *action = menu_->addAction(Localizer::string(englishTitle));
    connect(action, &QAction::triggered, this, slot);
    actions_.insert(englishTitle, action);
}

void ConverteredListView::buildMenu()
{
    menu_ = new QMenu(this);
    addMenuAction(QStringLiteral("Play"), &ConverteredListView::play);
    addMenuAction(QStringLiteral("Rename"), &ConverteredListView::renameTitle);
    menu_->addSeparator();
    addMenuAction(QStringLiteral("Delete"), &ConverteredListView::deleteSelected);
    addMenuAction(QStringLiteral("Delete All"), &ConverteredListView::deleteAll);
    addMenuAction(QStringLiteral("Clear Invalid Files"), &ConverteredListView::collate);
    menu_->addSeparator();
    addMenuAction(QStringLiteral("Show in Finder"), &ConverteredListView::locate);
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        // Styled when it first opens after a theme change: a style sheet costs a good part of a
        // second the first time, which opening the list should not wait for.
        if (menuNeedsTheme_) {
            menuNeedsTheme_ = false;
            menu_->setStyleSheet(CMMenu::themeStyleSheet(13));
        }
        validateMenu();
    });
}

QAction *ConverteredListView::menuAction(const QString &englishTitle) const
{
    return actions_.value(englishTitle);
}

void ConverteredListView::validateMenu()
{
    syncSelection();
    for (const auto &rule : kMenuRules) {
        if (QAction *action = actions_.value(QString::fromLatin1(rule.title)))
            action->setEnabled(list_.validateMenuItem(rule.action));
    }
}

void ConverteredListView::theme()
{
    table_->setBackgroundColor(ThemeColor::tableViewcommon_Color().resolvedThemeColor());
    updateEmptyLook(true);
    menuNeedsTheme_ = true;
    table_->viewport()->update();
}

// The illustration shows while the whole list (not just the search result) is empty. Its picture is
// only fetched then: the skin decodes a sheet on its first use.
void ConverteredListView::updateEmptyLook(bool themeChanged)
{
    // While the file is still being read the list is not known to be empty.
    const bool empty = list_.mediaItemArray().isEmpty() && !list_.isLoadingFinishItems();
    if (empty && (themeChanged || table_->emptyRowImage().isNull()))
        table_->setEmptyRowImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-11_")));
    else if (!empty && !table_->emptyRowImage().isNull())
        table_->setEmptyRowImage(QImage());
}

void ConverteredListView::syncSelection()
{
    list_.setSelectedRows(table_->selectedRowList());
}

void ConverteredListView::refreshed()
{
    const Node editing = liveRow_->isEditingTitle() ? liveRow_->downloadNode() : nullptr;
    const QList<int> selected = list_.selectedRows();
    fileExists_.clear();
    model_->reload();
    // The table's selection went with the reset: it shows again what the list has selected.
    if (!selected.isEmpty()) {
        QItemSelection selection;
        for (const int row : selected)
            selection.select(model_->index(row, 0), model_->index(row, 0));
        const QSignalBlocker blocker(table_->selectionModel());
        table_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    updateEmptyLook(false);
    table_->setPlayIndex(list_.playingIndex());
    if (stateLabel_)
        stateLabel_->setText(list_.stateInfo());
    const qsizetype editingRow = editing ? list_.displayItemArray().indexOf(editing) : -1;
    if (editingRow >= 0) {
        liveRowIndex_ = int(editingRow);
        placeLiveRow();
    } else {
        liveRowIndex_ = -1;
        showActionViewForRow(rowUnderMouse());
    }
    table_->viewport()->update();
}

void ConverteredListView::entryChanged(const Node &node)
{
    if (const auto record = ConverteredViewCtrl::recordOf(node))
        fileExists_.remove(record->filePath());
    model_->entryChanged(node);
    if (liveRow_->downloadNode() == node)
        liveRow_->displayViewCtroller();
}

int ConverteredListView::rowUnderMouse() const
{
    const QWidget *viewport = table_->viewport();
    if (!viewport->isVisible())
        return -1;
    const QPoint at = viewport->mapFromGlobal(QCursor::pos());
    return viewport->rect().contains(at) ? table_->rowAt(at.y()) : -1;
}

void ConverteredListView::showActionViewForRow(int row)
{
    if (liveRow_->isEditingTitle())
        return;
    liveRowIndex_ = row >= 0 && row < model_->rowCount() ? row : -1;
    placeLiveRow();
}

void ConverteredListView::placeLiveRow()
{
    const int row = liveRowIndex_;
    const Node node = model_->nodeAt(row);
    if (!node) {
        liveRowIndex_ = -1;
        rowDelegate_->setCoveredRow(-1);
        liveRow_->hide();
        table_->viewport()->update();
        return;
    }
    // The row under the mouse looks at the disk again: a file removed meanwhile shows as missing.
    if (const auto record = ConverteredViewCtrl::recordOf(node))
        fileExists_.remove(record->filePath());
    const int previous = rowDelegate_->coveredRow();
    rowDelegate_->setCoveredRow(row);
    liveRow_->setGeometry(0, table_->rowViewportPosition(row), table_->viewport()->width(), table_->rowHeight(row));
    if (liveRow_->downloadNode() != node)
        liveRow_->setDownloadNode(node);
    else
        liveRow_->displayViewCtroller();
    liveRow_->setHighlighted(table_->selectionModel()->isRowSelected(row));
    liveRow_->show();
    liveRow_->raise();
    if (previous != row)
        table_->viewport()->update();
}

void ConverteredListView::tableViewMouseEnterAtRow(ZQCustomTableView *, int row)
{
    showActionViewForRow(row);
}

void ConverteredListView::tableViewMouseExist(ZQCustomTableView *)
{
    showActionViewForRow(-1);
}

void ConverteredListView::tableViewWillDeleteRowsAtIndexes(ZQCustomTableView *, const QList<int> &rows)
{
    list_.setSelectedRows(rows);
    list_.deleteItem();
}

bool ConverteredListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == table_->viewport() && event->type() == QEvent::Resize)
        placeLiveRow();
    return QWidget::eventFilter(watched, event);
}

void ConverteredListView::showEvent(QShowEvent *event)
{
    // Files may have come or gone while the list was away.
    fileExists_.clear();
    QWidget::showEvent(event);
}

void ConverteredListView::play()
{
    syncSelection();
    list_.playVideo();
    table_->setPlayIndex(list_.playingIndex());
}

void ConverteredListView::renameTitle()
{
    syncSelection();
    const Node node = list_.renameTitle();
    const qsizetype row = node ? list_.displayItemArray().indexOf(node) : -1;
    if (row < 0)
        return;
    table_->scrollTo(model_->index(int(row), 0));
    liveRowIndex_ = int(row);
    placeLiveRow();
    liveRow_->beginTitleEditing();
}

void ConverteredListView::deleteSelected()
{
    syncSelection();
    list_.deleteItem();
}

void ConverteredListView::deleteAll()
{
    list_.deleteAll();
}

void ConverteredListView::collate()
{
    list_.collateFile();
}

void ConverteredListView::locate()
{
    syncSelection();
    list_.locateFile();
}

void ConverteredListView::playWillStart(DownloadedItemViewCtrl &, const Node &node)
{
    list_.playWillStart(node);
    table_->setPlayIndex(list_.playingIndex());
}

void ConverteredListView::downloadedItemWillDelete(DownloadedItemViewCtrl &, const Node &node)
{
    list_.downloadedItemWillDelete(node);
}

void ConverteredListView::downloadedItemAddToTransfer(DownloadedItemViewCtrl &row, const Node &node)
{
    list_.downloadedItemAddToTransfer(node, QRectF(row.getAminStartFrame()));
}

void ConverteredListView::changeDidEnd(DownloadedItemViewCtrl &, const Node &node, const QString &text)
{
    list_.changeDidEnd(node, text);
}
