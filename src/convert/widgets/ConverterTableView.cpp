/*
 * Shows a list whose rows are real widgets laid over a table's viewport, made just for rows in or
 * near view. scheduleLayout() queues a pass of layoutRowWidgets(), which retires distant widgets,
 * binds spare ones or makes new ones within a time budget, and places them; until then a row is
 * painted as plain text. widgets_ maps a row object to its widget, and spare_ holds widgets
 * waiting for another row. The selection model owns the selection and the widgets are told of it.
 * Keys become notifications, and drops are judged by the ConvertingViewCtrl.
 */
#include "ConverterTableView.h"

#include "CTBadge.h"
#include "ConvertAccessibility.h"
#include "ConvertListDrag.h"
#include "ConverterTableViewDelegate.h"
#include "ConverterTableViewModel.h"
#include "ConvertingViewCtrl.h"
#include "NotificationCenter.h"
#include "ThemeColor.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLayout>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace {

// Rows made on either side of the visible ones, and how far away a made row may be before it goes.
constexpr int kOverscanRows = 2;
constexpr int kKeepRows = 6;
// Widgets kept aside for other rows at most; more go.
constexpr int kMostSpareWidgets = 16;

// Paints a row that has no widget yet: its title on the list's background. No selection highlight:
// the row widgets show selection themselves.
class PlaceholderDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The painter is shared by all cells of a paint pass, so the pen set here must not leak
        // into the next one.
        painter->save();
        painter->fillRect(option.rect, ThemeColor::tableViewcommon_Color().resolvedThemeColor());
        painter->setPen(ThemeColor::commonTextColor().resolvedThemeColor());
        painter->drawText(option.rect.adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

// Checked before invoking by name, because invokeMethod() on a widget without the slot prints a
// warning. The signature is normalized first, so spacing in it does not matter.
bool hasSlot(const QWidget *widget, const char *signature)
{
    return widget && widget->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature)) >= 0;
}

} // namespace

ConverterTableView::ConverterTableView(QWidget *parent)
    : QTableView(parent)
{
    ConvertAccessibility::install();
    setObjectName(QStringLiteral("ConverterTableView"));
    // A view does not take ownership of its delegate; the parent given here does.
    setItemDelegate(new PlaceholderDelegate(this));
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    // All rows share one height. rowsInView() and dragImageForRows() calculate with rowHeight_
    // alone and depend on that.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight_);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    setAccessibleName(QStringLiteral("Converting"));
    // The default selector and renamer find their slots by name, so a row widget of any class can
    // take part; one without the slot is left alone.
    selector_ = [](QWidget *row, bool selected) {
        if (hasSlot(row, "setSelected(bool)"))
            QMetaObject::invokeMethod(row, "setSelected", Q_ARG(bool, selected));
    };
    renamer_ = [](QWidget *row) {
        if (hasSlot(row, "renameDisplayName()"))
            QMetaObject::invokeMethod(row, "renameDisplayName");
    };
}

ConverterTableView::~ConverterTableView() = default;

void ConverterTableView::setListModel(ConverterTableViewModel *model)
{
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    // setModel() gives the view a new selection model, so the selectionChanged connection below
    // has to come after it. The view also connects its own reset handling here, which therefore
    // runs before modelReset() does.
    setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &ConverterTableView::modelReset);
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &ConverterTableView::updateRowSelection);
    }
    modelReset();
}

void ConverterTableView::setRowFactory(RowFactory factory)
{
    // Widgets of the former factory are dropped, both those in use and the spare ones, so that the
    // next pass fills the rows from the new one. They are hidden first because deleteLater()
    // leaves them on screen until the event loop runs.
    factory_ = std::move(factory);
    for (const RowWidget &entry : std::as_const(widgets_)) {
        if (entry.widget) {
            entry.widget->hide();
            entry.widget->deleteLater();
        }
    }
    widgets_.clear();
    for (const QPointer<QWidget> &widget : std::as_const(spare_)) {
        if (widget)
            widget->deleteLater();
    }
    spare_.clear();
    scheduleLayout();
}

