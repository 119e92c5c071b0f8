// The at-bat cards, the control hints, the pitcher's line, the due-up panel and the
// substitution notices: all built from the player bar.
#include "game/ingame/hudcards.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game/broadcast/caption.h"
#include "game/ingame/aim.h"
#include "game/ingame/hud.h"
#include "game/ingame/hudboard.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/hudpanels.h"
#include "game/ingame/menumgr.h"
#include "game/ingame/pad.h"
#include "game/league/player.h"
#include "game/league/settings.h"
#include "game/league/stats.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/render/face.h"
#include "game/shell/lang.h"
#include "tolm/pc/screensize.h"

namespace {

// Serves as the mask for the two card bits of the option word and as their fourth value: 0 picks
// the stats card, 0x100 the hints, 0x200 the ratings, and 0x300 lets the card phase rotate through
// the three.
constexpr uint16_t kCardOption = 0x300;
constexpr uint16_t kHintsCard = 0x100;
constexpr uint16_t kRatingsCard = 0x200;
constexpr int32_t kPitcherPosition = 1;
constexpr int32_t kDesignatedHitter = 9;
constexpr int32_t kContestBatting = 34;
constexpr int32_t kPitchFlow = 6;
constexpr int32_t kNoticeTitle = 43;
constexpr int32_t kNoticesShown = 3;
// Stands in for the device type when no pad is bound. 0 reaches the default keyboard texts of the
// hint routines, while the contest's 9 gives a blank batting hint.
constexpr int32_t kNoController = 0;
constexpr int32_t kContestNoController = 9;
constexpr int32_t kMouse = 4;
constexpr uint32_t kTitleTextFlags = 0x5;      // left text green
constexpr uint32_t kPlayerLineFlags = 0x2281;  // left and right gold, text area widened

// Samples of the stated lengths that size the panels.
constexpr const char* kStatSample = "SS  88 .888";
constexpr const char* kPitcherName = "Bartholomew Quinn";                    // 17
constexpr const char* kPitcherSample = "9.99    Bartholomew Quinn    9.99";  // 33
constexpr const char* kDueUpName = "Maximilian Ashford";                     // 18
constexpr const char* kNoticeSample = "    FOR FF 99 Cornelius Whitby    ";  // 34
constexpr const char* kHintsWidth = "Right Click - Pickoff/Pitchout     ";

MatchState& M() { return MATCH_state; }
GRAPH_SCREENSIZE screen() { return GRAPH_screensize(); }
int32_t sx(float units) { return HUD_ScaleX(units); }
int32_t sy(float units) { return HUD_ScaleY(units); }
float xs() { return HUD_Metrics.xScale; }

int32_t sideOf(const PlayerActor* a) { return (a->flags & ACTOR_SIDE) ? 1 : 0; }
int32_t rowOf(const PlayerActor* a) {
    return static_cast<int32_t>((a->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
}
const PlayerRecord& recordOf(int32_t side, int32_t row) { return M().playerRecords[side & 1][row % 25]; }
int32_t jersey(int32_t side, int32_t row) {
    return static_cast<int32_t>((recordOf(side, row).w[1] >> 3) & 0x7F);
}
// Four bits from bit 12 of the record's second word. This is the position in the player's record,
// which can differ from the slot he now fills; the pinch-hitter test rests on that difference.
int32_t recordPosition(int32_t side, int32_t row) {
    return static_cast<int32_t>((recordOf(side, row).w[1] >> 12) & 0xF);
}
const char* nameOf(int32_t side, int32_t row) { return M().names[side & 1][row % 25]; }
int32_t actorIndex(const PlayerActor* a) { return static_cast<int32_t>(a - M().actors); }
const PlayerActor* actorAt(uint32_t handle) { return MATCH_Actor(M(), handle); }

const char* gameText(int32_t n) { return n >= 0 && n < LANG_GAME_TEXTS ? LANG_GameTexts[n] : ""; }

// An actor's pad counts from 1, so pad 1 reads pads[0]. A null actor or a pad outside
// 1..MATCH_PADS gives the caller's fallback.
int32_t deviceOf(const PlayerActor* a, int32_t none) {
    if (a == nullptr || a->pad < 1 || a->pad > MATCH_PADS) return none;
    return M().pads[a->pad - 1].deviceType;
}

void opaqueText(const char* s, uint32_t colour, int32_t x, int32_t y, int32_t alignment) {
    HUD_SetTextColour(colour);
    HUD_DrawTextAligned(s, x, y, alignment);
}

// Translucent black under a bar, framed on three sides.
void drawBody(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (h <= 0) return;
    HUD_MarkDirtyRect(x, y, w, h);
    const int32_t before = HUD_SetTranslucent(1);
    HUD_FillRect(x, y, w, h, HUD_ApplyTranslucency(HUD_BLACK));
    HUD_SetTranslucent(before);
    HUD_DrawFrame(x, y, w, h, 0);
}

int32_t optionWord() { return SETTINGS_block.optionWord & kCardOption; }

struct CardPlace {
    int32_t x, y, width, pictureSide, logoWidth, logoHeight;
};

// Both card forms stand in a bottom corner, on the side the batter's stance leaves free.
CardPlace cardPlace() {
    const GRAPH_SCREENSIZE s = screen();
    CardPlace c{};
    c.logoWidth = HUD_PanelShapeWidth(0);
    c.logoHeight = HUD_PanelShapeHeight(0);
    c.width = sx(195.0f);
    // The player line draws the picture 5/36 of its height above this y, so 31/36 here puts the
    // picture's lower edge on the screen's. With a picture 72 high, y is 62 above the bottom, the
    // picture starts 10 higher and fills the last 72 rows.
    c.y = s.height - 31 * c.logoHeight / 36;
    if (M().batterSide) {
        c.x = sx(8.0f);
        c.pictureSide = -1;
    } else {
        c.x = static_cast<int32_t>(static_cast<float>(s.width - c.logoWidth) - 195.0f * xs() - 8.0f * xs());
        c.pictureSide = 1;
    }
    HUD_MarkDirtyRect(c.x, s.height - c.logoHeight,
                      static_cast<int32_t>(static_cast<float>(c.logoWidth) + 260.0f * xs()), c.logoHeight);
    return c;
}

bool cardsAllowed() { return M().hudState && !CAPTION_IsActive(); }

// Both cards open with the batter's line over its body; the batter, or null when there is none.
const PlayerActor* cardLine(CardPlace* c) {
    const PlayerActor* b = actorAt(M().batter);
    if (b == nullptr) return nullptr;
    *c = cardPlace();
    HUD_SetTranslucent(1);
    HUD_DrawPlayerLine(nullptr, b, c->x, c->y, c->width, 1, c->pictureSide);
    HUD_SetTranslucent(0);
    return b;
}

void drawStatsCard(int32_t option) {
    if (M().contest || !cardsAllowed()) return;
    // HUD_CardPhaseTest can move the phase on, so it is asked only in the rotating mode and only
    // after the checks above have let the card through.
    if (!(option == 0 || (option == kCardOption && HUD_CardPhaseTest() == 0))) return;
    CardPlace c;
    const PlayerActor* b = cardLine(&c);
    if (b == nullptr) return;
    char text[32];
    std::snprintf(text, sizeof text, "Today %d - %d", STATS_GetMatchStat(sideOf(b), rowOf(b), 1, 17, 0),
                  STATS_GetMatchStat(sideOf(b), rowOf(b), 1, 1, 0));
    const int32_t o = c.pictureSide < 0 ? c.logoWidth : c.logoWidth / 6;
    const int32_t h = HUD_BarHeight(), ph = c.logoHeight;
    const int32_t x = static_cast<int32_t>(static_cast<float>(c.x + o) + 260.0f * xs() / 3.0f);
    opaqueText(text, HUD_WHITE, x, c.y + h + (5 * ph / 18 - 3 * h / 2) / 2, 1);
    HUD_SetTranslucent(1);
}

void drawRatingsCard(int32_t option) {
    if (!cardsAllowed()) return;
    if (!(option == kRatingsCard || (option == kCardOption && HUD_CardPhaseTest() == 2))) return;
    CardPlace c;
    const PlayerActor* b = cardLine(&c);
    if (b == nullptr) return;
    static constexpr int32_t kFields[3] = {20, 25, 18};
    static constexpr const char* kLabels[3] = {"Power", "Speed", "Contact"};
    const int32_t o = c.pictureSide < 0 ? c.logoWidth : 0;
    const int32_t l = HUD_Metrics.lineHeight, p = HUD_Padding(), h = HUD_BarHeight(), ph = c.logoHeight;
    const int32_t valueY = c.y + l + 2 * p + ph / 6 + 3;
    const int32_t labelY =
        static_cast<int32_t>(static_cast<float>(c.y + h) + 2.5f * static_cast<float>(ph / 6) - 6.0f);
    char text[16];
    for (int32_t k = 0; k < 3; ++k) {
        // Columns are centred at odd twelfths of the bar, which keeps the three in its left half:
        // with a width of 195, 195 / 12 is 16 and the offsets are 16, 48 and 80.
        const int32_t x = c.x + o + (2 * k + 1) * (c.width / 12);
        std::snprintf(text, sizeof text, "%d",
                      PLAYER_GetRecordField(&recordOf(sideOf(b), rowOf(b)), kFields[k]));
        opaqueText(text, HUD_WHITE, x, valueY, 1);
        opaqueText(kLabels[k], HUD_WHITE, x, labelY, 1);
    }
    HUD_SetTranslucent(1);
}

const PlayerActor* slotActor(int32_t side, int32_t slot) { return &M().actors[(side & 1) * 10 + slot % 10]; }

}  // namespace

int32_t HUD_Jersey(const PlayerActor* a) { return a != nullptr ? jersey(sideOf(a), rowOf(a)) : 0; }

const char* HUD_PitcherLineSample() { return kPitcherSample; }

// The card phase is the match's count of the at-bat's pitches (255 before the first), read
// as a signed byte; the pitcher-line flag is its byte set when a half-inning starts.
void HUD_ResetCardPhase() { M().atBatPitches = 255; }
void HUD_AdvanceCardPhase() { ++M().atBatPitches; }
int8_t HUD_GetCardPhase() { return static_cast<int8_t>(M().atBatPitches); }
void HUD_SetPitcherLineFlag(int32_t on) { M().firstPitchShow = on ? 1 : 0; }
int HUD_PitcherLineFlag() { return M().firstPitchShow; }

// Answers which card the rotating option shows: 0 stats, 1 hints, 2 ratings. After a reset the
// phase is -1 and gives stats; with a human on the batter's side, phases 0, 1, 2 and 3 then give
// hints, ratings, stats and hints again.
int32_t HUD_CardPhaseTest() {
    const int32_t phase = HUD_GetCardPhase();
    if (phase == -1) return 0;
    const int32_t r = phase % 3;
    if (r == 0) {
        if (PAD_IsPlayerSideHuman(actorAt(M().batter))) return 1;
        // With no human to read hints, the hint turn is skipped by moving the phase on, from 0 to
        // 1 say. Later calls for the same pitch then answer 2 as well, and the next pitch gets
        // stats; without the step the ratings would stay for two pitches.
        HUD_AdvanceCardPhase();
        return 2;
    }
    return r == 1 ? 2 : 0;
}

// The buffer needs HUD_POSITION_TEXT bytes, room for three characters; longer texts are cut. The
// contest uses the recorded position, the match the slot in which the row now stands, and a row in
// no slot gives a dash.
char* HUD_PositionText(char* buffer, int32_t side, int32_t row) {
    const int32_t position = recordPosition(side, row);
    const char* text = "-";
    if (M().contest) {
        text = MENU_MgrPositionText(position);
    } else {
        for (int32_t slot = 0; slot < 10; ++slot) {
            const PlayerActor* a = slotActor(side, slot);
            if (rowOf(a) != row) continue;
            // A player in the pitcher's slot whose record names another position is shown as a
            // pinch hitter: slot 1 with recorded position 7 does so, slot 1 with recorded position
            // 1 does not.
            text = slot == kPitcherPosition && position != kPitcherPosition
                       ? MENU_MgrPositionText(MENU_PINCH_HITTER)
                       : MENU_MgrPositionText(slot);
            break;
        }
    }
    std::snprintf(buffer, HUD_POSITION_TEXT, "%s", text);
    return buffer;
}

// Puts position, jersey, name and average in one bar, with an optional body and picture. A text
// given by the caller replaces the name and drops the average. A null actor leaves its own texts
// empty and takes picture 0. pictureSide is -1 for left, 1 for right, 0 for none.
int32_t HUD_DrawPlayerLine(const char* text, const PlayerActor* actor, int32_t x, int32_t y, int32_t width,
                           int32_t withBody, int32_t pictureSide) {
    const int32_t away = actor != nullptr ? FACE_UniformSide[actorIndex(actor) % MATCH_ACTOR_COUNT] : 0;
    const int32_t pw = HUD_PanelShapeWidth(away), ph = HUD_PanelShapeHeight(away);
    const int32_t o = pictureSide != 0 ? pw * pictureSide : 0;
    const int32_t h = HUD_BarHeight();
    char left[16] = "", position[HUD_POSITION_TEXT];
    if (actor != nullptr)
        std::snprintf(left, sizeof left, "%s %d", HUD_PositionText(position, sideOf(actor), rowOf(actor)),
                      jersey(sideOf(actor), rowOf(actor)));
    if (text != nullptr) {
        HUD_DrawTitleBar(left, text, nullptr, x, y, width, 0, kTitleTextFlags);
    } else {
        char name[HUD_NAME_MAX], average[16] = "";
        const int32_t side = actor != nullptr ? sideOf(actor) : 0, row = actor != nullptr ? rowOf(actor) : 0;
        // The sample's width is kept back for the left and right texts, so the name is fitted to
        // what remains of the bar.
        HUD_FitName(name, actor != nullptr ? nameOf(side, row) : "", width - HUD_TextWidth(kStatSample),
                    HUD_TextWidth, 0);
        if (actor != nullptr && MATCH_ActorHandle(M(), actor) == M().batter)
            STATS_FormatBattingAverage(side, row, average, 0, 0);
        HUD_DrawTitleBar(left, name, average, x, y, width, o, kPlayerLineFlags);
    }
    // Bar and body together come to three quarters of the picture's height. With a picture 72 high
    // and a bar of 20, the body is 34 and the height returned is 54; if the bar alone is taller,
    // its own height is returned.
    const int32_t body = withBody ? 3 * ph / 4 - h : 0;
    if (withBody) drawBody(x, y + h, width + std::abs(o), body);
    if (pictureSide != 0) HUD_DrawPanelShape(away, o < 0 ? x + o / 7 : x + width + o / 7, y - 5 * ph / 36);
    return h + std::max(body, 0);
}

void HUD_DrawBatterStats(int32_t, int32_t, int32_t) { drawStatsCard(optionWord()); }
void HUD_DrawBatterRatings(int32_t, int32_t, int32_t) { drawRatingsCard(optionWord()); }

void HUD_DrawAtBatCards() {
    if (HUD_KindFilterOn()) return;
    const MatchState& m = M();
    const int32_t option = optionWord();
    if (!(option == kHintsCard || (option == kCardOption && HUD_CardPhaseTest() == 1))) return;
    if (!m.contest) {
        const PlayerActor* b = actorAt(m.batter);
        if (b != nullptr && m.hudState == 1 && m.flowState < 7 && m.flowState != 4) {
            if (PAD_IsPlayerSideHuman(b)) {
                HUD_DrawBattingHints();
                return;
            }
            // Zero is the stats card's own option, so a batter whose side has no human gets that
            // card in place of hints. There is no return here, so the pitching hints below can
            // still be drawn in the same call.
            drawStatsCard(0);
            drawRatingsCard(0);
        }
    } else if (m.flowState == kContestBatting) {
        HUD_DrawBattingHints();
        return;
    }
    const PlayerActor* p = actorAt(m.pitcher);
    if (p != nullptr && PAD_IsPlayerSideHuman(p) && m.hudState == 1 && m.flowState == kPitchFlow &&
        !m.lineScoreShown && m.pitchType != PITCH_NONE)
        HUD_DrawPitchingHints();
}

// The codes from 0x90 on are button glyphs. Keep a space after each code: a hex escape takes in
// every hex digit that follows, so \x93 directly before Bunt would swallow the B.
const char* HUD_BattingHintText(int32_t device) {
    switch (device) {
    case 1:
    case 5:
    case 7:
    case 8: return "  \x97  Power  \x92  Normal  \x93  Bunt ";
    case 2: return "  \x90  Power  \x98  Normal  \x99  Bunt  ";
    case 3: return "  \x90  Power  \x91  Bunt  ";
    case 4: return "  [ Left ] Normal   [ Right ] Power";
    case 6: return "  \x90  Power  \x91  Normal  \x98  Bunt  ";
    case 9: return " ";
    default: return "  A  Power  S  Normal  D  Bunt  ";
    }
}

// Each buffer needs 64 bytes. Outside the mouse case both lines share one shape, a key plus the
// direction glyphs: keys[0] goes with the strike and keys[1] with the ball, so by default S is the
// strike and D the ball.
void HUD_PitchingHintLines(int32_t device, char first[64], char second[64]) {
    if (device == kMouse) {
        std::snprintf(first, 64, "Left Click - Pitch Ball/Strike");
        std::snprintf(second, 64, "Right Click - Pickoff/Pitchout");
        return;
    }
    const char* keys = "SD";
    switch (device) {
    case 1:
    case 5:
    case 7:
    case 8: keys = "\x92\x93"; break;
    case 2: keys = "\x98\x99"; break;
    case 3: keys = "\x90\x91"; break;
    case 6: keys = "\x91\x98"; break;
    default: break;
    }
    std::snprintf(first, 64, "%c+\x89\x88\x86 \x87 - Strike", keys[0]);
    std::snprintf(second, 64, "%c+\x89\x88\x86 \x87 - Ball", keys[1]);
}

void HUD_DrawBattingHints() {
    const MatchState& m = M();
    const PlayerActor* b = actorAt(m.batter);
    if (CAPTION_IsActive() || b == nullptr || HUD_ContestSkipMarked()) return;
    HUD_SetTranslucent(1);
    const GRAPH_SCREENSIZE s = screen();
    const int32_t logo = HUD_PanelShapeWidth(0), ph = HUD_PanelShapeHeight(0);
    const int32_t w = sx(260.0f);
    // Bar and body take 3/4 of the picture's height, so this leaves a hundredth of the screen free
    // below. On 480 rows with a picture 72 high, y is 480 - 54 - 4 = 422 and the card ends at 476.
    const int32_t y = s.height - 3 * ph / 4 - s.height / 100;
    const bool left = m.batterSide != 0;
    const int32_t x =
        left ? sx(8.0f)
             : static_cast<int32_t>(static_cast<float>(s.width - logo) - 260.0f * xs() - 8.0f * xs());
    const int32_t used = HUD_DrawPlayerLine(nullptr, b, x, y, w, 1, left ? -1 : 1);
    const int32_t device = deviceOf(b, m.contest ? kContestNoController : kNoController);
    HUD_SetTextColour(HUD_ApplyTranslucency(HUD_WHITE));
    HUD_DrawText(HUD_BattingHintText(device), x + w / 12 + (left ? logo : 0),
                 y + used / 2 - HUD_Metrics.lineHeight / 2 - HUD_Padding());
}

void HUD_DrawPitchingHints() {
    const MatchState& m = M();
    if (HUD_IsWidgetShown(5) && m.pitchType != PITCH_NONE) return;
    const GRAPH_SCREENSIZE s = screen();
    const int32_t w = HUD_TextWidth(kHintsWidth), x = s.width / 2 - w / 2, top = sy(8.0f);
    const int32_t l = HUD_Metrics.lineHeight, p = HUD_Padding(), h = HUD_BarHeight();
    HUD_DrawTitleBar(nullptr, "Pitch Location", nullptr, x, top, w, 0, HUD_BAR_CENTRE_GOLD);
    drawBody(x, top + h, w, 2 * l + 2 * p);
    char first[64], second[64];
    HUD_PitchingHintLines(deviceOf(actorAt(m.pitcher), kNoController), first, second);
    opaqueText(first, HUD_WHITE, s.width / 2, top + h + p, 1);
    opaqueText(second, HUD_WHITE, s.width / 2, top + h + p + l, 1);
}

void HUD_DrawPitcherLine() {
    const MatchState& m = M();
    const PlayerActor* p = actorAt(m.pitcher);
    // The pitching hints from HUD_DrawAtBatCards need the line score gone and this line needs it
    // shown, which keeps the two from meeting at the same top position.
    if (!m.hudState || !HUD_PitcherLineFlag() || !m.lineScoreShown || p == nullptr) return;
    const int32_t w = HUD_TextWidth(kPitcherSample), x = screen().width / 2 - w / 2;
    char number[8], name[HUD_NAME_MAX], era[16] = "";
    std::snprintf(number, sizeof number, "%d", jersey(sideOf(p), rowOf(p)));
    HUD_FitName(name, nameOf(sideOf(p), rowOf(p)), HUD_TextWidth(kPitcherName), HUD_TextWidth, 0);
    STATS_FormatEra(sideOf(p), rowOf(p), era, 0, 9);
    HUD_DrawTitleBar(number, name, era, x, sy(8.0f), w, 0, HUD_BAR_LEFT_GOLD | HUD_BAR_RIGHT_GOLD);
}

// Gives the slot of the batter k places after the side's current order position, wrapping after
// nine: from position 7, k of 0, 1 and 2 reads entries 7, 8 and 0. With the rule set, the
// pitcher's slot 1 becomes slot 9, the designated hitter.
int32_t HUD_DueUpSlot(int32_t side, int32_t k) {
    const MatchState& m = MATCH_state;
    const int32_t entry = (m.orderPosition[side & 1] + k) % 9;
    const int32_t slot = m.battingOrder[side & 1][entry] % 10;
    return slot == kPitcherPosition && SETTINGS_block.dhRule[2] == 1 ? kDesignatedHitter : slot;
}

void HUD_DrawDueUp() {
    const MatchState& m = M();
    const GRAPH_SCREENSIZE s = screen();
    const int32_t side = m.battingSide & 1;
    const int32_t l = HUD_Metrics.lineHeight, p = HUD_Padding(), r = l + 3 * p + 1, g = HUD_TextWidth("  ");
    const int32_t logoW = HUD_PanelShapeWidth(side), logoH = HUD_PanelShapeHeight(side);
    // The sum mirrors the columns placed below: margin, picture, label, number, name and
    // statistic, with a gap g before each of the last three. A column changed there must change
    // here too.
    const int32_t w = sx(10.0f) + 2 * p + logoW + HUD_TextWidth("Due up:") + HUD_TextWidth("888") +
                      HUD_TextWidth(kDueUpName) + std::max(HUD_TextWidth(".888"), HUD_TextWidth("0-10")) +
                      3 * g;
    const int32_t x0 = (s.width - w) / 2 + p, y0 = 6 * s.height / 10 + l;
    HUD_DrawBoxUnlessHidden(x0, y0, w, 7 * r / 2);
    HUD_DrawPanelShape(side, x0, y0 + 7 * r / 4 - logoH / 2);
    const int32_t xl = x0 + sx(10.0f) + logoW;
    HUD_SetTextColour(HUD_WHITE);
    HUD_DrawTextCentred("Due up:", xl, y0 + 5 * r / 4);
    const int32_t xn = xl + HUD_TextWidth("Due up:") + g, xm = xn + HUD_TextWidth("888") + g;
    const int32_t xstat = xm + HUD_TextWidth(kDueUpName) + g;
    for (int32_t k = 0; k < 3; ++k) {
        const PlayerActor* a = slotActor(side, HUD_DueUpSlot(side, k));
        const int32_t row = rowOf(a), ty = y0 + k * r + 2 * p;
        char name[HUD_NAME_MAX], number[8], stat[16] = "";
        HUD_FitName(name, nameOf(side, row), HUD_TextWidth(kDueUpName) - 5, HUD_TextWidth, 0);
        opaqueText(name, HUD_WHITE, xm, ty, 0);
        std::snprintf(number, sizeof number, "%d", jersey(side, row));
        opaqueText(number, HUD_GOLD, xn, ty, 0);
        if (m.inning <= 1)
            STATS_FormatBattingAverage(side, row, stat, 0, 0);
        else
            STATS_FormatHitsForAtBats(a, stat);
        opaqueText(stat, HUD_GOLD, xstat, ty, 0);
    }
    AIM_AddScreenClick();
}

void HUD_DrawSubstitutionNotices(int32_t state) {
    if (state == 1) return;
    const HudBlock& b = HUD_Widgets;
    const int32_t side = b.noticeSide & 1;
    const int32_t n = std::min<int32_t>(b.noticeCounts[side], kNoticesShown);
    const GRAPH_SCREENSIZE s = screen();
    const int32_t l = HUD_Metrics.lineHeight, p = HUD_Padding();
    // One line for the title and two for each notice, plus paddings. With l = 14, p = 5 and n = 2
    // the height is 14 + 2 * 33 + 5 = 85; the last text line starts at 10 + 4 * 14 + 1 = 67 and
    // ends at 81, inside the box.
    const int32_t w = HUD_TextWidth(kNoticeSample), h = l + 2 * (n * l + p) + 5;
    const int32_t x = s.width / 2 - w / 2, top = s.height / 2 - h / 2;
    HUD_DrawBoxUnlessHidden(x, top, w, h);
    HUD_DrawTitleBar(nullptr, gameText(kNoticeTitle), nullptr, x, top, w, 0, 0);
    char line[128], name[HUD_NAME_MAX];
    for (int32_t i = 0; i < n; ++i) {
        const int32_t in = b.incoming[side][i] % 25, out = b.outgoing[side][i] % 25,
                      slot = b.position[side][i];
        // Same pinch-hitter rule as HUD_PositionText, but the slot comes from the notice instead
        // of a search through the actors.
        const char* position = slot == kPitcherPosition && recordPosition(side, in) != kPitcherPosition
                                   ? MENU_MgrPositionText(MENU_PINCH_HITTER)
                                   : MENU_MgrPositionText(slot);
        char number[8];
        std::snprintf(number, sizeof number, "%d", jersey(side, in));
        HUD_FitName(name, nameOf(side, in), w - 4, HUD_TextWidth, 0);
        std::snprintf(line, sizeof line, "%s  %s  %s", number, position, name);
        HUD_SetTextColour(HUD_WHITE);
        HUD_DrawTextCentred(line, s.width / 2, top + 2 * p + (2 * i + 1) * l + 1);
        // The number, name and line buffers are reused here, so the incoming player's line must
        // already be drawn.
        std::snprintf(number, sizeof number, "%d", jersey(side, out));
        HUD_FitName(name, nameOf(side, out), w - 4, HUD_TextWidth, 0);
        std::snprintf(line, sizeof line, "For %s %s", number, name);
        HUD_DrawTextCentred(line, s.width / 2, top + 2 * p + (2 * i + 2) * l + 1);
    }
}
