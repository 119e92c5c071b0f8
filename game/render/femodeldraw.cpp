// The front-end model's tiles, head painting, skinning, culling, sorting, submission and
// the capture of its screen element.
#include "game/render/femodeldraw.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "game/frontend/feelem.h"
#include "game/frontend/feutil.h"
#include "game/match/batmatrix.h"
#include "game/render/animlocal.h"
#include "game/render/clip.h"
#include "game/render/draw2d.h"
#include "game/render/face.h"
#include "game/render/modelmesh.h"
#include "game/screens/create.h"
#include "game/shell/datadirs.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/palette.h"
#include "tolm/pc/set3d.h"

namespace {

constexpr int tiles = 3;
constexpr int headParts = 14;
constexpr int paletteShapes = 9;
constexpr const char* headNames[headParts] = {"Hhlm", "Hblk", "Hlng", "Hsho", "Hwht", "Hpnt", "Hsht",
                                              "Hlmu", "Hcgo", "Hgoa", "Hmou", "Hsmo", "Hsde", "Hbrd"};
constexpr const char* paletteNames[paletteShapes] = {"!WB ", "!his", "!dar", "!hr1", "!hr2",
                                                     "!hr3", "!hat", "!hel", "!dum"};
// The values are positions in headNames and paletteNames, so reordering either table means
// renumbering these to match.
enum { H_HELMET = 0, H_BLACK = 1, H_LONG = 2, H_SHORT = 3, H_WHITE = 4 };
enum { P_HR1 = 3, P_HR2 = 4, P_HR3 = 5, P_HAT = 6, P_HEL = 7 };

// The skin palette each skin choice paints with (pairs of halves of "!WB ", "!his", "!dar").
constexpr int skinPalette[6] = {0, 1, 2, 3, 5, 4};

// The place comes from the shape's own header. keyed is 0 for the two base heads, which are drawn
// with SHAPE_draw; the other parts go through SHAPE_drawkey.
struct HeadPart {
    SHAPE* shape;
    int32_t x, y;
    int keyed;
};

// The shape points into the loaded shape file and is not freed here, while the window and texture
// are made for the tile and destroyed by FEMODEL_ReleaseTextures. dirty asks the next FEMODEL_Draw
// to upload the pixels again.
struct Tile {
    SHAPE* shape;
    WINDOW* window;
    DTEX* texture;
    int dirty;
};

// "modelinfo": what the open model keeps of its archive.
struct Opened {
    int open;
    const uint8_t* archive;
    size_t archiveSize;
    const SHAPEFILE* heads;
    size_t headsSize;
    Tile tile[tiles];
    HeadPart head[headParts];
    SHAPE* palette[paletteShapes];
    // One skin row, one hair row and either cap or helmet add up to a full table: 128 + 96 + 32 =
    // 256 entries.
    uint32_t skin[6][128];
    uint32_t hair[5][96];
    uint32_t cap[32];
    uint32_t helmet[32];
    WINDOW* capture;
};
Opened fm;

// The composed colour table, installed before the head parts draw.
struct Clut {
    // The entries must follow the header directly, because a shape's data is expected right behind
    // its header and setclut gets only the header's address.
    SHAPE header;
    uint32_t entries[256];
};
Clut composed;

// face, keys and order run in parallel up to count and gather the faces of the whole frame. work
// and codes are scratch for one part at a time, overwritten by the next part's transform.
struct Faces {
    FeFace face[MODEL_POOLPOLYGONS];
    int32_t keys[MODEL_POOLPOLYGONS];
    int32_t order[MODEL_POOLPOLYGONS];
    int32_t count;
    VEXHAL_VERTEX work[MODEL_POOLVERTICES];
    uint32_t codes[MODEL_POOLVERTICES];
};
Faces faces;

// A joint takes 12 floats: a 3 by 3 rotation stored row by row in 0 to 8, then its origin in 9 to
// 11.
struct Skinned {
    float joints[ANIM_MAXJOINTS][12];
    float points[FEMODEL_MAXPARTS][MODEL_POOLVERTICES * 3];
    int32_t count[FEMODEL_MAXPARTS];
};
Skinned skinned;

void setState(int32_t state, intptr_t value) {
    if (VEXHAL_procs.setstate) VEXHAL_procs.setstate(state, value);
}

// The conversion truncates: an extent of 0.25 on a 256-pixel shape gives 64.
int32_t pixelsOf(float extent, int32_t size) {
    return static_cast<int32_t>(extent * static_cast<float>(size));
}

// Sign-extends the low 12 bits and drops the rest: 0x7FF gives 2047, 0x800 gives -2048 and 0xFFF
// gives -1.
int32_t signed12(uint32_t v) {
    v &= 0xFFF;
    return v & 0x800 ? static_cast<int32_t>(v) - 0x1000 : static_cast<int32_t>(v);
}

// Copies the first count colours of one 128-entry half of a palette. The output is cleared first,
// so a missing palette or a short one leaves zeros: with 200 stored entries, half 1 and count 96,
// entries 128 to 199 fill 72 places and the last 24 stay 0.
void copyHalf(uint32_t* out, int count, const SHAPE* palette, int half, const void* base, size_t size) {
    std::memset(out, 0, sizeof(uint32_t) * static_cast<size_t>(count));
    const SHAPE* clut = palette ? SHAPE_clutin(base, size, palette) : nullptr;
    if (!clut) return;
    uint32_t argb[256] = {};
    const uint32_t* from = CLUT_toargb(clut, argb);
    const int stored = CLUT_count(clut);
    for (int i = 0; i < count && 128 * half + i < stored; ++i) out[i] = from[128 * half + i];
}

// Tile shapes are drawn into and uploaded as 16-bit pixels.
bool usableTile(const SHAPE* s) {
    // The null test has to come first, since the later tests read the header. An empty shape is
    // refused along with one of another pixel depth.
    return s && !(s->type & 0x80) && SHAPE_storagebits(s->type) == 16 && s->width && s->height;
}

void drawHead(int part, int32_t ox, int32_t oy) {
    const HeadPart& h = fm.head[part];
    if (!h.shape) return;
    if (h.keyed)
        SHAPE_drawkey(h.shape, ox + h.x, oy + h.y);
    else
        SHAPE_draw(h.shape, ox + h.x, oy + h.y);
}

// Compares exactly four bytes, so the name needs no terminator. An unknown name gives -1, which
// callers must test before indexing fm.head.
int headIndex(const char* name) {
    for (int i = 0; i < headParts; ++i)
        if (std::memcmp(headNames[i], name, 4) == 0) return i;
    return -1;
}

// The fourth character of the tile name is the tile's index, so "TIL1" marks fm.tile[1]. An entry
// with an empty name has no tile to mark.
void markTileOf(int partTexture) {
    const char* tile = FEMODEL_PartTextures[partTexture].tile;
    if (tile[0]) fm.tile[tile[3] - '0'].dirty = 1;
}

}  // namespace

