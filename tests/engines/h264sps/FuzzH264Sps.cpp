// libFuzzer's entry: an input the rewriter handles otherwise than FFmpeg reads it stops the run with
// what differs (the sanitizers stop it on undefined behaviour or a bad access).
#include "SpsCheck.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (const std::string wrong = SpsCheck::disagreement(data, size); !wrong.empty()) {
        std::fprintf(stderr, "sequence parameter set check: %s\n", wrong.c_str());
        std::abort();
    }
    return 0;
}
