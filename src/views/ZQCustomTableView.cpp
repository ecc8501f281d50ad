/*
 * Paints row states beneath and above Qt's own cell drawing, and reports clicks, hover, scrolling
 * and delete keys to delegates. paintEvent lays down background, selection, hover and play mark,
 * calls drawRowBackground, lets QTableView draw the cells, then calls drawRowOverlay and adds the
 * drop highlight; subclasses decorate rows through those two hooks. The mouse and drag handlers
 * record rows in mouseOverRow_ and dropRow_ and request the repaint that shows them. Right clicks
 * are settled in selectForMenuAt, once the context-menu request arrives.
 */
#include "ZQCustomTableView.h"

#include "CTBadge.h"
#include "CustomTableViewDelegate.h"
#include "CustomerCornerView.h"
#include "DrawingFunctions.h"
#include "IM_Logger.h"
#include "SliceAssistant.h"
#include "TableGeometry.h"
#include "TableViewCheckCell.h"
#include "ThemeColor.h"
#include "ViewDrawing.h"
#include "ZQCustomTableHeaderView.h"
#include "ZQCustomTableHoverDelegate.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <QStyledItemDelegate>

#include <exception>

namespace {

// The table fills selected rows itself, under the cells: cells draw neither selection nor focus, and
// take the theme's text colour, or on a selected row the colour made for text on the selection.
class ThemedCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Read before the next step clears the flag, because the text colour still depends on it.
        const bool selected = option->state & QStyle::State_Selected;
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        // A foreground supplied by the model is already in the palette after the base call and is
        // kept; the theme colours serve only cells without one.
        if (!index.data(Qt::ForegroundRole).isValid())
            option->palette.setColor(QPalette::Text,
                                     selected ? ThemeColor::rowSelectedTextColor().resolvedThemeColor()
                                              : ThemeColor::commonTextColor().resolvedThemeColor());
    }
};

} // namespace

ZQCustomTableView::ZQCustomTableView(QWidget *parent)
    : QTableView(parent)
    , playItemColor_(ThemeColor::playingMarkColor().resolvedThemeColor())
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(false);
    setDropIndicatorShown(false);
    setMouseTracking(true); // the row under the pointer is lit
    verticalHeader()->hide();
    // paintEvent fills the background itself.
    viewport()->setAutoFillBackground(false);
    // Selected rows are filled by the table itself, under the cells: the style's highlight stays clear.
    QPalette pal = palette();
    pal.setColor(QPalette::Highlight, Qt::transparent);
    pal.setColor(QPalette::HighlightedText, pal.color(QPalette::Text));
    // Alternating rows look alike: the table's own background shows through both.
    pal.setColor(QPalette::AlternateBase, Qt::transparent);
    setPalette(pal);

    auto *header = new ZQCustomTableHeaderView(Qt::Horizontal, this);
    setHorizontalHeader(header);
    // setItemDelegate does not take ownership, so the table is made the delegate's parent.
    setItemDelegate(new ThemedCellDelegate(this));
    header->setStretchLastSection(true);
    corner_ = new CustomerCornerView(this);
    // Puts the corner at the top end of the vertical scroll bar, beside the header.
    addScrollBarWidget(corner_, Qt::AlignTop);
    // Comes last because it sizes both the header and the corner, which must be in place by now.
    setHeaderViewHeight(32);
}

// Qt's setModel installs a fresh selection model through this virtual method, so
// selectionDidChange keeps working after the table's model is replaced.
void ZQCustomTableView::setSelectionModel(QItemSelectionModel *selectionModel)
{
    // Cuts the old selection model off, so that one still alive elsewhere cannot raise
    // selectionDidChange here.
    if (QItemSelectionModel *old = this->selectionModel())
        disconnect(old, nullptr, this, nullptr);
    QTableView::setSelectionModel(selectionModel);
    if (selectionModel)
        connect(selectionModel, &QItemSelectionModel::selectionChanged, this, [this] { Q_EMIT selectionDidChange(); });
}

ZQCustomTableView::~ZQCustomTableView() = default;

