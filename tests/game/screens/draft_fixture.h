/*
 * Prepares an install and a league in which the draft and draft order screens can run. SetUp
 * builds on the league fixture, writes the layout and art archives, and only then loads the
 * front-end data from them. It also clears the draft's settings and user clubs, so a test starts
 * without any and calls set_user_clubs and season_flow_at for what it needs.
 */
#pragma once
// The league screens' fixture with the draft order and draft layouts in the install, the two
// screens' routines put back after each test, and the season's user clubs set by the test.
#include <cstring>
#include <vector>

#include "game/frontend/felayout.h"
#include "game/frontend/fetable.h"
#include "game/league/league.h"
#include "game/screens/draftrules.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/draftlayout.h"
#include "tests/support/screendriver.h"

namespace screenfixture {

class DraftScreens : public LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        if (HasFatalFailure()) return;
        FE_FreeFrontEndData();
        auto layouts = menulayout::layouts();
        for (auto& entry : picktmlayout::layouts()) layouts.push_back(entry);
        for (auto& entry : seasonlayout::layouts()) layouts.push_back(entry);
        for (auto& entry : draftlayout::layouts()) layouts.push_back(entry);
        ASSERT_TRUE(dir_.write("inst/Data/zlayout.big", layoutwriter::zlayout(layouts)));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zdorder.big", draftlayout::draft_order_archive()));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zdraft.big", draftlayout::draft_archive()));
        FE_LoadFrontEndData();
        int32_t* order = FE_GetDraftOrderList();
        savedOrder.assign(order, order + DRAFT_CLUBS);
        SETTINGS_Get()->seasonSetup288 = 0;
        SETTINGS_Get()->draftState[DRAFT_ORDER_SET] = 0;
        set_user_clubs({});
    }
    void TearDown() override {
        int32_t* order = FE_GetDraftOrderList();
        // The draft order is a global list that a test may change, so it is put back from the copy
        // taken in SetUp. If SetUp stopped early the copy is empty and nothing is written.
        for (size_t k = 0; k < savedOrder.size(); ++k) order[k] = savedOrder[k];
        SCREEN_SetRoutine(SCREEN_DRAFT, nullptr);
        SCREEN_SetRoutine(SCREEN_DRAFTORDER, nullptr);
        LeagueScreens::TearDown();
    }
    static void set_user_clubs(std::vector<int32_t> clubs) {
        uint8_t* season = LEAGUE_GetSeasonRecord();
        // Fills all DRAFT_CLUBS bytes with 0xFF and then writes the given clubs from the front:
        // {4, 9} gives 4, 9 and 0xFF in the rest. Pass at most DRAFT_CLUBS clubs, each fitting a
        // byte.
        std::memset(season + SEASON_USER_TEAMS, 0xFF, DRAFT_CLUBS);
        for (size_t k = 0; k < clubs.size(); ++k)
            season[SEASON_USER_TEAMS + k] = static_cast<uint8_t>(clubs[k]);
    }
    // The season set-up flow at the given screen.
    static void season_flow_at(int32_t position) { SCREEN_StartFlowAt(FLOW_SEASON, position); }
    static FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
    static bool visible(const char* name) {
        const FeElement* e = named(name);
        return e != nullptr && (e->flags & FEFLAG_VISIBLE) != 0;
    }

    std::vector<int32_t> savedOrder;
};

}  // namespace screenfixture