void ConverterTableView::setUniformRowHeight(int height)
{
    // Set before the checks: asking for the height already in use still settles the matter, and
    // makeRowWidget() no longer takes the height from its first widget.
    rowHeightSet_ = true;
    if (height <= 0 || height == rowHeight_)
        return;
    rowHeight_ = height;
    verticalHeader()->setDefaultSectionSize(height);
    scheduleLayout();
}

QWidget *ConverterTableView::rowWidget(int row) const
{
    const MediaItemViewCtrPtr controller = model_ ? model_->rowAt(row) : nullptr;
    if (!controller)
        return nullptr;
    const auto it = widgets_.constFind(controller.get());
    // The map is keyed by address, and an address can be used again after a row object is freed.
    // The weak pointer tells the two apart: it locks to the present row only if the widget was
    // made for that very object.
    return it != widgets_.cend() && it->row.lock() == controller ? it->widget.data() : nullptr;
}

// Matches the row widget itself, not a control inside it. A null widget or one that no row holds
// gives -1.
int ConverterTableView::rowOfWidget(const QWidget *widget) const
{
    const int count = model_ ? model_->rowCount() : 0;
    for (int row = 0; widget && row < count; ++row) {
        if (rowWidget(row) == widget)
            return row;
    }
    return -1;
}

QList<QWidget *> ConverterTableView::shownRowWidgets() const
{
    QList<QWidget *> shown;
    const int count = model_ ? model_->rowCount() : 0;
    for (int row = 0; row < count; ++row) {
        QWidget *widget = rowWidget(row);
        // Asked relative to the viewport, so the answer is the same while the window is hidden.
        // Overscan rows count as shown too, though they lie outside the visible part.
        if (widget && widget->isVisibleTo(viewport()))
            shown << widget;
    }
    return shown;
}

QList<QWidget *> ConverterTableView::rowControls(QWidget *rowWidget) const
{
    if (!rowWidget)
        return {};
    // A caller's own function replaces the walk below. It may list hidden buttons, which
    // focusControl() then shows; the walk leaves hidden ones out.
    if (controls_)
        return controls_(rowWidget);
    QList<QWidget *> controls;
    // The walk ends at the first widget that is not inside the row, which relies on a row's
    // controls following one another in the focus chain.
    for (QWidget *w = rowWidget->nextInFocusChain(); w && w != rowWidget && rowWidget->isAncestorOf(w);
         w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(rowWidget))
            controls << w;
    }
    return controls;
}

int ConverterTableView::rowWidgetCount() const
{
    return int(std::count_if(widgets_.cbegin(), widgets_.cend(), [](const RowWidget &entry) { return entry.widget; }));
}

void ConverterTableView::renameRow(int row)
{
    if (!model_ || row < 0 || row >= model_->rowCount())
        return;
    scrollTo(model_->index(row, 0));
    // Run now rather than in a later turn, because the renamer needs the widget of a row that may
    // just have scrolled into view. If the row still has none, nothing is renamed.
    layoutRowWidgets();
    if (QWidget *widget = rowWidget(row); widget && renamer_)
        renamer_(widget);
}

// The rows come in ascending order whatever order they were selected in. selectForMenuAt()
// compares such lists directly, and focusNextPrevChild() takes the last as the lowest one on
// screen.
QList<int> ConverterTableView::selectedRowList() const
{
    QList<int> rows;
    const QItemSelectionModel *selection = selectionModel();
    const int count = model_ ? model_->rowCount() : 0;
    for (int row = 0; selection && row < count; ++row) {
        if (selection->isRowSelected(row, QModelIndex()))
            rows << row;
    }
    return rows;
}

