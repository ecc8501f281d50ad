#pragma once

#include "ConverterTableViewModel.h"
#include "MediaItemViewCtr.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>

class ConverterTableViewDelegate;

// The table of the conversion list: one column, one row widget per row of the list (made by a factory
// the page installs), no selection highlight of its own (the row widgets show it), and:
//   - keys become notifications on the default centre, object the table: space "SpaceDownNotification",
//     Delete and Backspace "DeleteNotification", the arrows "UpArrowKeyDown" / "DownArrowKeyDown";
//     the table itself does nothing with keys (nothing at all while a modal window or sheet is up);
//   - a right click selects the row under the pointer (keeping a selection of several rows it
//     belongs to) and asks the delegate for the menu;
//   - a drag shows the dragged rows' widgets with a count badge for several rows, and rows dropped
//     outside the table are deleted (a "DeleteNotification");
//   - drops go to the list's rules through the model;
//   - Tab from the table goes into the current row's controls, on through them, and out of the list
//     after the last (Shift+Tab from the first comes back to the table), so a keyboard reaches every
//     button of a row; over the accessibility bus the table is a list whose children are the row
//     widgets with their own controls (ConvertAccessibility).
//
// Rows are cheap: widgets exist only for the rows in and near the visible part, made a few at a time
// from the event loop, so a long list shows at once and fills in; a row without its widget yet shows
// its title.
class ConverterTableView : public QTableView
{
    Q_OBJECT
public:
    using RowFactory = std::function<QWidget *(const MediaItemViewCtrPtr &, QWidget *parent)>;
    using RowSelector = std::function<void(QWidget *rowWidget, bool selected)>;
    using RowRenamer = std::function<void(QWidget *rowWidget)>;
    using RowControls = std::function<QList<QWidget *>(QWidget *rowWidget)>;
    using RowBinder = std::function<void(QWidget *rowWidget, const MediaItemViewCtrPtr &row)>;

    static constexpr int kDefaultRowHeight = 128;

    explicit ConverterTableView(QWidget *parent = nullptr);
    ~ConverterTableView() override;

    void setListModel(ConverterTableViewModel *model);
    ConverterTableViewModel *listModel() const { return model_; }
    void setTableDelegate(ConverterTableViewDelegate *delegate) { delegate_ = delegate; }
    ConverterTableViewDelegate *tableDelegate() const { return delegate_; }

    // Makes the widget of a row (its parent is the table's viewport). Without a factory rows show
    // their titles only.
    void setRowFactory(RowFactory factory);
    // Shows another row in a widget the factory made. With a binder, the widgets of rows scrolled far
    // away are kept aside and given to the rows that come into view, instead of making one widget per
    // row that is ever shown (making a row widget costs far more than refilling one).
    void setRowBinder(RowBinder binder) { binder_ = std::move(binder); }
    // Tells a row widget it is (not) selected (default: its setSelected(bool) slot, when it has one).
    void setRowSelector(RowSelector selector) { selector_ = std::move(selector); }
    // Makes a row widget's title editable (default: its renameDisplayName() slot, when it has one).
    void setRowRenamer(RowRenamer renamer) { renamer_ = std::move(renamer); }
    // The controls Tab visits in a row widget, in order (default: its descendants that take Tab focus,
    // shown and enabled, in the window's focus order).
    void setRowControls(RowControls controls) { controls_ = std::move(controls); }
    QList<QWidget *> rowControls(QWidget *rowWidget) const;

    // Every row has this height. Until it is set, the first row widget's fixed (else preferred) height
    // is taken.
    int uniformRowHeight() const { return rowHeight_; }
    void setUniformRowHeight(int height);

