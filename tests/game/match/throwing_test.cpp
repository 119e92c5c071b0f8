#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/broadcast/gameaudio.h"
#include "game/broadcast/phraseclips.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/speech.h"
#include "game/ingame/aim.h"
#include "game/ingame/aimstate.h"
#include "game/ingame/padmap.h"
#include "game/league/difficulty.h"
#include "game/match/ball.h"
#include "game/match/ballground.h"
#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/fixed16.h"
#include "game/match/matchstate.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/runnerai.h"
#include "game/match/runspeed.h"
#include "game/render/anim.h"
#include "game/shell/datadirs.h"
#include "tests/game/match/locomotion_fixture.h"
#include "tests/support/speechfiles.h"

namespace {

// The same physics stepped tick by tick: the ball is in the air while its height stays at or
// above the ground, each bounce keeps its share of the speeds, and the roll slows each tick.
int32_t stepped(int32_t d, int32_t vh, int32_t vv, int32_t h) {
    const int64_t g = BALL_GRAVITY;
    const auto above = [&](int64_t h2, int64_t v, int64_t n) { return h2 + 2 * v * n + g * n * n >= 0; };
    int64_t n = 0;
    while (above(2 * (int64_t{h} << 16), vv, n + 1)) ++n;
    const auto whole_ticks = [](int64_t dist, int64_t speed) {
        int64_t k = 0;
        while ((k + 1) * speed <= dist) ++k;
        return k;
    };
    if (n * vh >= d) return static_cast<int32_t>(whole_ticks(d, vh));
    int64_t r = d - n * vh, T = n;
    int32_t vi = static_cast<int32_t>(-(vv + g * n));
    const int32_t k0 = BALL_Ground[BALL_GROUND_RESTITUTION], k1 = BALL_Ground[BALL_GROUND_RETENTION];
    while (vi >= 13107) {
        vi = FIX_mul(vi, k0 + k1 - 65536);
        vh = FIX_mul(vh, k1);
        int64_t nb = 0;
        while (above(0, vi, nb + 1)) ++nb;
        if (nb * vh >= r) return static_cast<int32_t>(T + whole_ticks(r, vh));
        r -= nb * vh;
        T += nb;
    }
    int64_t covered = 0;
    int32_t v = vh;
    while (covered < r && T < 100000) {
        if (v < 13107) break;
        covered += v;
        v = FIX_mul(v, BALL_Ground[BALL_GROUND_ROLL]);
        ++T;
    }
    return static_cast<int32_t>(T);
}

TEST(BallFlightTicks, MatchesTheBallSteppedTickByTick) {
    int32_t saved[6];
    std::memcpy(saved, BALL_Ground, sizeof saved);
    BALL_Ground[BALL_GROUND_RESTITUTION] = 32768;
    BALL_Ground[BALL_GROUND_RETENTION] = 52429;
    BALL_Ground[BALL_GROUND_ROLL] = 62259;
    struct Case {
        int32_t d, vh, vv, h;
    };
    const Case cases[] = {
        {500, 30, 5, 100},    // caught in the air
        {3000, 30, 5, 100},   // during the first bounce
        {4200, 30, 8, 0},     // after a few bounces
        {6000, 30, 8, 128},   // rolling
        {90000, 30, 8, 128},  // stops short of the distance
        {2000, 40, -2, 200},  // thrown downward
        {1573, 35, 0, 0},     // on the ground from the start
    };
    for (const Case& c : cases) {
        const int32_t d = c.d << 16, vh = c.vh << 16, vv = c.vv << 16;
        EXPECT_EQ(BALL_FlightTicks(d, vh, vv, c.h), stepped(d, vh, vv, c.h))
            << c.d << " " << c.vv << " " << c.h;
    }
    // The roll alone: it ends when the distance is covered, or when the ball stops first.
    EXPECT_EQ(BALL_RollTicks(100 << 16, 50 << 16, 65536), 2);
    EXPECT_EQ(BALL_RollTicks(1 << 30, 13107, 65536), 1000);
    EXPECT_EQ(BALL_RollTicks(1 << 30, 13106, 65536), 0);
    std::memcpy(BALL_Ground, saved, sizeof saved);
}

struct Throwing : locomotion::Field {
    void SetUp() override {
        Field::SetUp();
        clear();
    }

