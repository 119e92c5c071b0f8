/*
 * Loads a match's uniform files and the shared in-game, skin, glyph and shadow files, then points
 * the part-texture entries at their shapes and render textures. UNIFORM_LoadTextures frees the
 * previous match, picks teams and alternates, loads the files by slot and builds the table from
 * UNIFORM_Layout; one file that fails undoes the load. Shapes are located in the loaded files, so
 * these stay in memory until UNIFORM_Free. Apart from that, MODEL_ResolvePartUVs converts the
 * models' packed texture coordinates in place, once per load of the model data.
 */
#include "game/render/uniform.h"

#include <cstdio>
#include <cstring>

#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/render/anim.h"
#include "game/render/face.h"
#include "game/render/shadow.h"
#include "game/shell/datadirs.h"
#include "game/shell/debug.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/loadpack.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/vexhal.h"

PartTexture UNIFORM_PartTextures[UNIFORM_PARTTEXTURES] = {};
SHAPEFILE* UNIFORM_Files[UNIFORM_FILESLOTS] = {};
int32_t UNIFORM_Teams[2] = {};
int32_t UNIFORM_Alternate[2] = {};
int32_t UNIFORM_NamesShown[2] = {};
DTEX* UNIFORM_ShadowPoses[UNIFORM_SHADOWPOSES] = {};
SHAPE* UNIFORM_HatShapes[2][2] = {};
int32_t MODEL_PartUVsResolved = 0;

PartTexture* UNIFORM_PartTexture(int32_t index) {
    if (index < 0 || index >= UNIFORM_PARTTEXTURES) return nullptr;
    return &UNIFORM_PartTextures[index];
}

