#pragma once
// The layer the Glide render modules share: the recorded states behind getstate, the
// host's hooks, settings from the environment, the about-record overrides, the default
// states of every display mode, processor detection and the fatal-message box. Each
// module links its own copy and defines VEXHAL_setstate, which the defaults go through.
#include <cstddef>
#include <cstdint>

#include "tolm/pc/vexhal.h"

// One slot per id of the kept ranges 0..70, 100..110, 200..215, 300..315, 400..415,
// 700..715, range after range.
constexpr int HAL_STATESLOTS = 147;
using HAL_StateTable = intptr_t[HAL_STATESLOTS];  // values may be addresses

// States the contract leaves unnamed.
constexpr int32_t STATE_LODBIAS = 8;
constexpr int32_t STATE_FOGTABLE = 20;
constexpr int32_t STATE_DISPLAYDESC = 29;  // address of {0, pitch, format, width, height}
constexpr int32_t STATE_UNITCOMBINE = 41;
constexpr int32_t STATE_TEXTURERESETS = 55;
constexpr int32_t STATE_MODECHANGES = 62;
constexpr int32_t HAL_UNIT1 = 0x10000;  // texture unit 1 in a state number's high half

using HAL_MESSAGE = void (*)(int32_t severity, const char* text);
using HAL_WINDOWHANDLE = intptr_t (*)();
using HAL_SETMSGHANDLER = int32_t (*)(uint32_t message, void* handler);
using HAL_DISPLAYLOCK = void (*)(int32_t enter);

struct HAL_Layer {
    HAL_StateTable states;
    VEXHAL_STATECALLBACK callback;    // state 39
    VEXHAL_ALLOCHOOK alloc;           // state 32
    VEXHAL_FREEHOOK free;             // state 33
    HAL_MESSAGE message;              // state 26 or the host record's seventh routine
    HAL_WINDOWHANDLE windowhandle;    // the host record's second routine
    HAL_SETMSGHANDLER setmsghandler;  // state 27 or the host record's third routine
    HAL_DISPLAYLOCK displaylock;      // state 28 or the host record's sixth routine
    intptr_t window;                  // state 25
    int32_t windowed;                 // state 18
    int32_t version;                  // state 31
    int32_t vertexstride;             // state 30
    int32_t resets;                   // state 55
    int32_t displaymode;              // state 58
    int32_t shamelessplug;            // state 61
    int32_t modechanges;              // state 62
};
extern HAL_Layer HAL;

struct HAL_CpuInfo {
    bool intel, amd, cyrix, centaur;
    int32_t family, model, stepping;
    bool family5, family6;  // family 5 or above, 6 or above
    bool mmx, k3d, sse, tsc, cmov;
    uint32_t function2[4], function3[4];  // read when offered, not used further
};
extern HAL_CpuInfo HAL_cpu;

// The module's own entry, called by the defaults.
int32_t VEXHAL_setstate(int32_t state, intptr_t value);
intptr_t VEXHAL_getstate(int32_t state);

// The slot of a kept id, -1 for any other.
int HAL_stateslot(int32_t id);
void HAL_clearstates();
void HAL_recordstate(int32_t id, intptr_t value);
int32_t HAL_getsetting(int32_t fallback, const char* prefix, const char* key);
void HAL_applyaboutoverrides(VEXHAL_ABOUT* about, const char* prefix);
void* HAL_alloc(size_t bytes);
int32_t HAL_free(void* block);
int32_t HAL_sethook(int32_t id, intptr_t value);
void HAL_setdefaultstates(int32_t mode, int32_t pages, int32_t depthrequest, const char* prefix);
void HAL_detectcpu();
// Reports through the host's message routine (severity 0: fatal); dropped once the
// module has forgotten it.
void HAL_report(int32_t severity, const char* text);
void HAL_fatal(int32_t severity, const char* text);
int32_t HAL_setenv(const char* name, const char* value);
void HAL_fill(void* destination, uint32_t value, size_t bytes);
// Sets the layer's values to those of a freshly loaded module.
void HAL_reset();

// Opens a library the module binds by its Windows name (the ".so" of the same name,
// beside this module first); null when there is none.
void* HAL_openlibrary(const char* dllname);

// The eight gamma variables the boards' libraries read at their start, set to a value.
void HAL_gammaenvironment(float gamma);

// Float state values travel as their bit pattern.
int32_t HAL_floatbits(float value);
float HAL_bitsfloat(intptr_t bits);
