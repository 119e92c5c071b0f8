// The HUD over a match that the flow itself has brought to its first pitch, drawn through the
// software render module: the score box stands in its corner while the pitcher gets ready.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ingame/hud.h"
#include "game/ingame/hudboard.h"
#include "game/ingame/huddraw.h"
#include "game/render/scenedetail.h"
#include "game/shell/appmain.h"
#include "game/shell/vmode.h"
#include "tests/game/match/flow_fixture.h"
#include "tests/tolm/pc/recdisplay.h"
#include "tolm/patch2/cmn/font.h"
#include "tolm/patch2/pc/dyntexture.h"

namespace {

constexpr int32_t W = 640, H = 480;
constexpr uint16_t kGrey = 0x8410;  // the page the HUD is drawn over
constexpr uint16_t kWhite = 0xFFFF;

class HudOverMatch : public flowtest::MatchFlow {
  protected:
    // The match's scene loads on the software module from the program's working folder.
    void beforeInit() override {
        savedClass_ = RenderClass;
        savedText_ = SCENE_Detail.hudText;
        savedScreen_ = VMODE_Screen;
        display_ = std::make_unique<recdisplay::Display>();
        ASSERT_TRUE(display_->open((std::string("!") + HWSOFT_MODULEDIR + "/hwsoft.so").c_str(), 2, W, H));
        RenderClass = RENDERCLASS_SOFTWARE;
        VMODE_Screen = {W, H, 16};
        APP_SetWorkDir();
    }
    void TearDown() override {
        MatchFlow::TearDown();
        display_.reset();
        RenderClass = savedClass_;
        SCENE_Detail.hudText = savedText_;
        VMODE_Screen = savedScreen_;
    }
    // The HUD's pass over a grey page, read back.
    static std::vector<uint16_t> frame() {
        VEXHAL_procs.setstate(STATE_DITHER, 0);
        VEXHAL_procs.window(2);
        std::vector<uint16_t> page(static_cast<size_t>(W) * H, kGrey);
        EXPECT_EQ(VEXHAL_procs.writerect(0, 0, W, H, page.data()), 1);
        HUD_DrawWidgets();
        EXPECT_EQ(VEXHAL_procs.readrect(0, 0, W, H, page.data()), 1);
        return page;
    }
    std::unique_ptr<recdisplay::Display> display_;
    int32_t savedClass_ = 0;
    int32_t savedText_ = 0;
    ScreenSize savedScreen_{};
};

// Darkened and white pixels of the score box's body.
struct BoxPixels {
    int32_t darker = 0, white = 0, area = 0;
};

BoxPixels scoreBody(const std::vector<uint16_t>& page) {
    const MatchState& m = MATCH_state;
    const int32_t w = HUD_TextWidth(" Bottom 20th "), l = HUD_Metrics.lineHeight;
    const int32_t x0 = m.batterSide ? W - w - 10 : 10;
    const int32_t top = l + 11 + 2 * HUD_Padding(), height = 3 * l + 2 + HUD_Padding();
    BoxPixels b;
    for (int32_t y = top + 2; y < top + height - 2; ++y)
        for (int32_t x = x0 + 2; x < x0 + w - 2; ++x) {
            const uint16_t p = page[static_cast<size_t>(y) * W + x];
            b.darker += p != kWhite && (p >> 11) < (kGrey >> 11);
            b.white += p == kWhite;
            ++b.area;
        }
    return b;
}

TEST_F(HudOverMatch, TheScoreBoxShowsWhileThePitcherGetsReady) {
    MatchState& m = MATCH_state;
    ASSERT_TRUE(runTo(6));
    for (int i = 0; i < 2000 && m.flowState == 6 && m.lineScoreShown == 0; ++i) tick();
    ASSERT_EQ(m.flowState, 6) << "still before the release";
    const std::vector<uint16_t> page = frame();
    const BoxPixels box = scoreBody(page);
    ASSERT_GT(box.area, 0);
    // Translucent black over the page, the team names, runs and the count in white.
    EXPECT_GT(box.darker, box.area / 2);
    EXPECT_GT(box.white, 20);
}

}  // namespace