int FEMODEL_IsOpen() { return fm.open; }
WINDOW* FEMODEL_CaptureWindow() { return fm.capture; }
VEXHAL_VERTEX* FEMODEL_WorkVertices() { return faces.work; }
uint32_t* FEMODEL_WorkCodes() { return faces.codes; }
int32_t FEMODEL_FaceCount() { return faces.count; }
// The index follows the order of collection, not of drawing: sorting permutes faces.order and
// leaves faces.face in place.
const FeFace* FEMODEL_Face(int32_t index) {
    return index >= 0 && index < faces.count ? &faces.face[index] : nullptr;
}

// Windows and textures are destroyed through the tiles, their single owners. The part and choice
// tables hold copies of the same pointers, so they are just nulled; destroying through them would
// free a shared tile several times.
void FEMODEL_ReleaseTextures() {
    for (Tile& t : fm.tile) {
        if (t.window) WINDOW_destroy(t.window);
        if (t.texture) DTEX_destroy(t.texture);
        t = Tile{};
    }
    for (FePartTexture& e : FEMODEL_PartTextures) {
        e.window = nullptr;
        e.texture = nullptr;
        e.shape = nullptr;
    }
    for (FePartChoice& c : FEMODEL_Choices) {
        c.shape = nullptr;
        c.texture = nullptr;
    }
    // The module forgets every texture it holds; the others are uploaded again when drawn.
    DTEX_flush();
    // Wiping fm also sets open to 0, which makes FEMODEL_BuildTextures and FEMODEL_CaptureRect
    // return at once until a model is opened again.
    WINDOW* capture = fm.capture;
    fm = Opened{};
    fm.capture = capture;  // made once, kept for the program's life
}

