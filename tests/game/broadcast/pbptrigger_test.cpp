/*
 * Checks when the commentary's triggers fire and what they leave in PBP_triggers. The first tests
 * set MATCH_state by hand and call one classifier or trigger at a time; a batted ball may be
 * called at once or left pending until later ball positions reach a deciding zone. The later tests
 * run on the match fixture, where starting a match has to clear the pending call and the people of
 * the last one. The final test plays the same seeded match twice and compares everything heard and
 * triggered.
 */
#include "game/broadcast/pbptrigger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "game/broadcast/gameaudio.h"
#include "game/league/stats.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"
#include "game/shell/apprand.h"
#include "tests/game/match/flow_fixture.h"

namespace {

// Gives each test an empty match in the first of nine innings, with cleared triggers, introduction
// and audio events. MATCH_state is copied when the fixture is constructed, before SetUp overwrites
// it, and put back in TearDown so that other tests of the process find it as it was.
class Triggers : public ::testing::Test {
  protected:
    MatchState saved = MATCH_state;
    void SetUp() override {
        MATCH_state = MatchState{};
        MATCH_state.inningsToPlay = 9;
        MATCH_state.inning = 1;
        PBP_triggers = PBP_TriggerState{};
        GAMEAUDIO_intro = GAMEAUDIO_Intro{};
        GAMEAUDIO_ClearEvents();
    }
    void TearDown() override {
        MATCH_state = saved;
        PBP_triggers = PBP_TriggerState{};
        GAMEAUDIO_ClearEvents();
    }
    // Side 0 is home and side 1 the visitors, as everywhere in MATCH_state.
    static void score(int32_t home, int32_t visitors) {
        MATCH_state.totals[0].runs = static_cast<uint8_t>(home);
        MATCH_state.totals[1].runs = static_cast<uint8_t>(visitors);
    }
};

TEST_F(Triggers, LateInningClassesOfNineAndSevenInningGames) {
    struct Case {
        int32_t scheduled, inning, offset, late;
    };
    // Class 2 is the last scheduled inning and 3 any inning after it; 1 covers the seventh and
    // eighth of nine. Shorter games go straight from 0 to 2: the sixth of seven is still 0. The
    // offset is added to the inning first, so inning 8 with offset 1 counts as the ninth.
    const Case cases[] = {
        {9, 1, 0, 0},  {9, 6, 0, 0},  {9, 7, 0, 1}, {9, 8, 0, 1}, {9, 9, 0, 2},
        {9, 10, 0, 3}, {9, 12, 0, 3}, {9, 8, 1, 2}, {9, 6, 1, 1},  // the inning to come
        {7, 1, 0, 0},  {7, 5, 0, 0},  {7, 6, 0, 0}, {7, 7, 0, 2}, {7, 8, 0, 3},
        {5, 4, 0, 0},  {5, 5, 0, 2},  {3, 2, 0, 0},
    };
    for (const Case& c : cases) {
        MATCH_state.inningsToPlay = static_cast<uint8_t>(c.scheduled);
        MATCH_state.inning = static_cast<uint8_t>(c.inning);
        EXPECT_EQ(PBP_GetLateInningClass(c.offset), c.late) << c.scheduled << " innings, inning " << c.inning;
    }
}

TEST_F(Triggers, GameEndingOutsInTheNinth) {
    struct Case {
        uint8_t side, outs, strikes;
        // Lets a third strike stand for an out that m.outs does not hold yet: 2 outs and 3 strikes
        // end the game with 1 here and not with 0, while 2 strikes never do.
        int countStrike;
        int32_t home, visitors;
        uint8_t inning;
        int ending;
    };
    const Case cases[] = {
        {0, 3, 0, 0, 2, 4, 9, 1},                             // bottom: home trailing
        {0, 3, 0, 0, 4, 2, 9, 1},                             // bottom: runs differ either way
        {0, 3, 0, 0, 3, 3, 9, 0},                             // tied: extra innings
        {1, 3, 0, 0, 4, 2, 9, 1},                             // top: home leads
        {1, 3, 0, 0, 2, 4, 9, 0},                             // top: the home side still bats
        {1, 3, 0, 0, 3, 3, 9, 0},  {1, 2, 3, 1, 4, 2, 9, 1},  // the third strike counts
        {1, 2, 3, 0, 4, 2, 9, 0},  {1, 2, 2, 1, 4, 2, 9, 0}, {0, 3, 0, 0, 2, 4, 8, 0},  // too early
        {0, 3, 0, 0, 2, 4, 11, 1},
    };
    for (const Case& c : cases) {
        MatchState& m = MATCH_state;
        m.battingSide = c.side;
        m.outs = c.outs;
        m.strikes = c.strikes;
        m.inning = c.inning;
        score(c.home, c.visitors);
        EXPECT_EQ(PBP_IsGameEndingOut(c.countStrike), c.ending)
            << "side " << int(c.side) << " " << c.home << "-" << c.visitors << " inning " << int(c.inning);
    }
}

TEST_F(Triggers, ScoreRatioClasses) {
    struct Case {
        int32_t home, visitors, homeClass, visitorsClass;
    };
    // The class grows with the leader's runs over the other side's: 8 to 7 is 1.14 and class 1, 5
    // to 4 is 1.25 and class 2, 3 to 2 is 1.5 and class 3. The trailing side gets the negative. A
    // score of 0 to 3 is not mirrored: the side without runs gets -3, the leader only 2.
    const Case cases[] = {
        {3, 2, 3, -3},  {5, 4, 2, -2}, {8, 7, 1, -1}, {4, 4, 0, 0},
        {0, 3, -3, 2},  {0, 0, 0, 0},  {7, 5, 3, -3},  // 1.4 is the third class
        {10, 7, 3, -3},
    };
    for (const Case& c : cases) {
        score(c.home, c.visitors);
        EXPECT_EQ(PBP_ClassifyScoreRatio(0), c.homeClass) << c.home << "-" << c.visitors;
        EXPECT_EQ(PBP_ClassifyScoreRatio(1), c.visitorsClass) << c.home << "-" << c.visitors;
    }
}

// A point at distance d and angle a (1,024 to a turn, 0 to centre, + toward third).
void pointAt(int32_t d, double a, int32_t* x, int32_t* z) {
    // Centre lies along -x +z and third base along -x, so the field is turned by 45 degrees
    // against the axes. Distance 800 at angle 0 gives x -566 and z 566; angle 128, an eighth of a
    // turn, gives x -800 and z 0.
    const double t = a * 2 * M_PI / 1024;
    const double u = d * std::cos(t), v = d * std::sin(t);  // toward centre, toward third
    *x = static_cast<int32_t>(std::lround((-u - v) / std::sqrt(2.0)));
    *z = static_cast<int32_t>(std::lround((u - v) / std::sqrt(2.0)));
}

TEST_F(Triggers, HitZonesOverTheField) {
    struct Case {
        int32_t d;
        double a;
        uint8_t kind;
        int32_t zone;
    };
    // Each row is distance, angle, hit type and zone. Zone 256 means no zone and negative zones
    // lie outside the lines at 128 either way. The hit type matters too: at distance 300 type 4 is
    // zone 9 and type 1 has none.
    const Case cases[] = {
        {300, 0, 4, 9},     {300, 0, 1, 256},   {448, 90, 4, 9},     {800, -200, 1, -1}, {800, 200, 1, -2},
        {800, 300, 1, -3},  {800, -300, 1, -3}, {800, 0, 3, 8},      {800, 58, 3, 8},    {800, -80, 3, 256},
        {1500, 64, 1, 6},   {1500, -64, 1, 4},  {1500, -128, 1, 3},  {1500, 128, 1, 5},  {1500, 0, 1, 256},
        {1500, 96, 1, 256}, {1500, -55, 1, 4},  {1500, -85, 1, 256}, {3000, 0, 1, 0},    {3000, 28, 1, 0},
        {3000, 60, 1, 2},   {3000, -60, 1, 1},  {3000, 120, 1, 7},   {3000, -120, 1, 7}, {5000, 140, 1, 7},
    };
    for (const Case& c : cases) {
        MATCH_state.hitType = c.kind;
        int32_t x, z;
        pointAt(c.d, c.a, &x, &z);
        EXPECT_EQ(PBP_ClassifyHitZone(x, z, 0), c.zone) << "d " << c.d << " a " << c.a;
        // With the last argument 1 the coordinates are ignored, which is why absurd ones are
        // passed.
        EXPECT_EQ(PBP_ClassifyHitZone(99999, 99999, 1), c.zone) << "recall gives the last zone";
    }
}

TEST_F(Triggers, AFlyBallBeyond4480IsTheDeepCallAndWaitsForItsZone) {
    MatchState& m = MATCH_state;
    m.hitType = 1;
    // Straight to centre: 3,169 each way is 4,481.6 units out, 3,168 is 4,480.2.
    m.ball.landingPoint[0] = -3169;
    m.ball.landingPoint[2] = 3169;
    PBP_OnBallInPlay();
    EXPECT_EQ(PBP_triggers.callPending, 1);
    EXPECT_EQ(PBP_triggers.pendingKind, 2);
    EXPECT_EQ(m.commentaryStyle, 1);

    // The first ball left a pending call and style 1. Both are cleared so that the results below
    // can only come from the second ball.
    PBP_triggers = PBP_TriggerState{};
    m.commentaryStyle = 0;
    m.ball.landingPoint[0] = -3168;
    m.ball.landingPoint[2] = 3168;
    PBP_OnBallInPlay();
    EXPECT_EQ(PBP_triggers.callPending, 0) << "an ordinary fly ball is called at once";
    EXPECT_EQ(PBP_triggers.lastZone, 0);
    EXPECT_EQ(m.commentaryStyle, 1);
}

TEST_F(Triggers, ADeepGrounderWaitsForZoneZeroOneTwoOrSeven) {
    MatchState& m = MATCH_state;
    m.hitType = 3;
    // A grounder is not called at once even when zone 0 is passed in; the kind is kept in
    // pendingKind for the call made later.
    PBP_CallBattedBall(0, 3);
    ASSERT_EQ(PBP_triggers.callPending, 1);
    EXPECT_EQ(PBP_triggers.pendingKind, 3);
    struct Step {
        int32_t d;
        double a;
        uint8_t pending;
    };
    // Through the infield (8), past the bag of the mid band (no zone), then deep centre (0).
    const Step steps[] = {{600, 0, 1}, {1500, 0, 1}, {1500, 64, 1}, {2600, 0, 0}};
    // The steps share one pending call, so their order matters: the first three must leave it
    // waiting and only the last may end it.
    for (const Step& s : steps) {
        pointAt(s.d, s.a, &m.ball.pos[0], &m.ball.pos[2]);
        PBP_OnBallInPlayResult();
        EXPECT_EQ(PBP_triggers.callPending, s.pending) << s.d;
    }
    // The line to either side ends it too.
    for (double a : {-60.0, 60.0, 130.0}) {
        // The call before has been ended, so each angle needs a new one. It waits even when it
        // starts with 256, no zone.
        PBP_CallBattedBall(256, 3);
        ASSERT_EQ(PBP_triggers.callPending, 1);
        pointAt(3000, a, &m.ball.pos[0], &m.ball.pos[2]);
        PBP_OnBallInPlayResult();
        EXPECT_EQ(PBP_triggers.callPending, 0) << a;
    }
}

TEST_F(Triggers, APendingIntroductionIsNotDeferred) {
    // The same call as in the test above, which waits there. An active introduction makes it go
    // out at once and uses the introduction up.
    GAMEAUDIO_intro.active = 1;
    PBP_CallBattedBall(0, 3);
    EXPECT_EQ(PBP_triggers.callPending, 0);
    EXPECT_EQ(GAMEAUDIO_GetPendingIntro(), 0) << "the call names the batter";
}

// ---- In a match --------------------------------------------------------------------------------

struct PlayOuts : flowtest::MatchFlow {};

TEST_F(PlayOuts, ATwoOutPlayCreditsEachFielderOnceAndSkipsToTheIntroduction) {
    MatchState& m = MATCH_state;
    m.battingSide = 1;  // the home side fields
    m.inning = 2;
    // The batter is safe at first; the runners from first and second are out.
    PlayerActor& batter = m.actors[10];
    PlayerActor& first = m.actors[11];
    PlayerActor& second = m.actors[12];
    batter.flags &= ~ACTOR_OUT;
    batter.base = 1;
    first.flags |= ACTOR_OUT;
    second.flags |= ACTOR_OUT;
    // Runner slots hold handles, not actor indexes, with 0 for an empty base. Slot 0 is the batter
    // and 1 and 2 are the runners by the base they started from.
    m.runnerSlot[0] = MATCH_ActorHandle(m, &batter);
    m.runnerSlot[1] = MATCH_ActorHandle(m, &first);
    m.runnerSlot[2] = MATCH_ActorHandle(m, &second);
    m.runnerSlot[3] = 0;
    m.hitType = 3;
    m.outs = 2;
    // Short to second, second to first: assists and putouts of roster slots 5 and 3.
    const uint16_t record[] = {0x0005, 0x0105, 0x0803, 0x0203, 0xFFFF};
    // Fills the whole record with the end mark first, so no entry of an earlier play can follow
    // the new ones.
    for (uint16_t& e : m.playRecord) e = 0xFFFF;
    for (size_t i = 0; i < std::size(record); ++i) m.playRecord[i] = record[i];
    // Taken before the play, as the test checks the increase. Field 24 of the game record is where
    // the credit lands.
    const int32_t before5 = STATS_GetMatchStat(0, 5, 1, 24, 0);
    const int32_t before3 = STATS_GetMatchStat(0, 3, 1, 24, 0);
    GAMEAUDIO_intro.active = 1;
    // The summary runs once per play and the latch may still be set from before. Without this
    // reset the first call could do nothing; with it, the second call must not credit anyone
    // again.
    PBP_ResetPlayOutsLatch();
    PBP_OnPlayOuts();
    PBP_OnPlayOuts();  // once per play
    EXPECT_EQ(STATS_GetMatchStat(0, 5, 1, 24, 0), before5 + 1);
    EXPECT_EQ(STATS_GetMatchStat(0, 3, 1, 24, 0), before3 + 1);
    for (int32_t slot : {0, 1, 2, 4, 6}) EXPECT_EQ(STATS_GetMatchStat(0, slot, 1, 24, 0), 0) << slot;
    EXPECT_EQ(STATS_GetMatchStat(1, 5, 1, 24, 0), 0) << "the batting side is not credited";
    EXPECT_EQ(GAMEAUDIO_GetPendingIntro(), 0) << "the summary goes straight to naming the safe batter";
}

}  // namespace

