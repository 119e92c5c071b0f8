/*
 * Chooses, words and lays out the big-moment banners. BANNER_Show picks renderer, colour function
 * and style for an id, has the text formatted from the match or derby state, and hands it to
 * BANNER_Layout, which leaves centred letter positions in BANNER_State. A renderer set in that
 * state marks a banner as running and blocks the next one until BANNER_Reset. The renderer later
 * calls the colour function letter by letter, and that reads the letters and split index the
 * layout stored. A derby target must be prepared before its distance banner is shown, since
 * formatting the text uses it up.
 */
#include "game/broadcast/banner.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/match/contest.h"
#include "game/match/derby.h"
#include "game/match/derbywork.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"
#include "game/match/stadsurface.h"
#include "game/render/scene.h"
#include "game/render/stadiumobj.h"
#include "game/render/uniform.h"
#include "game/shell/apprand.h"
#include "game/shell/lang.h"

BannerState BANNER_State;

namespace {

// LETTER_SCALE turns glyph pixels into model units and must equal the constant of the same name in
// bannerdraw.cpp, or letters would not fill the room laid out for them.
constexpr int32_t BLANK_WIDTH = 600, LETTER_SCALE = 20, LINE_STEP = 1176, WIDE_EXTRA = 240;
// Both values assume letters 1116 units tall: 558 is half of that, and 2292 is LINE_STEP plus
// 1116, so one line and two lines alike are centred on y = 0.
constexpr int32_t ONE_LINE_LIFT = 558, TWO_LINE_HEIGHT = 2292;
constexpr uint32_t BLUE = 0x0000FF, RED = 0xFF0000, WHITE = 0xFFFFFF, YELLOW = 0xFFFF00;
constexpr int32_t ALLSTAR_FIRST = 30, ALLSTAR_SECOND = 31, DREAM_TEAM = 37, FIRST_LEAGUE_TEAMS = 14;
constexpr int32_t NO_BONUS = 9999;

// The two leagues' names (their all-star teams) and their series-winner banners.
const char* const LEAGUE_NAMES[2] = {"COASTAL LEAGUE", "PRAIRIE LEAGUE"};
const char* const SERIES_TEXTS[2] = {"COASTAL SERIES|%s", "PRAIRIE SERIES|%s"};

BannerState& S() { return BANNER_State; }

struct Look {
    BannerRenderer renderer;
    BannerColours colours;
    uint8_t style, exitVariant, echo, near;
};

bool coin() { return (APP_Rand() & 1) != 0; }

// Renderer, colours and style of an id; false for an id without a banner.
bool lookOf(int32_t id, Look* l) {
    const Look slide{BANNER_RenderBig, BANNER_ColourFlashing, BANNER_SLIDE, 0, 1, 0};
    const Look fly{BANNER_RenderFlyIn, BANNER_ColourLines, 0, 0, 0, 0};
    switch (id) {
    // The alternative to the slide is the near fly-in, which comes to rest at BANNER_REST instead
    // of BANNER_FLYINREST.
    case 0: *l = coin() ? slide : Look{BANNER_RenderFlyIn, BANNER_ColourLines, 0, 0, 0, 1}; return true;
    case 1:
    case 3:
    case 4: *l = slide; return true;
    case 2:
    case 11: *l = {BANNER_RenderFlyIn, BANNER_ColourDigits, 0, 0, 0, 0}; return true;
    case 5: *l = {BANNER_RenderBig, BANNER_ColourLines, BANNER_GHOST, 1, 0, 0}; return true;
    case 6:
        *l = coin() ? Look{BANNER_RenderBig, BANNER_ColourLines, BANNER_SPIN, 0, 0, 0}
                    : Look{BANNER_RenderBig, BANNER_ColourLines, BANNER_GHOST, 1, 0, 0};
        return true;
    case 7: *l = {BANNER_RenderFlyIn, BANNER_ColourWhiteYellow, 0, 0, 0, 0}; return true;
    case 8:
    case 9:
    case 10: *l = {BANNER_RenderFlyIn, BANNER_ColourYellowWhite, 0, 0, 0, 0}; return true;
    case 12:
    case 13:
    case 14: *l = fly; return true;
    default: return false;
    }
}

// These ids get the larger line gap: their second line starts 1416 units below the first instead
// of 1176.
bool wideLayout(int32_t id) { return id == 2 || (id >= 7 && id <= 13); }

int32_t winningTeam() {
    const MatchState& m = MATCH_state;
    return MATCH_IsHomeNotAhead() ? m.teams[1] : m.teams[0];
}

void distanceText(char* out, int32_t size) {
    const MatchState& m = MATCH_state;
    if (!m.contest) {
        // Outside the contest no derby distance is read, and both numbers show the 9999 filler.
        std::snprintf(out, size_t(size), "%i FEET|BONUS %i", NO_BONUS, NO_BONUS);
        return;
    }
    const int32_t feet = DERBY_Read(DERBY_DISTANCE, 2);
    // -1 means no target, so a target of 0 feet would still be shown.
    if (S().derbyTarget >= 0) {
        std::snprintf(out, size_t(size), "%i FEET|TARGET %i", feet, S().derbyTarget);
        S().derbyTarget = -1;  // a target is shown once
    } else {
        std::snprintf(out, size_t(size), "HOME RUN|%i FEET", feet);
    }
}

void outsText(char* out, int32_t size) {
    if (!MATCH_state.contest) {
        out[0] = '\0';
        return;
    }
    const int32_t outs = DERBY_GetOuts();
    std::snprintf(out, size_t(size), "%d OUT%s", outs, outs > 1 ? "S" : "");
}

void corners(uint32_t* c, uint32_t colour) {
    for (int k = 0; k < 4; ++k) c[k] = colour;
}

bool firstLine(int32_t letter) { return S().split == 0 || letter < S().split; }

}  // namespace

