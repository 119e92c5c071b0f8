#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/broadcast/director.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/replay.h"
#include "game/broadcast/speech.h"
#include "game/ingame/hud.h"
#include "game/ingame/padnet.h"
#include "game/ingame/menu.h"
#include "game/league/difficulty.h"
#include "game/league/heldgame.h"
#include "game/league/league.h"
#include "game/league/reward.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/match/fielder.h"
#include "game/match/match.h"
#include "game/match/matchcarry.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/random.h"
#include "game/netplay/netplay.h"
#include "game/render/stadium.h"
#include "game/shell/apprand.h"
#include "game/shell/datadirs.h"
#include "tests/game/render/anim_fixture.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/tolm/cmn/testheap.h"
#include "tests/support/stadiumwriter.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/uniformwriter.h"
#include "tests/support/virtualtimer.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"
#include "tolm/pc/inittmr.h"

namespace {

constexpr uint32_t kSeed[6] = {1, 2, 3, 4, 5, 6};

// A prepared match block with the animation data served from memory, the match's stadium
// installed in a temporary game folder, the timer rate at 100 and nothing held, suppressed
// or waiting.
struct MatchLoop : ShellInstallTest {
    GameSettings savedSettings = SETTINGS_block;
    // The uniforms' textures meet a slot layout without a render module, which reports.
    AbortCapture textureLayout;

    void SetUp() override {
        ShellInstallTest::SetUp();
        test_heap_up();  // the replay zone comes from the default heap
        animtest::useFiles(animwriter::matchFiles());
        // Other suites in this program leave a menu open or a director script set.
        MENU_State = {};
        DIRECTOR_Reset();
        reset();
        installStadium();
        TIMERHZ.store(100);
    }

    void TearDown() override {
        TIMER_removehook(MATCH_ClockTick);
        TIMERHZ.store(0);
        SAVE_SetHeldGame(nullptr);
        ANIM_FreeAll();
        ANIM_BindFigures(nullptr, 0);
        ANIM_SetMatchHooks(nullptr);
        SETTINGS_block = savedSettings;
        STADIUM_Free();
        DTEX_reset();
        FILESYS_shutdown();
        FILE_closeall();
        ShellInstallTest::TearDown();
    }

    void installStadium() {
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        install();
        const std::string stem = STADIUM_Table[MATCH_state.stadium].stem;
        ASSERT_TRUE(dir_.write("inst/Art/Vexhal/Stadium/x" + stem + ".viv",
                               stadiumwriter::archive(stem, stadiumwriter::bare())));
        ASSERT_TRUE(uniformwriter::install(dir_.file("inst"), {MATCH_state.teams[0], MATCH_state.teams[1]}));
        ASSERT_EQ(APP_InitDataDirs(), 1);
    }

    static void reset() {
        MATCH_BindState();
        SETUP_ResetMatchState();
        SETTINGS_block = GameSettings{};
        SETTINGS_block.difficultyWord = DIFF_Presets[1];
        SETTINGS_block.difficultyLevel = 1;
        SETTINGS_block.innings = 4;
        MatchState& m = MATCH_state;
        m.teams[0] = 3;
        m.teams[1] = 7;
        for (int i = 0; i < 8; ++i) m.padSides[i] = i == 0 ? 0 : 2;
        MATCH_clockBusy.store(0);
        SPEECH_SetHolding(0);
        SPEECH_SetHoldTimer(0);
        GAMEAUDIO_AllowEffects();
        DIRECTOR_Reset();
        NETPLAY_Init();
        SAVE_SetHeldGame(nullptr);
        MATCH_RandomSetState(kSeed);
    }

    // Runs one frame whose clock has moved `late` game ticks; answers the ticks it ran.
    static int32_t frame(int32_t late) {
        MatchState& m = MATCH_state;
        const uint32_t calls = m.stateCalls;
        m.tickCounter = m.previousFrameTick + late;
        MATCH_Frame();
        return static_cast<int32_t>(m.stateCalls - calls);
    }

