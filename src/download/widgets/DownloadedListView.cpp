/*
 * Shows finished downloads as a table and turns menu choices, clicks and row buttons into calls on
 * the list object it refers to. Rows are read from that object's displayNodeArr, and commands that
 * take no rows work on its selection, so the selection is set there before such a command runs.
 * Changes come back through its signals, which refresh the table, redraw one entry or begin a
 * rename. A playlist's header row carries an extra band, painted here over the top of the row,
 * with a spinner driven by a timer that runs only while a shown header is waiting.
 */
#include "DownloadedListView.h"

#include "ColorRef.h"
#include "DownloadNode.h"
#include "DownloadedActionViewCtrl.h"
#include "DownloadedItemRowLook.h"
#include "DownloadedItemViewCtrl.h"
#include "DownloadedViewCtrl.h"
#include "FileOperations.h"
#include "FinishedRowDelegate.h"
#include "Localizer.h"
#include "PlaylistHeaderLook.h"
#include "SkinButton.h"
#include "ThemeColor.h"
#include "ZQCustomTableView.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

using MenuAction = DownloadedViewCtrl::MenuAction;
using SortField = DownloadedViewCtrl::SortField;

// Each title is spelled exactly as in the constructor's addMenuAction calls. validateMenu hands
// this table to enableMenuItems together with the list's own check, so a new menu entry needs a
// row here as well.
const struct
{
    const char *title;
    MenuAction action;
} kLibraryMenuRules[] = {
    {"Show in Finder", MenuAction::ShowInFinder},
    {"Rename", MenuAction::Rename},
    {"Play", MenuAction::Play},
    {"Delete", MenuAction::Delete},
    {"Delete All", MenuAction::DeleteAll},
    {"Clear Invalid Files", MenuAction::CollateFiles},
    {"Expand Playlist", MenuAction::ExpandPlaylist},
    {"Collapse Playlist", MenuAction::CollapsePlaylist},
    {"Copy URL", MenuAction::CopyURL},
    {"Go to Source Page", MenuAction::GoToSourcePage},
    {"Add to Convert List", MenuAction::AddToConvert},
};

// The English title is also the key into sortActions_, so it must be the same text wherever an
// action is looked up.
const struct
{
    const char *title;
    SortField field;
} kSortFields[] = {
    {"Name", SortField::Name}, {"Date", SortField::Date}, {"Length", SortField::Length},
    {"Size", SortField::Size}, {"Site", SortField::Site},
};

} // namespace

