/*
 * Draws either a ring of fins that spins or a pie showing a percentage. startAnimation starts the
 * state and a driver, a timer on the main thread or a worker thread, which advances state_ frame
 * by frame and asks for repaints. stopAnimation only begins a fade; the driver notices its end and
 * has actuallyStopAnimation shut everything down on the main thread. Both threads use state_, so
 * it is touched only under mutex_, while wakeMutex_ guards the worker's cancel flag.
 */
#include "YRKSpinningIndicator.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>

#include <chrono>
#include <cmath>

namespace {
double monotonicSeconds()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.nsecsElapsed() / 1e9;
}
} // namespace

YRKSpinningIndicator::YRKSpinningIndicator(QWidget *parent)
    : QWidget(parent)
{
    timer_.setInterval(int(SpinnerAnimation::kFrameInterval * 1000));
    connect(&timer_, &QTimer::timeout, this, &YRKSpinningIndicator::updateFrame);
}

YRKSpinningIndicator::~YRKSpinningIndicator()
{
    timer_.stop();
    // The worker must be joined before the members it uses go away; calls it has queued are
    // dropped with this object.
    stopThread();
}

double YRKSpinningIndicator::now() const
{
    // With threaded animation the worker calls this too, so a custom clock has to work from either
    // thread.
    return clock_ ? clock_() : monotonicSeconds();
}

void YRKSpinningIndicator::setClock(Clock clock)
{
    clock_ = std::move(clock);
}

void YRKSpinningIndicator::setStyle(int style)
{
    Q_ASSERT_X(style == 1, "YRKSpinningIndicator::setStyle", "Non-spinning styles not available.");
    if (style != 1)
        qWarning("Non-spinning styles not available.");
}

