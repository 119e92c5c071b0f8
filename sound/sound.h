#pragma once
// The sound library: one software-mixed output, sample banks, streams and the
// crowd ambience. One instance per process; its state is the static block SOUND_lib.
#include <cstddef>
#include <cstdint>

// Return codes of every SOUND_ routine; non-negative values are success, a handle,
// a slot or a count.
enum : int32_t {
    SOUND_OK = 0,
    SOUND_EFAILED = -1,      // a device call failed, or the runtime stream refused a request
    SOUND_EBADHANDLE = -8,   // bad handle, slot or index
    SOUND_ENOFREE = -9,      // no free voice, stream slot, bank slot or block queue
    SOUND_ENOTINIT = -10,    // not initialised, or no output driver
    SOUND_EQUEUEFULL = -13,  // a stream's request or block queue is full
    SOUND_EAMBIENCE = -16,   // the ambience is not in a state that allows the call
    SOUND_EALLOCATED = -18,  // the device belongs to another application
};

// Capability bits of SOUND_getcaps, also the argument of SOUND_reinit.
enum : uint32_t {
    SOUND_CAPMONO = 0x4,
    SOUND_CAPSTEREO = 0x8,
    SOUND_CAP11K = 0x200,
    SOUND_CAP16K = 0x400,
    SOUND_CAP22K = 0x800,
    SOUND_CAP32K = 0x1000,
    SOUND_CAP44K = 0x2000,
    SOUND_CAPHW3D = 0x20000,
    SOUND_CAPHWFX = 0x40000,  // tested by the game, never reported
};

// The part of the configuration a caller may set.
struct SOUNDSETTINGS {
    uint16_t banks;    // bank slot count
    uint16_t rate;     // output rate in Hz
    uint8_t period;    // mix period in ms
    uint8_t channels;  // output channels
    uint8_t voices;
    uint8_t allowsse;  // allow the SIMD mixing kernels
    uint8_t useeax;
    uint8_t usehw3d;
    uint8_t speakermode;           // 1 = one mono hardware 3D buffer per output channel
    uint8_t quality;               // 50 or more: cubic resampler
    uint16_t speakerangles[4][4];  // row n-1 for n output channels
    uint16_t speakerpositions[4][4];
};

struct SOUNDCONFIG {
    uint16_t minrate;
    uint16_t maxrate;
    uint8_t minchannels;
    uint8_t maxchannels;
    uint8_t maxvoices;
    uint8_t hw3dbuffers;
    uint8_t eaxcaps;
    uint8_t voicemanager;
    SOUNDSETTINGS set;
    int (*busytest)();    // non-zero while the stream service must not run
    void (*callback2)();  // kept with the configuration, never called
};

// The output behind the library (device, mixer thread). The output layer installs
// its own (sound/output.h); null puts back the device output.
struct SOUNDOUTPUT {
    int32_t (*probe)(uint8_t* hw3dcount, uint8_t* eax, uint8_t* voicemanager);
    int32_t (*open)();  // after the voice and bank tables exist; sets up the mixer
    void (*close)();
};
void SOUND_setoutput(const SOUNDOUTPUT* output);

struct SOUNDSECTION;

// One voice slot (filled by the voice layer).
struct SOUNDVOICE {
    int32_t handle;  // -1 on the further voices of a multi-channel layer
    uint8_t linked[3];
    int8_t bank;
    uint8_t state;  // 0 free, 1 sounding, 2 finished group leader
    uint8_t priority;
    uint32_t starttick;
    int32_t rampstep, ramptarget, volume;  // 16.16
    int32_t envstep, envlevel, envcount;
    uint8_t layergain, outvolume, layerpan, bend;
    uint8_t envsegments, envindex, panwidth;
    uint8_t layersend, requestsend;
    uint8_t leader, group;
    uint8_t tremolen, tremopos, vibratolen, vibratopos;
    uint8_t head;
    uint8_t requestpan;
    uint16_t stretch;
    const int32_t* envelope;
    const uint8_t* volumecurve;
    const int8_t* bendcurve;
    const int8_t* tremolo;
    const uint8_t* vibrato;
    int16_t vibratodepth;
    uint16_t bendrange;
    int16_t basepitch;
    uint16_t pitchcache, pitchmul, pitch;
};

