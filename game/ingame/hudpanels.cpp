// The short-lived notices of the HUD pass (the call, the home-run distance, the pitch speed,
// the demonstration notice) and the home-run contest's summary and scoreboard. The replay
// controls come with the replay menu and draw nothing yet.
#include "game/ingame/hudpanels.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "game/broadcast/banner.h"
#include "game/broadcast/caption.h"
#include "game/ingame/aim.h"
#include "game/ingame/chartdraw.h"
#include "game/ingame/ctrlhelp.h"
#include "game/ingame/hudcards.h"
#include "game/ingame/hud.h"
#include "game/ingame/hudboard.h"
#include "game/ingame/huddraw.h"
#include "game/match/contest.h"
#include "game/match/derby.h"
#include "game/match/matchstate.h"
#include "game/render/draw2d.h"
#include "game/match/runspeed.h"
#include "game/shell/vmode.h"
#include "tolm/pc/screensize.h"

namespace {

// A fraction of the screen height, shared by the call text and the home-run distance, which sits a
// sixteenth of the height lower.
constexpr float kCallTop = 0.725f;
constexpr const char* kDemoText = "Demo Mode - Press Esc";
// The contest scoreboard's hit plot: feet shown, the picture's fence radius in field units.
constexpr double kPi = 3.14159265358979323846;
constexpr double kPlotShortest = 250.0;
constexpr double kPlotLongest = 610.0;
constexpr double kPlotFence = 9600.0;
constexpr double kPlotSpread = 1.2162162162162162;
constexpr double kPlotStretch = 1.29;
constexpr uint32_t kPlotRed = 0xFFFF0000;
constexpr uint32_t kScoreboardBlue = 0x7F00236B;
constexpr uint32_t kScoreboardGrey = 0xFFBEBEBE;
constexpr int32_t kFieldLeft = 265;
constexpr int32_t kFieldRight = 266;

int32_t sx(float units) { return HUD_ScaleX(units); }
int32_t sy(float units) { return HUD_ScaleY(units); }

}  // namespace

// A null text means there is no call to show, and an active caption suppresses the notice.
void HUD_DrawCallText(const char* text) {
    if (text == nullptr || CAPTION_IsActive()) return;
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    HUD_DrawTextBox(s.width / 2, static_cast<int32_t>(kCallTop * static_cast<float>(s.height)), text, 2, 2, 0,
                    0);
}

// In the contest the derby banner is prepared instead and no distance text is drawn.
void HUD_DrawHomeRunDistance(int32_t) {
    const MatchState& m = MATCH_state;
    if (m.contest) {
        BANNER_PrepareDerbyTarget();
        return;
    }
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    char text[64];
    static constexpr int32_t plate[3] = {0, 0, 0};
    const int32_t distance = PLAYER_GroundDistance(m.ball.landingPoint, plate);
    // Sixteen field units make a foot. Adding 7 rounds to the nearest foot with an exact half
    // going down: 6408 units show 400 ft and 6409 show 401.
    std::snprintf(text, sizeof text, "Estimated distance: %03d ft", (distance + 7) / 16);
    const float h = static_cast<float>(s.height);
    HUD_DrawTextBox(s.width / 2, static_cast<int32_t>(kCallTop * h + h / 16.0f), text, 2, 2, 0, 0);
}

void HUD_DrawPitchSpeed(int32_t mph) {
    char text[32];
    std::snprintf(text, sizeof text, "%d MPH\n", mph);
    HUD_DrawSideBar(nullptr, text, nullptr);
}

// The bar stands 20 scaled units from the left edge when batterSide is set, else the same distance
// from the right edge. During the contest it moves 110 scaled units further down.
void HUD_DrawSideBar(const char* left, const char* centre, const char* right) {
    const MatchState& m = MATCH_state;
    const int32_t w = sx(105.0f);
    const int32_t x = m.batterSide ? sx(20.0f) : GRAPH_screensize().width - w - sx(20.0f);
    const int32_t y = m.contest
                          ? static_cast<int32_t>(static_cast<float>(sy(7.0f)) + 110.0f * HUD_Metrics.yScale)
                          : sy(7.0f);
    HUD_DrawTitleBar(left, centre, right, x, y, w, 0, HUD_BAR_TRANSLUCENT);
}

