// tridepth_trainer OUTPUT.cpp [SEED]: trains the depth unit's perceptron on synthetic scenes and writes
// its tables as C++ source (atomically: a temporary file renamed over the output).

#include "TdTrainer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Returns 2 for a wrong argument count, 1 when writing or renaming fails and 0 otherwise. Training
// finishes before any file is opened, so an unwritable path is reported only afterwards.
int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp [SEED]\n", argv[0]);
        return 2;
    }
    const std::string output = argv[1];
    const uint32_t seed = argc == 3 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : tdtrain::kDefaultSeed;
    tdtrain::Report report;
    const std::string source = tdtrain::generateTables(seed, &report);
    // Sits in the same directory as the output, because a rename cannot cross filesystems.
    const std::string temporary = output + ".tmp";
    // Binary mode stops Windows from translating line ends, which would change the generated
    // bytes.
    FILE *f = std::fopen(temporary.c_str(), "wb");
    // fclose belongs to the check because it flushes buffered bytes, so a full disk may show only
    // there.
    if (!f || std::fwrite(source.data(), 1, source.size(), f) != source.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "cannot replace %s\n", output.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    std::printf("%d training scenes, %lld samples, %d held-out scenes\n", report.trainingScenes,
                static_cast<long long>(report.samples), report.heldOutScenes);
    // The model beats a constant guess only if the first figure is below the second; the exit
    // status ignores both.
    std::printf("held-out mean absolute depth error %.2f (best flat map %.2f), map units of 0..255\n",
                report.modelError, report.flatError);
    return 0;
}
