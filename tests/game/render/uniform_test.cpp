/*
 * Writes small uniform files, loads them for a chosen match and checks which texture, shape and
 * source file each part entry ends up with. In UniformLoad, files() installs the teams' files and
 * match() fills MATCH_state; both must come before UNIFORM_LoadTextures, which chooses by team,
 * weekday and kind of match. The results sit in global tables until UNIFORM_Free, so a test that
 * loads repeatedly frees after each load. The writer derives a colour from file and tile name, so
 * a single pixel tells where a shape came from. Two further tests do without these files: one
 * checks the layout table itself, the other converts texture coordinates in patched model data.
 */
#include "game/render/uniform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/match/matchstate.h"
#include "game/render/face.h"
#include "game/shell/datadirs.h"
#include "tests/game/render/anim_fixture.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/uniformwriter.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"

// Uniform files installed in a temporary game folder and loaded for a match.
class UniformLoad : public ShellInstallTest {
  protected:
    void SetUp() override {
        ShellInstallTest::SetUp();
        MEM_startup();
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        // MATCH_state is global, so it is kept here and put back in TearDown; otherwise one test's
        // teams and contest settings would reach the next.
        saved_ = MATCH_state;
        install();
        ASSERT_EQ(DTEX_init(16 << 20), 1);
    }
    void TearDown() override {
        // Runs after every test, including those that have already freed their textures or whose
        // load failed, so UNIFORM_Free has to cope with having nothing to free.
        UNIFORM_Free();
        DTEX_reset();
        FILESYS_shutdown();
        FILE_closeall();
        MATCH_state = saved_;
        ShellInstallTest::TearDown();
    }
    void files(const std::vector<int>& teams, bool alternates = true) {
        ASSERT_TRUE(uniformwriter::install(dir_.file("inst"), teams, alternates));
        ASSERT_EQ(APP_InitDataDirs(), 1);
    }
    // Also resets contest and networkGame, so a test that wants either of them must set it after
    // this call.
    void match(int home, int away, int weekday) {
        MATCH_state.teams[0] = static_cast<uint8_t>(home);
        MATCH_state.teams[1] = static_cast<uint8_t>(away);
        MATCH_state.weekday = static_cast<uint8_t>(weekday);
        MATCH_state.contest = 0;
        MATCH_state.networkGame = 0;
    }
    static std::string textureName(int entry) {
        const DTEX* t = UNIFORM_PartTextures[entry].texture;
        // The name may fill its whole array without a terminator, hence the bounded length. An
        // entry with no texture gives an empty string, which is how the cases below ask for
        // "none".
        return t ? std::string(t->name, strnlen(t->name, sizeof t->name)) : std::string();
    }
    // The first pixel of an entry's shape.
    static uint16_t pixel(const SHAPE* shape) {
        uint16_t p = 0;
        // The pixels start right behind the SHAPE header, 16 bits each. Copying the bytes avoids
        // any demand on alignment.
        std::memcpy(&p, shape + 1, 2);
        return p;
    }
    MatchState saved_{};
};

