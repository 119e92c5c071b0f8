/*
 * Drives the render module through the program's VEXHAL_procs table and checks its answers:
 * binding, display modes, states, textures and page access. Tests on the Hwsoft fixture begin in
 * 640 x 480 x 16 with two pages, a depth buffer asked for and page 2 selected; the HwsoftBinding
 * tests start and stop the module themselves. The host side is seen through host_log, which
 * startmodule() empties, so lock counts run from the start of the module. The state callback is
 * installed after init, so the change list also holds what the fixture's mode setup reported.
 */
#include <cstring>

#include "tests/platform/hwsoft/hwsoft_fixture.h"

using namespace hwsoft_test;

namespace {

TEST(HwsoftBinding, BothNamesBindTheFullEntrySetAndSetTheFirstMode) {
    for (const char* name : {"hwsoft", "hwdx6"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(startmodule(name));
        for (const VEXHAL_BINDING& binding : VEXHAL_BINDINGS) {
            void* entry;
            // The entries have different function types, so the pointer is copied as raw bytes
            // from the offset given by the binding table.
            std::memcpy(&entry, reinterpret_cast<const char*>(&VEXHAL_procs) + binding.offset, sizeof entry);
            EXPECT_NE(entry, nullptr) << binding.name;
        }
        // A non-null pointer may still be a stub of the program, so two entries are also compared
        // with their stubs.
        EXPECT_NE(VEXHAL_procs.getstate, &VEXHAL_nogetstate);
        EXPECT_NE(VEXHAL_procs.tfree, &VEXHAL_notfree);
        const VEXHAL_ABOUT* about = VEXHAL_procs.about();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->size, VEXHAL_ABOUTSIZE);
        EXPECT_EQ(about->version, VEXHAL_VERSION);
        EXPECT_TRUE(about->flags & VEXHAL_SOFTWARE);
        EXPECT_TRUE(about->flags & VEXHAL_WINDOWED);
        EXPECT_GT(VEXHAL_procs.is(), 0);
        // startmodule() has already called init, so this is the second call.
        EXPECT_EQ(VEXHAL_procs.init(), 0) << "only the first init works";

        // 640 x 480 x 16 with two pages and a depth buffer is the first mode, an exact fit.
        int32_t mode = VEXHAL_findmode(640, 480, 16, 2, 1);
        // Index 0 is what VEXHAL_findmode answers when nothing fits, so the first usable mode is
        // 1. A score of 0 means that nothing differs from the request.
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(VEXHAL_scoremode(&about->modelist[mode], 640, 480, 16, 2, 1), 0);
        ASSERT_EQ(VEXHAL_procs.setvideomode(mode, 2, 1), 1);
        EXPECT_EQ(VEXHAL_procs.getstate(STATE_DISPLAYMODE), mode);
        // The state does not echo the request: asking with 1 gives a depth buffer state of 2,
        // while asking with 0 leaves it at 0.
        EXPECT_EQ(VEXHAL_procs.getstate(STATE_DEPTHBUFFER), 2);
        ASSERT_FALSE(host_log.changes.empty());
        // Looks at the last entry, so other states may be reported during the mode change as long
        // as the mode itself comes at the end.
        EXPECT_EQ(host_log.changes.back(), std::make_pair(int32_t{STATE_DISPLAYMODE}, intptr_t{1}));
        VEXHAL_LOCK* lock = VEXHAL_procs.lockwindow();
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->width, 640);
        EXPECT_EQ(lock->height, 480);
        EXPECT_EQ(lock->format, TEXTURE_RGB_565);
        EXPECT_EQ(VEXHAL_procs.unlockwindow(lock), 1);
        stopmodule();
    }
}