void ZQCustomTableView::setHeaderViewHeight(int height)
{
    horizontalHeader()->setFixedHeight(height);
    if (corner_)
        corner_->setFixedHeight(height);
}

// Null when another kind of header has been installed; the forwarding setters at the end then do
// nothing.
ZQCustomTableHeaderView *ZQCustomTableView::customHeader() const
{
    return qobject_cast<ZQCustomTableHeaderView *>(horizontalHeader());
}

// Any number is accepted: paintEvent draws the mark only for 0 up to the row count, so -1 means no
// mark.
void ZQCustomTableView::setPlayIndex(qint64 row)
{
    playIndex_ = row;
    viewport()->update();
}

// The pointer is used by mouseMoveEvent and leaveEvent until it is replaced, so set null before
// destroying the delegate.
void ZQCustomTableView::setHoverDelegate(ZQCustomTableHoverDelegate *delegate)
{
    hoverDelegate_ = delegate;
}

QColor ZQCustomTableView::hoverCellColor() const
{
    // A weak tint of the selection: the row under the pointer reads as "can be chosen", in either
    // theme, without being mistaken for a chosen one. A table with its own selection colour tints that.
    if (!highLightCellColor_)
        return ThemeColor::rowHoverColor().resolvedThemeColor();
    // The colour's own transparency is scaled, not replaced: an opaque colour ends at alpha 0.3,
    // one at 0.5 ends at 0.15.
    QColor c = *highLightCellColor_;
    c.setAlphaF(c.alphaF() * 0.3f);
    return c;
}

QColor ZQCustomTableView::highLightCellColor() const
{
    return highLightCellColor_ ? *highLightCellColor_ : ThemeColor::rowSelectedColor().resolvedThemeColor();
}

void ZQCustomTableView::setEmptyRowImage(const QImage &image)
{
    emptyRowImage_ = image;
    viewport()->update();
}

// Gives 0 without a model, so the range checks built on it reject every row.
int ZQCustomTableView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

// Spans the full viewport width in viewport coordinates, so row fills also cover the space to the
// right of the last column and move with vertical scrolling.
QRect ZQCustomTableView::rowRect(int row) const
{
    return QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
}

// Sorted because the selection model promises no row order; drags, the menu rule and delete
// reports receive the rows ascending.
QList<int> ZQCustomTableView::selectedRowList() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Stops at the first column with display text. Subclasses call it for rows being painted, so a
// blank row costs one model read per column.
bool ZQCustomTableView::rowHasValue(int row) const
{
    if (!model())
        return false;
    for (int c = 0; c < model()->columnCount(rootIndex()); ++c) {
        const QVariant v = model()->index(row, c, rootIndex()).data(Qt::DisplayRole);
        if (v.isValid() && !v.toString().isEmpty())
            return true;
    }
    return false;
}

// Hook for subclasses, run for each row in the painted range after the selection and hover fills
// but before the cells.
void ZQCustomTableView::drawRowBackground(QPainter &, int, const QRect &) { }

// Hook for subclasses, run after the cells, so whatever it draws lies on top of them.
void ZQCustomTableView::drawRowOverlay(QPainter &, int, const QRect &) { }

// Follows the base call, which fills the option's palette. It matters to delegates that keep the
// selected state; ThemedCellDelegate clears it and sets the Text colour instead.
void ZQCustomTableView::initViewItemOption(QStyleOptionViewItem *option) const
{
    QTableView::initViewItemOption(option);
    option->palette.setColor(QPalette::HighlightedText, ThemeColor::rowSelectedTextColor().resolvedThemeColor());
}

