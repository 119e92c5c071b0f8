/*
 * Runs the recorder over the synthetic match and compares what playback shows with the frames the
 * fixture kept aside. Recording captures the match every second tick and stores the difference
 * from the capture before as a packet in a ring. Entering a replay walks back to the oldest packet
 * still whole, stepping applies or undoes one packet, and exit puts the live match back. The tests
 * cover that round trip, a wrapped ring, damaged packets and headers, a saved image, automatic
 * replays and the choice of targets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/match/flow.h"
#include "tests/game/broadcast/replay_fixture.h"

namespace {

using ReplayRing = ReplayMatch;

// Forty-two ticks give 21 captures but 20 packets: a packet holds the change between two
// neighbouring captures, so the first capture has nothing to be packed against.
TEST_F(ReplayRing, NoPacketAtTheFirstCaptureThenOneEverySecondTick) {
    play();
    EXPECT_EQ(REPLAY_Buffer()->frameCount, 0);
    play();
    EXPECT_EQ(REPLAY_Buffer()->frameCount, 1);
    EXPECT_EQ(REPLAY_Buffer()->fill, 0u);
    for (int packets = 1; packets <= 20; ++packets) {
        play();
        EXPECT_EQ(packetsInRing(), packets);
        play();
        EXPECT_EQ(packetsInRing(), packets) << "a packet between captures";
    }
    EXPECT_EQ(static_cast<int>(captured.size()), 21);
}

// The difference of a frame with itself is all zeros and packs into 11 bytes. The length goes
// before and after them, high byte first, two bytes each time, so 2 + 11 + 2 = 15. The copy at the
// end is what lets a reader walk back from the newest packet.
TEST_F(ReplayRing, AnUnchangedFrameStoresFifteenBytes) {
    playTicks(2, true);
    const ReplayFrame f = REPLAY_Buffer()->current;
    REPLAY_WritePacket(&f, &f);
    ASSERT_EQ(REPLAY_Buffer()->fill, 15u);
    const uint8_t* ring = REPLAY_Ring();
    EXPECT_EQ(ring[0], 0);
    EXPECT_EQ(ring[1], 15);
    EXPECT_EQ(ring[2], 0x7F);
    EXPECT_EQ(ring[12], 0x72);
    EXPECT_EQ(ring[13], 0);
    EXPECT_EQ(ring[14], 15);
    // A still play still moves the clock: one small byte more.
    playTicks(1, true);
    EXPECT_EQ(REPLAY_Buffer()->fill, 15u + 16u);
}

TEST_F(ReplayRing, EnteringRightAfterTheStartShowsOneOfOne) {
    playTicks(2);
    REPLAY_Enter();
    EXPECT_EQ(REPLAY_GetPosition(), 1);
    EXPECT_EQ(REPLAY_GetFrameCount(), 1);
    EXPECT_TRUE(sameFrame(REPLAY_Buffer()->current, captured[0]));
    REPLAY_Exit();
}

TEST_F(ReplayRing, EnterStepPlayAndExitRestoreTheLiveState) {
    playTicks(301);
    // Taken before entering, because playback writes its frames into MATCH_state, which liveFrame
    // reads.
    const ReplayFrame live = liveFrame();
    std::vector<uint8_t> actorsBefore(reinterpret_cast<uint8_t*>(MATCH_state.actors),
                                      reinterpret_cast<uint8_t*>(MATCH_state.actors + MATCH_ACTOR_COUNT));
    const int n = static_cast<int>(captured.size());
    REPLAY_Enter();
    ASSERT_EQ(REPLAY_GetFrameCount(), n);
    ASSERT_EQ(REPLAY_GetPosition(), 1);
    EXPECT_TRUE(sameFrame(REPLAY_Buffer()->current, captured[0]));
    // Positions count from 1 and captured from 0, so position p shows captured[p - 1]. The 39
    // steps end at position 40, and one step back gives position 39 and captured[38].
    for (int k = 1; k < 40; ++k) {
        ASSERT_TRUE(REPLAY_StepForward());
        ASSERT_TRUE(sameFrame(REPLAY_Buffer()->current, captured[k])) << "forward to " << k;
    }
    ASSERT_TRUE(REPLAY_StepBack());
    EXPECT_TRUE(sameFrame(REPLAY_Buffer()->current, captured[38]));
    EXPECT_EQ(REPLAY_GetPosition(), 39);

    // Forward play follows the step time; backward play steps each tick.
    REPLAY_Buffer()->playMode = REPLAY_FORWARD;
    // Playback measures time by replayClock, so it starts level with the frame on show.
    MATCH_state.replayClock = REPLAY_Buffer()->current.clock;
    for (int i = 0; i < 30; ++i) {
        MATCH_state.replayClock += 1;
        REPLAY_Update();
    }
    EXPECT_GT(REPLAY_GetPosition(), 39);
    const ReplayFrame& shownNow = REPLAY_Buffer()->current;
    EXPECT_TRUE(sameFrame(shownNow, captured[REPLAY_GetPosition() - 1]));
    EXPECT_EQ(MATCH_state.replayShown, 1);
    EXPECT_EQ(MATCH_state.actors[5].pos[2], captured[REPLAY_GetPosition() - 1].players[5].z);
    REPLAY_Buffer()->playMode = REPLAY_BACKWARD;
    const int32_t from = REPLAY_GetPosition();
    for (int i = 0; i < 5; ++i) REPLAY_Update();
    EXPECT_EQ(REPLAY_GetPosition(), from - 5);
    EXPECT_TRUE(sameFrame(REPLAY_Buffer()->current, captured[from - 6]));

    REPLAY_Exit();
    EXPECT_EQ(MATCH_state.replayShown, 0);
    EXPECT_TRUE(sameFrame(liveFrame(), live));
    EXPECT_TRUE(sameFrame(REPLAY_Buffer()->current, captured.back())) << "recording goes on from the newest";
    std::vector<uint8_t> actorsAfter(reinterpret_cast<uint8_t*>(MATCH_state.actors),
                                     reinterpret_cast<uint8_t*>(MATCH_state.actors + MATCH_ACTOR_COUNT));
    // Actors are compared field by field: exit has to leave lastPosedId at -1, whatever it was
    // before, so whole blocks need not match.
    for (int i = 0; i < MATCH_ACTOR_COUNT; ++i) {
        PlayerActor& a = MATCH_state.actors[i];
        EXPECT_EQ(a.figure.lastPosedId, -1);
        PlayerActor& b = reinterpret_cast<PlayerActor*>(actorsBefore.data())[i];
        EXPECT_EQ(std::memcmp(a.pos, b.pos, sizeof a.pos), 0);
        EXPECT_EQ(a.figure.frame, b.figure.frame);
        EXPECT_EQ(a.figure.heading, b.figure.heading);
        EXPECT_EQ(a.pad, b.pad);
    }
    // Recording picks up where it stopped.
    playTicks(2);
    EXPECT_EQ(static_cast<int>(captured.size()), n + 1);
}

// Playing on until the ring is full and the write position is 5000 or more puts new packets over
// the oldest ones. Entering then reaches fewer frames than were captured: with 1000 captured and
// 400 reachable, the first one shown would be captured[600].
TEST_F(ReplayRing, TheRingWrapsAndAnOverwrittenHeadEndsTheWayBack) {
    while (REPLAY_Buffer()->fill < REPLAY_Buffer()->capacity || REPLAY_Buffer()->writePos < 5000) play();
    const int n = static_cast<int>(captured.size());
    REPLAY_Enter();
    const int reachable = REPLAY_GetFrameCount();
    EXPECT_LT(reachable, n);
    EXPECT_GT(reachable, 100);
    // The oldest reachable frame is the one recorded that many frames back.
    EXPECT_TRUE(sameFrame(REPLAY_Buffer()->current, captured[n - reachable]));
    const ReplayFrame oldest = REPLAY_Buffer()->current;
    EXPECT_FALSE(REPLAY_StepBack());
    EXPECT_TRUE(sameFrame(REPLAY_Buffer()->current, oldest));
    for (int k = n - reachable + 1; k < n; ++k) {
        ASSERT_TRUE(REPLAY_StepForward());
        ASSERT_TRUE(sameFrame(REPLAY_Buffer()->current, captured[k])) << k;
    }
    EXPECT_FALSE(REPLAY_StepForward());
    REPLAY_Exit();
}

// The packer's worst case is 734 bytes: its packet (738) must play.
TEST_F(ReplayRing, TheLongestPacketPlaysAndLongerOrBrokenOnesAreRefused) {
    ReplayBuffer* b = REPLAY_Buffer();
    ReplayFrame zero{}, all80;
    std::memset(&all80, 0x80, sizeof all80);
    // A hundred 15-byte packets fill 1500 bytes, so the false length of 994 below still lies
    // inside the fill and is refused for its size alone.
    for (int i = 0; i < 100; ++i) REPLAY_WritePacket(&zero, &zero);
    REPLAY_WritePacket(&zero, &all80);
    ASSERT_EQ(b->fill, 1500u + REPLAY_PACKET_MAX);
    // Writing packets by hand needs current set by hand too: a step back undoes the newest packet
    // from it, and read distance 0 means standing at the newest.
    b->current = all80;
    b->readDistance = 0;
    ASSERT_TRUE(REPLAY_StepBack());
    EXPECT_TRUE(sameFrame(b->current, zero));
    ASSERT_TRUE(REPLAY_StepForward());
    EXPECT_TRUE(sameFrame(b->current, all80));

    uint8_t* ring = REPLAY_Ring();
    // Distance 1 is the newest byte in the ring. Capacity is added before subtracting so that the
    // unsigned sum can't fall below zero near the ring's start.
    auto at = [&](uint32_t d) -> uint8_t& { return ring[(b->writePos + b->capacity - d) % b->capacity]; };
    struct Case {
        const char* what;
        void (*spoil)(const decltype(at)&);
    };
    const Case cases[] = {
        {"lengths above the longest",
         [](const decltype(at)& byte) {
             // 738 is 0x02E2 and 994 is 0x03E2, so the trailing length needs just its high byte
             // changed; the leading one is written in full.
             byte(2) = 0x03;  // 994 at both ends, inside the fill
             byte(994) = 0x03, byte(993) = 0xE2;
         }},
        {"ends that disagree", [](const decltype(at)& byte) { byte(738) = 0x01; }},
        {"a packet shorter than its length bytes",
         [](const decltype(at)& byte) { byte(2) = 0, byte(1) = 3; }},
        {"codes that run past the packet",
         [](const decltype(at)& byte) {
             // A 20-byte packet of large runs cannot hold a frame.
             byte(20) = 0, byte(19) = 20, byte(2) = 0, byte(1) = 20;
             // Two length bytes at each end leave distances 3 to 18, 16 bytes of codes for a whole
             // frame.
             for (uint32_t d = 3; d <= 18; ++d) byte(d) = 0xFF;
         }},
    };
    // Nothing has wrapped yet, so the filled part is one block from the ring's start; copying it
    // back after each case undoes the damage.
    const std::vector<uint8_t> saved(ring, ring + b->fill);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil(at);
        b->current = all80;
        b->readDistance = 0;
        b->steppedBack = 0;
        EXPECT_FALSE(REPLAY_StepBack());
        EXPECT_TRUE(sameFrame(b->current, all80));
        EXPECT_EQ(b->readDistance, 0u);
        EXPECT_EQ(b->steppedBack, 0);
        std::memcpy(ring, saved.data(), saved.size());
    }
}

TEST_F(ReplayRing, LoadedHeadersAreCheckedBeforeTheyAreUsed) {
    playTicks(120);
    const ReplayBuffer good = *REPLAY_Buffer();
    std::vector<uint8_t> ring(REPLAY_Ring(), REPLAY_Ring() + REPLAY_RING_SIZE);
    struct Case {
        const char* what;
        void (*spoil)(ReplayBuffer&);
        int accepted;
    };
    const Case cases[] = {
        {"as recorded", [](ReplayBuffer&) {}, 1},
        {"capacity differs from the ring", [](ReplayBuffer& h) { h.capacity += 1; }, 0},
        {"fill beyond the capacity", [](ReplayBuffer& h) { h.fill = h.capacity + 1; }, 0},
        {"write position outside", [](ReplayBuffer& h) { h.writePos = h.capacity; }, 0},
        {"read distance beyond the fill", [](ReplayBuffer& h) { h.readDistance = h.fill + 1; }, 0},
        {"more frames stepped than held",
         [](ReplayBuffer& h) { h.steppedBack = static_cast<uint16_t>(h.frameCount + 1); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> header(sizeof(ReplayBuffer));
        ReplayBuffer h = good;
        c.spoil(h);
        std::memcpy(header.data(), &h, sizeof h);
        uint8_t* before = reinterpret_cast<uint8_t*>(REPLAY_Buffer());
        EXPECT_EQ(REPLAY_SetBuffer(header.data(), ring.data(), REPLAY_RING_SIZE), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(reinterpret_cast<uint8_t*>(REPLAY_Buffer()), before) << "the current zone stays";
            continue;
        }
        EXPECT_EQ(REPLAY_IsLoaded(), 1);
        REPLAY_Enter();
        EXPECT_EQ(REPLAY_GetFrameCount(), static_cast<int32_t>(captured.size()));
        EXPECT_TRUE(sameFrame(REPLAY_Buffer()->current, captured[0]));
        REPLAY_Exit();
        REPLAY_Free();
        REPLAY_Init();
    }
}

TEST_F(ReplayRing, ASavedImageReloadsAndPlays) {
    playTicks(200);
    std::vector<uint8_t> image(REPLAY_IMAGE_RING + REPLAY_RING_SIZE, 0);
    std::memcpy(image.data() + REPLAY_IMAGE_ZONE, REPLAY_Buffer(), sizeof(ReplayBuffer));
    std::memcpy(image.data() + REPLAY_IMAGE_RING, REPLAY_Ring(), REPLAY_RING_SIZE);
    REPLAY_Free();
    // The ring is the last part of the image, so one byte less in the size already cuts it.
    EXPECT_EQ(REPLAY_UseSavedImage(image.data(), static_cast<int32_t>(image.size()) - 1), 0)
        << "a ring cut short";
    ASSERT_EQ(REPLAY_UseSavedImage(image.data(), static_cast<int32_t>(image.size())), 1);
    EXPECT_EQ(REPLAY_Buffer()->ringBase, 0u);
    REPLAY_Enter();
    ASSERT_EQ(REPLAY_GetFrameCount(), static_cast<int32_t>(captured.size()));
    REPLAY_Buffer()->playMode = REPLAY_FORWARD;
    int32_t last = REPLAY_GetPosition();
    // The loop ends when reaching the newest frame takes playMode out of forward; the bound of 500
    // stops a playback that never gets there.
    for (int i = 0; i < 500 && REPLAY_Buffer()->playMode == REPLAY_FORWARD; ++i) {
        MATCH_state.replayClock += 1;
        REPLAY_Update();
        ASSERT_TRUE(sameFrame(REPLAY_Buffer()->current, captured[REPLAY_GetPosition() - 1]));
        last = REPLAY_GetPosition();
    }
    EXPECT_EQ(last, static_cast<int32_t>(captured.size())) << "played to the newest frame";
    REPLAY_Exit();
    REPLAY_Free();  // the image's zone is not freed here
    EXPECT_EQ(REPLAY_Buffer(), nullptr);
}

TEST_F(ReplayRing, AnAutomaticReplayRewindsPlaysAndReturnsLive) {
    playTicks(401);
    const ReplayFrame live = liveFrame();
    const int n = static_cast<int>(captured.size());
    const int16_t clock = REPLAY_Buffer()->clock;
    // Replay from 200 ticks back up to 100 ticks back.
    REPLAY_Buffer()->director.startTime = static_cast<uint16_t>(clock - 200);
    ASSERT_TRUE(REPLAY_StartAuto(clock - 100));
    EXPECT_EQ(REPLAY_GetControlMode(), REPLAY_AUTO);
    EXPECT_EQ(MATCH_state.replayShown, 1);
    EXPECT_EQ(CAMERA_State.mode, 11);
    // Rewound to the start, and the first update has already stepped once.
    const int32_t first = REPLAY_Buffer()->current.clock;
    // Captures lie two ticks apart, so the replay may not land on the exact tick; a few ticks
    // after the wanted start are allowed.
    EXPECT_GE(first, clock - 200);
    EXPECT_LE(first, clock - 196);
    EXPECT_FALSE(REPLAY_StartAuto(clock)) << "one replay at a time";
    int ticks = 0;
    int32_t lastClock = first;
    while (MATCH_state.replayShown && ticks < 1000) {
        MATCH_state.replayClock += 1;
        REPLAY_Update();
        // The update that ends the replay puts the newest captured frame back in current. Its
        // clock is about 100 ticks ahead and would spoil lastClock, so it is left out.
        if (MATCH_state.replayShown) {
            EXPECT_GE(REPLAY_Buffer()->current.clock, lastClock);
            lastClock = REPLAY_Buffer()->current.clock;
        }
        ++ticks;
    }
    EXPECT_EQ(MATCH_state.replayShown, 0);
    EXPECT_GE(lastClock, clock - 102);
    EXPECT_LE(lastClock, clock - 98);
    // A stretch of 100 ticks shown in more than 95 updates means about one clock tick per update,
    // not a jump to the end.
    EXPECT_GT(ticks, 95);
    EXPECT_TRUE(sameFrame(liveFrame(), live));
    EXPECT_TRUE(sameFrame(REPLAY_Buffer()->current, captured[n - 1]));
}

TEST_F(ReplayRing, OnlyAnAutomaticReplayTakesSkipRequestsForThePlay) {
    playTicks(401);
    MatchState& m = MATCH_state;
    m.pads[0].pressed = 0x1000;  // the skip control
    const int16_t clock = REPLAY_Buffer()->clock;
    REPLAY_Enter();
    REPLAY_Update();
    EXPECT_EQ(m.skipRequests, 0) << "the user's replay reads its own keys";
    REPLAY_Exit();
    REPLAY_Buffer()->director.startTime = static_cast<uint16_t>(clock - 200);
    ASSERT_TRUE(REPLAY_StartAuto(clock - 100));
    m.replayClock += 1;
    REPLAY_Update();
    EXPECT_EQ(m.skipRequests, 3) << "both sides' requests are kept";
    m.pads[0].pressed = 0;
    PLAY_ClearSkipRequests();
}

TEST_F(ReplayRing, TargetsSkipEmptyBasesAndTheFinishedBatter) {
    playTicks(4, true);
    ReplayFrame& f = REPLAY_Buffer()->current;
    f.runners[0] = 0;
    f.runners[1] = 12;
    f.runners[2] = 0;
    MATCH_state.atBatCompleted = 1;
    struct Case {
        int32_t from;
        int32_t next;
        int32_t prev;
    };
    // Targets run from 0 to 20 and wrap at both ends. Here 1 is passed over because atBatCompleted
    // is set, and 7 and 9 because runners[0] and runners[2] are zero; 8 stays, as runners[1] is
    // 12. So from 6 the next is 8, and from 8 it is 10.
    const Case cases[] = {{0, 2, 20}, {6, 8, 5}, {8, 10, 6}, {20, 0, 19}, {2, 3, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(REPLAY_NextTarget(c.from), c.next) << c.from;
        EXPECT_EQ(REPLAY_PrevTarget(c.from), c.prev) << c.from;
    }
    EXPECT_EQ(REPLAY_IsTargetSelectable(21), 0);
    EXPECT_EQ(REPLAY_GetFrameRunner(2), 12u);
    EXPECT_EQ(REPLAY_GetFrameRunner(4), 0u);
}

}  // namespace
