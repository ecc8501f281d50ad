/*
 * Draws one menu row and turns a press into a signal. Selection and hover both light the row, and
 * painting derives the background and icon from them, so state changes need a repaint to show. The
 * plain setters only store their values; the caller triggers the repaint.
 */
#include "MenuItemView.h"

#include "ThemeColor.h"
#include "ViewDrawing.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

MenuItemView::MenuItemView(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void MenuItemView::sendTargetAction()
{
    if (enable_)
        Q_EMIT triggered(this);
}

void MenuItemView::mousePressEvent(QMouseEvent *event)
{
    // A disabled row is marked too, though it emits nothing. No handler here clears the mark; the
    // owner does so through setIsSelected().
    setIsSelected(true);
    sendTargetAction();
    QWidget::mousePressEvent(event);
    // QWidget's handler ignores the press, which would pass it on to the parent; accepting it
    // afterwards stops it here.
    event->accept();
    update();
}

void MenuItemView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (enable_) {
        hover_ = true;
        repaint();
    }
}

void MenuItemView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (enable_) {
        hover_ = false;
        repaint();
    }
}

void MenuItemView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool lit = selected_ || hover_;
    // The colour is chosen anew on each paint, so one given to setBgColor() lasts only until then.
    if (!enable_)
        bgColor_ = ThemeColor::backgroundColor();
    else if (lit)
        bgColor_ = ThemeColor::titleBarColor();
    else
        bgColor_ = ThemeColor::popWinBackgroundColor();
    p.fillRect(rect(), bgColor_);
    const QImage icon = lit ? alterIcon_ : icon_;
    if (!icon.isNull()) {
        const QSizeF s = ViewDrawing::pointSize(icon);
        ViewDrawing::drawImageAt(p, QPointF(10, (height() - s.height()) * 0.5), icon);
    }
    if (title_.isEmpty())
        return;
    const QFont font = ViewDrawing::systemFont(11);
    const QFontMetricsF metrics(font);
    const QString text = metrics.elidedText(title_, Qt::ElideRight, 200);
    const QSizeF t = metrics.size(Qt::TextSingleLine, text);
    p.setFont(font);
    p.setPen(ThemeColor::commonTextColor().resolvedThemeColor());
    // Uses the normal icon's width even when lit, so the title stays put on hover; an icon 16 wide
    // puts it at x 32.
    const qreal x = ViewDrawing::pointSize(icon_).width() + 6 + 10;
    p.drawText(QRectF(x, (height() - t.height()) * 0.5, t.width() + 1, t.height()), Qt::AlignLeft | Qt::TextSingleLine,
               text);
}
