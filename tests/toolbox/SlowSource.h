#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A source on a very slow disc: a named pipe that a reader can open, but whose read does not end
// until the test lets it go (then it ends with nothing, so the read fails). Past the deadline it lets
// go by itself, so that a read stuck on the main thread ends the test with a failure, not a hang.
class SlowSource
{
public:
    explicit SlowSource(const QString &path, std::chrono::seconds deadline = std::chrono::seconds(15));
    ~SlowSource();
    SlowSource(const SlowSource &) = delete;
    SlowSource &operator=(const SlowSource &) = delete;

    bool isValid() const { return m_valid; }
    const QString &path() const { return m_path; }
    // Whether a reader has opened the source and still waits for its bytes (false again once the
    // read has ended, by release or deadline).
    bool isBeingRead() const;
    // Whether a reader has ever opened the source.
    bool wasOpened() const;
    // Ends the read.
    void release();

private:
    QString m_path;
    bool m_valid = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    enum class State { Waiting, BeingRead, Ended };
    State m_state = State::Waiting;
    bool m_opened = false;
    bool m_released = false;
    bool m_stopping = false;
    std::thread m_writer;
};
