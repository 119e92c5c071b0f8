// The face editor driven through injected mouse input: the picture list, loading, the
// hotspots and the hand-over to the create-a-player screen.
#include "game/screens/faceedit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/feelem.h"
#include "game/frontend/felayout.h"
#include "game/league/league.h"
#include "game/league/player.h"
#include "game/screens/create.h"
#include "game/screens/createfld.h"
#include "game/screens/createrec.h"
#include "game/screens/createscr.h"
#include "game/shell/lang.h"
#include "imvex/imvex.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/createlayout.h"
#include "tests/support/facelayout.h"
#include "tests/support/imvexfiles.h"
#include "tolm/cmn/mem.h"
#include "tests/support/screendriver.h"

namespace {

// Shared ground for the editor tests. A test writes its pictures, queues clicks, drags and checks
// on the driver, and only then calls run(), which plays the steps in order inside FACEEDIT_Screen.
// Checks on what the editor leaves behind come after run().
class FaceEditor : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        if (HasFatalFailure()) return;
        // The front end data is dropped first and loaded again below, so that the load reads the
        // archives written here.
        FE_FreeFrontEndData();
        auto layouts = menulayout::layouts();
        // All layouts go into one zlayout.big. The create screen's are needed too, because one
        // test goes from that screen to the editor and back.
        for (auto& entry : facelayout::layouts()) layouts.push_back(entry);
        for (auto& entry : createlayout::layouts()) layouts.push_back(entry);
        ASSERT_TRUE(dir_.write("inst/Data/zlayout.big", layoutwriter::zlayout(layouts)));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zface.big", facelayout::face_archive()));
        ASSERT_TRUE(dir_.write("inst/Data/blend.shp", facelayout::blend_mask()));
        FE_LoadFrontEndData();
        std::vector<std::string> texts(LANG_FRONTEND_TEXTS);
        createlayout::add_texts(texts);
        for (int32_t id = 0; id < LANG_FRONTEND_TEXTS; ++id)
            if (!texts[id].empty())
                std::snprintf(LANG_FrontEndTexts[id], sizeof LANG_FrontEndTexts[id], "%s", texts[id].c_str());
        SCREEN_runner.currentScreen = SCREEN_FACEEDIT;
        *CREATE_GetHandBack() = {0, 1, 1, -1, 0};
        // run() expects the driver to be done, so the steps of one test have to fit into this many
        // frames.
        driver.setFrameLimit(600);
    }
    // The held face and the create screen's fields are global and outlast a run, so they are reset
    // here. Otherwise the next test could start with this one's face.
    void TearDown() override {
        CREATE_FreeFaces();
        CREATE_SetDefaults();
        LeagueScreens::TearDown();
    }
    static FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
    // A name that is not in the layout also counts as not visible, so a check for false does not
    // prove that the element exists. Only the element's own flag is read, not those of its
    // parents.
    static bool visible(const char* name) {
        const FeElement* e = named(name);
        return e != nullptr && (e->flags & FEFLAG_VISIBLE) != 0;
    }
    // Gives an empty string for a missing element or a null text as well as for an empty one.
    static std::string shown(const char* name) {
        const FeElement* e = named(name);
        return e != nullptr && e->text != nullptr ? e->text : "";
    }
    // Call it before run(), since the editor lists the folder while it runs. A failed assertion
    // here leaves only this helper; the calling test goes on.
    void picture(const std::string& name, const layoutwriter::Bytes& bytes) {
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(dir_.write("inst/Data/" + name, bytes));
    }
    // Holds for every way out of the editor, by FORWARD or by cancelling: the create screen comes
    // next, fromEntry is 0 and the arena is empty. A held face may still exist at this point, so
    // it does not count as arena use.
    void run() {
        driver.run(FACEEDIT_Screen);
        EXPECT_TRUE(driver.done());
        EXPECT_EQ(driver.nextScreen(), SCREEN_CREATE);
        EXPECT_EQ(CREATE_GetHandBack()->fromEntry, 0);
        EXPECT_EQ(CREATE_ArenaUsed(), 0);
    }
    // Where hotspot v starts on a fitted picture of width x height, on the screen.
    static void start(int32_t width, int32_t height, int v, int* x, int* y) {
        // The view's edges are 16.16 fixed point, hence the shifts down to whole pixels. A freshly
        // fitted view starts at 0, so its end is also its size. The points are in picture pixels;
        // FACEFIT_ToView takes them into the view (0 for x, 1 for y) and the view's origin is
        // added. Use it for hotspots only, as FACEFIT_Derive is not run on these points.
        FaceView view{};
        FacePoint points[FACE_VERTICES];
        FACEFIT_FitView(&view, width, height, facelayout::kViewW, facelayout::kViewH);
        FACEFIT_StartPositions(points, view.x1 >> 16, view.y1 >> 16);
        *x = FACEFIT_ToView(&view, 0, points[v].x) + facelayout::kViewX;
        *y = FACEFIT_ToView(&view, 1, points[v].y) + facelayout::kViewY;
    }
    screendriver::Driver driver;
};

