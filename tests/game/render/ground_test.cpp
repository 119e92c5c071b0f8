#include "game/render/ground.h"

#include <gtest/gtest.h>

#include <set>

#include "game/render/scene.h"
#include "game/render/stadium.h"
#include "tests/game/render/recording_fixture.h"

namespace {

using recording::QUAD;
using recording::TRI;

class Markings : public recording::Recording {
  protected:
    void SetUp() override {
        Recording::SetUp();
        saved = STADIUM_Current;
        record.groundColour = 0x204060;
        STADIUM_Current = &record;
        // Above home plate, looking down the field.
        VIEW_Build(&view, PITCH, 0.7853982f, 0, 0, 1500, -1500, 640, 480, 0, 0, 0.7853982f, 0.7853982f);
    }
    void TearDown() override {
        STADIUM_Current = saved;
        SCENE_BlendFixed = 0;
    }
    std::set<uint32_t> colours() const {
        std::set<uint32_t> out;
        for (const recdisplay::Call& c : drawn())
            if (c.entry == TRI || c.entry == QUAD)
                for (const VEXHAL_VERTEX& v : c.vertices) out.insert(v.colour);
        return out;
    }
    static constexpr float PITCH = -0.6f;
    StadiumRecord record{};
    const StadiumRecord* saved = nullptr;
};

TEST_F(Markings, TheLineFadeTintsTheChalkTowardTheGround) {
    for (auto [fade, alpha] : {std::pair{0, 255u}, {0x8000, 153u}, {0x10000, 51u}})
        EXPECT_EQ(SCENE_MarkingAlpha(fade), alpha) << fade;
    for (auto [factor, tinted] :
         {std::pair{0, 0xC8C8C8u}, {0xCCCC, 0x425B75u}, {0xE666, 0x314E6Au}, {0x10000, 0x204060u}})
        EXPECT_EQ(SCENE_TintToGround(0xFFC8C8C8u, factor), tinted) << factor;
}

TEST_F(Markings, DrawnOnlyWithTheStadiumsMarkingBitAndFadedByTheLineFade) {
    SCENE_BlendFixed = 0x10000;
    SCENE_DrawGround(&view);
    EXPECT_TRUE(colours().empty());

    record.packed = GROUND_MARKINGBIT;
    display.mark();
    SCENE_DrawGround(&view);
    const std::set<uint32_t> c = colours();
    // Plate, the tinted box corners at 80 and 90 percent, and the opaque foul lines.
    for (uint32_t expected : {0x33F0F0F0u, 0x33425B75u, 0x33314E6Au, 0x33C8C8C8u, 0xFFC8C8C8u})
        EXPECT_EQ(c.count(expected), 1u) << std::hex << expected;
}

}  // namespace
