#include "ProcessReaper.h"

#include <QProcess>
#include <QThread>

#include <algorithm>

namespace {

// A process told to end with SIGKILL is gone within moments; one stuck in the kernel longer than
// this is killed again and waited for without a limit, still off the owner's thread.
constexpr int kPatienceMs = 2000;

} // namespace

ProcessReaper::ProcessReaper() = default;

ProcessReaper::~ProcessReaper()
{
    waitForAll();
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

void ProcessReaper::waitForAll()
{
    for (const auto &thread : m_threads)
        thread->wait();
    m_threads.clear();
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
