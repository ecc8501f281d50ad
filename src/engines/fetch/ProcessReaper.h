#pragma once

#include <functional>
#include <memory>
#include <vector>

class QProcess;
class QThread;

// Ends the programs nobody waits for any more without holding up the thread that let them go: each
// killed process is waited for and released on a thread of its own, and what has to follow its end
// (removing its work files) runs there after it.
//
// The destructor waits for what is still under way, but only for a while (quitPatienceMs): a program
// stuck in the kernel ignores even SIGKILL, and the owner (the download engine, going at quit on the
// main thread) must not hang on it. A waiting thread still running then is let go: it ends, and its
// follow-up runs, whenever the program does; the follow-up must own everything it touches.
class ProcessReaper
{
public:
    static constexpr int kQuitPatienceMs = 3000;

    explicit ProcessReaper(int quitPatienceMs = kQuitPatienceMs);
    ~ProcessReaper();
    ProcessReaper(const ProcessReaper &) = delete;
    ProcessReaper &operator=(const ProcessReaper &) = delete;

    // process: started on the calling thread, without a parent, already told to end (SIGKILL);
    // its connections are cut here. then: run on the reaping thread once the process has ended.
    void reap(std::unique_ptr<QProcess> process, std::function<void()> then = {});
    // Waits until everything handed over has ended and its follow-up has run, or until the time is
    // up (a negative time: no limit). True when nothing is left.
    bool waitForAll(int timeoutMs = -1);
    // How many processes are still being waited for.
    int pending() const;

private:
    void prune();
    std::vector<std::unique_ptr<QThread>> m_threads;
    int m_quitPatienceMs = kQuitPatienceMs;
};
