/*
 * Paints a row's check state as a centred slice and turns a left-button release inside the cell
 * into a new state written to the model. The model holds the state: painting and clicking both
 * read it from Qt::CheckStateRole, and a toggle goes back through setData.
 */
#include "TableViewCheckCell.h"

#include "UIManager.h"
#include "ViewDrawing.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

TableViewCheckCell::TableViewCheckCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

int TableViewCheckCell::hitTest(const QPointF &point, const QRectF &cell)
{
    return cell.contains(point) ? kCheckBoxHit : 0;
}

QString TableViewCheckCell::sliceNameForState(Qt::CheckState state)
{
    return state == Qt::Unchecked ? QStringLiteral("Slice-picture-109_") : QStringLiteral("Slice-picture-113_");
}

void TableViewCheckCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (hidden_)
        return;
    const auto state = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    const QImage image = UIManager::sliceNamedInMain(sliceNameForState(state));
    if (image.isNull())
        return;
    const QSizeF s = ViewDrawing::pointSize(image);
    const QRectF f = option.rect;
    // Truncating keeps the offset whole: a slice 16 wide in a cell 25 wide starts 4 from the left,
    // not 4.5.
    const QPointF origin(f.x() + std::trunc((f.width() - s.width()) / 2),
                         f.y() + std::trunc((f.height() - s.height()) / 2));
    const bool enabled = index.flags() & Qt::ItemIsEnabled;
    ViewDrawing::drawImageAt(*painter, origin, image, enabled ? 1.0 : 0.5);
}

bool TableViewCheckCell::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease || !model)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !(hitTest(mouse->position(), option.rect) & kCheckBoxFlag))
        return false;
    const Qt::ItemFlags flags = index.flags();
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    const auto state = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    // Any state but unchecked becomes unchecked, so a mixed box clears first and is checked by the
    // next click; a refused setData reports the event as unhandled.
    return model->setData(index, state == Qt::Unchecked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}
