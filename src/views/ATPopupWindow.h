#pragma once

#include <QPointer>
#include <QRect>
#include <QVariantAnimation>
#include <QWidget>

// A window that comes up with a grow, overshoot and settle animation of a picture of its content:
// from 1 % to 125 % in 0.2 s, back to 80 % and then to 100 % in 0.1 s each, the top edge in place.
// While it runs, the window is twice its size around the same centre and the content view is hidden;
// afterwards frame, content and focus are put back. A new popup() during an animation starts over.
class ATPopupWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ATPopupWindow(QWidget *parent = nullptr);
    ~ATPopupWindow() override;

    // The view that fills the window (owned by the window).
    void setContentView(QWidget *view);
    QWidget *contentView() const { return content_; }

    void popup();
    bool isAnimating() const { return animation_ != nullptr; }
    // The scale of the picture now (1 when not animating).
    qreal currentScale() const { return scale_; }

Q_SIGNALS:
    void popupFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void animateTo(qreal scale, int milliseconds, int step);
    void restore();

    class AnimationView;
    QPointer<QWidget> content_;
    QPointer<AnimationView> animationView_;
    QPointer<QVariantAnimation> animation_;
    QPointer<QWidget> savedFocus_;
    QRect keptGeometry_;
    qreal scale_ = 1;
};