void ZQCustomTableView::paintEvent(QPaintEvent *event)
{
    const int rows = rowCount();
    int first = rowAt(event->rect().top());
    int last = rowAt(event->rect().bottom());
    // rowAt gives -1 where there is no row. With five rows and a blank area below them, last
    // becomes 4; with no rows the range is 0 to -1 and the row loops do not run.
    if (first < 0)
        first = 0;
    if (last < 0)
        last = rows - 1;
    {
        // This painter must end with the block, since the base call below opens its own on the
        // same viewport and only one may be active at a time.
        QPainter p(viewport());
        p.fillRect(event->rect(),
                   backgroundColor_.isValid() ? backgroundColor_ : ThemeColor::backgroundColor().resolvedThemeColor());
        if (rows <= 0 && !emptyRowImage_.isNull()) {
            const QPointF origin
                = TableGeometry::centredOrigin(QRectF(viewport()->rect()), ViewDrawing::pointSize(emptyRowImage_));
            ViewDrawing::drawImageAt(p, origin, emptyRowImage_);
        }
        const QColor highlight = highLightCellColor();
        const QList<int> selected = selectedRowList();
        if (highlight.isValid()) {
            for (int row : selected) {
                if (row >= first && row <= last)
                    p.fillRect(rowRect(row), highlight);
            }
        }
        // The upper bound matters because the model may have lost rows since the last mouse move.
        // A selected row keeps its full colour, and a disabled table shows no hover.
        if (mouseOverRow_ >= 0 && mouseOverRow_ < rows && !selected.contains(mouseOverRow_) && isEnabled()) {
            // The tint alone is too weak to see on every screen; the ring makes the row under the pointer
            // plain without dimming its text.
            p.fillRect(rowRect(mouseOverRow_), hoverCellColor());
            DrawingFunctions::drawStateRing(p, rowRect(mouseOverRow_));
        }
        // Lies over the selection and hover fills but under the cells; the 64-bit index is
        // narrowed only after the range check.
        if (playItemColor_.isValid() && playIndex_ >= 0 && playIndex_ < rows)
            p.fillRect(TableGeometry::playStripRect(rowRect(int(playIndex_))), playItemColor_);
        for (int row = first; row <= last && row < rows; ++row)
            drawRowBackground(p, row, rowRect(row));
    }
    QTableView::paintEvent(event);
    QPainter p(viewport());
    for (int row = first; row <= last && row < rows; ++row)
        drawRowOverlay(p, row, rowRect(row));
    // An unset dropRow_ means no drag is over the table, while -1 means one is over no row. The
    // colour comes from the application's palette because the constructor made the table's own
    // highlight transparent.
    if (dropRow_)
        drawDropHighlightOnRow(p, *dropRow_, QApplication::palette().color(QPalette::Highlight));
}

// A negative row marks the whole viewport. The painter's state is saved and restored so that
// antialiasing does not outlast the call.
void ZQCustomTableView::drawDropHighlightOnRow(QPainter &p, int row, const QColor &color)
{
    p.save();
    QRectF target = row >= 0 ? QRectF(rowRect(row)) : QRectF(viewport()->rect());
    // The gap between cells: the grid line when one is drawn.
    const qreal spacing = showGrid() ? 1 : 0;
    // With the grid shown, a row of 200 by 20 shrinks to 198 by 19; without it the size stays.
    target.adjust(spacing, spacing / 2, -spacing, -spacing / 2);
    SliceAssistant::draw9PartImage(p, target, QStringLiteral("toolbox-160_"), QStringLiteral("ToolboxSlice"));
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(target, 4, 4);
    QColor fill = color;
    fill.setAlphaF(0.4f);
    p.fillPath(path, fill);
    QColor stroke = color;
    stroke.setAlphaF(0.8f);
    p.strokePath(path, QPen(stroke, 2));
    p.restore();
}

// Draws the delegate's view for the row into an image of the row's size. A null image, given for a
// bad row, no delegate or no view, makes dragImageForRows fall back to a grab of the table.
QImage ZQCustomTableView::imageForRow(int row) const
{
    if (row < 0 || row >= rowCount() || !extenalDelegate_)
        return {};
    QWidget *view = extenalDelegate_->tableViewItemViewAtIndex(const_cast<ZQCustomTableView *>(this), row);
    if (!view)
        return {};
    const QImage snapshot = view->grab(view->rect()).toImage();
    const QSize size = rowRect(row).size();
    const qreal dpr = devicePixelRatioF();
    // The size is in pixels: a row of 300 by 20 at ratio 2 needs 600 by 40. Setting the ratio next
    // lets the drawing below go on in points.
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.drawImage(QRectF(QPointF(0, 0), ViewDrawing::pointSize(snapshot)), snapshot);
    p.setPen(QPen(ThemeColor::dragFrameColor().resolvedThemeColor(), 2));
    p.drawRect(QRectF(0, 0, size.width(), size.height()));
    return image;
}

