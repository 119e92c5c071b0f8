// Cinematics on a prepared match with the sample animation banks: the cinematic bank of the
// first pitch holds clips 0 and 3 looping, 1 a throw (release at frame 6), 2 and 4 plain.
#include "game/broadcast/cine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/broadcast/cineargue.h"
#include "game/league/league.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/render/anim.h"
#include "game/render/effects.h"
#include "game/render/scene.h"
#include "game/shell/vmode.h"
#include "tests/game/match/flow_fixture.h"

namespace {

// Bank part of a figure's animation id; the clip number is or-ed into the low bits, so clip 2 of
// the intro bank is 0xD002. Both equal the bank kind plus one in the top four bits: kind 12 gives
// 0xD000, kind 4 gives 0x5000.
constexpr int32_t kIntro = 0xD000, kCelebrate = 0x5000;

// The pick callback takes no arguments, so the scene it should return is passed through this
// global, which must be set before CINE_Start.
const CineScene* pickedScene = nullptr;
const CineScene* onlyScene[1] = {};
// Counts runs of the request's end callback; SetUp sets it back to zero because it outlives a
// test.
int endCalls = 0;

const CineScene* pick_it() { return pickedScene; }
void count_end() { ++endCalls; }

// Actor numbers start at 1 and each side has a block of ten: side 1, slot 3 is number 14.
PlayerActor* fielder(int32_t side, int32_t slot) {
    return MATCH_Actor(MATCH_state, static_cast<uint32_t>(10 * side + slot + 1));
}

// The figure an actor code names for a request of the side (codes 0-9 and 14-23).
PlayerActor* cast(int32_t side, int32_t code) {
    // The batter is looked up by the match's current number, so his code is tested before the
    // range of the other side. Code 15 is slot 1 of the side that did not make the request.
    if (code == CINE_BATTER) return MATCH_Actor(MATCH_state, MATCH_state.batter);
    return code >= CINE_OTHER ? fielder(1 - side, code - CINE_OTHER) : fielder(side, code);
}

// Adds assigned teams to the flow fixture's match, so that fielders and batter can be cast, and
// offers a request whose scene is fixed instead of picked by the game.
struct Cinematics : flowtest::MatchFlow {
    void SetUp() override {
        flowtest::MatchFlow::SetUp();
        PLAY_AssignTeams();
        endCalls = 0;
    }

    // A one-scene request of the side on the first pitch's bank.
    static void request(const CineEntry* entries, uint16_t count, uint16_t flags = 0) {
        // The request keeps pointers to the sequence and scene, so both must outlive this call;
        // static storage provides that. The entries are only pointed to as well, which is why the
        // tests declare them static.
        static CineSequence sequence;
        static CineScene scene;
        sequence = {entries, count};
        scene = {&sequence, 1};
        onlyScene[0] = &scene;
        pickedScene = &scene;
        // Starts from an empty request so that nothing set by an earlier one, such as flags or a
        // callback, carries over.
        CINE_Request = CinematicRequest{};
        CINE_Request.pick = pick_it;
        CINE_Request.scenes = onlyScene;
        CINE_Request.sceneCount = 1;
        CINE_Request.bankKind = 12;
        CINE_Request.heading = 640;
        CINE_Request.flags = flags;
        CINE_Request.onEnd = count_end;
    }

