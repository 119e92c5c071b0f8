/*
 * Checks how a defensive play on the bases is ruled: force outs, tags, the crash at the plate,
 * umpire signals, the record of who made the outs, and the timing of throws. Each test places a
 * holder with the ball and a runner by hand, calls one rule function directly, then reads the
 * outcome from flags on the actors and from the shared MATCH_state. Because that state is global,
 * cases in a loop call clear() first or undo the earlier result themselves. Order matters in the
 * setup: a fielder is placed before he is given the ball, since the ball is put where he stands.
 */
#include "game/match/baseplay.h"

#include <gtest/gtest.h>

#include "game/league/player.h"
#include "game/league/reward.h"
#include "game/league/settings.h"
#include "game/league/stats.h"
#include "game/match/ball.h"
#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/umpire.h"
#include "game/render/anim.h"
#include "tests/game/match/locomotion_fixture.h"

namespace {

// The two signal numbers are compared with an umpire's figure id, where 160 stands for an umpire
// who has made no call. The other two are field numbers passed to STATS_GetMatchStat.
constexpr int32_t kSafeSignal = 164;
constexpr int32_t kOutSignal = 163;
constexpr int32_t kPutout = 21;
constexpr int32_t kAssist = 22;

struct BasePlay : locomotion::Field {
    void SetUp() override {
        Field::SetUp();
        clear();
    }

    // No runners, nobody holds the ball, nothing recorded or called yet.
    static void clear() {
        // reset() comes first so that the assignments below have the last word on whatever it
        // sets.
        reset();
        MatchState& m = MATCH_state;
        m.outs = 0;
        // Phase 3 is the live play that the rules act on. The cases labelled "play over" switch it
        // to 4 and expect no ruling.
        m.playPhase = 3;
        m.holder = m.lastThrower = m.chaser = 0;
        m.forceOutMade = 0;
        m.assistCount = 0;
        m.lastAssist = 0;
        // 19 is not a base number used here, so a later check that lastCalledBase equals the
        // forced base cannot pass on a leftover value.
        m.lastCalledBase = 19;
        FIELDER_ClearPlayRecord();
        UMPIRE_ClearSafeCalls();
        for (UmpireFigure& u : m.umpires) u.figure.id = 160;
        // Both teams are wiped, not just the runners. runnerIn() only adds flags, so an out,
        // judged or forced mark left by one case would otherwise decide the next one.
        for (PlayerActor& a : m.actors) {
            a.flags &= ~(uint32_t{ACTOR_OUT} | RUNNER_FORCED | RUNNER_JUDGED | RUNNER_TAG_ON_ARRIVAL |
                         RUNNER_OVERRUN | RUNNER_MUST_RETURN | RUNNER_SLIDE_WANTED | FIELDER_TAG_PENDING);
            a.flags2 &= ~(uint32_t{RUNNER2_ON_BASE_BY_SLIDE} | UMPIRE_CALL_MADE);
            a.figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
            a.action = 0;
        }
    }

    static FieldPoint base(int32_t b) { return MATCH_state.basePoint[b]; }

    // Height is fixed at 0, so distances set up by the tests differ in x and z alone.
    static void stand(PlayerActor* a, int32_t x, int32_t z) {
        const int32_t at[3] = {x, 0, z};
        PLAYER_PlaceAt(a, at, -1, 0);
    }
    static void standOn(PlayerActor* a, int32_t b) { stand(a, base(b).x, base(b).z); }

    // A batting-side player (never the batter) in runner slot s, last on `on`, running to `to`.
    static PlayerActor* runnerIn(int32_t s, int32_t on, int32_t to, uint32_t flags = 0) {
        // Actors are stored in blocks of ten per side, so 10 * battingSide() is the first of the
        // batting team. If slot s falls on the batter, team[9] is used instead, which keeps him
        // free for his own role. Flags are added to what the actor already has, so call clear()
        // first when a clean runner is needed.
        MatchState& m = MATCH_state;
        PlayerActor* batter = MATCH_Actor(m, m.batter);
        PlayerActor* team = &m.actors[10 * battingSide()];
        PlayerActor* r = &team[s];
        if (r == batter) r = &team[9];
        r->flags |= ACTOR_ACTIVE | flags;
        r->base = static_cast<uint8_t>(on);
        r->target = static_cast<uint8_t>(to);
        r->slot = static_cast<uint8_t>(s);
        // The link is stored both ways: the actor knows his slot and the slot table holds his
        // handle.
        m.runnerSlot[s] = MATCH_ActorHandle(m, r);
        return r;
    }

