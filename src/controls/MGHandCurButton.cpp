#include "MGHandCurButton.h"

#include "ImageButtonLook.h"

#include <QMouseEvent>

MGHandCurButton::MGHandCurButton(QWidget *parent)
    : MGHandCurButton(QString(), parent)
{
}

MGHandCurButton::MGHandCurButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}

qreal MGHandCurButton::contentWidth() const
{
    qreal w = fontMetrics().horizontalAdvance(text());
    if (!icon().isNull())
        w += iconSize().width() + (text().isEmpty() ? 0 : 4);
    return w;
}

QRectF MGHandCurButton::activeRect() const
{
    return ImageButtonLook::handCursorActiveRect(size(), contentWidth());
}

void MGHandCurButton::mousePressEvent(QMouseEvent *event)
{
    // A press outside the active part is ignored, and so is the rest of that click.
    tracking_ = activeRect().contains(event->position());
    if (tracking_)
        QPushButton::mousePressEvent(event);
    else
        event->accept();
}

void MGHandCurButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (tracking_)
        QPushButton::mouseReleaseEvent(event);
    tracking_ = false;
}

void MGHandCurButton::mouseMoveEvent(QMouseEvent *event)
{
    if (tracking_)
        QPushButton::mouseMoveEvent(event);
}