void YRKSpinningIndicator::setColor(const QColor &color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

bool YRKSpinningIndicator::isDisplayedWhenStopped() const
{
    std::lock_guard lock(mutex_);
    return state_.displayedWhenStopped();
}

void YRKSpinningIndicator::setDisplayedWhenStopped(bool displayed)
{
    bool animating;
    {
        std::lock_guard lock(mutex_);
        state_.setDisplayedWhenStopped(displayed);
        animating = state_.isAnimating();
    }
    if (!animating)
        setVisible(displayed);
}

void YRKSpinningIndicator::setUsesThreadedAnimation(bool threaded)
{
    if (threaded == threaded_)
        return;
    threaded_ = threaded;
    if (isAnimating()) {
        // The stop only begins a fade; startAnimation then restarts the fading spinner, which
        // shuts the old driver down and starts the new kind.
        stopAnimation();
        startAnimation();
    }
}

void YRKSpinningIndicator::setIsIndeterminate(bool indeterminate)
{
    indeterminate_ = indeterminate;
    if (!indeterminate && isAnimating())
        stopAnimation();
    update();
}

void YRKSpinningIndicator::setCurrentValue(double value)
{
    if (indeterminate_)
        indeterminate_ = false;
    currentValue_ = value;
    update();
}

bool YRKSpinningIndicator::isAnimating() const
{
    std::lock_guard lock(mutex_);
    return state_.isAnimating();
}

bool YRKSpinningIndicator::isFadingOut() const
{
    std::lock_guard lock(mutex_);
    return state_.isFadingOut();
}

double YRKSpinningIndicator::fadeOutStartTime() const
{
    std::lock_guard lock(mutex_);
    return state_.fadeOutStartTime();
}

int YRKSpinningIndicator::currentPosition() const
{
    std::lock_guard lock(mutex_);
    return state_.currentPosition();
}

void YRKSpinningIndicator::startAnimation()
{
    if (!indeterminate_)
        return;
    bool restart;
    {
        std::lock_guard lock(mutex_);
        restart = !state_.isAnimating() || state_.isFadingOut();
    }
    if (restart)
        actuallyStartAnimation();
}

void YRKSpinningIndicator::stopAnimation()
{
    std::lock_guard lock(mutex_);
    state_.beginFadeOut(now());
}

void YRKSpinningIndicator::actuallyStartAnimation()
{
    // Assigning to a std::thread that is still joinable terminates the program, so an earlier
    // worker is joined first.
    actuallyStopAnimation();
    bool displayed;
    {
        std::lock_guard lock(mutex_);
        state_.start();
        displayed = state_.displayedWhenStopped();
    }
    if (!displayed)
        show();
    if (threaded_) {
        {
            // stopThread may have left the flag set, and a new worker would then quit at its first
            // wait.
            std::lock_guard lock(wakeMutex_);
            cancel_ = false;
        }
        // Each threaded run carries its own number: a finish queued by run 4 is ignored once run 5
        // has started.
        thread_ = std::thread([this, run = ++run_] { threadLoop(run); });
    } else {
        timer_.start();
    }
}

void YRKSpinningIndicator::actuallyStopAnimation()
{
    bool displayed;
    {
        std::lock_guard lock(mutex_);
        state_.stop();
        displayed = state_.displayedWhenStopped();
    }
    if (!displayed)
        hide();
    timer_.stop();
    // mutex_ is already released here: joining under it would deadlock with a worker waiting for
    // it.
    stopThread();
    update();
}

void YRKSpinningIndicator::stopThread()
{
    if (!thread_.joinable())
        return;
    {
        // Setting the flag under the lock keeps the worker from missing the wake-up between
        // testing it and going to sleep.
        std::lock_guard lock(wakeMutex_);
        cancel_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void YRKSpinningIndicator::threadLoop(int run)
{
    for (;;) {
        bool stopped;
        {
            std::lock_guard lock(mutex_);
            stopped = state_.updateFrame(now());
        }
        if (stopped) {
            // The fade is over: the main thread finishes the stop (and joins this thread), unless the
            // spinner was started again in the meantime.
            QMetaObject::invokeMethod(
                this,
                [this, run] {
                    if (run == run_)
                        actuallyStopAnimation();
                },
                Qt::QueuedConnection);
            return;
        }
        QMetaObject::invokeMethod(
            this, [this] { update(); }, Qt::QueuedConnection);
        std::unique_lock lock(wakeMutex_);
        // True means cancelled; a timeout of 50 ms gives false and the next frame.
        if (wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return cancel_; }))
            return;
    }
}

void YRKSpinningIndicator::updateFrame()
{
    bool stopped;
    {
        std::lock_guard lock(mutex_);
        stopped = state_.updateFrame(now());
    }
    if (stopped)
        actuallyStopAnimation();
    else
        update();
}

void YRKSpinningIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = std::min(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    if (!indeterminate_) {
        const qreal lw = 0.01 * s + 1;
        const qreal r = (s - lw) / 2.1;
        p.setPen(QPen(color_, lw));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(-r, -r, 2 * r, 2 * r));
        // The pie from 12 o'clock, clockwise.
        QPainterPath pie;
        pie.moveTo(0, 0);
        // arcTo counts degrees counter-clockwise from 3 o'clock, so 90 is the top and a negative
        // sweep runs clockwise; 25 percent sweeps -90.
        pie.arcTo(QRectF(-r, -r, 2 * r, 2 * r), 90, -currentValue_ * 3.6);
        pie.closeSubpath();
        p.fillPath(pie, color_);
        return;
    }
    bool animating;
    std::array<double, SpinnerAnimation::kFins> alphas;
    {
        std::lock_guard lock(mutex_);
        animating = state_.isAnimating();
        alphas = state_.finAlphas();
    }
    // Sizes scale with the shorter side: at 64 the pen is 5.5 wide and a fin runs from 15 to 27
    // from the centre.
    QPen pen(color_, 0.0859375 * s, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < SpinnerAnimation::kFins; ++i) {
        QColor c = color_;
        c.setAlphaF(float(animating ? alphas[i] : SpinnerAnimation::kStoppedAlpha));
        pen.setColor(c);
        p.setPen(pen);
        p.drawLine(QPointF(0, -0.234375 * s), QPointF(0, -0.421875 * s));
        // Twelve steps of 30 degrees make the full circle, with fin 0 at the top.
        p.rotate(-30); // counter-clockwise on screen
    }
}
