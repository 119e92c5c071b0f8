/*
 * Drives a match's flow tick by tick and checks what the states leave in the global match block:
 * who stands where, who is up, and what the log and the score box hold. The fixture's tests begin
 * from a started match and tick until a wanted state, while the plain tests write a few fields of
 * the block and call one flow function directly. Both kinds share MATCH_state, so a plain test
 * first sets the fields its answer depends on. Players are named by handles, which are the index
 * in m.actors plus one, with the home side at indexes 0 to 9 and the visitors at 10 to 19.
 */
#include "game/match/flow.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/broadcast/camera.h"
#include "game/ingame/hud.h"
#include "game/league/gamelog.h"
#include "game/match/field.h"
#include "game/match/matchstate.h"
#include "game/match/reversecam.h"
#include "game/match/route.h"
#include "game/render/anim.h"
#include "tests/game/match/flow_fixture.h"

namespace {

using flowtest::MatchFlow;

// The match is exact on all three axes, with no tolerance, so a player who stops one unit short of
// his spot fails.
bool on(const int32_t pos[3], const FieldPoint& p) { return pos[0] == p.x && pos[1] == p.y && pos[2] == p.z; }

TEST_F(MatchFlow, FirstTicksBringTheFirstBatterUpToThePitch) {
    MatchState& m = MATCH_state;
    EXPECT_EQ(m.flowState, 0);
    EXPECT_EQ(PLAY_StateRoutineOf(m.stateRoutine), &PLAY_StateStartGame);
    // runTo gives up after 2000 ticks and returns false, so a flow that sticks in an earlier state
    // fails here instead of hanging.
    ASSERT_TRUE(runTo(6));
    EXPECT_EQ(PLAY_StateRoutineOf(m.stateRoutine), &PLAY_StatePitch);

    // The visitors bat first: the home team fields.
    EXPECT_EQ(m.fieldingTeam, 1u);
    // Handle 11 is actors[10], the first of the visitors, just as the fielding team's handle 1 is
    // actors[0].
    EXPECT_EQ(m.battingTeam, 11u);
    for (int p = 0; p < 9; ++p) {
        SCOPED_TRACE(p);
        const PlayerActor& a = m.actors[p];
        EXPECT_TRUE(on(a.pos, m.fieldSpot[p]));
        EXPECT_TRUE(a.flags & ACTOR_ACTIVE);
    }
    EXPECT_EQ(m.actors[0].figure.id, 156);  // the catcher crouches
    EXPECT_EQ(m.actors[1].figure.heading, 640);
    // The catcher's handle 1 is actors[0] and the pitcher's handle 2 is actors[1], the two figures
    // checked just above.
    EXPECT_EQ(m.catcher, 1u);
    EXPECT_EQ(m.pitcher, 2u);
    EXPECT_EQ(m.holder, m.pitcher);
    for (int u = 0; u < MATCH_UMPIRES; ++u) {
        SCOPED_TRACE(u);
        EXPECT_TRUE(on(m.umpires[u].pos, m.umpireSpot[u]));
        EXPECT_EQ(m.umpires[u].figure.id, 160);
        EXPECT_EQ(m.umpires[u].word, 1u);
    }

    // The leadoff hitter of the visitors stands in his box.
    const PlayerActor* batter = MATCH_Actor(m, m.batter);
    ASSERT_NE(batter, nullptr);
    // The batting order holds offsets within a side, not handles, so the visitors' first ten
    // indexes are skipped before the offset is added.
    EXPECT_EQ(batter, &m.actors[10 + m.battingOrder[1][0]]);
    EXPECT_EQ(MATCH_Actor(m, m.onDeck), &m.actors[10 + m.battingOrder[1][1]]);
    const FieldPoint* box = MATCH_FieldPoint(m, m.boxPoint);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(on(batter->pos, *box));
    EXPECT_EQ(batter->figure.id, 33);
    EXPECT_EQ(m.atBatPitches, 0);
    EXPECT_EQ(m.pickoffBase, 19);

    // The log names a player by his roster slot with the top bit set, so the slot is cut out of
    // the flags word before the entry is built.
    const uint8_t slot = static_cast<uint8_t>((batter->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
    const std::vector<uint8_t> log(m.log, m.log + m.logLength);
    // The fixture resets the log and appends the start entry itself, so the flow's own part is the
    // batter-up code and the batter's byte.
    EXPECT_EQ(log,
              (std::vector<uint8_t>{GAMELOG_START, GAMELOG_BATTER_UP, static_cast<uint8_t>(0x80 | slot)}));

    // The flow then waits for the pitch.
    for (int i = 0; i < 50; ++i) MatchFlow::tick();
    EXPECT_EQ(m.flowState, 6);
}

// The pads of the sides with players drive the batter and the pitcher from the half's start,
// and each new batter goes to the batting side's first pad.
TEST_F(MatchFlow, TheHalfsStartGivesThePadsTheBatterAndThePitcher) {
    // A pad side of 0 is the home team, 1 the visitors and 2 nobody. The fixture leaves the pads
    // at 2, and they are changed here before the first tick so that the half's start already finds
    // them.
    MatchState& m = MATCH_state;
    m.padSides[0] = 2;  // sampled, never given a player
    m.padSides[1] = 0;  // the home side fields first
    m.padSides[2] = 1;
    m.padSides[3] = 1;
    ASSERT_TRUE(runTo(3));
    PlayerActor* batter = MATCH_Actor(m, m.batter);
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    ASSERT_NE(batter, nullptr);
    ASSERT_NE(pitcher, nullptr);
    const uint32_t none = 0;
    // Pad 1 plays the fielding home side and gets the pitcher. Pads 2 and 3 both play the
    // visitors, but the batter goes to pad 2, the lower of them, and pad 3 drives nobody.
    const uint32_t drives[4] = {none, m.pitcher, m.batter, none};
    for (int n = 0; n < 4; ++n) EXPECT_EQ(m.pads[n].actor, drives[n]) << "slot " << n;
    EXPECT_EQ(MATCH_Pad(m, pitcher->pad), &m.pads[1]);
    EXPECT_EQ(MATCH_Pad(m, batter->pad), &m.pads[2]);

    // Moves the order on and enters the new-batter state without playing a pitch. The state must
    // be set by hand, because the flow still stands at 3 and runTo(3) would return at once.
    PLAY_AdvanceOrder();
    PLAY_SetState(2);
    ASSERT_TRUE(runTo(3));
    PlayerActor* next = MATCH_Actor(m, m.batter);
    ASSERT_NE(next, batter);
    EXPECT_EQ(m.pads[2].actor, m.batter);
    // The link is kept at both ends, the pad holding the actor's handle and the actor holding his
    // pad, so both are checked after the change of batter.
    EXPECT_EQ(MATCH_Pad(m, next->pad), &m.pads[2]);
    EXPECT_EQ(batter->pad, 0u) << "the last batter let go of the pad";
    EXPECT_EQ(m.pads[3].actor, none);
}

// The score box follows the flow: the line score shows from a half's start, goes when the
// batter comes up, and shows again while the pitcher gets ready (the release hides it). Every
// pitch's set-up posts the scoreboard's mode (kind 1), the batter's card and the marker.
TEST_F(MatchFlow, TheLineScoreShowsAtTheHalfsStartAndWhileThePitcherGetsReady) {
    MatchState& m = MATCH_state;
    // runTo tests the state before it ticks, so it returns as soon as state 2 is entered, while
    // the line score raised by the half's start still stands.
    ASSERT_TRUE(runTo(2));
    EXPECT_EQ(m.lineScoreShown, 1) << "the half's start";
    ASSERT_TRUE(runTo(3));
    EXPECT_EQ(m.lineScoreShown, 0) << "the new batter";
    ASSERT_TRUE(runTo(6));
    for (int32_t kind : {1, 8, 15}) EXPECT_EQ(HUD_IsWidgetShown(kind), 1) << "kind " << kind;
    bool shown = false;
    // The state is tested again after the tick, so a line score raised by a later state does not
    // count. The loop ends on success, on leaving state 6, or after 2000 ticks.
    for (int i = 0; i < 2000 && m.flowState == 6 && !shown; ++i) {
        tick();
        shown = m.flowState == 6 && m.lineScoreShown == 1;
    }
    EXPECT_TRUE(shown) << "the pitcher gets ready under the score box";
}

// A reverse fielding camera chosen for a computer batting side is noted in the match, where
// the frame asks for it.
TEST_F(MatchFlow, TheReverseFieldingCameraIsNotedInTheMatch) {
    // Cleared first, so that the 1 read below can come from this choice of camera alone.
    MATCH_ReverseCameraUsed = 0;
    CAMERA_ChooseFieldingDef(2, 3);
    EXPECT_EQ(MATCH_ReverseCameraUsed, 1);
    // Writes through the camera's hook instead of the variable, which shows that the hook and the
    // direct read reach the same place.
    CAMERA_GetMatchHooks().setReverseCameraUsed(0);
    EXPECT_EQ(MATCH_ReverseCameraUsed, 0);
}

TEST_F(MatchFlow, SameSeedReplaysTheSameBlock) {
    ASSERT_TRUE(runTo(6));
    // The whole block is kept as raw bytes, so the comparison covers every field of it, including
    // those no other test names.
    std::vector<uint8_t> first(sizeof(MatchState));
    std::memcpy(first.data(), &MATCH_state, first.size());
    uint32_t state[6];
    MATCH_RandomGetState(state);
    // Ends and restarts the match inside one test. SetUp seeds the league's, the presentation's
    // and the match's generators afresh, and the pair leaves one started match for the framework's
    // own TearDown.
    TearDown();
    SetUp();
    ASSERT_TRUE(runTo(6));
    std::vector<uint8_t> second(sizeof(MatchState));
    std::memcpy(second.data(), &MATCH_state, second.size());
    EXPECT_EQ(first, second);
    // The generator is compared on its own, so a run that drew a different number of random values
    // fails even if the blocks agree.
    uint32_t again[6];
    MATCH_RandomGetState(again);
    EXPECT_TRUE(std::equal(state, state + 6, again));
}

TEST(GameOver, ByInningScoreAndOuts) {
    struct Case {
        const char* what;
        // The batting side is 0 for the home team and 1 for the visitors, and three outs mean that
        // the half is over.
        uint8_t inning, innings, tie, battingSide, outs, home, visitors;
        int over;
    };
    // Before the last inning a lead ends nothing. From then on a home lead ends the game at once
    // in the home half, as 4-3 with one out, but in the visitors' half only at three outs. A
    // visitors' lead needs the home half completed. A tie ends the game once the tie inning is
    // reached and the home half is over, even in the fifth of nine, and a tie inning of 255 lets
    // the ninth go on.
    const Case cases[] = {
        {"before the last inning", 8, 9, 9, 0, 3, 5, 1, 0},
        {"walk-off in the ninth with one out", 9, 9, 9, 0, 1, 4, 3, 1},
        {"walk-off in extra innings with no out", 11, 9, 255, 0, 0, 6, 5, 1},
        {"bottom of the ninth still behind", 9, 9, 255, 0, 2, 3, 4, 0},
        {"bottom of the ninth ends behind", 9, 9, 255, 0, 3, 3, 4, 1},
        {"home ahead after the top of the ninth", 9, 9, 255, 1, 3, 4, 3, 1},
        {"top of the ninth with outs to go", 9, 9, 255, 1, 2, 4, 3, 0},
        {"visitors ahead after the top of the ninth", 9, 9, 255, 1, 3, 3, 4, 0},
        {"tie after the ninth with tie inning 9", 9, 9, 9, 0, 3, 2, 2, 1},
        {"tie after the ninth with tie inning 255", 9, 9, 255, 0, 3, 2, 2, 0},
        {"tie inning reached before the last", 5, 9, 5, 0, 3, 2, 2, 1},
    };
    MatchState& m = MATCH_state;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.inning = c.inning;
        m.inningsToPlay = c.innings;
        m.tieInning = c.tie;
        m.battingSide = c.battingSide;
        m.outs = c.outs;
        m.totals[0].runs = c.home;
        m.totals[1].runs = c.visitors;
        EXPECT_EQ(PLAY_IsGameOver(), c.over);
    }
    // A tie counts as not ahead: 3-3 answers 1, and one more home run on the board turns it to 0.
    m.totals[0].runs = 3;
    m.totals[1].runs = 3;
    EXPECT_EQ(MATCH_IsHomeNotAhead(), 1);
    m.totals[0].runs = 4;
    EXPECT_EQ(MATCH_IsHomeNotAhead(), 0);
}

TEST(SkipRequests, GrantedFromThePlaysBitsOutsideNetworkGamesAndTheContest) {
    MatchState& m = MATCH_state;
    struct Case {
        const char* what;
        uint8_t network, contest, bits;
        int32_t which;
        int granted;
        uint8_t bitsAfter;
    };
    // Bit 1 grants the batting side's request and bit 4 the request for either. Bits 1 and 2
    // together, the value 3, do not add up to either. The last column shows that asking leaves the
    // bits as they were.
    const Case cases[] = {
        {"batting side asked", 0, 0, 1, PLAY_SKIP_BATTING, 1, 1},
        {"fielding side not asked", 0, 0, 1, PLAY_SKIP_FIELDING, 0, 1},
        {"either, asked for either", 0, 0, 4, PLAY_SKIP_EITHER, 1, 4},
        {"either is its own request", 0, 0, 3, PLAY_SKIP_EITHER, 0, 3},
        {"nobody asked", 0, 0, 0, PLAY_SKIP_EITHER, 0, 0},
        {"network game", 1, 0, 7, PLAY_SKIP_BATTING, 0, 7},
        {"home-run contest", 0, 1, 7, PLAY_SKIP_EITHER, 0, 7},
    };
    // With no pad given to a side, the answer can come from the stored bits alone.
    for (uint8_t& side : m.padSides) side = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.networkGame = c.network;
        m.contest = c.contest;
        m.skipRequests = c.bits;
        EXPECT_EQ(PLAY_SkipRequested(c.which), c.granted);
        EXPECT_EQ(m.skipRequests, c.bitsAfter);
    }
    // The block outlives the test, so the network and contest marks are taken back before the next
    // one runs.
    m.networkGame = m.contest = 0;
    PLAY_ClearSkipRequests();
    EXPECT_EQ(m.skipRequests, 0);
}

TEST(SkipRequests, APadHoldingTheSkipControlAsksForItsSideAndForSidesWithoutPlayers) {
    MatchState& m = MATCH_state;
    struct Case {
        const char* what;
        uint8_t visitorsPad;  // 1 when a pad plays the visitors (fielding here)
        int32_t which;
        int granted;
    };
    // Pad 0 plays the home side, which bats, and holds the control. With no pad for the visitors
    // its press also answers for the fielders, unless the no-fallback flag is given. Once pad 1
    // plays the visitors, the fielders have a player of their own and pad 0 no longer speaks for
    // them.
    const Case cases[] = {
        {"the batting side's own pad", 0, PLAY_SKIP_BATTING, 1},
        {"fielders without a player fall back to any pad", 0, PLAY_SKIP_FIELDING, 1},
        {"no fallback for fielders without a player", 0, PLAY_SKIP_FIELDING | PLAY_SKIP_NO_FALLBACK, 0},
        {"fielders with an idle player of their own", 1, PLAY_SKIP_FIELDING, 0},
        {"either side", 1, PLAY_SKIP_EITHER | PLAY_SKIP_NO_FALLBACK, 1},
    };
    m.networkGame = m.contest = 0;
    m.battingSide = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint8_t& side : m.padSides) side = 2;
        // Each case begins with blank pads and no sides, so a second pad given to the visitors in
        // one case is gone in the next.
        for (PadSlot& p : m.pads) p = PadSlot{};
        m.padSides[0] = 0;
        m.pads[0].pressed = 0x1000;
        if (c.visitorsPad) m.padSides[1] = 1;
        // Stored bits grant a request by themselves, as the test above shows, so a bit left by one
        // case would answer the next without a press.
        PLAY_ClearSkipRequests();
        EXPECT_EQ(PLAY_SkipRequested(c.which), c.granted);
    }
    m.pads[0].pressed = 0;
    EXPECT_EQ(PLAY_SkipRequested(PLAY_SKIP_BATTING), 0) << "a request, once granted, was cleared";
    for (uint8_t& side : m.padSides) side = 2;
    PLAY_ClearSkipRequests();
}

