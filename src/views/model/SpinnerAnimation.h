#pragma once

#include <array>

// The state of the twelve-fin spinner: which fin leads, how opaque each fin is, and the short fade-out
// after a stop is asked for. Times are seconds on any monotonic clock the caller supplies, so the
// frames can be computed (and tested) without waiting.
class SpinnerAnimation
{
public:
    static constexpr int kFins = 12;
    static constexpr double kFrameInterval = 0.05;
    static constexpr double kFadeOutDuration = 0.1;
    static constexpr double kStoppedAlpha = 0.15;

    // The fin's opacity: 0.85 to the power of its distance from the leading fin, scaled down while the
    // fade-out runs.
    double alphaValueForPosition(int fin, double now) const;

    // One frame: every fin takes its opacity (never below the stopped opacity when the spinner stays
    // visible), the spinner stops when the fade-out is over, and otherwise the leading fin moves on.
    // Returns true when this frame stopped the spinner.
    bool updateFrame(double now);

    // Starts turning from the first fin (also during a fade-out).
    void start();
    // Asks for a stop: the fins fade for a tenth of a second before the spinner really stops.
    void beginFadeOut(double now);
    // Stops at once.
    void stop();

    bool isAnimating() const { return animating_; }
    bool isFadingOut() const { return fadingOut_; }
    int currentPosition() const { return position_; }
    double fadeOutStartTime() const { return fadeOutStart_; }
    const std::array<double, kFins> &finAlphas() const { return alphas_; }
    bool displayedWhenStopped() const { return displayedWhenStopped_; }
    void setDisplayedWhenStopped(bool displayed) { displayedWhenStopped_ = displayed; }

private:
    int position_ = 0;
    bool animating_ = false;
    bool fadingOut_ = false;
    bool displayedWhenStopped_ = true;
    double fadeOutStart_ = 0;
    std::array<double, kFins> alphas_ {};
};