// clang-format off
const int32_t BANNER_DepthTable[BANNER_DEPTHSTEPS] = {
    11878400, 173120, 161088, 149440, 138240, 127488, 117120, 107200, 97728, 88640, 80000,
    71808, 64000, 56640, 49728, 43200, 37120, 31488, 26240, 21440, 17088, 13120,
    9600, 6528, 245760, 6400, 8640, 10496, 11968, 13120, 13952, 14464, 950272};
// clang-format on

int BANNER_GlyphFor(char ch, int32_t* glyph, int32_t* page) {
    // Glyph numbers run without a gap: 428 and 429 for the two marks, 430 to 439 for the digits,
    // 440 to 465 for the letters. K is the first letter on page 427. Lower case has no glyph.
    if (ch >= 'A' && ch <= 'Z') {
        *glyph = ch + 375;
        *page = ch <= 'J' ? 426 : 427;
    } else if (ch >= '0' && ch <= '9') {
        *glyph = ch + 382;
        *page = 426;
    } else if (ch == '!' || ch == '.') {
        *glyph = ch == '!' ? 428 : 429;
        *page = 426;
    } else {
        return 0;
    }
    return 1;
}

int BANNER_GlyphSize(int32_t glyph, int32_t* width, int32_t* height) {
    const PartTexture* e = UNIFORM_PartTexture(glyph);
    // The outputs stay untouched on failure, so callers set them to 0 beforehand.
    if (e == nullptr || e->shape == nullptr) return 0;
    *width = e->shape->width;
    *height = e->shape->height;
    return 1;
}