TEST(BattingOrder, WrapsAfterTheNinthBatter) {
    MatchState& m = MATCH_state;
    m.battingSide = 1;
    m.orderPosition[1] = 0;
    // The home side's place is set to a value of its own, so that an advance made on the wrong
    // side would show.
    m.orderPosition[0] = 4;
    // The order is reversed, place 0 holding offset 8 and place 8 offset 0, so that an order place
    // mistaken for an offset gives a different player.
    for (int i = 0; i < 9; ++i) m.battingOrder[1][i] = static_cast<uint8_t>(8 - i);
    PLAY_AssignTeams();
    std::vector<int> wrapped;
    for (int i = 1; i <= 18; ++i)
        if (PLAY_AdvanceOrder()) wrapped.push_back(i);
    // Starting from place 0, the ninth call returns to the top and reports it, and so does the
    // eighteenth. The other sixteen calls report nothing.
    EXPECT_EQ(wrapped, (std::vector<int>{9, 18}));
    EXPECT_EQ(m.orderPosition[0], 4);  // the side in the field keeps its place
    // From the last place, 8, the order holds offset 0. One further on wraps to place 0 and offset
    // 8, and two further on is place 1 and offset 7.
    m.orderPosition[1] = 8;
    EXPECT_EQ(PLAY_BatterInOrder(1, 0), &m.actors[10 + 0]);
    EXPECT_EQ(PLAY_BatterInOrder(1, 1), &m.actors[10 + 8]);  // the leadoff hitter again
    EXPECT_EQ(PLAY_BatterInOrder(1, 2), &m.actors[10 + 7]);
}

