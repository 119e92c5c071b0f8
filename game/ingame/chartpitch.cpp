/*
 * Logs pitches in one ring per batting team and draws them as a chart over the paused match.
 * CHART_SetPendingPitch holds a crossing until CHART_RecordPitch scales it to bytes and writes it
 * at the ring's tail; the CHART_ReadPitch functions give entries back from the oldest on, for the
 * legend and the markers. CHART_UpdatePitchChartToggle moves the overlay state, while
 * CHART_DrawPitchChartFrame advances the frame count that state waits for. CHART_ClearPendingPitch
 * must run between two pitches, or the second is not logged.
 */
#include "game/ingame/chartpitch.h"

#include <algorithm>
#include <cstdio>

#include "game/broadcast/banner.h"
#include "game/broadcast/camera.h"
#include "game/ingame/chartdraw.h"
#include "game/ingame/ctrlhelp.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/menu.h"
#include "game/league/stats.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/render/draw2d.h"
#include "game/shell/vmode.h"
#include "tolm/pc/screensize.h"

PendingPitch CHART_PendingPitch;
PitchChartLog CHART_PitchLogs[2];
ChartOverlay CHART_PitchChart = {CHART_CLOSED, CHART_NO_OWNER, CHART_DRAW_NOTHING, 0, 0};

