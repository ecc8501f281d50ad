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

// Removes everything in the folder at path and leaves the folder; nothing when path is not a folder
// of its own (a link to one included).
void empty(const std::string &path);

} // namespace NoFollow