// Tries the delegate first, through imageForRow for one row or a combined picture for several, and
// falls through to a grab of the viewport when that yields nothing.
QImage ZQCustomTableView::dragImageForRows(const QList<int> &rows) const
{
    if (rows.size() == 1) {
        // The dragged row itself (not whichever row happens to be selected).
        const QImage snapshot = imageForRow(rows.first());
        if (!snapshot.isNull())
            return snapshot;
    } else if (rows.size() > 1 && extenalDelegate_) {
        const QImage picture
            = extenalDelegate_->tableViewDragImageForRowsWithIndexes(const_cast<ZQCustomTableView *>(this), rows);
        if (!picture.isNull()) {
            const QImage badge = CTBadge().smallBadgeForString(QString::number(rows.size()));
            // Takes over the picture's pixel size and ratio, so it is copied at its own scale;
            // only the picture is made translucent, and the badge with the row count stays opaque.
            QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
            out.setDevicePixelRatio(picture.devicePixelRatio());
            out.fill(Qt::transparent);
            QPainter p(&out);
            p.setOpacity(0.8);
            p.drawImage(QPointF(0, 0), picture);
            p.setOpacity(1.0);
            const QPointF at
                = TableGeometry::dragBadgeOrigin(ViewDrawing::pointSize(picture), ViewDrawing::pointSize(badge));
            ViewDrawing::drawImageAt(p, at, badge);
            return out;
        }
    }
    // The rows as the table draws them.
    QRect area;
    // The area is one bounding rectangle, so dragging rows 2 and 5 also shows 3 and 4. Rows
    // scrolled out of view are cut off, and if none is visible the result is null.
    for (int row : rows)
        area |= rowRect(row);
    area &= viewport()->rect();
    if (area.isEmpty())
        return {};
    return viewport()->grab(area).toImage();
}

void ZQCustomTableView::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty() || !model())
        return;
    QMimeData *data = model()->mimeData(indexes);
    // A model may have nothing to offer for these indexes; no drag starts then.
    if (!data)
        return;
    auto *drag = new QDrag(this);
    // The drag owns the data from here on.
    drag->setMimeData(data);
    const QImage picture = dragImageForRows(selectedRowList());
    if (!picture.isNull())
        drag->setPixmap(QPixmap::fromImage(picture));
    drag->exec(supportedActions, defaultDropAction());
}

void ZQCustomTableView::dragMoveEvent(QDragMoveEvent *event)
{
    QTableView::dragMoveEvent(event);
    // Over a blank area the row is -1, which makes the highlight cover the whole table.
    dropRow_ = indexAt(event->position().toPoint()).row();
    viewport()->update();
}

void ZQCustomTableView::dragLeaveEvent(QDragLeaveEvent *event)
{
    dropRow_.reset();
    viewport()->update();
    QTableView::dragLeaveEvent(event);
}

void ZQCustomTableView::dropEvent(QDropEvent *event)
{
    // Cleared before the base hands the data to the model, so that no repaint during the drop
    // shows the old highlight.
    dropRow_.reset();
    viewport()->update();
    QTableView::dropEvent(event);
}

void ZQCustomTableView::mousePressEvent(QMouseEvent *event)
{
    // The right button's rule runs on the context-menu request that follows the press.
    if (event->button() == Qt::RightButton) {
        // Skipping the base call keeps the press from changing the selection; selectForMenuAt does
        // that.
        event->accept();
        return;
    }
    try {
        // Exceptions must not travel into Qt's event loop, so they are logged and the press is
        // handed to the base.
        handleLeftPress(event);
    } catch (const std::exception &e) {
        IM_Logger::error(QStringLiteral("ZQCustomTableView mouseDown exception:%1").arg(QString::fromUtf8(e.what())));
        QTableView::mousePressEvent(event);
    }
}