TEST_F(UniformLoad, EntriesGetTheTexturesOfTheirTiles) {
    files({3, 6});
    // Weekday 2 selects the plain files, so the home shapes come from the h file of team 3 and the
    // away shapes from the a file of team 6.
    match(3, 6, 2);
    AbortCapture aborts;
    ASSERT_EQ(UNIFORM_LoadTextures(), 1);
    struct Case {
        int entry;
        const char* texture;  // "" none
    };
    const Case cases[] = {{0, "H_TILE0"},
                          {19, "H_TILE1"},
                          {56, "H_TILE2"},
                          {92, "H_TILE3"},
                          {101, "H_TILE5"},
                          {102, ""},
                          {104, "A_TILE0"},
                          {207, ""},
                          {208, ""},
                          {258, "G_TILE0"},
                          {UNIFORM_PT_FLAG, "G_TILE4"},
                          {UNIFORM_PT_BASE - 1, "G_TILE5"},
                          {UNIFORM_PT_BASE, "G_TILE6"},
                          {UNIFORM_PT_CHALK, "G_TILE7"},
                          {UNIFORM_PT_SEO, "SEO_TIL0"},
                          {UNIFORM_PT_SEO + 1, "SEO_TIL1"},
                          {UNIFORM_PT_SEOGLYPHS, ""},
                          {UNIFORM_PT_SHADOWS, "SHO_PIT2"},
                          {470, "SHO_RUN2"}};
    for (const Case& c : cases) {
        EXPECT_EQ(textureName(c.entry), c.texture) << c.entry;
        // Entries without a texture, such as 102, must reach state 2 as well.
        EXPECT_EQ(UNIFORM_PartTextures[c.entry].state, 2u);
        EXPECT_EQ(UNIFORM_PartTextures[c.entry].index, uint32_t(c.entry));
    }
    // Entries of one tile share its texture; the logo sits among the letters.
    EXPECT_EQ(UNIFORM_PartTextures[1].texture, UNIFORM_PartTextures[0].texture);
    EXPECT_EQ(UNIFORM_PartTextures[UNIFORM_PT_BALL].texture, UNIFORM_PartTextures[UNIFORM_PT_FLAG].texture);
    EXPECT_NE(UNIFORM_PartTextures[19].texture, UNIFORM_PartTextures[0].texture);
    EXPECT_STREQ(UNIFORM_PartTextures[UNIFORM_PT_HOMELOGO].partName, "LOGO");
    EXPECT_STREQ(UNIFORM_PartTextures[UNIFORM_PT_AWAYLOGO].partName, "LOGO");
    EXPECT_STREQ(UNIFORM_PartTextures[UNIFORM_PT_BALL].partName, "ball");
    EXPECT_STREQ(UNIFORM_PartTextures[UNIFORM_PT_FLAG].tileName, "TIL4");
    // The field's bases and chalk are found by name, each on a page of the in-game file.
    EXPECT_EQ(UNIFORM_FindPart("base", 0, UNIFORM_PARTTEXTURES), UNIFORM_PT_BASE);
    EXPECT_EQ(UNIFORM_FindPart("chlk", 0, UNIFORM_PARTTEXTURES), UNIFORM_PT_CHALK);
    EXPECT_EQ(pixel(UNIFORM_PartTextures[UNIFORM_PT_CHALK].shape),
              uniformwriter::tileColour("xingame.qfs", "TIL7"));
    // Shapes: a tile's, a part of its own (the hat shape), a glyph from the glyph file.
    EXPECT_EQ(pixel(UNIFORM_PartTextures[0].shape), uniformwriter::tileColour("xytm03h.qfs", "TIL0"));
    EXPECT_EQ(pixel(UNIFORM_PartTextures[104].shape), uniformwriter::tileColour("xytm06a.qfs", "TIL0"));
    EXPECT_EQ(pixel(UNIFORM_PartTextures[102].shape), uniformwriter::tileColour("xytm03h.qfs", "!hat"));
    EXPECT_EQ(pixel(UNIFORM_PartTextures[UNIFORM_PT_SEOGLYPHS].shape),
              uniformwriter::tileColour("zseo.fsh", "q000"));
    // Entry 207 is 103 places into the away set, which starts at 104. Its shape must be reachable
    // through the hat table too, as the same pointer and not a copy.
    EXPECT_EQ(UNIFORM_HatShapes[1][1], UNIFORM_PartTextures[207].shape);
    // The texture holds the tile's pixels.
    intptr_t info[6] = {};
    // Element 2 of info holds the address of the texture's pixels, stored as an integer.
    ASSERT_TRUE(DTEX_getinfo(UNIFORM_PartTextures[258].texture, info));
    uint16_t texel = 0;
    std::memcpy(&texel, reinterpret_cast<const void*>(info[2]), 2);
    EXPECT_EQ(texel, uniformwriter::tileColour("xingame.qfs", "TIL0"));
    // The controller pictures are drawn into their tile: each cell's middle is its own colour.
    for (int icon : {0, 7, 14}) {
        const PartTexture& e = UNIFORM_PartTextures[UNIFORM_PT_PADICONS + icon];
        ASSERT_TRUE(DTEX_getinfo(e.texture, info)) << icon;
        // Corners are u, v pairs from 0 to 1, and the texture is 64 pixels wide. Adding two
        // opposite edges and multiplying by 32 gives their middle in pixels: edges at 0.25 and 0.5
        // give 24, halfway between pixels 16 and 32.
        const int x = int((e.corners[0] + e.corners[2]) * 32), y = int((e.corners[1] + e.corners[5]) * 32);
        std::memcpy(&texel, reinterpret_cast<const uint8_t*>(info[2]) + 2 * (y * 64 + x), 2);
        EXPECT_EQ(texel, uniformwriter::padIconColour(icon)) << icon;
    }
    const char* poses[5] = {"SHO_PIT", "SHO_FLD", "SHO_ING", "SHO_BAT", "SHO_RUN"};
    for (int i = 0; i < UNIFORM_SHADOWPOSES; ++i) {
        ASSERT_NE(UNIFORM_ShadowPoses[i], nullptr);
        EXPECT_STREQ(UNIFORM_ShadowPoses[i]->name, poses[i]);
    }
    EXPECT_TRUE(AbortCapture::reports().empty());
}

