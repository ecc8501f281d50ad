#pragma once

#include <QString>
#include <QVariant>

// What the engine player reports to the window that plays with it. Every report has an empty default
// body, so a delegate implements only what it follows. Reports arrive on the main thread, never
// inside the call that caused them. Times are seconds.
//
// Local play: started (once per play after an open), paused, resumed, progress (while playing),
// stopped (after stop()), end (the end of the media only), a finished seek, the stream information
// (after an open), and errors (a file that cannot be played or that fails while playing).
// Casting: the cast reports of a device session. No device can be chosen on this platform, so the
// real engine never sends them; they stay part of the contract for an engine that adds devices.
class ZQUltraPlayerDelegate
{
public:
    virtual ~ZQUltraPlayerDelegate() = default;

    virtual void mediaPlayDidStarted() { }
    virtual void mediaPlayDidPause() { }
    virtual void mediaPlayDidResume() { }
    virtual void mediaPlayDidProgress(double position) { (void)position; }
    virtual void mediaPlayDidStoped() { }
    virtual void mediaPlayDidEnd() { }
    virtual void mediaPlayDidFinishSeek(double position) { (void)position; }
    virtual void mediaPlayDidLoadSubtitle() { }
    virtual void mediaInfoDidLoaded() { }
    virtual void mediaPlayDidError(const QString &error) { (void)error; }

    virtual void mediaCastPlayDidStartConnecting() { }
    virtual void mediaCastPlayDidConnected(const QVariant &info) { (void)info; }
    virtual void mediaCastPlayDidDisConnected(int errorCode) { (void)errorCode; }
    virtual void mediaCastPlayDidStartLoading() { }
    virtual void mediaCastPlayDidStartBuffering() { }
    virtual void mediaCastPlayDidStoped() { }
    virtual void mediaCastPlayDidPaused() { }
    virtual void mediaCastPlayDidEnded() { }
    virtual void mediaCastPlayDidError(const QString &error) { (void)error; }
    virtual void mediaCastPlayDidPrompt(const QVariant &info) { (void)info; }
    virtual void mediaCastPlayDidProgress(double position, double duration, int subtitleIndex)
    {
        (void)position;
        (void)duration;
        (void)subtitleIndex;
    }
};
