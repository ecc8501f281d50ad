#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// Feeds the VOB data of one DVD title (or of the chapters within a stretch of it) to a worker process
// through a pipe, read through libdvdread so that folders and disc images alike give exactly the
// title's cells in play order.
//
// The pipe is made close-on-exec on both ends: no process inherits it by accident. The worker that
// should read it keeps the read end by calling `keepInChild` on `readEnd()` between fork and exec
// (a child process modifier), and reads it as "pipe:<readEnd()>". Once the worker has started the
// owner calls `closeReadEnd()` and `start()`.
//
// The feeding thread opens the disc and writes with blocking writes: a stopped (paused) worker fills
// the pipe and the thread waits; a worker that ended makes the write fail (EPIPE, the signal blocked
// on that thread) and the thread ends. `stop()` asks it to end at its next read. A join waits for the
// read and write under way, so join once the reader has gone: a write into a pipe whose reader lives
// but does not read waits for it. The destructor closes this process's read end, stops and joins.
class DVDTitleFeeder
{
public:
    // The title `titleNumber` of the disc at discPath (folder, image or IFO file); with length > 0
    // only the chapters within [start, start + length] seconds of the title. Null when no pipe could
    // be made (error says why); the disc itself is only opened by the feeding thread.
    static std::unique_ptr<DVDTitleFeeder> create(const QString &discPath, int titleNumber, double start, double length,
                                                  QString *error = nullptr);
    ~DVDTitleFeeder();
    DVDTitleFeeder(const DVDTitleFeeder &) = delete;
    DVDTitleFeeder &operator=(const DVDTitleFeeder &) = delete;

    // The read end for the worker; -1 once closed.
    int readEnd() const { return m_readEnd; }
    // Clears close-on-exec on fd in a forked child, before exec. Async-signal-safe.
    static void keepInChild(int fd);
    // Closes this process's copy of the read end, so that the worker's end alone keeps the pipe open.
    void closeReadEnd();

    // Starts the feeding thread (once).
    void start();
    // Asks the thread to end; it ends after the read or write under way.
    void stop();
    // Stops and waits for the thread (see above: after the reader has gone).
    void join();

    bool isRunning() const { return m_running.load(); }
    // Everything was written (the worker read the whole title or ended first), or the thread failed.
    bool isFinished() const { return m_finished.load(); }
    std::int64_t bytesWritten() const { return m_written.load(); }
    // Why feeding failed (the disc or title could not be read, a write error other than a closed
    // pipe); empty when it did not fail.
    QString error() const;

    // Feeders in existence; each one joins its thread before it goes.
    static int instanceCount();
    // Tests: makes every read from a disc take at least `delay` longer, as a slow or scratched disc
    // would (zero restores full speed).
    static void setReadDelayForTesting(std::chrono::milliseconds delay);

private:
    DVDTitleFeeder();
    void run();
    void fail(const QString &why);

    QString m_discPath;
    int m_title = 0;
    double m_start = 0;
    double m_length = 0;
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
