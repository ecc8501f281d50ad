#pragma once

#include "PressedScrollerPart.h"
#include <QImage>

#include <QScrollBar>

// A scroll bar drawn from fixed images of the application's resources: arrow buttons (with pressed
// twins), a stretched track and a three-piece knob, one set per orientation ("ScrollBarV..." and
// "HScrollBarV..." files). The set is chosen at the first paint; a caller that sets its own images
// before keeps them. A missing image leaves that piece to the platform (track, knob) or undrawn
// (arrow, end cap).
class ImageScroller : public QScrollBar
{
    Q_OBJECT
public:
    struct Images
    {
        QImage increase, increaseHighlight, decrease, decreaseHighlight;
        QImage knobMid, knobLeft, knobRight, background;
        QImage nincrease, nincreaseHighlight, ndecrease, ndecreaseHighlight;
        QImage arrowOtherSideEndPart;
    };

    explicit ImageScroller(Qt::Orientation orientation, QWidget *parent = nullptr);

    const Images &images() const { return images_; }
    void setImages(const Images &images) { images_ = images; }
    // Loads the set of the scroller's orientation unless an increase image is already set.
    void initImage();
    // The class-wide set of an orientation, read once.
    static const Images &imageSet(bool horizontal);

    bool isArrowTogether() const;
    // The arrow held down now (none, or the decrement or increment line).
    QStyle::SubControl pressedPart() const { return pressed_.part(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    PressedScrollerPart pressed_;
    void drawArrow(QPainter &p, bool decrement, bool together, const QRect &part, bool pressed);

    Images images_;
};
