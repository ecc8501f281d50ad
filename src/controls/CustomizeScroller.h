#pragma once

#include "ColorRef.h"
#include "ControlOrigin.h"
#include "ImageRef.h"

#include "PressedScrollerPart.h"

#include <QScrollBar>

class QAbstractScrollArea;

// A scroll bar whose track is a plain colour or a three-part skin slice, and whose knob is the platform's
// or a three-part skin slice that turns to a highlight slice while the mouse is over the scroller (shown
// at the next repaint). One placed by a layout fills its track with the theme's slot colour and keeps the
// platform's knob; one made in code draws both from the "window" sheet's slices.
class CustomizeScroller : public QScrollBar
{
    Q_OBJECT
public:
    explicit CustomizeScroller(Qt::Orientation orientation, QWidget *parent = nullptr,
                               ControlOrigin origin = ControlOrigin::FromLayout);

    // Gives a scroll area these scrollers in both directions: the track filled with the slot colour
    // (the theme's slotColor unless another is given), the platform's knob. Call it before connecting
    // to the area's scroll bars: they are replaced.
    static void installOn(QAbstractScrollArea *area);
    static void installOn(QAbstractScrollArea *area, const ColorRef &slot);

    void setSlotColor(const ColorRef &color);
    ColorRef slotColor() const { return slotColor_; }
    void setDrawSlot(bool draw);
    bool drawSlot() const { return drawSlot_; }
    void setDrawSystemKnob(bool draw);
    bool drawSystemKnob() const { return drawSystemKnob_; }

    ImageRef knobImage() const { return knob_; }
    ImageRef knobHightlightImage() const { return knobHighlight_; }
    ImageRef bkImage() const { return track_; }
    void setKnobImage(const ImageRef &image) { knob_ = image; }
    void setKnobHightlightImage(const ImageRef &image) { knobHighlight_ = image; }
    void setBkImage(const ImageRef &image) { track_ = image; }
    // Arrows are drawn only when all four are set.
    void setArrowImages(const QImage &increase, const QImage &increaseHighlight, const QImage &decrease,
                        const QImage &decreaseHighlight);

    bool isMouseInside() const { return mouseInside_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    PressedScrollerPart pressed_;
    void initImage();

    ColorRef slotColor_;
    bool drawSlot_ = false;
    bool drawSystemKnob_ = false;
    ImageRef knob_, knobHighlight_, track_;
    QImage increase_, increaseHighlight_, decrease_, decreaseHighlight_;
    bool mouseInside_ = false;
};