TEST(HwsoftBinding, ModeTableOffersWindowAndScreenSizesInBothDepths) {
    ASSERT_TRUE(startmodule("hwsoft"));
    struct Case {
        int32_t width, height, depth;
    };
    for (Case c : {Case{640, 480, 16}, Case{800, 600, 16}, Case{1024, 768, 16}, Case{1280, 1024, 16},
                   Case{1600, 1200, 16}, Case{640, 480, 32}, Case{1024, 768, 32}, Case{1600, 1200, 32}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.depth);
        // Asks for three pages, and the modes are set one after another on the running module,
        // without a restore between them.
        int32_t mode = VEXHAL_findmode(c.width, c.height, c.depth, 3, 1);
        ASSERT_NE(mode, 0);
        const VEXHAL_MODE& m = VEXHAL_procs.about()->modelist[mode];
        EXPECT_EQ(m.depth, c.depth);
        EXPECT_EQ(m.format, c.depth == 16 ? TEXTURE_RGB_565 : TEXTURE_ARGB_8888);
        ASSERT_EQ(VEXHAL_procs.setvideomode(mode, 3, 1), 1);
        VEXHAL_LOCK* lock = VEXHAL_procs.lockwindow();
        ASSERT_NE(lock, nullptr);
        // Rows are packed without padding: 640 pixels of 16 bits give 1280 bytes, of 32 bits 2560.
        EXPECT_EQ(lock->pitch, c.width * c.depth / 8);
        EXPECT_EQ(lock->format, m.format);
        VEXHAL_procs.unlockwindow(lock);
    }
    // Sizes outside the table are not rounded to a near one; the search answers 0.
    EXPECT_EQ(VEXHAL_findmode(512, 384, 16, 2, 1), 0);
    EXPECT_EQ(VEXHAL_procs.setvideomode(1, 4, 0), 0) << "more pages than the mode has";
    EXPECT_EQ(VEXHAL_procs.setvideomode(1, 0, 0), 0);
    EXPECT_EQ(VEXHAL_procs.setvideomode(99, 2, 0), 0);
    stopmodule();
}

TEST(HwsoftBinding, NothingDrawsOrLocksBeforeAModeIsSet) {
    ASSERT_TRUE(startmodule("hwsoft"));
    uint16_t p;
    EXPECT_EQ(VEXHAL_procs.lockwindow(), nullptr);
    EXPECT_EQ(VEXHAL_procs.readrect(0, 0, 1, 1, &p), 0);
    EXPECT_EQ(VEXHAL_procs.window(2), 0);
    EXPECT_EQ(VEXHAL_procs.clearwindow(), 0);
    VEXHAL_VERTEX a = vertex(0, 0, ~0u), b = vertex(10, 0, ~0u), c = vertex(0, 10, ~0u);
    // Unlike the calls above, drawtri answers 1 with no mode set, so its result does not tell
    // whether anything was drawn. None of these calls may take the display lock, as the count
    // below shows.
    EXPECT_EQ(VEXHAL_procs.drawtri(&a, &b, &c), 1);
    EXPECT_EQ(host_log.enters, 0);
    stopmodule();
}

// ---- States ----

TEST_F(Hwsoft, StatesStartAtTheirDefaultsAndReadBack) {
    // The fixture has already changed dither, cull and filter, so the module is loaded afresh to
    // see the untouched values.
    stopmodule();
    ASSERT_TRUE(startmodule("hwsoft"));
    struct Default {
        int32_t id;
        intptr_t value;
    };
    for (Default d : {Default{STATE_CULL, 1},
                      Default{STATE_BACKGROUNDCOLOUR, 0},
                      Default{STATE_DEPTHBUFFER, 0},
                      Default{STATE_DITHER, 1},
                      Default{STATE_SHADE, 1},
                      Default{STATE_FILTER, 1},
                      Default{STATE_TRANSPARENCY, 2},
                      Default{STATE_MIPMAP, 1},
                      Default{STATE_TEXTURECLAMP, 0},
                      Default{STATE_FOGCOLOUR, 0xFFFFFFFF},
                      Default{STATE_LINEWIDTH, 1},
                      Default{STATE_FLATFANS, 1},
                      Default{STATE_FOGZFAR, 0x3F800000},
                      Default{STATE_ALPHATEST, 16},
                      Default{STATE_DEPTHCMP, 3},
                      Default{STATE_VERTEXLAYOUT, 0},
                      Default{STATE_BACKBUFFERTYPE, 1},
                      Default{STATE_GAMMA, 0x3F800000},
                      Default{STATE_ALPHA, 0},
                      Default{STATE_VERTEXSTRIDE, 32},
                      Default{STATE_VERSION, 107}}) {
        EXPECT_EQ(VEXHAL_procs.getstate(d.id), d.value) << "state " << d.id;
    }
    // Without a depth request the mode change must leave the depth buffer off.
    setmode(640, 480, 16, 0);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_MAXPENDING), 0);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_DEPTHBUFFER), 0);
}

