#include "LibraryBusyWait.h"

#include <sqlite3.h>

#include <algorithm>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// When every wait ends, in the steady clock's ticks since its epoch; 0: no such end.
std::atomic<std::int64_t> &endOfWaits()
{
    static std::atomic<std::int64_t> ticks {0};
    return ticks;
}

} // namespace

LibraryBusyWait::LibraryBusyWait(int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
}

void LibraryBusyWait::install(sqlite3 *db)
{
    sqlite3_busy_handler(db, &LibraryBusyWait::waitOnce, this);
}

void LibraryBusyWait::setTimeout(int ms)
{
    m_timeoutMs = ms;
}

void LibraryBusyWait::endAllWaitsWithin(int ms)
{
    const std::int64_t end = (Clock::now() + std::chrono::milliseconds(ms)).time_since_epoch().count();
    std::int64_t current = endOfWaits().load();
    while ((current == 0 || end < current) && !endOfWaits().compare_exchange_weak(current, end)) { }
}

void LibraryBusyWait::liftEndOfWaits()
{
    endOfWaits() = 0;
}

int LibraryBusyWait::waitOnce(void *self, int count)
{
    auto *wait = static_cast<LibraryBusyWait *>(self);
    const Clock::time_point now = Clock::now();
    if (count == 0)
        wait->m_start = now;
    Clock::time_point end = wait->m_start + std::chrono::milliseconds(wait->m_timeoutMs.load());
    if (const std::int64_t ticks = endOfWaits().load(); ticks != 0)
        end = std::min(end, Clock::time_point(Clock::duration(ticks)));
    if (now >= end)
        return 0; // SQLite gives up with SQLITE_BUSY
    // Short steps first (most holds are brief), then steps short enough to notice a quit at once.
    const auto step = std::chrono::milliseconds(count < 4 ? 1 << count : 20);
    std::this_thread::sleep_for(std::min<Clock::duration>(step, end - now));
    return 1;
}
