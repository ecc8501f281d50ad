#include "DownloadedListView.h"

#include "DownloadNode.h"
#include "DownloadedItemViewCtrl.h"
#include "DownloadedViewCtrl.h"
#include "FileOperations.h"
#include "FinishedRowDelegate.h"
#include "Localizer.h"
#include "ThemeColor.h"
#include "ZQCustomTableView.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

using MenuAction = DownloadedViewCtrl::MenuAction;
using SortField = DownloadedViewCtrl::SortField;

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

const struct
{
    const char *title;
    SortField field;
} kSortFields[] = {
    {"Name", SortField::Name}, {"Date", SortField::Date}, {"Length", SortField::Length},
    {"Size", SortField::Size}, {"Site", SortField::Site},
};

} // namespace

DownloadedListView::DownloadedListView(DownloadedViewCtrl &list, QWidget *parent)
    : FinishedListView(1, Localizer::string(QStringLiteral("Finished")), parent)
    , list_(list)
{
    setObjectName(QStringLiteral("DownloadedListView"));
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
    connect(&list_, &DownloadedViewCtrl::entryChanged, this, [this](const Node &node) { entryChanged(node); });
    connect(&list_, &DownloadedViewCtrl::renameRequested, this, [this](const Node &node) { beginRenaming(node); });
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
    auto *fields = new QActionGroup(sortMenu_);
    for (const auto &entry : kSortFields) {
        const QString title = QString::fromLatin1(entry.title);
        QAction *action = sortMenu_->addAction(Localizer::string(title));
        action->setCheckable(true);
        fields->addAction(action);
        const SortField field = entry.field;
        connect(action, &QAction::triggered, this, [this, field] {
            syncSelection();
            list_.sortBy(field);
            checkSortMenu();
        });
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
    checkSortMenu();
}

void DownloadedListView::checkSortMenu()
{
    const DownloadedViewCtrl::SortDescriptor sort = DownloadedViewCtrl::getSortDescriptor();
    for (const auto &entry : kSortFields)
        sortActions_.value(QString::fromLatin1(entry.title))->setChecked(entry.field == sort.field);
    sortActions_.value(QStringLiteral("Ascending"))->setChecked(sort.ascending);
    sortActions_.value(QStringLiteral("Descending"))->setChecked(!sort.ascending);
}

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
    return -1;
}

bool DownloadedListView::isListEmpty() const
{
    return list_.downloadedNodeArr().isEmpty() && !list_.isLoadingLibrary();
}

void DownloadedListView::revealPath(const QString &path)
{
    FileOperations::revealInFileManager({path});
}

bool DownloadedListView::isHeaderRow(int row) const
{
    return list_.heightOfRow(row) == DownloadedViewCtrl::kPlaylistRowHeight;
}

int DownloadedListView::rowHeightFor(int row) const
{
    return list_.heightOfRow(row);
}

QRect DownloadedListView::recordRectInRow(int row, const QRect &rowRect) const
{
    return isHeaderRow(row) ? rowRect.adjusted(0, kPlaylistBandHeight, 0, 0) : rowRect;
}

void DownloadedListView::paintBand(QPainter *painter, int row, const QRect &rowRect) const
{
    if (!isHeaderRow(row))
        return;
    const Node node = list_.displayNodeArr().value(row);
    const Node group = node ? node->parentNode() : nullptr;
    if (!group)
        return;
    const QRect band(rowRect.left(), rowRect.top(), rowRect.width(), kPlaylistBandHeight);
    painter->save();
    painter->fillRect(band, ThemeColor::tableViewcommon_Color().resolvedThemeColor().darker(115));
    painter->setPen(ThemeColor::commonTextColor().resolvedThemeColor());
    QFont font = painter->font();
    font.setBold(true);
    painter->setFont(font);
    const QString arrow = group->isExtend() ? QStringLiteral("\u25BE ") : QStringLiteral("\u25B8 ");
    const QString count = Localizer::string(QStringLiteral("%d videos"))
                              .replace(QStringLiteral("%d"), QString::number(group->displayNodeArray().size()));
    painter->drawText(band.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      arrow + group->playlistName() + QStringLiteral("  (") + count + QLatin1Char(')'));
    painter->restore();
}

void DownloadedListView::togglePlaylistAt(int row)
{
    const Node node = list_.displayNodeArr().value(row);
    const Node group = node ? node->parentNode() : nullptr;
    if (group)
        list_.setPlaylistExpanded(node, !group->isExtend());
}

bool DownloadedListView::eventFilter(QObject *watched, QEvent *event)
{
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
    list_.downloadedItemAddToTransfer(node, QRectF(row.getAminStartFrame()));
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
    list_.changeDidEnd(node, text);
}
