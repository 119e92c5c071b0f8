#pragma once
// The sound library's output: one looping buffer of 400 ms kept filled a little
// ahead of the device's write cursor by the mixer thread, the mixer tick once per
// 1/100 s of output, the adaptive lead, the effect unit, and the device probe.
#include "sound/sound.h"

#include <cstdint>

struct SOUNDSECTION;

// The library's default output (the device through platform/dsound) and the one
// that only mixes on demand (SOUND_mix, no device, no thread).
extern const SOUNDOUTPUT SOUND_deviceoutput;
extern const SOUNDOUTPUT SOUND_mixonlyoutput;

struct SOUNDOUTSTATE {
    uint8_t open;
    uint8_t emulated;  // the driver's cursor is not trusted: no lead adaptation
    uint8_t speakermode;
    uint8_t eax;  // EAX reverb found on the device
    uint8_t voicemanager;
    int32_t channels;
    int32_t rate;
    uint32_t bufferframes;
    uint32_t lead;  // frames, a multiple of 16
    uint32_t maxlead;
    uint32_t mixpos;      // where the next rendered frame goes
    uint32_t lastcursor;  // write cursor of the last pass, frames
    uint32_t mixed;       // frames rendered, total
    uint32_t played;      // frames the write cursor passed, total
    uint32_t mind;        // smallest mixed - played seen
    uint32_t passes;      // passes since the last underrun
    uint32_t tickleft;    // frames until the next mixer tick
    uint32_t tickcount;   // ticks of the schedule, 0..29,999
    uint32_t tickframes;  // frames the schedule accounted
    uint32_t stall;       // passes in a row without cursor movement
    uint32_t rendercalls;
    uint32_t rendered;  // frames rendered, wrapping (for tests and latency)
};
const SOUNDOUTSTATE* SOUND_outputstate();

int32_t SOUND_probedevice(uint8_t* hw3d, uint8_t* eax, uint8_t* voicemanager);
int32_t SOUND_opendevice();
int32_t SOUND_closedevice();
int32_t SOUND_startthread();
void SOUND_stopthread();
// Tests: 0 keeps the mixer thread from starting, so passes run by hand.
void SOUND_setmixthread(int on);

// One mix pass (the caller holds the library lock).
void SOUND_service();
// Renders n frames into outputs (the interleaved buffer, or one per channel),
// running the tick routine on its schedule.
void SOUND_render(int16_t* const* outputs, int32_t n);
void SOUND_adjustlead();
int32_t SOUND_playlatency();

// Effect unit 0: the software reverb and the EAX reverb follow its type; its
// level scales every voice's reverb send.
int32_t SOUND_seteffect(int32_t unit, int32_t level, int32_t type, intptr_t param1, intptr_t param2);
int32_t SOUND_seteffectlevel(int32_t unit, int32_t level);
int32_t SOUND_seteaxreverb(int32_t type, int32_t decay, int32_t damping);
int32_t SOUND_eaxenvironment(int32_t type);
int32_t SOUND_probeeax(int want);

// The mixer speed test on the runtime timer's millisecond clock: 50 or less is a
// slow machine.
int32_t SOUND_measuremixer();

// Capture of mono frames in blocks: -18 when a capture is open already; a
// block is read once it is wholly captured (-1 until then).
int32_t SOUND_opencapture(int32_t block, int32_t bits, int32_t rate);
int32_t SOUND_readcapture(void* dest);
int32_t SOUND_closecapture();

// A hardware copy of a mono sample; the number, or 0 when the device has none.
int32_t SOUND_hwupload(const SOUNDSECTION* section, const uint8_t* data);
