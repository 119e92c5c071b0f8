/*
 * Draws one HUD frame and the scoreboards in it. HUD_DrawWidgets is the entry: after the pitch
 * meter it gives the frame to the replay controls or the end-of-half line score, or else goes on
 * through the cards, the score area, the posted widgets and the captions. The score area is the
 * contest's box, or the base diamond with the score box when the latch in HUD_Widgets is set. The
 * line score works in two steps through the shared HUD_LineScore table, which HUD_FillLineScore
 * must fill before HUD_DrawLineScore reads it. Match facts come from MATCH_state; the pass itself
 * writes back endOfHalf and the latch.
 */
#include "game/ingame/hudboard.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "game/broadcast/camera.h"
#include "game/broadcast/caption.h"
#include "game/broadcast/replay.h"
#include "game/ingame/aim.h"
#include "game/ingame/hud.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/hudpanels.h"
#include "game/ingame/hudstrategy.h"
#include "game/league/settings.h"
#include "game/match/contest.h"
#include "game/match/field.h"
#include "game/match/matchstate.h"
#include "game/match/runspeed.h"
#include "game/render/draw2d.h"
#include "game/shell/lang.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/maths.h"
#include "tolm/pc/screensize.h"

HudLineScore HUD_LineScore;

namespace {

constexpr int32_t kDiamond = 279;
constexpr int32_t kDiamondReverse = 280;
constexpr int32_t kMarkerSize = 26;
// Marker parts by look: large, then small.
constexpr int32_t kMarkers[2][3] = {{338, 382, 381}, {391, 393, 392}};
constexpr uint16_t kReverseDiamondOption = 0x8000;
constexpr uint16_t kCardOption = 0x300;
constexpr int32_t kEndOfHalfDismissFrom = 240;
constexpr int32_t kEndOfHalfShown = 600;
constexpr int32_t kReplayLiveControls = 7;
// Tested with >=, so state 25 is the last one that still draws the diamond.
constexpr int32_t kLastDiamondState = 26;
// The diamond picture's centre in field units (the mound) and the projection's factors.
constexpr float kMoundOffset = 684.48f;
// Each factor turns a rotated field distance into a share of the picture: 1018 units across, 968
// down or 1068 up all come to 0.5, which is the picture's edge less half a marker. Down and up
// differ because the mound is not midway between the picture's top and bottom.
constexpr double kAcross = 0.0004911205406254912;
constexpr double kDown = 0.0005165289256198347;
constexpr double kUp = 0.0004679544773884396;
// A runner is reaching for his base within this window of field units.
constexpr int32_t kReachNear = -16;
constexpr int32_t kReachFar = 122;
// Ground distance in field units, 480, under which the ball counts as arriving at a fielder.
constexpr int32_t kThrowNear = 30 * 16;

// Ticks the end-of-half line score has been up. It lives between frames and goes back to zero when
// HUD_ShowEndOfHalfLineScore is called with state 1.
int32_t endOfHalfTimer = 0;
int skipMark = 0;

MatchState& M() { return MATCH_state; }
GRAPH_SCREENSIZE screen() { return GRAPH_screensize(); }
int32_t sx(float units) { return HUD_ScaleX(units); }
int32_t sy(float units) { return HUD_ScaleY(units); }

void fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    HUD_FillRect(x, y, w, h, HUD_ApplyTranslucency(colour));
}

void text(const char* s, uint32_t colour, int32_t x, int32_t y, int32_t alignment) {
    HUD_SetTextColour(HUD_ApplyTranslucency(colour));
    HUD_DrawTextAligned(s, x, y, alignment);
}

// A text id of zero or below, or past the table, gives an empty string, so callers can draw the
// result without a check.
const char* short_team_name(int32_t side) {
    const int32_t id = LANG_TeamGameTextId155(M().teams[side]);
    return id > 0 && id < LANG_GAME_TEXTS ? LANG_GameTexts[id] : "";
}

