/*
 * Paints its layers from back to front: fill, gradient, pattern, title and lines. Option bits
 * switch each layer except the title, which appears whenever its text is not empty. The title
 * colour is taken from the theme once, at construction, while an unset base line colour is looked
 * up on each use.
 */
#include "KPXBox.h"

#include "ThemeColor.h"

#include <QFontMetricsF>
#include <QPainter>

KPXBox::KPXBox(QWidget *parent)
    : QWidget(parent)
    , titleColor_(ThemeColor::commonTextColor().resolvedThemeColor())
{
}

void KPXBox::setTitle(const QString &title)
{
    title_ = title;
    update();
}

QColor KPXBox::baselineColor() const
{
    return baselineColor_ ? *baselineColor_ : ThemeColor::splitterLineColor().resolvedThemeColor();
}

QRectF KPXBox::titleRect() const
{
    const QSizeF s = QFontMetricsF(font()).size(Qt::TextSingleLine, title_);
    return QRectF(titleOffset_, 0, s.width(), s.height());
}

std::optional<QRectF> KPXBox::titleUnderLineRect() const
{
    const qreal w = width() - 2 * titleUnderLineGap_;
    if (w <= 0)
        return std::nullopt;
    // Eight points below the title's bottom edge.
    const QRectF t = titleRect();
    // A title 16 high puts the line at y 23, ending at 24.
    return QRectF(titleUnderLineGap_, t.bottom() + 8 - 1, w, 1.0);
}

void KPXBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF b = rect();
    if (drawOption_ & Fill)
        p.fillRect(b, fillColor_);
    if ((drawOption_ & Gradient) && !gradient_.elements().empty())
        gradient_.fillRect(p, b, -90.0f);
    if ((drawOption_ & Pattern) && !pattern_.isNull())
        p.drawImage(b, pattern_);
    if (!title_.isEmpty()) {
        p.setFont(font());
        p.setPen(titleColor_);
        p.drawText(titleRect(), Qt::AlignLeft | Qt::TextSingleLine, title_);
    }
    if (drawOption_ & BaseLine) {
        p.setPen(QPen(baselineColor(), 1));
        // The half-point shift centres the one-point pen on the last pixel row: y 49.5 in a box 50
        // high.
        p.drawLine(QPointF(b.x() + 0.5, b.bottom() - 0.5), QPointF(b.right() + 0.5, b.bottom() - 0.5));
    }
    if (drawOption_ & TitleUnderLine) {
        if (const auto line = titleUnderLineRect())
            p.fillRect(*line, ThemeColor::boxLineColor().resolvedThemeColor());
    }
}
