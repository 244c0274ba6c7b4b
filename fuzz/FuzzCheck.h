// Shared by the fuzz targets and by the test that replays their seeds.
//
// Every target defines OrvaFuzzOne(data, size): it feeds the input to its parser, checks
// what the parser promises about its result with FUZZ_CHECK, and returns 1 when the parser
// took the input as valid (0 when it refused it). LLVMFuzzerTestOneInput only calls it. The
// replay test calls both on every seed: a seed named "valid_*" must give 1, "invalid_*" 0.
//
// A broken promise prints where and aborts, which libFuzzer reports as a crash and keeps the
// input; in the replay test the abort fails the test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                                   \
    do {                                                                                   \
        if (!(cond)) {                                                                     \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

int OrvaFuzzOne(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OrvaFuzzOne(data, size);
    return 0;
}