// Zero takes the suffix too, giving "0 Outs". Text longer than size is cut off but stays
// terminated.
void HUD_FormatCount(char* out, int32_t size, int32_t count, const char* word, const char* suffix) {
    std::snprintf(out, static_cast<size_t>(size), "%d %s%s", count, word, count == 1 ? "" : suffix);
}

// Works in polar form: the hit's distance and bearing are adjusted to the picture, then turned
// back into screen x and y. A bearing of 135 degrees is straight up from home plate. A 400 ft hit
// there has r 6400, which the stretch makes 5472, so it plots 134.5 scaled pixels above cy.
int HUD_ContestPlotPoint(int32_t x, int32_t z, int32_t cx, int32_t cy, int32_t out[2]) {
    double r = std::sqrt(static_cast<double>(x) * x + static_cast<double>(z) * z);
    // The cut-off also protects the stretch below, which would make r negative under about 135 ft
    // and put the dot on the wrong side of home plate.
    if (r / 16.0 < kPlotShortest) return 0;
    if (r / 16.0 > kPlotLongest) r = kPlotLongest * 16.0;
    // Angles away from the centre line are widened, so 45 degrees on the field becomes about 55 on
    // the picture.
    const double a =
        (std::atan2(static_cast<double>(x), static_cast<double>(z)) - 3.0 * kPi / 4.0) * kPlotSpread +
        kPi / 2.0;
    // Distances are stretched about the fence radius, which itself stays fixed: shorter hits move
    // inward and longer ones outward.
    r = (r - kPlotFence) * kPlotStretch + kPlotFence;
    // The cosine in the divisor sets the width: a hit at the fence radius and 35 degrees above the
    // horizontal lands 244 scaled pixels to the side.
    out[0] = static_cast<int32_t>(cx + r * std::cos(a) / (kPlotFence * std::cos(35.0 * kPi / 180.0)) * 244.0 *
                                           HUD_Metrics.xScale);
    out[1] = static_cast<int32_t>(cy - r * std::sin(a) / kPlotFence * 236.0 * HUD_Metrics.yScale);
    return 1;
}

// Gathers one snapshot of the contest so that the drawing functions need not query it themselves.
// The hits pointer refers to a static buffer, so the next call overwrites the landing points of an
// earlier result.
HudContestFigures HUD_ContestFigures() {
    static int32_t hits[DERBY_LANDINGS][2];
    HudContestFigures f{};
    // Masking keeps the value at 0 or 1, as it indexes the two-entry score and name arrays.
    f.participant = DERBY_GetCurrentBatter() & 1;
    f.pointScoring = DERBY_IsTargetContest();
    f.countsOuts = DERBY_CountsOuts();
    f.turnCount = DERBY_GetOuts();
    for (int32_t p = 0; p < 2; ++p) {
        f.score[p] = DERBY_GetParticipantScore(p);
        f.names[p] = DERBY_GetParticipantName(p);
        const int32_t controller = DERBY_ReadOf(DERBY_CONTROLLER, 1, p);
        f.controller[p] = static_cast<int8_t>(controller == DERBY_CPU ? -1 : controller);
    }
    f.homeRuns = DERBY_GetHomeRuns();
    f.points = DERBY_GetPoints();
    f.targets = DERBY_GetTargets();
    // One call supplies both figures: it returns the total and writes the longest distance through
    // the pointer.
    f.totalDistance = DERBY_GetTotalDistance(&f.longest);
    f.inningHomeRuns = DERBY_GetInningHomeRuns();
    f.inningPoints = DERBY_GetInningPoints();
    f.inningTargets = DERBY_GetInningTargets();
    f.streak = DERBY_GetStreak();
    const int32_t count = DERBY_GetLandingCount(f.participant);
    // The count advances when a point was delivered, so a failed read leaves its slot to the next
    // point and the list has no gaps.
    for (int32_t i = 0; i < count; ++i)
        if (DERBY_GetLandingPoint(f.participant, i, &hits[f.hitCount][0], &hits[f.hitCount][1])) ++f.hitCount;
    f.hits = hits;
    return f;
}