// The list is held by reference and must outlive this view. The base class has already made menu_
// and table_ by the time this body uses them.
DownloadedListView::DownloadedListView(DownloadedViewCtrl &list, QWidget *parent)
    : FinishedListView(1, Localizer::string(QStringLiteral("Finished")), parent)
    , list_(list)
{
    setObjectName(QStringLiteral("DownloadedListView"));
    // showInFinder is told nothing about rows, so syncSelection has to come first; otherwise the
    // command could act on an older selection. The other selection commands below follow the same
    // order.
    addMenuAction(QStringLiteral("Show in Finder"), [this] {
        syncSelection();
        list_.showInFinder();
    });
    addMenuAction(QStringLiteral("Rename"), [this] {
        syncSelection();
        list_.renameTitle();
    });
    addMenuAction(QStringLiteral("Play"), [this] {
        syncSelection();
        list_.playVideo();
    });
    menu_->addSeparator();
    addMenuAction(QStringLiteral("Delete"), [this] {
        syncSelection();
        list_.deleteItem();
    });
    addMenuAction(QStringLiteral("Delete All"), [this] { list_.deleteAll(); });
    addMenuAction(QStringLiteral("Clear Invalid Files"), [this] { list_.collateFile(); });
    menu_->addSeparator();
    addMenuAction(QStringLiteral("Expand Playlist"), [this] {
        syncSelection();
        list_.clickExpandMenuItem();
    });
    addMenuAction(QStringLiteral("Collapse Playlist"), [this] {
        syncSelection();
        list_.clickCollapseMenuItem();
    });
    menu_->addSeparator();
    addMenuAction(QStringLiteral("Copy URL"), [this] {
        syncSelection();
        list_.copyURLAction();
    });
    addMenuAction(QStringLiteral("Go to Source Page"), [this] {
        syncSelection();
        list_.goToSourcePage();
    });
    menu_->addSeparator();
    addMenuAction(QStringLiteral("Add to Convert List"), [this] {
        syncSelection();
        list_.addToConverterItem();
    });
    menu_->addSeparator();
    buildSortMenu();

    connect(&list_, &DownloadedViewCtrl::listRefreshed, this, [this] { refreshed(); });
    connect(&list_, &DownloadedViewCtrl::entryChanged, this, [this](const Node &node) {
        entryChanged(node);
        updateSpinner();
    });
    // afterRefresh and the entryChanged handler both end in updateSpinner, which dereferences this
    // timer, so it has to exist before the first refresh or entry change arrives.
    spinner_ = new QTimer(this);
    spinner_->setInterval(100);
    connect(spinner_, &QTimer::timeout, this, [this] {
        // Adding 330 modulo 360 steps back by 30 degrees without going negative: 0, 330, 300 and
        // so on. Qt counts angles counter-clockwise, so the arc turns clockwise, one full turn in
        // 12 ticks or 1.2 seconds.
        spinnerAngle_ = (spinnerAngle_ + 330) % 360;
        table_->viewport()->update();
        // Checking on every tick lets the timer stop itself once no header waits. The repaint
        // requested just before still happens and clears the last arc.
        updateSpinner();
    });
    connect(&list_, &DownloadedViewCtrl::renameRequested, this, [this](const Node &node) { beginRenaming(node); });
    // The guard covers a double click that arrives when no row is shown any more.
    connect(table_, &QAbstractItemView::doubleClicked, this, [this] {
        syncSelection();
        if (!list_.displayNodeArr().isEmpty())
            list_.playVideo(false);
    });
    finishSetUp();
    rowDelegate_->setRowDecorator(
        [this](QPainter *painter, int row, const QRect &rect) { paintBand(painter, row, rect); });
}

void DownloadedListView::buildSortMenu()
{
    sortMenu_ = menu_->addMenu(Localizer::string(QStringLiteral("Sort by")));
    // A QActionGroup is exclusive by default, so checking one field unchecks the previous one. The
    // order actions get a group of their own, which keeps one field and one direction checked side
    // by side.
    auto *fields = new QActionGroup(sortMenu_);
    for (const auto &entry : kSortFields) {
        const QString title = QString::fromLatin1(entry.title);
        QAction *action = sortMenu_->addAction(Localizer::string(title));
        action->setCheckable(true);
        fields->addAction(action);
        const SortField field = entry.field;
        // Connected to triggered, not toggled: setChecked in checkSortMenu does not emit
        // triggered, so updating the check marks cannot start another sort.
        connect(action, &QAction::triggered, this, [this, field] {
            syncSelection();
            list_.sortBy(field);
            checkSortMenu();
        });
        // Keyed by the English title and not the localized one, so lookups work in whatever
        // language the menu is shown.
        sortActions_.insert(title, action);
    }
    sortMenu_->addSeparator();
    auto *orders = new QActionGroup(sortMenu_);
    for (const bool ascending : {true, false}) {
        const QString title = ascending ? QStringLiteral("Ascending") : QStringLiteral("Descending");
        QAction *action = sortMenu_->addAction(Localizer::string(title));
        action->setCheckable(true);
        orders->addAction(action);
        connect(action, &QAction::triggered, this, [this, ascending] {
            syncSelection();
            list_.setSortAscending(ascending);
            checkSortMenu();
        });
        sortActions_.insert(title, action);
    }
    // Has to come after both loops, because checkSortMenu dereferences the action of every field
    // and of both directions.
    checkSortMenu();
}