void ConverterTableView::selectRows(const QList<int> &rows)
{
    if (!model_ || !selectionModel())
        return;
    QItemSelection selection;
    for (const int row : rows) {
        if (row >= 0 && row < model_->rowCount())
            selection.select(model_->index(row, 0), model_->index(row, 0));
    }
    // Rows outside the model were skipped above, so a list with no usable row clears the
    // selection.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!rows.isEmpty() && rows.last() >= 0 && rows.last() < model_->rowCount()) {
        // A new current row would scroll to itself: whether the list moves is the caller's choice.
        const bool autoScrolls = hasAutoScroll();
        setAutoScroll(false);
        // NoUpdate moves the current row without touching the selection just made.
        selectionModel()->setCurrentIndex(model_->index(rows.last(), 0), QItemSelectionModel::NoUpdate);
        setAutoScroll(autoScrolls);
    }
}

// --- rows ------------------------------------------------------------------------------------------

void ConverterTableView::modelReset()
{
    // Rows in view keep their places at once; new row widgets are made in the next turns, so that
    // filling a long list never holds the event loop for more than a few rows' making.
    layoutRowWidgets(0);
    scheduleLayout();
}

void ConverterTableView::scheduleLayout()
{
    // Requests made before the pass runs collapse into one. The timer is bound to layoutContext_,
    // so a queued pass is dropped once that object is destroyed.
    if (pendingLayout_)
        return;
    pendingLayout_ = true;
    QTimer::singleShot(0, &layoutContext_, [this] { layoutRowWidgets(); });
}

QRect ConverterTableView::rowFrame(int row) const
{
    // In viewport coordinates, so it moves with scrolling: a row partly above the top edge has a
    // negative y.
    return QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
}

int ConverterTableView::rowsInView() const
{
    // Rounded up, so a partly visible row counts: a viewport of 500 with rows of 72 gives (500 +
    // 71) / 72 = 7. The result is at least 1, even for a viewport without height.
    return std::max(1, (viewport()->height() + rowHeight_ - 1) / std::max(1, rowHeight_));
}

QWidget *ConverterTableView::makeRowWidget(const MediaItemViewCtrPtr &controller)
{
    QWidget *widget = factory_(controller, viewport());
    if (!widget)
        return nullptr;
    // The list keeps its widgets for reuse and decides when they go, so closing one must not
    // delete it.
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    // The first widget made sets the height for the whole list, unless setUniformRowHeight() was
    // called before. A changed height moves every row, hence the further pass.
    if (!rowHeightSet_) {
        rowHeightSet_ = true;
        // A row widget of fixed height gives it; otherwise its preferred height.
        const int preferred = widget->minimumHeight() > 0 && widget->minimumHeight() == widget->maximumHeight()
            ? widget->minimumHeight()
            : widget->sizeHint().height();
        if (preferred > 0 && preferred != rowHeight_) {
            rowHeight_ = preferred;
            verticalHeader()->setDefaultSectionSize(preferred);
            scheduleLayout();
        }
    }
    return widget;
}

void ConverterTableView::settleRowWidget(QWidget *widget)
{
    // Styled and laid out while hidden, so that showing it is cheap.
    if (!widget || widget->isVisible())
        return;
    widget->ensurePolished();
    widget->resize(viewport()->width(), rowHeight_);
    if (widget->layout())
        widget->layout()->activate();
}

void ConverterTableView::prepareSpareWidget()
{
    pendingSpare_ = false;
    // Giving up here is not final: layoutRowWidgets() asks for spares again when it has nothing
    // left to do, and showing the list queues such a pass.
    if (!factory_ || !binder_ || !isVisible() || pendingLayout_)
        return;
    // Making a widget and styling it are each a turn's work: together they can take longer than a
    // frame.
    unsettled_.removeAll(nullptr);
    if (!unsettled_.isEmpty()) {
        settleRowWidget(unsettled_.takeFirst());
        scheduleSpareWidget();
        return;
    }
    // Enough for the first rows to come, and for scrolling the list through without making any: the
    // rows in view, those made on either side and those kept on either side before their widgets are
    // given to others.
    const int count = model_ ? model_->rowCount() : 0;
    // With 8 rows in view, an empty list asks for 8 + 2 = 10 widgets, a list of 15 rows for 15 and
    // a list of 100 for 8 + 2 * (2 + 6) = 24. Widgets in use count towards this number, and the
    // spare ones are capped separately.
    const int wanted
        = std::max(rowsInView() + kOverscanRows, std::min(count, rowsInView() + 2 * (kOverscanRows + kKeepRows)));
    if (spare_.size() >= kMostSpareWidgets || rowWidgetCount() + int(spare_.size()) >= wanted)
        return;
    // A row of its own that no list holds: the widget shows another row before anyone sees it.
    if (QWidget *widget = makeRowWidget(MediaItemViewCtr::create(nullptr))) {
        widget->hide();
        spare_.append(widget);
        unsettled_.append(widget);
    }
    scheduleSpareWidget();
}

