#include "UrlLabel.h"

#include "LinkOpener.h"

#include <QMouseEvent>
#include <QPainter>

UrlLabel::UrlLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAutoFillBackground(false);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    setPalette(pal);
    setCursor(Qt::PointingHandCursor);
}

QUrl UrlLabel::target() const
{
    return url_.isEmpty() ? QUrl(text()) : url_;
}

void UrlLabel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void UrlLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        LinkOpener::open(target());
}

void UrlLabel::paintEvent(QPaintEvent *)
{
    // Truncated in the middle when it does not fit.
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const QRect r = contentsRect();
    p.drawText(r, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideMiddle, r.width()));
}
