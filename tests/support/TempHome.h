#pragma once

#include <string>

// Points HOME and every XDG folder at a fresh temporary directory, so that no test reads or writes
// the real home folder. The test mains enter a fresh home before each test and leave it after.
class TempHome
{
public:
    static void enter();
    static void leave();
    // The temporary home of the running test; empty outside a test.
    static const std::string &path();
};
