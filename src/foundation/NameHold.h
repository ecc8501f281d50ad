#pragma once

#include <QString>

// A hold on a name that every instance running for this user's home sees: a lock (flock) on
// "<name>.lock" in locksFolder(), kept by an open file of the holder, so that it goes with
// the holder however that ends (quit, crash, kill). What one instance is still working on (a
// conversion's temporary files, a download's partial file) is held under its name; a start-up sweep
// or a resume of another instance takes only what it can hold itself.
//
// Two holds of one name conflict also within one process (each is an open file of its own). An
// exclusive holder removes the lock file when it lets go; a shared one leaves it (others may still
// hold it), for the next exclusive holder or the sweep of locks no one holds.
class NameHold
{
public:
    enum class Kind { Exclusive, Shared };
    // Why a take held nothing: someone holds the name in a conflicting way, or no hold can be made at
    // all (the locks folder cannot be used: not writable, not a folder, full; or the name is not a
    // plain file name). Only the first means another holder exists.
    enum class Failure { None, HeldByAnother, CannotHold };

    NameHold() = default; // holds nothing
    ~NameHold();
    NameHold(NameHold &&other) noexcept;
    NameHold &operator=(NameHold &&other) noexcept;
    NameHold(const NameHold &) = delete;
    NameHold &operator=(const NameHold &) = delete;

    // Takes the hold on name without waiting. The result holds nothing when someone holds the name
    // in a conflicting way (any hold, for an exclusive one; an exclusive hold, for a shared one), when
    // the name is not a plain file name, or when the lock file cannot be made.
    // failure, when given, says which (None when the hold was taken).
    static NameHold tryTake(const QString &name, Kind kind = Kind::Exclusive, Failure *failure = nullptr);
    // The same on a lock file at path; wait: blocks until the conflicting holder lets go. A lock file
    // that cannot be made or opened for writing is still opened for reading when it exists, so that a
    // live holder is seen even where no new hold could be made.
    static NameHold onFile(const QString &path, Kind kind, bool wait, Failure *failure = nullptr);
    // Removes the lock files in the locks folder that nobody holds (left by runs that ended without
    // letting go). Blocks on the file system. Answers how many were removed.
    static int removeUnheldLocks();

    // $XDG_CACHE_HOME/Vantiqa/Locks, beside the temporary folder; made private on access.
    static QString locksFolder();

    bool isHeld() const { return m_fd >= 0; }
    explicit operator bool() const { return isHeld(); }
    // Lets go (an exclusive holder removes the lock file first). Nothing when nothing is held.
    void release();

private:
    int m_fd = -1;
    QString m_path;
    bool m_exclusive = false;
};
