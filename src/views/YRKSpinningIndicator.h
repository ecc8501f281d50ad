#pragma once

#include "SpinnerAnimation.h"

#include "ThemeColor.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A spinner of twelve fins (indeterminate) or a pie (determinate, 0-100). It turns every 50 ms, driven
// by a timer or, in threaded mode (the default), by a thread of its own that computes the frames and
// asks the main thread to repaint. A stop fades the fins for a tenth of a second first; a stopped
// spinner stays visible with faint fins unless told otherwise.
class YRKSpinningIndicator : public QWidget
{
    Q_OBJECT
public:
    // Seconds on a monotonic clock; tests install their own.
    using Clock = std::function<double()>;

    explicit YRKSpinningIndicator(QWidget *parent = nullptr);
    ~YRKSpinningIndicator() override;

    // Only the spinning style (1) exists.
    void setStyle(int style);
    QColor color() const { return color_; }
    void setColor(const QColor &color);
    bool isDisplayedWhenStopped() const;
    void setDisplayedWhenStopped(bool displayed);
    bool usesThreadedAnimation() const { return threaded_; }
    void setUsesThreadedAnimation(bool threaded);
    bool isIndeterminate() const { return indeterminate_; }
    // Turning it off while spinning stops the spinner.
    void setIsIndeterminate(bool indeterminate);
    void setIndeterminate(bool indeterminate) { indeterminate_ = indeterminate; }
    double currentValue() const { return currentValue_; }
    // Switches to the pie.
    void setCurrentValue(double value);

    void startAnimation();
    // Fades out and stops about 0.1 s later.
    void stopAnimation();
    bool isAnimating() const;
    bool isFadingOut() const;
    double fadeOutStartTime() const;
    int currentPosition() const;

    void setClock(Clock clock);
    // One frame, as the timer or the thread runs it.
    void updateFrame();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void actuallyStartAnimation();
    void actuallyStopAnimation();
    void stopThread();
    void threadLoop(int run);
    double now() const;

    mutable std::mutex mutex_; // guards state_ against the animation thread
    SpinnerAnimation state_;
    QColor color_ = ThemeColor::spinnerColor();
    bool threaded_ = true;
    bool indeterminate_ = true;
    double currentValue_ = 0;
    Clock clock_;
    QTimer timer_;
    std::thread thread_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool cancel_ = false; // guarded by wakeMutex_
    int run_ = 0; // counts starts; main thread only
};