    static void clear() {
        reset();
        MatchState& m = MATCH_state;
        m.outs = 0;
        m.holder = m.chaser = m.thrower = m.cutoffMan = 0;
        m.wildThrow = 0;
        m.throwTarget = 19;
        m.playPhase = 3;
        m.flowState = 19;
        m.ball.live = 1;
        m.ball.kind = 1;
        FIELDER_HardThrow() = 0;
        FIELDER_ClearPlayBytes();
        for (PlayerActor& a : m.actors) {
            a.figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
            a.flags2 &= ~ACTOR2_CHASING_RUNNER;
            a.animEvents = 0;
            a.action = 0;
            ROUTE_Reset(&a);
        }
        for (uint32_t h = m.battingTeam; h < m.battingTeam + 10; ++h) {
            PlayerActor* a = MATCH_Actor(m, h);
            a->flags &=
                ~(uint32_t{ACTOR_OUT} | RUNNER_FORCED | RUNNER_MUST_RETURN | RUNNER_OVERRUN | RUNNER_SLIDING);
            a->base = 5;
        }
        RUNNER_ResetPlan();
        setWord(DIFF_ERRORS, 0);
    }

    static PlayerActor* by(uint32_t handle) { return MATCH_Actor(MATCH_state, handle); }
    static void place(PlayerActor* a, int32_t x, int32_t z, int32_t heading = 0) {
        const int32_t at[3] = {x, 0, z};
        PLAYER_PlaceAt(a, at, -1, heading);
    }
    static void placeAt(PlayerActor* a, int32_t base) {
        place(a, MATCH_state.basePoint[base].x, MATCH_state.basePoint[base].z);
    }
    static void hold(PlayerActor* a) {
        MATCH_state.holder = MATCH_ActorHandle(MATCH_state, a);
        MATCH_state.ball.pos[0] = a->pos[0], MATCH_state.ball.pos[1] = 0, MATCH_state.ball.pos[2] = a->pos[2];
    }

