#pragma once

#include <QString>

#include <functional>
#include <memory>

// A named queue with one worker thread of its own that runs its jobs one at a time, first in first out.
//
// shutdown() (and the destructor) drops the jobs that have not started, waits for the running one and
// joins the worker; after it the queue refuses new jobs. A job that throws is logged and the queue
// goes on with the next one.
class SerialQueue
{
public:
    explicit SerialQueue(const QString &name);
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    QString name() const;

    // Queues fn and returns at once. False when the queue is shut down (fn is not run).
    bool async(std::function<void()> fn);

    // Runs fn on the worker after the jobs queued before it and returns when it has run; an exception
    // it throws is rethrown here. Called from the queue's own worker it runs fn inline instead of
    // waiting for itself. False when the queue was shut down before fn could run.
    bool sync(const std::function<void()> &fn);

    // True on this queue's worker thread.
    bool isCurrent() const;

    void shutdown();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