// "Top 1st": the half and the inning's lower-cased ordinal.
void inning_title(char* out, size_t size, bool top, int32_t inning) {
    char ordinal[16];
    HUD_FormatOrdinal(ordinal, inning);
    for (char* p = ordinal; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    std::snprintf(out, size, "%s %s", top ? "Top" : "Bottom", ordinal);
}

// The box body under a score title: translucent black with a frame open at the top.
int32_t score_body(int32_t x0, int32_t w, int32_t h) {
    const int32_t top = HUD_Metrics.lineHeight + 11 + 2 * HUD_Padding();
    HUD_MarkDirtyRect(x0, top, w, h);
    HUD_SetTranslucent(1);
    fill(x0, top, w, h, HUD_BLACK);
    HUD_SetTranslucent(0);
    HUD_DrawFrame(x0, top, w, h, 0);
    return top;
}

// Slots hold one-based actor handles and 0 means empty, hence the h - 1. Slot 0 has a further
// condition: its actor counts as a runner only while his own base is 1 to 5, so he gets no marker
// before that.
PlayerActor* occupant(int32_t base) {
    const MatchState& m = M();
    const uint32_t h = m.runnerSlot[base];
    if (h < 1 || h > MATCH_ACTOR_COUNT) return nullptr;
    PlayerActor* a = &M().actors[h - 1];
    if (base == 0 && (a->base < 1 || a->base > 5)) return nullptr;
    return a;
}

bool any_base_occupied() {
    for (int32_t b = 0; b < 4; ++b)
        if (occupant(b) != nullptr) return true;
    return false;
}

// Brings a 16.16 product to the nearest whole number, halves going up: 1.5 gives 2 and -1.5 gives
// -1. It takes 64 bits so that the callers' products are not cut short.
int32_t round16(int64_t v) { return static_cast<int32_t>((v + 0x8000) >> 16); }

// The reach window is widened for fast runners: 0.9 to 1.5 times the lead word.
int32_t speed_allowance(const PlayerActor* a) {
    const int64_t slow = RUNNER_SpeedValue(0), fast = RUNNER_SpeedValue(255);
    const int64_t speed = std::clamp<int64_t>(a->speed, slow, fast);
    // The factor is 16.16 fixed point, 58982 being 0.9 and 98304 being 1.5. A speed halfway
    // between the ends gives 78643, so a lead word of 100 becomes 120. If the two speed ends are
    // equal the division is skipped and the factor stays 0.9.
    const int64_t f = 58982 + (fast > slow ? (speed - slow) * (98304 - 58982) / (fast - slow) : 0);
    return round16(int64_t{M().leadWord} * f);
}

const PlayerActor* actor_at(uint32_t handle) {
    return handle >= 1 && handle <= MATCH_ACTOR_COUNT ? &M().actors[handle - 1] : nullptr;
}

bool ball_near(const PlayerActor* fielder) {
    return fielder != nullptr && PLAYER_GroundDistance(M().ball.pos, fielder->pos) < kThrowNear;
}

// Kinds without a case draw nothing here. Kind 1 is one of them: it acts through draw_score_area,
// which sets the scoreboard latch when it sees that kind posted.
void draw_widget(const HudWidget& w) {
    switch (w.kind) {
    case 0: HUD_DrawHomeRunDistance(w.state); break;
    case 5:
        HUD_DrawPitcherLine();
        HUD_DrawPitchMenu();
        break;
    case 6: HUD_DrawDefenseStrategy(); break;
    case 7: HUD_DrawOffenseStrategy(); break;
    case 8:
        HUD_DrawBatterStats(0, 1, 0);
        HUD_DrawBatterRatings(0, 1, 0);
        break;
    case 9: HUD_DrawSubstitutionNotices(w.state); break;
    case 10:
        if (HUD_CardOptionShowsSummary()) HUD_DrawContestSummary();
        break;
    case 12: HUD_DrawPitchSpeed(static_cast<int32_t>(w.argument)); break;
    case 13: HUD_DrawCallText(HUD_CallText(w.argument)); break;
    case 14:
        HUD_DrawLineScoreIfShown();
        HUD_DrawDueUp();
        break;
    case 17: HUD_DrawLandingMarker(); break;
    case 20: HUD_DrawContestScoreboard(); break;
    default: break;
    }
}

void draw_score_area() {
    MatchState& m = M();
    if (m.contest) {
        HUD_DrawContestScoreBox();
        return;
    }
    uint16_t& latch = HUD_Widgets.scoreboardLatch;
    // Game view 1 with another HUD state draws no score area and leaves the latch as it was, so
    // the score box can come back afterwards without kind 1 being posted again.
    if (m.gameView == 1 && m.hudState != 1) return;
    // Outside game view 1 the latch is dropped, which takes the score box away but still lets the
    // diamond be drawn. In HUD state 1 the latch is set once kind 1 is shown and then holds after
    // that widget has gone.
    if (m.gameView != 1 && m.hudState != 1)
        latch = 0;
    else if (latch == 0 && HUD_IsWidgetShown(1))
        latch = 1;
    HUD_DrawBaseDiamond();
}

void line_value(int32_t column, int32_t side, int32_t value) { HUD_LineScore.values[column][side] = value; }

// Fills one column for inning n, counted from 1, while runsByInning is indexed from 0. Innings not
// reached are blank on both sides, and past innings keep their runs, zeros included. The current
// inning needs the tests below, so that a half not yet played shows as blank instead of 0.
void fill_inning(int32_t column, int32_t n) {
    const MatchState& m = M();
    HudLineScore& t = HUD_LineScore;
    // Innings 1..25: at most two digits.
    char* label = t.labels[column];
    if (n >= 10) *label++ = static_cast<char>('0' + n / 10 % 10);
    *label++ = static_cast<char>('0' + n % 10);
    *label = 0;
    const int32_t home = m.runsByInning[0][n - 1], visitors = m.runsByInning[1][n - 1];
    line_value(column, 0, home);
    line_value(column, 1, visitors);
    if (n - 1 >= m.inning) {
        line_value(column, 0, HUD_LINE_BLANK);
        line_value(column, 1, HUD_LINE_BLANK);
        return;
    }
    if (n != m.inning) return;
    // Quiet means flow state 2 with nobody out and bases one to three empty, which is how a half
    // looks before anything has happened in it.
    const bool quiet = m.flowState == 2 && m.outs == 0 && m.runnerSlot[1] == 0 && m.runnerSlot[2] == 0 &&
                       m.runnerSlot[3] == 0;
    // Before the top half gets going both cells are blank. Before the bottom half gets going the
    // home cell alone is blank, since the visitors' runs are final. During the top half the
    // visitors' 0 is shown while the home cell stays blank.
    if (quiet && m.battingSide == 1 && visitors == 0) {
        line_value(column, 0, HUD_LINE_BLANK);
        line_value(column, 1, HUD_LINE_BLANK);
    } else if (quiet && m.battingSide == 0 && home == 0) {
        line_value(column, 0, HUD_LINE_BLANK);
    } else if (!quiet && m.battingSide == 1 && home == 0) {
        line_value(column, 0, HUD_LINE_BLANK);
    }
}

}  // namespace

