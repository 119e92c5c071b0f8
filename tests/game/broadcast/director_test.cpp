/*
 * Runs broadcast director scripts against a simulated match and checks the cameras they pick, the
 * waits they hold, the replays they show and the idle show between pitches. A test puts the match
 * globals into a state, starts a script by its label and then moves time on, either with hostTick,
 * which records or shows a frame first, or with DIRECTOR_ServiceWaits alone. Scripts stop at waits
 * for ticks or for a marked register, and the tests read where they stopped through
 * DIRECTOR_Current. Director, match, camera and audio state is global, so the fixtures and many
 * tests set it up anew or put it back. Random choices are pinned by seeding the match generator.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "game/broadcast/gameaudio.h"
#include "game/ingame/aimstate.h"
#include "game/render/balldraw.h"
#include "tests/game/broadcast/replay_fixture.h"

namespace {

// The match loop's part for the director: record or show the replay, then serve the waits.
class Director : public ReplayMatch {
  protected:
    // Scripts can leave effects suppressed and registers marked, and both are global, so each test
    // begins with effects allowed and the registers emptied. After the call with 0, 0 an unmarked
    // register such as -14 reads -1.
    void SetUp() override {
        ReplayMatch::SetUp();
        GAMEAUDIO_AllowEffects();
        DIRECTOR_SetRegister(0, 0);
    }

    void hostTick() {
        MatchState& m = MATCH_state;
        // While a replay is shown no new play is recorded. The replay clock is then moved by hand,
        // before REPLAY_Update, so that the update sees the new time.
        if (!m.replayShown) {
            play();
        } else {
            m.replayClock += 1;
            REPLAY_Update();
        }
        // Waits are served after the frame, in live play and in replay alike. A wait that begins
        // while the frame is handled therefore loses its first tick at once: a wait of 50 reads 49
        // after the same hostTick.
        DIRECTOR_ServiceWaits(1);
    }

    // Spreads one number over the six words of the match generator's state, so one seed fixes the
    // draws that follow. Seed 1 gives 1, 4, 9, 14, 17 and 22.
    static void seed(uint32_t s) {
        const uint32_t words[6] = {s, s * 3 + 1, s * 7 + 2, s * 11 + 3, s * 13 + 4, s * 17 + 5};
        MATCH_RandomSetState(words);
    }

    // StartScript only sets the label up. RunScript then carries the script to its first wait or
    // its end, so a caller can check the result without passing a tick.
    static void start(int32_t label) {
        DIRECTOR_StartScript(label);
        DIRECTOR_RunScript();
    }
};

// For five last cameras the shot is fixed, so eight seeds must agree on it. Only 76 leads to 18;
// the other four lead to 91.
TEST_F(Director, NewBatterShotFollowsTheLastCamera) {
    struct Case {
        int32_t lastCamera;
        int32_t shown;  // 91 from label 48; 18 from label 47 (right-handed batter)
    };
    const Case cases[] = {{76, 18}, {19, 91}, {18, 91}, {80, 91}, {79, 91}};
    for (const Case& c : cases) {
        for (uint32_t s = 1; s <= 8; ++s) {
            SCOPED_TRACE(testing::Message() << "last camera " << c.lastCamera << " seed " << s);
            seed(s);
            DIRECTOR_Restart();
            // Has to be set again for every seed, because the script itself puts the last camera
            // back to 0, as checked below.
            DIRECTOR_SetCamera(c.lastCamera);
            start(46);
            EXPECT_EQ(CAMERA_GetCurrentId(), c.shown);
            EXPECT_EQ(DIRECTOR_GetLastCamera(), 0);  // command 38
            EXPECT_EQ(DIRECTOR_Current()->wait, 200);
        }
    }
    // Any other camera leaves it to the draw: both shots come up.
    bool seen18 = false, seen91 = false;
    for (uint32_t s = 1; s <= 40; ++s) {
        seed(s);
        DIRECTOR_Restart();
        DIRECTOR_SetCamera(5);
        start(46);
        // One run shows only one of the two shots, so the flags gather what came up over the forty
        // seeds.
        seen18 |= CAMERA_GetCurrentId() == 18;
        seen91 |= CAMERA_GetCurrentId() == 91;
    }
    EXPECT_TRUE(seen18 && seen91);
}

TEST_F(Director, RegisterWaitsGoOnOnlyOnceMarked) {
    EXPECT_EQ(DIRECTOR_GetRegister(-14), -1);
    EXPECT_EQ(static_cast<uint16_t>(DIRECTOR_GetRegister(-14)), 0xFFFF);
    // Marked before: command 29 goes straight on to the end.
    playTicks(6);
    // The mark stores the ticks played so far, 6 here. The second mark comes three ticks later and
    // would read 9 if it replaced the first.
    DIRECTOR_MarkRegister(-14);
    EXPECT_EQ(DIRECTOR_GetRegister(-14), 6);
    playTicks(3);
    DIRECTOR_MarkRegister(-14);
    EXPECT_EQ(DIRECTOR_GetRegister(-14), 6) << "a mark is not moved";
    start(22);
    EXPECT_FALSE(DIRECTOR_IsRunning());
    EXPECT_FALSE(GAMEAUDIO_AreEffectsSuppressed());

    // Emptied at the pitch: it waits, effects off, until the mark comes.
    DIRECTOR_SetRegister(0, 0);
    start(22);
    EXPECT_TRUE(DIRECTOR_IsRunning());
    EXPECT_EQ(DIRECTOR_Current()->awaitedRegister, -14);
    EXPECT_TRUE(GAMEAUDIO_AreEffectsSuppressed());
    // Fifty ticks without a mark show that time alone does not release the wait this early. The
    // mark then takes effect only when the waits are next served, hence one more hostTick.
    for (int i = 0; i < 50; ++i) hostTick();
    EXPECT_TRUE(DIRECTOR_IsRunning());
    DIRECTOR_MarkRegister(-14);
    hostTick();
    EXPECT_FALSE(DIRECTOR_IsRunning());
    EXPECT_EQ(DIRECTOR_Current()->awaitedRegister, 0);
    EXPECT_FALSE(GAMEAUDIO_AreEffectsSuppressed());
}

// A register that stays unmarked must not hold a script for ever: when the timeout is reached the
// director reports it on stderr and starts label 1, which brings the script to its end.
TEST_F(Director, AnUnmarkedRegisterTimesOutToTheFirstLabel) {
    start(22);
    ASSERT_EQ(DIRECTOR_Current()->awaitedRegister, -14);
    // Stops one tick short of the timeout, where the last label must still be 22. Only the next
    // tick is captured, so the message has to come from the timeout itself.
    for (int i = 0; i < DIRECTOR_WAIT_TIMEOUT - 1; ++i) DIRECTOR_ServiceWaits(1);
    EXPECT_EQ(DIRECTOR_LastLabel(), 22);
    testing::internal::CaptureStderr();
    DIRECTOR_ServiceWaits(1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("done wait\n"), std::string::npos);
    EXPECT_EQ(DIRECTOR_LastLabel(), 1);
    EXPECT_TRUE(DIRECTOR_IsRunning());
    DIRECTOR_ServiceWaits(1);  // label 1 runs and ends
    EXPECT_FALSE(DIRECTOR_IsRunning());
    EXPECT_EQ(DIRECTOR_Current()->awaitedRegister, 0);
}

TEST_F(Director, LooseBallGateRetestsEachTickAndHeldBallGoesOn) {
    playTicks(4);
    // Marked beforehand, so a wait for -16 would go straight on and cannot be what holds the
    // script in the loop below.
    DIRECTOR_MarkRegister(-16);
    MATCH_state.holder = 0;  // loose
    DIRECTOR_StartScriptWithArgs(26, 0, 0);
    DIRECTOR_RunScript();
    // The position of the gate itself. A gate that tests again must bring the script back to this
    // position after every tick instead of moving past it.
    const uint32_t gate = DIRECTOR_Current()->script.pos;
    // Each service uses up the wait of one tick, tests the ball again and sets the same wait. The
    // waits are served directly, so no frame is played in between.
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(DIRECTOR_Current()->wait, 1);
        DIRECTOR_ServiceWaits(1);
        EXPECT_EQ(DIRECTOR_Current()->script.pos, gate) << "tick " << i;
    }
    MATCH_state.holder = 3;  // caught
    DIRECTOR_ServiceWaits(1);
    EXPECT_EQ(DIRECTOR_Current()->wait, 30);  // on to 1(30)
    EXPECT_TRUE(CAMERA_IsFrozen());
}

// Starts a second script while label 22 hangs on register -14 with effects off. Labels 46 and 7
// clear that wait and bring the effects back during the start; label 1 leaves both as they are.
// The started flag is set in each case, and DIRECTOR_Restart ends whatever is running.
TEST_F(Director, TheFirstLabelDuringAScriptRestartsOnce) {
    struct Case {
        int32_t label;
        bool neutralAtOnce;  // the running script was taken back to neutral before the start
    };
    const Case cases[] = {{1, false}, {46, true}, {7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Emptied in every round, or a mark left on -14 would let label 22 run through without
        // waiting.
        DIRECTOR_SetRegister(0, 0);
        start(22);  // waits for -14 with effects off
        ASSERT_EQ(DIRECTOR_Current()->awaitedRegister, -14);
        DIRECTOR_StartScript(c.label);
        EXPECT_TRUE(DIRECTOR_IsRunning());
        // Compares two truth values: the awaited register is cleared exactly in the cases that go
        // neutral at once.
        EXPECT_EQ(DIRECTOR_Current()->awaitedRegister == 0, c.neutralAtOnce);
        EXPECT_EQ(GAMEAUDIO_AreEffectsSuppressed(), !c.neutralAtOnce);
        EXPECT_NE(DIRECTOR_Current()->flags & DIRECTOR_FSTARTED, 0);
        DIRECTOR_Restart();
        EXPECT_FALSE(DIRECTOR_IsRunning());
    }
}

// A batted ball on a recording host: registers marked at the play's moments, the director
// picks its replay, rewinds and plays it, and gates on the play's end.
class DirectorTrace : public Director {
  protected:
    // Plays 1600 ticks of one scripted play and returns a text with a line for each tick at which
    // the observed state changed. Two runs can then be compared as strings, and a failure shows
    // the tick where they part. Sets replayed if a replay was on screen after any tick.
    std::string run(uint32_t s, int32_t label, bool* replayed) {
        seed(s);
        std::ostringstream trace;
        std::string last;
        *replayed = false;
        DIRECTOR_SetRegister(0, 0);
        for (int t = 0; t < 1600; ++t) {
            // Marks and starts come before hostTick, so the waits served in the same tick already
            // see them. The chosen label starts at 41, one tick after -20 is marked, while -16,
            // -13, -18, -17 and -15 are still to come.
            if (t == 10) DIRECTOR_MarkRegister(-14);
            if (t == 20) DIRECTOR_MarkRegister(-19);
            if (t == 40) DIRECTOR_MarkRegister(-20);
            if (t == 41) DIRECTOR_StartScriptWithArgs(label, 0, 0);
            if (t == 90) DIRECTOR_MarkRegister(-16);
            if (t == 300) DIRECTOR_MarkRegister(-13);
            if (t == 420) DIRECTOR_MarkRegister(-18);
            if (t == 500) DIRECTOR_MarkRegister(-17);
            if (t == 700) DIRECTOR_MarkRegister(-15);
            if (t == 800) DIRECTOR_StartScript(46);  // the next batter
            hostTick();
            const DirectorState& d = *DIRECTOR_Current();
            std::ostringstream now;
            // The casts make the two values print as numbers even if their fields are byte-sized,
            // which a stream would write as characters.
            now << "cam " << CAMERA_GetCurrentId() << " slow " << int(d.slowMotion) << " replay "
                << int(MATCH_state.replayShown) << " await " << d.awaitedRegister << " run "
                << DIRECTOR_IsRunning();
            *replayed |= MATCH_state.replayShown != 0;
            if (now.str() != last) trace << t << ": " << now.str() << "\n";
            last = now.str();
        }
        return trace.str();
    }
};

TEST_F(DirectorTrace, OneSeedGivesOneTrace) {
    for (int32_t label : {13, 7, 57}) {
        for (uint32_t s : {3u, 9u}) {
            SCOPED_TRACE(testing::Message() << "label " << label << " seed " << s);
            bool replayed = false;
            // Both runs need the same starting point: restart() comes before each of them, and
            // run() seeds the generator and empties the registers itself.
            restart();
            const std::string first = run(s, label, &replayed);
            EXPECT_FALSE(DIRECTOR_IsRunning()) << first;
            restart();
            bool again = false;
            EXPECT_EQ(run(s, label, &again), first);
            // Only label 13 is required to show a replay. For 7 and 57 it is enough that the trace
            // repeats and the script has ended.
            if (label == 13) {
                EXPECT_TRUE(replayed) << first;
            }
        }
    }
}

TEST_F(DirectorTrace, BattedBallsReplayInSlowMotionAndEndNeutral) {
    bool replayed = false;
    const std::string trace = run(5, 13, &replayed);
    EXPECT_TRUE(replayed);
    // Either slow-motion value will do, since the test does not fix which one the script picks for
    // this seed.
    EXPECT_TRUE(trace.find("slow 128") != std::string::npos || trace.find("slow 64") != std::string::npos)
        << trace;
    EXPECT_NE(trace.find("replay 1"), std::string::npos);
    EXPECT_FALSE(DIRECTOR_IsRunning()) << trace;
    EXPECT_EQ(MATCH_state.replayShown, 0);
}

TEST_F(Director, AScriptSuspendedInItsReplayResumesItFromTheFrameReached) {
    // Builds up 300 ticks of play with register -19 marked at 100, so the script has a recorded
    // moment to go back to.
    playTicks(100);
    DIRECTOR_MarkRegister(-19);
    playTicks(200);
    start(16);  // 0(20), then a replay from the delivery
    // The bound of 25 covers the script's opening wait of 20 ticks; the assertion after it fails
    // if no replay has begun by then.
    for (int i = 0; i < 25 && !MATCH_state.replayShown; ++i) hostTick();
    ASSERT_EQ(REPLAY_GetControlMode(), REPLAY_AUTO);
    for (int i = 0; i < 60; ++i) hostTick();
    ASSERT_EQ(REPLAY_GetControlMode(), REPLAY_AUTO);
    // The clock of the frame on screen just before the interruption. The resumed replay is
    // measured against it.
    const int32_t reached = REPLAY_Buffer()->current.clock;

    // Entering the user's replay stops the script but does not discard it: it reads as not
    // running, the replay is paused at position 1, and REPLAY_Exit below brings the script back.
    REPLAY_Enter();  // the user's replay interrupts
    EXPECT_FALSE(DIRECTOR_IsRunning());
    EXPECT_EQ(REPLAY_GetControlMode(), REPLAY_PAUSED);
    EXPECT_EQ(REPLAY_GetPosition(), 1);
    REPLAY_Exit();

    EXPECT_TRUE(DIRECTOR_IsRunning());
    EXPECT_EQ(REPLAY_GetControlMode(), REPLAY_AUTO);
    // Rewound to just before the frame reached, then the first update steps on.
    const int32_t resumed = REPLAY_Buffer()->current.clock;
    // The resumed frame may lie up to three clocks before the one reached, but not after it, so
    // nothing is skipped.
    EXPECT_LE(resumed, reached);
    EXPECT_GE(resumed, reached - 3);
    EXPECT_EQ(REPLAY_GetFrameCount() - REPLAY_GetPosition(), REPLAY_Buffer()->director.framesLeft + 1);
    // The limit of 400 ticks makes a replay that does not end fail the next check instead of
    // hanging the test.
    for (int i = 0; i < 400 && MATCH_state.replayShown; ++i) hostTick();
    EXPECT_EQ(MATCH_state.replayShown, 0);
    EXPECT_TRUE(DIRECTOR_IsRunning());
    // On to 1(50) after its replay; the same tick's service has counted one already.
    EXPECT_EQ(DIRECTOR_Current()->wait, 49);
}

}  // namespace

namespace {

// Read by the first match hook. It has to live outside the fixture, because a lambda that is used
// as a plain function pointer cannot capture anything.
int humanPitching = 1;

class IdleShow : public Director {
  protected:
    void SetUp() override {
        Director::SetUp();
        // Static, because the director is given the address of this table and TearDown still has
        // to run before it is let go.
        static const DIRECTOR_MatchHooks hooks = {
            [] { return humanPitching; }, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
        DIRECTOR_SetMatchHooks(&hooks);
        humanPitching = 1;
        MATCH_state.flowState = 6;
    }
    void TearDown() override {
        DIRECTOR_SetMatchHooks(nullptr);
        Director::TearDown();
    }
};

// Each round starts the idle show from rest, checks that an update without input keeps it, then
// makes one change and expects the next update to stop both the show and its script.
TEST_F(IdleShow, StartsBetweenPitchesAndEndsOnInputOrTheNextState) {
    struct Case {
        const char* what;
        void (*end)();
    };
    const Case cases[] = {
        {"a held button", [] { MATCH_state.pads[3].held = 0x10; }},
        {"a direction", [] { MATCH_state.pads[0].direction = 256; }},
        {"the mouse cursor moved", [] { AIM_state.cursorX += 1; }},
        {"the pitch leaves state 6", [] { MATCH_state.flowState = 8; }},
        {"nobody pitches by hand", [] { humanPitching = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings the pads back to rest, since an earlier round has changed one of them. A
        // direction of 1024 counts as no input here, while the 256 used above ends the show.
        for (auto& p : MATCH_state.pads) p.held = 0, p.direction = 1024;
        MATCH_state.flowState = 6;
        humanPitching = 1;
        DIRECTOR_Update();
        ASSERT_EQ(DIRECTOR_IsIdleShow(), 1);
        EXPECT_EQ(DIRECTOR_LastLabel(), 2);
        EXPECT_TRUE(DIRECTOR_IsRunning());
        DIRECTOR_ServiceWaits(1);  // label 2 runs to its first wait
        EXPECT_GE(DIRECTOR_Current()->wait, 299);
        DIRECTOR_Update();
        EXPECT_EQ(DIRECTOR_IsIdleShow(), 1) << "nothing moved yet";
        c.end();
        DIRECTOR_Update();
        EXPECT_EQ(DIRECTOR_IsIdleShow(), 0);
        EXPECT_FALSE(DIRECTOR_IsRunning());
    }
}

// In a network game the show flag goes up but no script starts. With a menu open not even the flag
// is set.
TEST_F(IdleShow, NotStartedInANetworkGameOrWithAMenuOpen) {
    MATCH_state.networkGame = 1;
    DIRECTOR_Update();
    EXPECT_EQ(DIRECTOR_IsIdleShow(), 1);
    EXPECT_FALSE(DIRECTOR_IsRunning()) << "no script in lockstep play";
    // Drops the flag left by the network half; otherwise the menu half could not tell a refused
    // start from an old one.
    DIRECTOR_Reset();
    MATCH_state.networkGame = 0;
    MENU_State.open = 1;
    DIRECTOR_Update();
    EXPECT_EQ(DIRECTOR_IsIdleShow(), 0);
    MENU_State.open = 0;
}

TEST_F(Director, SteadyingHoldsASettledFigureStill) {
    int32_t p[3] = {100, 0, 100};
    DIRECTOR_SteadyFigure(p);   // not running: the point follows
    start(16);                  // a script that holds
    DIRECTOR_SetCameraMode(5);  // steadying on, locked
    // Mode 5 sets steadying and its lock together. Clearing only the lock lets the test watch it
    // being earned.
    DIRECTOR_Current()->flags &= static_cast<uint8_t>(~DIRECTOR_FSTEADYLOCK);
    // Small moves: after seven in a row the figure locks on the remembered point.
    for (int i = 0; i < 7; ++i) {
        // A new array in every pass, since DIRECTOR_SteadyFigure writes its answer into the point
        // it is given.
        int32_t q[3] = {101, 0, 100};
        DIRECTOR_SteadyFigure(q);
    }
    EXPECT_NE(DIRECTOR_Current()->flags & DIRECTOR_FSTEADYLOCK, 0);
    // Within reach of the locked point, so x goes from 104 back to 100 and z from 98 back to 100.
    // The answer is 100 and not 101: the small moves did not shift the remembered point.
    int32_t near[3] = {104, 1, 98};
    DIRECTOR_SteadyFigure(near);
    EXPECT_EQ(near[0], 100);
    EXPECT_EQ(near[2], 100);
    // Twenty units away is too far. The point passes unchanged and the lock is dropped, so the
    // next move, though only 2 units, passes as well.
    int32_t far[3] = {120, 0, 100};
    DIRECTOR_SteadyFigure(far);
    EXPECT_EQ(far[0], 120);
    EXPECT_EQ(DIRECTOR_Current()->flags & DIRECTOR_FSTEADYLOCK, 0);
    int32_t next[3] = {122, 0, 100};
    DIRECTOR_SteadyFigure(next);
    EXPECT_EQ(next[0], 122) << "unlocked figures move freely";
    DIRECTOR_Current()->flags &= static_cast<uint8_t>(~DIRECTOR_FSTEADY);
    int32_t free[3] = {121, 0, 100};
    DIRECTOR_SteadyFigure(free);
    EXPECT_EQ(free[0], 121);
}

TEST_F(Director, SceneFlagLatchKeepsTheTrailHidden) {
    struct Step {
        int op;
        int hidden;
        int latched;
    };
    // The order matters, because each step builds on the one before. Operation 0 hides and 1
    // shows; 2 hides and latches, after which 1 has no effect; 3 releases the latch and shows; 4
    // leaves a latched trail as it is.
    const Step steps[] = {{0, 1, 0}, {1, 0, 0}, {2, 1, 1}, {1, 1, 1}, {3, 0, 0}, {2, 1, 1}, {4, 1, 1}};
    for (const Step& s : steps) {
        DIRECTOR_SetSceneFlag(s.op);
        EXPECT_EQ(SCENE_BallTrailHidden(), s.hidden) << "op " << s.op;
        EXPECT_EQ(DIRECTOR_SceneFlagLatched(), s.latched) << "op " << s.op;
    }
    // Releases the latch, so the hidden trail does not carry over into a later test.
    DIRECTOR_SetSceneFlag(3);
}

// State 1 reads 255 with hold flags 1 but 0 with flags 3. Asking AutoRunHeld also stores the
// present setting for the next ask, so after the switch goes back on the first ask still gives 0
// and the second gives 1.
TEST_F(Director, HoldFlagsAndAutoRun) {
    DIRECTOR_SetHoldFlags(1);
    EXPECT_EQ(DIRECTOR_GetState(1), 255);
    DIRECTOR_SetHoldFlags(3);
    EXPECT_EQ(DIRECTOR_GetState(1), 0);
    DIRECTOR_SetHoldFlags(2);
    start(7);  // a start drops the hold bits
    EXPECT_EQ(DIRECTOR_GetState(1), 0);
    DIRECTOR_Restart();
    // Held only while set now and at the previous ask.
    EXPECT_EQ(DIRECTOR_AutoRunHeld(), 1);
    DIRECTOR_SetAutoRun(0);
    EXPECT_EQ(DIRECTOR_AutoRunHeld(), 0);
    DIRECTOR_SetAutoRun(1);
    EXPECT_EQ(DIRECTOR_AutoRunHeld(), 0);
    EXPECT_EQ(DIRECTOR_AutoRunHeld(), 1);
}

}  // namespace
