/*
 * Checks a texture manager by the calls it makes to a graphics module that records them. The
 * fixture loads the module, clears its record, starts the manager and notes how many calls there
 * are, so that a test sees those that follow. Textures with the same properties share a type; the
 * layout gives each type slots in video memory, and selecting a texture uploads it or takes a slot
 * from another one. Tests create textures, lay out the slots, move the mark and then compare the
 * recorded arguments with the slot handles. The manager's state is global, so each fixture test
 * ends with a reset before the module is closed.
 */
#include "tolm/patch2/pc/dyntexture.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/abortrecorder.h"
#include "tests/tolm/cmn/testheap.h"
#include "tests/tolm/modules/vexrec.h"
#include "tolm/cmn/print.h"
#include "tolm/pc/palette.h"
#include "tolm/pc/set3d.h"

namespace {

// Looks the routine up in the module bound at this moment. Nothing is kept between calls, because
// a test may close the module and bind it again, which would leave an old pointer invalid.
template <typename T>
T moduleroutine(const char* name) {
    return reinterpret_cast<T>(dlsym(VEXHAL_module(), name));
}

// Filled by the print callback in the dump test, which captures nothing and so needs a variable it
// can reach by name.
std::vector<std::string> printed;

class DynTexture : public ::testing::Test {
  protected:
    // The record is cleared before the module's init. The count is taken last, so the calls made
    // by the setup itself stay out of what since() returns.
    void SetUp() override {
        test_heap_up();
        ASSERT_EQ(VEXHAL_setdriver((std::string("!") + VEXREC_MODULE).c_str()), 1);
        moduleroutine<VEXREC_RESET>("vexrec_reset")();
        ASSERT_EQ(VEXHAL_procs.init(), 1);
        ASSERT_EQ(DTEX_init(1 << 20), 1);
        start_ = calls();
    }
    // The notify routine is removed because the one set by the slot test writes through a pointer
    // to a vector local to that test.
    void TearDown() override {
        DTEX_reset();
        DTEX_setnotify(nullptr);
        VEXHAL_closedll();
    }
    int32_t calls() { return moduleroutine<VEXREC_CALLCOUNT>("vexrec_callcount")(); }
    const VEXREC_CALL* call(int32_t i) { return moduleroutine<VEXREC_GETCALL>("vexrec_call")(i); }
    // The calls to one entry since the mark, as their first arguments.
    std::vector<intptr_t> since(const char* entry, int32_t arg = 0) {
        // Reads from the mark to the newest call and leaves the mark alone, so several entries can
        // be examined over the same stretch. The arg index chooses which argument to collect, for
        // example 2 for the palette of an upload.
        std::vector<intptr_t> out;
        for (int32_t i = start_; i < calls(); ++i)
            if (std::strcmp(call(i)->entry, entry) == 0) out.push_back(call(i)->args[arg]);
        return out;
    }
    void mark() { start_ = calls(); }
    DTEX* make(int32_t width, const char* name, int32_t format = TEXTURE_RGB_565) {
        DTEX* t = DTEX_create(width, width, format, 0, 0, name);
        EXPECT_NE(t, nullptr);
        return t;
    }
    int32_t start_ = 0;
    abortrecorder::Scope recorder_;
};

// Neither the refused textures nor the refused reservations may leave a type behind, so the count
// stays 0. The second reservation has a valid size and is turned down for its first argument, 3.
TEST_F(DynTexture, SizesMustBeSquarePowersOfTwo) {
    EXPECT_EQ(DTEX_create(64, 32, TEXTURE_RGB_565, 0, 0, "a"), nullptr);
    EXPECT_EQ(DTEX_create(48, 48, TEXTURE_RGB_565, 0, 0, "a"), nullptr);
    EXPECT_EQ(DTEX_create(0, 0, TEXTURE_RGB_565, 0, 0, "a"), nullptr);
    DTEX_reserve(0, 3, 48, 48, TEXTURE_RGB_565, 0, 0);
    DTEX_reserve(3, 3, 64, 64, TEXTURE_RGB_565, 0, 0);
    EXPECT_EQ(DTEX_typecount(), 0);
    // Mip-map levels add a quarter of the level above each.
    DTEX* t = DTEX_create(64, 64, TEXTURE_RGB_565, 0, 2 | 1 << 16, "mipped12");
    ASSERT_NE(t, nullptr);
    // Two bytes per texel: 64 x 64 gives 8192, and the two smaller levels, 32 x 32 and 16 x 16,
    // add 2048 and 512.
    EXPECT_EQ(DTEX_type(0)->bytes, 8192 + 2048 + 512);
    EXPECT_EQ(t->block->type, 0x78);
    EXPECT_EQ(t->block->position >> 28, 2u);
    // Compares exactly eight characters, so the check does not depend on a terminating zero behind
    // a name of that length.
    EXPECT_EQ(std::string(t->name, 8), "mipped12");
    EXPECT_EQ(t->palette, nullptr);
}

// The first two columns are what is asked for, the last two what the type must hold. The rows with
// 0x104 and 4 differ in a single bit, and that decides between staying indexed and becoming 4444.
TEST_F(DynTexture, StoredFormatFollowsCostsOverTheModulesLists) {
    struct Case {
        int32_t format, palettetype, stored, storedpalette;
    };
    const Case cases[] = {
        {TEXTURE_RGB_565, 0, TEXTURE_RGB_565, 0},
        {TEXTURE_ARGB_8888, 0, TEXTURE_ARGB_4444, 0},  // 8888 is only converted there
        {TEXTURE_RGB_888, 0, TEXTURE_RGB_565, 0},
        {TEXTURE_INDEX_8, 0x104, TEXTURE_INDEX_8, 4},  // palette alpha not needed
        {TEXTURE_INDEX_8, 4, TEXTURE_ARGB_4444, 0},    // the 8888 palette keeps alpha poorly
        {TEXTURE_INDEX_8, 0, TEXTURE_INDEX_8, 1},      // no palette type: every pair costs the same
        {TEXTURE_RGB_555, 0, TEXTURE_ARGB_1555, 0},
        {TEXTURE_ALPHAINTENSITY_44, 0, TEXTURE_ALPHAINTENSITY_44, 0},
        {TEXTURE_TEX_565, 0, TEXTURE_RGB_565, 0},
    };
    for (const Case& c : cases) {
        DTEX* t = DTEX_create(8, 8, c.format, c.palettetype, 0, "x");
        ASSERT_NE(t, nullptr);
        const DTEX_TYPE* type = DTEX_type(t->type);
        EXPECT_EQ(type->format, c.stored) << c.format << "/" << c.palettetype;
        EXPECT_EQ(type->palettetype, c.storedpalette) << c.format << "/" << c.palettetype;
        // Palette memory belongs to textures stored as indexed; one that was asked for as indexed
        // but is stored otherwise has none.
        EXPECT_EQ(t->palette != nullptr, c.stored == TEXTURE_INDEX_8);
    }
    EXPECT_EQ(DTEX_bestformat(TEXTURE_ARGB_8888), TEXTURE_ARGB_4444);
    // With indexed storage not preferred, the same request as in the fourth row becomes 565. The
    // setting is global and is put back for the tests that follow.
    DTEX_preferindexed(0);
    EXPECT_EQ(DTEX_type(DTEX_create(8, 8, TEXTURE_INDEX_8, 0x104, 0, "x")->type)->format, TEXTURE_RGB_565);
    DTEX_preferindexed(1);
}

// The choice must be worked out from the lists of the module bound now. A result remembered from
// before the close would give 4444 in the middle check, where no lists exist.
TEST_F(DynTexture, FormatChoiceFollowsTheModuleBoundNow) {
    EXPECT_EQ(DTEX_bestformat(TEXTURE_ARGB_8888), TEXTURE_ARGB_4444);
    // Closed without a reset: the module's format lists went with it, so a request stands.
    VEXHAL_closedll();
    EXPECT_EQ(DTEX_bestformat(TEXTURE_ARGB_8888), TEXTURE_ARGB_8888);
    ASSERT_EQ(VEXHAL_setdriver((std::string("!") + VEXREC_MODULE).c_str()), 1);
    ASSERT_EQ(VEXHAL_procs.init(), 1);
    EXPECT_EQ(DTEX_bestformat(TEXTURE_ARGB_8888), TEXTURE_ARGB_4444);
}

// Three types with five textures each need 15 slots. The reservations do not add to that number;
// they change the order in which the slots are allocated.
TEST_F(DynTexture, LayoutGivesReservedSlotsPassByPass) {
    for (int32_t width : {8, 16, 32})
        for (int32_t i = 0; i < 5; ++i) make(width, "t");
    DTEX_reserve(0, 2, 8, 8, TEXTURE_RGB_565, 0, 0);
    DTEX_reserve(1, 1, 32, 32, TEXTURE_RGB_565, 0, 0);
    EXPECT_EQ(DTEX_layoutslots(), 6);
    EXPECT_EQ(DTEX_layoutdone(), 1);
    std::vector<intptr_t> widths = since("_VEXHAL_talloc@20");
    // First one slot for each type (8, 16, 32), then the two 8s reserved for pass 0, then the 32
    // reserved for pass 1. After that the types take turns until each has five, so the 8s drop out
    // first and a 16 comes last.
    EXPECT_EQ(widths, (std::vector<intptr_t>{8, 16, 32, 8, 8, 32, 8, 16, 32, 8, 16, 32, 16, 32, 16}));
    // The layout also uploads each texture that it gives a slot.
    EXPECT_EQ(since("_VEXHAL_tupdate@12").size(), 15u);
    // Textures are taken from the newest on.
    const DTEX_TYPE* small = DTEX_type(0);
    EXPECT_NE(small->list->handle, 0u);
    // The first texture to get a slot is also the first candidate to lose it.
    EXPECT_EQ(small->leastrecent, small->list);
}

// Before the layout a texture record has no slot, so the module is told to select 0. The small
// number 5 is no record and passes through unchanged, and no memory is allocated by either call.
TEST_F(DynTexture, TexturesSelectedBeforeTheLayoutDrawUntextured) {
    DTEX* a = make(16, "a");
    DTEX_settexture(reinterpret_cast<intptr_t>(a));
    DTEX_settexture(5);
    EXPECT_EQ(since("_VEXHAL_settexture@4"), (std::vector<intptr_t>{0, 5}));
    EXPECT_TRUE(since("_VEXHAL_talloc@20").empty());
}

// Two slots serve three textures. Selecting a and then b leaves a the oldest, so c takes its slot;
// then b is the oldest and loses its slot to a.
TEST_F(DynTexture, LeastRecentlyUsedSlotIsTaken) {
    DTEX* a = make(16, "A");
    DTEX* b = make(16, "B");
    DTEX_reserve(0, 0, 16, 16, TEXTURE_RGB_565, 0, 0);
    DTEX_layoutslots();
    DTEX* c = make(16, "C");  // made after the layout: no slot of its own
    DTEX_settexture(reinterpret_cast<intptr_t>(a));
    DTEX_settexture(reinterpret_cast<intptr_t>(b));
    uint32_t slota = a->handle, slotb = b->handle;
    ASSERT_NE(slota, 0u);
    ASSERT_NE(slotb, 0u);
    std::vector<std::string> seen;
    // The notify routine is a lambda without captures, so it reaches the local vector through this
    // static pointer.
    static std::vector<std::string>* log;
    log = &seen;
    // The losing texture can be null when a slot is taken that nobody held; it is logged as "-".
    DTEX_setnotify([](const DTEX_NOTICE* taking, const DTEX_NOTICE* losing) {
        log->push_back(std::string(taking->name) + "<" + (losing ? losing->name : "-"));
    });
    mark();
    DTEX_settexture(reinterpret_cast<intptr_t>(c));
    EXPECT_EQ(c->handle, slota);
    EXPECT_EQ(a->handle, 0u);
    DTEX_settexture(reinterpret_cast<intptr_t>(a));
    EXPECT_EQ(a->handle, slotb);
    EXPECT_EQ(b->handle, 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"C<A", "A<B"}));
    EXPECT_EQ(since("_VEXHAL_tupdate@12"), (std::vector<intptr_t>{intptr_t(slota), intptr_t(slotb)}));
    // The module is switched to no texture before each slot changes hands, so the slot is not the
    // selected one while its contents are replaced.
    EXPECT_EQ(since("_VEXHAL_settexture@4"), (std::vector<intptr_t>{0, intptr_t(slota), 0, intptr_t(slotb)}));
    // A demoted texture is the next to lose its slot.
    DTEX_demote(a);
    DTEX_settexture(reinterpret_cast<intptr_t>(b));
    // Without the demotion c would have lost its slot, since it was selected before a.
    EXPECT_EQ(b->handle, slotb);
    EXPECT_EQ(c->handle, slota);
}