int FEMODEL_LoadTextures(const void* shapeFile, size_t size) {
    const auto* file = static_cast<const SHAPEFILE*>(shapeFile);
    // An empty first tile name means the built-in table has not been filled in yet. The loop below
    // depends on those names.
    if (FEMODEL_PartTextures[0].tile[0] == 0) FEMODEL_ResetPartTables();
    for (FePartTexture& e : FEMODEL_PartTextures) {
        // An entry that names no tile gets a shape of its own, looked up by part name, and its
        // window and texture are left as they were.
        if (std::strncmp(e.tile, "TIL", 3) != 0) {
            e.shape = file ? SHAPE_locatein(file, size, e.part) : nullptr;
            continue;
        }
        const int n = e.tile[3] - '0';
        if (n < 0 || n >= tiles) continue;
        Tile& t = fm.tile[n];
        // The first entry that names a tile loads it, and later entries with the same name share
        // its shape, window and texture. A tile that already holds a shape is not looked up again.
        if (!t.shape) {
            SHAPE* s = file ? SHAPE_locatein(file, size, e.tile) : nullptr;
            // Besides the format, the pixel rows must fit in the bytes left after the shape's
            // header. With a pitch of 512 bytes and 256 rows, 131,072 bytes have to remain before
            // the end of the file.
            if (!usableTile(s) || static_cast<size_t>(SHAPE_pitch(s->type, s->width)) * s->height >
                                      size - static_cast<size_t>(reinterpret_cast<const uint8_t*>(s + 1) -
                                                                 static_cast<const uint8_t*>(shapeFile)))
                return anim_refuse("FEMODEL_LoadTextures - tile %.4s is missing or not 16-bit\n", e.tile);
            if (t.window) WINDOW_destroy(t.window);
            t.shape = s;
            t.window = DRAW2D_WindowFromShape(s, 0);
            t.texture = DTEX_create(s->width, s->height, TEXTURE_ARGB_1555, 0, 0, e.tile);
        }
        e.shape = t.shape;
        e.window = t.window;
        e.texture = t.texture;
    }
    // Uploads the pixels that follow each tile's header, so the textures have content before any
    // dirty flag is set.
    for (Tile& t : fm.tile)
        if (t.texture) DTEX_update(t.texture, t.shape + 1, nullptr);
    // Choices are derived from the part entries, so this has to run after the loop that fills
    // them. Width is right minus left and height is bottom minus top, scaled to pixels: corners
    // from 0.25 to 0.5 on a 256-wide shape give 64.
    for (FePartChoice& c : FEMODEL_Choices) {
        const FePartTexture& e = FEMODEL_PartTextures[c.partTexture];
        c.u = e.corners[0];
        c.v = e.corners[1];
        c.width = e.shape ? pixelsOf(e.corners[2] - e.corners[0], e.shape->width) : 0;
        c.height = e.shape ? pixelsOf(e.corners[7] - e.corners[1], e.shape->height) : 0;
        c.shape = e.shape;
        c.texture = e.texture;
        c.chosen = -1;
    }
    return 1;
}

// The head parts with their places, then the palette shapes and the palettes built from them.
void FEMODEL_LoadHeadShapes(SHAPEFILE* heads, size_t size) {
    // A null file is accepted: the head parts become null and are skipped when drawing, and the
    // colour rows become zeros.
    fm.heads = heads;
    fm.headsSize = size;
    for (int i = 0; i < headParts; ++i) {
        SHAPE* s = heads ? SHAPE_locatein(heads, size, headNames[i]) : nullptr;
        // The position word holds x in its low 12 bits and y in the 12 bits from bit 16, both
        // signed, so a part can sit left of or above the head's corner.
        fm.head[i] = {s, s ? signed12(s->position) : 0, s ? signed12(s->position >> 16) : 0,
                      i != H_BLACK && i != H_WHITE};
    }
    for (int i = 0; i < paletteShapes; ++i)
        fm.palette[i] = heads ? SHAPE_locatein(heads, size, paletteNames[i]) : nullptr;
    // Two rows come from each of the first three palettes: k = 3 reads palette 1, second half,
    // which is entries 128 to 255 of "!his".
    for (int k = 0; k < 6; ++k) copyHalf(fm.skin[k], 128, fm.palette[k / 2], k % 2, heads, size);
    // The two tables are read together by hair colour: colour 0 takes the second half of "!hr2",
    // colour 3 the first half of the same shape, and colour 4 the second half of "!hr1".
    static constexpr int hairShape[5] = {P_HR2, P_HR1, P_HR3, P_HR2, P_HR1};
    static constexpr int hairHalf[5] = {1, 0, 0, 0, 1};
    for (int c = 0; c < 5; ++c) copyHalf(fm.hair[c], 96, fm.palette[hairShape[c]], hairHalf[c], heads, size);
    copyHalf(fm.cap, 32, fm.palette[P_HAT], 0, heads, size);
    copyHalf(fm.helmet, 32, fm.palette[P_HEL], 0, heads, size);
    // The parts draw through the composed table alone: their own attachments are cut off.
    for (HeadPart& h : fm.head)
        if (h.shape) std::memset(h.shape->attach, 0, sizeof h.shape->attach);
}

void FEMODEL_GetSkinPalette(SHAPE** shape, const uint32_t** palette) {
    // The double remainder wraps negative tones into 0 to 5, so -1 becomes 5; a plain remainder
    // would index before the table. Tones 0 to 2 use one base head and 3 to 5 the other.
    const int skin = ((FEMODEL_GetSkinTone() % 6) + 6) % 6;
    *shape = fm.head[skin < 3 ? H_WHITE : H_BLACK].shape;
    *palette = fm.skin[skinPalette[skin]];
}

void FEMODEL_GetSkinPalettes(SHAPE** white, SHAPE** black, const uint32_t* palettes[6]) {
    *white = fm.head[H_WHITE].shape;
    *black = fm.head[H_BLACK].shape;
    // The rows are handed out in stored order, not by tone. Tone 4 paints with row 5 and tone 5
    // with row 4, so a caller starting from a tone needs the skinPalette mapping.
    for (int k = 0; k < 6; ++k) palettes[k] = fm.skin[k];
}