namespace {

// Every texture made by the load, so that the free can give each back once.
DTEX* made[UNIFORM_PARTTEXTURES + UNIFORM_SHADOWPOSES];
int madeCount = 0;

bool contest() { return MATCH_state.contest != 0; }

// The team of a side: in the contest the participants' uniform bytes, where the
// participants' own team stands for the team of the participant's entry.
int32_t teamOf(int side) {
    if (!contest()) return MATCH_state.teams[side];
    const int32_t team = MATCH_state.uniformTeams[side];
    // UNIFORM_CONTEST_OWNTEAM is a marker, resolved through the participant's entry: side 0 reads
    // contestArea[8], and a 2 there gives team 18.
    if (team != UNIFORM_CONTEST_OWNTEAM) return team;
    // Participant 1 plays on side 0, participant 0 on side 1.
    const int participant = side == 0 ? 1 : 0;
    return UNIFORM_ContestTeam(MATCH_state.contestArea[7 + participant]);
}

// Which sides ask for their alternates on this weekday.
void wantedAlternates(bool want[2]) {
    want[0] = want[1] = false;
    if (contest() || MATCH_state.networkGame != 0) return;
    const int weekday = MATCH_state.weekday;
    if (weekday == 0 || weekday == 4) {
        want[0] = want[1] = true;
    } else if (weekday == 7) {
        // About one chance in five for each side on its own. Both draws happen before the teams
        // are looked at, so the count of random numbers used does not depend on them.
        for (int side = 0; side < 2; ++side) want[side] = MATCH_Rand15() % 5 == 0;
    }
}

// Team 7 with letter 'h' gives "xytm07h.qfs". The quiet loader serves the alternates, whose
// absence is no error because loadUniforms falls back on the plain file.
SHAPEFILE* loadTeamFile(int32_t team, char letter, bool quiet) {
    char name[32];
    std::snprintf(name, sizeof name, "%cytm%02d%c.qfs", 'x', static_cast<int>(team), letter);
    const char* path = APP_VexhalTeamPath(name);
    if (path == nullptr) return nullptr;
    void* block =
        quiet ? FILE_loadpackedquiet(path, MEM_defaultflags) : FILE_loadpacked(path, MEM_defaultflags);
    return static_cast<SHAPEFILE*>(block);
}

// UNIFORM_Alternate tells whether an alternate was really loaded, not whether it was asked for. On
// failure the home file may already be in its slot; the caller releases it with UNIFORM_Free.
bool loadUniforms() {
    bool want[2];
    wantedAlternates(want);
    static constexpr char plain[2] = {'h', 'a'}, alternate[2] = {'i', 'b'};
    for (int side = 0; side < 2; ++side) {
        const int32_t team = teamOf(side);
        UNIFORM_Teams[side] = team;
        UNIFORM_Alternate[side] = 0;
        SHAPEFILE* file = nullptr;
        if (want[side] && UNIFORM_HasAlternate(team, side)) {
            file = loadTeamFile(team, alternate[side], true);
            UNIFORM_Alternate[side] = file != nullptr;
        }
        if (file == nullptr) file = loadTeamFile(team, plain[side], false);
        if (file == nullptr) return false;
        UNIFORM_Files[UNIFORM_FILE_HOME + side] = file;
    }
    // The first row is for the home side, the second for away, padded with -1. Team 10 loses its
    // names at home but keeps them away; team 11 loses them in both.
    static constexpr int32_t noNames[2][5] = {{10, 11, 38, 39, 40}, {11, 38, -1, -1, -1}};
    for (int side = 0; side < 2; ++side) {
        UNIFORM_NamesShown[side] = 1;
        for (int32_t t : noNames[side])
            if (t == UNIFORM_Teams[side]) UNIFORM_NamesShown[side] = 0;
    }
    return true;
}

// The in-game file is packed and comes from the stadium path; the other three are loaded unpacked
// from the team path. On failure the files read so far stay in their slots for UNIFORM_Free.
bool loadShared() {
    char name[32];
    std::snprintf(name, sizeof name, "%cingame.qfs", 'x');
    const char* path = APP_VexhalStadiumPath(name);
    UNIFORM_Files[UNIFORM_FILE_INGAME] =
        path ? static_cast<SHAPEFILE*>(FILE_loadpacked(path, MEM_defaultflags)) : nullptr;
    if (UNIFORM_Files[UNIFORM_FILE_INGAME] == nullptr) return false;
    static constexpr struct {
        int32_t slot;
        const char* name;
    } plainFiles[3] = {{UNIFORM_FILE_SKINS, "zskins.fsh"},
                       {UNIFORM_FILE_SEO, "zseo.fsh"},
                       {UNIFORM_FILE_SHADOWS, "SMRT_PC.fsh"}};
    for (const auto& f : plainFiles) {
        path = APP_VexhalTeamPath(f.name);
        UNIFORM_Files[f.slot] = path ? static_cast<SHAPEFILE*>(FILE_loadfile(path, MEM_TOP)) : nullptr;
        if (UNIFORM_Files[f.slot] == nullptr) return false;
    }
    return true;
}

SHAPE* locate(int32_t slot, const char* name) {
    const SHAPEFILE* file = slot >= 0 && slot < UNIFORM_FILESLOTS ? UNIFORM_Files[slot] : nullptr;
    if (file == nullptr) return nullptr;
    char tag[4];
    // Copies four bytes without a terminator, so a name must have that many; the layout pads short
    // part names with blanks.
    std::memcpy(tag, name, 4);
    return SHAPE_locate(file, tag);
}

// A square 16-bit texture holding the shape's pixels; null when the shape cannot give one.
DTEX* textureOf(const SHAPE* shape, const char* name) {
    if (shape == nullptr || (shape->type & 0x80) != 0 || SHAPE_storagebits(shape->type) != 16 ||
        shape->width == 0 || shape->width != shape->height) {
        APP_DebugPrintf("UNIFORM_LoadTextures - %s is not a square 16-bit image\n", name);
        return nullptr;
    }
    DTEX* texture = DTEX_create(shape->width, shape->height, TEXTURE_ARGB_1555, 0, 0, name);
    if (texture == nullptr) return nullptr;
    DTEX_update(texture, shape + 1, nullptr);
    // Recorded once, at creation; entries that share the texture do not add it again. An entry
    // makes at most one texture and a pose one, so the array has room for them.
    if (madeCount < static_cast<int>(sizeof made / sizeof made[0])) made[madeCount++] = texture;
    return texture;
}

void makeShadowPoses() {
    static const char* const poses[UNIFORM_SHADOWPOSES][2] = {{"PIT2", "SHO_PIT"},
                                                              {"FLD2", "SHO_FLD"},
                                                              {"ING2", "SHO_ING"},
                                                              {"BAT2", "SHO_BAT"},
                                                              {"RUN2", "SHO_RUN"}};
    for (int i = 0; i < UNIFORM_SHADOWPOSES; ++i)
        UNIFORM_ShadowPoses[i] = textureOf(locate(UNIFORM_FILE_SHADOWS, poses[i][0]), poses[i][1]);
}

const char* tileTextureFormat(uint32_t slot) {
    switch (slot) {
    case UNIFORM_FILE_HOME: return "H_TILE%c";
    case UNIFORM_FILE_AWAY: return "A_TILE%c";
    case UNIFORM_FILE_INGAME: return "G_TILE%c";
    case UNIFORM_FILE_SKINS: return "SK_TILE%c";
    default: return "UNKNOWN%c";
    }
}

// Neighbouring entries with the same file and tile share one texture. Entries 0 to 18 name TIL0:
// the first makes "H_TILE0" and the next 18 reuse it. The layout must keep a page's entries
// together, or the page would be made twice. Outside the shadow file, names that do not begin with
// TIL get a shape but no texture.
void fillEntries() {
    const PartTextureLayout* layout = UNIFORM_Layout();
    char remembered[5] = "";
    uint32_t previousSlot = 0;
    DTEX* previousTexture = nullptr;
    for (int i = 0; i < UNIFORM_PARTTEXTURES; ++i) {
        const PartTextureLayout& l = layout[i];
        PartTexture& e = UNIFORM_PartTextures[i];
        e = {};
        e.fileSlot = l.fileSlot;
        // An entry without a tile is looked up by its part name instead.
        e.tileName = l.tile[0] != '\0' ? l.tile : nullptr;
        e.partName = l.part;
        e.index = static_cast<uint32_t>(i);
        std::memcpy(e.corners, l.corners, sizeof e.corners);
        const char* name = e.tileName ? e.tileName : e.partName;
        e.shape = locate(static_cast<int32_t>(e.fileSlot), name);
        e.state = 1;
        // The same tile name in another file is another picture, so a change of file forgets it.
        if (e.fileSlot != previousSlot) remembered[0] = '\0';
        previousSlot = e.fileSlot;
        char textureName[16];
        if (e.fileSlot == UNIFORM_FILE_SEO) {
            if (std::strncmp(e.partName, "TIL", 3) == 0) {
                std::snprintf(textureName, sizeof textureName, "SEO_%.4s", name);
                e.texture = textureOf(e.shape, textureName);
            } else {
                e.shape = locate(UNIFORM_FILE_SEO, e.partName);
            }
        } else if (e.fileSlot == UNIFORM_FILE_SHADOWS) {
            std::snprintf(textureName, sizeof textureName, "SHO_%.4s", name);
            e.texture = textureOf(e.shape, textureName);
        } else {
            if (std::strncmp(name, remembered, 4) == 0) {
                e.texture = previousTexture;
            } else if (std::strncmp(name, "TIL", 3) == 0) {
                std::snprintf(textureName, sizeof textureName, tileTextureFormat(e.fileSlot), name[3]);
                e.texture = textureOf(e.shape, textureName);
            }
            std::snprintf(remembered, sizeof remembered, "%.4s", name);
        }
        // A failed tile is passed on as null, so its other entries neither try nor report it
        // again.
        previousTexture = e.texture;
        // Set even if the shape or texture was not found; users must check the pointers.
        e.state = 2;
    }
}

}  // namespace