    // Reads side 0, the side whose slots these one-scene requests cast.
    static int32_t ticks_left(int32_t slot) { return ANIM_TicksRemaining(&fielder(0, slot)->figure); }
};

// The split entry is shown as two steps of equal length, with its own camera 133 first and then
// 124. Clips with 40 and 61 ticks left would average 50, so each step would last 25. The next
// entry follows on the third update, and the fourth returns 0 for the end.
TEST_F(Cinematics, ASplitEntryTakesTwoStepsOfHalfTheAverage) {
    static constexpr CineActor pair[] = {{2, 0}, {4, 1}};
    static constexpr CineActor next[] = {{0, 4}};
    static constexpr CineEntry entries[] = {{pair, 2, 133, CINE_AT_SPOT + 1, 0, 0, CINE_SPLIT},
                                            {next, 1, 154, CINE_AT_SPOT + 4, 0, 0, 0}};
    request(entries, 2);
    CINE_Start();
    const int32_t first = CINE_Update();
    // Must be read before the next update, while both figures still have the ticks from which the
    // first duration was computed.
    const int32_t average = (ticks_left(0) + ticks_left(1)) / 2;
    EXPECT_GT(average, 0);
    EXPECT_EQ(first, average / 2);
    EXPECT_EQ(CINE_State.camera, 133);
    EXPECT_EQ(fielder(0, 0)->figure.id, kIntro | 2);
    EXPECT_EQ(fielder(0, 1)->figure.id, kIntro | 4);
    EXPECT_EQ(CINE_Update(), first);
    EXPECT_EQ(CINE_State.camera, 124);
    CINE_Update();
    EXPECT_EQ(CINE_State.camera, 154);
    EXPECT_EQ(CINE_Update(), 0);
}

// Clips 0 and 3 both loop, so no plain clip can set the length. It comes from the actor listed
// last, slot 1, not from the longer one or the average.
TEST_F(Cinematics, EveryActorLoopingLastsTwiceTheLastActorsTicks) {
    static constexpr CineActor loops[] = {{0, 0}, {3, 1}};
    static constexpr CineEntry entry[] = {{loops, 2, 134, CINE_AT_SPOT + 1, 0, 0, 0}};
    request(entry, 1);
    CINE_Start();
    const int32_t d = CINE_Update();
    // The expected length holds only if the clip loops, so that is made sure of first.
    ASSERT_TRUE(fielder(0, 1)->figure.flags & ANIMF_LOOP);
    EXPECT_GT(ticks_left(1), 0);
    EXPECT_EQ(d, 2 * ticks_left(1));
}

TEST_F(Cinematics, RandomFieldersNeverRepeatANamedOne) {
    // The random ones come first in the list: the named ones must still be kept out.
    static constexpr CineActor crowd[] = {{2, 25}, {2, 25}, {2, 25}, {2, 25}, {2, 25},
                                          {2, 25}, {2, 25}, {2, 0},  {2, 1}};
    static constexpr CineEntry entry[] = {{crowd, 9, 160, CINE_AT_FIXED, -880, 0, 0}};
    for (uint32_t seed : {1u, 77u, 4242u}) {
        SCOPED_TRACE(seed);
        // The draws depend on the generator's state, so each seed tries another order of random
        // picks.
        const uint32_t state[6] = {seed, 2, 3, 4, 5, 6};
        MATCH_RandomSetState(state);
        request(entry, 1);
        CINE_Start();
        CINE_Update();
        EXPECT_EQ(CINE_State.takenCount, 9);
        // Seven random and two named actors need all nine fielders: bits 0 to 8 give 0x1FF. A
        // random pick that took slot 0 or 1 would be repeated by the named entry and leave a gap
        // in the mask.
        EXPECT_EQ(CINE_State.taken, 0x1FF);
        for (int32_t slot = 0; slot < 9; ++slot) EXPECT_EQ(fielder(0, slot)->figure.id, kIntro | 2) << slot;
        CINE_Stop();
    }
}

TEST_F(Cinematics, TheEndCallbackRunsAtTheStopWhetherFramesWereDrawnOrNot) {
    // The end puts figures back on the field: it must not wait for a frame, which falls by the
    // wall clock, differently on each machine of a network match.
    static constexpr CineActor one[] = {{2, 0}};
    static constexpr CineEntry entry[] = {{one, 1, 134, CINE_AT_SPOT + 1, 0, 0, 0}};
    // Zero frames is the case where the scene stops before anything was drawn.
    for (const int drawnFrames : {0, 1, 3}) {
        endCalls = 0;
        request(entry, 1);
        CINE_Start();
        CINE_Update();
        for (int f = 0; f < drawnFrames; ++f) CINE_FrameDrawn();
        CINE_Stop();
        EXPECT_EQ(endCalls, 1) << drawnFrames;
        EXPECT_EQ(MATCH_state.cinematic, 0);
        // A frame drawn after the stop must not run the callback a second time.
        CINE_FrameDrawn();
        EXPECT_EQ(endCalls, 1) << drawnFrames;
    }
}

TEST_F(Cinematics, TheStopGivesTheBallBackAndEmptiesTheEffectList) {
    static constexpr CineActor one[] = {{2, 0}};
    static constexpr CineEntry entry[] = {{one, 1, 134, CINE_AT_SPOT + 1, 0, 0, 0}};
    MatchState& m = MATCH_state;
    const int32_t savedClass = RenderClass;
    // The render class is global, so the old value is kept and put back at the end for the tests
    // that follow.
    RenderClass = RENDERCLASS_DX6;
    SCENE_InitEffects();
    const int32_t at[3] = {0, 0, 600};
    ASSERT_EQ(SCENE_SpawnEffect(0, at, 0), 1);
    // Makes sure there are particles to remove; otherwise the zero count after the stop would
    // prove nothing.
    ASSERT_GT(SCENE_ParticleCount(), 0);
    // The pitcher holds the ball before the start. It changes hands during the scene, and the stop
    // must undo that.
    BALL_GiveTo(MATCH_Actor(m, m.pitcher));
    request(entry, 1);
    CINE_Start();
    CINE_Update();
    BALL_GiveTo(fielder(0, 0));
    CINE_Stop();
    EXPECT_EQ(SCENE_ParticleCount(), 0);
    EXPECT_EQ(m.holder, m.pitcher);
    EXPECT_EQ(m.cinematic, 0);
    RenderClass = savedClass;
}

// The second entry does not use the shortstop, so he is released on the second update. With
// CINE_WALK_BACK he stays active and already stands on his field spot after that update; without
// it he is inactive.
TEST_F(Cinematics, ReleasedFieldersWalkBackOrAreSwitchedOff) {
    static constexpr CineActor ss[] = {{2, 4}};
    static constexpr CineActor cf[] = {{2, 7}};
    static constexpr CineEntry entries[] = {{ss, 1, 154, CINE_AT_FIXED, 100, 100, 0},
                                            {cf, 1, 136, CINE_AT_FIXED, 200, 200, 0}};
    for (uint16_t flags : {uint16_t{0}, uint16_t{CINE_WALK_BACK}}) {
        request(entries, 2, flags);
        CINE_Start();
        CINE_Update();
        PlayerActor* shortstop = fielder(0, 4);
        EXPECT_EQ(shortstop->pos[0], 100);
        CINE_Update();
        const FieldPoint& spot = MATCH_state.fieldSpot[4];
        if (flags) {
            EXPECT_TRUE(shortstop->flags & ACTOR_ACTIVE);
            EXPECT_EQ(shortstop->pos[0], spot.x);
            EXPECT_EQ(shortstop->pos[2], spot.z);
        } else {
            EXPECT_FALSE(shortstop->flags & ACTOR_ACTIVE);
        }
        // 128 is 1 << 7: only the centre fielder's slot is still taken, so the shortstop's bit 4
        // was cleared on release.
        EXPECT_EQ(CINE_State.taken, 128);
        CINE_Stop();
    }
}

// One step of a scene as a test expects it: the camera, the fielders taken, and one actor
// with the animation he plays (code -1: none checked).
struct Step {
    int32_t camera;
    int32_t taken;
    int32_t code;
    // Clip number only; play_scene adds the bank prefix.
    int32_t anim;
};

// Plays one scene from start to stop and compares it step by step. The request must already be set
// up with pick_it as its pick, since only the scene is chosen here. The update after the last step
// must return 0, so a scene with extra steps fails too.
void play_scene(const CineScene* scene, int32_t prefix, const std::vector<Step>& steps) {
    pickedScene = scene;
    CINE_Start();
    const int32_t side = CINE_Request.side;
    const PlayerActor* batter = MATCH_Actor(MATCH_state, MATCH_state.batter);
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GT(CINE_Update(), 0);
        int32_t camera = steps[i].camera;
        // Camera 133 is swapped for 127 when the batter's figure is mirrored, so the tables list
        // 133 and this adjusts the expectation to the batter at hand.
        if (camera == 133 && batter && (batter->figure.flags & ANIMF_MIRRORED)) camera = 127;
        EXPECT_EQ(CINE_State.camera, camera);
        EXPECT_EQ(CINE_State.takenCount, steps[i].taken);
        if (steps[i].code >= 0) {
            EXPECT_EQ(cast(side, steps[i].code)->figure.id, prefix | steps[i].anim);
        }
    }
    EXPECT_EQ(CINE_Update(), 0);
    CINE_Stop();
}