uint32_t FEMODEL_SkinTexel(int tone, int32_t x, int32_t y) {
    const int skin = ((tone % 6) + 6) % 6;
    const SHAPE* head = fm.head[skin < 3 ? H_WHITE : H_BLACK].shape;
    // The lookup below reads one byte per pixel, so a head of another depth is refused. An empty
    // head is refused too, because clamping to width - 1 would have no valid range.
    if (!head || head->width == 0 || head->height == 0 || head->type != SHAPE_typefordepth(8)) return 0;
    x = std::clamp<int32_t>(x, 0, head->width - 1);
    y = std::clamp<int32_t>(y, 0, head->height - 1);
    const auto* pixels = reinterpret_cast<const uint8_t*>(head + 1);
    const uint8_t index =
        pixels[static_cast<size_t>(y) * SHAPE_pitch(head->type, head->width) + static_cast<size_t>(x)];
    // Indices from 128 up lie in the hair and headgear part of the composed table, not in the skin
    // row, so they give 0. The mask drops the alpha byte.
    return index < 128 ? fm.skin[skinPalette[skin]][index] & 0xFFFFFFu : 0;
}

// Repaints the head on tile 0 from the current choices, in layers from the base head outwards.
// This changes only the tile's pixels in memory; the flags set at the end make FEMODEL_Draw upload
// them.
void FEMODEL_BuildTextures() {
    const FeModel* m = FEMODEL_State();
    Tile& t = fm.tile[0];
    if (!fm.open || !m || !t.window) return;
    // WINDOW_set redirects 2D drawing to the tile, so the caller's window state is saved here and
    // must be restored on the way out.
    WINDOW_SAVE saved;
    WINDOW_savestate(&saved);
    WINDOW_set(t.window);
    const FePartChoice& head = FEMODEL_Choices[FECH_HEAD];
    // Tile units become pixels at 256 per tile, so u = 0.5 starts at pixel 128.
    const int32_t ox = static_cast<int32_t>(256.0f * head.u), oy = static_cast<int32_t>(256.0f * head.v);
    const int skin = ((m->skin % 6) + 6) % 6;
    // The table is laid out as skin in entries 0 to 127, hair in 128 to 223 and headgear in 224 to
    // 255. Head shapes rely on these ranges, so one painted index changes colour with the choice.
    std::memcpy(composed.entries, fm.skin[skinPalette[skin]], sizeof fm.skin[0]);
    std::memcpy(composed.entries + 128, fm.hair[((m->hairColour % 5) + 5) % 5], sizeof fm.hair[0]);
    const bool cap = m->displayMode == 0 || m->displayMode == 3;
    std::memcpy(composed.entries + 224, cap ? fm.cap : fm.helmet, sizeof fm.cap);
    composed.header = SHAPE{0x2A, {0, 0, 0}, 256, 1, 256, 0, 0};
    // Must come before the first drawHead, since the head shapes have no attached palette left to
    // fall back on.
    setclut(&composed.header);
    drawHead(skin < 3 ? H_WHITE : H_BLACK, ox, oy);
    // Style 0 draws no hair. The remainder is not wrapped here, so a negative style matches
    // neither test and also draws none.
    const int style = m->hairStyle % 3;
    if (style == 1) drawHead(H_SHORT, ox, oy);
    if (style == 2) drawHead(H_LONG, ox, oy);
    // The face goes to a fixed place on the tile and does not follow ox and oy as the head parts
    // do.
    if (CREATE_Player.face) SHAPE_drawkey(CREATE_Player.face, 63, 0);
    const int8_t* kinds = FACE_FacialHairKinds(((m->facialHair % 17) + 17) % 17);
    // A facial hair choice combines up to three parts; a negative kind ends the list early.
    for (int i = 0; i < 3 && kinds[i] >= 0; ++i) {
        // Builds the four-character shape name from 'H' and three letters: "mou" becomes "Hmou",
        // which headIndex finds at 10. A name without a match is skipped.
        char name[5] = {'H', 0, 0, 0, 0};
        std::memcpy(name + 1, FACE_HeadPartName(kinds[i]), 3);
        const int part = headIndex(name);
        if (part >= 0) drawHead(part, ox, oy);
    }
    // Drawn last so that it covers the hair and face beneath it.
    if (m->displayMode == 3) drawHead(H_HELMET, ox, oy);
    WINDOW_restorestate(&saved);
    markTileOf(0);
    markTileOf(19);
    markTileOf(2);
}