    // Batting-side runner k in slot s, standing on `base` and running to `target`.
    static PlayerActor* runner(int32_t k, int32_t s, int32_t base, int32_t target, bool forced) {
        MatchState& m = MATCH_state;
        PlayerActor* r = by(m.battingTeam + static_cast<uint32_t>(k));
        r->flags |= ACTOR_ACTIVE;
        if (forced) r->flags |= RUNNER_FORCED;
        r->base = static_cast<uint8_t>(base);
        r->target = static_cast<uint8_t>(target);
        m.runnerSlot[s] = m.battingTeam + static_cast<uint32_t>(k);
        const FieldPoint &a = m.basePoint[base], &b = m.basePoint[target > 4 ? base : target];
        place(r, (a.x + b.x) / 2, (a.z + b.z) / 2);
        return r;
    }
    static void ballTimes(std::initializer_list<int32_t> t) {
        int i = 0;
        for (int32_t v : t) RUNNER_Plan().BallThrowTicks[i++] = v;
    }
};

TEST_F(Throwing, BallTimesWhileThePitchIsOnItsWay) {
    MatchState& m = MATCH_state;
    m.flowState = 8;
    m.ball.live = 0;
    int32_t a[5], b[5];
    hold(by(m.catcher));
    EXPECT_EQ(FIELDER_BallTimesToBases(a, b), 8);
    EXPECT_EQ(a[1], a[3]);
    EXPECT_GT(a[2], a[1]);
    EXPECT_EQ(a[4], a[0]);
    const int32_t plain[3] = {a[1], a[2], a[3]};
    hold(by(m.pitcher));
    m.pitchHeldTicks = 20;
    EXPECT_EQ(FIELDER_BallTimesToBases(a, b), 7);
    for (int base = 1; base < 4; ++base) EXPECT_EQ(a[base], plain[base - 1] + 60 + 30);
    m.holder = 0;
    m.ball.live = 1;
    m.ball.arrivalTicks = 25;
    EXPECT_EQ(FIELDER_BallTimesToBases(a, b), 6);
    for (int base = 1; base < 4; ++base) EXPECT_EQ(b[base], plain[base - 1] + 25);
}

// The release term by where the holder stands: nothing on the base, 16 on the home-plate side
// of z = 2,240 (deep left field too), 33 beyond it.
TEST_F(Throwing, BallTimesInLivePlayAddTheRelease) {
    MatchState& m = MATCH_state;
    struct Case {
        int32_t x, z, release;
    };
    const Case cases[] = {{-700, 700, 16}, {-3200, 600, 16}, {-600, 3200, 33}};
    PlayerActor* first = by(m.firstBaseman);
    PlayerActor* f = by(m.shortstop);
    int32_t at[3] = {m.basePoint[1].x, 0, m.basePoint[1].z};
    for (int32_t state : {12, 19}) {
        for (const Case& c : cases) {
            clear();
            m.flowState = static_cast<uint8_t>(state);
            runner(1, 0, 0, 1, true);
            placeAt(first, 1);
            m.coverer[1] = m.firstBaseman;
            place(f, c.x, c.z);
            hold(f);
            int32_t a[5], b[5];
            EXPECT_EQ(FIELDER_BallTimesToBases(a, b), state == 12 ? 20 : 30);
            int32_t vh, vv;
            const int32_t d = PLAYER_GroundDistance(f->pos, at);
            const int32_t s = FIX_mul(FIX_mul(FIELDER_ThrowSpeed(f), 75366), 72089);
            BALL_SolveThrow(d, 128, s, &vh, &vv, 0);
            const int32_t flight = BALL_FlightTicks(d << 16, vh, vv, 0);
            const int32_t run = PLAYER_TicksToPoint(f, f->pos, at, 1);
            const int32_t cover = PLAYER_TicksToPoint(first, nullptr, at, 1);
            EXPECT_EQ(a[1] - std::min(run, std::max(flight, cover)), c.release) << c.x << "," << c.z;
            EXPECT_EQ(a[2], -1);  // nobody can be played at second
        }
    }
    clear();
    runner(1, 0, 0, 1, true);
    placeAt(f, 1);
    hold(f);
    int32_t a[5], b[5];
    FIELDER_BallTimesToBases(a, b);
    EXPECT_EQ(a[1], 0);
}

TEST_F(Throwing, TheTargetFollowsTheForcesTagsAndTheCutoff) {
    MatchState& m = MATCH_state;
    RunnerPlan& p = RUNNER_Plan();
    // No runner to play: far out the ball goes hard to the cut-off man, nearer nowhere.
    for (int32_t z : {3400, 2000}) {
        clear();
        PlayerActor* lf = by(m.outfielders[0]);
        place(lf, -672 - z, 672);
        hold(lf);
        FIELDER_ChooseThrowTarget();
        EXPECT_EQ(m.throwTarget, z > 2400 ? 10 : 19);
        EXPECT_EQ(FIELDER_HardThrow(), z > 2400 ? 1 : 0);
    }
    // The double-play check: the force at second when the relay to first still beats the batter.
    clear();
    PlayerActor* r1 = runner(1, 1, 1, 2, true);
    runner(0, 0, 0, 1, true);
    placeAt(by(m.secondBaseman), 2);
    m.coverer[2] = m.secondBaseman;
    place(by(m.shortstop), -1700, 900);
    hold(by(m.shortstop));
    ballTimes({90, 50, 20, 60, 90});
    p.TicksNext[1] = 60;
    p.TicksNext[0] = 300;
    (void)r1;
    FIELDER_ChooseThrowTarget();
    EXPECT_EQ(m.throwTarget, 2);
    EXPECT_EQ(FIELDER_HardThrow(), 1);
    // A certain tag play at home beats even a final force.
    for (int32_t homeTime : {0, 5}) {
        clear();
        m.outs = 2;
        runner(0, 0, 0, 1, true);
        runner(2, 3, 3, 4, false);
        placeAt(by(m.catcher), 0);
        hold(by(m.catcher));
        ballTimes({homeTime, 30, 90, 90, homeTime});
        p.TicksNext[0] = 100;  // the batter is out at first by 85: a final force
        p.TicksNext[3] = 50;
        FIELDER_ChooseThrowTarget();
        EXPECT_EQ(m.throwTarget, homeTime == 0 ? 4 : 1) << homeTime;
    }
}

TEST_F(Throwing, AClosePlayMakesTheThrowHard) {
    MatchState& m = MATCH_state;
    for (int32_t margin : {1, 119, 120, 300}) {
        clear();
        runner(0, 0, 0, 1, true);
        placeAt(by(m.shortstop), 2);
        hold(by(m.shortstop));
        ballTimes({400, 115, 400, 400, 400});
        RUNNER_Plan().TicksNext[0] = 100 + margin;
        FIELDER_ChooseThrowTarget();
        EXPECT_EQ(m.throwTarget, 1);
        EXPECT_EQ(FIELDER_HardThrow(), margin < 120 ? 1 : 0) << margin;
    }
}

TEST_F(Throwing, AHolderOnTheBaseOfTheOnlyForceKeepsTheBall) {
    MatchState& m = MATCH_state;
    PlayerActor* first = by(m.firstBaseman);
    placeAt(first, 1);
    hold(first);
    runner(0, 0, 0, 1, true);
    int32_t a[5], b[5];
    FIELDER_BallTimesToBases(a, b);
    ASSERT_EQ(a[1], 0);
    RUNNER_UpdateTimings(1);
    FIELDER_HolderStep();
    EXPECT_EQ(m.throwTarget, 1);
    EXPECT_EQ(m.thrower, 0u);
    EXPECT_EQ(by(m.holder), first);
    EXPECT_FALSE(FIELDER_ThrowPending(first));
}

// The throw by distance: a toss at half speed, the short throw at 0.75 unless hard, the
// class's own throw beyond, the long throw far out and the pivot on a double play.
TEST_F(Throwing, TheThrowFollowsTheDistanceAndTheHardButton) {
    MatchState& m = MATCH_state;
    struct Case {
        int32_t d;
        bool hard;
        int32_t pivot;
        int32_t anim;
        int32_t factor;  // 16.16 of the thrower's speed
    };
    const Case cases[] = {
        {300, false, 0, 81, 32768},  {800, false, 0, 80, 49152},  {800, true, 0, 79, 75366},
        {1300, false, 0, 79, 65536}, {2600, false, 0, 79, 65536}, {1300, true, 1, 93, 75366},
    };
    PlayerActor* ss = by(m.shortstop);
    PlayerActor* first = by(m.firstBaseman);
    for (const Case& c : cases) {
        clear();
        placeAt(first, 1);
        place(ss, -1700, 900);
        ss->figure.heading = FIELDER_HeadingTo(ss->pos, first->pos);  // facing him: class 4
        hold(ss);
        FIELDER_HardThrow() = c.hard ? 1 : 0;
        FIELDER_Throw(11, 1, c.pivot, c.d, ss->pos[0], 64, ss->pos[2], first, ss);
        EXPECT_EQ(ss->figure.id, c.anim) << c.d << (c.hard ? " hard" : "");
        EXPECT_EQ(m.ball.relaunchSpeed, FIX_mul(FIELDER_ThrowSpeed(ss), c.factor)) << c.d;
        EXPECT_TRUE(FIELDER_ThrowPending(ss));
        EXPECT_EQ(by(m.chaser), first);
    }
}

// The commentary on with a clip table that puts clip k at k x 256 of the first archive, so
// that a queued offset names its clip.
class SpeechOn {
  public:
    explicit SpeechOn(const std::string& root) {
        std::vector<uint32_t> entries(PBP_CLIPS);
        for (int32_t k = 0; k < PBP_CLIPS; ++k)
            entries[k] = speechfiles::entry(0, static_cast<uint32_t>(k) * 256);
        speechfiles::writeoffsettable(root, speechfiles::offsettable(entries));
        SETTINGS_block.announcerVolume = 0x10000;
        SPEECH_SetStreamForTest(&stream);
        APP_SetSpeechEnabledForTest(1);
        SPEECH_Open();
    }
    ~SpeechOn() {
        SPEECH_Close();
        APP_SetSpeechEnabledForTest(0);
        SPEECH_SetStreamForTest(nullptr);
    }
    // The lines queued since the last call: each its priority and its clips.
    static std::vector<std::pair<int32_t, std::vector<int32_t>>> lines() {
        const SpeechQueue& q = SPEECH_Queue();
        std::vector<std::pair<int32_t, std::vector<int32_t>>> out;
        bool open = false;
        for (int32_t i = 0; i < q.used; ++i) {
            if (q.offset[i] == SPEECH_END) {
                open = false;
                continue;
            }
            if (!open) out.push_back({q.priority[i], {}});
            open = true;
            out.back().second.push_back(q.offset[i] / 256);
        }
        SPEECH_StopAll();
        return out;
    }