TEST_F(Hwsoft, RefusedValuesKeepThePreviousOne) {
    struct Case {
        int32_t id;
        intptr_t good, bad;
    };
    // Each case holds a value to accept and one to refuse. Most pairs straddle an upper limit,
    // such as 255 and 256 for the alpha test. Fog mode takes 8 but not 3, so its values are no
    // simple range, and line width is tested at its lower end with 0.
    for (Case c : {Case{STATE_CULL, 2, 3}, Case{STATE_DEPTHBUFFER, 1, 3}, Case{STATE_TRANSPARENCY, 1, 3},
                   Case{STATE_MIPMAP, 3, 4}, Case{STATE_TEXTURECLAMP, 2, 3}, Case{STATE_FOGMODE, 8, 3},
                   Case{STATE_ALPHATEST, 255, 256}, Case{STATE_DEPTHCMP, 7, 8}, Case{STATE_ALPHA, 3, 4},
                   Case{STATE_SHADE, 0, 2}, Case{STATE_VIEWSPLIT, 3, 4}, Case{STATE_LINEWIDTH, 4, 0}}) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(VEXHAL_procs.setstate(c.id, c.good), 1);
        EXPECT_EQ(VEXHAL_procs.setstate(c.id, c.bad), 0);
        EXPECT_EQ(VEXHAL_procs.getstate(c.id), c.good);
    }
}

TEST_F(Hwsoft, KeptRangesUnitsVersionAndLayout) {
    // These ids lie just outside the kept ranges, for example 99 and 111 around 100 to 110. An
    // unknown id reads as -1 and cannot be set.
    for (int32_t id : {71, 99, 111, 199, 216, 316, 416, 699, 716})
        EXPECT_EQ(VEXHAL_procs.getstate(id), -1) << id;
    EXPECT_EQ(VEXHAL_procs.setstate(71, 5), 0);
    // Both ends of each kept range; the value is stored and handed back as it is.
    for (int32_t id : {0, 70, 100, 110, 200, 215, 300, 315, 400, 415, 700, 715}) {
        EXPECT_EQ(VEXHAL_procs.setstate(id, 7), 1) << id;
        EXPECT_EQ(VEXHAL_procs.getstate(id), 7) << id;
    }
    // A unit in the high half changes that unit only.
    EXPECT_EQ(VEXHAL_procs.setstate(0x10029, 3), 1);
    // 0x10029 is unit 1 with state 0x29, which is 41. Plain 41 addresses unit 0 and must still
    // read 0. Unit 2, as in 0x20007, does not exist and behaves like an unknown id.
    EXPECT_EQ(VEXHAL_procs.getstate(0x10029), 3);
    EXPECT_EQ(VEXHAL_procs.getstate(41), 0);
    EXPECT_EQ(VEXHAL_procs.setstate(0x20007, 1), 0);
    EXPECT_EQ(VEXHAL_procs.getstate(0x20007), -1);

    for (intptr_t asked : {103, 108}) {
        // Versions 103 and 108 are answered with 1 although about() goes on reporting 107, so the
        // return value does not prove that a version was taken. 104 is taken.
        EXPECT_EQ(VEXHAL_procs.setstate(STATE_VERSION, asked), 1);
        EXPECT_EQ(VEXHAL_procs.about()->version, 107);
    }
    EXPECT_EQ(VEXHAL_procs.setstate(STATE_VERSION, 104), 1);
    EXPECT_EQ(VEXHAL_procs.about()->version, 104);
    VEXHAL_procs.setstate(STATE_VERSION, 107);

    EXPECT_EQ(VEXHAL_procs.setstate(STATE_VERTEXLAYOUT, 1), 1);
    // The stride follows from the layout and changes with it, so callers need not set it
    // themselves.
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_VERTEXSTRIDE), 40);
    EXPECT_EQ(VEXHAL_procs.setstate(STATE_VERTEXLAYOUT, 0), 1);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_VERTEXSTRIDE), 32);
    // For these two ids the return value of setstate is the module's answer to a question, not a
    // sign that a value was stored.
    EXPECT_EQ(VEXHAL_procs.setstate(STATE_DDRAWQUERY, 0), 0) << "no DirectDraw interface";
    EXPECT_NE(VEXHAL_procs.setstate(STATE_IDLEPOLL, 0), 0) << "the idle poll is wanted";
}