TEST(StateTable, IdsNameTheRoutinesInStateOrder) {
    // The block stores a routine as a number, not as a pointer. Zero and one past the last number
    // both give no routine, and state 0 therefore has a number other than zero.
    EXPECT_EQ(PLAY_StateRoutineOf(0), nullptr);
    EXPECT_EQ(PLAY_StateRoutineOf(PLAY_STATES + 1), nullptr);
    const PLAY_StateRoutine expected[] = {&PLAY_StateStartGame,  &PLAY_StateStartHalf, &PLAY_StateNewBatter,
                                          &PLAY_StateWaitScript, &PLAY_StatePrePitch,  &PLAY_StateBatterReady,
                                          &PLAY_StatePitch};
    for (int32_t s = 0; s < 7; ++s) {
        // Setting a state must change the state number and its routine together, since the tick
        // runs the routine while the tests and runTo read the number.
        PLAY_SetState(s);
        EXPECT_EQ(MATCH_state.flowState, s);
        EXPECT_EQ(PLAY_StateRoutineOf(MATCH_state.stateRoutine), expected[s]);
    }
    PLAY_SetState(28);
    EXPECT_EQ(PLAY_StateRoutineOf(MATCH_state.stateRoutine), &PLAY_StateFinal);
}

}  // namespace