    // The widget of a row, when it has been made (rows far from the visible part have none).
    QWidget *rowWidget(int row) const;
    // The row a made widget shows, or -1.
    int rowOfWidget(const QWidget *widget) const;
    // The made widgets that are shown, in row order.
    QList<QWidget *> shownRowWidgets() const;
    // Scrolls the row into view, makes its widget at once and asks it to edit its title.
    void renameRow(int row);
    QList<int> selectedRowList() const;
    // Selects the rows (the last one current) without scrolling.
    void selectRows(const QList<int> &rows);
    // The rows a right click on the row (-1: below the rows) selects: the row alone, unless it belongs
    // to a selection of several rows, which stays.
    QList<int> selectionForMenuAt(int row) const;
    // Selects so for a right click on the row, as the mouse does, without asking for the menu. False,
    // and nothing selected, while a modal window is up or the list is empty (no menu then).
    bool selectForMenuAt(int row);

    // The gap a drop at this viewport point goes into: 0 above the first row .. rowCount below the last.
    int dropRowAt(const QPoint &viewportPoint) const;
    // The picture of a drag of these rows, and where the pointer (viewport point) holds it.
    QImage dragImageForRows(const QList<int> &rows, const QPoint &pointer, QPoint *hotSpot = nullptr);
    bool shouldPostDeleteNotification() const;
    // The end of a drag of rows: dropped outside the table where nobody took them, they are deleted.
    void dragEnded(const QPoint &globalPointer, Qt::DropAction result);

    // How many rows have widgets now (widgets kept aside for other rows not counted), and whether some
    // still wait to be made.
    int rowWidgetCount() const;
    bool hasPendingRowWidgets() const { return pendingLayout_; }
    // Whether widgets are still being made ahead of the rows that will need them.
    bool isMakingWidgetsAhead() const { return pendingSpare_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    struct RowWidget
    {
        std::weak_ptr<MediaItemViewCtr> row;
        QPointer<QWidget> widget;
    };

    bool blockedByModalWindow() const;
    void postNotification(const char *name);
    void handleDrag(QDropEvent *event, bool drop);
    void modelReset();
    void scheduleLayout();
    // Time spent making row widgets in one turn of the event loop: a few rows, then their first paint.
    static constexpr qint64 kRowWidgetBudgetMs = 5;
    // Places the widgets of the rows near the visible part, making missing ones within the time budget
    // (none with 0; another turn makes them); drops the widgets of rows that left the list or are far
    // away.
    void layoutRowWidgets(qint64 budgetMs = kRowWidgetBudgetMs);
    // Makes a row's widget through the factory (hidden).
    QWidget *makeRowWidget(const MediaItemViewCtrPtr &controller);
    // Styles a hidden row widget and lays it out at a row's size, so that showing it is cheap.
    void settleRowWidget(QWidget *widget);
    // While the list shows fewer widgets than fill its view, widgets are made ahead, one per turn, and
    // kept aside: rows that arrive then are given one instead of waiting for it to be made.
    static constexpr int kSpareWidgetDelayMs = 50;
    void scheduleSpareWidget();
    void prepareSpareWidget();
    int rowsInView() const;
    QRect rowFrame(int row) const;
    void updateRowSelection();
    // Focus to the next (previous) widget of the window that Tab reaches, outside the table's rows.
    bool focusPastRows(bool next);

    QPointer<ConverterTableViewModel> model_;
    ConverterTableViewDelegate *delegate_ = nullptr;
    RowFactory factory_;
    RowSelector selector_;
    RowRenamer renamer_;
    RowControls controls_;
    RowBinder binder_;
    int rowHeight_ = kDefaultRowHeight;
    bool rowHeightSet_ = false;
    QHash<const MediaItemViewCtr *, RowWidget> widgets_;
    // Hidden widgets of rows scrolled far away, waiting to show other rows (only with a binder).
    QList<QPointer<QWidget>> spare_;
    // Widgets made ahead that are not styled and laid out yet.
    QList<QPointer<QWidget>> unsettled_;
    bool pendingLayout_ = false;
    bool pendingSpare_ = false;
    // What making the last widget and giving the last one another row cost, in microseconds.
    qint64 makeCostUs_ = 0;
    qint64 bindCostUs_ = 0;
    QObject layoutContext_;
};
