#pragma once

#include "ColorRef.h"

#include <QWidget>

// The header strip of a QMSimpleWindow: a fill with rounded top corners, the window's title centred in
// it and a splitter line along its bottom edge.
class QMSimpleHeaderView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 22;
    static constexpr qreal kCornerRadius = 4;
    // The title keeps at least this far from either side.
    static constexpr qreal kMinimumTitleInset = 100;
    static constexpr int kTitlePixelSize = 13;

    explicit QMSimpleHeaderView(QWidget *parent = nullptr);

    // White when no colour was set; a theme colour is read at each paint.
    QColor backgroundColor() const { return backgroundColor_.resolveOr(Qt::white); }
    void setBackgroundColor(const ColorRef &color);

    // Where the title is drawn in bounds: inset horizontally by the larger of the minimum inset and the
    // offset that centres a title of that size, and vertically by the offset that centres it.
    static QRectF titleRect(const QRectF &bounds, const QSizeF &titleSize);
    // The title as drawn: the window's title, cut with an ellipsis at the end where it does not fit.
    QString displayedTitle() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;
    QString windowTitleText() const;

    ColorRef backgroundColor_;
};
