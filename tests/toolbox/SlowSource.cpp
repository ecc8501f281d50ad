/*
 * Makes a named pipe and runs a thread that holds its writing end open without sending a byte, so
 * a reader blocks until that end is closed. One mutex guards the state and the flags; release()
 * and the destructor set the flags under it and wake the thread through m_changed. If the pipe
 * cannot be made, no thread starts and the destructor has nothing to join or remove.
 */
#include "SlowSource.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SlowSource::SlowSource(const QString &path, std::chrono::seconds deadline)
    : m_path(path)
{
    const QByteArray fifo = QFile::encodeName(path);
    m_valid = ::mkfifo(fifo.constData(), 0600) == 0;
    if (!m_valid)
        return;
    m_writer = std::thread([this, fifo, deadline] {
        std::unique_lock lock(m_mutex);
        const auto until = std::chrono::steady_clock::now() + deadline;
        int fd = -1;
        // A non-blocking open for writing succeeds once a reader has the pipe open.
        while (fd < 0 && !m_released && std::chrono::steady_clock::now() < until) {
            fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            // The wait gives up the mutex, so release() and the queries can get in between two
            // tries.
            if (fd < 0)
                m_changed.wait_for(lock, std::chrono::milliseconds(10));
        }
        if (fd >= 0) {
            m_state = State::BeingRead;
            m_opened = true;
            m_changed.wait_until(lock, until, [this] { return m_released; });
            ::close(fd);
        }
        m_state = State::Ended;
        // A reader that comes after the release (or the deadline) must not wait for a writer either.
        while (!m_stopping) {
            const int late = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (late >= 0)
                ::close(late);
            else
                m_changed.wait_for(lock, std::chrono::milliseconds(20));
        }
    });
}

SlowSource::~SlowSource()
{
    if (!m_valid)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_stopping = true;
    }
    m_changed.notify_all();
    // The thread uses the members and the pipe, so it must end before either goes.
    m_writer.join();
    QFile::remove(m_path);
}

bool SlowSource::isBeingRead() const
{
    std::lock_guard lock(m_mutex);
    return m_state == State::BeingRead;
}

bool SlowSource::wasOpened() const
{
    std::lock_guard lock(m_mutex);
    return m_opened;
}

void SlowSource::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
    }
    m_changed.notify_all();
}
