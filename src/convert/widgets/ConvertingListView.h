#pragma once

#include "ConvertListMenu.h"
#include "ConverterTableView.h"
#include "ConverterTableViewDelegate.h"
#include "ConvertingViewCtrl.h"
#include "ObserverToken.h"

#include <QPointer>
#include <QWidget>

class CMMenu;
class ConverterTableViewModel;
class QLabel;
class QPushButton;

// The conversion list on screen: the table of rows bound to the list (ConvertingViewCtrl), the look
// of the empty list (a hint and a button to add files), the context menu built from the list's menu
// model, and the list's side of the table's notifications: "DeleteNotification" from this table
// (Delete key, rows dragged out of the list) removes the selected rows, asking first when one runs.
//
// The list is not owned; the widget outlives nothing it shows (rows are held by the list).
class ConvertingListView : public QWidget, public ConverterTableViewDelegate
{
    Q_OBJECT
public:
    explicit ConvertingListView(ConvertingViewCtrl &list, QWidget *parent = nullptr);
    ~ConvertingListView() override;

    ConvertingViewCtrl *list() const { return list_.data(); }
    ConverterTableView *tableView() const { return table_; }
    // The widget of each row (see ConverterTableView). The first time the first row shows while the
    // user default "kDidShowVideoCompressFeatureKey" is not set, a hint points at its compress button
    // ("New feature: Hit to compress the video size.", with "OK"), and the default is set.
    void setRowFactory(ConverterTableView::RowFactory factory);
    // Gives a row widget another row (see ConverterTableView::setRowBinder).
    void setRowBinder(ConverterTableView::RowBinder binder);
    // The compress hint while it shows, else null.
    QWidget *compressHint() const { return hint_; }
    static QString compressHintShownKey() { return QStringLiteral("kDidShowVideoCompressFeatureKey"); }
    // The menu of the last right click (null before the first).
    CMMenu *contextMenu() const { return menu_; }
    QWidget *emptyView() const { return empty_; }
    QPushButton *addFilesButton() const { return tipButton_; }

    // The row's menu as a right click on the row would show it (for the selection the click makes),
    // without its separators: what assistive tools find under each row.
    QList<ConvertListMenu::Entry> menuEntriesForRow(int row) const;
    // What a right click on the row and a choice in its menu do, with the menu left shut: the row is
    // selected as the right click selects it, and the entry runs when the menu for that selection
    // offers it enabled.
    void chooseMenuEntry(int row, ConvertListMenu::Action action);
    // Opens the row's menu as a right click on its middle does.
    void showMenuForRow(int row);

    // ConverterTableViewDelegate
    QWidget *tableViewItemViewOfIndex(ConverterTableView &table, int row) override;
    void tableViewRightClick(ConverterTableView &table, const QPoint &point, int row) override;

Q_SIGNALS:
    // The empty list's button was pressed. When nothing is connected, the list's own file import runs.
    void addFilesRequested();

private:
    void refresh();
    void selectionFromList();
    // Shows the list's selection in the table; scrollToIt brings its last row into view.
    void showListSelection(bool scrollToIt);
    void selectionFromTable();
    void applyTheme();
    void layoutEmptyView();
    void addFilesClicked();
    void showCompressHint(QWidget *row);
    // A row widget was made for a row or given one.
    void rowWidgetGiven(QWidget *widget, const MediaItemViewCtrPtr &row);
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The tip button's face: the background slice stretched over the size, the foreground centred.
    static QImage combineImage(const QString &background, const QString &foreground, const QSize &size);

    QPointer<ConvertingViewCtrl> list_;
    ConverterTableViewModel *model_ = nullptr;
    ConverterTableView *table_ = nullptr;
    QWidget *empty_ = nullptr;
    QLabel *tip_ = nullptr;
    QPushButton *tipButton_ = nullptr;
    CMMenu *menu_ = nullptr;
    QPointer<QWidget> hint_;
    QPointer<QWidget> hintRow_; // the row widget whose compress button the hint points at
    bool syncing_ = false;
    ObserverToken deleteObserver_;
    ObserverToken themeObserver_;
};