TEST_F(Cinematics, ThePrePlayScenesCutTheirCamerasAndPlayTheirClips) {
    // The scenes show the batter, so one has to be brought up before they are set up.
    PLAY_NextBatter();
    CINE_SetupPrePlay();
    EXPECT_EQ(CINE_Request.bankKind, 12);
    EXPECT_EQ(CINE_Request.heading, 640);
    // Replaces only the pick, after the setup has filled in bank and heading, so each scene can be
    // played in turn under the game's own request.
    CINE_Request.pick = pick_it;
    // The batter is not counted among the taken fielders, hence 0 in his steps. His entry runs as
    // two steps, camera 133 and then 124, with no figure checked in the second.
    const std::vector<Step> scenes[4] = {
        {{134, 2, 1, 2}, {136, 2, 7, 1}, {132, 1, 1, 3}, {133, 0, CINE_BATTER, 4}, {124, 0, -1, 0}},
        {{134, 2, 0, 2}, {1, 3, 2, 1}, {133, 0, CINE_BATTER, 4}, {124, 0, -1, 0}},
        {{154, 1, 4, 0}, {136, 2, 7, 1}, {132, 1, 1, 3}, {133, 0, CINE_BATTER, 4}, {124, 0, -1, 0}},
        {{155, 1, 8, 0}, {12, 4, 5, 1}, {133, 0, CINE_BATTER, 4}, {124, 0, -1, 0}},
    };
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        play_scene(CINE_PrePlayScenes[k], kIntro, scenes[k]);
    }
}

