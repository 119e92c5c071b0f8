#include "game/frontend/fescreen.h"

#include "tests/game/frontend/screen_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/frontend/fedraw.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/feslots.h"
#include "game/frontend/fewidget.h"
#include "game/shell/datadirs.h"
#include "game/shell/lang.h"
#include "game/shell/vmode.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/bigwriter.h"
#include "tolm/patch2/pc/nfile.h"
#include "tests/support/layoutwriter.h"
#include "tests/tolm/pc/recdisplay.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"
#include "tolm/pc/mouse.h"
#include "tolm/pc/startup.h"
#include "tolm/pc/textpc.h"
#include "tolm/pc/zone.h"
#include "tolm/pc/ddraw.h"
#include "tolm/pc/set3d.h"
#include <functional>
#include "platform/input/inject.h"
#include "tests/support/waituntil.h"

using namespace screenfixture;

namespace {

TEST_F(Screen, LayoutAndArchiveNamesTakeTheirExtensions) {
    const std::pair<const char*, const char*> layouts[] = {
        {"picktm.fel", "picktm.qfe"}, {"roster", "roster.qfe"}, {"a.b.fel", "a.b.qfe"}};
    const std::pair<const char*, const char*> archives[] = {
        {"zpicktm", "zpicktm.big"}, {"zpicktm.big", "zpicktm.big"}, {"zZHT.xyz", "zZHT.big"}};
    char out[32];
    for (const auto& [in, expected] : layouts) {
        SCREEN_LayoutEntryName(out, sizeof out, in);
        EXPECT_STREQ(out, expected);
    }
    for (const auto& [in, expected] : archives) {
        SCREEN_ArchiveFileName(out, sizeof out, in);
        EXPECT_STREQ(out, expected);
    }
    char small[6];
    SCREEN_LayoutEntryName(small, sizeof small, "picktm.fel");
    EXPECT_STREQ(small, "pickt");
}

TEST_F(Screen, BothArchiveSpellingsLoadTheScreensArchive) {
    for (const char* archive : {"zpicktm", "zpicktm.big"}) {
        SCOPED_TRACE(archive);
        load(archive);
        EXPECT_NE(FELAYOUT_Root(), nullptr);
        ASSERT_NE(SCREEN_Archive(), nullptr);
        EXPECT_NE(FE_FindShapeFile("x", ".fsh"), nullptr);
        SCREEN_Unload();
        EXPECT_EQ(SCREEN_Archive(), nullptr);
    }
}

TEST_F(Screen, UnloadingReleasesThePictureArchiveAScreenMapped) {
    // The photo loader maps the picture archive while a screen runs; it is the screen's to let go.
    ASSERT_TRUE(big_write(dir_.file("pics.big"), {big_entry("a.fsh", "1")}));
    load();
    ASSERT_NE(FILE_maparchive(dir_.file("pics.big").c_str()), nullptr);
    ASSERT_NE(FILE_mappedarchive(), nullptr);
    SCREEN_Unload();
    EXPECT_EQ(FILE_mappedarchive(), nullptr);
}

TEST_F(Screen, TheLayoutHookSeesTheBoundLayoutAndItsRelease) {
    // What the hook found at each call: the panel by name from the root, and the panel's slot.
    static std::vector<std::pair<FeElement*, FeElement*>> seen;
    seen.clear();
    SCREEN_SetLayoutHook(
        [] { seen.emplace_back(FELAYOUT_FindByName(FELAYOUT_Root(), "PANEL"), FE_GetElement(kPanel)); });
    load();
    SCREEN_Unload();
    SCREEN_SetLayoutHook(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].first, nullptr);
    EXPECT_EQ(seen[0].second, seen[0].first);  // the table is bound before the hook runs
    EXPECT_EQ(seen[1].first, nullptr);
    EXPECT_EQ(seen[1].second, nullptr);
}

TEST_F(Screen, NamesBindWithinTheOverlayDeclaredBeforeThem) {
    load();
    ASSERT_NE(element(kOverlay), nullptr);
    ASSERT_NE(element(kYes), nullptr);
    EXPECT_EQ(element(kYes)->x, 340);  // not the other overlay's button at 0, 0
    EXPECT_EQ(element(kNo)->x, 220);
    EXPECT_EQ(element(kOk)->x, 200);
    EXPECT_EQ(element(4), nullptr);  // not in the layout
    EXPECT_EQ(FE_GetElement(-1), nullptr);
    EXPECT_EQ(FE_GetElement(99), nullptr);
}

TEST_F(Screen, AFrameShowsTheLayoutAndTheNextRepaintsOnlyWhatChanged) {
    start();
    // What a frame redraws reaches the display with the next frame's copy, and each of the
    // two pages gets the areas of the frames it is drawn in.
    FE_InvalidateAll();
    SCREEN_Frame();
    SCREEN_Frame();
    const uint16_t blue = 0x001F, red = 0xF800, green = 0x07E0;
    EXPECT_EQ(shown(10, 10), blue);
    EXPECT_EQ(shown(120, 120), red);
    EXPECT_EQ(shown(510, 130), green);   // the track below the thumb
    EXPECT_EQ(shown(510, 121), 0xFFE0);  // the thumb at the top

    // A pixel written behind the manager's back stays off the display; the dirty panel
    // goes on it.
    WINDOW_set(SCREEN_Offscreen());
    GRAPH_fillrect(600, 400, 4, 4, 0xFFFF);
    element(kPanel)->colour = 0xFF00FF00;
    element(kPanel)->flags |= FEFLAG_DIRTY;
    SCREEN_Frame();
    SCREEN_Frame();
    EXPECT_EQ(shown(120, 120), green);
    EXPECT_EQ(shown(601, 401), blue);
    EXPECT_EQ(shown(10, 10), blue);
}