// The files must be in their slots before the poses, the table and the hat shapes are looked up in
// them.
int UNIFORM_LoadTextures() {
    UNIFORM_Free();
    if (!loadUniforms() || !loadShared()) {
        UNIFORM_Free();
        return 0;
    }
    makeShadowPoses();
    SCENE_CreateShadowTextures();
    fillEntries();
    // Saved here and put back after FACE_InitMatch, so a change of window state in between does
    // not outlast the load.
    WINDOW_SAVE window;
    WINDOW_savestate(&window);
    for (int side = 0; side < 2; ++side) {
        UNIFORM_HatShapes[side][0] = locate(UNIFORM_FILE_HOME + side, "!hat");
        UNIFORM_HatShapes[side][1] = locate(UNIFORM_FILE_HOME + side, "!hel");
    }
    FACE_InitMatch();
    WINDOW_restorestate(&window);
    return 1;
}

// Can run on an empty or half-loaded state, as it does at the start of a load and after a failed
// one. Textures are destroyed from the made list, since a walk over the table would meet a shared
// one several times. Shape pointers are cleared before the files they were located in are freed.
void UNIFORM_Free() {
    FACE_Free();
    for (int i = 0; i < madeCount; ++i) DTEX_destroy(made[i]);
    madeCount = 0;
    for (PartTexture& e : UNIFORM_PartTextures) {
        e.shape = nullptr;
        e.texture = nullptr;
        e.state = 0;
    }
    for (DTEX*& t : UNIFORM_ShadowPoses) t = nullptr;
    SCENE_FreeShadowTextures();
    for (auto& side : UNIFORM_HatShapes) side[0] = side[1] = nullptr;
    for (SHAPEFILE*& f : UNIFORM_Files) {
        if (f != nullptr) MEM_free(f);
        f = nullptr;
    }
}