TEST_F(Cinematics, TheEndingScenesCutTheirCamerasAndPlayTheirClips) {
    // This call already starts a celebration of its own; play_scene then starts each scene anew
    // with the same request.
    CINE_StartGameEndCelebration();
    EXPECT_EQ(CINE_Request.bankKind, 4);
    EXPECT_EQ(CINE_Request.flags, CINE_ALL_TAKEN);
    CINE_Request.pick = pick_it;
    // Code 15 is an actor of the other side; he does not count as taken, so his steps expect 0.
    const std::vector<Step> scenes[6] = {
        {{132, 1, 1, 0}, {160, 1, 7, 1}, {134, 2, 0, 2}, {160, 4, 4, 0}},
        {{143, 0, 15, 3}, {160, 0, 15, 3}, {160, 4, -1, 0}},
        {{146, 1, 1, 0}, {147, 1, 7, 1}, {134, 2, 1, 2}, {160, 4, 6, 0}, {160, 5, -1, 0}},
        {{143, 0, 15, 3}, {160, 0, 15, 3}, {160, 7, -1, 0}, {160, 5, -1, 0}},
        {{150, 1, 1, 0}, {160, 1, 7, 1}, {152, 4, 0, 2}, {153, 8, -1, 0}},
        {{143, 0, 15, 3}, {160, 0, 15, 3}, {160, 7, -1, 0}, {145, 8, -1, 0}},
    };
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        play_scene(CINE_EndingScenes[k], kCelebrate, scenes[k]);
    }
}

// In these cases the scene number is even for a visitors' win and odd for a home win, from 0 for
// an ordinary game, 2 for a play-off round and 4 for the final. Banners 9 and 10 also need the
// series mark to name the winner: the home side winning the final under the visitors' mark gets
// scene 5 but banner 7.
TEST_F(Cinematics, TheEndingFollowsTheScoreTheSeriesAndTheMode) {
    struct Case {
        // homeRuns and visitorRuns are the runs of the two sides, not home runs; battingSide is
        // varied to show that it does not decide the winner.
        uint8_t homeRuns, visitorRuns, battingSide, mode;
        uint32_t series;
        int32_t scene, banner;
        uint8_t ending;
    };
    static constexpr Case cases[] = {
        {5, 3, 0, 1, 0, 1, 7, 1},                 // the home side wins a season game
        {3, 5, 1, 0, 0, 0, 7, 0},                 // the visitors win an exhibition
        {3, 5, 0, 4, 0, 0, 7, 0},                 // the batting side differs from the winner
        {5, 3, 0, 2, (1u << 11) | 2u, 3, 9, 1},   // a play-off round won by the home side
        {3, 5, 1, 2, (2u << 11) | 4u, 4, 10, 1},  // the final won by the visitors
        {5, 3, 0, 2, (2u << 11) | 4u, 5, 7, 1},   // the final: the series mark is the visitors'
        {5, 3, 0, 6, 0, 1, 7, 0},
    };
    MatchState& m = MATCH_state;
    // The season record is global, so its flags are saved here and written back after the cases.
    const uint32_t savedSeries = SEASON_RecordWord(SEASON_FLAGS);
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        m.totals[0].runs = c.homeRuns;
        m.totals[1].runs = c.visitorRuns;
        m.battingSide = c.battingSide;
        SETTINGS_block.gameMode = c.mode;
        SEASON_SetRecordWord(SEASON_FLAGS, c.series);
        ASSERT_EQ(CINE_SeriesWord(), c.series);
        EXPECT_EQ(CINE_PickEndingScene(), CINE_EndingScenes[c.scene]);
        // Clears the banner queued by the case before, so the number read below comes from this
        // call.
        SCENE_ResetBannerState();
        CINE_QueueEndingBanner();
        EXPECT_EQ(SCENE_QueuedBanner(), c.banner);
        CINE_StartGameEndCelebration();
        EXPECT_EQ(CINE_State.scene, CINE_EndingScenes[c.scene]);
        // The celebration belongs to the winning side: 0 for the home side, 1 for the visitors.
        EXPECT_EQ(CINE_Request.side, c.visitorRuns >= c.homeRuns ? 1 : 0);
        EXPECT_EQ(CINE_EndingByte(), c.ending);
        CINE_Stop();
    }
    SEASON_SetRecordWord(SEASON_FLAGS, savedSeries);
}