int HUD_CardOptionShowsSummary() {
    // The mask covers two bits, so either bit alone matches neither case and falls to the default.
    switch (SETTINGS_block.optionWord & kCardOption) {
    case kCardOption: return HUD_CardPhaseTest() == 0 ? 1 : 0;
    case 0: return 1;
    default: return 0;
    }
}

int HUD_CameraHidesHud(int32_t namedCamera) {
    return (namedCamera >= 32 && namedCamera <= 36) || (namedCamera >= 55 && namedCamera <= 57) ? 1 : 0;
}

void HUD_DrawWidgets() {
    MatchState& m = M();
    // This return comes before any state changes, so the end-of-half timer and the scoreboard
    // latch stand still while such a camera is on.
    if (HUD_CameraHidesHud(CAMERA_GetCurrentId())) return;
    if (m.flowState == 5) HUD_ResetPitchMeterCountdown();
    HUD_UpdatePitchMeterTone();
    HUD_DrawPitchMeter();
    // The replay test comes before the end-of-half one, so the line score's timer also waits while
    // the replay controls have the screen.
    if (m.replayShown != 0 && REPLAY_GetControlMode() != kReplayLiveControls) {
        HUD_DrawReplayControls();
        return;
    }
    if (m.endOfHalf != 0) {
        // The answer becomes the next frame's state: 1 starts the timer, 2 keeps the line score up
        // and 0 lets the normal HUD return. In a contest nothing is drawn and the value is left
        // alone, so it has to be cleared elsewhere.
        if (!m.contest) m.endOfHalf = static_cast<uint8_t>(HUD_ShowEndOfHalfLineScore(m.endOfHalf));
        return;
    }
    HUD_DrawAtBatCards();
    draw_score_area();
    // Entries are drawn in list order, so a later one covers an earlier one where they overlap.
    // The second bound keeps the loop inside the array whatever the count says.
    for (int32_t i = 0; i < HUD_Widgets.count && i < HUD_MAX_WIDGETS; ++i) {
        const HudWidget& w = HUD_Widgets.entries[i];
        if (HUD_KindAllowed(w.kind)) draw_widget(w);
    }
    CAPTION_Draw();
    // Testing one bit of the tick counter makes the notice blink, on for 32 counts and off for the
    // next 32.
    if (m.demoMatch && (m.tickCounter & 0x20)) HUD_DrawDemoNotice();
}

