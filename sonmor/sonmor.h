#pragma once
// Sonmor, the audio import and export library: a sound file of any format is read into
// one in-memory record (SINFO) and written out in any format that has an exporter.
// Public calls return 0 (or null) on failure and keep the reason in the last-error text.
#include <cstddef>
#include <cstdint>

#include "imvex/gfile.h"

enum {
    SONMOR_FORMATS = 20,
    SONMOR_SAMPLEREPS = 17,
    SONMOR_MAXSOUNDS = 32,
    SONMOR_MAXCHANNELS = 4,
    SONMOR_TABLEBYTES = 128,
    SONMOR_ENVSEGMENTS = 8,
    SONMOR_ERRORBYTES = 256,
};

// Sample representations.
enum {
    SONMOR_S16L_INT = 0,
    SONMOR_S16B_INT = 1,
    SONMOR_S8_INT = 2,
    SONMOR_QZXA_INT = 3,
    SONMOR_VL_BLK = 4,
    SONMOR_VAG_BLK = 5,
    SONMOR_N64_BLK = 6,
    SONMOR_S16B_BLK = 7,
    SONMOR_S16L_BLK = 8,
    SONMOR_S8_BLK = 9,
    SONMOR_QZXA_BLK = 10,
    SONMOR_U8_INT = 11,
    SONMOR_CDXA = 12,
    SONMOR_DVI_INT = 13,
    SONMOR_LAYER1 = 14,
    SONMOR_LAYER2 = 15,
    SONMOR_LAYER3 = 16,
};

// A format's description. Lists are signed bytes ended by the first negative one.
struct SABOUT {
    int8_t importversions[8];
    int8_t importcodemodes[8];
    int8_t importsamplereps[16];
    int8_t exportversions[8];
    int8_t exportcodemodes[8];
    int8_t exportsamplereps[16];
    uint32_t maxelements;
    uint32_t maxsounds;
    uint32_t maxchannels;
    uint32_t capabilities;
    char key[16];
    char name[40];
};

struct SENVSEGMENT {
    uint32_t duration;
    uint32_t level;
};

// One sound of an element. Pointers are owned; the channel arrays are indexed by channel.
struct SSOUND {
    SENVSEGMENT envelope[SONMOR_ENVSEGMENTS];
    int32_t dataoffset;
    int32_t angles[SONMOR_MAXCHANNELS];
    int16_t* samples[SONMOR_MAXCHANNELS];
    uint8_t* timestretch[SONMOR_MAXCHANNELS];
    uint32_t n64order[SONMOR_MAXCHANNELS];
    uint32_t n64count[SONMOR_MAXCHANNELS];
    uint8_t* n64codebook[SONMOR_MAXCHANNELS];
    uint32_t n64codebooksize[SONMOR_MAXCHANNELS];
    uint8_t* n64loopstate[SONMOR_MAXCHANNELS];
    uint32_t n64loopstatesize[SONMOR_MAXCHANNELS];
    uint8_t* encoded[SONMOR_MAXCHANNELS];
    uint32_t encodedsize[SONMOR_MAXCHANNELS];
    uint8_t lowvelocity;
    uint8_t highvelocity;
    uint8_t lowkey;
    uint8_t highkey;
    int16_t finetune;
    int16_t pitchspread;
    uint8_t pan;
    uint8_t panspread;
    uint8_t panwidth;
    uint8_t volume;
    uint8_t codemode;
    uint8_t volumespread;
    uint8_t envstartlevel;
    uint8_t layer145;
    uint8_t rootkey;
    uint8_t bendrange;
    uint8_t envsegments;
    int8_t layer8;
    uint8_t priority;
    uint8_t reverbsend;
    uint8_t forcevag;
    int8_t samplerep;
    int8_t channels;
    uint8_t method3d;
    uint8_t loopenable;
    int32_t layer5;
    uint8_t* tables[3];  // tags 18, 21, 23
    uint8_t tremololength;
    uint8_t vibratolength;
    uint8_t tremolorandom;
    uint8_t vibratorandom;
    int16_t vibratodepth;
    uint8_t* moretables[2];  // tags 29, 32
    uint32_t rate;
    uint32_t count;
    int32_t loopstart;
    int32_t loopend;
    uint32_t timestretchsize;
};

