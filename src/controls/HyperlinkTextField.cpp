/*
 * Shows laid-out text and handles its links. Painting, hit-testing and the link queries go through
 * linkLayout, which fits the layout to the current size first, so they agree on where a link is.
 * Mouse moves turn the visible link rectangles into a cursor shape and a hovered run; a left
 * release looks the link up afresh and opens it.
 */
#include "HyperlinkTextField.h"

#include "LinkHover.h"
#include "LinkOpener.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

HyperlinkTextField::HyperlinkTextField(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    layout_.setDefaultFont(font());
}

void HyperlinkTextField::setHtml(const QString &html)
{
    layout_.setHtml(html);
    relayout();
}

void HyperlinkTextField::setText(const QString &text)
{
    layout_.setPlainText(text);
    relayout();
}

QRectF HyperlinkTextField::titleRect() const
{
    return QRectF(rect()).adjusted(2, 0, -2, 0);
}

// Has to run after a change of text, font or size; the font is passed on again because the layout
// holds its own default.
void HyperlinkTextField::relayout()
{
    layout_.setDefaultFont(font());
    layout_.layout(titleRect());
    update();
}

const LinkTextLayout &HyperlinkTextField::linkLayout() const
{
    layout_.layout(titleRect());
    return layout_;
}

QList<HyperlinkTextField::Info> HyperlinkTextField::hyperlinkInfos() const
{
    QList<Info> infos;
    for (const LinkTextLayout::Run &run : linkLayout().runs())
        for (const QRectF &r : run.rects)
            infos.append({run.start, run.length, run.href, r});
    return infos;
}

// Clips the links to the bounding box of the visible region: a link from y 90 to 110 in a widget
// cut off at 100 yields a rectangle 10 high. Links wholly outside are dropped.
QList<QRectF> HyperlinkTextField::cursorRects() const
{
    const QRectF visible = visibleRegion().boundingRect();
    QList<QRectF> rects;
    for (const Info &info : hyperlinkInfos()) {
        const QRectF r = info.rect.intersected(visible);
        if (!r.isEmpty())
            rects.append(r);
    }
    return rects;
}

QUrl HyperlinkTextField::urlAt(const QPointF &point) const
{
    const std::optional<LinkTextLayout::Run> run = linkLayout().runAt(point);
    return run ? LinkTextLayout::urlOf(run->href) : QUrl();
}

QSize HyperlinkTextField::sizeHint() const
{
    return QSize(200, fontMetrics().height() + 4);
}

void HyperlinkTextField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The underlay goes below the text, so it is painted first. A link wrapped over two lines is
    // one run with several rectangles, and all of them light up together.
    if (hoveredRun_ >= 0 && isEnabled())
        for (const LinkTextLayout::Run &run : linkLayout().runs())
            if (run.start == hoveredRun_)
                LinkHover::paintUnderlay(p, run.rects, palette().color(QPalette::Link));
    linkLayout().draw(p, palette());
}

void HyperlinkTextField::setHoveredRun(int start)
{
    if (start == hoveredRun_)
        return;
    hoveredRun_ = start;
    update();
}

void HyperlinkTextField::leaveEvent(QEvent *event)
{
    setHoveredRun(-1);
    QWidget::leaveEvent(event);
}

void HyperlinkTextField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void HyperlinkTextField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        relayout();
    QWidget::changeEvent(event);
}

void HyperlinkTextField::mouseMoveEvent(QMouseEvent *event)
{
    bool overLink = false;
    for (const QRectF &r : cursorRects())
        if (r.contains(event->position()))
            overLink = true;
    if (overLink)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // Asked only over a visible part, so the hover look and the hand cursor appear together.
    const std::optional<LinkTextLayout::Run> run = overLink ? linkLayout().runAt(event->position()) : std::nullopt;
    setHoveredRun(run ? run->start : -1);
    QWidget::mouseMoveEvent(event);
}

void HyperlinkTextField::mousePressEvent(QMouseEvent *event)
{
    // Accepted so that the press is not passed on to the parent widget.
    event->accept();
}

void HyperlinkTextField::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QUrl url = urlAt(event->position());
    if (!url.isEmpty())
        LinkOpener::open(url);
}