TEST_F(FaceEditor, AnEmptyFolderListsNothingAndCancelReturnsWithoutAFace) {
    driver.then([] {
        EXPECT_TRUE(visible("OVLOADSAVE"));
        for (int k = 0; k < 12; ++k) EXPECT_EQ(shown(("FACE" + std::to_string(k)).c_str()), "");
    });
    driver.click("FACE0");  // no entry: nothing happens
    driver.then([] { EXPECT_TRUE(visible("OVLOADSAVE")); });
    driver.click("LOADCANCEL");
    run();
    EXPECT_EQ(CREATE_HeldFace(), nullptr);
    EXPECT_EQ(FACEEDIT_State()->picture, nullptr);
}

// The 18 characters of the first name are shown as 11 and three dots, while the 13 of
// "shortname.tga" fit whole. The broken file is listed all the same and fails only when it is
// chosen; notes.txt matches no pattern and leaves FACE3 empty.
TEST_F(FaceEditor, LongNamesAreCutAndADamagedFileShowsTheErrorAndTheChoiceGoesOn) {
    picture("abcdefghijklmn.bmp", facelayout::picture(IMVEX_BMP, 8, 8, 0xFF102030));
    ASSERT_TRUE(dir_.write("inst/Data/broken.bmp", std::vector<uint8_t>{'B', 'M', 1, 2, 3}));
    picture("shortname.tga", facelayout::picture(IMVEX_TGA, 8, 8, 0xFF102030));
    ASSERT_TRUE(dir_.write("inst/Data/notes.txt", std::vector<uint8_t>{1}));
    driver.then([] {
        // Patterns in order (".bmp" before ".tga"), names within a pattern sorted.
        EXPECT_EQ(shown("FACE0"), "abcdefghijk...");
        EXPECT_EQ(shown("FACE1"), "broken.bmp");
        EXPECT_EQ(shown("FACE2"), "shortname.tga");
        EXPECT_EQ(shown("FACE3"), "");
    });
    driver.click("FACE1");
    driver.then([] {
        EXPECT_TRUE(visible("OVERR"));
        EXPECT_EQ(shown("OVERRTX"), "English major broken.bmp");
    });
    driver.click("OVERROK");
    driver.then([] { EXPECT_TRUE(visible("OVLOADSAVE")); });
    driver.click("FACE2");
    driver.then([] {
        EXPECT_FALSE(visible("OVLOADSAVE"));
        EXPECT_TRUE(visible("TEXRECT"));
        ASSERT_NE(FACEEDIT_State()->picture, nullptr);
        EXPECT_EQ(FACEEDIT_State()->picture->width, 8);
    });
    driver.click("FORWARD");
    run();
    EXPECT_TRUE(driver.heard(1014));
}

