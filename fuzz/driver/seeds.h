#pragma once
// A fuzz target may define fuzz_seeds to hand the seeded driver well-formed inputs
// (built with the tests/support writers) that it then mutates, and fuzz_setup for the set-up
// it needs once before the first input (both drivers run it before the seeds are made).
#include <cstdint>
#include <vector>

__attribute__((weak)) void fuzz_seeds(std::vector<std::vector<uint8_t>>& out);
__attribute__((weak)) void fuzz_setup();