TEST_F(Hwsoft, EveryAcceptedStateReachesTheCallbackAndRefusedOnesDoNot) {
    // Drops the changes logged while the fixture set its mode and states.
    host_log.changes.clear();
    VEXHAL_procs.setstate(STATE_FOGCOLOUR, 0x123456);
    // Refused, so the five calls here leave four entries.
    VEXHAL_procs.setstate(STATE_CULL, 9);
    VEXHAL_procs.setstate(0x10007, 0);
    VEXHAL_procs.setstate(STATE_HOSTWINDOWED, 0);
    VEXHAL_procs.window(1);
    ASSERT_EQ(host_log.changes.size(), 4u);
    EXPECT_EQ(host_log.changes[0], std::make_pair(int32_t{STATE_FOGCOLOUR}, intptr_t{0x123456}));
    // The id arrives whole, with the unit still in its high half.
    EXPECT_EQ(host_log.changes[1], std::make_pair(int32_t{0x10007}, intptr_t{0}));
    EXPECT_EQ(host_log.changes[2], std::make_pair(int32_t{STATE_HOSTWINDOWED}, intptr_t{0}));
    // Selecting a page is reported as a change of STATE_PAGE, although no setstate call was made.
    EXPECT_EQ(host_log.changes[3], std::make_pair(int32_t{STATE_PAGE}, intptr_t{1}));
    // Removing the callback is not reported either: the count stays at four.
    VEXHAL_procs.setstate(STATE_CALLBACK, 0);
    VEXHAL_procs.setstate(STATE_FOGCOLOUR, 1);
    EXPECT_EQ(host_log.changes.size(), 4u);
}

TEST_F(Hwsoft, RenderStatesGoBackToDefaultsWhenTheDisplayStops) {
    VEXHAL_procs.setstate(STATE_ALPHA, 2);
    VEXHAL_procs.setstate(STATE_VERSION, 105);
    VEXHAL_procs.restore();
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_ALPHA), 0);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_VERSION), 105) << "host states stay";
    // The host record stays connected across restore, so init can run again without the host
    // states being set anew.
    EXPECT_NE(VEXHAL_procs.getstate(STATE_HOSTSERVICES), 0);
    EXPECT_EQ(VEXHAL_procs.init(), 1) << "restore returns the module to the loaded stage";
}

// ---- Textures ----