void ConverterTableView::scheduleSpareWidget()
{
    // Without a binder a spare widget could never be given a row, so none is prepared.
    if (pendingSpare_ || !binder_)
        return;
    pendingSpare_ = true;
    // One widget per turn, a little after the list was shown or last changed, so the window's first
    // paint and the rows' own work come first.
    QTimer::singleShot(kSpareWidgetDelayMs, &layoutContext_, [this] { prepareSpareWidget(); });
}

void ConverterTableView::layoutRowWidgets(qint64 budgetMs)
{
    // Cleared at the start, so that a request made during the pass, such as the one after a height
    // change in makeRowWidget(), queues another pass instead of being lost.
    pendingLayout_ = false;
    const int count = model_ ? model_->rowCount() : 0;
    QHash<const MediaItemViewCtr *, int> indexOf;
    indexOf.reserve(count);
    // One walk over the model gives each row's present position, which saves a search of the model
    // for every widget below.
    for (int i = 0; i < count; ++i)
        indexOf.insert(model_->rowAt(i).get(), i);

    int first = count > 0 ? rowAt(0) : 0;
    int last = count > 0 ? rowAt(viewport()->height() - 1) : -1;
    if (first < 0)
        first = 0;
    // rowAt() gives -1 when the rows end above the bottom edge; the last row is then the last one
    // in view.
    if (last < 0)
        last = count - 1;
    const int low = std::max(0, first - kOverscanRows);
    const int high = std::min(count - 1, last + kOverscanRows);

    // Widgets of rows that left the list go. Later, not now: the widget may be the one whose click
    // removed its row. Widgets of rows far from the visible part are kept aside for the rows that come
    // into view, when a binder can give them another row.
    for (auto it = widgets_.begin(); it != widgets_.end();) {
        const int index = indexOf.value(it.key(), -1);
        // A row object can be freed and a new one created at the same address. The index is then
        // found, but the weak pointer no longer locks to the key, and the widget counts as gone.
        const bool gone = index < 0 || it->row.lock().get() != it.key();
        // With rows 10 to 19 in view, widgets are made for 8 to 21 but kept for 2 to 27. The
        // margin keeps a small scroll back and forth from retiring and rebinding the same widgets.
        if (gone || index < low - kKeepRows || index > high + kKeepRows || !it->widget) {
            if (it->widget) {
                it->widget->hide();
                // Only the widget of a row still in the list becomes a spare. Being retired before
                // the loop below, it can serve a row coming into view in this same pass.
                if (!gone && binder_ && spare_.size() < kMostSpareWidgets)
                    spare_.append(it->widget);
                else
                    it->widget->deleteLater();
            }
            it = widgets_.erase(it);
        } else {
            ++it;
        }
    }
    spare_.removeAll(nullptr);
    if (!factory_ || count == 0) {
        scheduleSpareWidget();
        return;
    }

    QElapsedTimer clock;
    clock.start();
    bool unfinished = false;
    bool madeOne = false;
    const QItemSelectionModel *selection = selectionModel();
    for (int i = low; i <= high; ++i) {
        const MediaItemViewCtrPtr controller = model_->rowAt(i);
        auto it = widgets_.find(controller.get());
        if (it == widgets_.end()) {
            // A widget costs a millisecond or two to give another row and several to make: after the
            // first of a turn, it waits for the next turn unless it fits what is left of the budget.
            const bool reuse = binder_ && !spare_.isEmpty();
            const qint64 costUs = reuse ? bindCostUs_ : makeCostUs_;
            // A budget of 0 makes nothing, since elapsed() is at least 0: existing widgets are
            // moved and missing ones left for later. With a budget of 8 ms, 5 ms used and a cost
            // of 4 ms, a further widget waits, as 9 exceeds 8.
            if (clock.elapsed() >= budgetMs || (madeOne && clock.nsecsElapsed() / 1000 + costUs > budgetMs * 1000)) {
                unfinished = true;
                // Not a break: later rows that already have a widget must still be placed.
                continue;
            }
            QWidget *widget = nullptr;
            if (reuse) {
                QElapsedTimer binding;
                binding.start();
                widget = spare_.takeLast();
                binder_(widget, controller);
                // The measured time is the estimate for the next widget obtained this way, so the
                // budget follows the speed of the machine and of the row widgets.
                bindCostUs_ = binding.nsecsElapsed() / 1000;
            } else {
                QElapsedTimer making;
                making.start();
                widget = makeRowWidget(controller);
                settleRowWidget(widget);
                makeCostUs_ = making.nsecsElapsed() / 1000;
            }
            if (!widget)
                continue;
            madeOne = true;
            it = widgets_.insert(controller.get(), RowWidget {controller, widget});
            // A reused widget may still show the selection state of its former row, so the state
            // is passed on even when the row is not selected.
            if (selector_)
                selector_(widget, selection && selection->isRowSelected(i, QModelIndex()));
        }
        it->widget->setGeometry(rowFrame(i));
        it->widget->show();
    }
    // Widgets kept outside the visible part are not in the way of the rows now shown there.
    for (auto it = widgets_.begin(); it != widgets_.end(); ++it) {
        const int index = indexOf.value(it.key(), -1);
        if (index < low || index > high)
            it->widget->hide();
    }
    // Spare widgets wait until every row in range has been served.
    if (unfinished)
        scheduleLayout();
    else
        scheduleSpareWidget();
}

