#pragma once

#include "ImageRef.h"

#include <QWidget>

class CustomSliderBar;

// What the seek bar tells its owner. Every method has an empty default: an owner implements the ones
// it wants. The bar does not own its delegate; the owner clears it before it goes away.
class CustomSliderBarDelegate
{
public:
    virtual ~CustomSliderBarDelegate() = default;
    // The user pressed on the bar or moved the knob.
    virtual void customSliderBarChangePosValue(CustomSliderBar *, qint64) { }
    // A drag started (true, with the value from before the drag) or ended (false, the last value).
    virtual void customSliderBarDragStateChanged(CustomSliderBar *, bool, qint64) { }
    virtual void customSliderBarTrimChanged(CustomSliderBar *) { }
};

// The seek bar of the preview player: a thin track with a filled part and a knob image, spanning the
// values 0 to length, the knob at pos. Presses and drags become values for the delegate: a click gives
// one change; a drag gives drag-start (with the press's value), one change per move and drag-end. The
// bar does not move its knob while tracking: the owner answers by setting pos.
class CustomSliderBar : public QWidget
{
    Q_OBJECT
public:
    explicit CustomSliderBar(QWidget *parent = nullptr);

    // The value at the right end of the track; pos is pulled back to it when above.
    void setLength(qint64 length);
    qint64 length() const { return length_; }
    void setPos(qint64 pos);
    qint64 pos() const { return pos_; }
    // The knob's centre x (y up, the bar's coordinates).
    float curPointX() const { return curPointX_; }

    void setDelegate(CustomSliderBarDelegate *delegate) { delegate_ = delegate; }
    CustomSliderBarDelegate *delegate() const { return delegate_; }

    // Empty images fall back to the main-sheet slices (fill 310, track 313, knob 308).
    void setProgressImage(const ImageRef &image);
    void setProgressBackImage(const ImageRef &image);
    void setProgressPointImage(const ImageRef &image);
    ImageRef progressImage() const;
    ImageRef progressBackImage() const;
    ImageRef progressPointImage() const;

    // Stores the flag only: a disabled bar passes presses on and looks the same.
    void setBarEnabled(bool enabled) { barEnabled_ = enabled; }
    bool isBarEnabled() const { return barEnabled_; }
    bool isDraged() const { return isDraged_; }

    QRectF getSliderBarRect() const;
    qreal pointXFromTime(qint64 value) const;
    qint64 timeFromPointX(qreal x) const;

    QSize sizeHint() const override { return QSize(300, 20); }

    // Relayed to the delegate like the bar's own reports (nothing in the bar sends it).
    virtual void trimChanged();

protected:
    // The bar reports to itself first, so a subclass can step in; these forward to the delegate.
    virtual void changePosValue(qint64 value);
    virtual void dragStateChanged(bool dragging, qint64 value);

    // Draws an image stretched over a rectangle (y up) in three parts.
    void drawThreePartImage(QPainter &painter, const QImage &image, const QRectF &rect) const;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void syncKnob();
    void track(qreal x);

    qint64 length_ = 0;
    qint64 pos_ = 0;
    float curPointX_ = 0;
    CustomSliderBarDelegate *delegate_ = nullptr;
    ImageRef progress_, progressBack_, progressPoint_;
    bool isDraged_ = false;
    bool barEnabled_ = true;
    bool tracking_ = false;
    qint64 trackedValue_ = 0;
};