// Walks a pen from x = 0 along each line, storing raw positions and line widths, then shifts the
// letters in a second loop, because a line's centre is known only once its last letter is placed.
void BANNER_Layout(const char* text, int32_t wide) {
    BannerState& s = S();
    const int32_t w = wide ? WIDE_EXTRA : 0;
    int32_t x = 0, y = 0, line = 0, lineWidth[2] = {0, 0};
    s.count = s.split = 0;
    bool twoLines = false;
    for (const char* p = text; *p != '\0'; ++p) {
        const char ch = *p;
        if (ch == '|') {
            // The first bar breaks the line; later bars are dropped without leaving a blank.
            if (!twoLines) {
                twoLines = true;
                line = 1;
                x = 0;
                y = -LINE_STEP - w;
                // The next letter stored will open the second line, so the current count is its
                // index.
                s.split = s.count;
            }
            continue;
        }
        int32_t glyph = 0, page = 0, gw = 0, gh = 0;
        // A character without a glyph, and any letter past the table's 32, counts as a blank.
        if (ch == ' ' || s.count == BANNER_MAXLETTERS || !BANNER_GlyphFor(ch, &glyph, &page)) {
            x += BLANK_WIDTH;
            continue;
        }
        // The result can be ignored: for a glyph without a shape gw stays 0, and the letter takes
        // up just its spacing.
        BANNER_GlyphSize(glyph, &gw, &gh);
        const int32_t width = gw * LETTER_SCALE;
        s.letters[s.count++] = {ch, static_cast<int16_t>(x), static_cast<int16_t>(y)};
        // Measured to the right edge of the last letter, so trailing blanks and spacing do not
        // push the line off centre.
        lineWidth[line] = x + width;
        x += width + (ch == 'R' || ch == 'U' ? 30 : ch == 'A' || ch == 'Y' ? 5 : 50);
    }
    // Gives 1146 for two normal lines and 1266 for two wide ones.
    const int32_t lift = twoLines ? (TWO_LINE_HEIGHT + w) / 2 : ONE_LINE_LIFT;
    for (int32_t i = 0; i < s.count; ++i) {
        BannerLetter& l = s.letters[i];
        const int32_t ofLine = twoLines && i >= s.split ? 1 : 0;
        l.x = static_cast<int16_t>(l.x - lineWidth[ofLine] / 2);
        l.y = static_cast<int16_t>(l.y + lift);
    }
    s.width = lineWidth[0] > lineWidth[1] ? lineWidth[0] : lineWidth[1];
    s.scattered = false;
    s.flyDepth = BANNER_FLYINREST;
    // The renderers time their movement by this clock, so a new banner has to begin it again.
    SCENE_RestartBannerClock();
}

const char* BANNER_TeamName(int32_t team) {
    if (team == ALLSTAR_FIRST) return LEAGUE_NAMES[0];
    if (team == ALLSTAR_SECOND) return LEAGUE_NAMES[1];
    if (team == DREAM_TEAM) return "DREAM TEAM";
    const int32_t id = LANG_TeamGameTextId190(team);
    // A text id outside the table gives an empty name instead of an index past the end.
    return id > 0 && id < LANG_GAME_TEXTS ? LANG_GameTexts[id] : "";
}

void BANNER_FormatScore(char* out, int32_t size) {
    const MatchState& m = MATCH_state;
    out[0] = '\0';
    size_t used = 0;
    for (int side : {1, 0}) {
        const char* name = BANNER_TeamName(m.teams[side]);
        const int32_t runs = m.totals[side].runs;
        // A 12-character name with three-digit runs loses its space: 12 + 3 makes 15 characters,
        // the same as 12 + 1 + 2 with two digits.
        const char* format = runs > 99 && std::strlen(name) == 12 ? "%s%i|" : "%s %i|";
        const int n = std::snprintf(out + used, size_t(size) - used, format, name, runs);
        // snprintf returns the length it wanted, so a side that does not fit ends the loop without
        // advancing used.
        if (n < 0 || used + size_t(n) >= size_t(size)) break;
        used += size_t(n);
    }
    // With both sides written this removes the trailing bar. If the second side did not fit, used
    // still ends at the first side's bar, and cutting there drops the partial second line whole.
    if (used > 0 && out[used - 1] == '|') out[used - 1] = '\0';
}

