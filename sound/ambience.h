#pragma once
// The crowd ambience: up to 8 looping crowd layers whose volumes and bends follow
// one index 0..511, a mix of a wandering random envelope and the intensity the
// game sets. Runs as a mixer tick hook, 100 times per second of output.
#include <cstdint>

enum { SOUND_AMBIENCELAYERS = 8, SOUND_AMBIENCEPRESETS = 16, SOUND_AMBIENCECURVE = 512 };

// The description as stored in the crowd description file (byte offsets;
// multi-byte fields little-endian). Curves follow the fixed part.
namespace SOUNDAMBIENCE {
enum : uint32_t {
    PREPARED = 5,  // 0 in the file, 1 once the engine has resolved the curves
    DEFAULTPRESET = 6,
    WEIGHT = 7,      // intensity share in percent
    LOWLEVEL = 8,    // int16
    LOWSPREAD = 10,  // int16
    FALLTIME = 12,   // int32, ticks
    FALLSPREAD = 16,
    HIGHLEVEL = 20,
    HIGHSPREAD = 22,
    RISETIME = 24,
    RISESPREAD = 28,
    SAMPLES = 32,        // 8 signed bytes, -1 = no layer
    PRESETS = 40,        // 16 records of 16 bytes
    VOLUMECURVES = 296,  // 8 x int32, each counted from its own position
    BENDCURVES = 328,    // 8 x int32, likewise
    SIZE = 360,          // the fixed part
    PRESETSIZE = 16,
};
// Preset record fields.
enum : uint32_t {
    PRESETFLAG = 0,
    PRESETSAMPLE = 1,
    PRESETSWELL = 4,
    PRESETCEILING = 6,
    PRESETRISE = 8,
    PRESETDECAY = 12
};
}  // namespace SOUNDAMBIENCE

// The generator, one instance.
struct SOUNDAMBIENCESTATE {
    int32_t state;  // 0 off, 1 set up, 2 running, 3 faded out, 4 fading
    int32_t bank;
    uint8_t* description;
    uint32_t size;
    const int8_t* volumecurves[SOUND_AMBIENCELAYERS];
    const int8_t* bendcurves[SOUND_AMBIENCELAYERS];
    int32_t master, masterstep, mastertarget;  // 16.16, 127 << 16 = full
    uint8_t level;                             // the level byte last set
    int32_t phase;                             // 0 swell, 1 fall after a swell, 2 rise, 3 fall
    int32_t envelope, envtarget, envstep;      // 16.16, 0..511
    int32_t preset;
    int16_t intensity, targetintensity;
    int32_t weight, envweight;  // of the intensity and of the envelope, sum 512
    int32_t handles[SOUND_AMBIENCELAYERS];
    int32_t layers;
    int32_t volumes[SOUND_AMBIENCELAYERS];  // last applied, -1 none yet
    int32_t bends[SOUND_AMBIENCELAYERS];
    int32_t index;  // the ambience index of the last tick
};
const SOUNDAMBIENCESTATE* SOUND_ambience();

// `description` is the whole crowd description file of `size` bytes; it stays
// the caller's and must outlive the ambience. -8 when a layer's curve lies
// outside it.
int32_t SOUND_setupambience(int32_t bank, void* description, uint32_t size);
int32_t SOUND_startambience(int32_t level);
int32_t SOUND_setambiencepreset(int32_t preset);
int32_t SOUND_setambienceintensity(int32_t intensity);
int32_t SOUND_setambiencelevel(int32_t level);
int32_t SOUND_fadeambience(int32_t ticks);
int32_t SOUND_stopambiencelayers();
int32_t SOUND_endambience();
// The tick hook and its envelope step.
void SOUND_updateambience();
void SOUND_makeambience();