  private:
    static constexpr SpeechStream stream = {
        [] {}, [] {}, [] {}, [](int32_t) {}, [] {}, [](int32_t) {}, [](int32_t, int32_t) {}, [] { return 1; },
    };
};

// A throw to a base whose runner stands on it or on the base before is called once, at
// the priority of throws, with a wording of that base; no runner to play and the contest
// keep the commentator quiet.
TEST_F(Throwing, AThrowToABaseARunnerPlaysIsCalledForThatBase) {
    MatchState& m = MATCH_state;
    SpeechOn speech(dir_.path());
    PlayerActor* ss = by(m.shortstop);
    PlayerActor* first = by(m.firstBaseman);
    struct Case {
        const char* what;
        int32_t target, runnerBase;  // 0: no runner
        bool contest, hard;
        int32_t calledBase;  // -1: nothing said
    };
    const Case cases[] = {
        {"to second, runner from first", 2, 1, false, false, 2},
        {"to first, runner on first", 1, 1, false, false, 1},
        {"hard to third, runner on second", 3, 2, false, true, 3},
        {"home (4), runner on third", 4, 3, false, false, 0},
        {"to third, runner from first", 3, 1, false, false, -1},
        {"to first, nobody on", 1, 0, false, false, -1},
        {"to the pitcher", 19, 1, false, false, -1},
        {"to second in the contest", 2, 1, true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        m.contest = c.contest ? 1 : 0;
        if (c.runnerBase) runner(1, c.runnerBase, c.runnerBase, c.runnerBase + 1, true);
        placeAt(first, 1);
        place(ss, -1700, 900);
        ss->figure.heading = FIELDER_HeadingTo(ss->pos, first->pos);
        hold(ss);
        FIELDER_HardThrow() = c.hard ? 1 : 0;
        SPEECH_StopAll();
        FIELDER_Throw(11, c.target, 0, 800, ss->pos[0], 64, ss->pos[2], first, ss);
        EXPECT_TRUE(FIELDER_ThrowPending(ss));
        const auto said = SpeechOn::lines();
        if (c.calledBase < 0) {
            EXPECT_TRUE(said.empty());
            continue;
        }
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].first, 13);
        ASSERT_EQ(said[0].second.size(), 1u);
        const int32_t first_clip = pbpclip::THROW_TO_BASE + 3 * c.calledBase;
        EXPECT_GE(said[0].second[0], first_clip);
        EXPECT_LT(said[0].second[0], first_clip + 3);
    }
    m.contest = 0;
}

