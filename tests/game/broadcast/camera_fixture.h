/*
 * Gives camera tests a small game they can steer. SetUp resets replay, camera, director, match and
 * menu state, then installs tables of callbacks for files, figures and match questions; TearDown
 * removes them. The callbacks are captureless lambdas, so they reach test data through the static
 * file map and the static world pointer, which SetUp aims at the running test's own record. A
 * change to that record is therefore seen at the next callback. A derived SetUp has to call this
 * one before adding files, because it empties the map.
 */
#pragma once
// Camera files served from memory, figures whose joint is their owner's position plus a
// head height, an empty match and hooks answering from a plain record the test fills.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/broadcast/camera.h"
#include "game/broadcast/director.h"
#include "game/broadcast/replay.h"
#include "game/ingame/menu.h"
#include "game/match/matchstate.h"
#include "tests/support/camwriter.h"

struct CameraWorld {
    int demo = 0, contest = 0;
    int battingOption = 0, fieldingOption = 0, cuts = 0, wide = 0;
    int battingHuman = 1, throwing = 0, fielded = 0, breakView = 0, viewHold = 0, override_ = 0;
    int reverseUsed = 0;
    int throwBase = 0, runnerNeedsTime = 1;
    // A wall along x = wallX (crossing it in either direction is refused), off when 0.
    int32_t wallX = 0;
    int16_t jointAngles[3] = {0, 0, 0};
};

class CameraTest : public ::testing::Test {
  protected:
    static inline std::map<std::string, std::vector<uint8_t>> files;
    static inline CameraWorld* world = nullptr;
    static constexpr int32_t HEAD = 60;  // joint 4 above the owner's position

    void SetUp() override {
        files.clear();
        world = &w;
        REPLAY_Free();
        std::memset(&MATCH_state, 0, sizeof MATCH_state);
        CAMERA_State = CameraState{};
        CAMERA_FreeDefs();
        // Definition 0 and zone 0 are real choices, so "none" has to be written as -1 after the
        // state is cleared.
        CAMERA_State.defInUse = CAMERA_State.blendFrom = CAMERA_State.lastApplied = -1;
        CAMERA_State.lockedZone = -1;
        DIRECTOR_Reset();
        MENU_State = {};
        // Static storage keeps the table's address valid after SetUp returns.
        static constexpr CAMERA_FileSource source{
            [](const char* name) -> int32_t {
                auto it = files.find(name);
                // A missing file gives -1, which keeps it apart from an empty one of size 0.
                return it == files.end() ? -1 : static_cast<int32_t>(it->second.size());
            },
            [](const char* name, void* dest, int32_t size) -> int {
                auto it = files.find(name);
                // The caller must ask for the exact stored size; a mismatch copies nothing and
                // returns 0.
                if (it == files.end() || static_cast<int32_t>(it->second.size()) != size) return 0;
                std::memcpy(dest, it->second.data(), it->second.size());
                return 1;
            }};
        CAMERA_SetFileSource(&source);
        static constexpr CAMERA_FigureSource figures{[](FigureAnim* fig, int32_t* p, int16_t* angles) {
            // Reads the three words directly behind the FigureAnim, so the figure must sit inside
            // an owner whose position follows it without a gap.
            const int32_t* owner =
                reinterpret_cast<const int32_t*>(reinterpret_cast<const uint8_t*>(fig) + sizeof(FigureAnim));
            p[0] = owner[0], p[1] = owner[1] + HEAD, p[2] = owner[2];
            if (angles) std::memcpy(angles, world->jointAngles, sizeof world->jointAngles);
        }};
        CAMERA_SetFigureSource(&figures);
        CAMERA_SetMatchHooks(&hooks());
        CAMERA_SetNormalProjection();
    }
    void TearDown() override {
        CAMERA_SetFileSource(nullptr);
        CAMERA_SetFigureSource(nullptr);
        CAMERA_SetMatchHooks(nullptr);
        CAMERA_FreeDefs();
        REPLAY_Free();  // forgets the test's zone before it goes
        world = nullptr;
    }

