#pragma once

#include "CustomTableViewDelegate.h"
#include "DownloadedItemViewCtrlDelegate.h"
#include "ObserverToken.h"
#include "ZQCustomTableHoverDelegate.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class ConvertDialogs;
class ConvertedListModel;
class ConvertedRowDelegate;
class ConverteredViewCtrl;
class DownloadedActionViewCtrl;
class DownloadedItemViewCtrl;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class SkinButton;
class ThumbnailImageCache;
class ZQCustomTableView;

// The "Converted" tab on screen: the converted list's entries as finished-item rows in a table, bound
// to ConverteredViewCtrl, which does every operation. The row under the mouse is a live row with the
// play button and the action strip (Delete); the others are drawn by one row, so long lists stay
// quick. Offers the context menu (Play, Rename, Delete, Delete All, Clear Invalid Files, Show in
// Finder), renaming in place, the Delete key, the search field and the state line that the page hands
// over, and an illustration while the list is empty.
class ConverteredListView : public QWidget,
                            public DownloadedItemViewCtrlDelegate,
                            public ZQCustomTableHoverDelegate,
                            public CustomTableViewDelegate
{
    Q_OBJECT
public:
    // The list must outlive the view.
    explicit ConverteredListView(ConverteredViewCtrl &list, QWidget *parent = nullptr);
    ~ConverteredListView() override;

    // Where questions and messages go (the list's own dialogs stay the list's business). Not owned.
    void setDialogs(ConvertDialogs *dialogs);
    // The page's search field and state line (not owned).
    void setSearchFeild(QLineEdit *field);
    void setStateInfoLable(QLabel *label);

    ZQCustomTableView *tableView() const { return table_; }
    ConvertedListModel *model() const { return model_; }
    QMenu *contextMenu() const { return menu_; }
    // The menu's actions by title ("Play", "Rename", "Delete", "Delete All", "Clear Invalid Files",
    // "Show in Finder"); null for another title.
    QAction *menuAction(const QString &englishTitle) const;
    // Enables the menu's items for the current selection, as opening the menu does.
    void validateMenu();
    // The row under the mouse: the live row with the play button and the strip; -1 hides them.
    void showActionViewForRow(int row);
    int liveRowIndex() const { return liveRowIndex_; }
    DownloadedItemViewCtrl *liveRow() const { return liveRow_; }
    DownloadedActionViewCtrl *actionView() const { return actionView_; }
    SkinButton *playButton() const { return playButton_; }
    // Starts renaming the selected entry in place (as the menu's Rename does).
    void renameTitle();

    // DownloadedItemViewCtrlDelegate
    void playWillStart(DownloadedItemViewCtrl &row, const Node &node) override;
    void downloadedItemWillDelete(DownloadedItemViewCtrl &row, const Node &node) override;
    void downloadedItemAddToTransfer(DownloadedItemViewCtrl &row, const Node &node) override;
    void changeDidEnd(DownloadedItemViewCtrl &row, const Node &node, const QString &text) override;
    // ZQCustomTableHoverDelegate
    void tableViewMouseEnterAtRow(ZQCustomTableView *table, int row) override;
    void tableViewMouseExist(ZQCustomTableView *table) override;
    // CustomTableViewDelegate
    void tableViewWillDeleteRowsAtIndexes(ZQCustomTableView *table, const QList<int> &rows) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildMenu();
    void theme();
    void updateEmptyLook(bool themeChanged);
    void refreshed();
    void entryChanged(const Node &node);
    void setUpRow(DownloadedItemViewCtrl &row);
    bool fileExists(const QString &path);
    void syncSelection();
    void placeLiveRow();
    int rowUnderMouse() const;
    void addMenuAction(const QString &englishTitle, void (ConverteredListView::*slot)());
    void play();
    void deleteSelected();
    void deleteAll();
    void collate();
    void locate();

    ConverteredViewCtrl &list_;
    ConvertDialogs *dialogs_ = nullptr;
    ZQCustomTableView *table_ = nullptr;
    ConvertedListModel *model_ = nullptr;
    ConvertedRowDelegate *rowDelegate_ = nullptr;
    std::unique_ptr<DownloadedItemViewCtrl> stamp_;
    DownloadedItemViewCtrl *liveRow_ = nullptr;
    DownloadedActionViewCtrl *actionView_ = nullptr;
    SkinButton *playButton_ = nullptr;
    QMenu *menu_ = nullptr;
    QHash<QString, QAction *> actions_;
    ThumbnailImageCache *thumbnails_ = nullptr;
    QHash<QString, bool> fileExists_;
    QPointer<QLineEdit> searchField_;
    QPointer<QLabel> stateLabel_;
    int liveRowIndex_ = -1;
    bool menuNeedsTheme_ = true;
    ObserverToken themeObserver_;
};
