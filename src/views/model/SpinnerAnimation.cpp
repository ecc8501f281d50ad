/*
 * Steps a spinner by frames: the caller passes the time to each updateFrame, which refreshes the
 * opacities and moves the position, while beginFadeOut only marks a stop that a later frame
 * completes.
 */
#include "SpinnerAnimation.h"

#include <algorithm>
#include <cmath>

double SpinnerAnimation::alphaValueForPosition(int fin, double now) const
{
    // At position 3, fin 9 wraps to exponent 0 and is fully opaque; fin 10 gets 0.85.
    double alpha = std::pow(0.85, (position_ + fin) % kFins);
    if (fadingOut_)
        alpha *= kFadeOutDuration - (now - fadeOutStart_);
    return alpha;
}

bool SpinnerAnimation::updateFrame(double now)
{
    const double minimum = displayedWhenStopped_ ? kStoppedAlpha : 0.0;
    for (int i = 0; i < kFins; ++i)
        alphas_[i] = std::max(minimum, alphaValueForPosition(i, now));
    bool stopped = false;
    if (fadingOut_ && now - fadeOutStart_ > kFadeOutDuration) {
        stop();
        stopped = true;
    }
    // stop() has already cleared fadingOut_, so the local flag is what holds the position on the
    // stopping frame.
    if (!fadingOut_ && !stopped)
        position_ = (position_ + 1) % kFins;
    return stopped;
}

void SpinnerAnimation::start()
{
    animating_ = true;
    fadingOut_ = false;
    position_ = 0;
}

void SpinnerAnimation::beginFadeOut(double now)
{
    if (!animating_)
        return;
    fadingOut_ = true;
    fadeOutStart_ = now;
}

void SpinnerAnimation::stop()
{
    animating_ = false;
    fadingOut_ = false;
}