void HUD_DrawContestSummary() { HUD_DrawContestSummaryOf(HUD_ContestFigures()); }

// Stacks a name bar on a lower box near the bottom of the screen, on the side batterSide selects.
// The lower box has two columns, centred at a quarter and three quarters of its width.
void HUD_DrawContestSummaryOf(const HudContestFigures& f) {
    const MatchState& m = MATCH_state;
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    const int32_t w = sx(220.0f), x = m.batterSide ? 10 : s.width - w - 10;
    const int32_t lowerH = sy(50.0f), lowerTop = s.height - 10 - lowerH, upperH = HUD_BarHeight();
    const int32_t upperTop = lowerTop - upperH, l = HUD_Metrics.lineHeight, p = HUD_Padding();
    HUD_DrawBoxUnlessHidden(x, upperTop, w, upperH);
    HUD_DrawBoxUnlessHidden(x, lowerTop, w, lowerH);
    char line[96], name[HUD_NAME_MAX];
    const PlayerActor* batter = MATCH_Actor(MATCH_state, m.batter);
    // Room for the jersey number and its spaces is taken off first, so the fitted name and number
    // together stay within the box.
    HUD_FitName(name, f.names[f.participant & 1], w - HUD_TextWidth("88  "), HUD_TextWidth, 0);
    std::snprintf(line, sizeof line, "%d  %s", HUD_Jersey(batter), name);
    HUD_SetTextColour(HUD_WHITE);
    HUD_DrawTextCentred(line, x + w / 2, upperTop + p);
    const int32_t left = x + w / 4, right = x + 3 * w / 4, row0 = lowerTop + p, row1 = row0 + l;
    HUD_FormatCount(line, sizeof line, f.score[f.participant & 1], f.pointScoring ? "Point" : "HR", "s");
    HUD_DrawTextCentred(line, left, row0);
    if (f.countsOuts)
        HUD_FormatCount(line, sizeof line, f.turnCount, "Out", "s");
    else
        HUD_FormatCount(line, sizeof line, f.turnCount, "Pitch", "es");
    HUD_DrawTextCentred(line, left, row1);
    // Before the first home run the right column stays empty in both kinds of contest. This also
    // keeps the average below from dividing by zero.
    if (f.homeRuns < 1) return;
    if (f.pointScoring) {
        HUD_FormatCount(line, sizeof line, f.targets, "Target", "s");
        HUD_DrawTextCentred(line, right, row0);
        HUD_FormatCount(line, sizeof line, f.homeRuns, "HR", "s");
        HUD_DrawTextCentred(line, right, row1);
        return;
    }
    std::snprintf(line, sizeof line, "AVG:  %d ft", f.totalDistance / f.homeRuns);
    HUD_DrawTextCentred(line, right, row0);
    if (f.longest < 0)
        std::snprintf(line, sizeof line, "Best:  -");
    else
        std::snprintf(line, sizeof line, "Best:  %d ft", f.longest);
    HUD_DrawTextCentred(line, right, row1);
}

void HUD_DrawContestScoreboard() { HUD_DrawContestScoreboardOf(HUD_ContestFigures()); }