void HUD_ShowLineScore() { M().lineScoreShown = 1; }
void HUD_HideLineScore() { M().lineScoreShown = 0; }

void HUD_DrawScoreBox() {
    const MatchState& m = M();
    if (!m.lineScoreShown) return;
    // The width is measured from a long title, so the box does not change size from one inning to
    // the next.
    const int32_t w = HUD_TextWidth(" Bottom 20th "), l = HUD_Metrics.lineHeight;
    // The box sits at the right when batterSide is set and at the left otherwise, opposite to the
    // side HUD_DrawBaseDiamond picks for its picture.
    const int32_t x0 = m.batterSide ? screen().width - w - 10 : 10;
    char title[32];
    inning_title(title, sizeof title, m.battingSide == 1, m.inning);
    HUD_DrawTitleBar(nullptr, title, nullptr, x0, 10, w, 0, 0);
    const int32_t top = score_body(x0, w, 3 * l + 2 + HUD_Padding());
    const int32_t left = x0 + sx(11.0f), right = x0 + w - sx(6.0f);
    char line[32];
    for (int32_t row = 0; row < 2; ++row) {
        // Side 1, the visitors, goes in the first row and the home side under it.
        const int32_t side = 1 - row, y = top + row * l;
        text(short_team_name(side), HUD_WHITE, left, y, 0);
        std::snprintf(line, sizeof line, "%d ", m.totals[side].runs);
        text(line, HUD_WHITE, right, y, 2);
    }
    std::snprintf(line, sizeof line, "%d-%d  %d Out", m.balls, m.strikes, m.outs);
    text(line, HUD_WHITE, left, top + 2 * l, 0);
}

