// Vocalith streams from outside: both decoders stay inside the stream's bytes.
#include "fuzz/driver/seeds.h"
#include "sonmor/vocalith.h"
#include "tests/support/soundbank.h"

#include <cmath>
#include <vector>

// Opens two decoders on the same bytes, one through each init call, and steps them together with a
// different last argument to the frame call. Output of the first is sampled and converted to 16
// bits, while the second is also re-primed part way through its run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    SONMOR_VLDECODER sonmor, engine;
    SONMOR_vocalithdecodeinit(data, data + size, &sonmor);
    SONMOR_vocalithengineinit(data, data + size, &engine);
    // The two extra frames make even an empty input decode twice; 400 bytes ask for 12 frames, and
    // the loop stops at 64.
    const int frames = static_cast<int>(size / 40) + 2;
    volatile int16_t sink = 0;
    for (int f = 0; f < frames && f < 64; ++f) {
        SONMOR_vocalithdecodeframe(&sonmor, 0.0f);
        SONMOR_vocalithdecodeframe(&engine, 12582912.0f);
        for (int i = 0; i < SONMOR_VLFRAME; i += 37)
            sink = SONMOR_vocalithto16(SONMOR_vocalithoutput(&sonmor)[i]);
        if (f == 1 && size > 4) SONMOR_vocalithprime(&engine, data + size / 2, data + size);
    }
    (void)sink;
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    std::vector<int16_t> pcm(4 * SONMOR_VLFRAME);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(9000 * std::sin(0.03 * static_cast<double>(i)) *
                                      std::sin(0.0011 * static_cast<double>(i)));
    out.push_back(soundfix::vocalith(pcm));
    out.push_back(soundfix::vocalith(std::vector<int16_t>(SONMOR_VLFRAME, 0)));
    std::vector<int16_t> loud(2 * SONMOR_VLFRAME);
    // The subtraction wraps in size_t and the cast keeps the low 16 bits: i = 0 gives -32768, i =
    // 1 gives -24849.
    for (size_t i = 0; i < loud.size(); ++i) loud[i] = static_cast<int16_t>((i * 7919 % 65536) - 32768);
    out.push_back(soundfix::vocalith(loud));
}
