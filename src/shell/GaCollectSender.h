#pragma once

#include <QByteArray>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QObject;

// Posts analytics bodies from a thread of its own, so that neither a caller nor the quit flush ever
// runs an event loop for them. At most `maxConcurrent` posts are in flight; later ones wait their
// turn in order. Each post ends (answered, failed, timed out or aborted) by calling its `done` on
// the sender's thread, exactly once. Destroying the sender aborts what is still in flight.
class GaCollectSender
{
public:
    GaCollectSender(int maxConcurrent, std::chrono::milliseconds requestTimeout);
    ~GaCollectSender();
    GaCollectSender(const GaCollectSender &) = delete;
    GaCollectSender &operator=(const GaCollectSender &) = delete;

    // Any thread.
    void post(const QUrl &url, const QByteArray &body, std::function<void()> done);

private:
    class Worker;
    QThread m_thread;
    std::unique_ptr<Worker> m_worker; // lives on m_thread until the destructor stops it
};
