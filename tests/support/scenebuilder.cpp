/*
 * Builds a repeatable match scene out of generated data and hands it to the game's own loaders.
 * Stadium geometry is made as writer objects, turned into file images and loaded into the global
 * stadium tables, which go on pointing into the StadiumImages that loaded them. Figure data goes
 * through a file source that reads an in-memory map, so loadFigures needs no disk, and freeFigures
 * takes that source away again. The placing functions write straight into MATCH_state and
 * CAMERA_State, so whatever was there before is overwritten.
 */
#include "tests/support/scenebuilder.h"

#include <map>
#include <string>
#include <utility>

#include "game/broadcast/camdef.h"
#include "game/broadcast/camera.h"
#include "game/match/matchstate.h"
#include "game/render/anim.h"
#include "game/render/stadium.h"
#include "game/render/stadiumobj.h"
#include "game/shell/apprand.h"
#include "tests/support/camwriter.h"
#include "tests/support/animwriter.h"
#include "tolm/cmn/mem.h"

namespace scenebuilder {

using stadiumwriter::Object;

namespace {

// A vertical panel facing the origin: width along x at depth z, standing on y = 0.
Object panel(uint32_t kind, int16_t x0, int16_t x1, int16_t z, int16_t height, uint8_t layer) {
    // Only the corners of the writer's quad are replaced: they run up one side and down the other,
    // so the flat quad becomes an upright one while the rest of the object stays as quad made it.
    Object o = stadiumwriter::quad(kind, x0, z, x1, z, 0);
    o.vertices = {{x0, 0, z}, {x0, height, z}, {x1, height, z}, {x1, 0, z}};
    o.faces[0].layer = layer;
    return o;
}

// An object of n x n quads over a rectangle of the ground at a height.
Object grid(uint32_t kind, int16_t x0, int16_t z0, int16_t size, int n, int16_t height, uint8_t layer) {
    // Vertices are shared between neighbouring quads, so n quads a side need n + 1 vertices a
    // side. Face indices are bytes, which limits (n + 1) squared to 256.
    Object o;
    o.kind = kind;
    o.uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const int side = n + 1;
    // Row by row along x, then z. Multiplying before dividing keeps the outer edge exact: with
    // size 600 and n = 14 the second vertex is at 42 and the last at exactly 600.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            o.vertices.push_back(
                {static_cast<int16_t>(x0 + size * i / n), height, static_cast<int16_t>(z0 + size * j / n)});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            stadiumwriter::Face f;
            f.layer = layer;
            // Index of the quad's corner nearest x0, z0. With n = 14 a row has 15 vertices, so the
            // first quad of the second row has a = 15 and corners 15, 30, 31, 16.
            const int a = j * side + i;
            f.v = {static_cast<uint8_t>(a), static_cast<uint8_t>(a + side),
                   static_cast<uint8_t>(a + side + 1), static_cast<uint8_t>(a + 1)};
            o.faces.push_back(f);
        }
    return o;
}

// The set that both hooks below read; the hooks are plain functions with no context argument, so
// it has to live at namespace scope.
std::map<std::string, std::vector<uint8_t>> files;
// A missing name gives -1, which keeps it apart from an empty file's 0.
int32_t fileSize(const char* name) {
    auto it = files.find(name);
    return it == files.end() ? -1 : static_cast<int32_t>(it->second.size());
}
int fileRead(const char* name, void* dest, int32_t size) {
    auto it = files.find(name);
    // A read must ask for exactly the stored size; otherwise dest is left untouched and 0
    // returned.
    if (it == files.end() || static_cast<int32_t>(it->second.size()) != size) return 0;
    std::copy(it->second.begin(), it->second.end(), static_cast<uint8_t*>(dest));
    return 1;
}

}  // namespace