// Tells every made widget its state, including hidden ones kept near the visible part, so they are
// right when they scroll back in.
void ConverterTableView::updateRowSelection()
{
    if (!model_ || !selector_)
        return;
    const QItemSelectionModel *selection = selectionModel();
    const int count = model_->rowCount();
    for (int i = 0; i < count; ++i) {
        const MediaItemViewCtrPtr controller = model_->rowAt(i);
        const auto it = widgets_.constFind(controller.get());
        if (it != widgets_.cend() && it->widget)
            selector_(it->widget, selection && selection->isRowSelected(i, QModelIndex()));
    }
    viewport()->update();
}

// Goes to QAbstractItemView directly and so skips QTableView's version, which would report the
// cell. A focus event for the row widget is sent instead, if the list has the focus and the row
// has a widget.
void ConverterTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The table's own report names a cell; on the accessibility bus the rows are the row widgets.
    QAbstractItemView::currentChanged(current, previous);
    if (!QAccessible::isActive() || !hasFocus() || !current.isValid())
        return;
    if (QWidget *widget = rowWidget(current.row())) {
        QAccessibleEvent event(widget, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void ConverterTableView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    // Marks which state changed, not its new value, so the same event serves rows that were
    // selected and rows that were deselected.
    changed.selected = true;
    for (const QItemSelection *part : {&selected, &deselected}) {
        for (const QModelIndex &index : part->indexes()) {
            if (QWidget *widget = rowWidget(index.row())) {
                QAccessibleStateChangeEvent event(widget, changed);
                QAccessible::updateAccessibility(&event);
            }
        }
    }
}

void ConverterTableView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Scrolling must stay smooth, so the zero budget just moves the widgets there are; missing
    // ones come in the queued passes.
    layoutRowWidgets(0);
}

void ConverterTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    layoutRowWidgets(0);
}

void ConverterTableView::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    scheduleLayout();
}

// --- keys and clicks -------------------------------------------------------------------------------

