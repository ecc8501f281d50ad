/*
 * Turns pointer events on the thumbnail grid into a play mark, selection changes, play requests
 * and a context menu. Moving the pointer only records a row in the cell delegate and repaints the
 * cells concerned. A left release may go on to the play delegate, and a right press is handled
 * here without the base class. Painting adds the empty illustration on top of the normal list.
 */
#include "DeviceImageBrowserView.h"

#include "DeviceImageBrowserCell.h"
#include "DeviceImageBrowserViewDelegate.h"
#include "DeviceMediaTableModel.h"
#include "MyScroller.h"
#include "ThemeColor.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

DeviceImageBrowserView::DeviceImageBrowserView(QWidget *parent)
    : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    // Integer division: the spacing is 7.
    setSpacing(15 / 2);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, move events come only while a button is held and the play mark would not
    // follow the pointer.
    setMouseTracking(true);
    MyScroller::installOn(this);
    // The view is the parent because setItemDelegate does not take ownership.
    m_cell = new DeviceImageBrowserCell(this);
    setItemDelegate(m_cell);
    theme();
}

void DeviceImageBrowserView::theme()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, ThemeColor::backgroundColor().resolvedThemeColor());
    setPalette(palette);
    viewport()->update();
}

void DeviceImageBrowserView::updateEmptyBackgroundImage(const QImage &image)
{
    m_emptyRowImage = image;
    viewport()->update();
}

QRect DeviceImageBrowserView::emptyImageRect() const
{
    // A view without a model counts as empty too.
    if (m_emptyRowImage.isNull() || (model() && model()->rowCount() > 0))
        return {};
    const QSize size = m_emptyRowImage.deviceIndependentSize().toSize();
    const QRect area = viewport()->rect();
    return QRect(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                 size.width(), size.height());
}

void DeviceImageBrowserView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    // Centred on every paint, so a resized view keeps the picture in the middle.
    const QRect rect = emptyImageRect();
    if (rect.isNull())
        return;
    QPainter painter(viewport());
    painter.drawImage(rect, m_emptyRowImage);
}

void DeviceImageBrowserView::showPlayMark(int row)
{
    // Moves within one cell end here, so they cause no repaint.
    if (m_cell->showPlayRow() == row)
        return;
    const int old = m_cell->showPlayRow();
    m_cell->setShowPlayRow(row);
    // The old cell is repainted to remove its mark and the new one to draw it; -1 stands for no
    // cell and is skipped.
    if (old >= 0 && model())
        update(model()->index(old, modelColumn()));
    if (row >= 0 && model())
        update(model()->index(row, modelColumn()));
}

void DeviceImageBrowserView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    showPlayMark(index.isValid() ? index.row() : -1);
    QListView::mouseMoveEvent(event);
}

void DeviceImageBrowserView::leaveEvent(QEvent *event)
{
    showPlayMark(-1);
    QListView::leaveEvent(event);
}

void DeviceImageBrowserView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    auto *rows = qobject_cast<DeviceMediaTableModel *>(model());
    // A model of another type gives no node, and the release then gets only the standard handling.
    const ZQMediaNodePtr node = index.isValid() && rows ? rows->nodeAt(index.row()) : nullptr;
    if (node && event->button() == Qt::LeftButton && DeviceImageBrowserCell::isCanPlay(node.get())) {
        // Select adds to the selection without clearing it, and listeners hear of the change
        // before any play request.
        selectionModel()->select(index, QItemSelectionModel::Select);
        if (DeviceImageBrowserCell::playTarget(visualRect(index)).contains(pos) && m_tgDelegate) {
            // The base class finishes the click first, so the view is no longer in the middle of a
            // mouse action when the delegate runs.
            QListView::mouseReleaseEvent(event);
            m_tgDelegate->shouldPlayMediaItem(node);
            return;
        }
    }
    QListView::mouseReleaseEvent(event);
}

void DeviceImageBrowserView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (index.isValid()) {
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        // With rows 2, 5 and 7 selected, a right click on 5 keeps all three, while one on 3 leaves
        // only 3. A click on empty space keeps the selection as it is.
        if (selected.size() == 1 || !selectionModel()->isSelected(index))
            selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    }
    if (selectionModel()->selectedIndexes().isEmpty())
        return;
    // Emitted before the popup, so a directly connected receiver can still adjust the menu. It is
    // sent even when no menu is set.
    Q_EMIT contextMenuShown(pos);
    if (m_menu)
        m_menu->popup(viewport()->mapToGlobal(pos));
}