// An update changes the copy in main memory and marks it; the upload waits for the next selection.
// Two updates therefore cost one upload, selecting again costs none, and DTEX_dirty asks for
// another without new texels.
TEST_F(DynTexture, UpdatingTwiceUploadsOncePerSelection) {
    DTEX* a = make(8, "A");
    DTEX_layoutslots();
    std::vector<uint16_t> texels(64, 0x1234);
    mark();
    DTEX_update(a, texels.data(), nullptr);
    texels.assign(64, 0x4321);
    DTEX_update(a, texels.data(), nullptr);
    // 64 texels of two bytes are 128 bytes, and they hold the second update, not the first.
    EXPECT_EQ(std::memcmp(a->texels, texels.data(), 128), 0);
    EXPECT_TRUE(since("_VEXHAL_tupdate@12").empty());
    DTEX_settexture(reinterpret_cast<intptr_t>(a));
    DTEX_settexture(reinterpret_cast<intptr_t>(a));
    EXPECT_EQ(since("_VEXHAL_tupdate@12").size(), 1u);
    DTEX_dirty(a);
    DTEX_settexture(reinterpret_cast<intptr_t>(a));
    EXPECT_EQ(since("_VEXHAL_tupdate@12").size(), 2u);
}

TEST_F(DynTexture, UpdateConvertsIntoTheStoredForm) {
    // 8888 asked, 4444 stored.
    DTEX* t = DTEX_create(8, 8, TEXTURE_ARGB_8888, 0, 0, "argb");
    // Each channel keeps its upper four bits: 80, FF, 40 and 10 become 8, F, 4 and 1, which gives
    // 0x8F41.
    std::vector<uint32_t> argb(64, 0x80FF4010);
    DTEX_update(t, argb.data(), nullptr);
    EXPECT_EQ(static_cast<const uint16_t*>(t->texels)[63], 0x8F41);
    // An indexed texture keeps its palette and hands it to the module.
    DTEX* p = DTEX_create(8, 8, TEXTURE_INDEX_8, 0x104, 0, "pal");
    std::vector<uint8_t> idx(64, 3);
    std::vector<uint32_t> palette(256, 0xFF00FF00);
    intptr_t info[6];
    // Updated without a palette at first: the information must then report none, even though the
    // texture is stored as indexed.
    DTEX_update(p, idx.data(), nullptr);
    ASSERT_EQ(DTEX_getinfo(p, info), 1);
    EXPECT_EQ(info[3], 0);
    DTEX_update(p, idx.data(), palette.data());
    ASSERT_EQ(DTEX_getinfo(p, info), 1);
    EXPECT_EQ(info[0], 0);
    EXPECT_EQ(info[2], reinterpret_cast<intptr_t>(p->texels));
    EXPECT_EQ(info[3], reinterpret_cast<intptr_t>(p->palette));
    EXPECT_EQ(info[4], TEXTURE_INDEX_8);
    EXPECT_EQ(info[5], TEXTURE_INDEX_8);
    EXPECT_EQ(p->palette[200], 0xFF00FF00u);
    EXPECT_EQ(static_cast<const uint8_t*>(p->texels)[10], 3);
    EXPECT_EQ(DTEX_getinfo(nullptr, info), 0);
    DTEX_layoutslots();
    mark();
    DTEX_settexture(reinterpret_cast<intptr_t>(p));
    EXPECT_EQ(since("_VEXHAL_tupdate@12", 2), (std::vector<intptr_t>{}));  // current since the layout
    // The texture is current, so it has to be marked before a selection uploads it and passes the
    // palette along.
    DTEX_dirty(p);
    DTEX_settexture(reinterpret_cast<intptr_t>(p));
    EXPECT_EQ(since("_VEXHAL_tupdate@12", 2),
              (std::vector<intptr_t>{reinterpret_cast<intptr_t>(p->palette)}));
    // Alpha-intensity texels kept as 4444 when that is preferred: the manager's own rule.
    const int32_t only4444[] = {TEXTURE_ARGB_4444, 0};
    // The list of acceptable formats ends with a zero. With 4444 as its one entry, the next
    // texture of this format must be converted.
    DTEX_setpreference(TEXTURE_ALPHAINTENSITY_44, only4444);
    DTEX* ai = DTEX_create(8, 8, TEXTURE_ALPHAINTENSITY_44, 0, 0, "ai");
    EXPECT_EQ(DTEX_type(ai->type)->format, TEXTURE_ARGB_4444);
    std::vector<uint8_t> ai44(64, 0xA5);
    DTEX_update(ai, ai44.data(), nullptr);
    // 0xA5 holds alpha A and intensity 5; the intensity is copied into red, green and blue, giving
    // 0xA555.
    EXPECT_EQ(static_cast<const uint16_t*>(ai->texels)[0], 0xA555);
    const int32_t restore[] = {8, 7, 6, 3, 4, 11, 5, 0};
    // The preference belongs to the manager, not to the texture, so it is put back before other
    // tests ask for this format.
    DTEX_setpreference(TEXTURE_ALPHAINTENSITY_44, restore);
}