// Sample information of one element.
struct SINFO {
    SSOUND sounds[SONMOR_MAXSOUNDS];
    float chunkrate;
    int16_t pitchspread;
    uint8_t soundcount;
    int32_t element;
};

// An open file.
struct SINSTANCE {
    int32_t elements;
    int32_t format;
    intptr_t formatwords[2];
    GFILE* file;
    intptr_t morewords[3];
};

// The per-channel codec state: thirteen words and a working area the codecs share.
struct SONMOR_STATE {
    int32_t previous;
    int32_t previous2;
    int32_t filter[5];
    int32_t loopstart;
    int32_t loopend;
    int32_t stream;
    int32_t rate;
    int32_t streamposition;
    int32_t count;
    uint8_t area[8940];
};
static_assert(sizeof(SONMOR_STATE) == 8992);
static_assert(offsetof(SONMOR_STATE, loopstart) == 28 && offsetof(SONMOR_STATE, area) == 52);

// A format's operations; a missing one is null.
struct SONMOR_FORMAT {
    SABOUT* (*about)();
    int (*is)(GFILE* file);
    int (*open)(GFILE* file, SINSTANCE** instance);
    int (*info)(SINSTANCE* instance, SINFO** sinfo, int element);
    int (*read)(SINSTANCE* instance, SINFO* sinfo, int element);
    int (*close)(SINSTANCE* instance);
    int (*create)(GFILE* file, SINSTANCE** instance);
    int (*write)(SINSTANCE* instance, SINFO* sinfo, int element);
    int (*wclose)(SINSTANCE* instance);
};
extern const SONMOR_FORMAT SONMOR_formats[SONMOR_FORMATS];
extern const int8_t SONMOR_closestsamplereps[SONMOR_SAMPLEREPS][SONMOR_SAMPLEREPS];

using SONMOR_PROGRESSHOOK = void (*)(int32_t count);

SABOUT* SONMOR_about(int format);
int SONMOR_identify(GFILE* file);
int SONMOR_open(GFILE* file, SINSTANCE** instance, int format);
int SONMOR_info(SINSTANCE* instance, SINFO** sinfo, int element);
int SONMOR_read(SINSTANCE* instance, SINFO* sinfo, int element);
int SONMOR_close(SINSTANCE* instance);
int SONMOR_create(GFILE* file, SINSTANCE** instance, int format);
int SONMOR_write(SINSTANCE* instance, SINFO* sinfo, int element);
int SONMOR_wclose(SINSTANCE* instance);
int SONMOR_closestsamplerepsound(SSOUND* sound, int format);
const char* SONMOR_samplerepname(int index);
const char* SONMOR_samplerepkey(int index);
const char* SONMOR_lasterror();
void SONMOR_setprogresshook(SONMOR_PROGRESSHOOK routine);

// Helpers of the format handlers, codecs and filters.
void SONMORI_seterror(const char* text);
int SONMOR_exportssamplerep(int format, int samplerep);
int bitstosamplerep(int format, int bits, int compression);
void initsinfo(SINFO* sinfo);
void initsound(SSOUND* sound);
SINFO* allocsinfo();  // a new record after initsinfo from the library allocator; null when short of memory
int copysinfo(SINFO* destination, const SINFO* source);
int freesinfo(SINFO* sinfo);
int allocsoundsamples(SSOUND* sound);
void resetstate(SONMOR_STATE* state);
int allocstates(SONMOR_STATE* states[SONMOR_MAXCHANNELS]);
void freestates(SONMOR_STATE* states[SONMOR_MAXCHANNELS]);
void defaultangles(SSOUND* sound);
// The default angle of channel `channel` of a sound of `channels` channels.
int32_t defaultangle(int channels, int channel);
void progress(int32_t count);

// MSB-first bit reader; bits past the end of the buffer read as 0.
struct SONMOR_BITREADER {
    const uint8_t* buffer;
    size_t size;
    size_t position;  // in bits
};
void bitreaderinit(SONMOR_BITREADER* reader, const uint8_t* buffer, size_t size);
uint32_t bitreaderget(SONMOR_BITREADER* reader, int n);
