#include "game/frontend/saveui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SaveOverlayTexts, ErrorCodesPickTheirLines) {
    struct Case {
        int32_t code, first, second;
    };
    const Case cases[] = {{-11, 723, 772}, {-9, 722, 772}, {-8, 718, 772}, {-7, 718, 772}, {-1, 718, 772},
                          {-6, 721, 772},  {-5, 720, 772}, {-3, 719, 772}, {-2, 725, 772}, {-4, 724, 772},
                          {-10, 724, 772}, {0, 724, 772},  {-99, 724, 772}};
    for (const Case& c : cases) {
        const SAVEUI_ErrorTexts t = SAVEUI_ErrorTextsFor(c.code);
        EXPECT_EQ(t.firstId, c.first) << c.code;
        EXPECT_EQ(t.secondId, c.second) << c.code;
    }
    const SAVEUI_ErrorTexts cleared = SAVEUI_ErrorTextsFor(-12);
    EXPECT_EQ(cleared.firstId, 723);
    EXPECT_EQ(cleared.secondId, -1);
    EXPECT_STREQ(cleared.secondText, "Ingame save has been cleared.");
}

TEST(SaveOverlayTexts, KindNamesOfTheCombinedList) {
    const char* expected[] = {"EXH", "SEA", "PLY", "ZHT", "ROS", "BAD", "BAD"};
    const int32_t kinds[] = {0, 1, 2, 3, 4, 5, -1};
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(SAVEUI_KindName(kinds[i]), expected[i]) << kinds[i];
}

// The order wraps both ways and the position outlives the step that moved it.
TEST(SaveOverlayTexts, ListKindStepsThroughTheOrderAndWraps) {
    while (SAVEUI_ListKind() != 0) SAVEUI_StepListKind(1);
    std::vector<int32_t> forward;
    for (int i = 0; i < 7; ++i) forward.push_back(SAVEUI_StepListKind(1));
    EXPECT_EQ(forward, (std::vector<int32_t>{1, 2, 3, 5, 4, 6, 0}));
    EXPECT_EQ(SAVEUI_StepListKind(-1), 6);
    EXPECT_EQ(SAVEUI_ListKind(), 6);
    EXPECT_EQ(SAVEUI_StepListKind(1), 0);
    EXPECT_EQ(SAVEUI_StepListKind(-1), 6);
    EXPECT_EQ(SAVEUI_StepListKind(-1), 4);
}

}  // namespace
