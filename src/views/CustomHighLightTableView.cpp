/*
 * Replaces the table's own selection colour with a fill of whole rows. The palette's highlight is
 * made transparent, paintEvent fills the selected rows first, and the base class then draws the
 * cells on top.
 */
#include "CustomHighLightTableView.h"

#include "ThemeColor.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

CustomHighLightTableView::CustomHighLightTableView(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    QPalette pal = palette();
    // An opaque highlight would cover the row fill, which is painted beneath the cells.
    pal.setColor(QPalette::Highlight, Qt::transparent);
    pal.setColor(QPalette::HighlightedText, pal.color(QPalette::Text));
    setPalette(pal);
}

void CustomHighLightTableView::setHighlightColor(const QColor &color)
{
    highlightColor_ = color;
    viewport()->update();
}

QColor CustomHighLightTableView::effectiveHighlightColor() const
{
    return highlightColor_.isValid() ? highlightColor_ : ThemeColor::rowSelectedColor().resolvedThemeColor();
}

void CustomHighLightTableView::initViewItemOption(QStyleOptionViewItem *option) const
{
    QTableView::initViewItemOption(option);
    // The row fill is ours (the palette's highlight is clear); its text is the selection's.
    option->palette.setColor(QPalette::HighlightedText, ThemeColor::rowSelectedTextColor().resolvedThemeColor());
}

void CustomHighLightTableView::paintEvent(QPaintEvent *event)
{
    // A table without a model has no selection model.
    if (selectionModel()) {
        QPainter p(viewport());
        for (const QModelIndex &index : selectionModel()->selectedRows()) {
            // Spans the viewport, so the fill also reaches past the last column.
            const QRect row(0, rowViewportPosition(index.row()), viewport()->width(), rowHeight(index.row()));
            // Skips selected rows that are scrolled away or outside the area being repainted.
            if (row.intersects(event->rect()))
                p.fillRect(row, effectiveHighlightColor());
        }
    }
    QTableView::paintEvent(event);
}