void DownloadedListView::checkSortMenu()
{
    // The marks are read back from the stored sort order, not from the action that was clicked, so
    // they show what is really in force.
    const DownloadedViewCtrl::SortDescriptor sort = DownloadedViewCtrl::getSortDescriptor();
    for (const auto &entry : kSortFields)
        sortActions_.value(QString::fromLatin1(entry.title))->setChecked(entry.field == sort.field);
    sortActions_.value(QStringLiteral("Ascending"))->setChecked(sort.ascending);
    sortActions_.value(QStringLiteral("Descending"))->setChecked(!sort.ascending);
}

// Takes the untranslated title, such as "Date" or "Ascending"; an unknown title gives a null
// pointer.
QAction *DownloadedListView::sortAction(const QString &englishTitle) const
{
    return sortActions_.value(englishTitle);
}

void DownloadedListView::setListSearchText(const QString &text)
{
    list_.setSearchText(text);
}

void DownloadedListView::validateMenu()
{
    // The table's actions are judged one by one by validateMenuItem. The sort marks are renewed
    // too, since the sort descriptor is static and not tied to this view.
    enableMenuItems(kLibraryMenuRules, [this](auto action) { return list_.validateMenuItem(action); });
    checkSortMenu();
}

const QList<FinishedListView::Node> &DownloadedListView::shownNodes() const
{
    return list_.displayNodeArr();
}

QList<int> DownloadedListView::listSelection() const
{
    return list_.selectedRows();
}

void DownloadedListView::setListSelection(const QList<int> &rows)
{
    list_.setSelectedRows(rows);
}

qint64 DownloadedListView::listPlayingIndex() const
{
    // Row indexes start at 0, so -1 matches no row and none is reported as playing.
    return -1;
}

bool DownloadedListView::isListEmpty() const
{
    // Looks at downloadedNodeArr, not at the displayed rows, so having no rows on show is not
    // enough to count as empty. While the library is still loading the answer is false as well.
    return list_.downloadedNodeArr().isEmpty() && !list_.isLoadingLibrary();
}

void DownloadedListView::revealPath(const QString &path)
{
    FileOperations::revealInFileManager({path});
}

bool DownloadedListView::isHeaderRow(int row) const
{
    // A header row is recognised by its height alone. Any other kind of row must keep a height
    // different from kPlaylistRowHeight, or it would get a band and react to clicks on it.
    return list_.heightOfRow(row) == DownloadedViewCtrl::kPlaylistRowHeight;
}

int DownloadedListView::rowHeightFor(int row) const
{
    return list_.heightOfRow(row);
}

QRect DownloadedListView::recordRectInRow(int row, const QRect &rowRect) const
{
    // In a header row the band takes the top kPlaylistBandHeight pixels and the item's own record
    // the rest; other rows use the full rectangle.
    return isHeaderRow(row) ? rowRect.adjusted(0, kPlaylistBandHeight, 0, 0) : rowRect;
}