namespace {

// A row's hover-only button (play, delete) is shown when the keyboard comes to it.
void focusControl(QWidget *control, Qt::FocusReason reason)
{
    if (!control->isVisible())
        control->show();
    control->setFocus(reason);
}

} // namespace

// Makes the list and the controls of one row a single Tab sequence. From the list, Tab enters the
// current row, or the last selected one if there is no current row; from there it goes control by
// control.
bool ConverterTableView::focusNextPrevChild(bool next)
{
    QWidget *focus = QApplication::focusWidget();
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    QWidget *row = nullptr;
    for (const RowWidget &entry : std::as_const(widgets_)) {
        if (entry.widget && focus && entry.widget->isAncestorOf(focus)) {
            row = entry.widget;
            break;
        }
    }
    if (row) {
        // On through the row's controls; Shift+Tab from the first returns to the list, Tab from the
        // last leaves it.
        const QList<QWidget *> controls = rowControls(row);
        const qsizetype at = controls.indexOf(focus);
        // With three controls, Tab on the last gives 3 and leaves the list, while Shift+Tab on the
        // first gives -1 and returns to it. A focused widget that is not among the controls counts
        // as standing before the first.
        const qsizetype to = at < 0 ? (next ? 0 : -1) : at + (next ? 1 : -1);
        if (to >= 0 && to < controls.size()) {
            focusControl(controls.at(to), reason);
            return true;
        }
        if (!next) {
            setFocus(reason);
            return true;
        }
        return focusPastRows(true);
    }
    if (focus == this && next && model_) {
        const QList<int> selected = selectedRowList();
        const int current
            = currentIndex().isValid() ? currentIndex().row() : (selected.isEmpty() ? -1 : selected.last());
        if (current >= 0) {
            scrollTo(model_->index(current, 0));
            // The row may have been out of view until now, and its controls exist only once it has
            // a widget.
            layoutRowWidgets();
            const QList<QWidget *> controls = rowControls(rowWidget(current));
            if (!controls.isEmpty()) {
                focusControl(controls.first(), reason);
                return true;
            }
        }
    }
    return focusPastRows(next);
}

// Follows the focus chain past everything inside the list, since the chain would otherwise lead
// into the widgets of other rows. Returns false after a full circle without a widget to take the
// focus.
bool ConverterTableView::focusPastRows(bool next)
{
    QWidget *start = this;
    for (QWidget *w = next ? start->nextInFocusChain() : start->previousInFocusChain(); w && w != start;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (isAncestorOf(w) || w->window() != window())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() && !w->focusProxy()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

bool ConverterTableView::blockedByModalWindow() const
{
    return QApplication::activeModalWidget() != nullptr;
}

void ConverterTableView::postNotification(const char *name)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name), this);
}

void ConverterTableView::keyPressEvent(QKeyEvent *event)
{
    // The table moves nothing by itself: the list decides what a key means.
    if (blockedByModalWindow()) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        postNotification("SpaceDownNotification");
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        postNotification("DeleteNotification");
        break;
    case Qt::Key_Down:
        postNotification("DownArrowKeyDown");
        break;
    case Qt::Key_Up:
        postNotification("UpArrowKeyDown");
        break;
    default:
        // Other keys are left to the parent widgets, as an ignored key event travels up to them.
        event->ignore();
        return;
    }
    event->accept();
}

