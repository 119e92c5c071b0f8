#pragma once
// The league screens' fixture with the shared trades layout in the install, ratings read
// from the stored ones, the two screens' routines put back after each test, and helpers that
// shape a club's roster and name the texts the screens show.
#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/felayout.h"
#include "game/frontend/fetable.h"
#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/settings.h"
#include "game/screens/draftrules.h"
#include "game/screens/trade.h"
#include "game/shell/lang.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/schedulewriter.h"
#include "tests/support/screendriver.h"
#include "tests/support/tradelayout.h"

namespace screenfixture {

class TradeScreens : public LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        if (HasFatalFailure()) return;
        FE_FreeFrontEndData();
        auto layouts = menulayout::layouts();
        for (auto& entry : tradelayout::layouts()) layouts.push_back(entry);
        ASSERT_TRUE(dir_.write("inst/Data/zlayout.big", layoutwriter::zlayout(layouts)));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/ztrade.big", tradelayout::trade_archive()));
        FE_LoadFrontEndData();
        // Distinct texts for the ids the screens show, so a test can tell them apart.
        std::vector<std::string> texts(LANG_FRONTEND_TEXTS);
        tradelayout::add_texts(texts);
        for (int32_t id = 0; id < LANG_FRONTEND_TEXTS; ++id)
            if (!texts[id].empty())
                std::snprintf(LANG_FrontEndTexts[id], sizeof LANG_FrontEndTexts[id], "%s", texts[id].c_str());
        // The new season the trade screen sets up reads the schedule files.
        for (auto& [name, bytes] : schedule_files::all_files()) files.put(name, bytes);
        SETTINGS_Get()->statMode = 0;
        SETTINGS_Get()->gameMode = 0;
        SETTINGS_Get()->seasonSetup288 = 0;
        SETTINGS_Get()->netGame = 0;
        *TRADE_Review() = {};
        driver.setFrameLimit(1500);
    }
    void TearDown() override {
        SCREEN_SetRoutine(SCREEN_TRADES, nullptr);
        SCREEN_SetRoutine(SCREEN_FREEAGENTS, nullptr);
        LeagueScreens::TearDown();
    }
    static FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
    static bool visible(const char* name) {
        const FeElement* e = named(name);
        return e != nullptr && (e->flags & FEFLAG_VISIBLE) != 0;
    }
    static std::string shown(const char* name) {
        const FeElement* e = named(name);
        return e != nullptr && e->text != nullptr ? e->text : "";
    }
    static std::string cell(const char* grid, int row, int column) {
        const FeElement* g = named(grid);
        const char* t =
            g != nullptr && g->grid != nullptr ? g->grid->columns[column]->cells[row]->text : nullptr;
        return t != nullptr ? t : "";
    }
    static bool is_pitcher(int32_t team, int32_t slot) { return DRAFT_PlayerPosition(team, slot) == POS_P; }
    static int32_t pitchers(int32_t team) {
        int32_t n = 0;
        for (int32_t s = 0; s < LEAGUE_ROSTER; ++s) n += PLAYER_GetIdAt(team, s) >= 0 && is_pitcher(team, s);
        return n;
    }
    // Packs the club's roster with its first `keep` pitchers and every other player.
    static void keep_pitchers(int32_t team, int32_t keep) {
        std::vector<int16_t> ids;
        for (int32_t s = 0; s < LEAGUE_ROSTER; ++s) {
            const int16_t id = PLAYER_GetIdAt(team, s);
            if (id < 0) continue;
            if (is_pitcher(team, s)) {
                if (keep <= 0) continue;
                --keep;
            }
            ids.push_back(id);
        }
        int16_t* roster = LEAGUE_GetBlock()->rosters[team];
        for (int32_t s = 0; s < LEAGUE_ROSTER; ++s)
            roster[s] = s < static_cast<int32_t>(ids.size()) ? ids[s] : -1;
    }
    static int32_t first_slot(int32_t team, bool pitcher) {
        for (int32_t s = 0; s < LEAGUE_ROSTER; ++s)
            if (PLAYER_GetIdAt(team, s) >= 0 && is_pitcher(team, s) == pitcher) return s;
        return -1;
    }
    static std::vector<int16_t> roster(int32_t team) {
        std::vector<int16_t> ids(LEAGUE_ROSTER);
        TEAM_CopyRoster(team, ids.data());
        return ids;
    }
    // Row r (0..7) of a roster grid, or of an offer grid.
    void click_row(int side, int row, int settle = 3) {
        driver.clickAt((side == 0 ? tradelayout::kLeftX : tradelayout::kRightX) + 100,
                       tradelayout::row_y(tradelayout::kGridY, row), settle);
    }
    void click_block(int side, int row) {
        driver.clickAt((side == 0 ? tradelayout::kLeftX : tradelayout::kRightX) + 100,
                       tradelayout::row_y(tradelayout::kBlockY, row));
    }

    screendriver::Driver driver;
};

}  // namespace screenfixture