// A freed slot goes straight to a texture of the same type that has none, and to the module when
// there is no such texture.
TEST_F(DynTexture, DestroyingAResidentTextureHandsItsSlotOn) {
    DTEX* a = make(16, "A");
    DTEX* b = make(16, "B");
    DTEX_layoutslots();  // both resident
    DTEX* c = make(16, "C");
    uint32_t slotb = b->handle;
    DTEX_destroy(b);
    // c has the slot without having been selected, but its texels are not in it yet; the upload
    // follows with the selection below.
    EXPECT_EQ(c->handle, slotb);
    EXPECT_EQ(DTEX_type(0)->textures, 2);
    EXPECT_EQ(DTEX_texturecount(), 2);
    mark();
    DTEX_settexture(reinterpret_cast<intptr_t>(c));
    EXPECT_EQ(since("_VEXHAL_tupdate@12"), (std::vector<intptr_t>{intptr_t(slotb)}));
    // With every texture resident, the slot goes back to the module.
    uint32_t slota = a->handle;
    DTEX_destroy(a);
    EXPECT_EQ(since("_VEXHAL_tfree@4"), (std::vector<intptr_t>{intptr_t(slota)}));
    // Eviction walks only live records.
    DTEX* d = make(16, "D");
    DTEX_settexture(reinterpret_cast<intptr_t>(d));
    // One slot is left for c and d, so selecting d takes it from c. A list that still pointed at a
    // or b would show up here.
    EXPECT_EQ(d->handle, slotb);
    EXPECT_EQ(c->handle, 0u);
    EXPECT_EQ(abortrecorder::text, "");
    // A record that is not in its type's list is refused.
    DTEX stray = *d;
    stray.next = nullptr;
    DTEX_destroy(&stray);
    EXPECT_EQ(abortrecorder::text, "DTEX - DTEX_destroy error, texture not in list\n");
}

