#include "EditMenuLayout.h"

#include "ThemeColor.h"

#include <cmath>

namespace EditMenuLayout {

QColor colorWithHexString(const QString &text)
{
    QString s = text.trimmed().toUpper();
    if (s.size() < 6)
        return QColor(Qt::transparent);
    if (s.startsWith(QStringLiteral("0X")))
        s = s.mid(2);
    if (s.startsWith(QLatin1Char('#')))
        s = s.mid(1);
    if (s.size() != 6)
        return QColor(Qt::transparent);
    auto channel = [&s](int at) {
        bool ok = false;
        const int v = s.mid(at, 2).toInt(&ok, 16);
        return ok ? v : 0;
    };
    return QColor::fromRgbF(float(channel(0)) / 255.0f, float(channel(2)) / 255.0f, float(channel(4)) / 255.0f, 1);
}

QRectF imageRowFrame(const QSizeF &window, qreal k, qreal margin, qreal heightsAbove, qreal h)
{
    const qreal s = margin + heightsAbove;
    return QRectF(k + 1, window.height() - s - h, window.width() - k - 2, h);
}

QRectF backgroundAfterRow(const QRectF &background, qreal H, qreal margin, qreal heightsAbove, qreal h)
{
    const qreal s = margin + heightsAbove;
    return QRectF(background.x(), H - s - h - 4, background.width(), s + h + 4);
}

qreal boxHeight(int rows)
{
    return rows >= 1 ? kRowHeight * rows + 4 : kRowHeight;
}

QList<QRectF> arrangeRows(int rows, qreal boxWidth, qreal k)
{
    // Every arranged row is 30 high, separators too, so each starts 30 below the one before. (Stepping
    // by a row's height from before the arrangement would make a fresh 1-point separator overlap the
    // row above it.)
    QList<QRectF> out;
    for (int i = 0; i < rows; ++i)
        out.append(QRectF(k + 1, 2 + kRowHeight * i, boxWidth - k - 2, kRowHeight));
    return out;
}

QPointF popUpTopLeft(const QPointF &p, const QPointF &anchor)
{
    return p - anchor;
}

QRectF newRowFrame(qreal w)
{
    return QRectF(0, 0, w + 17, kRowHeight);
}

QRectF newRowTitleRect(qreal w)
{
    return QRectF(8.5, -1, w, 25);
}

qreal titleWidthAfterResize(qreal currentRowWidth, qreal newWidth, qreal titleWidth)
{
    return newWidth > currentRowWidth ? newWidth - 17 : titleWidth;
}

qreal titleX(qreal checkImageWidth)
{
    return checkImageWidth + 13.5;
}

RowColors rowColors(bool enabled, bool hovered, bool separator, const QColor &normalTitle)
{
    // The drop menu looks like every other menu of the application: the theme's menu colours and the
    // one selection look.
    const QColor background = ThemeColor::menuBackgroundColor();
    const QColor disabledTitle = ThemeColor::menuTextDisableColor();
    if (enabled) {
        if (hovered && !separator)
            return {ThemeColor::selectionBGColor(), ThemeColor::selectionTextColor()};
        return {background, normalTitle.isValid() ? normalTitle : QColor(ThemeColor::menuTextColor())};
    }
    if (!separator)
        return {background, disabledTitle};
    return {ThemeColor::menuSeparatorColor(), disabledTitle};
}

} // namespace EditMenuLayout
