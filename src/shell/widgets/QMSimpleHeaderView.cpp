/*
 * Everything is painted afresh in paintEvent: the fill, then the title, then the splitter line
 * over the fill's bottom edge. The title is read from the enclosing window at each paint and not
 * kept here, so whoever changes it has to ask for a repaint. Cutting and placing the title both go
 * through titleRect with the same font, which keeps the two in agreement.
 */
#include "QMSimpleHeaderView.h"

#include "ThemeColor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

QMSimpleHeaderView::QMSimpleHeaderView(QWidget *parent)
    : QWidget(parent)
{
    // The path in paintEvent leaves the outer top corners unpainted; this keeps a default
    // background from filling them.
    setAttribute(Qt::WA_TranslucentBackground);
}

void QMSimpleHeaderView::setBackgroundColor(const ColorRef &color)
{
    backgroundColor_ = color;
    update();
}

QRectF QMSimpleHeaderView::titleRect(const QRectF &bounds, const QSizeF &titleSize)
{
    // In 400 px, a 120 px title gets max(100, 140) = 140 on each side, exactly its own width; a
    // 300 px title gets max(100, 50) = 100 and is left with 200.
    const qreal dx = std::max(kMinimumTitleInset, (bounds.width() - titleSize.width()) / 2);
    const qreal dy = (bounds.height() - titleSize.height()) / 2;
    return bounds.adjusted(dx, dy, -dx, -dy);
}

QFont QMSimpleHeaderView::titleFont() const
{
    QFont f = font();
    f.setPixelSize(kTitlePixelSize);
    return f;
}

QString QMSimpleHeaderView::windowTitleText() const
{
    // A header without a parent is its own window, and its own title is not meant.
    return window() == this ? QString() : window()->windowTitle();
}

QString QMSimpleHeaderView::displayedTitle() const
{
    const QString title = windowTitleText();
    if (title.isEmpty())
        return title;
    const QFontMetricsF fm(titleFont());
    const QRectF r = titleRect(QRectF(rect()), QSizeF(fm.horizontalAdvance(title), fm.height()));
    // Bounds narrower than two minimum insets give a negative width, hence the floor of 0.
    return fm.elidedText(title, Qt::ElideRight, std::max<qreal>(0, r.width()));
}

void QMSimpleHeaderView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());

    // Rounded top corners, square bottom ones.
    QPainterPath path;
    const qreal r = kCornerRadius;
    path.moveTo(bounds.left(), bounds.bottom());
    path.lineTo(bounds.left(), bounds.top() + r);
    // Qt measures arc angles counter-clockwise from three o'clock, so 180 with a sweep of -90 runs
    // clockwise from the left edge to the top.
    path.arcTo(QRectF(bounds.left(), bounds.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(bounds.right() - r, bounds.top());
    path.arcTo(QRectF(bounds.right() - 2 * r, bounds.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(bounds.right(), bounds.bottom());
    path.closeSubpath();
    p.fillPath(path, backgroundColor());

    const QString title = displayedTitle();
    if (!title.isEmpty()) {
        p.setFont(titleFont());
        p.setPen(QColor(ThemeColor::commonTextColor()));
        const QFontMetricsF fm(titleFont());
        // Measured with the full title, as in displayedTitle; measuring the cut one could give
        // another rectangle than the one it was cut for.
        const QRectF at = titleRect(bounds, QSizeF(fm.horizontalAdvance(windowTitleText()), fm.height()));
        p.drawText(at, Qt::AlignCenter | Qt::TextSingleLine, title);
    }

    // The line runs through the middle of the last pixel row; without antialiasing it stays one
    // crisp row.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(ThemeColor::splitterLineColor()));
    p.drawLine(QPointF(0, bounds.height() - 0.5), QPointF(bounds.width(), bounds.height() - 0.5));
}