// Receives every button but the right one. Either the check box branch or the base handles the
// press, and only then is the delegate told, so it sees the updated selection.
void ZQCustomTableView::handleLeftPress(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const int row = index.isValid() ? index.row() : -1;
    auto *check = index.isValid() ? qobject_cast<TableViewCheckCell *>(itemDelegateForIndex(index)) : nullptr;
    const bool multiple = selectionMode() == QAbstractItemView::MultiSelection
        || selectionMode() == QAbstractItemView::ExtendedSelection;
    if (check && multiple
        && (TableViewCheckCell::hitTest(event->position(), visualRect(index)) & TableViewCheckCell::kCheckBoxFlag)) {
        // A press on the check box toggles the row in the selection, and its check state when it has one.
        selectionModel()->select(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        if ((index.flags() & Qt::ItemIsUserCheckable) && (index.flags() & Qt::ItemIsEnabled)) {
            const auto state = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
            // Anything but unchecked becomes unchecked, a partial check included.
            model()->setData(index, state == Qt::Unchecked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        }
    } else {
        QTableView::mousePressEvent(event);
    }
    if (row >= 0 && extenalDelegate_ && !inDoubleClick_)
        extenalDelegate_->tableViewDidClickedRow(this, row);
}

void ZQCustomTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // The base may turn the double click into a press of its own; that press is not a click.
    inDoubleClick_ = true;
    QTableView::mouseDoubleClickEvent(event);
    inDoubleClick_ = false;
    const QModelIndex index = indexAt(event->position().toPoint());
    // A double click on a blank area is reported with -1, whereas single clicks there are not
    // reported.
    if (extenalDelegate_)
        extenalDelegate_->tableViewDoubleClickRow(this, index.isValid() ? index.row() : -1);
}

void ZQCustomTableView::mouseMoveEvent(QMouseEvent *event)
{
    mouseOverView_ = true;
    // Only the height counts, so the space to the right of the last column belongs to the row, as
    // in rowRect.
    const int row = rowAt(int(event->position().y()));
    mouseOverRow_ = row;
    if (row != lastOverRow_) {
        // The rows repaint for the hover fill; the delegate hears of the new row.
        if (lastOverRow_ >= 0)
            viewport()->update(rowRect(lastOverRow_));
        // Moving from row 2 to 3 repaints both; moving below the rows repaints only the old one,
        // and the delegate gets -1.
        lastOverRow_ = row;
        if (row >= 0)
            viewport()->update(rowRect(row));
        if (hoverDelegate_)
            hoverDelegate_->tableViewMouseEnterAtRow(this, row);
    }
    // Moves without a button are hover only; with one they select or drag.
    if (event->buttons() != Qt::NoButton)
        QTableView::mouseMoveEvent(event);
}

void ZQCustomTableView::leaveEvent(QEvent *event)
{
    mouseOverView_ = false;
    if (mouseOverRow_ >= 0)
        viewport()->update(rowRect(mouseOverRow_));
    mouseOverRow_ = -1;
    // Forgetting the last row makes a return to that same row count as new, so it is lit and
    // reported again.
    lastOverRow_ = -1;
    if (hoverDelegate_)
        hoverDelegate_->tableViewMouseExist(this);
    QTableView::leaveEvent(event);
}

bool ZQCustomTableView::windowHasAttachedSheet() const
{
    // Only a window-modal dialog whose parent lies in this table's window counts, not an
    // application-wide one.
    const QWidget *modal = QApplication::activeModalWidget();
    return modal && modal != window() && modal->windowModality() == Qt::WindowModal && modal->parentWidget()
        && modal->parentWidget()->window() == window();
}

void ZQCustomTableView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // A request from the keyboard has no meaningful pointer position, so it applies to the current
    // row, or -1 if there is none.
    const int row = event->reason() == QContextMenuEvent::Mouse ? rowAt(event->pos().y()) : currentIndex().row();
    // The selection rule runs first, so it takes effect even when no menu is set.
    if (selectForMenuAt(row) && menu_)
        menu_->popup(event->globalPos());
}