namespace {

constexpr int32_t kChartControl = 27;
constexpr int64_t kChartSpan = 10324224;  // 157.5 in 16.16
constexpr uint32_t kPitchColours[4] = {0xFF6464FF, 0xFFFF95FF, 0xFF8CFF8C, 0xFFFFB66C};
constexpr const char* kPitchNames[8] = {"FAST",   "CHANGE UP", "SINKER",    "KNUCKLE",
                                        "SLIDER", "CURVEBALL", "SCREWBALL", "SPLITFINGER"};
constexpr uint32_t kEnergyColours[21] = {0xFF0000, 0xFF1900, 0xFF3300, 0xFF4C00, 0xFF6600, 0xFF7F00,
                                         0xFF9900, 0xFFB200, 0xFFCC00, 0xFFE500, 0xFFFF00, 0xFFFF00,
                                         0xE2FF00, 0xC6FF00, 0xAAFF00, 0x8DFF00, 0x71FF00, 0x55FF00,
                                         0x38FF00, 0x1CFF00, 0x00FF00};
// How far the two grey panels have come in from the screen edges, in pixels, at opening frames 0
// to 3.
constexpr int32_t kSlideOffsets[4] = {20, 50, 100, 170};
constexpr uint32_t kPanelGrey = 0x7F9F9F9F;
uint8_t blink = 0;

// Zone words: top, bottom, left, right.
int32_t zoneTop() { return MATCH_state.zoneWords[0]; }
int32_t zoneBottom() { return MATCH_state.zoneWords[1]; }
int32_t zoneLeft() { return MATCH_state.zoneWords[2]; }
int32_t zoneRight() { return MATCH_state.zoneWords[3]; }

uint8_t toByte(int64_t v) { return uint8_t(std::clamp<int64_t>(v, 0, 255)); }

PitchChartLog* logOf(int32_t team) { return team == 0 || team == 1 ? &CHART_PitchLogs[team] : nullptr; }

// The ring position of entry n, or -1 past the newest.
int32_t position(int32_t team, int32_t n) {
    const PitchChartLog* l = logOf(team);
    if (!l || n < 0 || n >= CHART_PitchCount(team)) return -1;
    // The mask wraps the index because the ring size is a power of two: head 250 and n 10 give
    // 260, which becomes 4.
    return (l->head + n) & (CHART_LOG_RING - 1);
}

// Entry 5 at 2 bits sits in byte 1 at shift 2, so the mask is 0x0C. Masking the value as well
// keeps an oversized one out of the neighbouring entries.
void putBits(uint8_t* ring, int32_t at, int32_t bits, uint32_t value) {
    const int32_t perByte = 8 / bits, shift = (at % perByte) * bits;
    const uint32_t mask = ((1u << bits) - 1) << shift;
    ring[at / perByte] = uint8_t((ring[at / perByte] & ~mask) | ((value << shift) & mask));
}

uint8_t getBits(const uint8_t* ring, int32_t at, int32_t bits) {
    const int32_t perByte = 8 / bits, shift = (at % perByte) * bits;
    return uint8_t((ring[at / perByte] >> shift) & ((1u << bits) - 1));
}

// Turns a pitch type into its position in the usable-pitch list, which fits the 2 bits of a log
// entry. A type that is not in the list is logged as position 0.
int32_t pitchSlot(uint8_t type) {
    int32_t list[4] = {-1, -1, -1, -1};
    const int32_t n = std::min(PITCH_ListUsablePitches(list), 4);
    for (int32_t i = 0; i < n; ++i)
        if (list[i] == type) return i;
    return 0;
}

// While this holds, the toggle neither scans the pads nor steps the state, so an open chart stays
// as it is.
bool blocked() {
    const MatchState& m = MATCH_state;
    return BANNER_IsRunning() || m.replayShown || m.demoMatch || MENU_IsOpen() || m.pitchInFlight ||
           m.contest;
}

// CHART_StepStates takes functions without arguments, so these two bind the pitch chart to the
// shared pause and resume.
void openChart() { CHART_PauseForChart(CHART_PitchChart); }
void closeChart() { CHART_ResumeFromChart(CHART_PitchChart); }

// The chart at once, for the pause menu; the match stays paused for the menu.
void closeForPauseMenu() {
    ChartOverlay& c = CHART_PitchChart;
    CTRLHELP_OverlayShown = 0;
    c.drawMode = CHART_DRAW_NOTHING;
    CAMERA_SetViewSetting(c.savedView, 0);
    c.state = CHART_CLOSED;
    c.owner = CHART_NO_OWNER;
}

int32_t fieldingSide() { return MATCH_state.battingSide ? 0 : 1; }

// The legend keeps to the batter's side of the screen, the pitcher block to the other.
int32_t legendX(int32_t width) { return MATCH_state.batterSide ? width * 5 / 100 : width * 75 / 100; }
int32_t pitcherBlockX(int32_t width) { return MATCH_state.batterSide ? width * 65 / 100 : width * 5 / 100; }

void drawPitcherBlock(int32_t width, int32_t height) {
    const MatchState& m = MATCH_state;
    // The pitcher belongs to the fielding side, although the pitches in the log are filed under
    // the batting side.
    const int32_t side = fieldingSide(), slot = m.currentPitcher[side] % 25;
    const int32_t x = pitcherBlockX(width), y = height * 20 / 100, line = std::max(HUD_Metrics.lineHeight, 1);
    DRAW2D_FillRect(x - 4, y - 4, width * 30 / 100, line * 4 + 8, 0xFF1A1A1A);
    DRAW2D_Line(x - 4, y - 5, x + width * 30 / 100, y - 5, 0xFFC7C7C7);
    DRAW2D_Line(x - 4, y + line * 4 + 5, x + width * 30 / 100, y + line * 4 + 5, 0xFFC7C7C7);
    char text[40];
    std::snprintf(text, sizeof text, "%d", int((m.playerRecords[side][slot].w[1] >> 3) & 0x7F));
    HUD_SetTextColourExact(0xFFF4E703);
    HUD_DrawText(text, x, y);
    HUD_SetTextColourExact(HUD_WHITE);
    // The width of three digits and a space is reserved, so the name starts at the same place for
    // any shorter number.
    HUD_DrawText(m.names[side][slot], x + HUD_TextWidth("000 "), y);
    char era[16] = "";
    STATS_FormatEra(side, slot, era, 0, 9);
    HUD_SetTextColourExact(0xFFF4E703);
    HUD_DrawText(era, x, y + line);
    const PitcherRecord* r = PITCH_CurrentRecord();
    const int32_t rating = r ? int32_t((r->word24 >> 13) & 0x7F) : 0;
    const int32_t n = CHART_EnergySegments(r ? r->stamina : 0, rating), w = width * 2 / 100;
    for (int32_t i = 0; i < n; ++i)
        DRAW2D_FillRect(x + i * w, y + line * 2 + 4, w - 1, line, 0xC0000000u | kEnergyColours[i]);
}

void drawLegend(int32_t team, int32_t width, int32_t height) {
    int32_t balls = 0, strikes = 0, byType[4] = {0, 0, 0, 0};
    const int32_t total = CHART_PitchCount(team);
    for (int32_t i = 0; i < total; ++i) {
        // The read functions leave their output untouched when they fail, so the values need a
        // start.
        uint8_t s = 0, slot = 0;
        CHART_ReadPitchStrike(team, i, &s);
        CHART_ReadPitchSlot(team, i, &slot);
        (s ? strikes : balls) += 1;
        // Counted by list position, not by pitch type, to match the rows drawn below.
        ++byType[slot & 3];
    }
    const int32_t x = legendX(width), line = std::max(HUD_Metrics.lineHeight, 1);
    int32_t y = height * 20 / 100;
    char text[48];
    const struct {
        const char* label;
        int32_t count;
    } counts[3] = {{"BALLS", balls}, {"STRIKES", strikes}, {"TOTAL", total}};
    HUD_SetTextColourExact(0xFFF2F2F2);
    for (const auto& c : counts) {
        std::snprintf(text, sizeof text, "%s %-3d", c.label, c.count);
        HUD_DrawText(text, x, y);
        y += line;
    }
    int32_t list[4] = {-1, -1, -1, -1};
    const int32_t n = std::min(PITCH_ListUsablePitches(list), 4);
    for (int32_t i = 0; i < n; ++i) {
        // A skipped entry does not advance y, so the remaining rows close up without a gap.
        if (list[i] < 0 || list[i] > 7) continue;
        std::snprintf(text, sizeof text, "%s %-3d", kPitchNames[list[i]], byType[i]);
        HUD_SetTextColourExact(CHART_PitchColour(i));
        HUD_DrawText(text, x, y);
        y += line;
    }
}

void drawMarkers(int32_t team, int32_t width, int32_t height) {
    // The counter runs through nine values, 0 to 8, one a draw; the newest marker shows on three
    // of them and the others show on every draw.
    if (++blink > 8) blink = 0;
    const int32_t count = CHART_PitchCount(team);
    for (int32_t i = 0; i < count; ++i) {
        if (CHART_IsNewestPitch(team, i) && !CHART_BlinkShows(blink)) continue;
        uint8_t at[2] = {0, 0}, slot = 0, strike = 0, zone = 0;
        CHART_ReadPitchLocation(team, i, at);
        CHART_ReadPitchSlot(team, i, &slot);
        CHART_ReadPitchStrike(team, i, &strike);
        CHART_ReadPitchInZone(team, i, &zone);
        // The byte range spans 26% of the width around the middle: at 640 pixels, byte 128 lands
        // at about 320 and byte 0 at 236. Down the screen it spans 49.92% of the height around the
        // 55% line.
        const int32_t x = int32_t(at[0] * 0.26 * width / 256 - 0.13 * width + 0.5 * width);
        const int32_t y =
            std::min(int32_t(at[1] * 0.4992 * height / 256 - 0.2496 * height + 0.55 * height), height - 1);
        // A cross marks a ball that missed the zone; a strike, or any pitch through the zone, gets
        // a dot.
        if (!strike && !zone)
            CHART_DrawCross(x, y, CHART_PitchColour(slot));
        else
            CHART_DrawDot(x, y, CHART_PitchColour(slot));
    }
}

}  // namespace