TEST_F(Hwsoft, TexturesOfEveryFormatAreMadeLoadedAndFreed) {
    // Room for the whole chain at four bytes a pixel: 64 x 64, 32 x 32 and 16 x 16 need 16384 +
    // 4096 + 1024 = 21504 bytes, and the buffer has 32768.
    std::vector<uint8_t> texels(64 * 64 * 4 * 2, 0x5A);
    std::vector<uint32_t> palette(256, 0xFF00FF00);
    for (int32_t format = TEXTURE_INDEX_4; format <= TEXTURE_TEX_565; ++format) {
        SCOPED_TRACE(TEXTURE_FORMATNAMES[format]);
        EXPECT_NE(VEXHAL_procs.about()->formatlist[format], 0);
        int32_t handle = VEXHAL_procs.talloc(64, 64, format, 4, 2);  // two levels below
        // Handles 0 to 16 mean no texture, as the last loop of this test shows, so a real one
        // starts above 16.
        ASSERT_GT(handle, 16);
        EXPECT_EQ(VEXHAL_procs.tupdate(handle, texels.data(), palette.data()), 1);
        // Null texels and a null palette are accepted for a live texture, but refused for handle 0
        // further down.
        EXPECT_EQ(VEXHAL_procs.tupdate(handle, nullptr, nullptr), 1);
        EXPECT_EQ(VEXHAL_procs.settexture(handle), 1);
        EXPECT_EQ(VEXHAL_procs.getstate(STATE_TEXTURE), handle);
        // The texture is still selected when it is freed; from then on its handle is refused by
        // free, update and select alike.
        EXPECT_EQ(VEXHAL_procs.tfree(handle), 1);
        EXPECT_EQ(VEXHAL_procs.tfree(handle), 0);
        EXPECT_EQ(VEXHAL_procs.tupdate(handle, texels.data(), nullptr), 0);
        EXPECT_EQ(VEXHAL_procs.settexture(handle), 0);
    }
    EXPECT_EQ(VEXHAL_procs.talloc(64, 64, TEXTURE_NA, 0, 0), 0);
    EXPECT_EQ(VEXHAL_procs.talloc(64, 64, 13, 0, 0), 0);
    EXPECT_EQ(VEXHAL_procs.talloc(0, 64, TEXTURE_RGB_565, 0, 0), 0);
    EXPECT_EQ(VEXHAL_procs.talloc(2048, 64, TEXTURE_RGB_565, 0, 0), 0);
    EXPECT_EQ(VEXHAL_procs.talloc(64, 64, TEXTURE_RGB_565, 0, 0x20000), 0) << "no third unit";
    EXPECT_EQ(VEXHAL_procs.tupdate(0, nullptr, palette.data()), 1) << "the shared palette";
    EXPECT_EQ(VEXHAL_procs.tupdate(0, nullptr, nullptr), 0);
    for (int32_t none = 0; none <= 16; ++none) EXPECT_EQ(VEXHAL_procs.settexture(none), 1);
}

TEST_F(Hwsoft, TextureMemoryHasABudgetThatFreesAndResetsGiveBack) {
    const int32_t budget = VEXHAL_procs.about()->textureramsize;
    const int32_t each = 1024 * 1024 * 4;
    // The budget must be a whole number of 4194304-byte textures. Otherwise the loop would leave a
    // rest in which the 1 x 1 texture below could still fit.
    ASSERT_EQ(budget % each, 0);
    std::vector<int32_t> handles;
    for (int32_t i = 0; i < budget / each; ++i) {
        handles.push_back(VEXHAL_procs.talloc(1024, 1024, TEXTURE_ARGB_8888, 0, 0));
        ASSERT_GT(handles.back(), 16);
    }
    EXPECT_EQ(VEXHAL_procs.talloc(1, 1, TEXTURE_ARGB_8888, 0, 0), 0) << "memory is full";
    ASSERT_EQ(VEXHAL_procs.tfree(handles[1]), 1);
    int32_t again = VEXHAL_procs.talloc(1024, 1024, TEXTURE_ARGB_8888, 0, 0);
    // Numbers keep rising after a free and even after treset, so a stale handle cannot come to
    // mean a newer texture.
    EXPECT_GT(again, handles.back()) << "handles never come back";
    EXPECT_EQ(VEXHAL_procs.settexture(handles[0]), 1);
    // A reset drops all textures at once and also clears the selection, which was handles[0].
    EXPECT_EQ(VEXHAL_procs.treset(), 1);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_TEXTURE), 0);
    EXPECT_EQ(VEXHAL_procs.settexture(handles[0]), 0);
    EXPECT_GT(VEXHAL_procs.talloc(1024, 1024, TEXTURE_ARGB_8888, 0, 0), again);
}

