/*
 * Stacks row widgets it does not own in one column inside a scroll area, and turns mouse and key
 * input into a selection of row indexes. A reload asks the data source for heights and views and
 * stores running tops, from which layout, hit testing, scrolling and row rectangles are computed.
 * Layout runs again after a reload, a resize or a scroll, and repaints the backgrounds too.
 * Selection changes are signalled once the new state is in place, so listeners can read it back at
 * once.
 */
#include "DownloadTableView.h"

#include "CMMenu.h"
#include "ColorRef.h"
#include "DownloadTableViewDataSource.h"
#include "NotificationCenter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

DownloadTableView::DownloadTableView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, Qt sends moves only while a button is held, and hovering over the bare
    // viewport would go unreported.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, ColorRef::theme(QStringLiteral("tableViewcommon_Color")).resolve());
    viewport()->setPalette(palette);
    // Rows fill the viewport with labels and buttons, and a move without a button stops at the first
    // widget that does not track the mouse: the hover is followed through the application's filter,
    // which sees every move whoever it is for.
    qApp->installEventFilter(this);
}

// Moves on the viewport itself are left out because viewportEvent reports them. The position is
// mapped from global coordinates, as the event's own are relative to the watched child. The event
// is only observed and still reaches its receiver.
bool DownloadTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove && watched != viewport() && watched->isWidgetType()
        && viewport()->isAncestorOf(static_cast<QWidget *>(watched))) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() == Qt::NoButton)
            Q_EMIT rowHovered(rowAtPoint(viewport()->mapFromGlobal(mouse->globalPosition()).toPoint()));
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// Qt deletes children along with their parent, so views still inside the viewport are detached
// first; views already deleted or moved elsewhere are skipped.
DownloadTableView::~DownloadTableView()
{
    // The row views belong to their controllers, not to the table.
    for (const QPointer<QWidget> &view : std::as_const(m_rowViews))
        if (view && view->parentWidget() == viewport())
            view->setParent(nullptr);
}

void DownloadTableView::reloadData()
{
    // Views of rows that vanish would otherwise stay on screen; layoutRows shows the ones still in
    // use again.
    for (const QPointer<QWidget> &view : std::as_const(m_rowViews))
        if (view)
            view->hide();
    m_rowViews.clear();
    // Holds one entry more than there are rows: heights 70 and 50 give {0, 70, 120}. Row r spans
    // entry r to entry r + 1, and the last entry is the total height.
    m_rowTops = {0};
    const int rows = m_source ? m_source->numberOfRowsInTableView() : 0;
    for (int row = 0; row < rows; ++row) {
        m_rowTops.append(m_rowTops.last() + m_source->heightOfRow(row));
        m_rowViews.append(m_source->viewForRow(row));
    }
    // The selection is a set of positions, not of items: with {1, 4} selected and three rows left,
    // {1} remains, whatever row 1 now shows.
    QSet<int> kept;
    for (int row : std::as_const(m_selected))
        if (row < rows)
            kept.insert(row);
    const bool changed = kept != m_selected;
    m_selected = kept;
    verticalScrollBar()->setPageStep(viewport()->height());
    // Rows of 500 in a viewport of 300 give a range of 0 to 200; rows that fit give 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, m_rowTops.last() - viewport()->height()));
    layoutRows();
    if (changed)
        Q_EMIT selectionDidChange();
}

void DownloadTableView::layoutRows()
{
    const int offset = verticalScrollBar()->value();
    const int width = viewport()->width();
    for (int row = 0; row < m_rowViews.size(); ++row) {
        QWidget *view = m_rowViews[row];
        if (!view)
            continue;
        // setParent hides the widget, which is one reason show() follows below.
        if (view->parentWidget() != viewport())
            view->setParent(viewport());
        // With tops {0, 70, 120} and an offset of 30, row 1 sits at y 40 with height 50.
        view->setGeometry(0, m_rowTops[row] - offset, width, m_rowTops[row + 1] - m_rowTops[row]);
        view->show();
    }
    paintBackgrounds();
}

void DownloadTableView::paintBackgrounds()
{
    const QColor selected = ColorRef::theme(QStringLiteral("tableViewSelete_Color")).resolve();
    const QColor plain = ColorRef::theme(QStringLiteral("tableViewcommon_Color")).resolve();
    for (int row = 0; row < m_rowViews.size(); ++row) {
        QWidget *view = m_rowViews[row];
        if (!view)
            continue;
        // A child widget does not fill its background by default, so the palette colour alone
        // would not be seen.
        view->setAutoFillBackground(true);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, m_selected.contains(row) ? selected : plain);
        view->setPalette(palette);
    }
}

