#pragma once

#include <string>

// Putting a finished file in place so that it survives a crash or a power cut: flush the file's data
// (syncDescriptor or syncFile), rename it over its destination, then flush the folder (syncFolderOf).
// After a restart the destination is then either the old file or the complete new one, never an
// empty or partial one. Plain POSIX, any thread; each function answers 0 or an errno value.
namespace DurableRename {

// fsync(2) of an open file. A file system that has no fsync (EINVAL) counts as flushed.
int syncDescriptor(int fd);
// Flushes the file at path.
int syncFile(const std::string &path);
// Flushes the folder that holds path, which makes a rename into it durable.
int syncFolderOf(const std::string &path);
// Starts writing what the file at path holds in memory to disk, without waiting for it. Called now
// and then while a large file is being written, it leaves the final flush only the last of it to
// wait for. Advisory: an error means the final flush does all the work.
int startWriteback(const std::string &path);
// Renames from to to unless something stands at to (EEXIST): a file that takes the name at any moment
// before is kept. Where the file system cannot refuse in the same step (no such rename, no hard
// links), the name is looked at just before the rename.
int renameNoReplace(const std::string &from, const std::string &to);

} // namespace DurableRename