void BANNER_FormatText(int32_t id, char* out, int32_t size) {
    // Each null entry must have its own case in the switch, since the default passes the entry to
    // %s.
    static const char* const fixed[BANNER_IDS] = {"HOME|RUN!",
                                                  "GRAND|SLAM!",
                                                  nullptr,
                                                  "DOUBLE|PLAY!",
                                                  "TRIPLE|PLAY!",
                                                  "STOLEN|BASE!",
                                                  "STRIKE|OUT!",
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  "REWARD|UNLOCKED!",
                                                  nullptr,
                                                  "INSIDE THE PARK|HOME RUN!"};
    out[0] = '\0';
    if (id < 0 || id >= BANNER_IDS) return;
    const int32_t team = winningTeam();
    switch (id) {
    case 2: BANNER_FormatScore(out, size); return;
    case 7: std::snprintf(out, size_t(size), "%s|WIN!", BANNER_TeamName(team)); return;
    case 8:
        // Teams 0 to 13 take the first league's text, team 14 and up the second's.
        std::snprintf(out, size_t(size), SERIES_TEXTS[team < FIRST_LEAGUE_TEAMS ? 0 : 1],
                      BANNER_TeamName(team));
        return;
    case 9: std::snprintf(out, size_t(size), "%s|%s!", "PENNANT WINNER", BANNER_TeamName(team)); return;
    case 10: std::snprintf(out, size_t(size), "%s|%s!", "WORLD CHAMPION", BANNER_TeamName(team)); return;
    case 11: distanceText(out, size); return;
    case 13: outsText(out, size); return;
    default: std::snprintf(out, size_t(size), "%s", fixed[id]); return;
    }
}

void BANNER_Show(int32_t id) {
    BannerState& s = S();
    if (s.renderer != nullptr) return;
    Look look{};
    if (!lookOf(id, &look)) {
        BANNER_Reset();
        return;
    }
    char text[160];
    BANNER_FormatText(id, text, sizeof text);
    if (text[0] == '\0') return;  // the contest's out banner outside the contest
    // Stored after the text is known to exist, so an empty text leaves the state untouched and the
    // next banner free to start.
    s.id = id;
    s.renderer = look.renderer;
    s.colours = look.colours;
    s.style = look.style;
    s.exitVariant = look.exitVariant;
    s.echo = look.echo;
    s.near = look.near;
    BANNER_Layout(text, wideLayout(id) ? 1 : 0);
}

int BANNER_IsRunning() { return S().renderer != nullptr ? 1 : 0; }

void BANNER_Reset() {
    // The target is set ahead of the banner that shows it, so it has to survive the reset that
    // ends an earlier banner.
    const int32_t target = S().derbyTarget;
    S() = BannerState{};
    S().derbyTarget = target;
}

void BANNER_PrepareDerbyTarget() {
    DERBY_work.bannerShown = 1;
    // Cleared first, so a target left from before cannot reach a contest that has none.
    S().derbyTarget = -1;
    if (MATCH_state.contest && DERBY_IsTargetContest()) S().derbyTarget = BALL_SurfaceValue(ContestHit);
}

void BANNER_ColourLines(int32_t letter, uint32_t* c) { corners(c, firstLine(letter) ? BLUE : RED); }

void BANNER_ColourFlashing(int32_t letter, uint32_t* c) {
    // Flips every 10 ticks: the lines keep their colours at ticks 0 to 9 and trade them at 10 to
    // 19.
    const bool swap = (SCENE_BannerClock / 10) % 2 != 0;
    corners(c, firstLine(letter) != swap ? BLUE : RED);
}

void BANNER_ColourDigits(int32_t letter, uint32_t* c) {
    // Digits and the two marks come before 'A' in ASCII, so they turn yellow.
    corners(c, S().letters[letter].character >= 'A' ? WHITE : YELLOW);
}

void BANNER_ColourWhiteYellow(int32_t letter, uint32_t* c) {
    // Unlike firstLine, this has no case for a single line: with split 0 the whole text takes the
    // second colour.
    corners(c, letter < S().split ? WHITE : YELLOW);
}
void BANNER_ColourYellowWhite(int32_t letter, uint32_t* c) {
    corners(c, letter < S().split ? YELLOW : WHITE);
}
