#pragma once
// Dynamic textures: every texture's texels stay in main memory in the form the render
// module stores; textures of equal size, format, palette type and mip-map levels form a
// type with a fixed number of module textures (slots), and a texture selected for
// drawing takes the least recently used slot of its type.
#include <cstdint>

#include "tolm/cmn/loadshp.h"

// Bits of DTEX::flags.
enum : uint32_t {
    DTEX_CHANGED = 1u << 0,     // changed since the last upload was asked for
    DTEX_CURRENT = 1u << 1,     // the slot holds the current texels
    DTEX_GLOBALCLUT = 1u << 2,  // the module keeps one palette for all textures
    DTEX_HASCLUT = 1u << 3,     // the palette block holds a palette
};

struct DTEX {
    DTEX* next;  // next texture of the same type
    int32_t type;
    DTEX* older;  // toward the least recently used end
    DTEX* newer;
    uint32_t handle;  // module texture of its slot, 0 when not resident
    SHAPE* block;     // shape header, then the texels
    void* texels;
    uint32_t* palette;  // 256 words for indexed stored formats, else null
    int32_t number;
    int32_t format;  // as asked of DTEX_create: the form DTEX_update receives
    int32_t palettetype;
    uint32_t flags;
    char name[8];  // zero-terminated when shorter
};

struct DTEX_TYPE {
    int32_t textures;
    uint32_t key;         // mip-map levels below the full size in bits 0..7, texture unit in 16..23
    int32_t format;       // stored
    int32_t palettetype;  // stored; 0 none
    int32_t width;
    int32_t bytes;  // texels of one texture, with its mip-map levels
    int32_t reservation[3];
    DTEX* list;  // newest first
    DTEX* mostrecent;
    DTEX* leastrecent;
};

constexpr int32_t DTEX_MAXTYPES = 32;
constexpr int32_t DTEX_DEFAULTPOOL = 12582912;
constexpr int32_t DTEX_POOLSTEP = 262144;
constexpr int32_t DTEX_MINPOOL = 524288;

// What the upload-notify routine learns of a texture.
struct DTEX_NOTICE {
    intptr_t width;
    intptr_t format;  // as requested
    const char* name;
};
using DTEX_NOTIFY = void (*)(const DTEX_NOTICE* taking, const DTEX_NOTICE* losing);

int32_t DTEX_init(int32_t bytes);
int32_t DTEX_initdefault();
DTEX* DTEX_create(int32_t width, int32_t height, int32_t format, int32_t palettetype, uint32_t key,
                  const char* name);
void DTEX_update(DTEX* texture, const void* texels, const void* palette);
void DTEX_dirty(DTEX* texture);
// number, texels block, texels, palette (null without one), stored format, requested format.
int32_t DTEX_getinfo(const DTEX* texture, intptr_t info[6]);
void DTEX_destroy(DTEX* texture);
void DTEX_reserve(int32_t pass, int32_t slots, int32_t width, int32_t height, int32_t format,
                  int32_t palettetype, uint32_t key);
int32_t DTEX_layoutslots();
// Values 0..16 go to the module as they are; anything else is a DTEX pointer.
int32_t DTEX_settexture(intptr_t value);
// The texture's slot handle once resident, 0 when it cannot have one.
uint32_t DTEX_upload(DTEX* texture);
void DTEX_flush();
void DTEX_reset();
void DTEX_dump();

int32_t DTEX_bestformat(int32_t format);
void DTEX_setnotify(DTEX_NOTIFY routine);
void DTEX_demote(DTEX* texture);
// A list of formats, first choice first, ended by 0 (at most 12 are kept).
void DTEX_setpreference(int32_t format, const int32_t* list);
void DTEX_preferindexed(int32_t on);
void DTEX_enable();
void DTEX_disable();
// Stand-ins for the module's texture entries that go through the manager while enabled.
int32_t DTEX_talloc(int32_t width, int32_t height, int32_t format, int32_t palettetype, uint32_t flags);
int32_t DTEX_selecttexture(int32_t handle);
int32_t DTEX_treset();

// State for tests and reports.
const DTEX_TYPE* DTEX_type(int32_t index);
int32_t DTEX_typecount();
int32_t DTEX_texturecount();
int32_t DTEX_generation();
int32_t DTEX_layoutdone();