int FEMODEL_OpenArchive(const void* archive, size_t size) {
    // The software renderer gets its own state set, with dithering, shading and filtering off, and
    // a clip rectangle of the full 640 by 480 screen.
    if (RenderClass.load() == RENDERCLASS_SOFTWARE) {
        static constexpr int32_t states[][2] = {
            {STATE_DEPTHBUFFER, 0},  {STATE_DITHER, 0},       {STATE_SHADE, 0},
            {STATE_FILTER, 0},       {STATE_DRAWSWITCH, 0},   {STATE_MIPMAP, 0},
            {STATE_TEXTURECLAMP, 1}, {STATE_TRANSPARENCY, 0}, {STATE_VIEWSPLIT, 0}};
        for (const auto& s : states) setState(s[0], s[1]);
        if (VEXHAL_procs.clip) VEXHAL_procs.clip(0, 0, 640, 480);
    } else if (VEXHAL_procs.setstate) {
        static constexpr int32_t states[][2] = {
            {STATE_DEPTHBUFFER, 0},  {STATE_DITHER, 1},       {STATE_SHADE, 1},
            {STATE_FILTER, 1},       {STATE_DRAWSWITCH, 0},   {STATE_MIPMAP, 0},
            {STATE_TEXTURECLAMP, 1}, {STATE_TRANSPARENCY, 0}, {STATE_ALPHA, 0}};
        for (const auto& s : states) setState(s[0], s[1]);
    }
    size_t femdlSize = 0, headsSize = 0;
    void* femdl = FE_ShapeFileNameIn(archive, size, "femdl.fsh", &femdlSize);
    auto* heads = static_cast<SHAPEFILE*>(FE_ShapeFileNameIn(archive, size, "heads.fsh", &headsSize));
    // The heads file is not required: without it the model still opens, with no head parts to
    // paint.
    if (!femdl || !FEMODEL_Init()) return anim_refuse("FEMODEL_Open - no model to show\n");
    fm.archive = static_cast<const uint8_t*>(archive);
    fm.archiveSize = size;
    FEMODEL_LoadStance(0, 0);
    if (!FEMODEL_LoadTextures(femdl, femdlSize)) return 0;
    FEMODEL_LoadHeadShapes(heads, headsSize);
    // Has to be set before the head can be painted, because FEMODEL_BuildTextures does nothing
    // while it is 0. A failed texture load returns earlier and does not set it.
    fm.open = 1;
    FEMODEL_ShowForField(5, 1);
    return 1;
}

int FEMODEL_Open() {
    char path[512];
    std::snprintf(path, sizeof path, "%s", APP_FrontendPath("zfemdl.big"));
    const int32_t size = FILE_getsize(path);
    if (size <= 0) return anim_refuse("FEMODEL_Open - no archive %s\n", path);
    // fm.archive keeps pointing into this block, so the memory must stay valid for as long as the
    // model is open.
    void* block = CREATE_ArenaAlloc(size);
    if (!block || FILE_loadfileat(path, block) != block)
        return anim_refuse("FEMODEL_Open - cannot read %s\n", path);
    return FEMODEL_OpenArchive(block, static_cast<size_t>(size));
}

// ---- Skinning ---------------------------------------------------------------------------------

const float* FEMODEL_PartVertices(int k, int32_t* count) {
    *count = k >= 0 && k < FEMODEL_MAXPARTS ? skinned.count[k] : 0;
    return *count ? skinned.points[k] : nullptr;
}

