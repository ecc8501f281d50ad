#pragma once

#include <QtGlobal>

#include <optional>

class ZQMediaDownloadTask;
struct FetchError;

// What a task tells the objects in its observers list, always on the main thread. Every method has an
// empty default, so an observer answers only what it needs. The task is passed by reference and lives
// at least for the call.
class ZQMediaDownloadTaskObserver
{
public:
    virtual ~ZQMediaDownloadTaskObserver() = default;

    virtual void mediaDownloadDownloadDidReset(ZQMediaDownloadTask &) { }
    virtual void mediaDownloadSniffingDidStarted(ZQMediaDownloadTask &) { }
    virtual void mediaDownloadSniffingInProgress(ZQMediaDownloadTask &, double progress) { (void)progress; }
    virtual void mediaDownloadSniffingDidCanceled(ZQMediaDownloadTask &) { }
    virtual void mediaDownloadSniffingDidCompleted(ZQMediaDownloadTask &) { }
    // error is absent when a row replays the state.
    virtual void mediaDownloadSniffingDidFailed(ZQMediaDownloadTask &, const FetchError *error) { (void)error; }
    virtual void mediaDownloadDownloadDidStarted(ZQMediaDownloadTask &) { }
    // speed in bytes per second; absent when a row replays the state.
    virtual void mediaDownloadDownloading(ZQMediaDownloadTask &, std::optional<qint64> speed) { (void)speed; }
    virtual void mediaDownloadDownloadDidFailed(ZQMediaDownloadTask &, const FetchError *error) { (void)error; }
    virtual void mediaDownloadDownloadWillPause(ZQMediaDownloadTask &) { }
    virtual void mediaDownloadDownloadDidPaused(ZQMediaDownloadTask &) { }
    virtual void mediaDownloadDownloadDidCanceled(ZQMediaDownloadTask &) { }
    virtual void mediaDownloadDownloadDidCompleted(ZQMediaDownloadTask &) { }
    virtual void mediaDownloadDownloadDidFinished(ZQMediaDownloadTask &) { }
};