bool ZQCustomTableView::selectForMenuAt(int row)
{
    if (windowHasAttachedSheet())
        return false;
    // The rule itself lives in TableGeometry; this method applies its outcome to the selection and
    // returns whether the menu may open.
    const auto outcome = TableGeometry::rightClickSelection(selectedRowList(), row);
    if (outcome.changed) {
        QItemSelection selection;
        // Column 0 is enough, because the Rows flag widens each entry to its full row.
        for (int r : outcome.selection)
            selection.select(model()->index(r, 0, rootIndex()), model()->index(r, 0, rootIndex()));
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (!outcome.selection.isEmpty())
            selectionModel()->setCurrentIndex(model()->index(outcome.selection.first(), 0, rootIndex()),
                                              QItemSelectionModel::NoUpdate);
    }
    // Separate from the signal that the selection model's own change already raises through
    // setSelectionModel.
    if (outcome.postSelectionDidChange)
        Q_EMIT selectionDidChange();
    return outcome.showMenu;
}

void ZQCustomTableView::wheelEvent(QWheelEvent *event)
{
    // Told before the base scrolls, so the delegate still sees the old scroll position.
    if (extenalDelegate_)
        extenalDelegate_->tableViewScrollWheel(this, event);
    QTableView::wheelEvent(event);
}

void ZQCustomTableView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        event->accept();
        // The table removes nothing itself; the delegate gets the selected rows, possibly an empty
        // list.
        if (extenalDelegate_)
            extenalDelegate_->tableViewWillDeleteRowsAtIndexes(this, selectedRowList());
        return;
    }
    // Other keys go on to the parent widget, and since the base is not called, arrow keys do not
    // move the selection here.
    event->ignore();
}

#define VANTIQA_FORWARD_TO_HEADER(name, type, headerSetter)                                                            \
    void ZQCustomTableView::name(type value)                                                                           \
    {                                                                                                                  \
        if (auto *header = customHeader())                                                                             \
            header->headerSetter(value);                                                                               \
    }
// The corner is changed only together with a custom header, which keeps the two alike.
#define VANTIQA_FORWARD_TO_BOTH(name, type, headerSetter, cornerSetter)                                                \
    void ZQCustomTableView::name(type value)                                                                           \
    {                                                                                                                  \
        if (auto *header = customHeader()) {                                                                           \
            header->headerSetter(value);                                                                               \
            if (corner_)                                                                                               \
                corner_->cornerSetter(value);                                                                          \
        }                                                                                                              \
    }
// Lines and background go to the corner as well, so that the strip continues above the scroll bar;
// dividers and text concern the header alone.
VANTIQA_FORWARD_TO_HEADER(setHeaderNeedDrawDivider, bool, setDrawDivider)
VANTIQA_FORWARD_TO_HEADER(setHeaderDividerColor, const QColor &, setDividerColor)
VANTIQA_FORWARD_TO_BOTH(setHeaderNeedDrawTopLine, bool, setDrawTopLine, setDrawTopLine)
VANTIQA_FORWARD_TO_BOTH(setHeaderTopLineColor, const QColor &, setTopLineColor, setToplineColor)
VANTIQA_FORWARD_TO_BOTH(setHeaderNeedDrawBottomLine, bool, setDrawBottomLine, setDrawBottomLine)
VANTIQA_FORWARD_TO_BOTH(setHeaderBottomLineColor, const QColor &, setBottomLineColor, setBottomlineColor)
VANTIQA_FORWARD_TO_HEADER(setHeaderTextColor, const QColor &, setTextColor)
VANTIQA_FORWARD_TO_HEADER(setHeaderTextMarginLeft, uint, setLeftMargin)
VANTIQA_FORWARD_TO_BOTH(setHeaderBackgroundColor, const QColor &, setBackgroundColor, setBackgroundColor)
#undef VANTIQA_FORWARD_TO_HEADER
#undef VANTIQA_FORWARD_TO_BOTH