// Called by the row delegate for each row it decorates. Rows that are not headers, rows out of
// range and nodes without a parent group are left untouched.
void DownloadedListView::paintBand(QPainter *painter, int row, const QRect &rowRect) const
{
    if (!isHeaderRow(row))
        return;
    const Node node = list_.displayNodeArr().value(row);
    const Node group = node ? node->parentNode() : nullptr;
    if (!group)
        return;
    const QRect band(rowRect.left(), rowRect.top(), rowRect.width(), kPlaylistBandHeight);
    const PlaylistHeaderLook look = PlaylistHeaderLook::of(*node);
    // The painter belongs to the delegate, so the font, pen and brush changed below are put back
    // by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(band, ThemeColor::tableViewcommon_Color().resolvedThemeColor().darker(115));
    QFont font = painter->font();
    font.setBold(true);
    painter->setFont(font);
    const QString arrow = group->isExtend() ? QStringLiteral("\u25BE ") : QStringLiteral("\u25B8 ");
    const QString name = arrow + look.firstTitle;
    const QFontMetrics bold(font);
    // The name gets its natural width, but at most half the band: in a band 800 wide, a name of
    // 500 is cut to 400 and elided.
    const int nameWidth = std::min(bold.horizontalAdvance(name), band.width() / 2);
    QRect text = band.adjusted(12, 0, -12, 0);
    painter->setPen(ThemeColor::commonTextColor().resolvedThemeColor());
    painter->drawText(QRect(text.left(), text.top(), nameWidth, text.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      bold.elidedText(name, Qt::ElideRight, nameWidth));
    // The waiting animation sits after the name while an item's conversion waits.
    if (look.animationVisible) {
        // With the text starting at 12 and a name 100 wide, x is 162 and the spinner spans 138 to
        // 152, that is 26 to 40 pixels after the name. The cap keeps its left edge from going
        // beyond 626.
        const int x = std::min(text.left() + nameWidth + 50, 650);
        const QRect spinner(x - 24, band.center().y() - 7, 14, 14);
        painter->setPen(QPen(ThemeColor::commonTextColor().resolvedThemeColor(), 2));
        // drawArc takes sixteenths of a degree, hence the factor 16; the arc covers three quarters
        // of a circle.
        painter->drawArc(spinner, spinnerAngle_ * 16, 270 * 16);
    }
    // The count box with the number of items, at the right end.
    font.setBold(false);
    painter->setFont(font);
    // QFontMetrics keeps the font it was built with, so the plain metrics are made only after bold
    // is switched off, while the earlier ones go on measuring bold text.
    const QFontMetrics plain(font);
    const QString total = QString::number(look.total);
    // The box is 12 wider than its number but never under 24: a number 8 wide gets 24, one 30 wide
    // gets 42.
    const QRect countBox(text.right() - std::max(24, plain.horizontalAdvance(total) + 12), band.center().y() - 10,
                         std::max(24, plain.horizontalAdvance(total) + 12), 20);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0x7B, 0x4D, 0xBC));
    painter->drawRoundedRect(countBox, 10, 10);
    painter->setPen(Qt::white);
    painter->drawText(countBox, Qt::AlignCenter, total);
    // The task line before the count, the failed part in orange; then the first item's name.
    int right = countBox.left() - 10;
    if (!look.failedInfo.isEmpty()) {
        const int width = plain.horizontalAdvance(look.failedInfo);
        painter->setPen(ColorRef::theme(DownloadedItemRowLook::failedColor()).resolve());
        painter->drawText(QRect(right - width, text.top(), width, text.height()), Qt::AlignVCenter | Qt::AlignRight,
                          look.failedInfo);
        right -= width + 8;
    }
    painter->setPen(ThemeColor::commonTextColor().resolvedThemeColor());
    if (!look.taskInfo.isEmpty()) {
        const int width = plain.horizontalAdvance(look.taskInfo);
        painter->drawText(QRect(right - width, text.top(), width, text.height()), Qt::AlignVCenter | Qt::AlignRight,
                          look.taskInfo);
        right -= width + 16;
    }
    // The wider gap of 70 clears the spinner, which ends 40 pixels after the name. The title is
    // drawn only for a collapsed playlist and only if some width remains before right.
    const int secondLeft = text.left() + nameWidth + (look.animationVisible ? 70 : 16);
    if (!group->isExtend() && !look.secondTitle.isEmpty() && right > secondLeft) {
        painter->setPen(ThemeColor::commonTextColor().resolvedThemeColor().darker(130));
        painter->drawText(QRect(secondLeft, text.top(), right - secondLeft, text.height()),
                          Qt::AlignVCenter | Qt::AlignLeft,
                          plain.elidedText(look.secondTitle, Qt::ElideRight, right - secondLeft));
    }
    painter->restore();
}

void DownloadedListView::afterRefresh()
{
    updateSpinner();
}

