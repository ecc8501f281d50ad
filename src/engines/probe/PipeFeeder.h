#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// Writes a stream into a pipe that a worker process reads, on a thread of its own. What is written
// is the subclass's business (feed); the pipe, the thread and the way they end are handled here.
//
// The pipe is made close-on-exec on both ends: no process inherits it by accident. The worker that
// should read it keeps the read end by calling `keepInChild` on `readEnd()` between fork and exec
// (a child process modifier), and reads it as "pipe:<readEnd()>". Once the worker has started the
// owner calls `closeReadEnd()` and `start()`.
//
// The feeding thread writes with blocking writes: a stopped (paused) worker fills the pipe and the
// thread waits; a worker that ended makes the write fail (EPIPE, the signal blocked on that thread)
// and the thread ends. `stop()` asks it to end at its next step. A join waits for the step under way,
// so join once the reader has gone: a write into a pipe whose reader lives but does not read waits
// for it. A subclass's destructor calls `finish()` (this process's read end closed, then the thread
// joined) before its own members go.
class PipeFeeder
{
public:
    virtual ~PipeFeeder();
    PipeFeeder(const PipeFeeder &) = delete;
    PipeFeeder &operator=(const PipeFeeder &) = delete;

    // The read end for the worker; -1 once closed.
    int readEnd() const { return m_readEnd; }
    // Clears close-on-exec on fd in a forked child, before exec. Async-signal-safe.
    static void keepInChild(int fd);
    // Closes this process's copy of the read end, so that the worker's end alone keeps the pipe open.
    void closeReadEnd();

    // Starts the feeding thread (once).
    void start();
    // Asks the thread to end; it ends after the step under way.
    void stop();
    // Stops and waits for the thread (see above: after the reader has gone).
    void join();

    bool isRunning() const { return m_running.load(); }
    // Everything was written (or the worker ended first), or the thread failed.
    bool isFinished() const { return m_finished.load(); }
    std::int64_t bytesWritten() const { return m_written.load(); }
    // Why feeding failed (the source could not be read, a write error other than a closed pipe);
    // empty when it did not fail.
    QString error() const;

protected:
    PipeFeeder() = default;
    // Makes the pipe; false (error says why) when it cannot be made.
    bool openPipe(QString *error);
    // Runs on the feeding thread; ends when the data is done, the worker has gone (a write failed)
    // or a stop was asked for. The pipe is closed afterwards: that is the end of the data.
    virtual void feed() = 0;
    // Writes everything; false when the worker has gone (EPIPE: not a failure, the worker's end
    // decides) or the write failed (then recorded as the feeder's error, with `what` naming the data).
    bool writeAll(const std::uint8_t *data, std::size_t size, const QString &what);
    void fail(const QString &why);
    bool stopRequested() const { return m_stop->load(); }
    // The stop flag as the FFmpeg interrupt callbacks read it.
    std::shared_ptr<const std::atomic<bool>> stopFlag() const { return m_stop; }
    int writeEnd() const { return m_writeEnd; }
    // See the class comment.
    void finish();

private:
    void run();

    int m_readEnd = -1;
    int m_writeEnd = -1;
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> m_running {false};
    std::atomic<bool> m_finished {false};
    std::atomic<std::int64_t> m_written {0};
    mutable std::mutex m_errorMutex;
    QString m_error;
};
