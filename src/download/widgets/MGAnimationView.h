#pragma once

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QWidget>

class MGAnimationViewDelegate;
class QVariantAnimation;

// A small frame animation (the downloading playlist's six frames "DownloadAnimcation-1" to "-6" by
// default): one pass over all frames takes the given duration and is repeated the given number of
// times; startAnimation runs until stopped. Starting a running animation starts it anew; stopping a
// view that does not animate does nothing. The frame fills the view less fillMargins; nothing is
// drawn while it does not animate.
class MGAnimationView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kDefaultDuration = 0.5;
    // The largest 32-bit count: repeat until stopped.
    static constexpr quint32 kRepeatForever = 4294967295u;

    explicit MGAnimationView(QWidget *parent = nullptr);
    ~MGAnimationView() override;

    void startAnimation();
    void stopAnimation();
    void startAnimationWithDuration(double seconds, quint32 repeatCount);
    bool isAnimating() const;

    void setAnimationImages(const QList<QImage> &images);
    const QList<QImage> &animationImages() const { return m_frames; }
    // The frame on show (-1 while not animating).
    int currentFrame() const;

    QMarginsF fillMargins() const { return m_fillMargins; }
    void setFillMargins(const QMarginsF &margins);

    MGAnimationViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(MGAnimationViewDelegate *delegate) { m_delegate = delegate; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void removeAnimation();

    QList<QImage> m_frames;
    QMarginsF m_fillMargins;
    MGAnimationViewDelegate *m_delegate = nullptr;
    // Present while animating (kept after a finite animation ends, showing its last frame).
    QVariantAnimation *m_animation = nullptr;
};