void ConverterTableView::mousePressEvent(QMouseEvent *event)
{
    // The right button's selection rule runs with the context-menu request that follows.
    if (event->button() == Qt::RightButton) {
        // Kept from the table, whose own handling could change a multiple selection before the
        // menu opens for it.
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void ConverterTableView::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted before the checks, so that no parent opens a menu of its own when the list shows
    // none.
    event->accept();
    const int count = model_ ? model_->rowCount() : 0;
    if (blockedByModalWindow() || count == 0)
        return;
    const QPoint point = event->pos();
    int row = rowAt(point.y());
    // A click below the last row reaches the delegate as -1, after the selection has been cleared.
    if (row >= count)
        row = -1;
    selectForMenuAt(row);
    if (delegate_)
        delegate_->tableViewRightClick(*this, point, row);
}

QList<int> ConverterTableView::selectionForMenuAt(int row) const
{
    const int count = model_ ? model_->rowCount() : 0;
    const QList<int> selected = selectedRowList();
    // With rows 2, 3 and 5 selected, a click on 3 keeps all three, a click on 7 gives just 7, and
    // a click on empty space gives none.
    if (selected.size() > 1 && selected.contains(row))
        return selected;
    return row >= 0 && row < count ? QList<int> {row} : QList<int> {};
}

bool ConverterTableView::selectForMenuAt(int row)
{
    const int count = model_ ? model_->rowCount() : 0;
    if (blockedByModalWindow() || count == 0)
        return false;
    const QList<int> selection = selectionForMenuAt(row);
    if (selection != selectedRowList())
        selectRows(selection);
    return true;
}

// --- dragging --------------------------------------------------------------------------------------

int ConverterTableView::dropRowAt(const QPoint &viewportPoint) const
{
    const int count = model_ ? model_->rowCount() : 0;
    const int row = rowAt(viewportPoint.y());
    // The result is a place between rows, from 0 to count. A point below the last row means the
    // end of the list.
    if (row < 0 || row >= count)
        return viewportPoint.y() < 0 ? 0 : count;
    const QRect frame = rowFrame(row);
    // A row covering y 80 to 119 has its centre at 99: a pointer at 90 inserts before the row, one
    // at 100 after it.
    return viewportPoint.y() < frame.center().y() ? row : row + 1;
}

QImage ConverterTableView::dragImageForRows(const QList<int> &rows, const QPoint &pointer, QPoint *hotSpot)
{
    if (rows.isEmpty() || !model_)
        return {};
    const QScreen *display = screen() ? screen() : QGuiApplication::primaryScreen();
    const int screenHeight = display ? display->availableGeometry().height() : 1080;
    const int height = std::max(rowHeight_, 1);
    const QList<int> drawn = ConvertListDrag::rowsToDraw(rows, std::max(rowAt(0), 0), screenHeight / height);
    if (drawn.isEmpty())
        return {};
    const int top = drawn.first();
    const int width = std::max(viewport()->width(), 1);
    // Spans from the first drawn row to the last, so rows in between that are not drawn stay as
    // transparent gaps: rows 3 and 5 give a picture three rows high.
    QSize size(width, (drawn.last() - top + 1) * height);
    const QPoint cursor = pointer - QPoint(0, rowViewportPosition(top));

    // The count badge sits below and to the right of the pointer; the picture grows to hold it.
    QImage badge;
    QPoint badgeAt;
    if (rows.size() > 1) {
        badge = CTBadge().smallBadgeForString(QString::number(rows.size()));
        const QSize badgeSize = badge.deviceIndependentSize().toSize();
        badgeAt = cursor + QPoint(15, 15);
        // For a picture of 600 by 72 with the pointer at (590, 60), a badge of 20 by 20 starts at
        // (605, 75) and the picture grows to 625 by 95.
        size = size.expandedTo(QSize(badgeAt.x() + badgeSize.width(), badgeAt.y() + badgeSize.height()));
    }
    const qreal ratio = devicePixelRatioF();
    // Allocated in device pixels while the painting below uses logical ones, which keeps the
    // picture sharp on scaled displays.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(0.6);
    for (const int row : drawn) {
        const QRect place(0, (row - top) * height, width, height);
        QWidget *widget = rowWidget(row);
        if (!widget && delegate_)
            widget = delegate_->tableViewItemViewOfIndex(*this, row);
        // Owns a widget made only for this picture. It lives for one round of the loop, so the
        // widget has to be drawn before the round ends.
        std::unique_ptr<QWidget> temporary;
        if (!widget && factory_) {
            // A row far from the visible part has no widget: draw a fresh one.
            temporary.reset(factory_(model_->rowAt(row), nullptr));
            widget = temporary.get();
            if (widget)
                widget->resize(place.size());
        }
        if (widget) {
            painter.drawPixmap(place.topLeft(), widget->grab());
        } else {
            painter.fillRect(place, ThemeColor::tableViewcommon_Color().resolvedThemeColor());
            painter.setPen(ThemeColor::commonTextColor().resolvedThemeColor());
            painter.drawText(place.adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             model_->data(model_->index(row, 0)).toString());
        }
    }
    if (!badge.isNull()) {
        painter.setOpacity(1.0);
        painter.drawImage(badgeAt, badge);
    }
    painter.end();
    // The pointer can lie outside the picture when the drawn rows are not the ones under it, so
    // the hot spot is held within its bounds.
    if (hotSpot)
        *hotSpot = QPoint(std::clamp(cursor.x(), 0, size.width() - 1), std::clamp(cursor.y(), 0, size.height() - 1));
    return image;
}

bool ConverterTableView::shouldPostDeleteNotification() const
{
    if (!delegate_)
        return true;
    // A delegate without an opinion counts as agreeing, just like no delegate at all.
    return delegate_->shouldDeleteWhenDragOutOfBounds().value_or(true);
}

void ConverterTableView::dragEnded(const QPoint &globalPointer, Qt::DropAction result)
{
    // Any other result means that a target took the rows. Only an untaken drag that ended outside
    // the list asks for deletion.
    if (result != Qt::IgnoreAction)
        return;
    if (!rect().contains(mapFromGlobal(globalPointer)) && shouldPostDeleteNotification())
        postNotification("DeleteNotification");
}

// Replaces the base version, which removes the dragged rows from the model after a move. Here a
// move within the list is carried out by acceptDrop(), and nothing is removed on return.
void ConverterTableView::startDrag(Qt::DropActions)
{
    const QList<int> rows = selectedRowList();
    if (rows.isEmpty() || !model_)
        return;
    QModelIndexList indexes;
    for (const int row : rows)
        indexes << model_->index(row, 0);
    std::unique_ptr<QMimeData> data(model_->mimeData(indexes));
    if (!data)
        return;
    auto *drag = new QDrag(this);
    // The drag object takes ownership of the data from here on.
    drag->setMimeData(data.release());
    QPoint hotSpot;
    const QImage picture = dragImageForRows(rows, viewport()->mapFromGlobal(QCursor::pos()), &hotSpot);
    if (!picture.isNull()) {
        drag->setPixmap(QPixmap::fromImage(picture));
        drag->setHotSpot(hotSpot);
    }
    // Returns only when the drag is over, so the pointer position read next is where it ended.
    const Qt::DropAction result = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    dragEnded(QCursor::pos(), result);
}

void ConverterTableView::handleDrag(QDropEvent *event, bool drop)
{
    ConvertingViewCtrl *list = model_ ? model_->list() : nullptr;
    const QMimeData *data = event->mimeData();
    if (!list || !data || blockedByModalWindow()) {
        event->ignore();
        return;
    }
    const int row = dropRowAt(event->position().toPoint());
    const Qt::DropAction action = list->validateDrop(*data, row);
    // acceptDrop() runs only for a real drop that validateDrop() has just allowed at the same row;
    // enter and move events stop at the validation.
    if (action == Qt::IgnoreAction || (drop && !list->acceptDrop(*data, row))) {
        event->ignore();
        return;
    }
    // The list's choice can differ from the action the source proposed, so it is set explicitly
    // before accepting.
    event->setDropAction(action);
    event->accept();
}

void ConverterTableView::dragEnterEvent(QDragEnterEvent *event)
{
    // Each drag is judged afresh: the files may have changed since the last one.
    if (ConvertingViewCtrl *list = model_ ? model_->list() : nullptr)
        list->dragEntered();
    handleDrag(event, false);
}

void ConverterTableView::dragMoveEvent(QDragMoveEvent *event)
{
    handleDrag(event, false);
}

void ConverterTableView::dropEvent(QDropEvent *event)
{
    handleDrag(event, true);
}