// Poses the skeleton, then moves the vertices of each listed part into skinned.points. The first
// part's skeleton sets the pose for the rest.
void FEMODEL_SkinVertices() {
    FeModel* m = FEMODEL_State();
    // Cleared before the early returns, so a frame without a model or skeleton makes
    // FEMODEL_PartVertices return null and not last frame's points.
    std::memset(skinned.count, 0, sizeof skinned.count);
    if (!m || m->partCount <= 0) return;
    const ModelRecord* first = FEMODEL_Model(m->parts[0]);
    const AnimSkeleton* skel = first ? FEMODEL_Skeleton(first->skeleton) : nullptr;
    if (!skel) return;
    const float sigma = m->mirrored ? 1.0f : -1.0f;
    // A full turn is 1,024 heading units. Heading 256 gives 768/1024 of a turn, negative unless
    // the model is mirrored.
    const float turn = sigma * static_cast<float>(1024 - m->heading) * ANIM_TWOPI / 1024.0f;
    // The scales are fixed point with 65,536 as one, and the division by 4 brings stored units to
    // model units: 65,536 becomes 0.25, the same factor the bat uses in drawParts.
    const float h = static_cast<float>(m->heightScale) / 65536.0f / 4.0f;
    const float g = static_cast<float>(m->widthScale) / 65536.0f / 4.0f;
    bool done[ANIM_MAXJOINTS] = {};
    int left = skel->joints;
    // A joint can be placed only after its parent, and the parent may be stored later in the list,
    // so the joints are swept until none are left. The pass limit ends the loop even if parent
    // links form a cycle.
    for (int pass = 0; left > 0 && pass <= skel->joints; ++pass)
        for (int j = 0; j < skel->joints; ++j) {
            const int parent = skel->parent[j];
            const bool root = parent < 0;
            if (done[j] || (!root && !done[parent])) continue;
            float* mat = skinned.joints[j];
            anim_joint_rotation(mat, m->angles[j], turn, sigma, h, g);
            for (int r = 0; r < 3; ++r) {
                if (root) {
                    // The shift drops the low five bits before the conversion to float, so 64
                    // gives 2 and 95 also gives 2.
                    mat[9 + r] = static_cast<float>(m->root[r] >> 5);
                    continue;
                }
                const float* pm = skinned.joints[parent];
                // The child's origin is its bone offset turned by the parent's rotation and added
                // to the parent's origin. The child's own rotation is not multiplied by the
                // parent's here; it was built from its own angles above.
                mat[9 + r] = pm[3 * r] * skel->bone[j][0] + pm[3 * r + 1] * skel->bone[j][1] +
                             pm[3 * r + 2] * skel->bone[j][2] + pm[9 + r];
            }
            done[j] = true;
            --left;
        }
    // drawParts hangs the bat on the origin of joint 8. A skeleton with fewer joints leaves the
    // previous position unchanged.
    if (skel->joints > 8)
        for (int r = 0; r < 3; ++r) m->batJoint[r] = skinned.joints[8][9 + r];
    for (int k = 0; k < m->partCount; ++k) {
        const ModelRecord* part = FEMODEL_Model(m->parts[k]);
        if (!part || part->count == 0) continue;
        const AnimSkeleton* own = FEMODEL_Skeleton(part->skeleton);
        // A part may have a skeleton of another size; joints beyond the posed ones have no matrix,
        // so their vertices are left out.
        const int groups = own->joints < skel->joints ? own->joints : skel->joints;
        const uint8_t* counts = part->data + part->word[MESH_JOINTCOUNTS];
        const auto* verts = reinterpret_cast<const uint8_t*>(part->data + part->word[MESH_VERTICES]);
        float* out = skinned.points[k];
        uint32_t at = 0;
        for (int j = 0; j < groups; ++j) {
            // Vertices are stored in joint order, and counts[j] says how many follow for joint j.
            // A vertex takes four 16-bit values, so with at = 10 the group starts at byte 80.
            const uint32_t n = anim_le16(counts + 2 * j);
            int16_t shorts[4 * MODEL_POOLVERTICES];
            for (uint32_t i = 0; i < 4 * n; ++i)
                shorts[i] = static_cast<int16_t>(anim_le16(verts + 2 * (4 * at + i)));
            VIEW_TransformShortVerts(static_cast<int32_t>(n), shorts, skinned.joints[j], out + 3 * at);
            at += n;
        }
        // Blended vertices: the first influence names the vertex the weighted sum replaces.
        const uint32_t blended = part->word[MESH_BLENDED];
        const uint8_t* wc = part->data + part->word[MESH_WEIGHTCOUNTS];
        const uint8_t* w = part->data + part->word[MESH_WEIGHTS];
        float fresh[MODEL_POOLVERTICES][3];
        int target[MODEL_POOLVERTICES];
        for (uint32_t b = 0; b < blended; ++b) {
            const uint32_t n = anim_le16(wc + 2 * b);
            float sum[3] = {0, 0, 0};
            target[b] = n ? anim_le16(w) : -1;
            // w runs on through one continuous list of four-byte influences, a vertex index and a
            // weight, and must not be reset between blended vertices. A weight of 16,384 counts as
            // 0.5.
            for (uint32_t i = 0; i < n; ++i, w += 4) {
                const uint32_t v = anim_le16(w);
                const float weight = static_cast<float>(anim_le16(w + 2)) / 32768.0f;
                for (int c = 0; c < 3; ++c) sum[c] += weight * out[3 * v + c];
            }
            std::memcpy(fresh[b], sum, sizeof sum);
        }
        // The sums are written back only after they have all been computed. Replacing a vertex
        // earlier would feed its blended position into later sums that still need the rigid one. A
        // target of -1 marks a vertex without influences and is skipped.
        for (uint32_t b = 0; b < blended; ++b)
            if (target[b] >= 0) std::memcpy(out + 3 * target[b], fresh[b], sizeof fresh[b]);
        skinned.count[k] = static_cast<int32_t>(at);
    }
}

// ---- Faces ------------------------------------------------------------------------------------

void FEMODEL_ResetFaces() {
    faces.count = 0;
    // Faces copy whole work vertices, colour included, so setting white once here serves the whole
    // frame.
    for (VEXHAL_VERTEX& v : faces.work) v.colour = 0xFFFFFFFF;
}