namespace {

// What a match left in the commentary's triggers when it was left mid-play: the next match's
// start drops the last match's plays and people and keeps what runs on through the run.
struct LeftByTheLastMatch : flowtest::MatchFlow {
    // Plants a nonzero value in each field that is checked later, before the match is initialised,
    // so that a cleared field can be told from one that was kept.
    void beforeInit() override {
        PBP_TriggerState& t = PBP_triggers;
        t.callPending = 1;
        t.pendingKind = 2;
        t.playOutsDone = 1;
        t.previousBatter = 13;
        t.dealingPitcher = 4;
        t.lastZone = 5;
        t.countSaid[0] = 2;
        t.countSaid[1] = 1;
    }
};

TEST_F(LeftByTheLastMatch, AMatchStartsWithoutTheLastMatchsPendingCallAndPeople) {
    const PBP_TriggerState& t = PBP_triggers;
    EXPECT_EQ(t.callPending, 0) << "no hit-location call of the last match's ball";
    EXPECT_EQ(t.pendingKind, 0);
    EXPECT_EQ(t.playOutsDone, 0) << "the once-per-play latch is armed";
    EXPECT_EQ(t.previousBatter, 0u);
    EXPECT_EQ(t.dealingPitcher, 0u);
    // These must survive the start, so the start cannot simply replace the whole trigger state the
    // way the Triggers fixture does.
    EXPECT_EQ(t.lastZone, 5);
    EXPECT_EQ(t.countSaid[0], 2);
    EXPECT_EQ(t.countSaid[1], 1);
}

// One flat list of numbers. A sound adds three words, a trigger snapshot six and a queued event
// four; since both runs append in the same order, comparing the lists compares the runs.
struct Trace {
    std::vector<int32_t> words;
};
// The observer is a plain function and cannot carry the trace with it, so it finds it here. Null
// means nothing is being recorded.
Trace* trace = nullptr;
void traceSound(int32_t sample, int32_t volume) {
    if (!trace) return;
    // The tick is part of the record, so the same sound at another moment counts as a difference.
    trace->words.push_back(MATCH_state.tickCounter);
    trace->words.push_back(sample);
    trace->words.push_back(volume);
}

struct SeededMatch : flowtest::MatchFlow {
    // Ticks of the match with the reactions and triggers of its own states, recorded.
    Trace play(int ticks) {
        Trace t;
        trace = &t;
        // Seeded before the presentation starts, so that random draws made by the start repeat as
        // well.
        APP_Srand(99);
        startPresentation();
        GAMEAUDIO_SetPlayObserverForTest(traceSound);
        // Chosen to differ from the style in use, so that the first tick is recorded.
        uint8_t lastStyle = 0xFF;
        auto record = [&](int n) {
            for (int i = 0; i < n; ++i) {
                tick();
                GAMEAUDIO_RunEvents(0, 1);
                const PBP_TriggerState& s = PBP_triggers;
                // Skips ticks that tell nothing new, but records every tick while a call is
                // pending, so that the moment it ends shows in the trace.
                if (MATCH_state.commentaryStyle == lastStyle && !s.callPending) continue;
                lastStyle = MATCH_state.commentaryStyle;
                t.words.insert(t.words.end(), {s.callPending, s.pendingKind, s.lastZone, s.playOutsDone,
                                               s.countSaid[0], MATCH_state.commentaryStyle});
            }
        };
        EXPECT_TRUE(runTo(6));
        record(ticks);
        // The pitches are called as the pitch states call them, then the ball is hit.
        for (void (*call)() : {PLAY_StateBall, PLAY_StateStrike, PLAY_StateBall}) {
            // The flags of the pitch before have to be cleared, or the next call would start with
            // its result still set.
            PLAY_ResetPitchFlags();
            call();
            record(ticks);
            PLAY_SetState(6);
        }
        PLAY_ResetPitchFlags();
        MatchState& m = MATCH_state;
        m.ball.pos[1] = 30;
        PLAY_BallContact();
        PLAY_SetState(12);
        record(ticks * 4);
        // Events still queued at the end are added with their delays, so a difference that has not
        // sounded yet is found too.
        for (const AudioEvent& e : GAMEAUDIO_events.slots)
            if (e.state) t.words.insert(t.words.end(), {e.delay, e.argument1, e.argument2, e.tag});
        // The trace is a local variable: observer and pointer have to be dropped before it goes,
        // or a later sound would write to a dead object.
        GAMEAUDIO_SetPlayObserverForTest(nullptr);
        trace = nullptr;
        return t;
    }
};

TEST_F(SeededMatch, OneSeedGivesTheSameAudioAndCommentaryTrace) {
    // What an earlier match of this process leaves: a long-running event task, reaction marks
    // and latches, used clips.
    GAMEAUDIO_events.runs = 100000;
    GAMEAUDIO_crowd.throttleA = GAMEAUDIO_crowd.throttleB = 99990;
    GAMEAUDIO_crowd.burst = GAMEAUDIO_crowd.paDone = 1;
    GAMEAUDIO_crowd.level = GAMEAUDIO_crowd.target = 500;
    const Trace first = play(100);
    // Two empty traces would be equal as well, so the first must hold a fair amount before the
    // comparison means anything.
    EXPECT_GT(first.words.size(), 30u)
        << "the match's states sounded; state " << int(MATCH_state.flowState) << " pitches "
        << int(MATCH_state.sidePitches[0]) << "/" << int(MATCH_state.sidePitches[1]) << " batters "
        << int(MATCH_state.battersThisHalf);
    EXPECT_GT(PBP_triggers.lastZone + MATCH_state.strikes + MATCH_state.balls + MATCH_state.outs, 0);
    // Ends the match and starts another in the same process. The framework's own TearDown then
    // belongs to this second SetUp.
    TearDown();
    SetUp();
    const Trace second = play(100);
    EXPECT_EQ(first.words, second.words);
}

}  // namespace