    // The fielder holds the ball where he stands.
    static void give(PlayerActor* f) {
        // Call this after placing the fielder. The ball takes his position at this moment and does
        // not follow him if he is moved later. Its velocity is zeroed so that a flight from an
        // earlier step does not carry on.
        MatchState& m = MATCH_state;
        m.holder = MATCH_ActorHandle(m, f);
        for (int i = 0; i < 3; ++i) m.ball.pos[i] = f->pos[i];
        m.ball.vel[0] = m.ball.vel[1] = m.ball.vel[2] = 0;
    }

    // The team comes from the ACTOR_SIDE flag and the player from the slot bits, shifted down to a
    // plain number. Callers read a value before and after the play and compare the two, so no
    // starting total is assumed.
    static int32_t stat(const PlayerActor* a, int32_t field) {
        return STATS_GetMatchStat((a->flags & ACTOR_SIDE) ? 1 : 0,
                                  static_cast<int32_t>((a->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT), 1,
                                  field, 0);
    }
};

// For each base the runner is forced to, one call must produce the whole ruling: the out, the
// signal, the play record, the putout for the holder and the assist for the last thrower.
TEST_F(BasePlay, AForceOutCallsTheBasesUmpireAndCreditsThePutoutAndTheAssist) {
    struct Case {
        int32_t forcedTo, position;
        int32_t umpire;  // index of the umpire who signals
    };
    // Home plate has no umpire of its own index: the home-plate umpire makes the call.
    const Case cases[] = {{2, 4, 2}, {3, 5, 3}, {4, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forcedTo);
        clear();
        MatchState& m = MATCH_state;
        // The table's umpire index 0 for home relies on this setup, so the test stops here if the
        // plate umpire is a different one.
        ASSERT_EQ(m.plateUmpire, 1u);
        PlayerActor* holder = fielder(c.position);
        PlayerActor* thrower = fielder(1);
        standOn(holder, c.forcedTo);
        give(holder);
        m.lastThrower = MATCH_ActorHandle(m, thrower);
        PlayerActor* r = runnerIn(c.forcedTo - 1, c.forcedTo - 1, c.forcedTo, RUNNER_FORCED);
        // Halfway between the two bases the runner is on neither bag, so the force is still open.
        stand(r, (base(c.forcedTo - 1).x + base(c.forcedTo).x) / 2,
              (base(c.forcedTo - 1).z + base(c.forcedTo).z) / 2);
        // Read before the play, because the checks below expect a rise of exactly one.
        const int32_t putouts = stat(holder, kPutout), assists = stat(thrower, kAssist);

        FIELDER_ForceAtBase();

        EXPECT_TRUE(r->flags & ACTOR_OUT);
        EXPECT_TRUE(r->flags2 & UMPIRE_CALL_MADE);
        EXPECT_EQ(m.umpires[c.umpire].figure.id, kOutSignal);
        EXPECT_EQ(m.lastCalledBase, c.forcedTo);
        EXPECT_EQ(m.forceOutMade, 1);
        // An entry packs the fielder's position in the low bits, one bit for the base the runner
        // came from, and the kind of out. Forced from first to second with position 4, it is 4 |
        // 4096 | 512 = 4612.
        EXPECT_EQ(m.playRecord[0], c.position | (PLAY_RECORD_BASE0 << (c.forcedTo - 1)) | PLAY_RECORD_FORCE);
        EXPECT_EQ(m.playRecord[1], PLAY_RECORD_END);
        EXPECT_EQ(stat(holder, kPutout), putouts + 1);
        EXPECT_EQ(stat(thrower, kAssist), assists + 1);
        EXPECT_EQ(m.lastAssist, m.lastThrower);
        ASSERT_EQ(m.assistCount, 1);
        // The assist list holds the player's slot number, while lastAssist holds an actor handle,
        // so the two are not interchangeable.
        EXPECT_EQ(m.assistFielders[0], (thrower->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
    }
}

// Each row breaks one condition of a valid force and keeps the others, so a wrong out points at
// the condition that was ignored.
TEST_F(BasePlay, NoForceWithoutAForcedRunnerStillOffHisBase) {
    struct Case {
        const char* what;
        uint32_t flags;
        bool onBag, holderOnBag, over;
    };
    const Case cases[] = {
        {"not forced", 0, false, true, false},
        {"already on the base he is forced to", RUNNER_FORCED, true, true, false},
        {"holder off the base", RUNNER_FORCED, false, false, false},
        {"play over", RUNNER_FORCED, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        MatchState& m = MATCH_state;
        PlayerActor* holder = fielder(4);
        if (c.holderOnBag)
            standOn(holder, 2);
        else
            stand(holder, base(2).x + 200, base(2).z);
        give(holder);
        if (c.over) m.playPhase = 4;
        PlayerActor* r = runnerIn(1, 1, 2, c.flags);
        // The comma joins two steps into the single statement of the else branch. The runner is
        // put on first and then moved 300 along z, so he stands on neither first nor second.
        if (c.onBag)
            standOn(r, 2);
        else
            standOn(r, 1), r->pos[2] += 300;

        FIELDER_ForceAtBase();

        // The flag, the record and the signal are checked together, since a refused force must
        // leave no trace in any of them.
        EXPECT_FALSE(r->flags & ACTOR_OUT);
        EXPECT_EQ(m.playRecord[0], PLAY_RECORD_END);
        EXPECT_EQ(m.umpires[2].figure.id, 160);
    }
}

// Starts from a close play that does get a signal, then changes one input at a time until the
// umpire stays still.
TEST_F(BasePlay, TheUmpireSignalsOnlyCloseLivePlaysAndASafeCallOnce) {
    MatchState& m = MATCH_state;
    PlayerActor* r = runnerIn(1, 1, 2);
    UmpireFigure& second = m.umpires[2];

    // The ball is far from second now but gets there within the prediction.
    const FieldPoint b = base(2);
    // With nobody holding the ball, the closeness of the play has to come from its flight.
    m.holder = 0;
    m.ball.pos[0] = b.x + 1000;
    m.ball.pos[1] = 48;
    m.ball.pos[2] = b.z;
    // Velocity is 16.16 fixed point per tick. Starting 1000 away and moving 100 a tick, the ball
    // is at the base after the 10 ticks set below. With the 5 ticks of the first quiet case it is
    // still 500 away.
    m.ball.vel[0] = -100 << 16;
    m.ball.vel[1] = m.ball.vel[2] = 0;
    m.ball.arrivalTicks = 10;
    UMPIRE_Signal(r, 2, 1);
    EXPECT_EQ(second.figure.id, kSafeSignal);
    // The memory is kept per base and holds the runner's handle. This is what silences a second
    // safe call for him until UMPIRE_ClearSafeCalls() runs.
    EXPECT_EQ(m.safeCallMemory[2], MATCH_ActorHandle(m, r));

    // Put back to 160 so that a repeated signal would show. Otherwise the old signal would still
    // be standing and the check could not tell the difference.
    second.figure.id = 160;
    UMPIRE_Signal(r, 2, 1);
    EXPECT_EQ(second.figure.id, 160) << "a safe call is not repeated";
    UMPIRE_ClearSafeCalls();
    UMPIRE_Signal(r, 2, 1);
    EXPECT_EQ(second.figure.id, kSafeSignal);

    struct Case {
        const char* what;
        int32_t arrival, outs, phase, base;
        uint32_t out;
    };
    // The signalled play has arrival 10, no outs, phase 3, base 2 and a runner who is not out.
    // Every row departs from that in one value.
    const Case quiet[] = {
        {"the ball will not be near", 5, 0, 3, 2, 0},
        {"three outs", 10, 3, 3, 2, 0},
        {"play over", 10, 0, 4, 2, 0},
        {"runner already out", 10, 0, 3, 2, ACTOR_OUT},
        {"no such base", 10, 0, 3, 5, 0},
    };
    for (const Case& c : quiet) {
        SCOPED_TRACE(c.what);
        // The safe-call memory is emptied per case, so silence cannot be explained by an earlier
        // call.
        UMPIRE_ClearSafeCalls();
        for (UmpireFigure& u : m.umpires) u.figure.id = 160;
        m.ball.arrivalTicks = static_cast<int16_t>(c.arrival);
        m.outs = static_cast<uint8_t>(c.outs);
        m.playPhase = static_cast<uint8_t>(c.phase);
        // The out flag is removed before the case's own is added. Without that, the "runner
        // already out" row would also silence the row after it.
        r->flags = (r->flags & ~ACTOR_OUT) | c.out;
        UMPIRE_Signal(r, c.base, 0);
        // All umpires are looked at, so a signal from the wrong one fails too.
        for (const UmpireFigure& u : m.umpires) EXPECT_EQ(u.figure.id, 160);
        EXPECT_FALSE(r->flags2 & UMPIRE_CALL_MADE);
    }
}

TEST_F(BasePlay, ThePutoutListMergesAFieldersPlaysAndKeepsTheLastNine) {
    MatchState& m = MATCH_state;
    PlayerActor* second = fielder(3);
    PlayerActor* first = fielder(2);
    PlayerActor* r0 = runnerIn(0, 0, 1);
    PlayerActor* r1 = runnerIn(1, 1, 2);

    // The same fielder acts twice in a row, so both plays end up in one entry: 3 from the throw,
    // then 4096 for the runner from first and 512 for the force, 4611 in total. The next fielder
    // opens a new entry.
    FIELDER_RecordPlay(second, nullptr, 0);  // took the throw
    FIELDER_RecordPlay(second, r1, PLAY_RECORD_FORCE);
    FIELDER_RecordPlay(first, r0, PLAY_RECORD_FORCE);
    EXPECT_EQ(m.playRecord[0], 3 | 4096 | 512);
    EXPECT_EQ(m.playRecord[1], 2 | 2048 | 512);
    EXPECT_EQ(m.playRecord[2], PLAY_RECORD_END);

    // A runner who scored (base 4) has no base bit.
    r1->base = 4;
    FIELDER_RecordPlay(fielder(0), r1, PLAY_RECORD_TAG);
    EXPECT_EQ(m.playRecord[2], 0 | 256);

    FIELDER_ClearPlayRecord();
    // Two fielders alternate because consecutive plays by one man would merge. The order is 7, 6,
    // 7, 6 and so on. Once the first 7 is pushed out, indexes 0 to 8 read 6, 7, 6, 7, 6, 7, 6, 7,
    // 6.
    for (int i = 0; i < 10; ++i) FIELDER_RecordPlay(fielder(i % 2 ? 6 : 7), nullptr, 0);
    // Ten alternating entries: the first is pushed out and the list has no end mark left.
    EXPECT_EQ(m.playRecord[0], 6);
    EXPECT_EQ(m.playRecord[8], 6);
    EXPECT_EQ(m.playRecord[7], 7);
    FIELDER_ClearPlayRecord();
    EXPECT_EQ(m.playRecord[0], PLAY_RECORD_END);
}

// Three placements around a holder on second cover the three answers of the tag watch: out, safe
// and no ruling.
TEST_F(BasePlay, ATagCatchesARunnerOffTheBaseAndASafeRunnerGetsTheSafeCall) {
    MatchState& m = MATCH_state;
    PlayerActor* holder = fielder(4);
    standOn(holder, 2);
    give(holder);
    m.lastThrower = MATCH_ActorHandle(m, fielder(8));

    // Off the bag within reach of the tag: out.
    PlayerActor* r = runnerIn(1, 1, 2);
    // Offsets of 50 on both axes are about 71 away in a straight line and still count, while 57
    // along x alone does not in the last part. The reach is therefore not a plain circle around
    // the holder.
    stand(r, holder->pos[0] + 50, holder->pos[2] - 50);
    FIELDER_TagWatch();
    EXPECT_TRUE(r->flags & ACTOR_OUT);
    EXPECT_EQ(m.playRecord[0], 4 | 4096 | PLAY_RECORD_TAG);
    EXPECT_EQ(m.lastAssist, m.lastThrower);
    // A tag is an out without a force, so the force marker must stay clear although the assist is
    // still remembered in lastAssist.
    EXPECT_EQ(m.forceOutMade, 0);
    EXPECT_EQ(m.assistCount, 0) << "only force outs list the assist";

    // On the bag before the tag: safe, called once.
    clear();
    // clear() took the ball away, so the holder has to be placed and given it again.
    standOn(holder, 2);
    give(holder);
    // Base and target are both 2, which describes a runner who has arrived and is not between
    // bases.
    r = runnerIn(1, 2, 2);
    standOn(r, 2);
    FIELDER_TagWatch();
    EXPECT_FALSE(r->flags & ACTOR_OUT);
    // RUNNER_JUDGED shows that a ruling was made even though the runner is not out. In the last
    // part neither flag may be set.
    EXPECT_TRUE(r->flags & RUNNER_JUDGED);
    EXPECT_EQ(m.umpires[2].figure.id, kSafeSignal);

    // Out of reach: nothing.
    clear();
    standOn(holder, 2);
    give(holder);
    r = runnerIn(1, 1, 2);
    stand(r, holder->pos[0] + 57, holder->pos[2]);
    FIELDER_TagWatch();
    EXPECT_FALSE(r->flags & (uint32_t{ACTOR_OUT} | RUNNER_JUDGED));
}

// The runner stands close enough to be tagged, so what saves him from the tag is the crash mark
// that FIELDER_PlateBlocked() puts on him. The order of the two calls matters: mark first, then
// watch.
TEST_F(BasePlay, ARunnerBurstingHomeAtACatcherOnThePlateCrashesInsteadOfBeingTagged) {
    PlayerActor* catcher = fielder(0);
    standOn(catcher, 4);
    give(catcher);
    PlayerActor* r = runnerIn(3, 3, 4);
    stand(r, catcher->pos[0] - 30, catcher->pos[2] + 40);
    r->burstTicks = 6;
    EXPECT_EQ(FIELDER_PlateBlocked(r), 1);
    EXPECT_TRUE(r->flags & RUNNER_TAG_ON_ARRIVAL);
    FIELDER_TagWatch();
    EXPECT_FALSE(r->flags & ACTOR_OUT);
    // The burst has gone from 6 to 10 ticks by now, so he keeps bursting into the catcher.
    EXPECT_EQ(r->burstTicks, 10);

    struct Case {
        const char* what;
        bool holderOnPlate;
        int32_t target, burst;
        uint32_t flags;
        int answer;
        bool keepsMark;
    };
    // Once set, the mark is enough without any burst left, as the first row shows. An unmarked
    // runner needs a burst, must head for base 4 and must not be sliding. A holder off the plate
    // cancels even an existing mark.
    const Case cases[] = {
        {"marked earlier", true, 4, 0, RUNNER_TAG_ON_ARRIVAL, 1, true},
        {"not marked, no burst", true, 4, 0, 0, 0, false},
        {"sliding in", true, 4, 5, RUNNER_SLIDE_WANTED, 0, false},
        {"not heading home", true, 3, 5, 0, 0, false},
        {"holder off the plate clears the mark", false, 4, 5, RUNNER_TAG_ON_ARRIVAL, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.holderOnPlate)
            standOn(catcher, 4);
        else
            stand(catcher, base(4).x + 300, base(4).z + 300);
        r->target = static_cast<uint8_t>(c.target);
        r->burstTicks = static_cast<int16_t>(c.burst);
        // Both marks are removed before the case's flags are added, so a mark kept by one row
        // cannot answer for the next.
        r->flags = (r->flags & ~(RUNNER_TAG_ON_ARRIVAL | RUNNER_SLIDE_WANTED)) | c.flags;
        EXPECT_EQ(FIELDER_PlateBlocked(r), c.answer);
        EXPECT_EQ((r->flags & RUNNER_TAG_ON_ARRIVAL) != 0, c.keepsMark);
    }
}

// The f values noted in the table match the rating scaled from 0..99 to 0..255 and cut to a whole
// number: 80 * 255 / 99 gives 206. The chances move along the steps 10, 12, 15, 18 and 20. A
// weight gap of 15 or 30 moves one step from the equal-weight value, and a gap of 40 moves two.
TEST_F(BasePlay, ACrashDropsTheBallByTheRatingsAndWeights) {
    // Seeds with a known first draw: the crash's only draw decides out or dropped.
    struct Case {
        int32_t fielding, runnerWeight, fielderWeight;
        int32_t chance;  // percent
    };
    const Case cases[] = {
        {99, 200, 200, 10},                                          // f 255
        {80, 200, 200, 12},                                          // f 206
        {60, 200, 200, 15},                                          // f 154
        {50, 200, 200, 18},                                          // f 128
        {30, 200, 200, 20},                                          // f 77
        {60, 240, 200, 10},                                          // a heavy runner knocks less loose
        {60, 215, 200, 12}, {60, 170, 200, 18}, {60, 200, 240, 20},  // a heavy fielder holds on less well
        {60, 200, 215, 18}, {60, 200, 170, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fielding << " " << c.runnerWeight << " " << c.fielderWeight);
        for (int32_t side : {-1, 0}) {  // a draw just below and just at the threshold
            clear();
            MatchState& m = MATCH_state;
            PlayerActor* catcher = fielder(0);
            standOn(catcher, 4);
            give(catcher);
            PlayerActor* r = runnerIn(3, 3, 4, RUNNER_TAG_ON_ARRIVAL);
            stand(r, catcher->pos[0], catcher->pos[2] + 30);
            r->speed = 6 << 16;
            PLAYER_SetRecordField(MATCH_Record(m, catcher->record), 24, c.fielding);
            PLAYER_SetRecordField(MATCH_Record(m, catcher->record), 3, c.fielderWeight);
            PLAYER_SetRecordField(MATCH_Record(m, r->record), 3, c.runnerWeight);
            // Reads the weight back, so a value the record cannot hold fails here and not later as
            // a puzzling chance.
            ASSERT_EQ(PLAYER_GetRecordField(MATCH_Record(m, r->record), 3), c.runnerWeight);

            // Find a generator state whose next draw lies at the threshold (or one below).
            const int32_t threshold = c.chance * 32767 / 100 + side;
            uint32_t state[6];
            MATCH_RandomGetState(state);
            bool found = false;
            // The state is saved before each draw. When the draw is the wanted one, that saved
            // state is put back, so the next draw, made inside FIELDER_TagCrash(), repeats it. An
            // extra draw ahead of the decision would break this setup.
            for (int i = 0; i < 200000 && !found; ++i) {
                uint32_t probe[6];
                MATCH_RandomGetState(probe);
                const int32_t draw = MATCH_Rand15();
                if (draw == threshold) {
                    MATCH_RandomSetState(probe);
                    found = true;
                }
            }
            ASSERT_TRUE(found);

            FIELDER_TagCrash(r, catcher);

            // Both players go into the same action whichever way the draw falls. The outcomes
            // differ in the out flag, the holder and the runner's route or figure.
            EXPECT_EQ(catcher->action, 32768u);
            EXPECT_EQ(r->action, 32768u);
            EXPECT_EQ(catcher->figure.id, 112);
            if (side == 0) {
                EXPECT_TRUE(r->flags & ACTOR_OUT) << "held on";
                EXPECT_EQ(r->target, ROUTE_DUGOUT) << "the out runner gets up and walks off";
                EXPECT_EQ(m.holder, MATCH_ActorHandle(m, catcher));
            } else {
                EXPECT_FALSE(r->flags & ACTOR_OUT) << "dropped";
                EXPECT_EQ(r->figure.id, 60);
                EXPECT_EQ(m.holder, 0u);
                // After a drop the runner is marked as judged, so he has a ruling without being
                // out.
                EXPECT_TRUE(r->flags & RUNNER_JUDGED);
            }
        }
    }
}

// The runner's position is identical in both halves. The one difference is that in the second the
// holder is already in the tag animation with a tag pending, which turns the safe slide into an
// out.
TEST_F(BasePlay, ASlideIntoAReachingTagIsOutAndIntoNoneSafe) {
    MatchState& m = MATCH_state;
    PlayerActor* holder = fielder(5);
    standOn(holder, 3);
    give(holder);
    PlayerActor* r = runnerIn(2, 2, 3);
    stand(r, base(3).x + 20, base(3).z - 20);

    FIELDER_TagOnSlide(r);
    EXPECT_FALSE(r->flags & ACTOR_OUT);
    EXPECT_TRUE(r->flags & RUNNER_JUDGED);

    clear();
    standOn(holder, 3);
    give(holder);
    r = runnerIn(2, 2, 3);
    stand(r, base(3).x + 20, base(3).z - 20);
    // Starts the animation right on its tag frame, the moment at which the reach counts.
    ANIM_Play(&holder->figure, 111, 0, FIELDER_TagFrame(111));
    holder->flags |= FIELDER_TAG_PENDING;
    FIELDER_TagOnSlide(r);
    EXPECT_TRUE(r->flags & ACTOR_OUT);
    // The runner came from second, so his base bit is 2048 << 2 = 8192, and the entry is 5 | 8192
    // | 256 = 8453.
    EXPECT_EQ(m.playRecord[0], 5 | 8192 | PLAY_RECORD_TAG);
}

TEST_F(BasePlay, AReachingTagTurnsTowardTheRunnerInSmallSteps) {
    PlayerActor* holder = fielder(3);
    standOn(holder, 2);
    give(holder);
    PlayerActor* r = runnerIn(1, 1, 2);
    stand(r, base(2).x + 100, base(2).z - 100);
    // Headings run over 1024 units. The holder faces the runner's opposite direction, half a
    // circle on: 600 + 512 - 1024 = 88.
    r->figure.heading = 600;  // the tag reaches toward 88

    // Not reaching yet: nothing to keep going.
    EXPECT_EQ(FIELDER_TryTag(r), 0);

    const int32_t tagFrame = FIELDER_TagFrame(111);
    ANIM_Play(&holder->figure, 111, 300, tagFrame + 5);
    holder->flags |= FIELDER_TAG_PENDING;
    ASSERT_EQ(holder->figure.id, 111);
    // The frame is read back from the figure and not assumed to be tagFrame + 5, so the check
    // below holds for whatever frame the animation really took.
    const int32_t frame = holder->figure.frame;
    EXPECT_EQ(FIELDER_TryTag(r), 1);
    // One call turns him by 16 units, from 300 to 284. That leaves 284 - 88 = 196 to go, which is
    // too far, so the pending tag is dropped while the call still answers 1.
    EXPECT_EQ(holder->figure.heading, 284);
    // The animation is held back by two frames a call but does not go below the tag frame, which
    // keeps the arm out while he turns.
    EXPECT_EQ(holder->figure.frame, frame - 2 > tagFrame ? frame - 2 : tagFrame);
    EXPECT_FALSE(holder->flags & FIELDER_TAG_PENDING) << "196 units still to turn: out of reach";

    // Close to the runner's line the reach goes on.
    holder->figure.heading = 150;
    // The previous call cleared the pending flag, so it has to be set again. From 150 the turn
    // ends at 134, just 46 units from the line, and this time the flag survives.
    holder->flags |= FIELDER_TAG_PENDING;
    EXPECT_EQ(FIELDER_TryTag(r), 1);
    EXPECT_EQ(holder->figure.heading, 134);
    EXPECT_TRUE(holder->flags & FIELDER_TAG_PENDING);

    // The runner on his base is past tagging.
    standOn(r, 2);
    EXPECT_EQ(FIELDER_TryTag(r), 0);
}

TEST_F(BasePlay, ThrowTicksFollowTheArmAndTheDistance) {
    MatchState& m = MATCH_state;
    PlayerActor* p = fielder(1);
    // Flipping the lowest bit of the batting side gives the side in the field, and its team number
    // is what rewards are stored under.
    const int32_t fieldingTeam = m.teams[(m.battingSide & 1) ^ 1];
    struct Case {
        int32_t arm;
        bool reward;
        int32_t speed;
    };
    // An arm of -1 means that no thrower is passed, which gives a default speed of 25. The reward
    // raises both the rated and the default speed.
    const Case speeds[] = {{0, false, 20}, {99, false, 28}, {99, true, 51}, {-1, false, 25}, {-1, true, 38}};
    for (const Case& c : speeds) {
        SCOPED_TRACE(testing::Message() << c.arm << " " << c.reward);
        SETTINGS_block.teamRewards[fieldingTeam] = 0;
        if (c.reward) REWARD_ActivateForTeam(2, fieldingTeam);
        if (c.arm >= 0) PLAYER_SetRecordField(MATCH_Record(m, p->record), 22, c.arm);
        EXPECT_EQ(FIELDER_ThrowSpeed(c.arm >= 0 ? p : nullptr), c.speed);
    }
    // The reward must be off again, or the flight times below would be computed from the raised
    // arm speed.
    SETTINGS_block.teamRewards[fieldingTeam] = 0;

    // 0.8 x distance / (0.97 x speed); a throw past the flat range takes 33 ticks more.
    struct Flight {
        int32_t arm, distance, speed, ticks;
    };
    // A speed of 0 asks for the thrower's own. In the first row, 0.8 * 600 / (0.97 * 30) is about
    // 16.5, which gives 16 ticks.
    const Flight flights[] = {{0, 600, 30, 16}, {99, 2000, 0, 53}, {0, 1000, 0, 38}};
    const int32_t from[3] = {0, 0, 0};
    for (const Flight& f : flights) {
        SCOPED_TRACE(f.distance);
        PLAYER_SetRecordField(MATCH_Record(m, p->record), 22, f.arm);
        const int32_t to[3] = {0, 0, f.distance};
        // The arm speed is scaled by 72089 / 65536, about 1.1, and rounded: 28 becomes 31 and 20
        // becomes 22. For 2000 units that makes 1600 / (0.97 * 31), about 53 ticks.
        const int32_t speed = f.speed ? f.speed : (FIELDER_ThrowSpeed(p) * 72089 + 32768) >> 16;
        const int32_t longThrow = f.distance > BALL_FlatThrowRange(speed) + 160 ? 33 : 0;
        EXPECT_EQ(FIELDER_ThrowTicks(p, from, to, f.speed), f.ticks + longThrow);
    }
    // A throw that covers no distance takes no time.
    EXPECT_EQ(FIELDER_ThrowTicks(p, from, from, 0), 0);

    FIELDER_InitTagTimes();
    const PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    ASSERT_NE(pitcher, nullptr);
    // The stored tag times cover bases 0 to 3. Each is the pitcher's throw to that base plus the
    // tag animation's ticks and 28 more.
    for (int b = 0; b < 4; ++b) {
        const int32_t at[3] = {base(b).x, base(b).y, base(b).z};
        EXPECT_EQ(m.tagTime[b], FIELDER_ThrowTicks(const_cast<PlayerActor*>(pitcher), nullptr, at, 0) +
                                    FIELDER_TagTicks(111) + 28)
            << b;
    }
}

TEST_F(BasePlay, TheLivePlayStepWatchesForTags) {
    MatchState& m = MATCH_state;
    PlayerActor* holder = fielder(4);
    standOn(holder, 2);
    give(holder);
    PlayerActor* r = runnerIn(1, 1, 2);
    stand(r, holder->pos[0] + 50, holder->pos[2] - 50);  // off the bag, within the tag's reach
    // The runner is already where a tag would succeed, so the flow state is the one thing that
    // holds the ruling back. States 12 and 19 let the same situation through.
    m.flowState = 6;
    MATCH_StepPlayAI();
    EXPECT_FALSE(r->flags & ACTOR_OUT) << "no play is live before the pitch";
    for (uint8_t state : {12, 19}) {
        SCOPED_TRACE(int(state));
        r->flags &= ~ACTOR_OUT;  // the last out sent him off: back off the bag, not out
        ROUTE_Stop(r);
        // Sets base, target and slot again, because the out has changed where he was heading.
        r = runnerIn(1, 1, 2);
        stand(r, holder->pos[0] + 50, holder->pos[2] - 50);
        m.flowState = state;
        MATCH_StepPlayAI();
        EXPECT_TRUE(r->flags & ACTOR_OUT);
    }
}

}  // namespace