    // reset() with the held game kept.
    static void holdAcrossReset() {
        const auto kept = std::make_unique<MatchSnapshot>(*SAVE_GetHeldGame());
        reset();
        MatchSnapshot* block = SNAPSHOT_Build("etk", nullptr);
        *block = *kept;
        SAVE_SetHeldGame(block);
    }

    static void setSpeed(int32_t speed) {
        SETTINGS_block.difficultyWord = DIFF_SetField(SETTINGS_block.difficultyWord, DIFF_GAME_SPEED, speed);
    }
};

// The recording clock counts the ticks offered to the replay.
int32_t recorded_ticks() { return REPLAY_Buffer() ? REPLAY_Buffer()->clock : 0; }

int32_t clock_ticks(int calls) {
    for (int i = 0; i < calls; ++i) MATCH_ClockTick();
    return MATCH_state.tickCounter;
}

TEST_F(MatchLoop, ClockRateFollowsSpeedRewardAndSlowMotion) {
    struct Case {
        int32_t speed;
        int32_t rewardSide;  // -1 none
        uint8_t slowMotion;
        int32_t ticks;
    };
    const Case cases[] = {
        {0, -1, 0, 57}, {1, -1, 0, 60},   {2, -1, 0, 66}, {3, -1, 0, 60}, {3, 0, 0, 70},
        {3, 1, 0, 70},  {1, -1, 128, 30}, {2, 1, 0, 66},  // the reward only changes the fastest setting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " reward side " << c.rewardSide << " slow "
                                        << int(c.slowMotion));
        reset();
        setSpeed(c.speed);
        SETTINGS_block.teamRewards[3] = SETTINGS_block.teamRewards[7] = 0;
        if (c.rewardSide >= 0) REWARD_ActivateForTeam(DIFF_SUPER_REWARD, MATCH_state.teams[c.rewardSide]);
        DirectorState* d = DIRECTOR_Current();
        d->flags = c.slowMotion ? DIRECTOR_FRUNNING : 0;
        d->slowMotion = c.slowMotion;
        EXPECT_EQ(clock_ticks(101), c.ticks);
        EXPECT_EQ(MATCH_state.playTimers[5], c.ticks);
        // The processed ticks are the ticks the frames run, not the clock's.
        EXPECT_EQ(MATCH_state.processedTicks, 0);
        EXPECT_LE(MATCH_state.clockAccumulator, 100);
    }
}

TEST_F(MatchLoop, AccumulatorMustExceedTheRate) {
    // 100 calls at 60 leave exactly 100 in the accumulator: not yet a tick.
    EXPECT_EQ(clock_ticks(100), 59);
    EXPECT_EQ(MATCH_state.clockAccumulator, 100);
    EXPECT_EQ(clock_ticks(1), 60);
}

TEST_F(MatchLoop, SlowMotionOfAStoppedDirectorIsIgnored) {
    DirectorState* d = DIRECTOR_Current();
    d->flags = 0;
    d->slowMotion = 128;
    EXPECT_EQ(clock_ticks(101), 60);
}

