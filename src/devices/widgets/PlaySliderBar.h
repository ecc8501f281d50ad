#pragma once

#include "ObserverToken.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

struct Notification;
class PlaySliderBarDelegate;
class SliderKnob;

// A horizontal position slider: a value from 0 to a maximum, an image track with the played part in
// a second image, and a knob. Pressing the track jumps there and starts a drag; dragging follows the
// pointer along the track. Every change the user makes reaches the delegate through
// "PlaySliderBarDidChangeValueNotification" (object: the slider, "value": the new value), which the
// slider posts and observes itself; setting the value in code tells nobody.
//
// Distances are measured from the slider's left, right and bottom edges (the bottom, not the top, so
// that the track stays put when the slider grows taller). Main thread only.
class PlaySliderBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *DidChangeValueNotification = "PlaySliderBarDidChangeValueNotification";

    // The track is centred vertically in the frame's height; the knob is centred on the track.
    explicit PlaySliderBar(const QRect &frame = QRect(0, 0, 200, 20), QWidget *parent = nullptr);
    ~PlaySliderBar() override;

    QImage backGroundImage() const { return imgBackGround_; }
    void setBackGroundImage(const QImage &image);
    QImage sliderImage() const { return imgSlider_; }
    void setSliderImage(const QImage &image);
    QImage playedSectionImage() const { return imgPlayedSection_; }
    void setPlayedSectionImage(const QImage &image);
    QImage knobImage() const;
    void setKnobImage(const QImage &image);

    // Clamped to 0 ... maxValue; moves the knob.
    float value() const { return fValue_; }
    void setValue(float value);
    float maxValue() const { return fMaxValue_; }
    // 0 is ignored (the old maximum stays); otherwise the value is clamped again.
    void setMaxValue(float maxValue);

    QSizeF knobSize() const;
    void setKnobSize(const QSizeF &size);
    float knobBottomDistance() const { return fKnobBottomDis_; }
    void setKnobBottomDistance(float distance);
    float sliderLeftDistance() const { return fSliderBarLeftDis_; }
    void setSliderLeftDistance(float distance);
    float sliderRightDistance() const { return fSliderBarRightDis_; }
    void setSliderRightDistance(float distance);
    float sliderBottomDistance() const { return fSliderBarBottomDis_; }
    void setSliderBottomDistance(float distance);
    float sliderHeight() const { return fSliderBarHeight_; }
    void setSliderHeight(float height);
    bool trimMode() const { return trimMode_; }
    void setTrimMode(bool trim);

    PlaySliderBarDelegate *delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(PlaySliderBarDelegate *delegate) { delegate_ = delegate; }

    // Puts the knob above every other child.
    void refreshKnob();
    // Whether a press or drag may move the value to this x position; a subclass may refuse some.
    virtual bool shouldSeekTo(float position) const;
    // Sets the value and tells the delegate at once, as a drag to it would.
    void performDragedToValue(float value);

    // The track's width: the width less both insets.
    float trackWidth() const;
    // The track and the knob in widget coordinates (y down).
    QRectF trackRect() const;
    QRectF knobFrame() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // The track and the played part; PlaySliderBar draws them with 5-point caps.
    virtual void drawTrack(QPainter &painter);
    float playedWidth() const;

private:
    void placeKnob();
    void postValueChange();
    void playSliderBarDidChangeValue(const Notification &notification);
    float valueAt(float x) const;

    SliderKnob *viewSliderKnob_ = nullptr;
    QImage imgBackGround_;
    QImage imgSlider_;
    QImage imgPlayedSection_;
    float fValue_ = 0;
    float fMaxValue_ = 100;
    float fSliderBarRightDis_ = 24;
    float fSliderBarLeftDis_ = 24;
    float fSliderBarBottomDis_ = 0;
    float fSliderBarHeight_ = 10;
    float fKnobBottomDis_ = 0;
    PlaySliderBarDelegate *delegate_ = nullptr;
    bool trimMode_ = false;

    ObserverToken observer_;
    bool tracking_ = false;
    // The last drag position beyond either end of the track (see mouseMoveEvent).
    float lastOutside_ = 0;
};