void DownloadedListView::updateSpinner()
{
    bool waiting = false;
    const QList<Node> &shown = list_.displayNodeArr();
    // Stops at the first waiting header, and the look is worked out only for header rows.
    for (int row = 0; row < shown.size() && !waiting; ++row)
        waiting = isHeaderRow(row) && PlaylistHeaderLook::of(*shown.at(row)).animationVisible;
    // Starting a QTimer that is already active resets its interval, so entry changes arriving
    // faster than every 100 ms would hold back the tick; hence the isActive check.
    if (waiting && !spinner_->isActive())
        spinner_->start();
    else if (!waiting)
        spinner_->stop();
}

void DownloadedListView::togglePlaylistAt(int row)
{
    const Node node = list_.displayNodeArr().value(row);
    // An index out of range gives a null node, and then nothing is toggled.
    const Node group = node ? node->parentNode() : nullptr;
    if (group)
        list_.setPlaylistExpanded(node, !group->isExtend());
}

bool DownloadedListView::eventFilter(QObject *watched, QEvent *event)
{
    // A release inside a header's band toggles the playlist and is consumed, so neither the base
    // filter nor the viewport handles it. Below the band the same row behaves like any other. Row
    // position and mouse position are both in viewport coordinates, so scrolling needs no
    // correction.
    if (watched == table_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int row = table_->rowAt(mouse->position().toPoint().y());
        if (row >= 0 && isHeaderRow(row)
            && mouse->position().y() < table_->rowViewportPosition(row) + kPlaylistBandHeight) {
            togglePlaylistAt(row);
            return true;
        }
    }
    return FinishedListView::eventFilter(watched, event);
}

void DownloadedListView::tableViewWillDeleteRowsAtIndexes(ZQCustomTableView *, const QList<int> &rows)
{
    // deleteItem is not given the rows, so they must become the list's selection first.
    list_.setSelectedRows(rows);
    list_.deleteItem(false);
}

void DownloadedListView::playWillStart(DownloadedItemViewCtrl &, const Node &node)
{
    list_.playWillStart(node);
}

void DownloadedListView::downloadedItemWillDelete(DownloadedItemViewCtrl &, const Node &node)
{
    list_.downloadedItemWillDelete(node);
}

void DownloadedListView::downloadedItemAddToConverter(DownloadedItemViewCtrl &row, const Node &node)
{
    list_.downloadedItemAddToConverter(node, QRectF(row.getAminStartFrame()));
}

void DownloadedListView::downloadedItemAddToTransfer(DownloadedItemViewCtrl &row, const Node &node)
{
    const auto item = DownloadedViewCtrl::recordOf(node);
    // Without a record or a converted copy there is nothing to choose between, and the transfer
    // goes ahead directly.
    if (!item || !DownloadedViewCtrl::hasConvertedCopy(*item)) {
        list_.downloadedItemAddToTransfer(node, QRectF(row.getAminStartFrame()));
        return;
    }
    // A download converted here has two files to send: the user picks one.
    selectNodeAlone(node);
    // Opens under the action view if there is one, otherwise under the row. The cast gives both
    // branches a common pointer type.
    popUpTransferMenu(actionView_ ? static_cast<const QWidget *>(actionView_) : &row);
}

// Returns false, with the selection unchanged, if the node has no record; otherwise the click is
// dealt with here and the result is true.
bool DownloadedListView::showFileButtonClicked(DownloadedItemViewCtrl &row, const Node &node)
{
    const auto item = DownloadedViewCtrl::recordOf(node);
    if (!item)
        return false;
    selectNodeAlone(node);
    if (!DownloadedViewCtrl::hasConvertedCopy(*item)) {
        // A missing file is asked about (locate, remove or leave it) rather than ignored.
        list_.showInFinder();
        return true;
    }
    // The menu's actions carry no node and work on the selection, which is why the node was
    // selected alone above.
    popUpShowMenu(row.showFinderButton());
    return true;
}

