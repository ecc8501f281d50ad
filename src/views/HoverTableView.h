#pragma once

#include "HoverTableRowView.h"
#include "NSTableViewExt.h"

// A table whose rows light up under the pointer and draw their own selection (HoverTableRowView), with
// separators continued into the empty space below the last row.
class HoverTableView : public NSTableViewExt
{
    Q_OBJECT
public:
    explicit HoverTableView(QWidget *parent = nullptr);

    HoverTableRowView &rowView() { return rowView_; }
    int hoveredRow() const { return hoveredRow_; }
    // The bottom of the last row (0 without rows), in the viewport.
    qreal yPositionPastLastRow() const;
    // Where the separators below the rows go.
    QList<qreal> emptySpaceSeparatorPositions() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHoveredRow(int row);

    HoverTableRowView rowView_;
    int hoveredRow_ = -1;
};
