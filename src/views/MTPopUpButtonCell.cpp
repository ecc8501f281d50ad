/*
 * Replaces the combo box's own painting with a three-image bezel, an optional title image and the
 * current text, while Qt still runs the list. Opening and closing the list rewrites the colour and
 * font stored in the items; the closed title is painted from the palette and the widget's font
 * instead.
 */
#include "MTPopUpButtonCell.h"

#include "ThemeColor.h"
#include "ViewDrawing.h"

#include <QPainter>

MTPopUpButtonCell::MTPopUpButtonCell(QWidget *parent)
    : QComboBox(parent)
{
}

QRect MTPopUpButtonCell::titleRectForBounds(const QRect &bounds) const
{
    QRect r = bounds.adjusted(8, 0, -20, 0);
    if (!title_.isNull()) {
        // setX() moves the left edge and keeps the right one. With bounds 100 wide at x 0 and an
        // image 16 wide, the rectangle goes from x 8, width 72, to x 23, width 57, then to width
        // 47.
        r.setX(bounds.x() + int(ViewDrawing::pointSize(title_).width()) + 7);
        r.setWidth(r.width() - 10);
    }
    return r;
}

void MTPopUpButtonCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QImage l = left_, m = middle_, r = right_;
    // One missing part replaces the whole set, so own and default images are never mixed.
    if (l.isNull() || m.isNull() || r.isNull()) {
        l = ViewDrawing::namedImage(QStringLiteral("select_l"));
        m = ViewDrawing::namedImage(QStringLiteral("select_m"));
        r = ViewDrawing::namedImage(QStringLiteral("select_r"));
    }
    // The bezel is not stretched above its image's height but centred: 22 in a widget 30 high
    // starts at y 4.
    const qreal h = l.isNull() ? height() : std::min<qreal>(height(), ViewDrawing::pointSize(l).height());
    const QRectF bezel(0, (height() - h) / 2, width(), h);
    ViewDrawing::drawThreePartImage(p, bezel, l, m, r);
    if (!title_.isNull()) {
        const QSizeF s = ViewDrawing::pointSize(title_);
        ViewDrawing::drawImageAt(p, QPointF(4, (height() - s.height()) / 2), title_);
    }
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.setFont(font());
    p.drawText(titleRectForBounds(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, currentText());
}

void MTPopUpButtonCell::setItemTitleColor(const QColor &color)
{
    // Only items present now are changed; later ones get their colour when the list next opens or
    // closes.
    for (int i = 0; i < count(); ++i) {
        setItemData(i, color, Qt::ForegroundRole);
        setItemData(i, ViewDrawing::systemFont(12), Qt::FontRole);
    }
}

void MTPopUpButtonCell::showPopup()
{
    // The open list is drawn by Qt on the palette's field colour; the closed title sits on the dark face.
    setItemTitleColor(ThemeColor::commonTextColor().resolvedThemeColor());
    QComboBox::showPopup();
    update();
}

void MTPopUpButtonCell::hidePopup()
{
    QComboBox::hidePopup();
    setItemTitleColor(ThemeColor::textOnDarkColor().resolvedThemeColor());
    update();
}
