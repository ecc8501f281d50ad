/*
 * Draws and toggles a check box image in table cells without keeping any check state: paint reads
 * Qt::CheckStateRole from the model and editorEvent writes the opposite value back. Hidden cells
 * are neither painted nor react to input.
 */
#include "MGTableViewCheckCell.h"

#include "CheckBoxLook.h"
#include "UIManager.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

MGTableViewCheckCell::MGTableViewCheckCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

bool MGTableViewCheckCell::isHidden(const QModelIndex &index) const
{
    const QVariant v = index.data(HiddenRole);
    // A value the model gives for the cell wins over the delegate-wide hidden_, in both
    // directions.
    return v.isValid() ? v.toBool() : hidden_;
}

void MGTableViewCheckCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (isHidden(index))
        return;
    // Partially checked counts as 1 and looks checked; a cell without check data converts to 0 and
    // looks unchecked.
    const int state = index.data(Qt::CheckStateRole).toInt() == Qt::Unchecked ? 0 : 1;
    const QImage image = UIManager::sliceNamedInMain(CheckBoxLook::tableCheckSlice(state));
    if (image.isNull())
        return;
    painter->save();
    painter->setOpacity(option.state.testFlag(QStyle::State_Enabled) ? 1.0 : 0.5);
    painter->drawImage(CheckBoxLook::centredImage(option.rect, image.deviceIndependentSize()), image);
    painter->restore();
}

QSize MGTableViewCheckCell::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    const QImage image = UIManager::sliceNamedInMain(CheckBoxLook::tableCheckSlice(1));
    // Adds 4 to each side length, so a 14 by 14 image asks for 18 by 18, the same as the fallback
    // without an image.
    return image.isNull() ? QSize(18, 18) : image.deviceIndependentSize().toSize() + QSize(4, 4);
}

bool MGTableViewCheckCell::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (isHidden(index) || !option.state.testFlag(QStyle::State_Enabled) || !index.flags().testFlag(Qt::ItemIsEnabled))
        return false;
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // A double click arrives as press, release, double click, release, so it toggles twice and
    // ends where it began.
    case QEvent::MouseButtonDblClick: {
        const auto *me = static_cast<QMouseEvent *>(event);
        // Presses inside the cell belong to the check box, not to the row selection.
        return me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
    }
    case QEvent::MouseButtonRelease: {
        const auto *me = static_cast<QMouseEvent *>(event);
        // Letting go outside the cell leaves the box unchanged.
        toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
        break;
    }
    case QEvent::KeyPress:
        toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
        break;
    default:
        break;
    }
    if (!toggle)
        return false;
    const bool on = index.data(Qt::CheckStateRole).toInt() != Qt::Unchecked;
    // A partially checked cell becomes unchecked. The model's answer is passed on, so a refused
    // change counts as an event not handled.
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