// ---- Pages ----

TEST_F(Hwsoft, ClearKeepsToTheClipRectangleOfTheSelectedPage) {
    VEXHAL_procs.setstate(STATE_BACKGROUNDCOLOUR, 0xFF00FF00);
    VEXHAL_procs.clearwindow();
    VEXHAL_procs.clip(10, 20, 30, 40);
    VEXHAL_procs.setstate(STATE_BACKGROUNDCOLOUR, 0xFFFF0000);
    VEXHAL_procs.clearwindow();
    // The right and bottom edges of the clip are exclusive: 10, 20, 30, 40 covers columns 10 to 29
    // and rows 20 to 39. The pixels tested lie on both sides of these edges.
    EXPECT_EQ(pixel(10, 20), 0xF800);
    EXPECT_EQ(pixel(29, 39), 0xF800);
    EXPECT_EQ(pixel(30, 39), 0x07E0);
    EXPECT_EQ(pixel(29, 40), 0x07E0);
    EXPECT_EQ(pixel(9, 20), 0x07E0);
}

TEST_F(Hwsoft, PageFlipShowsTheBackPageAndCounts) {
    VEXHAL_procs.window(1);
    VEXHAL_procs.setstate(STATE_BACKGROUNDCOLOUR, 0xFF00FF00);
    VEXHAL_procs.clearwindow();
    VEXHAL_procs.window(2);
    VEXHAL_procs.setstate(STATE_BACKGROUNDCOLOUR, 0xFFFF0000);
    VEXHAL_procs.clearwindow();
    EXPECT_EQ(VEXHAL_procs.pageflip(), 1);
    // No page is selected again after the flip: number 2 stays selected but now stands for the
    // other buffer.
    EXPECT_EQ(pixel(5, 5), 0x07E0) << "the old visible page is the back page now";
    VEXHAL_procs.window(1);
    EXPECT_EQ(pixel(5, 5), 0xF800);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_PAGE), 1);
    // Page 0 is accepted and leaves the selection alone; page 3 is refused because the mode was
    // set with two pages.
    EXPECT_EQ(VEXHAL_procs.window(0), 1);
    EXPECT_EQ(VEXHAL_procs.getstate(STATE_PAGE), 1);
    EXPECT_EQ(VEXHAL_procs.window(3), 0);
    // The result is a running count of flips, not a success flag.
    EXPECT_EQ(VEXHAL_procs.pageflip(), 2);
    EXPECT_EQ(VEXHAL_procs.sync(0), 0);
    EXPECT_EQ(VEXHAL_procs.sync(5), 0);
}

