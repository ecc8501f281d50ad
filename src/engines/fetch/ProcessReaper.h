#pragma once

#include <functional>
#include <memory>
#include <vector>

class QProcess;
class QThread;

// Ends the programs nobody waits for any more without holding up the thread that let them go: each
// killed process is waited for and released on a thread of its own, and what has to follow its end
// (removing its work files) runs there after it. The destructor joins what is still under way, so no
// process handed over outlives its owner unreaped.
class ProcessReaper
{
public:
    ProcessReaper();
    ~ProcessReaper();
    ProcessReaper(const ProcessReaper &) = delete;
    ProcessReaper &operator=(const ProcessReaper &) = delete;

    // process: started on the calling thread, without a parent, already told to end (SIGKILL);
    // its connections are cut here. then: run on the reaping thread once the process has ended.
    void reap(std::unique_ptr<QProcess> process, std::function<void()> then = {});
    // Blocks until everything handed over has ended and its follow-up has run.
    void waitForAll();
    // How many processes are still being waited for.
    int pending() const;

private:
    void prune();
    std::vector<std::unique_ptr<QThread>> m_threads;
};