void HUD_DrawBaseDiamond() {
    const MatchState& m = M();
    if (HUD_KindFilterOn()) return;
    // The score box comes before the tests below, so it stays up with the bases empty or while
    // substitution notices hide the diamond. The kind filter above hides both.
    if (HUD_Widgets.scoreboardLatch) HUD_DrawScoreBox();
    if (HUD_IsWidgetShown(9) || m.cameraIntro || m.flowState >= kLastDiamondState || !any_base_occupied())
        return;
    const bool reverse = (SETTINGS_block.optionWord & kReverseDiamondOption) && CAMERA_IsReverseAngle();
    const int32_t picture = reverse ? kDiamondReverse : kDiamond;
    const int32_t wd = HUD_ShapeWidth(picture), hd = HUD_ShapeHeight(picture);
    const int32_t y = sy(34.0f);
    const int32_t x =
        m.batterSide
            ? sx(28.0f)
            : static_cast<int32_t>(static_cast<float>(screen().width - wd) - 28.0f * HUD_Metrics.xScale);
    if (RenderClass != RENDERCLASS_NONE) {
        HUD_DrawShape(picture, x, y);
        HUD_MarkDirtyRect(x - 4, y - 4, wd + 8, hd + 8);
    }
    AIM_DrawBasePanel(x + wd / 2, y + hd / 2);
    HUD_DrawBaseRunners(kDiamond, x, y, kMarkerSize, reverse ? 1 : 0);
}

// Turns the field position by 45 degrees, as the bases lie on the diamond's corners, and scales it
// to the picture. The mound offset cancels out of u and only shifts v. The marker's scaled size is
// taken off the picture's first, so that a marker at the edge still fits inside. Mirroring flips
// the across part alone.
void HUD_RunnerPoint(const int32_t pos[3], int32_t x, int32_t y, int32_t wd, int32_t hd, int32_t size,
                     int32_t mirrored, int32_t out[2]) {
    const int64_t c = FIXED_cos(128);
    const int32_t dx = static_cast<int32_t>(static_cast<float>(pos[0]) + kMoundOffset);
    const int32_t dz = static_cast<int32_t>(static_cast<float>(pos[2]) - kMoundOffset);
    const int32_t u = round16(c * dx) + round16(c * dz), v = round16(c * dx) - round16(c * dz);
    const double across =
        (static_cast<double>(wd) - size * static_cast<double>(HUD_Metrics.xScale)) * u * kAcross;
    const double down = (static_cast<double>(hd) - size * static_cast<double>(HUD_Metrics.yScale)) * v *
                        (v > 0 ? kDown : kUp);
    const int32_t px = static_cast<int32_t>(mirrored ? -across : across), py = static_cast<int32_t>(down);
    out[0] = x + wd / 2 + px;
    out[1] = y + hd / 2 + py;
}

// The look is an index into a row of kMarkers. A runner who is out, is not moving to a new base or
// is heading for anything but bases 2 to 4 gets the normal marker.
int32_t HUD_RunnerLook(const PlayerActor* a) {
    const MatchState& m = M();
    const int32_t base = a->target;
    if (a->target == a->base || (a->flags & ACTOR_OUT) || base < 2 || base > 4) return HUD_RUNNER_NORMAL;
    const FieldPoint& p = m.basePoint[base];
    const int32_t point[3] = {p.x, p.y, p.z};
    // Ground distance left to the base less the speed allowance, so a fast runner enters the
    // window further out. With 200 units to go and an allowance of 120 the reach is 80, which lies
    // inside -16 to 122.
    const int32_t reach = PLAYER_GroundDistance(a->pos, point) - speed_allowance(a);
    if (reach <= kReachNear || reach >= kReachFar) return HUD_RUNNER_NORMAL;
    // Base 4 is home and its coverer is kept at index 0, which the mask gives: 4 & 3 is 0, while 2
    // and 3 stay as they are.
    const PlayerActor* coverer = actor_at(m.coverer[base & 3]);
    const PlayerActor* receiver = actor_at(m.throwReceiver);
    const PlayerActor* holder = actor_at(m.holder);
    // Danger takes either a throw about to reach the fielder covering this base, or a ball holder
    // who is already near it.
    if ((receiver != nullptr && receiver == coverer && ball_near(receiver)) ||
        (holder != nullptr && FIELDER_BaseNear(holder) == base))
        return HUD_RUNNER_DANGER;
    return HUD_RUNNER_REACHING;
}

