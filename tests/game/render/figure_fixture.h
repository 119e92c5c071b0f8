#pragma once
// The match's figures loaded with the synthetic figure meshes, drawn on the recording
// module through the runtime's transform looking along +z.
#include <cstring>
#include <string>
#include <vector>

#include "game/broadcast/camera.h"
#include "game/match/matchstate.h"
#include "game/render/face.h"
#include "game/render/figures.h"
#include "game/render/modelmesh.h"
#include "game/render/scenedetail.h"
#include "game/render/uniform.h"
#include "tests/game/render/anim_fixture.h"
#include "tests/game/render/recording_fixture.h"
#include "tolm/pc/graph3d.h"
#include "tolm/pc/viewport.h"

namespace figuretest {

inline int rewards[64] = {};
inline int rewardHook(const FigureAnim*, int reward) {
    return reward >= 0 && reward < 64 ? rewards[reward] : 0;
}

class Figures : public recording::Recording {
  protected:
    // Another render module (a loader path) in place of the recording one.
    virtual std::string module() const { return ""; }
    // Pages of that module's mode.
    virtual int32_t pages() const { return 1; }
    // The match's model data the figures are built from.
    virtual std::vector<uint8_t> modelData() const {
        return animwriter::writeModelData(
            {animwriter::chainSkeleton(16), animwriter::chainSkeleton(20), animwriter::chainSkeleton(20)},
            animwriter::figureMeshes());
    }
    void SetUp() override {
        if (module().empty()) {
            Recording::SetUp();
        } else {
            ASSERT_TRUE(display.open(module().c_str(), pages()));
            VIEW_Build(&view, 0, 0, 0, 0, 0, 0, 640, 480, 0, 0, 0.78539816f, 0.78539816f);
        }
        MATCH_state = MatchState{};
        // Figures draw untextured here, whatever earlier tests left in the tables.
        std::memcpy(savedChoices, FACE_Choices, sizeof savedChoices);
        std::memcpy(savedEntries, UNIFORM_PartTextures, sizeof savedEntries);
        for (PartChoice& c : FACE_Choices) c = {};
        for (PartTexture& e : UNIFORM_PartTextures) e.texture = nullptr;
        auto f = animwriter::matchFiles();
        f["ymdldata.mot"] = modelData();
        f["yMdlAnim.ma"] = morphFile();
        animtest::useFiles(f);
        for (int& r : rewards) r = 0;
        ANIM_MatchHooks hooks{};
        hooks.ticks = animtest::hookTicks;
        hooks.rewardActive = rewardHook;
        ANIM_SetMatchHooks(&hooks);
        FigureAnim* list[ANIM_FIGURES];
        for (int i = 0; i < MATCH_ACTOR_COUNT; ++i) list[i] = &MATCH_state.actors[i].figure;
        for (int i = 0; i < MATCH_UMPIRES; ++i) list[ANIM_PLAYERS + i] = &MATCH_state.umpires[i].figure;
        for (int i = 0; i < MATCH_FURTHER; ++i)
            list[ANIM_PLAYERS + ANIM_UMPIRES + i] = &MATCH_state.further[i].figure;
        ANIM_BindFigures(list, ANIM_FIGURES);
        ASSERT_EQ(ANIM_LoadMatchData(), 1) << ANIM_LastError();
        GRAPH_setviewport(0, 0, 640, 480, 1.0f, 100000.0f, 0.125f, 0.125f);
        identity();
        SCENE_Detail.players = 1;
        SCENE_Detail.hardwareLighting = 1;
        SCENE_LodDistances[0] = 30;
        SCENE_LodDistances[1] = 60;
        SCENE_LodDistances[2] = 100;
        CAMERA_State = CameraState{};
        MODEL_BatTrail = BatEffect{};
        MODEL_SetLightsForSlot(1);
        display.mark();
    }
    void TearDown() override {
        ANIM_FreeAll();
        ANIM_BindFigures(nullptr, 0);
        ANIM_SetMatchHooks(nullptr);
        GRAPH_setmatrix(nullptr);
        GRAPH_settranslation(nullptr);
        MODEL_ClearDrawList();
        SCENE_Detail = SceneDetail{};
        std::memcpy(FACE_Choices, savedChoices, sizeof savedChoices);
        std::memcpy(UNIFORM_PartTextures, savedEntries, sizeof savedEntries);
    }
    PartChoice savedChoices[FACE_CHOICES];
    PartTexture savedEntries[UNIFORM_PARTTEXTURES];
    // The morph file: one entry, sequence 0 of three frames and sequence 1 of two.
    static std::vector<uint8_t> morphFile() {
        auto words = [](std::vector<uint16_t> w) {
            std::vector<uint8_t> b;
            for (uint16_t x : w) {
                b.push_back(static_cast<uint8_t>(x));
                b.push_back(static_cast<uint8_t>(x >> 8));
            }
            return b;
        };
        // dx 3, dy -2, dz 5 on vertex 0; skip 9; dx -1 on vertex 10; dz -15 on vertex 11.
        const uint16_t a = (3 << 10) | 0x200 | (2 << 5) | 5;
        const uint16_t b = 0x4000 | (1 << 10);
        const uint16_t c = 0x10 | 15;
        animwriter::MorphSequence s0 = {words({a, 0x8009, b, c}), words({c, a}), words({0x8040, a})};
        animwriter::MorphSequence s1 = {words({b, b, b}), words({a})};
        return animwriter::writeMorphFile({{s0, s1}});
    }
    static void identity() {
        static const float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        static const float t[3] = {0, 0, 0};
        GRAPH_setmatrix(m);
        GRAPH_settranslation(t);
    }
    // The draw calls of triangles and quads (however the runtime batches them) and textures.
    int count(const char* what) const {
        int n = 0;
        for (const recdisplay::Call& c : display.calls())
            if (c.entry.find(what) != std::string::npos) ++n;
        return n;
    }
    std::vector<VEXHAL_VERTEX> vertices() const {
        std::vector<VEXHAL_VERTEX> out;
        for (const recdisplay::Call& c : display.calls())
            if (c.entry.find("draw") != std::string::npos)
                out.insert(out.end(), c.vertices.begin(), c.vertices.end());
        return out;
    }
    PlayerActor& actor(int i) { return MATCH_state.actors[i]; }
};

}  // namespace figuretest