TEST_F(Screen, ARestoredDisplayIsRepaintedWhole) {
    start();
    FE_InvalidateAll();
    SCREEN_Frame();
    SCREEN_Frame();
    // Both pages lose their pixels, as surfaces do when the display is taken away.
    const std::vector<uint16_t> garbage(640 * 480, 0x1234);
    auto spoil = [&] {
        for (int32_t page : {1, 2}) {
            VEXHAL_procs.window(page);
            VEXHAL_procs.writerect(0, 0, 640, 480, garbage.data());
        }
        VEXHAL_procs.window(2);
    };
    const uint16_t blue = 0x001F, red = 0xF800;

    // Until the runtime reports a restored display, nothing is repainted.
    spoil();
    SCREEN_Frame();
    SCREEN_Frame();
    EXPECT_EQ(shown(10, 10), 0x1234);

    // The module's notice of a restored surface brings the whole screen back.
    VEXHAL_host.event(VEXHAL_EVENTLOST, 0);
    SCREEN_Frame();
    SCREEN_Frame();
    EXPECT_EQ(shown(10, 10), blue);
    EXPECT_EQ(shown(120, 120), red);
    EXPECT_EQ(shown(630, 470), blue);
    // Seen once, the same count repaints nothing more.
    spoil();
    SCREEN_Frame();
    SCREEN_Frame();
    EXPECT_EQ(shown(10, 10), 0x1234);
}

// The overlay runs on the frame hook: each frame the hook injects the next step.
struct Script {
    Screen* test;
    std::vector<std::function<void()>> steps;
    size_t at = 0;
    int32_t endAt = -1;  // the frame whose hook ends the overlay
    int32_t frames = 0;
};

int32_t run_script(void* argument, uint32_t) {
    auto* s = static_cast<Script*>(argument);
    const int32_t frame = s->frames++;
    if (frame == s->endAt) return 1;
    if (s->at < s->steps.size()) s->steps[s->at++]();
    return s->frames > 200 ? 1 : 0;
}

TEST_F(Screen, OverlaysAnswerTheButtonPressedOrTheHook) {
    start();
    auto click = [this](int x, int y) {
        return std::vector<std::function<void()>>{
            [this, x, y] {
                input_mouse_move(win(), x, y);
                input_mouse_button(win(), 1, true, x, y);
                settle();
            },
            [this, x, y] {
                input_mouse_button(win(), 1, false, x, y);
                settle();
            },
        };
    };
    Script yes{this, click(350, 270)};
    FE_SetOverlayFrameHook(run_script, &yes);
    EXPECT_EQ(SCREEN_RunOverlay(kOverlay, kYes, kNo, -1), 1);
    EXPECT_EQ(element(kOverlay)->flags & FEFLAG_VISIBLE, 0u);
    EXPECT_EQ(SCREEN_GetQuitQuestion(), 1);
    EXPECT_EQ(FE_GetInputLayer(), FELAYOUT_Root());

    Script no{this, click(230, 270)};
    FE_SetOverlayFrameHook(run_script, &no);
    EXPECT_EQ(SCREEN_RunOverlay(kOverlay, kYes, kNo, -1), 2);

    Script ended{this, {}};
    ended.endAt = 3;
    FE_SetOverlayFrameHook(run_script, &ended);
    EXPECT_EQ(SCREEN_RunOverlay(kOverlay, kYes, kNo, -1), -1);
    EXPECT_EQ(ended.frames, 4);

    EXPECT_EQ(SCREEN_RunOverlay(4, kYes, kNo, -1), 0);
    EXPECT_EQ(SCREEN_RunOverlayByName("NOSUCH", nullptr, nullptr, nullptr), 0);

    // The pointer's limits come back when the overlay ends.
    int32_t l, t, r, b;
    MOUSE_getlimits(&l, &t, &r, &b);
    EXPECT_EQ(r - l, 640);
    EXPECT_EQ(b - t, 480);
}

TEST_F(Screen, HelpSlotsTakeTheGivenOnes) {
    load();
    const struct {
        int32_t a, b, c;
        int32_t expected[3];
    } cases[] = {
        {-1, 5, 7, {5, -1, -1}},
        {4, -1, 7, {4, -1, -1}},
        {1, 2, 3, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCREEN_SetHelpElements(c.a, c.b, c.c);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(SCREEN_GetHelpSlot(i), c.expected[i]) << c.a << " " << c.b;
    }
    SCREEN_Unload();
    load();  // every load resets them
    EXPECT_EQ(SCREEN_GetHelpSlot(0), -1);
}

TEST(OrdinalText, NumbersTakeTheirSuffixTexts) {
    std::snprintf(LANG_FrontEndTexts[776], LANG_TEXTSIZE, "th");
    std::snprintf(LANG_FrontEndTexts[777], LANG_TEXTSIZE, "st");
    std::snprintf(LANG_FrontEndTexts[778], LANG_TEXTSIZE, "rd");
    std::snprintf(LANG_FrontEndTexts[779], LANG_TEXTSIZE, "nd");
    const std::pair<int32_t, const char*> cases[] = {
        {1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {0, "0th"},     {11, "11th"},
        {12, "12th"}, {13, "13th"}, {21, "21st"}, {22, "22nd"}, {103, "103rd"}, {-3, "-3"},
    };
    for (const auto& [n, expected] : cases) EXPECT_STREQ(FE_OrdinalText(n), expected) << n;
}

}  // namespace