// A human holder's throw ends the mouse's throw menu: the button is taken, then the throw
// starts and the mouse goes back to the fielder with the ball; a holder who is his own
// receiver gives the mouse back at once.
TEST_F(Throwing, AHumanThrowHandsTheMouseBackToTheFielder) {
    MatchState& m = MATCH_state;
    PlayerActor* ss = by(m.shortstop);
    PlayerActor* first = by(m.firstBaseman);
    struct Case {
        const char* what;
        PlayerActor* holder;
        int32_t aimBefore;
        bool throws;
    };
    const Case cases[] = {
        {"a throw picked in the menu", ss, AIM_THROW_LEFT, true},
        {"the holder stands on the base he picked", first, AIM_THROWING_RIGHT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        placeAt(first, 1);
        m.coverer[1] = m.firstBaseman;
        place(ss, -1700, 900);
        hold(c.holder);
        c.holder->pad = 1;
        m.pads[0].buttonMap = 0;
        m.pads[0].pressed = static_cast<uint16_t>(PAD_ButtonMapById(0)->mask[11]);  // throw to first
        AIM_state.activity |= AIMA_ACTIVE | AIMA_FIELDING;
        AIM_SetState(c.aimBefore);
        FIELDER_HolderStep();
        EXPECT_EQ(FIELDER_ThrowPending(c.holder), c.throws);
        EXPECT_EQ(AIM_GetState(), AIM_FIELD_BALL);
        c.holder->pad = 0;
    }
    m.pads[0].pressed = 0;
    AIM_Init();
}

// The catcher's snap throw while the pitch is on its way, and the hard throw from the knees
// inside its frame window and range; outside either the thrower's class default is thrown.
TEST_F(Throwing, SnapAndKneesThrowsKeepToTheirConditions) {
    MatchState& m = MATCH_state;
    PlayerActor* catcher = by(m.catcher);
    PlayerActor* ss = by(m.shortstop);
    PlayerActor* second = by(m.secondBaseman);
    struct Case {
        const char* what;
        bool snap;      // else the shortstop on his knees
        int32_t phase;  // play phase (snap) or figure frame (knees)
        int32_t d;
        int32_t anim, follow;
        int32_t factor;  // 16.16 on top of the hard throw's 1.15
    };
    const Case cases[] = {
        {"snap throw during the pitch", true, 1, 1800, 155, 158, 78643},
        {"no snap once the ball is in play", true, 3, 1800, 79, -1, 65536},
        {"knees throw in its window", false, 40, 1000, 86, 87, 45875},
        {"knees frame too early", false, 30, 1000, 79, -1, 65536},
        {"knees throw too far", false, 40, 2000, 79, -1, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        PlayerActor* thrower = c.snap ? catcher : ss;
        placeAt(second, 2);
        if (c.snap) {
            placeAt(catcher, 0);
            m.playPhase = static_cast<uint8_t>(c.phase);
            FIELDER_SnapThrow() = 1;
        } else {
            place(ss, -1700, 900);
            ss->figure.heading = FIELDER_HeadingTo(ss->pos, second->pos);  // facing him: class 4
            ss->figure.frame = c.phase;
            ss->action = 1u << 7;
        }
        hold(thrower);
        thrower->figure.queued = -1;
        FIELDER_HardThrow() = 1;
        FIELDER_Throw(11, 2, 0, c.d, thrower->pos[0], 64, thrower->pos[2], second, thrower);
        EXPECT_EQ(thrower->figure.id, c.anim);
        EXPECT_EQ(thrower->figure.queued, c.follow);
        EXPECT_EQ(m.ball.relaunchSpeed, FIX_mul(FIX_mul(FIELDER_ThrowSpeed(thrower), 75366), c.factor));
        if (c.snap) {
            EXPECT_EQ(FIELDER_SnapThrow(), c.phase == 1 ? 0 : 1);
            if (c.phase == 1) {
                EXPECT_GE(thrower->figure.frame, 10);
            }
        }
        thrower->action = 0;
        FIELDER_SnapThrow() = 0;
    }
}

TEST_F(Throwing, WildHardThrowsNeedTheErrorsOptionAndARunner) {
    MatchState& m = MATCH_state;
    PlayerActor* ss = by(m.shortstop);
    PlayerActor* first = by(m.firstBaseman);
    for (int errors : {0, 1}) {
        for (bool onBase : {false, true}) {
            int wild = 0;
            for (int k = 0; k < 200; ++k) {
                clear();
                setWord(DIFF_ERRORS, errors);
                if (onBase) runner(1, 1, 1, 1, false);
                placeAt(first, 1);
                place(ss, -1700, 900);
                hold(ss);
                FIELDER_HardThrow() = 1;
                FIELDER_Throw(11, 1, 0, 1300, ss->pos[0], 64, ss->pos[2], first, ss);
                wild += m.wildThrow == 1;
            }
            if (errors && onBase)
                EXPECT_GT(wild, 0);
            else
                EXPECT_EQ(wild, 0) << errors << onBase;
        }
    }
}

TEST_F(Throwing, TheLeadPointMeetsARunningReceiver) {
    MatchState& m = MATCH_state;
    PlayerActor* ss = by(m.shortstop);
    PlayerActor* second = by(m.secondBaseman);
    place(ss, -1700, 600);
    place(second, -900, 1500);
    const int32_t to[3] = {m.basePoint[2].x, 0, m.basePoint[2].z};
    PLAYER_RouteTo(second, second->pos, to, 2);
    for (int i = 0; i < 4; ++i) PLAYER_StepLocomotion(second);
    ASSERT_FALSE(ROUTE_Done(second));
    int32_t out[3];
    FIELDER_LeadPoint(ss, second, out, 0, 1);
    const double stepLen = std::hypot(second->step[0], second->step[2]) / 65536.0;
    ASSERT_GT(stepLen, 0.0);
    const double runnerTicks = std::hypot(out[0] - second->pos[0], out[2] - second->pos[2]) / stepLen;
    const double ballTicks =
        std::hypot(out[0] - ss->pos[0], out[2] - ss->pos[2]) / FIX_mul(FIELDER_ThrowSpeed(ss), 85197);
    EXPECT_NEAR(runnerTicks, ballTicks, 1.0);
    EXPECT_EQ(out[1], 64);
    // A standing receiver is met where he stands.
    ROUTE_Reset(second);
    FIELDER_LeadPoint(ss, second, out, 0, 1);
    EXPECT_EQ(out[0], second->pos[0]);
    EXPECT_EQ(out[2], second->pos[2]);
}

TEST(InterceptTime, SolvesTheMeetingOrGivesNone) {
    int32_t x = 0, z = 0;
    EXPECT_EQ(FIELDER_InterceptTime(1000, 0, 0, 0, 0, 0, 50, &x, &z), 20 << 16);
    EXPECT_EQ(x, 1000);
    // Running straight at the thrower: met sooner, nearer.
    const int32_t t = FIELDER_InterceptTime(0, 1000, 0, -10 << 16, 0, 0, 40, &x, &z);
    EXPECT_EQ(t, 20 << 16);
    EXPECT_EQ(z, 800);
    // Running away faster than the ball: never met.
    EXPECT_LT(FIELDER_InterceptTime(1000, 0, 60 << 16, 0, 0, 0, 50, &x, &z), 0);
}

}  // namespace
