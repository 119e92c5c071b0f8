#pragma once
// A match of the sample league prepared and started with MATCH_Init, the animation set served
// from memory, both sides played by the computer; ticks are driven by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "game/broadcast/director.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/pbpquery.h"
#include "game/broadcast/pbptrigger.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/stadiumbanks.h"
#include "game/broadcast/replay.h"
#include "game/ingame/hud.h"
#include "game/ingame/menu.h"
#include "game/league/difficulty.h"
#include "game/league/gamelog.h"
#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/random.h"
#include "game/netplay/netplay.h"
#include "game/render/anim.h"
#include "game/screens/statfmt.h"
#include "game/shell/apprand.h"
#include "game/shell/datadirs.h"
#include "tests/game/render/anim_fixture.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/league_files.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"

namespace flowtest {

struct MatchFlow : ShellInstallTest {
    league_files::MemoryFiles files;
    GameSettings savedSettings = SETTINGS_block;

    static uint32_t clock() { return 300000000u; }

    void SetUp() override {
        // The set-up draws the time of day from the league's generator: start it where a
        // fresh process does, whatever ran before in this one.
        RAND_seed(0);
        // The presentation's generator (commentary styles, crowd choices) starts alike too, as
        // the match audio's start seeds it in the program.
        APP_Srand(1);
        SETTINGS_SetClockSource(clock);
        // The scene's set-up loads the stadium and the camera files of an install.
        ShellInstallTest::SetUp();
        sample_install();
        MEM_startup();
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        ASSERT_EQ(APP_InitDataDirs(), 1);
        files.put_sample_league();
        ASSERT_TRUE(PLAYER_LoadAttributes());
        MATCH_BindState();
        std::memset(LEAGUE_GetBlock(), 0, sizeof(LeagueBlock));
        LEAGUE_Init();
        LEAGUE_Hooks h{};
        h.statColumn = STATFMT_Column;
        h.pitchRating255 = PITCH_GetRating255;
        LEAGUE_SetHooks(&h);
        SETTINGS_block = GameSettings{};
        SETTINGS_block.difficultyWord = DIFF_Presets[1];
        SETTINGS_block.difficultyLevel = 1;
        SETTINGS_block.innings = 4;
        SETUP_PrepareMatch(3, 17, -1, -1);
        MatchState& m = MATCH_state;
        for (uint8_t& side : m.padSides) side = 2;
        // Every pitcher of both rosters delivers from the one test delivery bank.
        auto animFiles = animwriter::matchFiles();
        for (const auto& side : m.pitcherRecords)
            for (const PitcherRecord& r : side) {
                char name[32];
                std::snprintf(name, sizeof name, "zzp%02d%02d.mot", PLAYER_GetPitcherField(&r, 81),
                              PLAYER_GetPitcherField(&r, 82));
                animFiles[name] = animFiles["zzp0006.mot"];
            }
        animtest::useFiles(animFiles);
        MENU_State = {};
        DIRECTOR_Reset();
        NETPLAY_Init();
        const uint32_t seed[6] = {1, 2, 3, 4, 5, 6};
        MATCH_RandomSetState(seed);
        m.networkGame = 0;
        m.contest = 0;
        beforeInit();
        {
            // Without a render module the stadium's texture slots report their lack of memory.
            AbortCapture aborts;
            MATCH_Init();
        }
        // The flow alone: without a replay zone the director starts no scripts, whether or
        // not another suite of this program has set up the default heap.
        REPLAY_Free();
        GAMELOG_Reset();
        GAMELOG_Append(GAMELOG_START);
    }

    // A suite's own set-up just before the match's (and its scene's) load.
    virtual void beforeInit() {}

    void TearDown() override {
        MATCH_Shutdown();
        ANIM_FreeAll();
        ANIM_BindFigures(nullptr, 0);
        ANIM_SetMatchHooks(nullptr);
        ANIM_SetEventHandler(nullptr);
        ANIM_SetCallbackTable(nullptr, 0);
        PLAYER_FreeAttributes();
        LEAGUE_SetHooks(nullptr);
        SETTINGS_SetClockSource(nullptr);
        SETTINGS_block = savedSettings;
        FILESYS_shutdown();
        FILE_closeall();
        ShellInstallTest::TearDown();
    }

    // The presentation as a match's audio start leaves it in the program (reactions, the
    // announcer's used clips and groups, the event queue, no pending introduction), and the
    // booth's run-long memories (phrase, name and line histories, the count spoken last and the
    // last hit zone) empty, as in a fresh process: a seeded match then sounds alike whatever
    // ran before it in this one.
    static void startPresentation() {
        GAMEAUDIO_ClearEvents();
        GAMEAUDIO_events.runs = 0;
        GAMEAUDIO_ResetReactions();
        GAMEAUDIO_ClearPAUsed();
        GAMEAUDIO_ClearPAGroups();
        PBP_triggers = PBP_TriggerState{};
        GAMEAUDIO_intro = GAMEAUDIO_Intro{};
        PBP_ResetForTest();
        PBP_ClearPhraseHistories();
    }

    // One game tick as the match loop runs it: the figures step, then the state routine, then
    // the HUD's widgets age (the flow waits on some of them, as the due-up panel).
    static void tick() {
        MatchState& m = MATCH_state;
        m.frameTicks = 1;
        ++m.tickCounter;
        MATCH_StepFigures();
        PLAY_RunState();
        HUD_UpdateWidgets();
    }

    // Ticks until the flow reaches the state; false when it has not within the limit.
    static bool runTo(int32_t state, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (MATCH_state.flowState == state) return true;
            tick();
        }
        return MATCH_state.flowState == state;
    }
};

}  // namespace flowtest
