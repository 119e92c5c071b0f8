// The panels of the HUD pass. The call text, the pitch speed and the demonstration notice
// are whole; the cards, the contest panels, the pitch meter, the strategy panels and the
// replay controls are drawn by their own modules as they come and draw nothing yet.
#include "game/ingame/hudpanels.h"

#include <cmath>
#include <cstdio>

#include "game/broadcast/caption.h"
#include "game/ingame/hud.h"
#include "game/ingame/hudboard.h"
#include "game/ingame/huddraw.h"
#include "game/match/matchstate.h"
#include "game/match/runspeed.h"
#include "tolm/pc/screensize.h"

namespace {

constexpr float kCallTop = 0.725f;
constexpr const char* kDemoText = "Demo Mode - Press Esc";
// The contest scoreboard's hit plot: feet shown, the picture's fence radius in field units.
constexpr double kPi = 3.14159265358979323846;
constexpr double kPlotShortest = 250.0;
constexpr double kPlotLongest = 610.0;
constexpr double kPlotFence = 9600.0;
constexpr double kPlotSpread = 1.2162162162162162;
constexpr double kPlotStretch = 1.29;

int32_t sx(float units) { return HUD_ScaleX(units); }
int32_t sy(float units) { return HUD_ScaleY(units); }

}  // namespace


void HUD_DrawCallText(const char* text) {
    if (text == nullptr || CAPTION_IsActive()) return;
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    HUD_DrawTextBox(s.width / 2, static_cast<int32_t>(kCallTop * static_cast<float>(s.height)), text, 2, 2, 0, 0);
}

void HUD_DrawHomeRunDistance(int32_t) {
    const MatchState& m = MATCH_state;
    if (m.contest) return;
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    char text[64];
    static constexpr int32_t plate[3] = {0, 0, 0};
    const int32_t distance = PLAYER_GroundDistance(m.ball.landingPoint, plate);
    std::snprintf(text, sizeof text, "Estimated distance: %03d ft", (distance + 7) / 16);
    const float h = static_cast<float>(s.height);
    HUD_DrawTextBox(s.width / 2, static_cast<int32_t>(kCallTop * h + h / 16.0f), text, 2, 2, 0, 0);
}

void HUD_DrawPitchSpeed(int32_t mph) {
    char text[32];
    std::snprintf(text, sizeof text, "%d MPH\n", mph);
    HUD_DrawSideBar(nullptr, text, nullptr);
}

void HUD_DrawSideBar(const char* left, const char* centre, const char* right) {
    const MatchState& m = MATCH_state;
    const int32_t w = sx(105.0f);
    const int32_t x = m.batterSide ? sx(20.0f) : GRAPH_screensize().width - w - sx(20.0f);
    const int32_t y = m.contest ? static_cast<int32_t>(static_cast<float>(sy(7.0f)) + 110.0f * HUD_Metrics.yScale)
                                : sy(7.0f);
    HUD_DrawTitleBar(left, centre, right, x, y, w, 0, HUD_BAR_TRANSLUCENT);
}

void HUD_FormatCount(char* out, int32_t size, int32_t count, const char* word, const char* suffix) {
    std::snprintf(out, static_cast<size_t>(size), "%d %s%s", count, word, count == 1 ? "" : suffix);
}

int HUD_ContestPlotPoint(int32_t x, int32_t z, int32_t cx, int32_t cy, int32_t out[2]) {
    double r = std::sqrt(static_cast<double>(x) * x + static_cast<double>(z) * z);
    if (r / 16.0 < kPlotShortest) return 0;
    if (r / 16.0 > kPlotLongest) r = kPlotLongest * 16.0;
    const double a = (std::atan2(static_cast<double>(x), static_cast<double>(z)) - 3.0 * kPi / 4.0) * kPlotSpread + kPi / 2.0;
    r = (r - kPlotFence) * kPlotStretch + kPlotFence;
    out[0] = static_cast<int32_t>(cx + r * std::cos(a) / (kPlotFence * std::cos(35.0 * kPi / 180.0)) * 244.0 * HUD_Metrics.xScale);
    out[1] = static_cast<int32_t>(cy - r * std::sin(a) / kPlotFence * 236.0 * HUD_Metrics.yScale);
    return 1;
}

void HUD_DrawLandingMarker() {}
void HUD_DrawContestSummary() {}

void HUD_DrawContestScoreboard() { HUD_SetContestSkipMark(); }

void HUD_DrawDemoNotice() {
    const int32_t w = HUD_TextWidth(kDemoText) + 20;
    const int32_t centre = GRAPH_screensize().width / 2, top = sy(65.0f);
    HUD_DrawBox(centre - w / 2, top, w, HUD_BarHeight(), 1);
    HUD_SetTextColour(HUD_ApplyTranslucency(HUD_WHITE));
    HUD_DrawTextCentredShadowed(kDemoText, centre, top + sx(2.0f) + sy(3.0f));
}


void HUD_DrawReplayControls() {}
