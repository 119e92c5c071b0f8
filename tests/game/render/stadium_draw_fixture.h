#pragma once
// Synthetic stadium objects loaded into the global tables on the recording module, with
// the runtime's pipeline looking along +z from the origin, for tests of stadium drawing.
#include <cstring>
#include <vector>

#include "game/render/stadium.h"
#include "game/render/stadiumobj.h"
#include "game/render/stadraw.h"
#include "game/shell/vmode.h"
#include "tests/game/render/recording_fixture.h"
#include "tests/support/scenebuilder.h"
#include "tests/support/stadiumwriter.h"
#include "tolm/pc/graph3d.h"
#include "tolm/pc/viewport.h"

struct StadiumDraw : recording::Recording {
    scenebuilder::StadiumImages images;
    void SetUp() override {
        Recording::SetUp();
        std::memset(STADIUM_GroupVisible, 1, sizeof STADIUM_GroupVisible);
        GRAPH_setviewport(0, 0, 640, 480, 1.0f, 100000.0f, 0.125f, 0.125f);
        GRAPH_setmatrix(GRAPH_identitymatrix);
        GRAPH_settranslation(origin);
    }
    void TearDown() override {
        unload();
        RenderClass = 0;
    }
    void load(const std::vector<stadiumwriter::Object>& objects, const std::vector<uint32_t>& flags = {}) {
        ASSERT_EQ(images.load(objects, flags), 1);
    }
    static void unload() { scenebuilder::StadiumImages::unload(); }
    static StadiumPolygon* first(int group) { return STADIUM_Layers.heads[group][0]; }
    static constexpr float origin[3] = {0, 0, 0};
};
