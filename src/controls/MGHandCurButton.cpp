#include "MGHandCurButton.h"

#include "ImageButtonLook.h"
#include "LinkHover.h"

#include <QMouseEvent>
#include <QPainter>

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

void MGHandCurButton::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QPushButton::enterEvent(event);
}

void MGHandCurButton::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QPushButton::leaveEvent(event);
}

void MGHandCurButton::paintEvent(QPaintEvent *event)
{
    // A flat button draws no panel of its own on hover; as a link it shows the links' hover look.
    if (hovered_ && isFlat() && isEnabled() && !text().isEmpty()) {
        QPainter p(this);
        LinkHover::paintUnderlay(p, {QRectF(fontMetrics().boundingRect(rect(), Qt::AlignCenter, text()))},
                                 palette().color(QPalette::Link));
    }
    QPushButton::paintEvent(event);
}