    // A replay zone of the test's own, current until TearDown; its shown frame is returned.
    std::vector<uint8_t> zone = std::vector<uint8_t>(REPLAY_ZONE_SIZE);
    // The first call installs the zone and later calls find it already current, so values a test
    // wrote to the frame survive. The check is EXPECT_EQ because a fatal ASSERT cannot be used in
    // a function that returns a value.
    ReplayFrame& replayFrame() {
        auto* header = reinterpret_cast<ReplayBuffer*>(zone.data());
        if (REPLAY_Buffer() != header) {
            header->capacity = REPLAY_RING_SIZE;
            EXPECT_EQ(REPLAY_SetBuffer(zone.data(), zone.data() + sizeof(ReplayBuffer), REPLAY_RING_SIZE), 1);
        }
        return header->current;
    }

    // Built once and shared by the tests; each lambda looks up world when called, so the table
    // needs no rebuilding for a new record.
    static const CAMERA_MatchHooks& hooks() {
        static const CAMERA_MatchHooks h = [] {
            CAMERA_MatchHooks k{};
            k.isDemo = [] { return world->demo; };
            k.isContest = [] { return world->contest; };
            k.battingViewOption = [] { return world->battingOption; };
            k.fieldingViewOption = [] { return world->fieldingOption; };
            k.cameraCuts = [] { return world->cuts; };
            k.wideScreenOption = [] { return world->wide; };
            k.battingHuman = [] { return world->battingHuman; };
            k.throwInProgress = [] { return world->throwing; };
            k.ballFielded = [] { return world->fielded; };
            k.breakView = [] { return world->breakView; };
            k.setBreakView = [](int v) { world->breakView = v; };
            k.battingViewHold = [] { return world->viewHold; };
            k.setBattingViewHold = [](int v) { world->viewHold = v; };
            k.cameraOverride = [] { return world->override_; };
            k.setReverseCameraUsed = [](int v) { world->reverseUsed = v; };
            k.wallCrossed = [](const int32_t* a, const int32_t* b) {
                const int32_t x = world->wallX;
                // Compares the sides of the two end points, with x itself counted on the upper
                // side. With wallX at -700, moving from -720 to -640 gives 1, while -720 to -800
                // gives 0.
                return x != 0 && ((a[0] < x) != (b[0] < x)) ? 1 : 0;
            };
            k.throwBase = [](uint32_t) { return world->throwBase; };
            k.runnerNeedsTime = [](int) { return world->runnerNeedsTime; };
            return k;
        }();
        return h;
    }

    // Installs records (and a parameter table) and loads them as a match would.
    static void load(const std::vector<camwriter::Record>& records,
                     const std::array<std::array<int32_t, 12>, 7>& rows = {}) {
        // The default table is all zeros, and a zero cell names definition 0; fill cells with -1
        // to leave them without a camera.
        files["zgamecam.def"] = camwriter::write_defs(records);
        files["zgamecam.pha"] = camwriter::write_params(rows);
        CAMERA_State.loaded = 0;
        ASSERT_EQ(CAMERA_LoadParams(), 1);
    }

    // Actor index i (handle i + 1), active, standing at p.
    static uint32_t place(int i, int32_t x, int32_t y, int32_t z) {
        // Handles are one above the index, which leaves 0 free to mean nobody.
        PlayerActor& a = MATCH_state.actors[i];
        a.flags |= ACTOR_ACTIVE;
        a.pos[0] = x, a.pos[1] = y, a.pos[2] = z;
        return static_cast<uint32_t>(i + 1);
    }
    static void ball(int32_t x, int32_t y, int32_t z) {
        MATCH_state.ball.pos[0] = x, MATCH_state.ball.pos[1] = y, MATCH_state.ball.pos[2] = z;
    }
    // Whole part of a 16.16 value; the shift rounds down, so -1 becomes -1 and not 0.
    static int32_t whole(int32_t v) { return v >> 16; }

    CameraWorld w;
};