// The ground, walls and scoreboard are there whatever is asked for, so a small request still gets
// the 392 quads of the two ground grids and the panels. The stands then come in whole grids of
// 196, so the total can pass the request by up to 195, and it stops growing after 15 grids.
std::vector<Object> stadiumObjects(int32_t polygons) {
    // A 14 x 14 grid (196 quads, 225 vertices: an object holds at most 255) per object.
    constexpr int N = 14;
    std::vector<Object> out;
    out.push_back(grid(0x4, -2000, 0, 4000, N, 0, 0));
    out.push_back(grid(0x20000, -600, -600, 1200, 8, 0, 0));
    for (int g = 3; g <= 10; ++g) {
        // Each wall is 900 wide on a pitch of 1000, from -4000 for group 3 to 3000 for group 10,
        // and its kind is one bit, 0x100 up to 0x8000.
        const auto x0 = static_cast<int16_t>(-4000 + 1000 * (g - 3));
        out.push_back(panel(0x100u << (g - 3), x0, static_cast<int16_t>(x0 + 900), 4200, 300, 1));
    }
    out.push_back(panel(0x10000, -300, 300, 4400, 500, 2));
    int32_t count = 0;
    for (const Object& o : out) count += static_cast<int32_t>(o.faces.size());
    // Stands fill the rest, grid by grid, further out each time: the stands' group, then
    // the scoreboard's (8 objects a group).
    for (int k = 0; count < polygons && k < 15; ++k) {
        // Nine grids make a row: k = 9 starts the second one at x = -3000, z = 4900, with height
        // 140 and layer 4. Grids 8 to 14 are seven objects, which with the panel above fill the
        // scoreboard's group.
        const int16_t height = static_cast<int16_t>(100 + 40 * (k % 8));
        out.push_back(grid(k < 8 ? 0x2 : 0x10000, static_cast<int16_t>(-3000 + 700 * (k % 9)),
                           static_cast<int16_t>(4500 + 400 * (k / 9)), 600, N, height,
                           static_cast<uint8_t>(3 + k % 4)));
        count += N * N;
    }
    return out;
}

// The images are kept in members because the loaded tables point into them, so this object must
// outlive the stadium it loaded.
int StadiumImages::load(const std::vector<Object>& objects, const std::vector<uint32_t>& flags) {
    file = stadiumwriter::objectFile(objects);
    if (STADIUM_LoadObjects(file.data(), file.size(), &STADIUM_Objects, STADIUM_WallHeaders) != 1) return 0;
    bankImage = stadiumwriter::lightBank({{0x80, 0x40, 0x20, 0}}, stadiumwriter::lightsFor(objects));
    LightBank* bank = STADIUM_LoadLightBank(bankImage.data(), bankImage.size());
    if (bank == nullptr) return 0;
    // One entry more than the flags, so data() is not null even without flags and the destructor
    // can recognise its own table. The total passed on leaves the spare entry out.
    textures.assign(flags.size() + 1, StadiumTexture{});
    for (size_t i = 0; i < flags.size(); ++i) textures[i].flags = flags[i];
    STADIUM_Textures = textures.data();
    STADIUM_TextureTotal = static_cast<int32_t>(flags.size());
    const int built = STADIUM_BuildPolygons(&STADIUM_Objects, bank, textures.data(), STADIUM_TextureTotal);
    // The bank is needed only while the polygons are built, so it goes whether or not that worked.
    STADIUM_FreeLightBank(bank);
    return built == 1 ? 1 : 0;
}

// Works on the global tables alone, which is why it can be static; the texture table itself stays
// with its StadiumImages.
void StadiumImages::unload() {
    STADIUM_Textures = nullptr;
    STADIUM_TextureTotal = 0;
    STADIUM_Free();
}

StadiumImages::~StadiumImages() {
    // When a later load has put another table in place, that stadium belongs to someone else and
    // must not be freed here.
    if (STADIUM_Textures == textures.data()) unload();
}

void useAnimFiles(std::map<std::string, std::vector<uint8_t>> set) {
    files = std::move(set);
    // Static because the animation code is given its address and reads through it after this
    // function has returned.
    static const ANIM_FileSource source{fileSize, fileRead};
    ANIM_SetFileSource(&source);
}