TEST_F(UniformLoad, AlternatesByWeekdayTeamAndKindOfMatch) {
    struct Case {
        int home, away, weekday, network;
        bool installed;
        char homeLetter, awayLetter;
    };
    // Teams 0 and 1 change on weekdays 4 and 0 but not on 2, and never in a network game. Team 20
    // changes at home but not away, and team 6 in neither place. Letters h and i are the home
    // pair, a and b the away pair, with the alternate second in each.
    const Case cases[] = {
        {0, 1, 4, 0, true, 'i', 'b'},  {0, 1, 0, 0, true, 'i', 'b'},  {0, 1, 2, 0, true, 'h', 'a'},
        {0, 1, 4, 1, true, 'h', 'a'},  {6, 20, 4, 0, true, 'h', 'a'}, {20, 6, 4, 0, true, 'i', 'a'},
        {2, 3, 4, 0, false, 'h', 'a'},  // wanted but absent: the plain files, silently
    };
    for (const Case& c : cases) {
        files({c.home, c.away}, c.installed);
        match(c.home, c.away, c.weekday);
        // Set after match(), which has just cleared it.
        MATCH_state.networkGame = static_cast<uint8_t>(c.network);
        AbortCapture aborts;
        ASSERT_EQ(UNIFORM_LoadTextures(), 1);
        EXPECT_TRUE(AbortCapture::reports().empty());
        char home[16], away[16];
        std::snprintf(home, sizeof home, "xytm%02d%c.qfs", c.home, c.homeLetter);
        std::snprintf(away, sizeof away, "xytm%02d%c.qfs", c.away, c.awayLetter);
        EXPECT_EQ(pixel(UNIFORM_PartTextures[0].shape), uniformwriter::tileColour(home, "TIL0")) << home;
        EXPECT_EQ(pixel(UNIFORM_PartTextures[104].shape), uniformwriter::tileColour(away, "TIL0")) << away;
        // The flag tells what was loaded, not what was wanted: with the alternates absent it must
        // be 0.
        EXPECT_EQ(UNIFORM_Alternate[0], c.homeLetter == 'i');
        EXPECT_EQ(UNIFORM_Alternate[1], c.awayLetter == 'b');
        UNIFORM_Free();
    }
}

TEST_F(UniformLoad, AMissingPlainFileFails) {
    files({3});
    match(3, 7, 2);
    AbortCapture aborts;
    EXPECT_EQ(UNIFORM_LoadTextures(), 0);
    EXPECT_FALSE(AbortCapture::reports().empty());
    // Team 3's file is installed, yet its slot must be empty after the failure. A failed load
    // leaves no half of a match behind.
    EXPECT_EQ(UNIFORM_Files[UNIFORM_FILE_HOME], nullptr);
}