// The mixing side of a voice slot.
struct SOUNDCHANNEL {
    int32_t count;  // sample frames
    float gains[4];
    uint16_t rate;
    uint16_t direction;
    uint8_t linked[3];  // 255 = none
    uint8_t channels;   // of the layer
    uint8_t kind;       // 0 software, 3 hardware buffer
    uint8_t head;       // 255 = none
};

// One bank slot.
struct SOUNDBANK {
    const uint8_t* header;  // null = free slot
    uint8_t* data;          // base of the sample offsets
    uint32_t size;          // bytes of the image; offsets beyond it are refused
    uint32_t headerbytes;   // bytes readable from header (0: header is the image)
};

struct SOUNDEFFECT {
    int32_t type;
    int32_t level;
    intptr_t param1;
    intptr_t param2;
};

enum { SOUND_MAXHOOKS = 6 };
using SOUND_Routine = void (*)();
using SOUND_BankHook = int32_t (*)(int32_t slot);
using SOUND_StopHook = int32_t (*)(int32_t handle);

struct SOUNDLIB {
    uint8_t initialised;
    uint8_t mastervolume;
    uint32_t ticks;
    SOUND_Routine tick;
    SOUND_Routine tickhooks[SOUND_MAXHOOKS];
    int32_t tickhookcount;
    SOUND_Routine services[SOUND_MAXHOOKS];
    int32_t servicecount;
    SOUND_BankHook freebanks;    // set by the first bank registration
    SOUND_Routine endambience;   // set by the ambience set-up
    SOUND_Routine closestreams;  // set while a stream is open
    SOUND_StopHook stopsound;    // the voice layer's stop of one handle
    // The output's hardware play of a section's copy; non-zero when it plays.
    int32_t (*hwplay)(int32_t voice, const uint8_t* section);
    // The output's hardware copy of a mono section at bank registration; the
    // copy's number, 0 for none. Null while no device is open.
    int32_t (*hwupload)(const SOUNDSECTION* section, const uint8_t* data);
    SOUNDVOICE* voices;
    SOUNDCHANNEL* channels;
    int32_t voicecount;
    SOUNDBANK* banks;
    int32_t bankcount;
    SOUNDEFFECT effects[1];
    uint16_t sourceangles[4][4];  // row n-1 for an n-channel sample
    uint8_t pangains[256][4];
};
extern SOUNDLIB SOUND_lib;

int32_t SOUND_getconfig(SOUNDCONFIG* config);
int32_t SOUND_setconfig(const SOUNDCONFIG* config);
int32_t SOUND_getcaps();
int32_t SOUND_reinit(int32_t bits);
int32_t SOUND_installservice();
int32_t SOUND_installlowtimer();
int32_t SOUND_init(void* area, int32_t size);
int32_t SOUND_shutdown();
int32_t SOUND_shutdownafterloss();
int32_t SOUND_runservices();
void SOUND_lock();
void SOUND_unlock();
int32_t SOUND_locknesting();  // how deep the calling thread holds the lock

int32_t SOUND_addservice(SOUND_Routine routine);
int32_t SOUND_removeservice(SOUND_Routine routine);
int32_t SOUND_addtickhook(SOUND_Routine routine);
int32_t SOUND_removetickhook(SOUND_Routine routine);
void SOUND_tickdefault();  // the tick routine while the voice layer installs none

// A speaker buffer could not be made: stereo from now on.
void SOUND_dropspeakermode();

// Tests only: the next SOUND_getconfig probes the output again.
void SOUND_forgetprobe();

// The whole configuration as the library holds it (callbacks included).
const SOUNDCONFIG* SOUND_currentconfig();

// The settings of the running (or next) start.
const SOUNDSETTINGS* SOUND_settings();

// The work area: a first-fit allocator inside the block given to SOUND_init.
int32_t SOUND_areainit(void* area, int32_t size);
void* SOUND_areaalloc(int32_t size);
int32_t SOUND_areafree(void* pointer);
int32_t SOUND_areapeak();  // peak use in percent
// 16-byte aligned blocks (records with pointers, SIMD buffers); freed with the
// aligned form only.
void* SOUND_areaallocaligned(int32_t size);
int32_t SOUND_areafreealigned(void* pointer);