int loadFigures() {
    MEM_startup();
    auto set = animwriter::matchFiles();
    set["ymdldata.mot"] = animwriter::writeModelData(
        {animwriter::chainSkeleton(16), animwriter::chainSkeleton(20), animwriter::chainSkeleton(20)},
        animwriter::figureMeshes());
    useAnimFiles(std::move(set));
    // Players come first, umpires from ANIM_PLAYERS, the further figures after them. The array
    // starts uninitialised, so the three loops together must fill all ANIM_FIGURES entries.
    FigureAnim* list[ANIM_FIGURES];
    for (int i = 0; i < MATCH_ACTOR_COUNT; ++i) list[i] = &MATCH_state.actors[i].figure;
    for (int i = 0; i < MATCH_UMPIRES; ++i) list[ANIM_PLAYERS + i] = &MATCH_state.umpires[i].figure;
    for (int i = 0; i < MATCH_FURTHER; ++i)
        list[ANIM_PLAYERS + ANIM_UMPIRES + i] = &MATCH_state.further[i].figure;
    ANIM_BindFigures(list, ANIM_FIGURES);
    return ANIM_LoadMatchData() == 1 ? 1 : 0;
}

// Undoes loadFigures, taking the file source away before the contents it serves are cleared.
void freeFigures() {
    ANIM_FreeAll();
    ANIM_BindFigures(nullptr, 0);
    ANIM_SetFileSource(nullptr);
    files.clear();
}

// Positions are worked out from step alone, not added to the last ones, so frames can be placed in
// any order. Actor 13 at step 10 gets x = -900 + 270 + 40 = -590 and z = 300 + 250 + 30 - 30 =
// 550.
void placeFigures(int32_t step) {
    for (int32_t i = 0; i < MATCH_ACTOR_COUNT; ++i) {
        PlayerActor& a = MATCH_state.actors[i];
        a.flags |= ACTOR_ACTIVE;
        a.record = MATCH_RecordHandle(i / 10, i % 10);
        a.pos[0] = -900 + 90 * (i % 10) + 4 * step;
        a.pos[1] = 0;
        a.pos[2] = 300 + 250 * (i / 10) + 30 * (i % 3) - 3 * step;
    }
    for (int32_t k = 0; k < MATCH_UMPIRES; ++k) {
        UmpireFigure& u = MATCH_state.umpires[k];
        u.word = 1;
        u.pos[0] = -500 + 330 * k;
        u.pos[1] = 0;
        u.pos[2] = 150 + 2 * step;
    }
}

// Sets only the mode, the named state and the live view; other camera state keeps its values,
// unlike in applyCameraDefinition, which resets it all.
void placeCamera() {
    CameraState& c = CAMERA_State;
    c.mode = 6;  // left alone by the camera update
    c.namedState = 0;
    c.live = CameraView{};
    c.live.pos[1] = 120;
    c.live.pos[2] = -700;
    c.live.pitch = 0;
    c.live.scale[0] = CAMERA_ASPECT_NORMAL;
    c.live.scale[1] = CAMERA_ASPECT_HEIGHT;
}

int applyCameraDefinition(int32_t height, int32_t back) {
    camwriter::Record r = camwriter::open_record("Bat0");
    r.words[1] = height, r.words[2] = back;   // at its own offsets
    r.words[20] = r.words[21] = 1;            // aimed at a point of its own
    // The target has the eye's height, hence the level view: by default the eye is at 120, -700
    // and the target at 120, 300.
    r.words[16] = height, r.words[17] = 300;  // level, out on the field
    const std::vector<uint8_t> file = camwriter::write_defs({r});
    if (CAMERA_ParseDefs(file.data(), static_cast<int32_t>(file.size())) != 1) return 0;
    CAMERA_State = CameraState{};
    CAMERA_State.mode = 6;  // left alone by the camera update
    // Index 0 is a real definition, the one applied below, so "none" has to be -1 and the zeroed
    // state is not enough.
    CAMERA_State.defInUse = CAMERA_State.blendFrom = CAMERA_State.workingIndex = -1;
    CAMERA_SetNormalProjection();
    CAMERA_ApplyDef(0, 1);
    CAMERA_FreeDefs();
    return 1;
}

void seed() { APP_Srand(SEED); }

}  // namespace scenebuilder