TEST_F(UniformLoad, ContestTeamsComeFromTheParticipants) {
    files({24, 5, 36});
    // No files exist for teams 0 and 1, so the load can succeed only if the contest teams replace
    // these two.
    match(0, 1, 4);
    MATCH_state.contest = 1;
    // This value sends side 0 to the participant's own entry in the table, while side 1 names its
    // team, 5, directly.
    MATCH_state.uniformTeams[0] = UNIFORM_CONTEST_OWNTEAM;
    MATCH_state.uniformTeams[1] = 5;
    MATCH_state.contestArea[8] = 3;  // participant 1, on side 0: entry 3 of the table
    AbortCapture aborts;
    ASSERT_EQ(UNIFORM_LoadTextures(), 1);
    EXPECT_EQ(UNIFORM_Teams[0], 24);
    EXPECT_EQ(UNIFORM_Teams[1], 5);
    // Weekday 4, yet no alternates in the contest.
    EXPECT_EQ(pixel(UNIFORM_PartTextures[0].shape), uniformwriter::tileColour("xytm24h.qfs", "TIL0"));
    EXPECT_EQ(UNIFORM_ContestTeam(0), 8);
    EXPECT_EQ(UNIFORM_ContestTeam(16), 38);
}

TEST_F(UniformLoad, NamesOnJerseysByTeam) {
    files({10, 11, 38, 39, 40, 2});
    // Each row is home team, away team, then whether names show at home and away. The side matters
    // as well as the team: 10 and 40 show none at home but do away, 11 shows none on either side,
    // and 2 shows them on both.
    const int cases[][4] = {{10, 2, 0, 1},  {2, 11, 1, 0}, {11, 10, 0, 1},
                            {40, 38, 0, 0}, {39, 2, 0, 1}, {2, 40, 1, 1}};
    for (const auto& c : cases) {
        match(c[0], c[1], 2);
        ASSERT_EQ(UNIFORM_LoadTextures(), 1);
        EXPECT_EQ(UNIFORM_NamesShown[0], c[2]) << c[0];
        EXPECT_EQ(UNIFORM_NamesShown[1], c[3]) << c[1];
        UNIFORM_Free();
    }
}

TEST(UniformLayout, TablesAgree) {
    const PartTextureLayout* t = UNIFORM_Layout();
    // Home and away entries must match in part and corners, so that texture coordinates worked out
    // from one set also fit the other. Part codes are compared as four bytes, without relying on a
    // terminator.
    for (int i = 0; i < UNIFORM_PT_SETSIZE; ++i) {
        EXPECT_EQ(std::memcmp(t[i].part, t[i + UNIFORM_PT_AWAY].part, 4), 0) << i;
        EXPECT_EQ(std::memcmp(t[i].corners, t[i + UNIFORM_PT_AWAY].corners, sizeof t[i].corners), 0) << i;
    }
    EXPECT_EQ(std::memcmp(t[UNIFORM_PT_BAT0].part, "bata", 4), 0);
    EXPECT_EQ(std::memcmp(t[UNIFORM_PT_HEADPARTS + 5].part, "Dlng", 4), 0);
    EXPECT_EQ(std::memcmp(t[UNIFORM_PT_HEADPARTS + 11].part, "Hsht", 4), 0);
    // Every choice record names an entry of its part.
    for (int r = 0; r < FACE_CHOICES; ++r) {
        const char* part = FACE_ChoicePart(r);
        ASSERT_NE(part, nullptr);
        // A search that finds nothing returns -1, so this fails for a choice whose part has no
        // entry in the table.
        EXPECT_NE(UNIFORM_FindPart(part, 0, UNIFORM_PARTTEXTURES), -1) << r << " " << part;
    }
}

namespace {

// Stores the value with its lowest byte first; the vector must already reach at least four bytes
// past the position.
void put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    for (int b = 0; b < 4; ++b) d[at + b] = static_cast<uint8_t>(v >> (8 * b));
}
float floatAt(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

}  // namespace