// Needs this part's transformed vertices in faces.work and their clip codes in faces.codes,
// because the face records index into both. Faces are appended, so several parts can share one
// list.
void FEMODEL_CollectFaces(const ModelRecord* part, int32_t bias, int mirrored) {
    const FeModel* m = FEMODEL_State();
    if (!m || !part) return;
    for (const FeFaceForm& f : FEMODEL_FaceForms)
        for (uint32_t i = 0; i < part->word[f.countWord]; ++i) {
            // The lists hold 2,048 faces a frame; the rest of a larger model is left out.
            if (faces.count >= MODEL_POOLPOLYGONS) return;
            const uint8_t* r = part->data + part->word[f.listWord] + f.size * i;
            int idx[4];
            for (int k = 0; k < f.corners; ++k) idx[k] = anim_le16(r + 2 * k);
            const VEXHAL_VERTEX* w = faces.work;
            // A mirrored quad is tested on corners 0, 2 and 3, other faces on corners 0, 1 and 2.
            const int b = mirrored && f.corners == 4 ? 2 : 1, c = mirrored && f.corners == 4 ? 3 : 2;
            const VEXHAL_VERTEX &p0 = w[idx[0]], &p1 = w[idx[b]], &p2 = w[idx[c]];
            // Twice the signed screen area. For (0,0), (10,0), (0,10) it is 100, which drops the
            // face normally and keeps it when mirrored, since mirroring reverses the winding. A
            // zero area passes either way.
            const float cross = (p2.y - p0.y) * (p1.x - p0.x) - (p2.x - p0.x) * (p1.y - p0.y);
            if (mirrored ? cross < 0.0f : cross > 0.0f) continue;
            // all keeps the clip bits shared by every corner, so a nonzero result means the face
            // lies wholly beyond one plane and can go. Codes 1, 0 and 4 leave all at 0 and any at
            // 5: the face is kept and clipped later.
            uint32_t all = 63, any = 0;
            for (int k = 0; k < f.corners; ++k) {
                all &= faces.codes[idx[k]];
                any |= faces.codes[idx[k]];
            }
            if (all) continue;
            const uint32_t slot = anim_le16(r + f.slotAt);
            // The record names a slot, and the model maps that slot to a choice. Changing an
            // outfit therefore needs no change to the mesh data.
            const FePartChoice& choice = FEMODEL_Choices[m->slots[slot]];
            FeFace& out = faces.face[faces.count];
            out.corners = f.corners;
            out.codes = any;
            out.texture = choice.texture;
            out.slot = static_cast<int32_t>(slot);
            float z = 0;
            for (int k = 0; k < f.corners; ++k) {
                out.v[k] = w[idx[k]];
                float u, v;
                // The coordinates are copied bytewise because the record is raw data without
                // promised float alignment. They lie 32 bytes apart per corner: u at 12, 44, 76
                // and v at 28, 60, 92.
                std::memcpy(&u, r + 12 + 32 * k, 4);
                std::memcpy(&v, r + 28 + 32 * k, 4);
                const bool flip = mirrored && f.corners == 3 && FEMODEL_SlotMirrored[slot];
                // A flipped triangle reads its entry from right to left. With width 64, choice.u
                // 0.5 and u 0.0625, the result is 0.25 - 0.0625 + 0.5 = 0.6875, still inside the
                // entry.
                out.v[k].u = flip ? (static_cast<float>(choice.width) / 256.0f - u) + choice.u : choice.u + u;
                out.v[k].v = choice.v + v;
                z += out.v[k].z;
            }
            // The mean z becomes an integer sort key: a mean of 0.5 gives depth -40000 and,
            // without bias, key 40000. The whole face shares one depth, so the biases settle the
            // order of faces that lie close together.
            const int32_t depth = VIEW_Truncate(z / static_cast<float>(f.corners) * -80000.0f);
            out.key = bias - depth - (f.corners == 3 ? FEMODEL_SlotBias[slot] : 0);
            faces.keys[faces.count] = out.key;
            // Starts as the identity; the sort later moves these indices along with the keys.
            faces.order[faces.count] = faces.count;
            ++faces.count;
        }
}

void FEMODEL_FlushFaces(const ViewRecord* view) {
    SORT_keyvalue(faces.count, faces.keys, faces.order);
    DTEX* current = nullptr;
    bool first = true;
    for (int32_t i = 0; i < faces.count; ++i) {
        const FeFace& f = faces.face[faces.order[i]];
        // The texture is set only when it changes. The first face needs its own test, because its
        // texture may be null and would then look the same as the starting value of current.
        if (first || f.texture != current) DTEX_settexture(reinterpret_cast<intptr_t>(f.texture));
        first = false;
        current = f.texture;
        // Code 0 means no corner is outside the view, so the face skips the clipper.
        if (f.codes == 0)
            CLIP_SubmitPacked(f.corners, f.v);
        else
            CLIP_ClipPacked(f.corners, f.v, f.codes, view);
    }
}

// ---- Drawing ----------------------------------------------------------------------------------

namespace {

// Transforms and collects one part at a time, because the parts share the work vertices, then
// sorts and submits the faces of all parts together so that they can overlap correctly.
void drawParts(const ViewRecord* view) {
    FeModel* m = FEMODEL_State();
    setState(STATE_CULL, 0);
    FEMODEL_ResetFaces();
    for (int k = 0; k < m->partCount; ++k) {
        const ModelRecord* part = FEMODEL_Model(m->parts[k]);
        int32_t n = 0;
        const float* points = FEMODEL_PartVertices(k, &n);
        if (!part || n <= 0) continue;
        int32_t bias = 0;
        float placed[MODEL_POOLVERTICES * 3];
        if (m->parts[k] == 0) {
            // The bat: its own orientation at the hand, a quarter of its stored size.
            float r[9];
            // Joint 8's angles turn the bat directly. Its points are computed again from the
            // stored vertices, and only the count n is taken from the skinning result.
            BAT_AnglesToMatrix(r, m->angles[8][0], m->angles[8][1], m->angles[8][2], m->mirrored);
            const uint8_t* verts = part->data + part->word[MESH_VERTICES];
            for (int32_t i = 0; i < n; ++i) {
                float p[3];
                for (int c = 0; c < 3; ++c) p[c] = static_cast<int16_t>(anim_le16(verts + 8 * i + 2 * c));
                for (int row = 0; row < 3; ++row)
                    placed[3 * i + row] =
                        0.25f * (r[3 * row] * p[0] + r[3 * row + 1] * p[1] + r[3 * row + 2] * p[2]) +
                        m->batJoint[row];
            }
            points = placed;
            // Raises the bat's sort keys by 24 against other parts at the same depth, for example
            // from 40000 to 40024.
            bias = 24;
        }
        VIEW_TransformVertices(n, points, faces.work, faces.codes, view);
        FEMODEL_CollectFaces(part, bias, m->mirrored);
    }
    FEMODEL_FlushFaces(view);
}

}  // namespace