// Also drops the recorded mark, which CHART_SetPendingPitch leaves alone even when forced.
void CHART_ClearPendingPitch() { CHART_PendingPitch = PendingPitch{}; }

// The first crossing stays until it is cleared; a later one replaces it only with force.
void CHART_SetPendingPitch(int32_t x, int32_t y, uint8_t type, uint8_t flag, int force) {
    PendingPitch& p = CHART_PendingPitch;
    if (p.pending && !force) return;
    p.x = x;
    p.y = y;
    p.type = type;
    p.flag = flag;
    p.pending = 1;
}

void CHART_PitchCoordinates(int32_t x, int32_t y, uint8_t* cx, uint8_t* cy) {
    // At least 1, so a zone without width or height cannot cause a division by zero.
    const int32_t width = std::max(zoneRight() - zoneLeft(), 1),
                  height = std::max(zoneTop() - zoneBottom(), 1);
    // Offsets are taken from the zone's centre. For a zone from -100 to 100, x = 100 gives 100 *
    // 51621 >> 16 = 78, so cx is 206. The vertical offset is subtracted because screen rows grow
    // downward, so a higher pitch gets a smaller byte.
    const int64_t dx = int64_t(x) - (zoneLeft() + zoneRight()) / 2,
                  dy = int64_t(y) - (zoneBottom() + zoneTop()) / 2;
    *cx = toByte(128 + ((dx * (kChartSpan / width)) >> 16));
    *cy = toByte(128 - ((dy * (kChartSpan / height)) >> 16));
}

