#pragma once

#include <QString>

// The folders AppPaths::newTemporaryFolder makes are held for the run that made them (a lock on
// "<UUID>.lock" beside each), so that the sweep of another instance leaves them alone.
namespace TemporaryFolders {

// At quit: removes the folders this run made, with their locks.
void removeOwn();
// Once the work that made it has ended: removes a folder this run made, and lets go of its lock (the
// lock file goes with it). A folder the run did not make is removed all the same. Any thread.
void remove(const QString &folder);
// At start, off the main thread: removes the folders in the temporary folder that no running instance
// holds (left by a run that crashed or was killed, or by a version without the lock). Answers how many
// were removed.
int removeStale();

} // namespace TemporaryFolders