TEST_F(FaceEditor, RightDragMovesAGroupAndTheOutlineMovesEveryHotspot) {
    picture("face.bmp", facelayout::picture(IMVEX_BMP, 300, 400, 0xFF808080));
    // The range is half open: {3, 17, 16, 21} moves 16 to 20, and {1, 9, 9, 10} moves 9 alone.
    struct Case {
        int button, vertex, first, last;  // the hotspots that move
    };
    // Right on a nose hotspot: the nose's five; right on the outline: all 34; left: one.
    const Case cases[] = {{3, 17, 16, 21}, {3, 2, 0, 34}, {1, 9, 9, 10}};
    // The picture is loaded once for all three drags, so their movements add up.
    driver.click("FACE0");
    // The queued steps hold a reference to this, so it has to live outside the loop, until run()
    // has played them.
    std::vector<FacePoint> before;
    for (const Case& c : cases) {
        // The copy is made when the step is played, just before its drag, so each case measures
        // its own movement only.
        driver.then(
            [&before] { before.assign(FACEEDIT_State()->points, FACEEDIT_State()->points + FACE_HOTSPOTS); });
        // These are worked out while the steps are being queued, before any drag has happened, so
        // the effect of the earlier drags has to be added by hand.
        int x = 0, y = 0;
        start(300, 400, c.vertex, &x, &y);
        // Earlier drags moved the hotspot: from the first drag on, follow it.
        if (&c != &cases[0]) {
            // The nose drag moved 16..20 by (6, 3) view pixels; the outline drag everything
            // by (6, 3) more.
            x += 6 * (&c - &cases[0]);
            y += 3 * (&c - &cases[0]);
            // Takes the nose drag back out for hotspots it did not move. Hotspot 2 in the second
            // case gets +6 - 6 = 0 in x; hotspot 9 in the third gets +12 - 6 = +6, from the
            // outline drag alone.
            if (c.vertex < 16 || c.vertex > 20) {
                x -= 6;
                y -= 3;
            }
        }
        driver.drag(c.button, x, y, x + 6, y + 3);
        driver.then([&before, c] {
            const FaceEditState* s = FACEEDIT_State();
            // The drag is in view pixels but the points are in picture pixels, so the distance is
            // divided by the scale. At a scale of 2/3, for example, 6 view pixels would be 9
            // picture pixels.
            const float k = s->view.scale;
            for (int v = 0; v < FACE_HOTSPOTS; ++v) {
                const bool moves = v >= c.first && v < c.last;
                EXPECT_NEAR(s->points[v].x - before[v].x, moves ? 6.0f / k : 0.0f, 1e-3f)
                    << c.vertex << " " << v;
                EXPECT_NEAR(s->points[v].y - before[v].y, moves ? 3.0f / k : 0.0f, 1e-3f)
                    << c.vertex << " " << v;
            }
            EXPECT_EQ(s->faceChanged, 1);
        });
    }
    driver.click("FORWARD");
    run();
    // The grey picture reached the face wherever the mesh did; the rim (weight 0) is the
    // skin (black without a model), every pixel set.
    ASSERT_NE(CREATE_HeldFace(), nullptr);
    const auto* face = reinterpret_cast<const uint16_t*>(CREATE_HeldFace() + 16);
    // Each channel keeps its top five bits: 0x80 >> 3 = 16, so the grey is 0x8000 | 16 << 10 | 16
    // << 5 | 16 = 0xC210, where 0x8000 marks the pixel as set.
    EXPECT_EQ(face[40 * FACE_WIDTH + 32], 0xC210);
    EXPECT_EQ(face[0], 0x8000);
    EXPECT_EQ(face[FACE_PIXELS - 1], 0x8000);
}