bool DownloadedListView::selectionHasConvertedCopy() const
{
    const QList<int> rows = list_.selectedRows();
    // With no row or several rows selected the answer is false, so the two callers below skip the
    // menu and run the plain command on the selection.
    if (rows.size() != 1)
        return false;
    const auto item = DownloadedViewCtrl::recordOf(list_.displayNodeArr().value(rows.first()));
    return item && DownloadedViewCtrl::hasConvertedCopy(*item);
}

void DownloadedListView::showSelectionFrom(const QWidget *button)
{
    syncSelection();
    if (selectionHasConvertedCopy())
        popUpShowMenu(button);
    else
        list_.showInFinder();
}

void DownloadedListView::transferSelectionFrom(const QWidget *button)
{
    syncSelection();
    if (selectionHasConvertedCopy())
        popUpTransferMenu(button);
    else
        list_.transferItem();
}

void DownloadedListView::popUpShowMenu(const QWidget *anchor)
{
    popUpFileMenu(
        anchor, QStringLiteral("Show downloaded file"), [this] { list_.showInFinder(); },
        QStringLiteral("Show converted file"), [this] { list_.locateFile(); });
}

void DownloadedListView::popUpTransferMenu(const QWidget *anchor)
{
    popUpFileMenu(
        anchor, QStringLiteral("Transfer downloaded file"), [this] { list_.transferDownloadedFile(); },
        QStringLiteral("Transfer converted file"), [this] { list_.transferConvertedFile(); });
}

void DownloadedListView::selectNodeAlone(const Node &node)
{
    const qsizetype row = list_.displayNodeArr().indexOf(node);
    // A node that is no longer displayed has index -1, and the selection then stays as it was.
    if (row >= 0)
        list_.setSelectedRows({int(row)});
}

void DownloadedListView::popUpFileMenu(const QWidget *anchor, const QString &first, std::function<void()> onFirst,
                                       const QString &second, std::function<void()> onSecond)
{
    // Closes the previous file menu first, so two of them are never open together.
    if (filePopup_)
        filePopup_->close();
    auto *popup = new QMenu(this);
    // popup() returns at once, so the menu has to outlive this function; this attribute deletes it
    // when it closes.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // The name is chosen from the English start of the first title, "Show" or otherwise
    // "Transfer", so callers must pass the titles untranslated.
    popup->setAccessibleName(Localizer::string(
        first.startsWith(QStringLiteral("Show")) ? QStringLiteral("Show in Finder") : QStringLiteral("Transfer")));
    // The action runs once the pop-up is gone, so a question it asks is not hidden behind it.
    const auto later = [this](std::function<void()> action) {
        // With this view as the timer's context, the action is dropped if the view is destroyed
        // before it runs.
        return [this, action = std::move(action)] { QTimer::singleShot(0, this, action); };
    };
    popup->addAction(Localizer::string(first), this, later(std::move(onFirst)));
    popup->addAction(Localizer::string(second), this, later(std::move(onSecond)));
    filePopup_ = popup;
    QPoint at = QCursor::pos();
    if (anchor && anchor->isVisible()) {
        const QPoint bottom = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
        // Centres the menu under the anchor: a bottom centre at x 500 and a menu 180 wide put its
        // left edge at 410. With no visible anchor it opens at the cursor.
        at = QPoint(bottom.x() - popup->sizeHint().width() / 2, bottom.y());
    }
    popup->popup(at);
}

void DownloadedListView::downloadedItemStartConverter(DownloadedItemViewCtrl &, const Node &node)
{
    list_.downloadedItemStartConverter(node);
}

void DownloadedListView::taskItemWillDelete(DownloadedItemViewCtrl &, const Node &node)
{
    list_.taskItemWillDelete(node);
}

void DownloadedListView::changeDidEnd(DownloadedItemViewCtrl &, const Node &node, const QString &text)
{
    // The edited text is handed on exactly as typed, even if it is empty.
    list_.changeDidEnd(node, text);
}