namespace {

uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Stores the low byte first, the order le32 reads, and needs no aligned address.
void putFloat(uint8_t* p, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int b = 0; b < 4; ++b) p[b] = static_cast<uint8_t>(bits >> (8 * b));
}

// Byte offsets inside a part record. A corner takes 32 bytes: u for coordinate sets 0 to 3, then v
// for the same sets. From offset 12, three corners end at 108, the triangle's size; four end at
// 140, where the quad keeps its slot number.
struct PartForm {
    uint32_t size;
    uint32_t slotAt;
    int corners;
    uint32_t u[4], v[4];
};
constexpr PartForm triangle{108, 6, 3, {12, 44, 76, 0}, {28, 60, 92, 0}};
constexpr PartForm quad{144, 140, 4, {12, 44, 76, 108}, {28, 60, 92, 124}};

// Scales the packed integers of set k by the size of the rectangle that the slot table gives for
// that set. On a cell 1/8 wide, 128 becomes 0.125 * 128 / 256 = 0.0625; the rectangle's origin is
// not added. Parts whose slot is outside the table or starts with -1 keep their packed values.
void resolvePart(uint8_t* part, const PartForm& form) {
    const uint32_t slot = uint32_t{part[form.slotAt]} | uint32_t{part[form.slotAt + 1]} << 8;
    if (slot >= UNIFORM_FIGURESLOTS) return;
    const PartTextureLayout* layout = UNIFORM_Layout();
    for (int k = 0; k < 4; ++k) {
        const int e = UNIFORM_SlotTable[slot][k];
        if (e < 0) break;
        const float* c = layout[e].corners;
        const float du = c[2] - c[0], dv = c[7] - c[1];
        for (int corner = 0; corner < form.corners; ++corner) {
            const uint32_t arrays[2] = {form.u[corner], form.v[corner]};
            const float extent[2] = {du, dv};
            for (int a = 0; a < 2; ++a) {
                uint8_t* s = part + arrays[a] + 4 * k;
                // Hands the packed value to the next set before this one is overwritten, so the
                // next round still finds an integer to convert.
                if (k < 3) std::memcpy(s + 4, s, 4);
                const auto p = static_cast<float>(le32(s));
                putFloat(s, extent[a] * p / 256.0f);
            }
        }
    }
}

// The parts of one list, those that lie inside the model data.
void resolveList(uint8_t* data, uint32_t size, uint32_t offset, uint32_t count, const PartForm& form) {
    for (uint32_t i = 0; i < count; ++i) {
        // In 64 bits a large offset or count cannot wrap round and pass the check below.
        const uint64_t at = uint64_t{offset} + uint64_t{i} * form.size;
        if (at + form.size > size) {
            APP_DebugPrintf("MODEL_ResolvePartUVs - part %u outside the model data\n", i);
            return;
        }
        resolvePart(data + at, form);
    }
}

}  // namespace

void MODEL_ResolvePartUVs() {
    // The conversion writes over its input; a second pass would read the floats as packed
    // integers.
    if (MODEL_PartUVsResolved) return;
    uint32_t size = 0;
    uint8_t* data = ANIM_ModelData(&size);
    if (data == nullptr) return;
    for (int m = 0; m < ANIM_MODELS; ++m) {
        const ModelRecord* model = ANIM_GetModel(m);
        if (model == nullptr) return;
        // Record words at offsets 36..48: triangle count, triangles, quad count, quads.
        resolveList(data, size, model->word[9], model->word[8], triangle);
        resolveList(data, size, model->word[11], model->word[10], quad);
    }
    MODEL_PartUVsResolved = 1;
}
