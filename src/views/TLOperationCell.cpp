/*
 * Draws a picture button in an item view's cell and turns a press on it into a clicked signal. The
 * press arrives through editorEvent, which remembers the index and puts an event filter on the
 * viewport; the left button's release, caught by that filter, clears the state and sends the
 * signal. The delegate's parent has to be the item view, since both the repaints and the tracking
 * reach the viewport through it.
 */
#include "TLOperationCell.h"

#include "TableGeometry.h"
#include "UIManager.h"
#include "ViewDrawing.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

TLOperationCell::TLOperationCell(QObject *parent)
    : QStyledItemDelegate(parent)
{
    imageName_ = QStringLiteral("MainSlice");
    normalSliceName_ = QStringLiteral("slice-775_");
    hoverSliceName_ = QStringLiteral("slice-776_");
    downSliceName_ = QStringLiteral("slice-777_");
    // Buttons stay hidden until setHidden(false) or a row's HiddenRole says otherwise.
    hidden_ = true;
}

void TLOperationCell::setHidden(bool hidden)
{
    hidden_ = hidden;
    if (auto *view = qobject_cast<QAbstractItemView *>(parent()))
        view->viewport()->update();
}

bool TLOperationCell::rowHidden(const QModelIndex &index) const
{
    const QVariant v = index.data(HiddenRole);
    // A value the model gives for the row wins over the delegate's flag, in both directions.
    return v.isValid() ? v.toBool() : hidden_;
}

QString TLOperationCell::currentSliceName(const QModelIndex &index) const
{
    // An invalid index counts as enabled, so a picture can be chosen without a row.
    const bool enabled = !index.isValid() || (index.flags() & Qt::ItemIsEnabled);
    const QVariant over = index.data(MouseOverRole);
    const bool mouseOver = over.isValid() ? over.toBool() : mouseOver_;
    // The validity test matters because an empty pressed_ would equal an invalid index and look
    // pressed.
    const bool mouseDown = pressed_.isValid() && pressed_ == index;
    return TableGeometry::operationCellSlice(enabled, mouseOver, mouseDown, normalSliceName_, hoverSliceName_,
                                             downSliceName_, disableSliceName_);
}

QRectF TLOperationCell::imageRect(const QRectF &cell, const QModelIndex &index) const
{
    const QImage image = UIManager::sliceNamed(currentSliceName(index), imageName_);
    const QSizeF s = ViewDrawing::pointSize(image);
    // Five points from the left and centred vertically: an image 20 high in a cell 30 high starts
    // 5 below the cell's top.
    return QRectF(cell.x() + 5, cell.y() + (cell.height() - s.height()) / 2, s.width(), s.height());
}

void TLOperationCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (rowHidden(index))
        return;
    const QImage image = UIManager::sliceNamed(currentSliceName(index), imageName_);
    if (image.isNull())
        return;
    painter->drawImage(imageRect(option.rect, index), image);
}

QSize TLOperationCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSizeF s = ViewDrawing::pointSize(UIManager::sliceNamed(normalSliceName_, imageName_));
    // The added 10 is the left margin of 5 and as much on the right, so a 20 point image asks for
    // 30. The normal picture is measured whatever the cell's state, which keeps the size steady.
    return QSize(int(s.width()) + 10, std::max(int(s.height()), QStyledItemDelegate::sizeHint(option, index).height()));
}

bool TLOperationCell::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonPress || rowHidden(index))
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !imageRect(option.rect, index).contains(mouse->position()))
        return false;
    // Once the press began on the image, a release anywhere sends the action: watch the viewport for it.
    pressed_ = index;
    if (auto *view = qobject_cast<QAbstractItemView *>(parent())) {
        tracked_ = view->viewport();
        tracked_->installEventFilter(this);
        view->viewport()->update(option.rect);
    }
    // The press counts as handled only when it hits the picture of a visible button; elsewhere the
    // view deals with it.
    return true;
}

bool TLOperationCell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tracked_ && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        tracked_->removeEventFilter(this);
        tracked_ = nullptr;
        // The index is copied and the pressed state cleared before the signal, so a slot already
        // finds the button released.
        const QPersistentModelIndex index = pressed_;
        pressed_ = QPersistentModelIndex();
        if (auto *view = qobject_cast<QAbstractItemView *>(parent()))
            view->viewport()->update();
        // A persistent index turns invalid if its row is removed between press and release, and
        // then no click is sent.
        if (index.isValid())
            Q_EMIT clicked(index);
        return true;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