// The tones run from 0 to 5: one step down from 0 gives 5, and one step up from there gives 0
// again.
TEST_F(FaceEditor, SkinStepsWrapAndForwardHandsTheFaceToTheCreateScreen) {
    picture("face.tga", facelayout::picture(IMVEX_TGA, 64, 64, 0xFFF8F8F8));
    driver.click("FACE0");
    driver.then([] { EXPECT_EQ(shown("SKINTEXT"), "Skin 0"); });
    driver.click("SKINDOWN");
    driver.then([] {
        EXPECT_EQ(shown("SKINTEXT"), "Skin 5");
        // The hand-back record follows each step at once, not only when FORWARD is clicked.
        EXPECT_EQ(CREATE_GetHandBack()->skinResult, 5);
    });
    driver.click("SKINUP");
    driver.then([] { EXPECT_EQ(shown("SKINTEXT"), "Skin 0"); });
    // With the instructions shown the skin buttons are hidden and do nothing.
    driver.click("INSTMODELBUT");
    driver.then([] {
        EXPECT_TRUE(visible("INSTGROUP"));
        EXPECT_FALSE(visible("SKINGROUP"));
        EXPECT_EQ(shown("INSTMODELBUT"), "Model");
        EXPECT_EQ(shown("INSTTX0"), "Drag the hotspots -- the squares on");
    });
    driver.click("FORWARD");
    run();
    ASSERT_NE(CREATE_HeldFace(), nullptr);
    EXPECT_EQ(CREATE_GetHandBack()->skinResult, 0);
    // Never fitted: an all-zero face, stored as a whole face file.
    const uint8_t* face = CREATE_HeldFace();
    // The loop starts after the 16 header bytes and runs to the end of the block, so the bytes
    // behind the pixels are covered as well.
    bool zero = true;
    for (int i = 16; i < CREATE_FACEBYTES; ++i) zero = zero && face[i] == 0;
    EXPECT_TRUE(zero);
    ASSERT_EQ(CREATE_WriteFace(825), 1);
    EXPECT_EQ(dir_.read("inst/Data/face825.shp").size(), size_t{CREATE_FACEBYTES});
}

// Each picture is one pixel too long on one side and only 1 on the other, so width and height are
// each tested alone.
TEST_F(FaceEditor, APictureOverTheSizeLimitShowsTheErrorAndTheChoiceGoesOn) {
    picture("tall.bmp", facelayout::picture(IMVEX_BMP, 1, FACEEDIT_MAXSIDE + 1, 0xFF102030));
    picture("wide.tga", facelayout::picture(IMVEX_TGA, FACEEDIT_MAXSIDE + 1, 1, 0xFF102030));
    for (const char* name : {"tall.bmp", "wide.tga"}) {
        // Compared as a std::string, because == on two char pointers would compare addresses. The
        // .bmp pattern is listed first, which puts tall.bmp in FACE0.
        driver.click(name == std::string("tall.bmp") ? "FACE0" : "FACE1");
        driver.then([name] {
            EXPECT_TRUE(visible("OVERR")) << name;
            EXPECT_EQ(shown("OVERRTX"), std::string("English major ") + name);
            EXPECT_EQ(FACEEDIT_State()->picture, nullptr);
        });
        driver.click("OVERROK");
        driver.then([] {
            EXPECT_FALSE(visible("OVERR"));
            EXPECT_TRUE(visible("OVLOADSAVE"));
        });
    }
    driver.click("LOADCANCEL");
    run();
    EXPECT_EQ(CREATE_HeldFace(), nullptr);
}