void HUD_DrawBaseRunners(int32_t picture, int32_t x, int32_t y, int32_t size, int32_t mirrored) {
    const int32_t wd = HUD_ShapeWidth(picture), hd = HUD_ShapeHeight(picture);
    // From a scale of 0.7 the large markers are used. They are stretched only above 1.0; below
    // that they keep their natural size, and the width and height must come from the matching pair
    // of calls for the marker to be centred.
    const bool large = HUD_Metrics.xScale >= 0.7f, stretched = HUD_Metrics.xScale > 1.0f;
    for (int32_t b = 0; b < 4; ++b) {
        const PlayerActor* a = occupant(b);
        if (a == nullptr) continue;
        int32_t at[2];
        HUD_RunnerPoint(a->pos, x, y, wd, hd, size, mirrored, at);
        const int32_t part = kMarkers[large ? 0 : 1][HUD_RunnerLook(a)];
        const int32_t w = stretched ? HUD_ShapeWidth(part) : HUD_ShapeNaturalWidth(part);
        const int32_t h = stretched ? HUD_ShapeHeight(part) : HUD_ShapeNaturalHeight(part);
        // A part without a loaded texture measures zero and is skipped.
        if (w == 0 || h == 0) continue;
        const int32_t left = at[0] - w / 2, top = at[1] - h / 2;
        if (stretched)
            HUD_DrawShape(part, left, top);
        else
            DRAW2D_SpriteFlush(part, left, top);
        HUD_MarkDirtyRect(left, top, w, h);
    }
}

void HUD_FillLineScore() {
    const MatchState& m = M();
    // The nine inning columns slide so that the current inning is the last one: inning 12 gives
    // first 3 and columns 4 to 12. Up to inning 9 they show 1 to 9, and from inning 25 on they
    // stay at 17 to 25.
    int32_t first = m.inning - 9;
    first = first < 0 ? 0 : first > 16 ? 16 : first;
    for (int32_t i = 0; i < 9; ++i) fill_inning(i, first + i + 1);
    static constexpr const char* kTotals[3] = {"R", "H", "E"};
    for (int32_t k = 0; k < 3; ++k) {
        std::snprintf(HUD_LineScore.labels[9 + k], sizeof HUD_LineScore.labels[9 + k], "%s", kTotals[k]);
        for (int32_t side = 0; side < 2; ++side) {
            const TeamTotals& t = m.totals[side];
            line_value(9 + k, side, k == 0 ? t.runs : k == 1 ? t.hits : t.errors);
        }
    }
}

void HUD_DrawLineScore() {
    if (M().contest) return;
    const int32_t sw = screen().width, w0 = HUD_TextWidth(" WWW ");
    // The team column takes w0 and the other twelve share what is left between the side margins.
    // At 640 wide with w0 64, x is 128, c is 320 / 12 = 26 and the width is recomputed as 376, so
    // the division's remainder does not leave a gap at the right.
    const int32_t x = sw / 5, c = (sw - 2 * (sw / 5) - w0) / 12, width = w0 + 12 * c;
    const int32_t l = HUD_Metrics.lineHeight, p = HUD_Padding(), g = sx(2.0f), g3 = sy(3.0f);
    const int32_t bar = l + 2 * p + 1, body = 2 * l + 4 * p + 2, lower = 3 * l + 4 * p + g + 2;
    HUD_MarkDirtyRect(x, bar, width, 3 * l + 3 * g3 + 4 * g + 1);
    fill(x, body, w0, 2 * l + g, HUD_BLACK);
    fill(x + w0 + 9 * c, body, 3 * c, 2 * l + g, HUD_BLACK);
    HUD_DrawTitleBar(nullptr, nullptr, nullptr, x, bar, width, 0, 0);
    // This colour carries its own alpha of 0x80, so it goes straight to HUD_FillRect and not
    // through HUD_ApplyTranslucency.
    HUD_FillRect(x + w0, body, 9 * c, 2 * l + g, 0x80000000u);
    HUD_DrawFrame(x, body, width, 2 * l + 2 * g + g3, 0);
    fill(x + g, 3 * l + 4 * p + 2, width - 2 * g, g, HUD_FRAME_GREY);
    text(short_team_name(1), HUD_GOLD, x + w0 / 2, body, 1);
    text(short_team_name(0), HUD_GOLD, x + w0 / 2, lower, 1);
    char value[16];
    for (int32_t i = 0; i < HUD_LINE_COLUMNS; ++i) {
        const int32_t cx = x + w0 + i * c + c / 2;
        const uint32_t colour = i < 9 ? HUD_WHITE : HUD_GOLD;
        text(HUD_LineScore.labels[i], HUD_WHITE, cx, l + 3 * p + 1, 1);
        for (int32_t side = 1; side >= 0; --side) {
            const int32_t v = HUD_LineScore.values[i][side];
            if (v == HUD_LINE_BLANK) continue;
            std::snprintf(value, sizeof value, "%d", v);
            text(value, colour, cx, side == 1 ? body : lower, 1);
        }
        fill(x + w0 + i * c, l + 2 * p + g + 1, g, 3 * l + 3 * p - g + 1, HUD_FRAME_GREY);
    }
}

