#include "PipeFeeder.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

PipeFeeder::~PipeFeeder()
{
    finish();
    if (m_writeEnd >= 0)
        ::close(m_writeEnd);
}

bool PipeFeeder::openPipe(QString *error)
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        if (error)
            *error = QStringLiteral("Cannot make a pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    return true;
}

void PipeFeeder::finish()
{
    // Without a reader a blocked write ends at once; close ours before waiting.
    closeReadEnd();
    join();
}

void PipeFeeder::keepInChild(int fd)
{
    if (fd >= 0)
        ::fcntl(fd, F_SETFD, 0);
}

void PipeFeeder::closeReadEnd()
{
    if (m_readEnd >= 0) {
        ::close(m_readEnd);
        m_readEnd = -1;
    }
}

void PipeFeeder::start()
{
    if (m_thread.joinable() || m_writeEnd < 0)
        return;
    m_running = true;
    m_thread = std::thread([this] { run(); });
}

void PipeFeeder::stop()
{
    m_stop->store(true);
}

void PipeFeeder::join()
{
    stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString PipeFeeder::error() const
{
    std::lock_guard lock(m_errorMutex);
    return m_error;
}

void PipeFeeder::fail(const QString &why)
{
    std::lock_guard lock(m_errorMutex);
    if (m_error.isEmpty())
        m_error = why;
}

bool PipeFeeder::writeAll(const std::uint8_t *data, std::size_t size, const QString &what)
{
    while (size > 0) {
        const ssize_t n = ::write(m_writeEnd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // EPIPE: the worker ended (finished, failed or cancelled) and decides.
            if (errno != EPIPE)
                fail(QStringLiteral("Cannot pass %1 on: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
        data += n;
        size -= std::size_t(n);
        m_written += n;
    }
    return true;
}

void PipeFeeder::run()
{
    // A write into a pipe whose reader has gone raises SIGPIPE on the writing thread; this thread
    // takes it as the write's EPIPE instead.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    feed();
    // The end of the data for the worker.
    ::close(m_writeEnd);
    m_writeEnd = -1;
    // Take the signal a closed pipe left pending, so it never reaches the process.
    const timespec now {0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &now) > 0) { }
    m_finished = true;
    m_running = false;
}
