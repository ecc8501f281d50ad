/*
 * Paints the entire header itself instead of letting QHeaderView draw its sections, and follows
 * the pointer so that clickable sections can show hover and press. The mouse handlers keep
 * hoverSection_ and pressedSection_, and paintEvent reads them together with the colours and flags
 * that the setters store. Each handler passes its event on to QHeaderView at the end, so the base
 * class's own reaction to the mouse still takes place.
 */
#include "ZQCustomTableHeaderView.h"

#include "DrawingFunctions.h"
#include "ThemeColor.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

// The colours are resolved once, here, and kept as plain values; a later change of palette or
// theme reaches them only through the setters.
ZQCustomTableHeaderView::ZQCustomTableHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
    , dividerColor_(ThemeColor::tableLineColor().resolvedThemeColor())
    , topLineColor_(ThemeColor::tableLineColor().resolvedThemeColor())
    , bottomLineColor_(ThemeColor::tableLineColor().resolvedThemeColor())
    , textColor_(palette().color(QPalette::ButtonText))
    , backgroundColor_(palette().color(QPalette::Button))
{
    // Titles start at the column's left edge (plus the margin) unless a column says otherwise.
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Without tracking, move events come only while a button is held, and the hover in
    // mouseMoveEvent would not follow a free pointer.
    viewport()->setMouseTracking(true);
}

// Builds one setter per line below: it stores the value and repaints the viewport, even when the
// value is the same.
#define VANTIQA_HEADER_SETTER(setter, member, type)                                                                    \
    void ZQCustomTableHeaderView::setter(type value)                                                                   \
    {                                                                                                                  \
        member = value;                                                                                                \
        viewport()->update();                                                                                          \
    }
VANTIQA_HEADER_SETTER(setDrawDivider, drawDivider_, bool)
VANTIQA_HEADER_SETTER(setDividerColor, dividerColor_, const QColor &)
VANTIQA_HEADER_SETTER(setDrawTopLine, drawTopLine_, bool)
VANTIQA_HEADER_SETTER(setTopLineColor, topLineColor_, const QColor &)
VANTIQA_HEADER_SETTER(setDrawBottomLine, drawBottomLine_, bool)
VANTIQA_HEADER_SETTER(setBottomLineColor, bottomLineColor_, const QColor &)
VANTIQA_HEADER_SETTER(setTextColor, textColor_, const QColor &)
VANTIQA_HEADER_SETTER(setBackgroundColor, backgroundColor_, const QColor &)
VANTIQA_HEADER_SETTER(setLeftMargin, leftMargin_, uint)
#undef VANTIQA_HEADER_SETTER

void ZQCustomTableHeaderView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    const QRectF r = event->rect();
    p.fillRect(r, backgroundColor_);
    // The lines run along the header's own top and bottom edges, across the part being redrawn.
    const qreal top = 0.5, bottom = viewport()->height() - 0.5;
    // In a header 32 points high the lines sit at y 0.5 and 31.5, so a one-point pen covers 0 to 1
    // and 31 to 32, inside the viewport.
    if (drawTopLine_) {
        p.setPen(QPen(topLineColor_, 1.0));
        p.drawLine(QPointF(r.left(), top), QPointF(r.right(), top));
    }
    if (drawBottomLine_) {
        p.setPen(QPen(bottomLineColor_, 1.0));
        p.drawLine(QPointF(r.left(), bottom), QPointF(r.right(), bottom));
    }
    if (!model())
        return;
    // Stays null when no section is visible, which suppresses the closing divider after the loop.
    QRectF last;
    // Goes by visual order, so that last ends up as the final visible section even after columns
    // were moved; everything else uses logical indexes.
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical))
            continue;
        const QRectF h(sectionViewportPosition(logical), 0, sectionSize(logical), viewport()->height());
        last = h;
        if (logical == pressedSection_)
            p.fillRect(h, ThemeColor::headerCellPressedColor().resolvedThemeColor());
        // A clickable title shows the pointer and the press with a ring: the title keeps its colour.
        if (logical == pressedSection_ || logical == hoverSection_)
            DrawingFunctions::drawStateRing(p, h);
        if (drawDivider_) {
            p.setPen(QPen(dividerColor_, 0.5));
            p.drawLine(QPointF(h.left(), h.top()), QPointF(h.left(), h.bottom()));
        }
        const QString title = model()->headerData(logical, orientation(), Qt::DisplayRole).toString();
        if (title.isEmpty())
            continue;
        // Only the horizontal part of the alignment is used, since the vertical place is computed
        // below.
        const QVariant alignment = model()->headerData(logical, orientation(), Qt::TextAlignmentRole);
        const Qt::Alignment horizontal
            = (alignment.isValid() ? Qt::Alignment(alignment.toInt()) : defaultAlignment()) & Qt::AlignHorizontal_Mask;
        const QRectF t = h.adjusted(0, 1, 0, -1);
        const qreal textHeight = QFontMetricsF(font()).height();
        p.setFont(font());
        p.setPen(textColor_);
        // With a height of 32 and a font height of 16, the title starts at y (30 - 16) / 2 = 7;
        // AlignTop keeps it there.
        p.drawText(QRectF(t.x() + leftMargin_, (t.height() - textHeight) / 2, t.width(), t.height()),
                   int(horizontal) | Qt::AlignTop | Qt::TextSingleLine, title);
    }
    // Each section drew only its left edge, so the last one still needs its right edge.
    if (drawDivider_ && !last.isNull()) {
        p.setPen(QPen(dividerColor_, 0.5));
        p.drawLine(QPointF(last.right(), last.top()), QPointF(last.right(), last.bottom()));
    }
}

void ZQCustomTableHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    const int section = sectionsClickable() ? logicalIndexAt(event->position().toPoint()) : -1;
    if (section != hoverSection_) {
        hoverSection_ = section;
        viewport()->update();
    }
    QHeaderView::mouseMoveEvent(event);
}

void ZQCustomTableHeaderView::mousePressEvent(QMouseEvent *event)
{
    if (sectionsClickable() && event->button() == Qt::LeftButton) {
        pressedSection_ = logicalIndexAt(event->position().toPoint());
        viewport()->update();
    }
    QHeaderView::mousePressEvent(event);
}

// The release of any button ends the pressed look, wherever the pointer is by then.
void ZQCustomTableHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    if (pressedSection_ >= 0) {
        pressedSection_ = -1;
        viewport()->update();
    }
    QHeaderView::mouseReleaseEvent(event);
}

void ZQCustomTableHeaderView::leaveEvent(QEvent *event)
{
    if (hoverSection_ >= 0) {
        hoverSection_ = -1;
        viewport()->update();
    }
    QHeaderView::leaveEvent(event);
}