// From the create screen to the editor and back: the face fitted there and the tone chosen
// there are what the create screen stores with the new player when he is saved.
TEST_F(FaceEditor, TheCreateScreenStoresTheFittedFaceWithThePlayer) {
    picture("face.bmp", facelayout::picture(IMVEX_BMP, 300, 400, 0xFF808080));
    *CREATE_GetHandBack() = {0, 0, 0, -1, 0};
    *CREATE_EditRequest() = {};
    SCREEN_runner.lastScreen = SCREEN_MAINMENU;
    SCREEN_runner.flow = FLOW_EXHIBITION;
    CREATE_SetDefaults();

    // Each visit to a screen gets its own run: this driver for naming the player, the fixture's
    // for the editor and a third for saving.
    screendriver::Driver naming;
    naming.setFrameLimit(1500);
    naming.type("facey");
    naming.key(SDL_SCANCODE_RETURN);
    naming.click("IMPORTFACE");
    // Called before the first visit only. The return visit goes straight into CREATE_Screen and
    // must still find the name typed here.
    CREATE_EditEntry();
    naming.run(CREATE_Screen);
    ASSERT_TRUE(naming.done());
    ASSERT_EQ(naming.nextScreen(), SCREEN_FACEEDIT);

    int x = 0, y = 0;
    start(300, 400, 17, &x, &y);
    driver.click("FACE0");
    // A drag is needed to get a fitted face; without one the editor hands over a face of zeros.
    driver.drag(1, x, y, x + 2, y + 1);
    driver.click("SKINDOWN");
    driver.click("FORWARD");
    run();
    ASSERT_NE(CREATE_HeldFace(), nullptr);
    const int32_t skin = CREATE_GetHandBack()->skinResult;
    ASSERT_GE(skin, 0);
    // The tone has to differ from the create screen's own, or the check of the stored record below
    // could not tell which of the two was saved.
    EXPECT_NE(skin, CREATE_Fields[CF_SKIN].value) << "a tone of the editor's own";

    screendriver::Driver saving;
    saving.setFrameLimit(1500);
    std::vector<uint8_t> held;
    saving.then([&held] {
        ASSERT_NE(CREATE_HeldFace(), nullptr);
        // Copied before SAVEPLAYER is clicked, so that the file can be compared with the face as
        // the editor handed it over.
        held.assign(CREATE_HeldFace(), CREATE_HeldFace() + CREATE_FACEBYTES);
    });
    saving.click("SAVEPLAYER");
    saving.then([] { EXPECT_TRUE(visible("SAVECONFIRM")); });
    saving.click("YESBUTT4");
    saving.click("FORWARD");
    saving.click("NOSIGN");
    saving.run(CREATE_Screen);
    EXPECT_TRUE(saving.done());
    EXPECT_EQ(saving.nextScreen(), SCREEN_MAINMENU);

    ASSERT_EQ(CREATE_CountPlayers(), 1);
    EXPECT_STREQ(PLAYER_GetCreatedName(0), "facey");
    const int32_t id = LEAGUE_GetBlock()->createdIds[0];
    EXPECT_EQ(PLAYER_GetRecordField(&LEAGUE_GetBlock()->createdRecords[0], 12), 1) << "the face flag";
    EXPECT_EQ(PLAYER_GetRecordField(&LEAGUE_GetBlock()->createdRecords[0], 11), skin) << "the skin tone";
    char file[32];
    // The file is named after the player's id, padded to three digits: id 7 would give
    // face007.shp.
    std::snprintf(file, sizeof file, "inst/Data/face%03d.shp", static_cast<int>(id));
    const std::vector<uint8_t> bytes = dir_.read(file);
    // This must hold before the header and the pixels are read from the bytes below.
    ASSERT_EQ(bytes.size(), size_t{CREATE_FACEBYTES});
    EXPECT_EQ(bytes, held);
    EXPECT_TRUE(CREATE_IsFaceBlock(bytes.data(), bytes.size()));
    // Every pixel of a fitted face is set; the four bytes after the pixels are zero.
    SHAPE header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    EXPECT_EQ(header.width, FACE_WIDTH);
    EXPECT_EQ(header.height, FACE_HEIGHT);
    int unset = 0;
    for (int i = 0; i < FACE_PIXELS; ++i) {
        const size_t at = sizeof(SHAPE) + 2 * static_cast<size_t>(i);
        // The pixels are 16 bits with the low byte first, so the set bit 0x8000 is bit 0x80 of the
        // second byte.
        unset += (bytes[at + 1] & 0x80) == 0 ? 1 : 0;
    }
    EXPECT_EQ(unset, 0);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), std::vector<uint8_t>(4, 0));
}