void FEMODEL_Draw() {
    FeModel* m = FEMODEL_State();
    if (!m) return;
    // Repainted tiles are uploaded before any face is submitted, so this frame already shows the
    // new pixels.
    for (Tile& t : fm.tile)
        if (t.dirty && t.texture) {
            DTEX_update(t.texture, t.shape + 1, nullptr);
            t.dirty = 0;
        }
    FEMODEL_SkinVertices();
    ViewRecord view{};
    // Camera angles use 65,536 units per turn, so 16,384 is a quarter turn. v[3] to v[7] are
    // scaled this way, while v[0] to v[2] are passed on as they are.
    const float unit = ANIM_TWOPI / 65536.0f;
    const int32_t* c = m->camera.v;
    VIEW_Build(&view, c[3] * unit, c[4] * unit, c[5] * unit, static_cast<float>(c[0]),
               static_cast<float>(c[1]), static_cast<float>(c[2]), 640, 480, 220.0f, 20.0f, c[6] * unit,
               c[7] * unit);
    drawParts(&view);
}

namespace {

void backdrop(int32_t x, int32_t y, int32_t w, int32_t h) {
    const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    const float x1 = static_cast<float>(x + w), y1 = static_cast<float>(y + h);
    VEXHAL_VERTEX v[4] = {{x0, y0, 0, 0, 0xFF026075, 0, 0, 0},
                          {x1, y0, 0, 0, 0xFF000000, 0, 0, 0},
                          {x1, y1, 0, 0, 0xFF026075, 0, 0, 0},
                          {x0, y1, 0, 0, 0xFFFFFFFF, 0, 0, 0}};
    for (VEXHAL_VERTEX& p : v) {
        // The constants hold the bit patterns of floats, so they are copied as bytes; an
        // assignment would convert the integer value instead.
        std::memcpy(&p.z, &DRAW_SCREENZBITS, 4);
        std::memcpy(&p.oow, &DRAW_SCREENOOWBITS, 4);
    }
    // Clears the texture left by earlier drawing, so the quad shows just its corner colours.
    DTEX_settexture(0);
    if (VEXHAL_procs.drawquad) VEXHAL_procs.drawquad(&v[0], &v[1], &v[2], &v[3]);
}

}  // namespace

void FEMODEL_DrawBackdrop(int element) {
    backdrop(FE_GetX(element), FE_GetY(element), FE_GetWidth(element), FE_GetHeight(element));
}

// Draws the backdrop first and the model over it, since the depth buffer is switched off and later
// drawing wins. The result is then read back for FEMODEL_BlitToElement.
void FEMODEL_CaptureRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!fm.open || w <= 0 || h <= 0) return;
    if (!fm.capture) fm.capture = WINDOW_createdefault(w, h, 16, 0);
    if (!fm.capture) return;
    if (VEXHAL_procs.clip) VEXHAL_procs.clip(x, y, x + w, y + h);
    if (VEXHAL_procs.window) VEXHAL_procs.window(2);
    backdrop(x, y, w, h);
    FEMODEL_Draw();
    // Pending drawing has to be finished before the pixels are read back.
    if (VEXHAL_procs.flushwindow) VEXHAL_procs.flushwindow();
    // The window is made once, for the element's first size; only a same-sized rectangle
    // lines up with its rows.
    if (VEXHAL_procs.readrect && w == fm.capture->width && h == fm.capture->height)
        VEXHAL_procs.readrect(x, y, w, h, fm.capture->pixels);
}

namespace {
// The slot the model is shown in (the create screen's unless a screen names its own).
int modelElement = FEMODEL_ELEMENT;
}  // namespace

void FEMODEL_SetElement(int slot) { modelElement = slot; }

// Does nothing while the model is closed or its element is hidden, which also leaves the last
// captured picture as it was.
void FEMODEL_DrawInElement() {
    if (!fm.open || !FE_IsVisible(modelElement)) return;
    FEMODEL_CaptureRect(FE_GetX(modelElement), FE_GetY(modelElement), FE_GetWidth(modelElement),
                        FE_GetHeight(modelElement));
    // Comes after the capture, so the element is redrawn with the new picture.
    FE_Invalidate(modelElement);
}

// Centres the captured picture on the element, so one of another size still sits in the middle.
// The halves are whole numbers: x = 100 and width 201 give 200.
void FEMODEL_BlitToElement() {
    if (!fm.capture) return;
    SHAPE_drawcentred(fm.capture->shape, FE_GetX(modelElement) + FE_GetWidth(modelElement) / 2,
                      FE_GetY(modelElement) + FE_GetHeight(modelElement) / 2);
}