// A type made after the layout has no slots to take over. The selection falls back to 0 instead of
// using a slot of another size.
TEST_F(DynTexture, TypeMadeAfterTheLayoutSelectsNoTexture) {
    make(16, "A");
    DTEX_layoutslots();
    DTEX* late = make(32, "late");
    mark();
    DTEX_settexture(reinterpret_cast<intptr_t>(late));
    EXPECT_EQ(late->handle, 0u);
    EXPECT_EQ(since("_VEXHAL_settexture@4"), (std::vector<intptr_t>{0}));
    EXPECT_TRUE(since("_VEXHAL_tupdate@12").empty());
}

// A 128 x 128 texture with two bytes per texel needs 32768 bytes, so one slot for each of the
// first two types fills the memory. The third request, 8192 bytes for the small type, fails and is
// reported; big2 is not tried after that.
TEST_F(DynTexture, TooLittleTextureMemoryIsReportedForTypesWithoutASlot) {
    make(128, "big1");
    make(128, "big2");
    DTEX_create(128, 128, TEXTURE_ARGB_4444, 0, 0, "other");
    make(64, "small");
    DTEX_layoutslots();
    EXPECT_EQ(abortrecorder::text, "D3D Error - Not enough texture memory.\n");
    EXPECT_EQ(since("_VEXHAL_talloc@20").size(), 3u);  // two fit the module's 64 KiB
}