QList<int> DownloadTableView::selectedRowIndexes() const
{
    // QSet has no defined order; sorting is what makes selectedRow() the topmost row.
    QList<int> rows(m_selected.cbegin(), m_selected.cend());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int DownloadTableView::selectedRow() const
{
    const QList<int> rows = selectedRowIndexes();
    return rows.isEmpty() ? -1 : rows.first();
}

// Rows out of range are dropped, and a result equal to the present selection emits nothing.
// Without extend, an empty list clears the selection.
void DownloadTableView::selectRowIndexes(const QList<int> &rows, bool extend)
{
    QSet<int> next = extend ? m_selected : QSet<int>();
    for (int row : rows)
        if (row >= 0 && row < numberOfRows())
            next.insert(row);
    if (next == m_selected)
        return;
    m_selected = next;
    paintBackgrounds();
    Q_EMIT selectionDidChange();
}

void DownloadTableView::deselectAll()
{
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    paintBackgrounds();
    Q_EMIT selectionDidChange();
}

// Scrolls as little as needed: with a viewport of 300 at offset 0, a row from 280 to 350 moves the
// offset to 50.
void DownloadTableView::scrollRowToVisible(int row)
{
    if (row < 0 || row >= numberOfRows())
        return;
    QScrollBar *bar = verticalScrollBar();
    if (m_rowTops[row] < bar->value())
        bar->setValue(m_rowTops[row]);
    else if (m_rowTops[row + 1] > bar->value() + viewport()->height())
        bar->setValue(m_rowTops[row + 1] - viewport()->height());
}

int DownloadTableView::rowAtPoint(const QPoint &inViewport) const
{
    const int y = inViewport.y() + verticalScrollBar()->value();
    // The bottom edge is exclusive, so a point on a border belongs to the lower row; below the
    // last row the answer is -1.
    for (int row = 0; row < numberOfRows(); ++row)
        if (y >= m_rowTops[row] && y < m_rowTops[row + 1])
            return row;
    return -1;
}

QRect DownloadTableView::rectOfRow(int row) const
{
    if (row < 0 || row >= numberOfRows())
        return {};
    return QRect(0, m_rowTops[row] - verticalScrollBar()->value(), viewport()->width(),
                 m_rowTops[row + 1] - m_rowTops[row]);
}

bool DownloadTableView::isBlockedByModal() const
{
    if (QApplication::activeModalWidget())
        return true;
    // A window-modal dialog (a sheet) on our window.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowModality() == Qt::WindowModal && top->parentWidget()
            && top->parentWidget()->window() == window())
            return true;
    return false;
}

CMMenu *DownloadTableView::cmMenuForPoint(const QPoint &inViewport)
{
    if (isBlockedByModal())
        return nullptr;
    if (numberOfRows() == 0 && !m_showMenuWithEmptyTable)
        return nullptr;
    const int row = rowAtPoint(inViewport);
    if (row < 0 && !m_showMenuWithEmptyTable)
        return nullptr;
    // An unselected row becomes the sole selection, while a row inside a larger selection leaves
    // it whole, so the menu can act on all of it.
    if (row >= 0 && !m_selected.contains(row))
        selectRowIndexes({row}, false);
    else if (row >= 0 && m_selected.size() == 1)
        Q_EMIT selectionDidChange(); // the owner refreshes what its menu offers
    return m_cmMenu;
}

bool DownloadTableView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int row = rowAtPoint(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton) {
            if (row < 0)
                deselectAll();
            else if ((mouse->modifiers() & Qt::ControlModifier) && m_selected.contains(row)) {
                m_selected.remove(row);
                paintBackgrounds();
                Q_EMIT selectionDidChange();
            } else if (mouse->modifiers() & Qt::ControlModifier)
                selectRowIndexes({row}, true);
            else if ((mouse->modifiers() & Qt::ShiftModifier) && selectedRow() >= 0) {
                // The range starts at the topmost selected row: with {2, 5} selected, a shift
                // click on 3 selects 2 and 3. It is collected before selectRowIndexes replaces the
                // selection it is read from.
                QList<int> range;
                for (int r = std::min(selectedRow(), row); r <= std::max(selectedRow(), row); ++r)
                    range << r;
                selectRowIndexes(range, false);
            } else
                selectRowIndexes({row}, false);
            setFocus();
        }
        break;
    }
    case QEvent::ContextMenu: {
        auto *context = static_cast<QContextMenuEvent *>(event);
        // Fetching the menu may change the selection, so that is settled before menuWillShow goes
        // out.
        if (CMMenu *menu = cmMenuForPoint(context->pos())) {
            Q_EMIT menuWillShow();
            menu->popUpContextMenuAtLocation(context->pos(), viewport());
        }
        return true;
    }
    case QEvent::MouseMove:
        Q_EMIT rowHovered(rowAtPoint(static_cast<QMouseEvent *>(event)->position().toPoint()));
        break;
    case QEvent::Leave:
        Q_EMIT mouseExited();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void DownloadTableView::keyPressEvent(QKeyEvent *event)
{
    if (isBlockedByModal())
        return;
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        NotificationCenter::defaultCenter().post(kDeleteNotification, this);
        return;
    case Qt::Key_Space:
        NotificationCenter::defaultCenter().post(kSpaceDownNotification, this);
        return;
    default:
        break;
    }
    // With nothing selected current is -1, so Down picks row 0 and Up gives -2, which the range
    // check refuses. From several rows the step starts at the topmost: {2, 5} and Down select row
    // 3 alone.
    const int current = selectedRow();
    int target = current;
    if (event->key() == Qt::Key_Down)
        target = current + 1;
    else if (event->key() == Qt::Key_Up)
        target = current - 1;
    if (target != current && target >= 0 && target < numberOfRows()) {
        selectRowIndexes({target}, false);
        scrollRowToVisible(target);
    }
}

void DownloadTableView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    verticalScrollBar()->setPageStep(viewport()->height());
    // A resize can come before the first reload, when there are no tops yet.
    verticalScrollBar()->setRange(0, std::max(0, (m_rowTops.isEmpty() ? 0 : m_rowTops.last()) - viewport()->height()));
    layoutRows();
}

void DownloadTableView::scrollContentsBy(int, int)
{
    // The deltas are not needed, as positions are computed afresh from the scroll bar's value.
    layoutRows();
}
