#pragma once
// Banks, voices and play requests: a play request turns the layers of a patch
// into sounding voices under one handle; the mixer tick runs their ramps,
// envelopes and modulators.
#include <cstdint>

struct SOUNDPLAY {
    int32_t sample;  // patch index in the bank
    int8_t bank;
    uint8_t note;
    uint8_t velocity;           // 0..127
    uint8_t pan;                // 0..127, 64 centre
    uint8_t volume;             // 0..127
    uint8_t bend;               // 0..127, 64 none
    uint8_t send;               // reverb send 0..127
    uint8_t explicitdirection;  // 1: azimuth and elevation instead of the pan
    uint16_t pitch;             // 4,096 = 1.0
    uint16_t stretch;           // 4,096 = 1.0
    uint16_t factor3;           // kept, not read
    uint16_t lowpass;           // Hz, 65,535 none
    uint16_t highpass;          // Hz, 0 none
    uint16_t azimuth;           // 65,536 = full circle, 0 front, 16,384 right
    int16_t elevation;
};

enum { SOUND_MAXBANKRESULT = 8, SOUND_EMPTYBANK = 7, SOUND_STREAMPRIORITY = 101 };

// Banks. The image stays the caller's and must outlive the slot; size bounds
// every read of it.
int32_t SOUND_registerbank(int32_t* slot, void* image, uint32_t size);
int32_t SOUND_freebank(int32_t slot);
int32_t SOUND_bankheadersize(int32_t slot);
int32_t SOUND_movebankheader(void* dest, int32_t slot);

// Play requests.
int32_t SOUND_initplay(SOUNDPLAY* play);
int32_t SOUND_play(const SOUNDPLAY* play);
int32_t SOUND_playsample(int32_t slot, int32_t sample, SOUNDPLAY* play);

// A playing sound (answers the head voice index, -8 for a stale handle, -10
// uninitialised, unless said otherwise).
int32_t SOUND_stop(int32_t handle);
int32_t SOUND_isdone(int32_t handle);
int32_t SOUND_setvolume(int32_t handle, int32_t volume);
int32_t SOUND_setvolumeunlocked(int32_t handle, int32_t volume);
int32_t SOUND_fadevolume(int32_t handle, int32_t ticks, int32_t volume);
int32_t SOUND_setpitch(int32_t handle, int32_t factor);
int32_t SOUND_setbend(int32_t handle, int32_t value);
int32_t SOUND_setbendunlocked(int32_t handle, int32_t value);
int32_t SOUND_setparameter(int32_t handle, int32_t azimuth, int32_t elevation);
int32_t SOUND_setpan(int32_t handle, int32_t pan);
uint64_t SOUND_activevoices();
int32_t SOUND_setmastervolume(int32_t volume);

// Internal to the library (streams, ambience, output).
int32_t SOUND_allocvoices(int32_t n, int32_t priority, int32_t* handle);
void SOUND_freevoice(int32_t index);
int32_t SOUND_voiceindex(int32_t handle);
// The voices of the handle whose head is `index`: start with *cursor = 0;
// answers the next voice index, or -1 when there is none left.
int32_t SOUND_nextvoice(int32_t index, int32_t* cursor);
void SOUND_updatevolume(int32_t index);
void SOUND_updatepitch(int32_t index);
// Request send x layer send x effect level, to every channel of the voice.
void SOUND_updatesend(int32_t index);
int32_t SOUND_pitchfromcents(int32_t cents);
int32_t SOUND_randspread(int32_t range);
uint32_t SOUND_random();
void SOUND_tick();
// The mixer's report that a voice's samples ended.
void SOUND_voiceend(int32_t slot);
// Clears the voice table (at start-up).
void SOUND_resetvoices();
