/*
 * Draws the pitch chart once for each batter side and reads back from the recorded texts where the
 * ball legend and the first yellow text landed, taking x 320 as the middle of the screen.
 */
#include <gtest/gtest.h>

#include "game/ingame/chartpitch.h"
#include "hudboard_fixture.h"

namespace {

using hudtest::findText;

struct PitchChartLegend : hudboardtest::HudBoard {
    void SetUp() override {
        hudboardtest::HudBoard::SetUp();
        CHART_ClearPitchLog(0);
        CHART_ClearPitchLog(1);
    }
};

TEST_F(PitchChartLegend, StandsOnTheBattersSideAndThePitcherBlockOnTheOther) {
    const struct {
        uint8_t batterSide;
        float legendX;
        bool pitcherLeft;
    } cases[] = {{0, 480.0f, true}, {1, 32.0f, false}};
    for (const auto& c : cases) {
        // The recorder keeps adding texts and findText returns the first match, so without the
        // clear the second case would read the BALLS 0 left at x 480.
        hudtest::recorder.texts.clear();
        MATCH_state.batterSide = c.batterSide;
        CHART_DrawPitchChart();
        const hudtest::Text* balls = findText("BALLS 0");
        ASSERT_NE(balls, nullptr) << int(c.batterSide);
        EXPECT_EQ(balls->x, c.legendX) << int(c.batterSide);
        const hudtest::Text* number = nullptr;  // the pitcher's uniform number, in yellow
        for (const hudtest::Text& t : hudtest::recorder.texts)
            if (t.colour == 0xFFF4E703 && !number) number = &t;
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->x < 320.0f, c.pitcherLeft) << int(c.batterSide);
    }
}

}  // namespace
