/*
 * Paints a stack of text rows from the bottom up and turns pointer positions into row numbers.
 * TableGeometry measures upward from the view's bottom edge, so painting flips its rectangles to
 * Qt's downward axis, and the mouse handlers flip the pointer's y before asking for a row. Those
 * handlers share one optional highlighted row, which painting reads; a press also reports to the
 * delegate.
 */
#include "MTArrowPopView.h"

#include "MTArrowPopViewDelegate.h"
#include "TableGeometry.h"
#include "ThemeColor.h"
#include "ViewDrawing.h"

#include <QMouseEvent>
#include <QPainter>

MTArrowPopView::MTArrowPopView(const QString &headPath, const QString &bodyPath, const QString &tailPath,
                               bool isVertical, QWidget *parent)
    : QWidget(parent)
    , vertical_(isVertical)
{
    if (!headPath.isEmpty())
        head_ = ViewDrawing::namedImage(headPath);
    if (!bodyPath.isEmpty())
        body_ = ViewDrawing::namedImage(bodyPath);
    if (!tailPath.isEmpty())
        tail_ = ViewDrawing::namedImage(tailPath);
    // Without tracking, Qt sends moves only while a button is held, and hovering would light no
    // row.
    setMouseTracking(true);
}

void MTArrowPopView::addOneRowString(const QString &text)
{
    if (text.isEmpty())
        return;
    // Inserting at the front shifts older rows up: after adding A and then B the list is B, A,
    // with B drawn lowest.
    rows_.insert(0, text);
    update();
}

void MTArrowPopView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF bounds = rect();
    if (!head_.isNull() && !body_.isNull() && !tail_.isNull())
        ViewDrawing::drawThreePartImage(p, bounds, head_, body_, tail_, vertical_);
    else
        p.fillRect(bounds, ThemeColor::menuBackgroundColor().resolvedThemeColor());
    p.setFont(ViewDrawing::systemFont(13));
    const qreal h = height();
    // In a view 100 high, a rectangle at y 10 with height 20 gets its top at 100 - 10 - 20 = 70.
    auto down = [h](const QRectF &up) { return QRectF(up.x(), h - up.y() - up.height(), up.width(), up.height()); };
    for (int i = 0; i < rows_.size(); ++i) {
        const QRectF row = TableGeometry::arrowPopRowRect(i, width());
        const bool lit = highlighted_ && *highlighted_ == i;
        if (lit)
            p.fillRect(down(row), ThemeColor::selectionBGColor().resolvedThemeColor());
        // The line lies on this row's lower edge, so the lowest row has none.
        if (i > 0) {
            p.setPen(QPen(ThemeColor::menuSeparatorColor().resolvedThemeColor(), 0.2));
            p.drawLine(QPointF(0, h - row.y()), QPointF(width(), h - row.y()));
        }
        p.setPen(lit ? ThemeColor::selectionTextColor().resolvedThemeColor()
                     : ThemeColor::menuTextColor().resolvedThemeColor());
        p.drawText(down(TableGeometry::arrowPopTextRect(i, width())), Qt::AlignLeft | Qt::AlignVCenter, rows_.at(i));
    }
}

void MTArrowPopView::mouseMoveEvent(QMouseEvent *event)
{
    const int row = TableGeometry::arrowPopRowAt(localYUp(event->position()));
    if (highlighted_ && *highlighted_ == row)
        return;
    if (row < rows_.size())
        highlighted_ = row;
    else
        highlighted_.reset();
    update();
}

void MTArrowPopView::leaveEvent(QEvent *event)
{
    highlighted_.reset();
    update();
    QWidget::leaveEvent(event);
}

void MTArrowPopView::mousePressEvent(QMouseEvent *event)
{
    const qreal y = localYUp(event->position());
    const int row = TableGeometry::arrowPopRowAt(y);
    if (row < rows_.size())
        highlighted_ = row;
    update();
    // The index is worked out apart from row, because rows_ runs newest first while the delegate
    // counts in the order of adding.
    if (const auto index = TableGeometry::arrowPopReportedIndex(y, int(rows_.size())); index && delegate_)
        delegate_->popViewDidClickAtRowWithType(this, *index, type_);
}
