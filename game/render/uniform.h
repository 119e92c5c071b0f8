#pragma once
// The part-texture table: the rectangles of the tile pages that model parts and 2D
// sprites are cut from, referred to by index everywhere; and the load of the uniform,
// in-game, glyph and shadow files that fill it at match start.
#include <cstdint>

#include "tolm/cmn/loadshp.h"
#include "tolm/patch2/pc/dyntexture.h"

constexpr int UNIFORM_PARTTEXTURES = 471;

struct PartTexture {
    uint32_t fileSlot;     // uniform file slot the tile comes from
    const char* tileName;  // four characters, or null
    const char* partName;
    uint32_t index;
    // u, v of the corners: top-left, top-right, bottom-right, bottom-left, in tile units 0..1.
    float corners[8];
    SHAPE* shape;  // the tile, filled at load
    uint32_t spare[2];
    DTEX* texture;   // render texture of the tile, or null
    uint32_t state;  // 0 not loaded, 1 being loaded, 2 loaded
};

extern PartTexture UNIFORM_PartTextures[UNIFORM_PARTTEXTURES];

// The entry of an index, or null outside the table.
PartTexture* UNIFORM_PartTexture(int32_t index);

// ---- The built-in layout ----------------------------------------------------

// The names and rectangles of an entry, as built into the program.
struct PartTextureLayout {
    uint32_t fileSlot;
    char tile[5];  // empty: no tile
    char part[5];
    float corners[8];
};
// All 471 entries.
const PartTextureLayout* UNIFORM_Layout();
// The first entry in [first, last) whose part name is the four characters given; -1 none.
int32_t UNIFORM_FindPart(const char* part, int32_t first, int32_t last);

// Uniform file slots.
enum : int32_t {
    UNIFORM_FILE_HOME = 1,
    UNIFORM_FILE_AWAY = 2,
    UNIFORM_FILE_INGAME = 3,
    UNIFORM_FILE_SKINS = 4,
    UNIFORM_FILE_SEO = 5,
    UNIFORM_FILE_SHADOWS = 6,
    UNIFORM_FILESLOTS = 8,
};

// Where each file's entries begin; the away set repeats the home set 104 entries on.
enum : int32_t {
    UNIFORM_PT_HOME = 0,
    UNIFORM_PT_AWAY = 104,
    UNIFORM_PT_SETSIZE = 104,
    UNIFORM_PT_INGAME = 208,
    UNIFORM_PT_SEO = 426,
    UNIFORM_PT_SEOGLYPHS = 428,
    UNIFORM_PT_SHADOWS = 466,
};

// Entries other parts of the renderer name.
enum : int32_t {
    UNIFORM_PT_HOMELOGO = 36,
    UNIFORM_PT_AWAYLOGO = 140,
    UNIFORM_PT_HEADPARTS = 208,  // 10 kinds x 5 hair colours, kind-major
    UNIFORM_PT_PARTICLE = 271,
    UNIFORM_PT_STAR0 = 279,
    UNIFORM_PT_STAR1 = 280,
    UNIFORM_PT_MARKERS = 290,  // eight
    UNIFORM_PT_MOUSE = 300,
    UNIFORM_PT_HELP = 301,   // eight
    UNIFORM_PT_CHART = 310,  // eight
    UNIFORM_PT_FLAG = 324,
    UNIFORM_PT_BALL = 334,
    UNIFORM_PT_SHARED = 335,  // the parts both uniform sets share, in choice-record order
    UNIFORM_PT_BAT1 = 383,
    UNIFORM_PT_BAT2 = 384,
    UNIFORM_PT_BAT0 = 385,
    // The controller pictures of the in-game menus: keyboard, joystick and mouse, each in five
    // colour variants.
    UNIFORM_PT_PADICONS = 400,
    UNIFORM_PT_PADICON_VARIANTS = 5,
    UNIFORM_PT_BASE = 424,   // "base": the bases' picture, a page of its own
    UNIFORM_PT_CHALK = 425,  // "chlk": the field markings' chalk, a page of its own
};

// The texture slots of a figure and the entries each slot's coordinates are cut for
// (one per coordinate set, -1 none).
constexpr int UNIFORM_FIGURESLOTS = 39;
extern const int16_t UNIFORM_SlotTable[UNIFORM_FIGURESLOTS][4];

// The participants' teams of the home-run contest.
constexpr int UNIFORM_CONTESTTEAMS = 17;
constexpr int32_t UNIFORM_CONTEST_OWNTEAM = 36;
int32_t UNIFORM_ContestTeam(int32_t n);

// Whether a team has alternate uniforms, at home or away.
bool UNIFORM_HasAlternate(int32_t team, int32_t side);

// ---- The load ---------------------------------------------------------------

// The loaded files by slot (null when empty).
extern SHAPEFILE* UNIFORM_Files[UNIFORM_FILESLOTS];
// The two teams whose uniforms were loaded and whether the alternates came.
extern int32_t UNIFORM_Teams[2];
extern int32_t UNIFORM_Alternate[2];
// Whether names are printed on the home (0) and away (1) jerseys.
extern int32_t UNIFORM_NamesShown[2];
// "SHO_PIT", "SHO_FLD", "SHO_ING", "SHO_BAT", "SHO_RUN".
constexpr int UNIFORM_SHADOWPOSES = 5;
extern DTEX* UNIFORM_ShadowPoses[UNIFORM_SHADOWPOSES];
// "!hat" and "!hel" of the home and away files.
extern SHAPE* UNIFORM_HatShapes[2][2];

// Loads the match's uniform files and fills the part-texture table; 1 when loaded.
int UNIFORM_LoadTextures();
// Frees the files and the textures made from them.
void UNIFORM_Free();

// ---- Model texture coordinates ------------------------------------------------

// Cleared by every load of the model data: the conversion below runs once per load.
extern int32_t MODEL_PartUVsResolved;
// Converts the packed texture coordinates of all model parts into floats in tile units.
void MODEL_ResolvePartUVs();