TEST_F(Hwsoft, LockedPagesHoldTheDisplayLockAndUseTheHostsAllocator) {
    // Static, so that the lambdas can reach the counters without a capture; a lambda with a
    // capture would not convert to a plain function pointer. Being static they outlive a run,
    // hence the reset.
    static int allocs, frees;
    allocs = frees = 0;
    VEXHAL_ALLOCHOOK alloc = [](size_t size) {
        ++allocs;
        return std::malloc(size);
    };
    VEXHAL_FREEHOOK release = [](void* p) {
        ++frees;
        std::free(p);
    };
    VEXHAL_procs.setstate(STATE_ALLOCHOOK, reinterpret_cast<intptr_t>(alloc));
    VEXHAL_procs.setstate(STATE_FREEHOOK, reinterpret_cast<intptr_t>(release));
    VEXHAL_LOCK* lock = VEXHAL_procs.lockwindow();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(allocs, 1);
    // The display lock stays held from lockwindow until unlockwindow, so each successful lock
    // needs its unlock.
    EXPECT_EQ(host_log.enters, 1);
    EXPECT_EQ(host_log.leaves, 0);
    // The buffer number counts from zero: page 2 gives 1, and page 1 gives 0 below.
    EXPECT_EQ(lock->buffer, 1);
    EXPECT_EQ(lock->kind, 3);
    EXPECT_EQ(lock->pitch, 1280);
    // Row 7, column 3, counted in 16-bit pixels: the pitch of 1280 bytes is 640 of them.
    static_cast<uint16_t*>(lock->pixels)[7 * 640 + 3] = 0x1234;
    EXPECT_EQ(VEXHAL_procs.unlockwindow(lock), 1);
    EXPECT_EQ(frees, 1);
    EXPECT_EQ(host_log.leaves, 1);
    EXPECT_EQ(pixel(3, 7), 0x1234);
    // A null lock is accepted without leaving the display lock; the two leaves counted next come
    // from the unlock and from pixel().
    EXPECT_EQ(VEXHAL_procs.unlockwindow(nullptr), 1);
    EXPECT_EQ(host_log.leaves, 2) << "the read took and left the lock once more";
    VEXHAL_procs.window(1);
    lock = VEXHAL_procs.lockwindow();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->buffer, 0);
    VEXHAL_procs.unlockwindow(lock);
    VEXHAL_procs.setstate(STATE_ALLOCHOOK, 0);
    VEXHAL_procs.setstate(STATE_FREEHOOK, 0);
}

TEST_F(Hwsoft, RectanglesRoundTripAsRgb565AndStayInsideThePage) {
    std::vector<uint16_t> in(8 * 3), out(8 * 3, 0);
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint16_t>(i * 2731u);
    // Fits the bottom right corner exactly: 632 + 8 = 640 and 477 + 3 = 480. The refused calls
    // below pass an edge by one pixel, have no width or have no buffer; a rectangle is refused
    // whole, not clipped.
    EXPECT_EQ(VEXHAL_procs.writerect(632, 477, 8, 3, in.data()), 1);
    EXPECT_EQ(VEXHAL_procs.readrect(632, 477, 8, 3, out.data()), 1);
    EXPECT_EQ(in, out);
    // One lock for the write and one for the read.
    EXPECT_EQ(host_log.enters, 2);
    EXPECT_EQ(host_log.leaves, 2);
    EXPECT_EQ(VEXHAL_procs.readrect(633, 477, 8, 3, out.data()), 0);
    EXPECT_EQ(VEXHAL_procs.readrect(-1, 0, 8, 3, out.data()), 0);
    EXPECT_EQ(VEXHAL_procs.writerect(0, 478, 8, 3, in.data()), 0);
    EXPECT_EQ(VEXHAL_procs.readrect(0, 0, 0, 3, out.data()), 0);
    EXPECT_EQ(VEXHAL_procs.readrect(0, 0, 8, 3, nullptr), 0);
}

TEST_F(Hwsoft, ThirtyTwoBitPagesReadBackAs565) {
    setmode(640, 480, 32, 0);
    VEXHAL_procs.setstate(STATE_BACKGROUNDCOLOUR, 0xFF123456);
    VEXHAL_procs.clearwindow();
    // The top byte is masked off, so the test does not depend on what the page keeps there.
    EXPECT_EQ(page32()[0] & 0xFFFFFF, 0x123456u);
    // Reading back loses the low bits: 0x12, 0x34 and 0x56 become 2, 13 and 10, packed as 0x11AA.
    EXPECT_EQ(pixel(0, 0), to565(0xFF123456));
    uint16_t white = 0xFFFF;
    EXPECT_EQ(VEXHAL_procs.writerect(1, 0, 1, 1, &white), 1);
    // White must widen to full 0xFF in each channel; merely shifting the 565 fields up would give
    // 0xF8FCF8.
    EXPECT_EQ(page32()[1] & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
