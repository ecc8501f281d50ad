#pragma once

#include "ColorRef.h"

#include <QScrollBar>

// A scroll bar that shows only its knob (no arrows, no slot) over an optional background colour.
class KnobOnlyScroller : public QScrollBar
{
    Q_OBJECT
public:
    explicit KnobOnlyScroller(Qt::Orientation orientation = Qt::Vertical, QWidget *parent = nullptr);

    void setBackgroundColor(const ColorRef &color);
    ColorRef backgroundColor() const { return backgroundColor_; }
    QRect knobRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorRef backgroundColor_;
};