// A flush takes the slots away but keeps the textures, so a second layout can place them again. A
// reset removes the types and textures as well and raises the generation.
TEST_F(DynTexture, FlushDropsSlotsAndResetStartsAGeneration) {
    DTEX* a = make(16, "A");
    DTEX_layoutslots();
    mark();
    DTEX_flush();
    EXPECT_EQ(since("_VEXHAL_treset@0").size(), 1u);
    EXPECT_EQ(a->handle, 0u);
    // Cleared so that the slots can be laid out anew; the record of recent use is emptied with it,
    // since no texture is resident any more.
    EXPECT_EQ(DTEX_layoutdone(), 0);
    EXPECT_EQ(DTEX_type(0)->mostrecent, nullptr);
    DTEX_layoutslots();
    EXPECT_NE(a->handle, 0u);

    int32_t generation = DTEX_generation();
    DTEX_reset();
    EXPECT_EQ(DTEX_generation(), generation + 1);
    EXPECT_EQ(DTEX_typecount(), 0);
    EXPECT_EQ(DTEX_texturecount(), 0);
    // The next texture makes a new pool of its own.
    DTEX* b = make(16, "B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(DTEX_typecount(), 1);
    EXPECT_EQ(DTEX_init(0), 0);
}

// gamma is made after the layout, so two of the three textures are resident. At 16 x 16 x 2 = 512
// bytes each, that is 1536 bytes in main memory and 1024 in video memory.
TEST_F(DynTexture, DumpReportsTypesAndResidency) {
    printed.clear();
    PRINT_definedevice(5, "dump", [](int channel, const char* text) {
        if (channel == PRINT_GRAPHICS) printed.emplace_back(text);
    });
    PRINT_setdevice(5, 1);
    // The channel's earlier setting is kept and put back after the dump, and device 5 is switched
    // off, so later tests do not print into the vector.
    int32_t wason = PRINT_ischannelon(PRINT_GRAPHICS);
    PRINT_setchannel(PRINT_GRAPHICS, 1);
    make(16, "alpha");
    make(16, "beta");
    DTEX_layoutslots();
    make(16, "gamma");
    DTEX_dump();
    PRINT_setdevice(5, 0);
    PRINT_setchannel(PRINT_GRAPHICS, wason);
    // The pieces are joined before the search, because an expected text may have been printed in
    // several calls.
    std::string all;
    for (const std::string& line : printed) all += line;
    EXPECT_NE(all.find("Dynamic Texture manager current info\n------------------------------------\n\n"),
              std::string::npos);
    EXPECT_NE(all.find("Texture Slot Type 0 Info \nNumber textures in this list 3 \n"), std::string::npos);
    EXPECT_NE(all.find("Width 16 Format TEXTURE_RGB_565 ClutType 0 Bytes 512 Mips 0 Stage 0\n"),
              std::string::npos);
    EXPECT_NE(all.find("Texture number 2 name gamma currently Not In VRAM\n"), std::string::npos);
    EXPECT_NE(all.find("Texture number 0 name alpha currently In VRAM\n"), std::string::npos);
    EXPECT_NE(all.find("Total VRAM Slots of this type 2\n"), std::string::npos);
    EXPECT_NE(all.find("Total RAM for this type 1536 currently loaded in video mem 1024\n"),
              std::string::npos);
    EXPECT_NE(all.find("Total RAM overall 1536 currently loaded in video mem 1024\n"), std::string::npos);
}

// While the manager is disabled the wrapper calls the module at once and makes no record. Once
// enabled it makes a record and leaves the module alone until the first selection, which is why
// the allocation count stays at 1 and then becomes 2.
TEST_F(DynTexture, WrappersRouteThroughTheManagerWhileEnabled) {
    int32_t direct = DTEX_talloc(16, 16, TEXTURE_RGB_565, 0, 0);
    EXPECT_EQ(since("_VEXHAL_talloc@20").size(), 1u);
    EXPECT_EQ(DTEX_texturecount(), 0);
    EXPECT_GE(direct, VEXHAL_TEXTURE_FIRST);
    DTEX_enable();
    int32_t handle = DTEX_talloc(16, 16, TEXTURE_RGB_565, 0, 0);
    EXPECT_EQ(DTEX_texturecount(), 1);
    EXPECT_EQ(since("_VEXHAL_talloc@20").size(), 1u);
    DTEX_selecttexture(handle);  // the first selection lays the slots out
    EXPECT_EQ(DTEX_layoutdone(), 1);
    EXPECT_EQ(since("_VEXHAL_talloc@20").size(), 2u);
    DTEX_treset();
    EXPECT_EQ(DTEX_texturecount(), 0);
    // The switch is global; left on, it would send direct allocations in later tests through the
    // manager.
    DTEX_disable();
}

// The upper 16 bits of the last argument tell types apart, so 32 keys make 32 types of the same
// size and format. Key 32 would be the 33rd, and the program ends with code 255.
TEST(DynTextureDeath, ThirtyThirdTypeEndsTheProgram) {
    // In this style GoogleTest starts the test program afresh for the child, so the child does not
    // inherit threads or locks in mid-use.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test_heap_up();
    // The child's messages go to stderr, where the pattern is matched. "32 made" in front of the
    // error shows that the first 32 types were accepted and that the last call ended the program.
    EXPECT_EXIT(
        {
            PRINT_definedevice(6, "err", [](int, const char* text) { std::fputs(text, stderr); });
            PRINT_setdevice(6, 1);
            PRINT_setchannel(PRINT_GRAPHICS, 1);
            DTEX_init(1 << 20);
            for (uint32_t key = 0; key < 32; ++key) DTEX_reserve(0, 1, 8, 8, TEXTURE_RGB_565, 0, key << 16);
            std::fputs("32 made\n", stderr);
            DTEX_create(8, 8, TEXTURE_RGB_565, 0, 32u << 16, "last");
        },
        ::testing::ExitedWithCode(255),
        "32 made\n\\[DTEXTURE\\] dtexture.c Error too many different texture types used\n Try using more "
        "textures");
}

}  // namespace