// ---- the argument ------------------------------------------------------------------

struct Argument : Cinematics {
    // Counted from battingTeam, so it follows the team at bat. The result is an actor number that
    // both ARGUE_Request and MATCH_Actor take.
    uint32_t arguer() const { return MATCH_state.battingTeam + 3; }
};

// Network machines must draw equally often from the match generator, so the start of an argument
// may use exactly one number whichever base it is at.
TEST_F(Argument, EachBaseFacesItsWayAndDrawsOnceFromTheGenerator) {
    static constexpr int16_t headings[5] = {640, 768, 768, 512, 768};
    MatchState& m = MATCH_state;
    for (uint16_t base = 0; base < 5; ++base) {
        SCOPED_TRACE(base);
        uint32_t before[6], after[6], once[6];
        // Saves the state so one plain draw can be replayed from the same point; the two resulting
        // states must match in all six words.
        MATCH_RandomGetState(before);
        ARGUE_Request(base, base ? arguer() : 0);
        ARGUE_StartScene();
        MATCH_RandomGetState(after);
        MATCH_RandomSetState(before);
        MATCH_Rand15();
        MATCH_RandomGetState(once);
        EXPECT_EQ(std::memcmp(after, once, sizeof after), 0);
        EXPECT_EQ(CINE_Request.heading, headings[base]);
        EXPECT_EQ(CINE_State.scene, ARGUE_Scenes[base]);
        EXPECT_EQ(CINE_Request.side, m.battingSide & 1);
        ARGUE_EndScene();
        EXPECT_EQ(ARGUE_State.pending, 0);
        EXPECT_EQ(ARGUE_State.base, ARGUE_NONE);
    }
}

// Distance counts along both axes together: the shortstop is about 141 from the base and the third
// baseman's goal 150, and both are sent back, while the left fielder at about 212 stays where he
// is.
TEST_F(Argument, FieldersNearTheBaseAreSentBack) {
    MatchState& m = MATCH_state;
    const FieldPoint base = m.basePoint[2];
    // The fielder covering the base is part of the scene: he is placed beside it instead of being
    // sent back.
    m.coverer[2] = m.secondBaseman;
    PlayerActor* shortstop = MATCH_Actor(m, m.shortstop);
    PlayerActor* third = MATCH_Actor(m, m.thirdBaseman);
    PlayerActor* left = MATCH_Actor(m, m.outfielders[0]);
    shortstop->pos[0] = base.x + 100, shortstop->pos[2] = base.z + 100;
    // Only his goal is near the base, so this checks that a fielder on his way there is redirected
    // as well.
    third->goal[0] = base.x, third->goal[2] = base.z - 150;
    left->pos[0] = base.x + 150, left->pos[2] = base.z + 150;
    ARGUE_Request(2, arguer());
    ARGUE_StartScene();
    EXPECT_EQ(shortstop->pos[0], m.fieldSpot[4].x);
    EXPECT_EQ(shortstop->pos[2], m.fieldSpot[4].z);
    EXPECT_EQ(third->goal[0], m.fieldSpot[5].x);
    EXPECT_EQ(third->goal[2], m.fieldSpot[5].z);
    EXPECT_EQ(left->pos[0], base.x + 150);
    const PlayerActor* walker = MATCH_Actor(m, m.secondBaseman);
    EXPECT_EQ(walker->pos[0], base.x + 192);
    EXPECT_EQ(walker->pos[2], base.z - 64);
    // The walker's animation is locked while the scene has him.
    EXPECT_TRUE(walker->figure.flags & ANIMF_LOCKED);
    ARGUE_EndScene();
    // The end of the scene returns everyone it used: the walker and umpire go to their own spots
    // and the arguer is switched off.
    EXPECT_EQ(walker->pos[0], m.fieldSpot[3].x);
    EXPECT_FALSE(MATCH_Actor(m, arguer())->flags & ACTOR_ACTIVE);
    EXPECT_EQ(m.umpires[2].pos[0], m.umpireSpot[2].x);
    EXPECT_EQ(m.umpires[2].figure.id, 160);
}

