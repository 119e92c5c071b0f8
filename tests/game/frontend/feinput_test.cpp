#include "game/frontend/feinput.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/match/matchstate.h"
#include "tests/game/frontend/screen_fixture.h"
#include "tests/support/virtualtimer.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/mouse.h"

using namespace screenfixture;

namespace {

// The test screen on the runtime's virtual clock: one timer tick is 10 ms.
class Input : public Screen {
  protected:
    void SetUp() override {
        virtualtimer::install();
        TIMER_init(100);
        Screen::SetUp();
        start();
    }
    void TearDown() override {
        Screen::TearDown();
        TIMER_shutdown();
        virtualtimer::uninstall();
    }
    static void mouse(int32_t x, int32_t y, int32_t buttons) { MOUSE_event(x, y, buttons, 0); }
    static void tick() { virtualtimer::advance(10); }
    // One pass of a screen loop; answers whether the element was pressed in it.
    static bool pass(const FeElement* element, uint32_t* code = nullptr) {
        const uint32_t c = FE_ReadInput();
        if (code != nullptr) *code = c;
        const bool pressed = FEELEM_WasPressed(element) != 0;
        FE_Navigate(c);
        SCREEN_Frame();
        return pressed;
    }
};

TEST_F(Input, AClickIsRegisteredOnThePollAfterTheButtonWasSeenDown) {
    const FeElement* ok = element(kOk);
    // Down and up between two polls: no click.
    mouse(210, 210, 1);
    mouse(210, 210, 0);
    EXPECT_FALSE(pass(ok));
    EXPECT_FALSE(pass(ok));

    mouse(210, 210, 1);
    EXPECT_FALSE(pass(ok));  // seen down
    mouse(210, 210, 0);      // released before the next poll
    EXPECT_TRUE(pass(ok));   // exactly one click
    EXPECT_FALSE(pass(ok));
    EXPECT_FALSE(pass(ok));
    EXPECT_EQ(FE_focus.focus, ok);
}

TEST_F(Input, AHeldArrowClicksAgainAndAButtonOnce) {
    FeElement* bar = element(kBar);
    bar->value = 1;  // bars repeat a held button
    struct Case {
        const char* what;
        int32_t x, y;
        const FeElement* target;
    };
    const Case cases[] = {{"arrow", 510, 230, bar}, {"button", 210, 210, element(kOk)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mouse(c.x, c.y, 1);
        std::vector<int32_t> clicks;
        for (int32_t t = 0; t < 60; ++t) {
            if (pass(c.target)) clicks.push_back(t);
            tick();
        }
        mouse(c.x, c.y, 0);
        pass(c.target);
        if (c.target == bar) {
            ASSERT_GE(clicks.size(), 3u);
            for (size_t i = 1; i < clicks.size(); ++i) {
                EXPECT_GE(clicks[i] - clicks[i - 1], 15);
                EXPECT_LE(clicks[i] - clicks[i - 1], 17);
            }
            // Each click on the down arrow moves the bar one position on.
            EXPECT_EQ(bar->state, static_cast<int16_t>(clicks.size()));
        } else {
            EXPECT_EQ(clicks.size(), 1u);
        }
    }
}

TEST_F(Input, ClickingTheTrackLandsOnTheNearestPosition) {
    FeElement* bar = element(kBar);
    ASSERT_EQ(bar->state, 0);
    mouse(510, 120 + 45, 1);
    pass(bar);
    mouse(510, 120 + 45, 0);
    uint32_t code = 0;
    EXPECT_TRUE(pass(bar, &code));
    EXPECT_EQ(code, uint32_t{FENAV_DOWN});
    EXPECT_EQ(bar->state, 5);  // round(45 x 10 / 100)
    const FeElement* thumb = FELAYOUT_FindByName(bar->child, "SS");
    EXPECT_EQ(thumb->y, 120 + 9 * 5 + (0 * 5) / 9);  // range 90 over 10 steps

    // Clicking where the bar already is gives no code.
    pass(bar);  // the detector sees the button up first
    mouse(510, 120 + 49, 1);
    pass(bar);
    mouse(510, 120 + 49, 0);
    EXPECT_TRUE(pass(bar, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(bar->state, 5);
}

TEST_F(Input, ADisabledButtonIsFoundButGivesNothing) {
    FeElement* disabled = element(kDisabled);
    disabled->state = 3;
    uint32_t code = 99;
    int32_t found = 0;
    EXPECT_EQ(FE_ElementAtPoint(310, 210, &code, 1, &found), nullptr);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(code, 99u);
    // Without taking the focus the element itself is the answer.
    EXPECT_EQ(FE_ElementAtPoint(310, 210, &code, 0, &found), disabled);

    mouse(310, 210, 1);
    pass(disabled);
    mouse(310, 210, 0);
    EXPECT_FALSE(pass(disabled, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(disabled->state, 3);
}

TEST_F(Input, HitTestsSkipTheLeftAndTopEdgesOnlyForPointQueries) {
    EXPECT_FALSE(FE_PointInRect(200, 210, 200, 200, 80, 30));
    EXPECT_TRUE(FE_PointInRect(201, 201, 200, 200, 80, 30));
    EXPECT_FALSE(FE_PointInRect(280, 210, 200, 200, 80, 30));
    uint32_t code = 0;
    int32_t found = 0;
    // The element search counts the left and top edges.
    EXPECT_EQ(FE_ElementAtPoint(200, 200, &code, 0, &found), element(kOk));
    EXPECT_EQ(FE_ElementAtPoint(280, 200, &code, 0, &found), nullptr);
}

TEST_F(Input, ExtraInputRootsAreSearchedAfterTheLayer) {
    FeElement* overlay = element(kOverlay);
    FeElement* no = element(kNo);
    overlay->flags |= FEFLAG_VISIBLE;
    FEELEM_SetInputLayer(FE_GetElement(kOk));
    uint32_t code = 0;
    int32_t found = 0;
    EXPECT_EQ(FE_ElementAtPoint(230, 270, &code, 0, &found), nullptr);
    FEELEM_AddInputRoot(overlay);
    EXPECT_EQ(FE_ElementAtPoint(230, 270, &code, 0, &found), no);
    FE_ClearInputRoots();
    FE_ResetInputLayer();
    overlay->flags &= ~FEFLAG_VISIBLE;
}

class HumanSide : public ::testing::Test {
  protected:
    void TearDown() override {
        for (uint8_t& s : MATCH_state.padSides) s = 2;
    }
};

TEST_F(HumanSide, HomeWinsThenVisitors) {
    struct Case {
        uint8_t slot0, slot1, slot4;
        int32_t expected;
    };
    // Slots 0 and 1 (keyboard and mouse) are always usable; slot 4 has no device here.
    const Case cases[] = {
        {1, 0, 2, 0}, {0, 1, 2, 0}, {1, 2, 2, 1}, {2, 2, 2, 2}, {2, 2, 0, 2},
    };
    for (const Case& c : cases) {
        MATCH_state.padSides[0] = c.slot0;
        MATCH_state.padSides[1] = c.slot1;
        MATCH_state.padSides[4] = c.slot4;
        EXPECT_EQ(FE_HumanSide(), c.expected) << int{c.slot0} << int{c.slot1} << int{c.slot4};
    }
}

}  // namespace
