#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

struct sqlite3;

// How long a connection to the library waits for a file another connection (or another program)
// holds: up to its own timeout for each statement, and, once the program quits, never past the end
// of the time the quit gives the library. A quit waits once, briefly, whatever is still queued for
// the file: a held library never holds the quit for long.
class LibraryBusyWait
{
public:
    explicit LibraryBusyWait(int timeoutMs);
    LibraryBusyWait(const LibraryBusyWait &) = delete;
    LibraryBusyWait &operator=(const LibraryBusyWait &) = delete;

    // Waits on db's behalf from now on (replaces its busy timeout). This object outlives db.
    void install(sqlite3 *db);
    void setTimeout(int ms);

    // Any thread: every wait of every connection ends within ms from now (or earlier, when an earlier
    // call asked for an earlier end), including waits under way.
    static void endAllWaitsWithin(int ms);
    // The program quits: what is still queued for the library gets one short try, all of it within
    // this time from the quit's first call.
    static constexpr int kQuitMs = 1000;
    static void endAllWaitsForQuit() { endAllWaitsWithin(kQuitMs); }
    // Lifts that end again (a program that goes on after a quit's last tries: tests).
    static void liftEndOfWaits();

private:
    static int waitOnce(void *self, int count);

    std::atomic<int> m_timeoutMs;
    std::chrono::steady_clock::time_point m_start; // of the wait under way; the connection's thread only
};