// An argument the play logic requested holds the end of the play until the scene is over.
TEST_F(Argument, ARequestedArgumentPlaysBeforeThePlayEnds) {
    MatchState& m = MATCH_state;
    m.coverer[1] = m.firstBaseman;
    ARGUE_Request(1, arguer());
    m.cineCountdown = 0;
    PLAY_SetState(20);
    // One tick in state 20 must start the scene instead of moving on to the next state.
    tick();
    EXPECT_EQ(m.flowState, 20);
    ASSERT_NE(m.cinematic, 0);
    EXPECT_EQ(CINE_State.camera, 128);  // ArgueFirst
    EXPECT_EQ(CINE_Request.heading, 768);
    int ticks = 0;
    // The limit keeps a scene that never ends from looping forever; the check on cinematic after
    // the loop would then fail.
    for (; m.cinematic && ticks < 3000; ++ticks) {
        tick();
        // The flow state may not change on any tick of the scene, including the one that ends it.
        ASSERT_EQ(m.flowState, 20);
    }
    EXPECT_GT(ticks, 10);
    EXPECT_EQ(m.cinematic, 0);
    EXPECT_EQ(ARGUE_State.pending, 0);
    EXPECT_EQ(ARGUE_State.base, ARGUE_NONE);
    EXPECT_FALSE(MATCH_Actor(m, arguer())->flags & ACTOR_ACTIVE);
    // With the argument over, the play must be able to reach its next state, so the hold is not
    // permanent.
    EXPECT_TRUE(runTo(21));
}

// Cameras, durations and where the arguer and the umpire stand, step by step.
std::vector<int32_t> argue_trace(uint16_t base, uint32_t arguer) {
    // Each step adds six values: duration, camera, the umpire's animation and the arguer's three
    // coordinates.
    std::vector<int32_t> trace;
    MatchState& m = MATCH_state;
    ARGUE_Request(base, arguer);
    ARGUE_StartScene();
    for (int32_t d = CINE_Update(); d > 0; d = CINE_Update()) {
        trace.push_back(d);
        trace.push_back(CINE_State.camera);
        // There are five argument bases but the umpire index wraps at four, so base 4 uses umpire
        // 0.
        trace.push_back(m.umpires[base % 4].figure.id);
        for (int i = 0; i < 3; ++i) trace.push_back(MATCH_Actor(m, arguer)->pos[i]);
    }
    ARGUE_EndScene();
    // One more draw after the end makes the trace differ if two runs left the generator in
    // different states, even when all steps agree.
    trace.push_back(MATCH_Rand15());
    return trace;
}

// The first run moves actors and uses random numbers, so both the match state and the seed are put
// back before the second; otherwise the traces would start from different points.
TEST_F(Argument, TwoRunsWithOneSeedGiveTheSameTrace) {
    auto saved = std::make_unique<MatchState>(MATCH_state);
    const uint32_t seed[6] = {9, 8, 7, 6, 5, 4};
    MATCH_RandomSetState(seed);
    const std::vector<int32_t> first = argue_trace(3, arguer());
    ASSERT_FALSE(first.empty());
    // Indexes into the first step of the trace: 0 is its duration, 1 the camera, 2 the umpire's
    // animation and 3 the arguer's x, which is that of third base.
    EXPECT_EQ(first[1], 130);         // ArgueThird
    EXPECT_EQ(first[2], 0xB000 | 2);  // the umpire's clip of the argument bank
    EXPECT_EQ(first[3], MATCH_state.basePoint[3].x);
    MATCH_state = *saved;
    MATCH_RandomSetState(seed);
    EXPECT_EQ(argue_trace(3, arguer()), first);
}

}  // namespace
