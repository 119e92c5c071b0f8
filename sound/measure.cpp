// The mixer speed test: how many calls of each inner routine on 224 samples fit
// in 10 ms of the millisecond clock, weighted into one score.
#include "sound/output.h"

#include "platform/winmm/mmtimer.h"
#include "platform/winmm/vclock.h"
#include "sound/mixint.h"
#include "tolm/pc/inittmr.h"

#include <cstring>

namespace {

enum { SAMPLES = 224, TRIALS = 5 };

alignas(16) float in[SAMPLES + 8];
alignas(16) float outf[SAMPLES + 8];
alignas(16) float mix[SAMPLES + 8];
alignas(16) uint8_t bytes[SAMPLES * 2];
float filtered;

void from8() {
    for (int32_t i = 0; i < SAMPLES; ++i) outf[i] = SOUND_byte8(bytes[i]);
}
void from16() { SOUND_kernels.from16(outf, bytes, SAMPLES); }
void blocks() {
    float s1 = 0.0f, s2 = 0.0f;
    for (int32_t g = 0; g < SAMPLES / 28; ++g) SOUND_kernels.group(bytes + 15 * g, outf + 28 * g, &s1, &s2);
}
void resample() { SOUND_kernels.linear(outf, in, SAMPLES, 0, 0xFFFFu); }
void onepole() {
    const float a = 0.3f;
    float y = filtered;
    for (int32_t i = 0; i < SAMPLES; ++i) outf[i] = y = (1.0f - a) * y + a * in[i];
    filtered = y;
}
void accumulate() { SOUND_kernels.accumulate(mix, in, SAMPLES, 0.8f); }

const struct {
    void (*routine)();
    double weight;
} measured[] = {{from8, 0.1},     {from16, 0.1},   {blocks, 0.1},
                {resample, 0.25}, {onepole, 0.05}, {accumulate, 0.4}};

// The best of the trials: calls finished within 10 ms, each trial starting on a
// fresh millisecond.
uint32_t best(const MMTIMER_Service* clock, void (*routine)()) {
    uint32_t top = 0;
    for (int trial = 0; trial < TRIALS; ++trial) {
        const uint32_t t0 = clock->tickcount();
        uint32_t start;
        while ((start = clock->tickcount()) == t0) {
        }
        uint32_t calls = 0;
        while (clock->tickcount() - start < 10) {
            routine();
            ++calls;
        }
        if (calls > top) top = calls;
    }
    return top;
}

}  // namespace

int32_t SOUND_measuremixer() {
    // A virtual clock stands still while the routines run: their speed is wall time's.
    const MMTIMER_Service* clock = TIMER_service() == MMTIMER_virtual() ? MMTIMER_system() : TIMER_service();
    clock->beginperiod(1);
    SOUND_selectkernels();
    for (int32_t i = 0; i < SAMPLES * 2; ++i) bytes[i] = static_cast<uint8_t>(i * 37);
    for (int32_t g = 0; g < SAMPLES / 28; ++g) bytes[15 * g] = 0x12;  // filter 1, shift 2
    for (int32_t i = 0; i < SAMPLES + 8; ++i) in[i] = static_cast<float>(i % 64) * 100.0f;
    std::memset(mix, 0, sizeof mix);
    double sum = 0.0;
    for (const auto& m : measured) sum += static_cast<double>(best(clock, m.routine)) * m.weight;
    clock->endperiod(1);
    const int32_t s = static_cast<int32_t>(sum);
    return static_cast<int32_t>(s * 2240 * 0.00001 + 0.5);
}
