/*
 * Installs the signal cleanup before a file can be staged, then runs the program.
 */
#include "GifMillProgram.h"

#include <string>
#include <vector>

int main(int argc, char **argv)
{
    GifMillProgram::installSignalCleanup();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return GifMillProgram::run(args);
}
