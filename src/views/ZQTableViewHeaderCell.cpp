/*
 * Paints one column header into a rectangle given by the caller, using colours, font and image
 * held in the object and changing none of them. It works from back to front: background, edge
 * lines, title, sort arrow, image, each drawn over what came before. drawDivider_ picks one of two
 * background styles; both leave in remainder the area where title and image are placed.
 */
#include "ZQTableViewHeaderCell.h"

#include "TableGeometry.h"
#include "ThemeColor.h"
#include "UIManager.h"
#include "ViewDrawing.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

// Both gradient ends are the same colour, so the default background is flat. The colours taken
// here stay until a setter replaces them, while the divider, pressed and line colours are looked
// up at each drawing.
ZQTableViewHeaderCell::ZQTableViewHeaderCell()
    : headTextColor_(ThemeColor::headerCellTextColor().resolvedThemeColor())
    , headTextFont_(QGuiApplication::font())
    , backgroundGradient_(CTGradient::gradientWithBeginningColor(ThemeColor::headerCellColor().resolvedThemeColor(),
                                                                 ThemeColor::headerCellColor().resolvedThemeColor()))
    , backgroundColor_(ThemeColor::headerCellColor().resolvedThemeColor())
{
}

QString ZQTableViewHeaderCell::sortIndicatorSliceName(Qt::SortOrder order)
{
    return order == Qt::AscendingOrder ? QStringLiteral("RedArrow_Btn_Normal_")
                                       : QStringLiteral("IncArrow_Btn_Normal_");
}

void ZQTableViewHeaderCell::drawWithFrame(QPainter &p, const QRectF &frame, const QString &title, bool highlighted,
                                          std::optional<Qt::SortOrder> sort) const
{
    p.save();
    // A one-point strip along the bottom edge and the remainder above it.
    QRectF remainder(frame.x(), frame.y(), frame.width(), frame.height() - 1);
    const QRectF bottomStrip(frame.x(), frame.bottom() - 1, frame.width(), 1);
    if (drawDivider_) {
        backgroundGradient_.fillRect(p, remainder, 90);
        if (highlighted)
            p.fillRect(remainder, ThemeColor::headerCellPressedColor().resolvedThemeColor());
        // Two points wide from frame.right() - 1: a frame from 0 to 100 gets 99 to 101.
        p.fillRect(QRectF(frame.right() - 1, frame.y(), 2, frame.height()),
                   ThemeColor::headerCellDividerColor().resolvedThemeColor());
    } else {
        p.fillRect(frame,
                   backgroundColor_.isValid() ? backgroundColor_ : ThemeColor::headerCellColor().resolvedThemeColor());
        backgroundGradient_.fillRect(p, remainder, 90);
        const QColor line = ThemeColor::mediaInfoboxLineColor();
        if (drawBottomLine_)
            p.fillRect(bottomStrip, line);
        if (drawTopLine_) {
            p.fillRect(QRectF(frame.x(), frame.y(), frame.width(), 1), line);
            // Rebuilt below the top line: in a 32-point frame remainder moves from 0-31 to 1-32,
            // so title and image sit one point lower.
            remainder = QRectF(frame.x(), frame.y() + 1, frame.width(), frame.height() - 1);
        }
    }
    if (!title.isEmpty()) {
        const QFontMetricsF metrics(headTextFont_);
        const QRectF t = TableGeometry::headerTitleRect(remainder, metrics.height(), headTextMarginLeft_);
        p.setFont(headTextFont_);
        p.setPen(headTextColor_);
        const QString text = metrics.elidedText(title, Qt::ElideRight, t.width());
        p.drawText(t.translated(0, remainder.y()), int(headTextAlignment_ & Qt::AlignHorizontal_Mask) | Qt::AlignTop,
                   text);
    }
    if (sort) {
        const QImage arrow = UIManager::sliceNamedInMain(sortIndicatorSliceName(*sort));
        const QSizeF s = ViewDrawing::pointSize(arrow);
        // A 9-point arrow in a frame 100 wide starts at 100 - 9 - 5 = 86.
        ViewDrawing::drawImageAt(
            p, QPointF(frame.right() - s.width() - 5, frame.y() + (frame.height() - s.height()) / 2), arrow);
    }
    if (!headImage_.isNull()) {
        const QSizeF s = ViewDrawing::pointSize(headImage_);
        ViewDrawing::drawImageAt(p, TableGeometry::centredOrigin(remainder, s), headImage_);
    }
    p.restore();
}