namespace {

// The panel leaves 4 percent of the width and 4.8 percent of the height free on opposite sides. On
// a 1000 pixel wide screen it runs from about 40 to 960.
void scoreboardBackground(int32_t sw, int32_t sh) {
    const int32_t x0 = static_cast<int32_t>(0.04f * static_cast<float>(sw)),
                  y0 = static_cast<int32_t>(0.048f * static_cast<float>(sh));
    const int32_t x1 = static_cast<int32_t>(0.96f * static_cast<float>(sw)),
                  y1 = static_cast<int32_t>(0.952f * static_cast<float>(sh));
    if (RenderClass == RENDERCLASS_SOFTWARE) HUD_MarkDirtyRect(x0, y0, x1 - x0, y1 - y0);
    HUD_FillRect(x0, y0, x1 - x0, y1 - y0, kScoreboardBlue);
    // Black at the panel's edges, light grey a pixel or two inside.
    static constexpr struct {
        int32_t inset;
        uint32_t colour;
    } kBorders[4] = {{0, HUD_BLACK}, {1, kScoreboardGrey}, {2, kScoreboardGrey}, {3, HUD_BLACK}};
    for (const auto& b : kBorders) {
        // The far edges are exclusive in the fill, so the last pixel is one less; without the -1
        // the right and lower lines would fall outside the panel.
        const int32_t l = x0 + b.inset, t = y0 + b.inset, r = x1 - 1 - b.inset, d = y1 - 1 - b.inset;
        DRAW2D_Line(l, t, r, t, b.colour);
        DRAW2D_Line(l, d, r, d, b.colour);
        DRAW2D_Line(l, t, l, d, b.colour);
        DRAW2D_Line(r, t, r, d, b.colour);
    }
}

int32_t at(float fraction, int32_t size) { return static_cast<int32_t>(fraction * static_cast<float>(size)); }

void statisticRows(const HudContestFigures& f, int32_t sw, int32_t sh) {
    char value[24], longest[24], average[24];
    // A negative longest means no home run yet. The "-" format has no conversion, so the extra
    // argument is ignored.
    std::snprintf(longest, sizeof longest, f.longest < 0 ? "-" : "%d ft", f.longest);
    if (f.homeRuns > 0)
        std::snprintf(average, sizeof average, "%d ft", f.totalDistance / f.homeRuns);
    else
        std::snprintf(average, sizeof average, "-");
    struct Row {
        const char* label;
        const char* text;
        int32_t number;
    };
    // A null text tells the loop below to print the number instead; rows with a text ignore their
    // number.
    const Row homeRunRows[5] = {{"Total Home Runs:", nullptr, f.homeRuns},
                                {"Longest:", longest, 0},
                                {"Home Runs this Inning:", nullptr, f.inningHomeRuns},
                                {"Streak:", nullptr, f.streak},
                                {"Average:", average, 0}};
    const Row pointRows[5] = {{"Total Points:", nullptr, f.points},
                              {"", "", 0},
                              {"Points this Inning:", nullptr, f.inningPoints},
                              {"Total target hits:", nullptr, f.targets},
                              {"Target hits this Inning:", nullptr, f.inningTargets}};
    const Row* rows = f.pointScoring ? pointRows : homeRunRows;
    HUD_SetTextColour(HUD_WHITE);
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t y = at(0.70f + 0.03f * static_cast<float>(i), sh);
        const char* text = rows[i].text;
        if (text == nullptr) {
            std::snprintf(value, sizeof value, "%d", rows[i].number);
            text = value;
        }
        HUD_DrawTextAligned(rows[i].label, at(0.08f, sw), y, 0);
        HUD_DrawTextAligned(text, at(0.4f, sw), y, 2);
    }
}