// Loading a picture is enough to make CANCEL ask, even with no hotspot moved. NOBUTT returns to
// the picture with the face still held; YESBUTT leaves and drops it.
TEST_F(FaceEditor, CancelAsksBeforeDiscardingTheFace) {
    picture("face.bmp", facelayout::picture(IMVEX_BMP, 64, 64, 0xFF808080));
    driver.click("FACE0");
    driver.click("CANCEL");
    driver.then([] {
        EXPECT_TRUE(visible("OVFACENOTSAVED"));
        EXPECT_EQ(shown("WARNTX"), "Do you want to discard your changes?");
        EXPECT_FALSE(visible("TEXRECT"));
    });
    driver.click("NOBUTT");
    driver.then([] {
        EXPECT_TRUE(visible("TEXRECT"));
        EXPECT_NE(CREATE_HeldFace(), nullptr);
    });
    driver.click("CANCEL");
    driver.click("YESBUTT");
    run();
    EXPECT_EQ(CREATE_HeldFace(), nullptr);
    EXPECT_TRUE(driver.heard(1008));
    EXPECT_TRUE(driver.heard(1007));
}

// Works without the fixture, as FACEEDIT_LoadPicture needs only a path. A side of 4096 still
// loads, and 4097 is refused in width and in height.
TEST(FaceEditorPicture, PicturesConvertThroughThePaletteOrAsArgbAndHugeOnesAreRefused) {
    struct Case {
        int format;
        bool palette;
        int width, height;
        uint32_t argb;
        bool loads;
    };
    const Case cases[] = {
        {IMVEX_BMP, false, 5, 3, 0xFF80C0F8, true},     {IMVEX_TGA, false, 5, 3, 0xFF80C0F8, true},
        {IMVEX_BMP, true, 5, 3, 0xFF80C0F8, true},      {IMVEX_TGA, true, 4, 4, 0xFF08F800, true},
        {IMVEX_TGA, false, 4096, 1, 0xFF000000, true},  {IMVEX_TGA, false, 4097, 1, 0xFF000000, false},
        {IMVEX_BMP, false, 1, 4097, 0xFF000000, false},
    };
    for (const Case& c : cases) {
        const auto bytes = c.palette ? facelayout::palette_picture(c.format, c.width, c.height, c.argb)
                                     : facelayout::picture(c.format, c.width, c.height, c.argb);
        ASSERT_FALSE(bytes.empty());
        const std::string path = imvexfiles::temp_file(bytes, c.format == IMVEX_BMP ? ".bmp" : ".tga");
        SHAPE* shape = FACEEDIT_LoadPicture(path.c_str());
        // The file can go before the result is examined, as the shape has its own pixels in
        // memory.
        std::remove(path.c_str());
        ASSERT_EQ(shape != nullptr, c.loads) << c.width;
        if (shape == nullptr) continue;
        EXPECT_EQ(shape->width, c.width);
        EXPECT_EQ(shape->height, c.height);
        const uint16_t want = FACEEDIT_Convert(0xFF, c.argb >> 16 & 0xFF, c.argb >> 8 & 0xFF, c.argb & 0xFF);
        const auto* pixels = reinterpret_cast<const uint16_t*>(shape + 1);
        // The top bit is masked off, so only the colour is compared. For 0xFF80C0F8 the channels
        // become 16, 24 and 31, which gives 0x431F.
        EXPECT_EQ(pixels[0] & 0x7FFF, want & 0x7FFF);
        EXPECT_EQ(pixels[c.width * c.height - 1] & 0x7FFF, want & 0x7FFF);
        // The caller owns the loaded shape and must free it.
        MEM_free(shape);
    }
    // Alpha 0 leaves the top bit clear: 255 >> 3 = 31 in red and 8 >> 3 = 1 in blue give 0x7C01.
    // In the next check an alpha of 1 is already enough to set the bit.
    EXPECT_EQ(FACEEDIT_Convert(0, 255, 0, 8), 0x7C01);
    EXPECT_EQ(FACEEDIT_Convert(1, 0, 255, 0), 0x83E0);
}

}  // namespace
