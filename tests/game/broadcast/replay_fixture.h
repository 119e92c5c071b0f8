#pragma once
// A synthetic match for the replay and the director: figures, ball and bat move by a
// seeded rule each tick, the recorder takes them, and every captured frame is kept aside
// so that playback can be compared with what was live.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "game/broadcast/camera.h"
#include "game/broadcast/director.h"
#include "game/broadcast/replay.h"
#include "game/ingame/menu.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "tests/tolm/cmn/testheap.h"

class ReplayMatch : public ::testing::Test {
  protected:
    std::vector<ReplayFrame> captured;  // every frame the recorder took, oldest first
    std::mt19937 rng{2001};
    int32_t tick = 0;

    void SetUp() override {
        test_heap_up();
        REPLAY_Free();
        std::memset(&MATCH_state, 0, sizeof MATCH_state);
        CAMERA_State = CameraState{};
        CAMERA_State.defInUse = CAMERA_State.blendFrom = CAMERA_State.lastApplied = -1;
        CAMERA_State.lockedZone = -1;
        MENU_State = {};
        const uint32_t seed[6] = {11, 22, 33, 44, 55, 66};
        MATCH_RandomSetState(seed);
        MatchState& m = MATCH_state;
        m.runByte = 1;
        for (int i = 0; i < MATCH_ACTOR_COUNT; ++i) {
            PlayerActor& a = m.actors[i];
            a.figure.playerOwner = static_cast<uint32_t>(i + 1);
            a.figure.id = 0x1000 + i;
            a.figure.heading = i * 40;
            a.figure.lookFlags = 0x10;
            a.pos[0] = 100 * i;
            a.pos[2] = -50 * i;
            a.flags = ACTOR_ACTIVE;
        }
        for (int s = 0; s < MATCH_PADS; ++s) m.pads[s].actor = s < 2 ? static_cast<uint32_t>(s * 10 + 1) : 0;
        m.actors[0].pad = 1;
        m.actors[10].pad = 2;
        m.holder = 1;
        REPLAY_Init();
        ASSERT_NE(REPLAY_Buffer(), nullptr);
    }

    // The host from the beginning: the same seed then gives the same play.
    void restart() {
        TearDown();
        captured.clear();
        rng.seed(2001);
        tick = 0;
        SetUp();
    }

    void TearDown() override {
        REPLAY_Free();
        MATCH_state.replayShown = 0;
    }

    // One tick of play: some figures walk, animate and turn; the ball flies.
    void play(bool still = false) {
        MatchState& m = MATCH_state;
        ++tick;
        if (!still) {
            for (int i = 0; i < MATCH_ACTOR_COUNT; ++i) {
                if (rng() % 3) continue;
                PlayerActor& a = m.actors[i];
                a.pos[0] += static_cast<int32_t>(rng() % 9) - 4;
                a.pos[2] += static_cast<int32_t>(rng() % 41) - 20;
                a.figure.frame = (a.figure.frame + 1) % 300;
                a.figure.heading = (a.figure.heading + static_cast<int32_t>(rng() % 7)) & 1023;
                if (rng() % 50 == 0) a.figure.id = 0x2000 + static_cast<int32_t>(rng() % 200);
            }
            m.ball.pos[0] += 13;
            m.ball.pos[1] = static_cast<int32_t>(rng() % 400);
            m.ball.pos[2] -= 7;
            m.holder = (tick / 37) % 2 ? 0 : 1;
            m.bat.pos[1] = tick % 90;
            m.umpires[tick % 4].figure.frame = tick;
            m.runnerSlot[1] = (tick / 50) % 2 ? 3 : 0;
        }
        const uint16_t before = REPLAY_Buffer()->frameCount;
        const int16_t since = REPLAY_Buffer()->sinceCapture;
        REPLAY_RecordTick(1);
        if (REPLAY_Buffer()->frameCount != before || REPLAY_Buffer()->sinceCapture < since)
            captured.push_back(REPLAY_Buffer()->current);
    }

    void playTicks(int n, bool still = false) {
        for (int i = 0; i < n; ++i) play(still);
    }

    static ReplayFrame liveFrame() {
        // Capturing stamps the recording clock, which playback leaves alone. Frames are
        // compared whole, so the reserved bytes capture leaves alone start at zero.
        ReplayFrame f{};
        REPLAY_CaptureFrame(&f);
        return f;
    }

    static bool sameFrame(const ReplayFrame& a, const ReplayFrame& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }

    // Frames the ring holds, counted from the newest packet back by the trailing lengths.
    static int packetsInRing() {
        const ReplayBuffer* b = REPLAY_Buffer();
        const uint8_t* ring = REPLAY_Ring();
        auto at = [&](uint32_t d) { return ring[(b->writePos + b->capacity - d) % b->capacity]; };
        uint32_t d = 0;
        int n = 0;
        while (d + 2 <= b->fill) {
            const uint32_t length = static_cast<uint32_t>(at(d + 2)) << 8 | at(d + 1);
            if (d + length > b->fill) break;
            d += length;
            ++n;
        }
        return n;
    }
};