void CHART_RecordPitch(int strike) {
    PendingPitch& p = CHART_PendingPitch;
    // One pitch is logged once, however often this is called before the pending pitch is cleared.
    if (p.recorded) return;
    p.recorded = 1;
    PitchChartLog& l = CHART_PitchLogs[MATCH_state.battingSide & 1];
    const int32_t at = l.tail;
    CHART_PitchCoordinates(p.x, p.y, &l.location[at][0], &l.location[at][1]);
    // Tested on the field position, edges included, rather than on the rounded chart bytes.
    const bool zone = p.x >= zoneLeft() && p.x <= zoneRight() && p.y >= zoneBottom() && p.y <= zoneTop();
    putBits(l.slots, at, 2, uint32_t(pitchSlot(p.type)));
    putBits(l.strikes, at, 1, strike ? 1 : 0);
    putBits(l.inZone, at, 1, zone ? 1 : 0);
    l.tail = uint8_t((at + 1) & (CHART_LOG_RING - 1));
    // Equal head and tail mean an empty log, so a full ring gives up its oldest entry. That is why
    // 255 of the 256 places are in use at most.
    if (l.tail == l.head) l.head = uint8_t((l.head + 1) & (CHART_LOG_RING - 1));
}

void CHART_ClearPitchLog(int32_t team) {
    // Only the indices are reset; the old bytes stay but can no longer be reached, since the count
    // is 0.
    if (PitchChartLog* l = logOf(team)) l->head = l->tail = 0;
}

int32_t CHART_PitchCount(int32_t team) {
    const PitchChartLog* l = logOf(team);
    // The mask also covers a wrapped ring: tail 3 and head 250 give -247, which becomes 9 entries.
    return l ? (l->tail - l->head) & (CHART_LOG_RING - 1) : 0;
}

bool CHART_ReadPitchLocation(int32_t team, int32_t n, uint8_t out[2]) {
    const int32_t at = position(team, n);
    if (at < 0) return true;
    out[0] = CHART_PitchLogs[team].location[at][0];
    out[1] = CHART_PitchLogs[team].location[at][1];
    return false;
}

bool CHART_ReadPitchSlot(int32_t team, int32_t n, uint8_t* out) {
    const int32_t at = position(team, n);
    if (at < 0) return true;
    *out = getBits(CHART_PitchLogs[team].slots, at, 2);
    return false;
}

bool CHART_ReadPitchStrike(int32_t team, int32_t n, uint8_t* out) {
    const int32_t at = position(team, n);
    if (at < 0) return true;
    *out = getBits(CHART_PitchLogs[team].strikes, at, 1);
    return false;
}

