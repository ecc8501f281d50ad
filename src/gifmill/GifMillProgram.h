#pragma once

#include <string>
#include <vector>

// The gifmill command line:
//   gifmill REQUEST.plist          builds the GIF a request property list describes
//   gifmill VIDEO DESTINATION      builds a GIF of the whole video (into a folder: VIDEO's name.GIF)
//
// Exit status: 0 only when the GIF was written. Argument errors exit with -1 (no or too few
// arguments), -2 (an empty path) and -3 (the input file is missing), seen by a parent as 255, 254
// and 253. A GIF that could not be made exits with the builder's result negated: 1 (nothing to
// make: unreadable request or video, no frame), 2 (unusable destination path), 3 (destination
// not creatable), 4 (writing failed).
class GifMillProgram
{
public:
    static constexpr int kExitMissingArgument = 255;
    static constexpr int kExitEmptyPath = 254;
    static constexpr int kExitMissingFile = 253;

    // args are the arguments after the program name. Returns the exit status.
    static int run(const std::vector<std::string> &args);

    // Removes a half-written GIF when the process is interrupted or terminated.
    static void installSignalCleanup();

    static int exitStatusForResult(int result);
};
