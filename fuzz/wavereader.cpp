// WAVE files from outside: opening, describing and reading every byte of the data must
// stay inside the reader's buffers.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "sound/wave.h"
#include "tests/support/wavefiles.h"
#include "tolm/cmn/mem.h"

using wavefix::chunk;
using wavefix::form;

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    out.push_back(wavefix::pcm(1, 22050, 16, wavefix::ramp(300)));
    // Extra format bytes, a list ahead of the data and a one-byte chunk body lead the mutator to
    // chunk skipping and odd sizes.
    out.push_back(form("RIFF", "WAVE",
                       {chunk("fmt ", wavefix::fmtextra(2, 2, 11025, 4, {1, 2, 3})),
                        form("LIST", "INFO", {chunk("INAM", {'x'})}), chunk("data", wavefix::ramp(41))}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MEM_startup();
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    static const std::string name = "/tmp/fuzz_wavereader." + std::to_string(getpid()) + ".wav";
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    WAVEREADER reader;
    WAVEFILE_Init(&reader);
    if (WAVEREADER_Open(&reader, name.c_str()) == 0) {
        uint8_t buffer[1000];
        // Starts nonzero so that the first read happens; a read that delivers 0 bytes or fails
        // ends the loop.
        uint32_t done = 1;
        for (int i = 0; i < 10000 && done != 0; ++i)
            if (WAVEREADER_Read(&reader, sizeof buffer, buffer, &done) != 0) break;
    }
    WAVEREADER_Destroy(&reader);
    const int saved = dup(2);  // the format line goes to standard error
    if (FILE* null = std::fopen("/dev/null", "w")) {
        dup2(fileno(null), 2);
        WAVEREADER_Describe(name.c_str());
        // Standard error must be back before the next input, or later reports would be lost in
        // /dev/null.
        dup2(saved, 2);
        std::fclose(null);
    }
    // Closed even when /dev/null did not open, since each input would otherwise leak a descriptor.
    close(saved);
    std::remove(name.c_str());
    return 0;
}