bool CHART_ReadPitchInZone(int32_t team, int32_t n, uint8_t* out) {
    const int32_t at = position(team, n);
    if (at < 0) return true;
    *out = getBits(CHART_PitchLogs[team].inZone, at, 1);
    return false;
}

bool CHART_IsNewestPitch(int32_t team, int32_t n) { return n >= 0 && n == CHART_PitchCount(team) - 1; }

uint32_t CHART_PitchColour(int32_t slot) { return kPitchColours[slot >= 0 && slot < 4 ? slot : 0]; }

int32_t CHART_EnergySegments(int32_t energy, int32_t staminaRating) {
    // Stamina can run above the scaled rating; the bar never passes its 20 segments.
    const int32_t n = energy * 20 / std::max(1, staminaRating * 255 / 99);
    return std::clamp(n, 0, 20);
}

bool CHART_BlinkShows(uint8_t count) { return count >= 1 && count <= 3; }

void CHART_UpdatePitchChartToggle() {
    ChartOverlay& c = CHART_PitchChart;
    const uint8_t shown = CTRLHELP_OverlayShown;
    if (shown != 0 && shown != OVERLAY_PITCHCHART) return;
    const bool open = c.state != CHART_CLOSED;
    // Has to come before blocked(), which is also true with a menu open and would leave the chart
    // standing under it.
    if (MENU_IsOpen() && open) {
        closeForPauseMenu();
        return;
    }
    if (blocked()) return;
    // Under the batting camera the view setting must allow a chart. Under another camera only a
    // chart that is already up is stepped, so it can still close.
    if (CAMERA_GetModeClass() == 0 ? !CHART_BattingView() : !open) return;
    CHART_ScanPads(c, kChartControl, OVERLAY_PITCHCHART, !MENU_IsOpen());
    CHART_StepStates(c, openChart, closeChart);
}

void CHART_DrawPitchChartFrame() {
    ChartOverlay& c = CHART_PitchChart;
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    // The count moves on even when no panel is drawn; the first draw has frame -1 and shows the
    // backdrop alone.
    const int16_t frame = c.frame++;
    CHART_CoverScreen(CHART_BACKDROP);
    if (frame < 0 || frame > 3) return;
    const int32_t top = int32_t((int64_t(s.height) * 26869) >> 16),
                  bottom = int32_t((int64_t(s.height) * 47002) >> 16);
    // Half a panel is about 8% of the width, 51 pixels at 640.
    const int32_t half = int32_t((int64_t(s.width) * ((38010 - 27525) / 2)) >> 16);
    const int32_t offset = kSlideOffsets[frame];
    DRAW2D_FillRect(offset - half, top, 2 * half, bottom - top, kPanelGrey);
    DRAW2D_FillRect(s.width - offset, top, 2 * half, bottom - top, kPanelGrey);
}

void CHART_DrawPitchChart() {
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    CHART_CoverScreen(CHART_BACKDROP);
    // The box matches the marker scale: zone edges lie 157.5 bytes apart, and 157.5 / 256 of 26%
    // is 16% of the width, of 49.92% about 30.7% of the height. Change the box and the factors in
    // drawMarkers together.
    const int32_t boxW = s.width * 16 / 100, boxH = int32_t(s.height * 0.3072) + 4;
    DRAW2D_FillRect(s.width / 2 - boxW / 2, s.height * 55 / 100 - boxH / 2, boxW, boxH, kPanelGrey);
    const int32_t b = HUD_Metrics.xScale >= 0.7f ? 25 : 8;
    CHART_DrawHeaderBands(b, 248 + HUD_TextWidth("CHART") + 14);
    DRAW2D_SpriteFlush(466, 78, b);
    DRAW2D_SpriteFlush(468, 178, b);
    HUD_SetTextColourExact(HUD_WHITE);
    HUD_DrawText("CHART", 248, b - 2);
    const int32_t team = MATCH_state.battingSide & 1;
    drawPitcherBlock(s.width, s.height);
    drawLegend(team, s.width, s.height);
    // Markers come last so that the grey box does not cover them.
    drawMarkers(team, s.width, s.height);
}
