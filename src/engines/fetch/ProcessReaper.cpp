#include "ProcessReaper.h"

#include "IM_Logger.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>

namespace {

// A process told to end with SIGKILL is gone within moments; one stuck in the kernel longer than
// this is killed again and waited for without a limit, still off the owner's thread.
constexpr int kPatienceMs = 2000;

} // namespace

ProcessReaper::ProcessReaper(int quitPatienceMs)
    : m_quitPatienceMs(quitPatienceMs)
{
}

ProcessReaper::~ProcessReaper()
{
    if (waitForAll(m_quitPatienceMs))
        return;
    // Left to end on their own. A thread object is deleted by the event loop of this thread once its
    // thread has finished; at quit, when that never comes, the program exits with it still waiting.
    int left = 0;
    for (auto &thread : m_threads) {
        if (thread->isFinished())
            continue;
        ++left;
        QThread *running = thread.release();
        QObject::connect(running, &QThread::finished, running, &QObject::deleteLater);
        // It may have finished between the look and the connection: then the signal is gone.
        if (running->isFinished())
            running->deleteLater();
    }
    m_threads.clear();
    IM_Logger::error(QStringLiteral("ProcessReaper: %1 program(s) did not end within %2 ms; not waited for")
                         .arg(left)
                         .arg(m_quitPatienceMs));
}

void ProcessReaper::reap(std::unique_ptr<QProcess> process, std::function<void()> then)
{
    if (!process)
        return;
    prune();
    process->disconnect();
    QProcess *raw = process.release();
    std::unique_ptr<QThread> thread(QThread::create([raw, then = std::move(then)] {
        if (!raw->waitForFinished(kPatienceMs)) {
            raw->kill();
            raw->waitForFinished(-1);
        }
        delete raw;
        if (then)
            then();
    }));
    // The process belongs to the thread that waits for it: its notifiers go with it.
    raw->moveToThread(thread.get());
    thread->start();
    m_threads.push_back(std::move(thread));
}

bool ProcessReaper::waitForAll(int timeoutMs)
{
    const QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    for (const auto &thread : m_threads)
        thread->wait(deadline);
    prune();
    return m_threads.empty();
}

int ProcessReaper::pending() const
{
    return int(std::count_if(m_threads.cbegin(), m_threads.cend(),
                             [](const std::unique_ptr<QThread> &thread) { return !thread->isFinished(); }));
}

void ProcessReaper::prune()
{
    m_threads.erase(std::remove_if(m_threads.begin(), m_threads.end(),
                                   [](const std::unique_ptr<QThread> &thread) { return thread->isFinished(); }),
                    m_threads.end());
}
