#pragma once

#include "CTGradient.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// The look of one column header: a flat light background, a white divider at the column's right edge
// or thin lines along the top and bottom edges, the title in its own font, colour, alignment and left
// margin, an optional centred image, and the sort indicator drawn from two skin slices.
// TableViewHeaderCellView draws a header's sections with it.
class ZQTableViewHeaderCell
{
public:
    ZQTableViewHeaderCell();

    int sortType() const { return sortType_; }
    void setSortType(int type) { sortType_ = type; }
    QColor headTextColor() const { return headTextColor_; }
    void setHeadTextColor(const QColor &color) { headTextColor_ = color; }
    QFont headTextFont() const { return headTextFont_; }
    void setHeadTextFont(const QFont &font) { headTextFont_ = font; }
    Qt::Alignment headTextAlignment() const { return headTextAlignment_; }
    void setHeadTextAlignment(Qt::Alignment alignment) { headTextAlignment_ = alignment; }
    qreal headTextMarginLeft() const { return headTextMarginLeft_; }
    void setHeadTextMarginLeft(qreal margin) { headTextMarginLeft_ = margin; }
    CTGradient backgroundGradient() const { return backgroundGradient_; }
    void setBackgroundGradient(const CTGradient &gradient) { backgroundGradient_ = gradient; }
    QImage headImage() const { return headImage_; }
    void setHeadImage(const QImage &image) { headImage_ = image; }
    bool drawDivider() const { return drawDivider_; }
    void setDrawDivider(bool draw) { drawDivider_ = draw; }
    bool drawTopLine() const { return drawTopLine_; }
    void setDrawTopLine(bool draw) { drawTopLine_ = draw; }
    bool drawBottomLine() const { return drawBottomLine_; }
    void setDrawBottomLine(bool draw) { drawBottomLine_ = draw; }
    // The fill under the line style (white when invalid).
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor &color) { backgroundColor_ = color; }

    // Draws the cell into frame (y down) with its title; sort: the column's sort order, if sorted.
    void drawWithFrame(QPainter &painter, const QRectF &frame, const QString &title, bool highlighted,
                       std::optional<Qt::SortOrder> sort) const;
    // The slice of the sort indicator: "RedArrow_Btn_Normal_" ascending, "IncArrow_Btn_Normal_"
    // descending.
    static QString sortIndicatorSliceName(Qt::SortOrder order);

private:
    int sortType_ = 2;
    QColor headTextColor_;
    QFont headTextFont_;
    Qt::Alignment headTextAlignment_ = Qt::AlignLeft;
    qreal headTextMarginLeft_ = 0;
    CTGradient backgroundGradient_;
    QImage headImage_;
    bool drawDivider_ = true;
    bool drawTopLine_ = true;
    bool drawBottomLine_ = false;
    QColor backgroundColor_;
};