void HUD_DrawLineScoreIfShown() {
    const MatchState& m = M();
    // In the top of the first there is no finished half to show yet.
    if (!m.lineScoreShown || (m.inning == 1 && m.battingSide == 1)) return;
    HUD_FillLineScore();
    HUD_DrawLineScore();
}

int32_t HUD_ShowEndOfHalfLineScore(int32_t state) {
    if (state == 1) endOfHalfTimer = 0;
    HUD_FillLineScore();
    HUD_DrawLineScore();
    // A press ends the display only after 240 ticks, so an earlier one is ignored and a button
    // still being pressed from play does not close it at once.
    if (HUD_DismissPressed() && endOfHalfTimer >= kEndOfHalfDismissFrom) return 0;
    endOfHalfTimer += M().frameTicks;
    // Without a press it ends at 600 ticks: with two ticks a frame, the 300th call answers 0.
    return endOfHalfTimer < kEndOfHalfShown ? 2 : 0;
}

void HUD_SetContestSkipMark() { skipMark = 1; }
int HUD_ContestSkipMarked() { return skipMark; }

void HUD_DrawContestScoreBox() {
    const MatchState& m = M();
    // The mark works once. The score area is drawn before the widgets, so a mark set while the
    // widgets are drawn hides the box in the next frame and is used up there.
    if (skipMark) {
        skipMark = 0;
        return;
    }
    if ((m.flowState >= 35 && m.flowState <= 38) || (m.flowState == 39 && !DERBY_BallLanded())) return;
    const int32_t w = HUD_TextWidth("WWWWWWWWWWWWW"), l = HUD_Metrics.lineHeight;
    const int32_t x0 = m.batterSide ? 25 : screen().width - w - 10;
    const int32_t batting = DERBY_GetCurrentBatter();
    char line[32];
    // Participant 0 bats in the top half, so his turn gives the title its "Top".
    inning_title(line, sizeof line, batting == 0, m.inning);
    HUD_DrawTitleBar(nullptr, line, nullptr, x0, 10, w, 0, 0);
    const int32_t top = score_body(x0, w, 3 * l + HUD_Padding());
    const int32_t left = x0 + sx(11.0f), right = x0 + w - sx(6.0f);
    for (int32_t p = 0; p < 2; ++p) {
        char name[HUD_NAME_MAX];
        HUD_FitName(name, DERBY_GetParticipantName(p), w, HUD_TextWidth, 0);
        const uint32_t colour = p == batting ? HUD_GOLD : HUD_WHITE;
        text(name, colour, left, top + p * l, 0);
        std::snprintf(line, sizeof line, "%ld ", static_cast<long>(DERBY_GetParticipantScore(p)));
        text(line, colour, right, top + p * l, 2);
    }
    const int32_t outs = DERBY_GetOuts();
    HUD_FormatCount(line, sizeof line, outs, "Out", "s");
    text(line, HUD_WHITE, x0 + w / 2, top + 2 * l, 1);
}
