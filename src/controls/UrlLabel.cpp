/*
 * Draws its text itself as a link and opens the target on a left release inside the label. The
 * enter and leave handlers keep hovered_, which paintEvent reads to add the hover look under the
 * text.
 */
#include "UrlLabel.h"

#include "LinkHover.h"
#include "LinkOpener.h"
#include "ThemeColor.h"
#include "UrlLabelLayout.h"

#include <QMouseEvent>
#include <QPainter>

UrlLabel::UrlLabel(QWidget *parent)
    : QLabel(parent)
{
    // Keeps QLabel from reading markup in the text, which paintEvent draws character for
    // character.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAutoFillBackground(false);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
}

QUrl UrlLabel::target() const
{
    // The fallback parses the full text, not the shortened form that paintEvent may show.
    return url_.isEmpty() ? QUrl(text()) : url_;
}

void UrlLabel::mousePressEvent(QMouseEvent *event)
{
    // Accepting keeps the press from passing on to the parent widget.
    event->accept();
}

void UrlLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Dragging off the label before letting go cancels the opening.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        LinkOpener::open(target());
}

void UrlLabel::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QLabel::enterEvent(event);
}

void UrlLabel::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QLabel::leaveEvent(event);
}

void UrlLabel::paintEvent(QPaintEvent *)
{
    // Truncated in the middle when it does not fit.
    QPainter p(this);
    // The theme's link colour, read at each paint so that a theme change shows at once.
    const QColor colour = ThemeColor::linkColor().resolvedThemeColor();
    const QRect r = contentsRect();
    const QString shown = UrlLabelLayout::tidyElision(fontMetrics().elidedText(text(), Qt::ElideMiddle, r.width()));
    // The underlay is measured from the shortened string, so it fits the visible characters, and
    // is painted first so that the text lies over it.
    if (hovered_ && isEnabled())
        LinkHover::paintUnderlay(p, {QRectF(fontMetrics().boundingRect(r, int(alignment()), shown))}, colour);
    p.setPen(colour);
    p.drawText(r, int(alignment()), shown);
}
