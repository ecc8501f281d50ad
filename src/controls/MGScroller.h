#pragma once

#include "ColorRef.h"

#include <QScrollBar>

// A thin scroller (12 points thick) with a flat blue rounded knob, optionally over one colour filling
// its whole area (then without track or arrows). It offers no way to end a knob drag from code: that
// would need synthetic system-wide mouse events.
class MGScroller : public QScrollBar
{
    Q_OBJECT
public:
    explicit MGScroller(Qt::Orientation orientation, QWidget *parent = nullptr);

    static qreal scrollerWidth() { return 12.0; }

    void setCurrentColor(const ColorRef &color);
    ColorRef currentColor() const { return currentColor_; }
    QRectF knobDrawRect() const;

    static QColor knobColor();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorRef currentColor_;
};
