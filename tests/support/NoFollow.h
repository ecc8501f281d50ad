#pragma once

#include <string>

#include <sys/types.h>

// Changes and removals for the tests' clean-ups that act on what lies at a path itself and never go
// through a link: a test lays links to things outside its folders (a device node, another user's
// file), and a clean-up that followed one would change the machine (as root, nothing stops it).
namespace NoFollow {

// Sets the mode of what lies at path; a link is left as it is, and what it names is not touched.
// False when nothing was changed (a link, or nothing there).
bool setMode(const std::string &path, mode_t mode);

// Removes what lies at path: a link or a file itself, a folder with everything below it (folders whose
// rights were taken away are opened first). True when nothing is left there.
bool remove(const std::string &path);

// Opens the regular file at path for writing, emptied, or makes it (with mode, less the umask); never
// through a link,
// and never anything but a regular file (a FIFO would hold the open, a device take what is written).
// The descriptor, or -1 when refused.
int openForWriting(const std::string &path, mode_t mode = 0600);

// Writes data as the whole of the regular file at path, as openForWriting opens it. False when refused
// or cut short.
bool write(const std::string &path, const std::string &data, mode_t mode = 0600);

// Removes everything in the folder at path and leaves the folder; nothing when path is not a folder
// of its own (a link to one included).
void empty(const std::string &path);

} // namespace NoFollow
