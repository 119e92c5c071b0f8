// Textures of the direct-drawing module: shapes refused and accepted, level surfaces,
// what an update reads and registers, memory choice and the limits between resets.
#include <vector>

#include "modules/cif/module/rage.h"
#include "tests/modules/cif/cif_fixture.h"

namespace cif_test {
namespace {

using LevelSize = int32_t (*)(int32_t id, int32_t level);

TEST_F(CifOpen, OnlyPowersOfTwoUpTo1024AreAllocated) {
    struct Case {
        int32_t width, height, format, palettetype, levels;
        bool accepted;
    };
    // The refused rows stand for separate rules: a side above 1024, a side that is no power of
    // two, a level count of 11 (3 passes in the next test), the 888 format, and palette type 2 for
    // an indexed texture.
    const Case cases[] = {
        {2048, 16, TEXTURE_RGB_565, 0, 0, false}, {200, 16, TEXTURE_RGB_565, 0, 0, false},
        {1, 1, TEXTURE_RGB_565, 0, 0, true},      {1024, 1, TEXTURE_ARGB_1555, 0, 0, true},
        {16, 16, TEXTURE_RGB_565, 0, 11, false},  {16, 16, TEXTURE_RGB_888, 0, 0, false},
        {16, 16, TEXTURE_INDEX_8, 3, 0, true},    {16, 16, TEXTURE_INDEX_8, 2, 0, false},
        {16, 16, TEXTURE_INDEX_4, 4, 0, true},    {16, 16, TEXTURE_INDEX_8, 8, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " format " + std::to_string(c.format));
        const int32_t id =
            oldhost::procs.talloc(c.width, c.height, c.format, c.palettetype, uint32_t(c.levels));
        EXPECT_EQ(id != 0, c.accepted);
        if (c.accepted) {
            // Ids start at VEXHAL_TEXTURE_FIRST, which leaves 0 free to mean failure.
            EXPECT_GE(id, VEXHAL_TEXTURE_FIRST);
        }
    }
    // The render is begun again whatever the answer.
    const std::vector<std::string> calls = library_.calls();
    // The counts cover refused and accepted rows together, so a refusal that returned without
    // beginning the render again would leave them unequal.
    EXPECT_EQ(count(calls, "RenderEnd"), count(calls, "RenderBegin"));
}

TEST_F(CifOpen, LevelSurfacesStopHalvingAtEightAndUpdatesReadEveryLevel) {
    // The last argument counts the levels below the base, so 3 makes four in all.
    const int32_t id = oldhost::procs.talloc(16, 16, TEXTURE_RGB_565, 0, 3);
    ASSERT_NE(id, 0);
    // The level size is not asked through the procs table: the module exports it under a name of
    // its own.
    auto levelsize = reinterpret_cast<LevelSize>(oldhost::exported(RAGE_LEVELSIZENAME));
    ASSERT_NE(levelsize, nullptr);
    const int32_t sides[] = {16, 8, 8, 8};
    // One number carries both sides, one in the low 16 bits and one in the high 16. Level 0 gives
    // 16 | 16 << 16 = 0x100010, and levels 1 to 3 give 0x80008.
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(levelsize(id, k), sides[k] | sides[k] << 16) << k;
    // Exactly 16 x 16 + 8 x 8 + 4 x 4 + 2 x 2 texels: a read past them trips the sanitizer.
    std::vector<uint16_t> texels(16 * 16 + 8 * 8 + 4 * 4 + 2 * 2, 0xF800);
    // The source keeps halving where the surfaces stop: it holds 256 + 64 + 16 + 4 = 340 texels,
    // while surfaces of 16, 8, 8 and 8 a side hold 448. An update that read by surface size would
    // run past the end.
    EXPECT_EQ(oldhost::procs.tupdate(id, texels.data(), nullptr), id);
    const std::vector<std::string> calls = library_.calls();
    EXPECT_TRUE(has(calls, "TextureReg 4 4 4 mip 1"));
}

// A 2 x 1 four-bit texture of the single byte 0x3A drawn across a quad: the left half
// shows palette entry 10, the right entry 3.
TEST_F(CifOpen, FourBitTexelsAreSpreadLowNibbleFirst) {
    const int32_t id = oldhost::procs.talloc(2, 1, TEXTURE_INDEX_4, 3, 0);
    ASSERT_NE(id, 0);
    // Palette type 3 takes three bytes an entry, so 16 entries fill 48 bytes. The 4 spare bytes
    // keep a four-byte read at entry 15, which starts at byte 45, inside the vector.
    std::vector<uint8_t> palette(16 * 3 + 4, 0);
    palette[10 * 3] = 0xF8;     // entry 10 red
    palette[3 * 3 + 2] = 0xF8;  // entry 3 blue
    const uint8_t texel = 0x3A;
    ASSERT_EQ(oldhost::procs.tupdate(id, &texel, reinterpret_cast<const uint32_t*>(palette.data())), id);
    // The exact colours expected below need every pixel to take one texel unmixed.
    ASSERT_EQ(oldhost::procs.setstate(STATE_FILTER, 0), 1);
    ASSERT_EQ(oldhost::procs.settexture(id), 1);
    const VEXHAL_VERTEX a = vertex(0, 0, 0xFFFFFFFF, 0, 0), b = vertex(64, 0, 0xFFFFFFFF, 1, 0),
                        c = vertex(64, 32, 0xFFFFFFFF, 1, 1), d = vertex(0, 32, 0xFFFFFFFF, 0, 1);
    ASSERT_EQ(oldhost::procs.drawquad(&a, &b, &c, &d), 1);
    uint16_t left = 0, right = 0;
    // The quad is 64 wide and u runs from 0 to 1, so x = 10 samples near 0.16, in the first texel,
    // and x = 50 near 0.79, in the second.
    ASSERT_EQ(oldhost::procs.readrect(10, 10, 1, 1, &left), 1);
    ASSERT_EQ(oldhost::procs.readrect(50, 10, 1, 1, &right), 1);
    // The mask drops the top bit of the 1555 pixel and compares colour alone. 0xF8 keeps its upper
    // five bits, 31, which in the red field make 0x7C00.
    EXPECT_EQ(left & 0x7FFF, 0x7C00) << std::hex << left;    // 1555 red
    EXPECT_EQ(right & 0x7FFF, 0x001F) << std::hex << right;  // 1555 blue
}

// An 8 x 8 texture of entry 7 across a quad, before and after the library's palette
// animation turns entry 7 from red to blue.
TEST_F(CifOpen, AnimatingAPaletteRecoloursTheTexturesDrawnWithIt) {
    const int32_t id = oldhost::procs.talloc(8, 8, TEXTURE_INDEX_8, 4, 0);
    ASSERT_NE(id, 0);
    std::vector<uint8_t> texels(8 * 8, 7);
    std::vector<uint32_t> palette(256, 0xFF000000);
    palette[7] = 0xFFFF0000;
    ASSERT_EQ(oldhost::procs.tupdate(id, texels.data(), palette.data()), id);
    uint32_t handle = 0;
    // The handle is known only from the library's log. The prefix is 23 characters long, so
    // substr(23) starts at the number; no match leaves 0, which the next check catches.
    for (const std::string& call : library_.calls())
        if (call.rfind("TexturePaletteCreate 3 ", 0) == 0) handle = uint32_t(std::stoul(call.substr(23)));
    ASSERT_NE(handle, 0u);
    ASSERT_EQ(oldhost::procs.setstate(STATE_FILTER, 0), 1);
    ASSERT_EQ(oldhost::procs.settexture(id), 1);
    // Draws the quad afresh and reads a pixel in its middle. It neither updates nor selects the
    // texture, so a change of colour between two calls can come only from the palette.
    auto drawn = [] {
        const VEXHAL_VERTEX a = vertex(0, 0, 0xFFFFFFFF, 0, 0), b = vertex(32, 0, 0xFFFFFFFF, 1, 0),
                            c = vertex(32, 32, 0xFFFFFFFF, 1, 1), d = vertex(0, 32, 0xFFFFFFFF, 0, 1);
        EXPECT_EQ(oldhost::procs.drawquad(&a, &b, &c, &d), 1);
        uint16_t pixel = 0;
        EXPECT_EQ(oldhost::procs.readrect(16, 16, 1, 1, &pixel), 1);
        return pixel & 0x7FFF;
    };
    EXPECT_EQ(drawn(), 0x7C00);
    // The animation takes bytes with red first, where the words of the palette above hold red in
    // bits 16 to 23.
    const uint8_t blue[4] = {0, 0, 0xFF, 0x40};  // red, green, blue, flags
    struct Case {
        uint32_t palette;
        int32_t first, count;
        int32_t result;
    };
    // An unknown handle, a negative first entry, a range past the end (255 + 2 = 257 of 256
    // entries) and a negative count.
    const Case refused[] = {
        {handle + 1, 7, 1, CIF_FAILED},
        {handle, -1, 1, CIF_FAILED},
        {handle, 255, 2, CIF_FAILED},
        {handle, 7, -1, CIF_FAILED},
    };
    // The source holds a single entry, so the range of two has to be refused before anything is
    // read from it.
    for (const Case& c : refused) EXPECT_EQ(library_.animate(c.palette, c.first, c.count, blue), c.result);
    EXPECT_EQ(drawn(), 0x7C00) << "refused animations change nothing";
    EXPECT_EQ(library_.animate(handle, 7, 1, blue), CIF_OK);
    EXPECT_EQ(drawn(), 0x001F);
}

TEST_F(Cif, UsedUpMemoryWithAChosenKindIsTriedOnceInAny) {
    struct Case {
        const char* nonlocal;  // null: not offered
        int32_t state301;
        bool setaccepted, allocated;
    };
    const Case cases[] = {
        {"1048576", 1, true, true},  // local used up: any memory finds non-local
        {nullptr, 1, true, false},   // nothing else to find
        {nullptr, 2, false, false},  // non-local not offered: the state is refused
        {"1048576", 2, true, true},
    };
    // Two pages and the depth buffer of 640 x 480 x 16 fill local memory.
    env_.set("DDRAW_VIDEOMEMORY", std::to_string(3 * 640 * 480 * 2 + 64));
    // The budget leaves 64 bytes of local memory once the pages and depth buffer are made, and a
    // 16 x 16 texture of 16-bit texels needs 512. No row can therefore be served from local
    // memory.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state301) + (c.nonlocal != nullptr ? " nonlocal" : ""));
        // The variable outlives a round, so a row without non-local memory must remove what the
        // row before set.
        c.nonlocal != nullptr ? env_.set("DDRAW_NONLOCALMEMORY", c.nonlocal)
                              : env_.unset("DDRAW_NONLOCALMEMORY");
        ASSERT_TRUE(start());
        ASSERT_TRUE(open());
        EXPECT_EQ(oldhost::procs.setstate(301, c.state301), c.setaccepted ? 1 : 0);
        EXPECT_EQ(oldhost::procs.talloc(16, 16, TEXTURE_RGB_565, 0, 0) != 0, c.allocated);
        // The module is closed and unloaded in each round, so the next start() meets the changed
        // environment.
        oldhost::procs.restore();
        oldhost::unload();
    }
}

TEST_F(CifOpen, TheTableHolds2048TexturesBetweenResets) {
    for (int32_t i = 0; i < RAGE_TEXTURES; ++i)
        ASSERT_NE(oldhost::procs.talloc(1, 1, TEXTURE_RGB_565, 0, 0), 0) << i;
    // Each entry is taken by one texture whatever its size, so the table is full although the
    // textures are a single texel each.
    EXPECT_EQ(oldhost::procs.talloc(1, 1, TEXTURE_RGB_565, 0, 0), 0);
    EXPECT_EQ(oldhost::procs.treset(), 1);
    // Numbering begins again after a reset, so an id kept across one may come to name a different
    // texture.
    EXPECT_EQ(oldhost::procs.talloc(1, 1, TEXTURE_RGB_565, 0, 0), VEXHAL_TEXTURE_FIRST);
}

TEST_F(CifOpen, RepeatedUpdatesKeepOneRegistrationAndOnePalette) {
    const int32_t id = oldhost::procs.talloc(16, 16, TEXTURE_INDEX_8, 4, 0);
    ASSERT_NE(id, 0);
    std::vector<uint8_t> texels(16 * 16, 7);
    std::vector<uint32_t> palette(256, 0xFF102030);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(oldhost::procs.tupdate(id, texels.data(), palette.data()), id);
    // Each update has to reuse or release what the one before made; otherwise three updates would
    // leave more than one of each held.
    EXPECT_EQ(library_.held(), std::make_pair(1, 1));
    EXPECT_EQ(oldhost::procs.treset(), 1);
    EXPECT_EQ(library_.held(), std::make_pair(0, 0));
    EXPECT_EQ(oldhost::procs.settexture(id), 0) << "gone with the reset";
}

TEST_F(CifOpen, UpdatesOfUnknownTexturesAndSelectionsOfUnregisteredOnesFail) {
    // Null pointers can be handed in here because an unknown id has to be turned away before
    // texels or palette are read.
    EXPECT_EQ(oldhost::procs.tupdate(0, nullptr, nullptr), 0);
    EXPECT_EQ(oldhost::procs.tupdate(VEXHAL_TEXTURE_FIRST + 5, nullptr, nullptr), 0);
    const int32_t id = oldhost::procs.talloc(8, 8, TEXTURE_RGB_565, 0, 0);
    // Allocation alone does not make a texture selectable; it is registered by its first update.
    EXPECT_EQ(oldhost::procs.settexture(id), 0);
    std::vector<uint8_t> palettised(64, 1);
    const int32_t indexed = oldhost::procs.talloc(8, 8, TEXTURE_INDEX_8, 3, 0);
    EXPECT_EQ(oldhost::procs.tupdate(indexed, palettised.data(), nullptr), 0) << "no palette";
    // The failed update must leave neither a registration nor a palette behind.
    EXPECT_EQ(library_.held(), std::make_pair(0, 0));
}

}  // namespace
}  // namespace cif_test