void participantRows(const HudContestFigures& f, int32_t sw, int32_t sh) {
    // The leader is listed first. On a tie participant 0 stays on top, since the comparison is
    // strict.
    const int32_t first = f.score[1] > f.score[0] ? 1 : 0;
    const int32_t fit = static_cast<int32_t>(
        5.0f * static_cast<float>(HUD_TextWidth("WWWWWWWWWWWWW")) / 8.0f - 11.0f * HUD_Metrics.xScale - 4.0f);
    char line[96], name[HUD_NAME_MAX];
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t p = k == 0 ? first : 1 - first;
        const int32_t y = at(0.952f * (k == 0 ? 0.7f : 0.75f), sh);
        HUD_FitName(name, f.names[p], fit, HUD_TextWidth, 0);
        std::snprintf(line, sizeof line, "%s %s", name, f.controller[p] == -1 ? "(CPU)" : " ");
        HUD_SetTextColour(p == f.participant ? HUD_PALE_YELLOW : HUD_WHITE);
        HUD_DrawTextShadowed(line, at(0.96f * 0.62f, sw), y);
        std::snprintf(line, sizeof line, "%d", f.score[p]);
        HUD_DrawTextShadowed(line, at(0.96f * 0.87f, sw), y);
    }
}

}  // namespace

// Gives way to the pitch chart and spray chart overlays, returning before anything is drawn or
// registered. Otherwise the background goes down first, because the field picture, names, dots and
// statistics are painted over it.
void HUD_DrawContestScoreboardOf(const HudContestFigures& f) {
    if (CTRLHELP_OverlayShown == OVERLAY_PITCHCHART || CTRLHELP_OverlayShown == OVERLAY_SPRAYCHART) return;
    HUD_SetContestSkipMark();
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    const int32_t sw = s.width, sh = s.height;
    scoreboardBackground(sw, sh);
    // Despite its name, bottom is the y at which the field shapes are drawn, chosen so that the
    // right half ends at 0.6 of the screen height. The two halves meet at the middle of the
    // screen.
    const int32_t half = at(0.5f, sw), bottom = at(0.6f, sh) - HUD_ShapeHeight(kFieldRight);
    HUD_DrawShape(kFieldLeft, half - HUD_ShapeWidth(kFieldLeft), bottom);
    HUD_DrawShape(kFieldRight, half, bottom);
    const int32_t away = f.participant == 0 ? 1 : 0;
    HUD_DrawPanelShape(away, at(0.96f * 0.7f, sw),
                       static_cast<int32_t>(0.952f * static_cast<float>(sh) -
                                            static_cast<float>(HUD_PanelShapeHeight(away))));
    char title[32], ordinal[16];
    HUD_FormatOrdinal(ordinal, MATCH_state.inning);
    // The cast matters because tolower is undefined for negative char values.
    for (char* c = ordinal; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    std::snprintf(title, sizeof title, "%s %s", f.participant == 0 ? "Top" : "Bottom", ordinal);
    HUD_SetTextColour(HUD_WHITE);
    HUD_DrawTextShadowed(title, at(0.96f * 0.62f, sw), at(0.952f * 0.65f, sh));
    participantRows(f, sw, sh);
    // Home plate on the picture lies 12 scaled pixels above its lower edge; the plot function
    // measures from this point.
    const int32_t cx = half, cy = at(0.6f, sh) - static_cast<int32_t>(12.0f * HUD_Metrics.yScale + 0.5f);
    // Figures without a hit list are accepted, and hits too short to plot are skipped.
    for (int32_t i = 0; i < f.hitCount && f.hits != nullptr; ++i) {
        int32_t point[2];
        if (HUD_ContestPlotPoint(f.hits[i][0], f.hits[i][1], cx, cy, point))
            CHART_DrawDot(point[0], point[1], kPlotRed);
    }
    statisticRows(f, sw, sh);
    AIM_AddScreenClick();
}

void HUD_DrawDemoNotice() {
    // The 20 extra pixels leave 10 on either side of the centred text.
    const int32_t w = HUD_TextWidth(kDemoText) + 20;
    const int32_t centre = GRAPH_screensize().width / 2, top = sy(65.0f);
    HUD_DrawBox(centre - w / 2, top, w, HUD_BarHeight(), 1);
    HUD_SetTextColour(HUD_ApplyTranslucency(HUD_WHITE));
    HUD_DrawTextCentredShadowed(kDemoText, centre, top + sx(2.0f) + sy(3.0f));
}
