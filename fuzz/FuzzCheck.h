#pragma once
// What the harnesses share: an oracle that stops the run with a message when
// it does not hold (libFuzzer then keeps the input), and a private folder for
// harnesses that need real files.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

[[noreturn]] inline void Broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: oracle broken: %s\n", file, line, what);
    std::abort();
}

// A folder of this process's own, made on first use and left for the system
// to clean: a fuzzer ends by being killed, so no destructor would run.
const std::filesystem::path& WorkFolder();

}  // namespace fuzz

#define FUZZ_CHECK(condition)                               \
    do {                                                    \
        if (!(condition)) {                                 \
            ::fuzz::Broken(#condition, __FILE__, __LINE__); \
        }                                                   \
    } while (false)
