#pragma once

#include "CustomTableViewDelegate.h"
#include "DownloadedItemViewCtrlDelegate.h"
#include "ObserverToken.h"
#include "ZQCustomTableHoverDelegate.h"

#include <QAction>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ConvertDialogs;
class DownloadNode;
class DownloadedActionViewCtrl;
class DownloadedItemViewCtrl;
class FinishedListModel;
class FinishedRowDelegate;
class QLineEdit;
class QMenu;
class SkinButton;
class ThumbnailImageCache;
class ZQCustomTableView;

// A list of finished media on screen (the converted list, the download library): the list's shown
// nodes as finished-item rows in a table. The row under the mouse is a live row with the play button
// and the action strip; the others are drawn by one row, so long lists stay quick. Renaming happens in
// place in the live row; an illustration shows while the list is empty.
//
// A subclass binds it to its list: the nodes shown, the selection, the row played, the menu and what
// the rows' buttons do. It calls finishSetUp() at the end of its constructor.
class FinishedListView : public QWidget,
                         public DownloadedItemViewCtrlDelegate,
                         public ZQCustomTableHoverDelegate,
                         public CustomTableViewDelegate
{
    Q_OBJECT
public:
    ~FinishedListView() override;

    // Where questions and messages go. Not owned.
    virtual void setDialogs(ConvertDialogs *dialogs);

    ZQCustomTableView *tableView() const { return table_; }
    FinishedListModel *model() const { return model_; }
    QMenu *contextMenu() const { return menu_; }
    // The menu's actions by English title; null for another title.
    QAction *menuAction(const QString &englishTitle) const;
    // The page's search field (not owned): its text filters the list as it is typed.
    void setSearchFeild(QLineEdit *field);
    // Enables the menu's items for the current selection, as opening the menu does.
    virtual void validateMenu() = 0;
    // The row under the mouse: the live row with the play button and the strip; -1 hides them.
    void showActionViewForRow(int row);
    int liveRowIndex() const { return liveRowIndex_; }
    DownloadedItemViewCtrl *liveRow() const { return liveRow_; }
    DownloadedActionViewCtrl *actionView() const { return actionView_; }
    SkinButton *playButton() const { return playButton_; }
    // The rows' pictures, read off the main thread.
    ThumbnailImageCache *thumbnails() const { return thumbnails_; }

    // ZQCustomTableHoverDelegate
    void tableViewMouseEnterAtRow(ZQCustomTableView *table, int row) override;
    void tableViewMouseExist(ZQCustomTableView *table) override;

protected:
    using Node = std::shared_ptr<DownloadNode>;

    // displayType: how the rows draw their records (see DownloadedItemViewCtrl).
    FinishedListView(int displayType, const QString &accessibleName, QWidget *parent);
    void finishSetUp();

    // --- The list behind the view --------------------------------------------------------------------
    virtual const QList<Node> &shownNodes() const = 0;
    virtual QList<int> listSelection() const = 0;
    virtual void setListSelection(const QList<int> &rows) = 0;
    virtual qint64 listPlayingIndex() const = 0;
    // The whole list (not just the search result) is empty and known to be so.
    virtual bool isListEmpty() const = 0;
    virtual void revealPath(const QString &path) = 0;
    virtual void setListSearchText(const QString &text) = 0;
    // The height of a row, and where in it the record is drawn (the rest is the subclass's to paint).
    virtual int rowHeightFor(int row) const;
    virtual QRect recordRectInRow(int row, const QRect &rowRect) const;
    // After the table was reloaded.
    virtual void afterRefresh() { }

    QAction *addMenuAction(const QString &englishTitle, std::function<void()> slot);
    // Enables each menu item of a rule table ({English title, action}) by the list's answer for the
    // current selection.
    template<class Rules, class Validate> void enableMenuItems(const Rules &rules, Validate validate)
    {
        syncSelection();
        for (const auto &rule : rules) {
            if (QAction *action = menuAction(QString::fromLatin1(rule.title)))
                action->setEnabled(validate(rule.action));
        }
    }
    void syncSelection();
    void refreshed();
    void entryChanged(const Node &node);
    // Puts the live row on the node's row and starts editing its title.
    void beginRenaming(const Node &node);
    void placeLiveRow();
    int rowUnderMouse() const;
    bool fileExists(const QString &path);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    ConvertDialogs *dialogs_ = nullptr;
    ZQCustomTableView *table_ = nullptr;
    FinishedListModel *model_ = nullptr;
    FinishedRowDelegate *rowDelegate_ = nullptr;
    std::unique_ptr<DownloadedItemViewCtrl> stamp_;
    DownloadedItemViewCtrl *liveRow_ = nullptr;
    DownloadedActionViewCtrl *actionView_ = nullptr;
    SkinButton *playButton_ = nullptr;
    QMenu *menu_ = nullptr;
    QHash<QString, QAction *> actions_;
    ThumbnailImageCache *thumbnails_ = nullptr;

private:
    void setUpRow(DownloadedItemViewCtrl &row);
    void theme();
    void updateEmptyLook(bool themeChanged);

    const int displayType_;
    QHash<QString, bool> fileExists_;
    QPointer<QLineEdit> searchField_;
    int liveRowIndex_ = -1;
    bool menuNeedsTheme_ = true;
    ObserverToken themeObserver_;
};