TEST(ModelPartUVs, ConvertsEachSlotOnceByItsEntries) {
    // Model 0 gets one triangle on the jersey slot (two coordinate sets) and one quad on
    // the head slot (one set).
    auto f = animwriter::matchFiles();
    std::vector<uint8_t>& d = f["ymdldata.mot"];
    // The added polygons must lie beyond the existing data, or they would overwrite parts of the
    // file that the loader needs.
    ASSERT_LT(d.size(), 40000u);
    constexpr size_t tri = 40000, quad = 299712;
    d.resize(quad + 144, 0);
    const size_t record = ANIM_MODEL_RECORDS;
    put32(d, record + 36, 1);
    // The position is stored relative to 39864, so the triangle at 40000 is written as 136. The
    // quad sits at the very start of its own area and is written as 0.
    put32(d, record + 40, tri - 39864);
    put32(d, record + 44, 1);
    put32(d, record + 48, 0);
    d[tri + 6] = 4;
    // Coordinates come in blocks of 16 bytes, u and v in turn for each corner, with four bytes for
    // each set inside a block. Three corners thus need six blocks, and the quad below needs eight.
    for (size_t a : {12, 28, 44, 60, 76, 92}) put32(d, tri + a, 128);
    put32(d, tri + 12 + 4, 64);  // set 1 of the first u: overwritten by the copy of set 0
    put32(d, quad + 140, 6);
    for (size_t a : {12, 28, 44, 60, 76, 92, 108, 124}) put32(d, quad + a, 64);
    animtest::AbortRecorder recorder;
    animtest::useFiles(f);
    ANIM_MatchHooks hooks{};
    hooks.ticks = animtest::hookTicks;
    ANIM_SetMatchHooks(&hooks);
    ASSERT_EQ(ANIM_LoadMatchData(), 1) << ANIM_LastError();
    EXPECT_EQ(MODEL_PartUVsResolved, 0);
    MODEL_ResolvePartUVs();
    uint32_t size = 0;
    const uint8_t* data = ANIM_ModelData(&size);
    ASSERT_EQ(size, d.size());
    const PartTextureLayout* t = UNIFORM_Layout();
    // Jersey slot: set 0 from entry 5, set 1 from entry 6 (each first given the raw 128).
    const float u5 = (t[5].corners[2] - t[5].corners[0]) * 128 / 256,
                v5 = (t[5].corners[7] - t[5].corners[1]) * 128 / 256;
    const float u6 = (t[6].corners[2] - t[6].corners[0]) * 128 / 256;
    EXPECT_EQ(floatAt(data + tri + 12), u5);
    EXPECT_EQ(floatAt(data + tri + 28), v5);
    // Set 1 began as 64 in this one place. Had that survived, the result would be half of u6, so
    // equality proves that the raw 128 of set 0 was copied over before converting.
    EXPECT_EQ(floatAt(data + tri + 16), u6);
    uint32_t raw;
    std::memcpy(&raw, data + tri + 20, 4);
    EXPECT_EQ(raw, 128u);  // set 2: the raw value copied on, not converted
    // Head slot: one set, from a quarter of a head page.
    const float uh = (t[92].corners[2] - t[92].corners[0]) * 64 / 256;
    // Entry 92 is half a page wide, and 64 of 256 is a quarter of that: 0.5 * 64 / 256 = 0.125.
    EXPECT_EQ(uh, 0.125f);
    for (size_t a : {12, 44, 76, 108}) EXPECT_EQ(floatAt(data + quad + a), uh) << a;
    std::memcpy(&raw, data + quad + 16, 4);
    EXPECT_EQ(raw, 64u);  // set 1 holds the copy of the raw value
    // Once per load.
    std::vector<uint8_t> before(data, data + size);
    MODEL_ResolvePartUVs();
    EXPECT_EQ(std::memcmp(before.data(), data, size), 0);
    EXPECT_EQ(MODEL_PartUVsResolved, 1);
    ANIM_FreeAll();
    // The hooks are a local of this test, so the setting is cleared before they go out of scope.
    ANIM_SetMatchHooks(nullptr);
}