namespace {

using flowtest::MatchFlow;

TEST_F(MatchFlow, PlacingTheTeamsSendsTheBattersAndTheHitterToTheDugout) {
    MatchState& m = MATCH_state;
    PLAY_AssignTeams();
    // The game-start pass comes first and the ordinary one second. Both begin from the same
    // disturbed positions, so nothing is carried over from one to the other.
    for (uint8_t first : {1, 0}) {
        SCOPED_TRACE(int(first));
        // Position 7, 7 lies on none of the expected places, so a player whom the call leaves
        // alone can be told from one it moved.
        for (PlayerActor& a : m.actors) {
            a.pos[0] = 7;
            a.pos[2] = 7;
            a.flags |= ACTOR_ACTIVE;
            a.base = 2;
        }
        // A stale cover of a base, which the placing must clear.
        m.coverer[2] = 5;
        m.presentation[PLAY_SHOW_GAME_START] = first;
        // The hitter of the last at-bat: the zero-length routes to the spots end facing him.
        const PlayerActor& batter = m.actors[13];
        m.batter = MATCH_ActorHandle(m, &batter);
        PLAY_PlaceTeamsForBatter();
        for (int i = 10; i < 20; ++i) {
            const PlayerActor& a = m.actors[i];
            if (first) {
                EXPECT_EQ(a.pos[0], 7) << i;  // the first batter of a game comes from the intro
                continue;
            }
            // The batting side goes to dugout point 1, leaves the field and takes base 5, in place
            // of the base 2 it was given above.
            EXPECT_EQ(a.pos[0], m.dugoutPoint[1].x) << i;
            EXPECT_EQ(a.pos[2], m.dugoutPoint[1].z) << i;
            EXPECT_EQ(a.base, 5) << i;
            EXPECT_FALSE(a.flags & ACTOR_ACTIVE) << i;
        }
        for (int p = 0; p < 9; ++p) {
            const PlayerActor& a = m.actors[p];
            EXPECT_EQ(a.pos[0], m.fieldSpot[p].x) << p;
            EXPECT_EQ(a.pos[2], m.fieldSpot[p].z) << p;
            EXPECT_EQ(a.figure.id, 107) << p;
            // The batter is a reference, so the heading is worked out from where the call left
            // him: still at 7, 7 in the first pass and in the dugout in the second.
            if (p == 0)
                EXPECT_EQ(a.figure.heading, 128);  // the catcher on his spot faces the mound
            else
                EXPECT_EQ(a.figure.heading, ROUTE_Heading(a.pos, batter.pos)) << p;
            EXPECT_EQ(a.target, 7) << p;
            EXPECT_EQ(a.action, 512u) << p;
            EXPECT_TRUE(a.flags & ACTOR_ACTIVE) << p;
        }
        // The tenth actor of the fielding side has no spot among the nine, so he waits at his own
        // side's dugout point.
        EXPECT_EQ(m.actors[9].pos[0], m.dugoutPoint[0].x);
        EXPECT_EQ(m.actors[9].base, 5);
        EXPECT_EQ(m.coverer[2], 0u);
    }
}

TEST_F(MatchFlow, FieldersForThePitchFaceHomeFromWhereTheyStood) {
    MatchState& m = MATCH_state;
    PLAY_AssignTeams();
    m.batter = 0;  // with a batter the zero-length routes turn them to him
    // From deep right field a fielder turns toward home plate before the move.
    m.actors[8].pos[0] = -1024;
    // Where the fielder stands before the call decides his heading, so his place is set by hand
    // instead of being left on his spot.
    m.actors[8].pos[1] = 0;
    m.actors[8].pos[2] = 4400;
    m.actors[3].pos[0] = 0;
    m.actors[3].pos[2] = -500;
    PLAY_PlaceFieldersForPitch();
    // A full turn is 1024 units and 512 is half of one. The angle of 1024 over 4400 is about 13.1
    // degrees, or 37 units, which gives 549. The tolerance of 2 takes up the rounding.
    EXPECT_NEAR(m.actors[8].figure.heading, 549, 2);  // 512 + atan(1024 / 4400)
    // This fielder stands behind the plate on the z axis, so he turns the opposite way and his
    // heading is 0.
    EXPECT_EQ(m.actors[3].figure.heading, 0);
    EXPECT_EQ(m.actors[1].figure.heading, 640);  // the pitcher faces the plate from the rubber
    EXPECT_EQ(m.actors[0].figure.id, 156);
    EXPECT_EQ(m.fieldersPositioned, 1);
    EXPECT_FALSE(m.actors[9].flags & ACTOR_ACTIVE);
    EXPECT_EQ(m.actors[9].base, 5);
}

}  // namespace