TEST_F(MatchLoop, ClockStandsWhileBusyHeldSuppressedOrWithoutRate) {
    struct Case {
        const char* what;
        void (*set)();
    };
    const Case cases[] = {
        {"busy", [] { MATCH_clockBusy.store(1); }},
        {"speech hold", [] { SPEECH_SetHoldTimer(1000); }},
        {"suppressed effects", [] { GAMEAUDIO_SuppressEffects(); }},
        {"network game", [] { MATCH_state.networkGame = 1; }},
        {"no timer rate", [] { TIMERHZ.store(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        TIMERHZ.store(100);
        c.set();
        EXPECT_EQ(clock_ticks(200), 0);
        EXPECT_EQ(MATCH_state.clockAccumulator, 0);
    }
}

TEST_F(MatchLoop, SpeechHoldTimerRunsOutAndTheClockGoesOn) {
    SPEECH_SetHoldTimer(50);
    EXPECT_EQ(clock_ticks(50), 0);
    EXPECT_EQ(clock_ticks(101), 60);
}

TEST_F(MatchLoop, FrameRunsTheTicksThatPassedUpToTen) {
    MATCH_Start(0);
    const int32_t processed = MATCH_state.processedTicks;
    EXPECT_EQ(frame(25), 10);
    EXPECT_EQ(frame(0), 0);
    EXPECT_EQ(frame(3), 3);
    EXPECT_EQ(frame(10), 10);
    // The 15 ticks a late frame lost are not made up later, and the match's timers never
    // saw them: a seeded match plays alike however its frames fall.
    EXPECT_EQ(frame(0), 0);
    EXPECT_EQ(MATCH_state.frameTicks, 0);
    EXPECT_EQ(MATCH_state.processedTicks - processed, 23);
    MATCH_state.runByte = 5;
    MATCH_Exit();
}

TEST_F(MatchLoop, AnEndedMatchRunsNoMoreOfItsFramesTicks) {
    MATCH_Start(0);
    EXPECT_EQ(frame(4), 4);
    MATCH_state.runByte = 5;
    EXPECT_EQ(frame(6), 0);
    MATCH_Exit();
}

TEST_F(MatchLoop, NetworkFramesRunEveryTickBothInputsCover) {
    MATCH_Start(0);
    MatchState& m = MATCH_state;
    m.networkGame = 1;
    // A network frame's clock goes where both machines' inputs reach, however far that is:
    // none of it is dropped as a late local frame's excess is.
    PadNetRecord& r = *PAD_CurrentNetRecord();
    const int32_t from = m.previousFrameTick;
    r.ready = from / 3 + 9;
    const int32_t covered = r.frameStep.load() / r.step.load() * r.ready.load() - from;
    ASSERT_GT(covered, 10);
    EXPECT_EQ(frame(0), covered);
    EXPECT_EQ(m.runByte, 1);
    r.ready = 0;
    m.networkGame = 0;
    m.runByte = 5;
    MATCH_Exit();
}

TEST_F(MatchLoop, TickDifferenceWrapsIntoRange) {
    MatchState& m = MATCH_state;
    m.previousFrameTick = 5;
    m.tickCounter = 2;
    EXPECT_EQ(MATCH_CountTicks(), 0x40000000 - 3);
    EXPECT_EQ(MATCH_TakeFrameTicks(), 10);
    EXPECT_EQ(m.previousFrameTick, 2);
    EXPECT_EQ(m.frameTicks, 1);
    m.previousFrameTick = 0x7FFFFFF0;
    m.tickCounter = static_cast<int32_t>(0x80000004u);
    EXPECT_EQ(MATCH_CountTicks(), 20);
}

TEST_F(MatchLoop, SuppressedEffectsFastForwardUntilTheDirectorAllowsThem) {
    MATCH_Start(0);
    frame(1);  // the game's first tick allows the effects by itself
    DirectorState* d = DIRECTOR_Current();
    d->flags |= DIRECTOR_FRUNNING;
    d->effectsCountdown = 5;
    GAMEAUDIO_SuppressEffects();
    // Five uncounted passes until the hold runs out, then the two ticks of the frame.
    EXPECT_EQ(frame(2), 7);
    EXPECT_FALSE(GAMEAUDIO_AreEffectsSuppressed());
    EXPECT_EQ(d->effectsCountdown, 0);
    // A frame without ticks runs nothing, even fast-forwarding.
    GAMEAUDIO_SuppressEffects();
    d->effectsCountdown = 3;
    EXPECT_EQ(frame(0), 0);
    EXPECT_TRUE(GAMEAUDIO_AreEffectsSuppressed());
    GAMEAUDIO_AllowEffects();
    MATCH_state.runByte = 5;
    MATCH_Exit();
}

TEST_F(MatchLoop, CommentaryHoldStopsTheTickLoop) {
    MATCH_Start(0);
    const int32_t processed = MATCH_state.processedTicks;
    SPEECH_SetHolding(1);
    EXPECT_EQ(frame(5), 0);
    EXPECT_EQ(MATCH_state.processedTicks, processed);
    SPEECH_SetHolding(0);
    EXPECT_EQ(frame(5), 5);
    EXPECT_EQ(MATCH_state.processedTicks, processed + 5);
    MATCH_state.runByte = 5;
    MATCH_Exit();
}

TEST_F(MatchLoop, ChaserSearchIsRequestedEverySixTicks) {
    MATCH_Start(0);
    std::vector<int32_t> at;
    int32_t seen = FIELDER_PickRequests();
    for (int tick = 1; tick <= 40; ++tick) {
        frame(1);
        if (FIELDER_PickRequests() != seen) at.push_back(tick);
        seen = FIELDER_PickRequests();
    }
    EXPECT_EQ(at, (std::vector<int32_t>{7, 13, 19, 25, 31, 37}));
    MATCH_state.runByte = 5;
    MATCH_Exit();
}

TEST_F(MatchLoop, ReplayRecordsPlayStatesAndThreeTicksAfterALongStateTwenty) {
    MATCH_Start(0);
    MatchState& m = MATCH_state;
    struct Step {
        uint8_t state;
        int32_t ticks;
        int32_t recorded;
    };
    const Step steps[] = {
        {6, 5, 0},  {7, 4, 4}, {20, 1, 1}, {6, 5, 0},  // one tick of state 20 leaves no tail
        {20, 2, 2}, {6, 5, 3},                         // two or more: three more ticks
        {21, 2, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "state " << int(s.state));
        // Only the state number is under test: no routine may move it (the opening's
        // director script holds the start state in its intro).
        m.flowState = s.state;
        m.stateRoutine = 0;
        const int32_t before = recorded_ticks();
        for (int i = 0; i < s.ticks; ++i) frame(1);
        EXPECT_EQ(recorded_ticks() - before, s.recorded);
    }
    m.flowState = 7;
    m.cinematic = 1;
    const int32_t before = recorded_ticks();
    frame(3);
    EXPECT_EQ(recorded_ticks(), before);
    m.cinematic = 0;
    m.runByte = 5;
    MATCH_Exit();
}

TEST_F(MatchLoop, OverlaysAreHiddenDuringNetworkPlays) {
    struct Case {
        uint8_t network, state;
        int allowed;
    };
    const Case cases[] = {{0, 10, 1}, {1, 7, 1},  {1, 8, 0},  {1, 12, 0},
                          {1, 13, 1}, {1, 35, 0}, {1, 38, 0}, {1, 39, 1}};
    for (const Case& c : cases) {
        MATCH_state.networkGame = c.network;
        MATCH_state.flowState = c.state;
        EXPECT_EQ(MATCH_OverlaysAllowed(), c.allowed) << int(c.network) << " " << int(c.state);
    }
}

TEST_F(MatchLoop, InitBindsTheFiguresAndFillsTheLeagueHooks) {
    LEAGUE_SetHooks(nullptr);
    MATCH_Start(0);
    MatchState& m = MATCH_state;
    EXPECT_EQ(ANIM_Figure(1), &m.actors[0].figure);
    EXPECT_EQ(ANIM_Figure(20), &m.actors[19].figure);
    EXPECT_EQ(ANIM_Figure(21), &m.umpires[0].figure);
    EXPECT_EQ(ANIM_Figure(26), &m.further[1].figure);
    EXPECT_EQ(m.actors[4].figure.playerOwner, 5u);
    EXPECT_NE(ANIM_GetSequence(0), nullptr);
    EXPECT_EQ(LEAGUE_GetHooks().pitchRating255, &PITCH_GetRating255);
    EXPECT_NE(LEAGUE_GetHooks().statColumn, nullptr);
    EXPECT_NE(LEAGUE_GetHooks().isPlayerSideHuman, nullptr);
    EXPECT_EQ(m.runByte, 1);
    EXPECT_EQ(m.inning, 1);
    EXPECT_EQ(m.inningsToPlay, 9);
    EXPECT_EQ(m.battingSide, 1);
    EXPECT_EQ(m.noHuman[0], 0);  // pad slot 0 plays the home side
    EXPECT_EQ(m.noHuman[1], 1);
    EXPECT_EQ(m.startLevel, 1);
    EXPECT_EQ(SETTINGS_block.matchFlag, 1);
    m.runByte = 5;
    MATCH_Exit();
    EXPECT_EQ(SETTINGS_block.matchFlag, 0);
}

TEST_F(MatchLoop, StartForgetsTheLastMatchsAchievementsButKeepsTheHighBits) {
    REWARD_SetPlayerWord(1, 7, 0xF9FF);
    REWARD_SetTeamWord(0, 0xD00F);
    REWARD_SetHistory(0, 3);
    REWARD_SetHistory(1, 3);
    MATCH_Start(0);
    EXPECT_EQ(REWARD_GetPlayerWord(1, 7), 0xF800);
    EXPECT_EQ(REWARD_GetTeamWord(0), 0xC000);
    EXPECT_EQ(REWARD_GetHistory(0), 0);
    EXPECT_EQ(REWARD_GetHistory(1), 0);
    MATCH_state.runByte = 5;
    MATCH_Exit();
}

// The held game and the clock hook through a real timer thread on a virtual clock.
TEST_F(MatchLoop, QuitMatchLeavesAHeldGameAndUnhooksTheClock) {
    virtualtimer::install();
    TIMER_init(100);
    MATCH_Start(0);
    for (int i = 0; i < 101; ++i) ASSERT_TRUE(virtualtimer::nexttick());
    EXPECT_EQ(MATCH_state.tickCounter, 60);
    frame(0);
    MATCH_state.runByte = 4;
    MATCH_Exit();
    const int32_t ticks = MATCH_state.tickCounter;
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(virtualtimer::nexttick());
    EXPECT_EQ(MATCH_state.tickCounter, ticks);
    virtualtimer::uninstall();

    const MatchSnapshot* held = SAVE_GetHeldGame();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->magic, SNAPSHOT_MAGIC);
    EXPECT_STREQ(held->name, "etk");
    EXPECT_EQ(held->dataBase, 0u);
    EXPECT_EQ(held->codeBase, 0u);
    auto copy = std::make_unique<MatchState>();
    std::memcpy(copy.get(), held->match, sizeof *copy);
    EXPECT_EQ(copy->directorScript, 0u);
    EXPECT_TRUE(MATCH_HandlesValid(*copy));
    EXPECT_EQ(copy->runByte, 4);
    EXPECT_EQ(copy->teams[1], 7);
    // Taken while the match still ran: the running mark is cleared only after it. The spare
    // bytes carry the generator and the director (the live settings keep them zero).
    GameSettings running = SETTINGS_block;
    running.matchFlag = 1;
    GameSettings stored = held->settings;
    const uint8_t* carried = reinterpret_cast<const uint8_t*>(held) + SNAPSHOT_CARRIED_AT;
    uint32_t tag = 0, length = 0;
    std::memcpy(&tag, carried, 4);
    std::memcpy(&length, carried + 4, 4);
    EXPECT_EQ(tag, SNAPSHOT_CARRIED_TAG);
    EXPECT_EQ(length, uint32_t(MATCH_CARRIED_SIZE));
    std::memset(stored.reserved561, 0, sizeof stored.reserved561);
    EXPECT_EQ(std::memcmp(&stored, &running, sizeof(GameSettings)), 0);
    EXPECT_EQ(std::memcmp(held->hud, HUD_block, sizeof held->hud), 0);
}

// The carried state a held game brings is refused whole, before anything is taken, when a
// part of it holds what this program never writes.
TEST_F(MatchLoop, CarriedStateWithAnUnknownPartIsRefusedBeforeItIsTaken) {
    std::vector<uint8_t> good(MATCH_CARRIED_SIZE);
    PITCH_SetStaminaFraction(0x1234);
    const uint32_t draws = APP_RandState();
    APP_Srand(0x5EED);
    ASSERT_EQ(MATCH_StoreCarried(good.data(), MATCH_CARRIED_SIZE), MATCH_CARRIED_SIZE);
    APP_Srand(7);
    EXPECT_EQ(MATCH_StoreCarried(good.data(), MATCH_CARRIED_SIZE - 1), 0) << "short room";
    ASSERT_EQ(MATCH_CarriedValid(good.data(), MATCH_CARRIED_SIZE), 1);
    EXPECT_EQ(MATCH_CarriedValid(good.data(), MATCH_CARRIED_SIZE - 1), 0);
    // Byte offsets of the record: version, effects held, the fielding job cache's pass
    // counter, the chaser search's state, the replay's packet byte count, the ball
    // predictor's tick (its top byte) and its sampling flag.
    const int32_t replayCount = 416 + REPLAY_FRAME_SIZE + 2;
    const int32_t predictor = 416 + REPLAY_CARRIED_SIZE;
    const struct {
        const char* what;
        int32_t at;
        uint8_t value;
    } damages[] = {
        {"an older version", 0, 1},
        {"effects held neither 0 nor 1", 32, 2},
        {"a job pass counter past 3", 168, 4},
        {"a chaser search state past 2", 320, 3},
        {"replay packets whose lengths do not chain", replayCount, 9},
        {"a predictor tick below 0", predictor + 39, 0x80},
        {"a predictor tick no flight reaches", predictor + 38, 0x20},
        {"a predictor sampling flag neither 0 nor 1", predictor + 40, 2},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        std::vector<uint8_t> bad = good;
        bad[size_t(d.at)] = d.value;
        EXPECT_EQ(MATCH_CarriedValid(bad.data(), MATCH_CARRIED_SIZE), 0);
        PITCH_SetStaminaFraction(7);
        EXPECT_EQ(MATCH_TakeCarried(bad.data(), MATCH_CARRIED_SIZE), 0);
        EXPECT_EQ(PITCH_StaminaFraction(), 7) << "nothing taken";
        EXPECT_EQ(APP_RandState(), 7u) << "nothing taken";
    }
    // A game held by the build before, whose record (version 2) ended before the predictor,
    // is taken up; the presentation's draws stay where they are.
    std::vector<uint8_t> older(good.begin(), good.begin() + predictor);
    older[0] = 2;
    EXPECT_EQ(MATCH_CarriedValid(older.data(), predictor), 1);
    EXPECT_EQ(MATCH_CarriedValid(good.data(), predictor), 0) << "version 3 cut short";
    EXPECT_EQ(MATCH_TakeCarried(older.data(), predictor), 1);
    EXPECT_EQ(PITCH_StaminaFraction(), 0x1234);
    EXPECT_EQ(APP_RandState(), 7u);
    PITCH_SetStaminaFraction(0);
    EXPECT_EQ(MATCH_TakeCarried(good.data(), MATCH_CARRIED_SIZE), 1);
    EXPECT_EQ(PITCH_StaminaFraction(), 0x1234);
    EXPECT_EQ(APP_RandState(), 0x5EEDu) << "the presentation's draws go on where they stood";
    PITCH_SetStaminaFraction(0);
    APP_Srand(draws);
}

// A match left and taken up again (the held game in between is all that carries it) plays
// on as the match that was never left, tick for tick.
TEST_F(MatchLoop, HeldGameResumesAndPlaysOnLikeTheUninterruptedMatch) {
    const int32_t before[] = {3, 0, 12, 1, 7};
    const int32_t after[] = {25, 2, 9, 4, 10, 10};
    uint32_t generator[6];
    auto block = [] {
        std::vector<uint8_t> bytes(sizeof(MatchState));
        std::memcpy(bytes.data(), &MATCH_state, bytes.size());
        // The restore marks every actor it brought back.
        for (int i = 0; i < MATCH_ACTOR_COUNT; ++i) {
            const size_t at =
                offsetof(MatchState, actors) + size_t(i) * sizeof(PlayerActor) + MATCH_ACTOR_FLAGS2;
            bytes[at + 2] &= uint8_t(~0x20);
        }
        return bytes;
    };

    // A prepared match points every actor at its side's record of his roster slot.
    auto pointRecords = [] {
        for (PlayerActor& a : MATCH_state.actors) {
            const int32_t side = (a.flags & ACTOR_SIDE) ? 1 : 0;
            a.record = MATCH_RecordHandle(side, int32_t((a.flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT));
        }
    };

    // The director's script state lives in the replay zone, which a held game does not carry:
    // both runs play with the director idle, so the block compares the snapshot's restore alone.
    reset();
    MATCH_Start(0);
    REPLAY_Free();
    pointRecords();
    for (int32_t late : before) frame(late);
    MATCH_RandomGetState(generator);
    for (int32_t late : after) frame(late);
    const std::vector<uint8_t> uninterrupted = block();
    MATCH_state.runByte = 4;
    MATCH_Exit();
    SAVE_SetHeldGame(nullptr);

    reset();
    MATCH_Start(0);
    REPLAY_Free();
    pointRecords();
    for (int32_t late : before) frame(late);
    MATCH_state.runByte = 4;
    MATCH_Exit();
    ASSERT_TRUE(SAVE_HasHeldGame());
    // The next match starts from scratch in every block but the held one.
    holdAcrossReset();
    MATCH_state.teams[0] = 11;
    MATCH_RandomSetState(generator);
    MATCH_Start(0);
    EXPECT_EQ(MATCH_state.teams[0], 3);
    EXPECT_EQ(MATCH_state.runByte, 1);
    EXPECT_TRUE(MENU_IsOpen()) << "a resumed match waits in the pause menu";
    MENU_SetOpen(0, 0, 0);
    MATCH_state.paused = 0;
    for (int32_t late : after) frame(late);
    EXPECT_EQ(block(), uninterrupted);
    MATCH_state.runByte = 4;
    MATCH_Exit();
    EXPECT_TRUE(SAVE_HasHeldGame()) << "left again, it is held again";
}

TEST_F(MatchLoop, HeldGameThatWouldNotRestoreIsDroppedForAFreshMatch) {
    MATCH_Start(0);
    frame(3);
    MATCH_state.runByte = 4;
    MATCH_Exit();
    ASSERT_TRUE(SAVE_HasHeldGame());
    SAVE_GetHeldGame()->match[offsetof(MatchState, batter)] = 99;
    holdAcrossReset();
    MATCH_state.teams[0] = 11;
    MATCH_Start(0);
    EXPECT_EQ(MATCH_state.teams[0], 11);
    EXPECT_FALSE(SAVE_HasHeldGame());
    EXPECT_EQ(MATCH_state.stateCalls, 0u);
    MATCH_state.runByte = 5;
    MATCH_Exit();
}

TEST_F(MatchLoop, FinishedMatchLeavesNoHeldGame) {
    MATCH_Start(0);
    MATCH_state.runByte = 4;
    MATCH_Exit();
    ASSERT_NE(SAVE_GetHeldGame(), nullptr);
    // The next match, finished, drops the game held from before.
    MATCH_Start(0);
    frame(2);
    MATCH_state.runByte = 5;
    MATCH_Exit();
    EXPECT_EQ(SAVE_GetHeldGame(), nullptr);
}

TEST_F(MatchLoop, SuperDifficultyForcesCpuPlayAndLevelTwoForTheMatchOnly) {
    SETTINGS_block.difficultyWord = DIFF_Presets[0];
    SETTINGS_block.difficultyLevel = 0;
    REWARD_ActivateForTeam(DIFF_SUPER_REWARD, 7);
    const int32_t cpuPlay = DIFF_GetField(DIFF_Presets[0], DIFF_CPU_PLAY);
    ASSERT_NE(cpuPlay, 2);
    MATCH_Start(0);
    EXPECT_EQ(DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_CPU_PLAY), 2);
    EXPECT_EQ(SETTINGS_block.difficultyLevel, 2);
    EXPECT_EQ(MATCH_state.cpuPlayForced, 1);
    EXPECT_EQ(MATCH_state.savedCpuPlay, cpuPlay);
    // Choosing another level during the match keeps level 2.
    DIFF_Apply(1);
    EXPECT_EQ(SETTINGS_block.difficultyLevel, 2);
    frame(4);
    MATCH_state.runByte = 5;
    MATCH_Exit();
    EXPECT_EQ(SETTINGS_block.difficultyLevel, 0);
    EXPECT_EQ(SETTINGS_block.difficultyWord, DIFF_Presets[0]);
    EXPECT_EQ(MATCH_state.cpuPlayForced, 0);
}

TEST_F(MatchLoop, SameGeneratorAndTicksGiveTheSameBlock) {
    auto run = [] {
        reset();
        MATCH_Start(0);
        for (int32_t late : {3, 0, 12, 1, 7, 25, 2}) frame(late);
        MATCH_state.runByte = 4;
        MATCH_Exit();
        std::vector<uint8_t> bytes(sizeof(MatchState));
        std::memcpy(bytes.data(), &MATCH_state, bytes.size());
        EXPECT_TRUE(MATCH_HandlesValid(MATCH_state));
        return bytes;
    };
    const std::vector<uint8_t> first = run();
    const std::vector<uint8_t> second = run();
    EXPECT_EQ(first, second);
    EXPECT_EQ(MATCH_state.stateCalls, 3u + 0 + 10 + 1 + 7 + 10 + 2);
}

TEST_F(MatchLoop, UnreachedNetworkPeerEndsTheMatchOnTheFirstFrame) {
    SETTINGS_block.netGame = 1;
    SETTINGS_block.gameMode = 0;
    TIMERHZ.store(0);  // no timer thread to wait on at the end
    MATCH_Run(0);
    EXPECT_EQ(MATCH_state.runByte, 4);
    EXPECT_EQ(MATCH_FrameCounter(), 1u);
    EXPECT_LT(MATCH_state.weekday, 7);
    EXPECT_EQ(MATCH_state.networkGame, 0);
    EXPECT_EQ(SETTINGS_block.netGame, 0);
    EXPECT_EQ(SAVE_GetHeldGame(), nullptr);  // network matches are never held
}

// Each machine's presentation generator is seeded its own way; the weekday is part of the
// compared match state, so it must come from the generator both machines share after the
// start exchange.
TEST_F(MatchLoop, NetworkWeekdayFollowsTheSharedGeneratorNotTheMachinesOwn) {
    const uint32_t shared[6] = {0x1234, 0x9876, 0x5555, 0xBEEF, 0x0F0F, 77};
    MATCH_RandomSetState(shared);
    const int expected = MATCH_Rand15() % 7;
    TIMERHZ.store(0);
    for (const uint32_t machineSeed : {1u, 2u, 977u, 40000u, 123456u}) {
        SETTINGS_block.netGame = 1;
        SETTINGS_block.gameMode = 0;
        APP_Srand(machineSeed);
        MATCH_RandomSetState(shared);
        MATCH_Run(0);
        EXPECT_EQ(MATCH_state.weekday, expected) << machineSeed;
    }
}

TEST(MatchGround, DistanceIgnoresHeightAndShiftsFirst) {
    struct Case {
        int32_t a[3], b[3];
        int32_t distance;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 0},
        {{48, 999, 64}, {0, -5, 0}, 5},
        {{-48, 0, -64}, {0, 0, 0}, 5},
        {{16 * 300, 0, 16 * 400}, {0, 70000, 0}, 500},
        {{15, 0, 15}, {0, 0, 0}, 0},  // below one unit after the shift
        {{16, 0, 0}, {15, 0, 0}, 1},  // each side shifted before the difference
        {{16 * 1000, 0, 0}, {0, 0, 16 * 1000}, 1414},
    };
    for (const Case& c : cases) EXPECT_EQ(MATCH_GroundDistance(c.a, c.b), c.distance);
}

}  // namespace
