/*
 * Binds the shared finished-item view to the converted list: the base class gets entries,
 * selection and playing index from the list, and user actions go back to it. Menu operations carry
 * no row numbers, so those that concern chosen rows call syncSelection() before the list.
 * Callbacks from a single row pass its node instead. Changes come back through the list's
 * listRefreshed and entryChanged signals.
 */
#include "ConverteredListView.h"

#include "ConvertDialogs.h"
#include "ConverteredViewCtrl.h"
#include "DownloadedItemRowLook.h"
#include "DownloadedItemViewCtrl.h"
#include "Localizer.h"
#include "ZQCustomTableView.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace {

using MenuAction = ConverteredViewCtrl::MenuAction;

// The titles repeat, letter for letter, those given to addMenuAction() in the constructor, so a
// renamed or added entry has to be changed in both places.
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
    {"Add to Transfer List", MenuAction::AddToTransfer},
};

} // namespace

ConverteredListView::ConverteredListView(ConverteredViewCtrl &list, QWidget *parent)
    : FinishedListView(2, Localizer::string(QStringLiteral("Converted")), parent)
    , list_(list)
{
    setObjectName(QStringLiteral("ConverteredListView"));
    // In this list the strip offers Delete only.
    liveRow_->setFixedActionLayout(DownloadedItemRowLook::ActionLayout::Converter);

    addMenuAction(QStringLiteral("Play"), [this] { play(); });
    addMenuAction(QStringLiteral("Rename"), [this] { renameTitle(); });
    menu_->addSeparator();
    addMenuAction(QStringLiteral("Delete"), [this] {
        syncSelection();
        list_.deleteItem();
    });
    // Unlike the entries for chosen rows, this one and the next do not sync the selection first.
    addMenuAction(QStringLiteral("Delete All"), [this] { list_.deleteAll(); });
    addMenuAction(QStringLiteral("Clear Invalid Files"), [this] { list_.collateFile(); });
    menu_->addSeparator();
    addMenuAction(QStringLiteral("Show in Finder"), [this] {
        syncSelection();
        list_.locateFile();
    });
    // The row strip offers Delete only, so the menu is where a converted file is sent to a phone.
    addMenuAction(QStringLiteral("Add to Transfer List"), [this] {
        syncSelection();
        list_.addToTransferItem();
    });

    connect(&list_, &ConverteredViewCtrl::listRefreshed, this, [this] { refreshed(); });
    connect(&list_, &ConverteredViewCtrl::entryChanged, this, [this](const Node &node) { entryChanged(node); });

    // A player installed earlier is kept. The list outlives this view and holds on to the
    // callback, so the callback guards the view and does nothing once it is gone.
    if (!list_.hasPlayer()) {
        QPointer<ConverteredListView> self(this);
        list_.setPlayer([self](const QString &, const QStringList &) {
            if (self && self->dialogs_)
                self->dialogs_->showMessage(Localizer::string(QStringLiteral("The player is not available yet.")));
        });
    }
    // Virtual calls made in the base constructor would not reach the overrides below, so set-up
    // that relies on them has to wait until here.
    finishSetUp();
}

const QList<FinishedListView::Node> &ConverteredListView::shownNodes() const
{
    return list_.displayItemArray();
}

QList<int> ConverteredListView::listSelection() const
{
    return list_.selectedRows();
}

void ConverteredListView::setListSelection(const QList<int> &rows)
{
    list_.setSelectedRows(rows);
}

qint64 ConverteredListView::listPlayingIndex() const
{
    return list_.playingIndex();
}

// While the file is still being read the list is not known to be empty.
bool ConverteredListView::isListEmpty() const
{
    // Looks at mediaItemArray(), not at the displayItemArray() the rows come from, so having no
    // rows to show does not by itself make the list empty.
    return list_.mediaItemArray().isEmpty() && !list_.isLoadingFinishItems();
}

void ConverteredListView::revealPath(const QString &path)
{
    list_.reveal(path);
}

void ConverteredListView::afterRefresh()
{
    if (stateLabel_)
        stateLabel_->setText(list_.stateInfo());
}

void ConverteredListView::setListSearchText(const QString &text)
{
    list_.setSearchText(text);
}

void ConverteredListView::setStateInfoLable(QLabel *label)
{
    // The text is set at once, because the next refresh may be far off. Null detaches the line,
    // and a label deleted by the page clears the guarded pointer.
    stateLabel_ = label;
    if (label)
        label->setText(list_.stateInfo());
}

void ConverteredListView::validateMenu()
{
    enableMenuItems(kMenuRules, [this](auto action) { return list_.validateMenuItem(action); });
}

void ConverteredListView::tableViewWillDeleteRowsAtIndexes(ZQCustomTableView *, const QList<int> &rows)
{
    // deleteItem() takes no rows, so the rows named by the table must become the list's selection
    // first.
    list_.setSelectedRows(rows);
    list_.deleteItem();
}

void ConverteredListView::play()
{
    syncSelection();
    list_.playVideo();
    // Read after playVideo(), which can change the playing index; the other order could mark the
    // old row.
    table_->setPlayIndex(list_.playingIndex());
}

void ConverteredListView::renameTitle()
{
    syncSelection();
    // The list says what to rename and the base class opens the editor; the typed text returns
    // through changeDidEnd().
    beginRenaming(list_.renameTitle());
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
    // The node is named directly, so no selection sync is needed, unlike for the menu's entry.
    list_.downloadedItemAddToTransfer(node, QRectF(row.getAminStartFrame()));
}

void ConverteredListView::changeDidEnd(DownloadedItemViewCtrl &, const Node &node, const QString &text)
{
    list_.changeDidEnd(node, text);
}
