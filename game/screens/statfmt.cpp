/*
 * Turns a column number and a player's records into a text to show and a raw integer to sort by.
 * STATFMT_Column offers the column to the batting, pitching and record handlers in turn, each
 * reporting whether it knows it; STATFMT_RatingColumn serves a second numbering that includes a
 * pitcher's strongest pitches. Both work through a Cell, which keeps text and raw value together.
 * Without a caller's buffer they write to a static one that the next such call overwrites, so the
 * text must be used or copied before then. Two functions at the end map club ids to league and
 * division.
 */
#include "game/screens/statfmt.h"

#include <cstdio>

#include "game/frontend/feutil.h"
#include "game/screens/pcard.h"
#include "game/shell/lang.h"

namespace {

constexpr int32_t kSize = STATFMT_TEXTSIZE;
constexpr uint32_t kExcept = STATS_SPLIT_EXCEPT;
constexpr uint32_t kWhole = 0, kPitchingWhole = 9, kAgainstWhole = 15;
constexpr int32_t kNoSplits = 511;  // a singles field with all nine bits set
constexpr int32_t kPositionTexts = 93, kThrowsTexts = 193, kBatsTexts = 195;
constexpr int32_t kPitcher = POS_P;
constexpr int32_t kRaw = -1;  // the raw value of a "-"

// Two buffers let one column text and one rating text be held at once, but not two of the same
// kind.
char columnText[kSize];
char ratingText[kSize];

// One column's answer: the text lands in `out`, the raw value in `raw`.
struct Cell {
    // Must have room for kSize characters.
    char* out;
    int32_t raw;
    void print(const char* format, int32_t v) { std::snprintf(out, kSize, format, v); }
    void integer(int32_t v) {
        print("%d", v);
        raw = v;
    }
    void text(const char* s, int32_t value) {
        std::snprintf(out, kSize, "%s", s);
        raw = value;
    }
    // The default of -1 keeps a missing figure apart from a real 0 when sorting.
    void dash(int32_t value = kRaw) { text("-", value); }
    void bad() { text("BAD", 0); }
};

// A null record reads as 0 in any field, here and in pit and rec, so the columns need no null test
// of their own unless they want a dash.
int32_t bat(const BattingStats* b, int32_t field, uint32_t split) {
    return b ? STATS_GetBattingField(b, field, split) : 0;
}
int32_t pit(const PitchingStats* p, int32_t field, uint32_t split) {
    return p ? STATS_GetPitchingField(p, field, split) : 0;
}
int32_t rec(const PlayerRecord* r, int32_t field) { return r ? PLAYER_GetRecordField(r, field) : 0; }

// Rounds down: 27 of 88 is 27000 / 88 = 306. The product is taken in 64 bits so that it cannot
// overflow, and an empty whole gives 0.
int32_t per_thousand(int32_t part, int32_t whole) {
    return whole == 0 ? 0 : static_cast<int32_t>(int64_t{part} * 1000 / whole);
}

// Above 999 thousandths the rate prints in hundredths, so 1000 is "1.00".
void rate(Cell& c, int32_t r) {
    if (r > 999)
        FE_FormatHundredths(c.out, r / 10);
    else
        FE_FormatThousandths(c.out, r);
    // Stays in thousandths whichever text was chosen: 1250 is printed from 125 hundredths but
    // sorts as 1250.
    c.raw = r;
}

// ".000" for nothing, "1.00" for all, else three decimals.
void share(Cell& c, int32_t r) {
    // Meant for a part of a whole, 0 to 1000: 45 prints ".045".
    if (r == 1000)
        std::snprintf(c.out, kSize, "1.00");
    else
        c.print(".%03d", r);
    c.raw = r;
}

void tenths(Cell& c, int32_t r) {
    FE_FormatTenths(c.out, r);
    c.raw = r;
}

// The digit after the point counts outs, not tenths: 20 outs print "6.2" and 18 print "6". The raw
// value stays in outs, which keeps the sorting exact.
void innings(Cell& c, int32_t outs) {
    if (outs % 3 == 0)
        c.print("%d", outs / 3);
    else
        std::snprintf(c.out, kSize, "%d.%01d", outs / 3, outs % 3);
    c.raw = outs;
}

// A 16.16 ratio of earned runs a nine innings; an average of exactly 0 sorts as 1.
void era(Cell& c, int32_t earnedRuns, int32_t outs) {
    // A pitcher without outs gets a dash and raw 0, which is why a true 0.00 has to sort as 1.
    if (outs == 0) return c.dash(0);
    char text[16];
    // Nine innings are 27 outs: 10 earned runs in 90 outs give 270 / 90 = 3.00.
    const int32_t q = STATS_FormatRatio(earnedRuns * 27, outs, text);
    c.text(text, q == 0 ? 1 : q);
}

// An id outside the text table gives an empty text, while raw still carries the code.
void front_end_text(Cell& c, int32_t base, int32_t code) {
    const int32_t id = base + code;
    c.text(id >= 0 && id < LANG_FRONTEND_TEXTS ? LANG_FrontEndTexts[id] : "", code);
}

// Fields 2 to 5 are singles, doubles, triples and home runs, as the weights in total_bases show.
// Home runs count here without the limit that batting_average sets.
int32_t hits(const BattingStats* b, uint32_t s) {
    return bat(b, 2, s) + bat(b, 3, s) + bat(b, 4, s) + bat(b, 5, s);
}
int32_t total_bases(const BattingStats* b, uint32_t s) {
    return bat(b, 2, s) + 2 * bat(b, 3, s) + 3 * bat(b, 4, s) + 4 * bat(b, 5, s);
}

// Home runs above 492 are left out of the hits altogether, the same limit the team average
// applies.
int32_t batting_average(const BattingStats* b, uint32_t s) {
    const int32_t homeRuns = bat(b, 5, s);
    const int32_t h = bat(b, 2, s) + bat(b, 3, s) + bat(b, 4, s) + (homeRuns <= 492 ? homeRuns : 0);
    return per_thousand(h, bat(b, 1, s));
}

// Can go past 1000, since a home run in a single at-bat gives 4000, so share() is used for 0 only.
void slugging(Cell& c, const BattingStats* b, uint32_t s) {
    const int32_t r = per_thousand(total_bases(b, s), bat(b, 1, s));
    if (r == 0) return share(c, 0);
    FE_FormatThousandths(c.out, r);
    c.raw = r;
}

// Batting numbers the whole period 0 and pitching numbers it 9.
bool whole_period(uint32_t s) { return s == kWhole || s == kPitchingWhole; }

// The batting-against split a pitching split reads; false where there is none.
bool against_split(uint32_t s, uint32_t* out) {
    // Splits 9, 16 and 17 are answered directly. The rest go through the table, which carries the
    // except bit over: 12 becomes 20, and 12 with the bit becomes 20 with the bit. Split 16 is in
    // the table for its except form; 9 and 17 have none and return false, leaving *out untouched.
    const bool except = (s & kExcept) != 0;
    const uint32_t base = s & ~kExcept;
    constexpr uint32_t kFrom[] = {11, 12, 13, 14, 16};
    constexpr uint32_t kTo[] = {18, 20, 21, 23, 16};
    if (!except && (base == 9 || base == 16 || base == 17)) {
        *out = base == 9 ? kAgainstWhole : base;
        return true;
    }
    for (int i = 0; i < 5; ++i)
        if (base == kFrom[i]) {
            *out = except ? (kTo[i] | kExcept) : kTo[i];
            return true;
        }
    return false;
}

// The splits the pitching columns read the whole period from instead of the mound's view.
bool seen_from_mound(uint32_t s) { return s == 16 || s == 17 || s == (16 | kExcept); }

// Returns false for a column it does not know, so the caller can try the next handler. Columns 19,
// 20, 21, 28, 29, 38 and 59 read fixed splits and ignore s.
bool batting_column(Cell& c, int32_t column, const BattingStats* b, uint32_t s) {
    const uint32_t minus1 = 1 | kExcept;
    switch (column) {
    case 0: rate(c, batting_average(b, s)); break;
    case 1: c.integer(bat(b, 0, s)); break;
    case 2: c.integer(bat(b, 1, s)); break;
    case 3: c.integer(bat(b, 5, s)); break;
    case 4: c.integer(bat(b, 10, s)); break;
    case 5: c.integer(bat(b, 2, s)); break;
    case 6: c.integer(bat(b, 3, s)); break;
    case 7: c.integer(bat(b, 4, s)); break;
    case 8: c.integer(bat(b, 11, s)); break;
    case 9: c.integer(hits(b, s)); break;
    case 10: c.integer(bat(b, 12, s)); break;
    case 11: c.integer(bat(b, 13, s)); break;
    // Successes among attempts: 30 against 10 give 750 thousandths, printed as tenths of a
    // percent, 75.0.
    case 12: tenths(c, per_thousand(bat(b, 12, s), bat(b, 12, s) + bat(b, 13, s))); break;
    case 13:
        if (bat(b, 16, s) == 0) return share(c, 0), true;
        share(c, per_thousand(bat(b, 17, s) + bat(b, 6, s) + bat(b, 8, s), bat(b, 16, s)));
        break;
    case 14:
    case 70: slugging(c, b, s); break;
    case 15: c.integer(total_bases(b, s)); break;
    case 16: c.integer(bat(b, 6, s)); break;
    case 17:
    case 27: c.integer(bat(b, 8, s)); break;
    case 18: c.integer(bat(b, 14, s)); break;
    // Takes the split of column 20 out of the whole period, so the two columns share the at-bats
    // between them: 50 hits in 180 less 20 in 60 leave 30 in 120, which is .250 beside .333.
    case 19:
        rate(c, per_thousand(hits(b, kWhole) - bat(b, 17, minus1), bat(b, 1, kWhole) - bat(b, 1, minus1)));
        break;
    case 20: rate(c, per_thousand(bat(b, 17, minus1), bat(b, 1, minus1))); break;
    case 21: rate(c, per_thousand(bat(b, 17, 2), bat(b, 1, 2))); break;
    // Given for the whole period only, like columns 57 and 58; a split shows a dash.
    case 22: whole_period(s) ? c.integer(bat(b, 21, s)) : c.dash(); break;
    case 23: c.integer(bat(b, 23, s)); break;
    case 25: c.integer(bat(b, 7, s)); break;
    case 26: c.integer(bat(b, 9, s)); break;
    case 28: c.integer(bat(b, 1, 2)); break;
    case 29: c.integer(bat(b, 17, 2)); break;
    case 38: c.integer(bat(b, 14, kAgainstWhole)); break;
    case 57: whole_period(s) ? c.integer(bat(b, 20, s)) : c.dash(); break;
    case 58: whole_period(s) ? c.integer(bat(b, 22, s)) : c.dash(); break;
    case 59: {
        // Fields 21 and 22 count as made and field 20 as missed: 95 of 100 chances print ".950".
        // Without a chance there is a dash with raw 0.
        const int32_t made = bat(b, 21, kWhole) + bat(b, 22, kWhole);
        const int32_t chances = made + bat(b, 20, kWhole);
        if (chances == 0) return c.dash(0), true;
        share(c, per_thousand(made, chances));
        break;
    }
    case 69: c.integer(bat(b, 19, s)); break;
    default: return false;
    }
    return true;
}

// Columns of the whole pitching period only.
bool pitcher_only(Cell& c, int32_t column, const PitchingStats* p) {
    // Fields from 41 up are read in pitching split 9, the lower ones in batting-against split 15;
    // both stand for the whole period.
    const uint32_t w = kPitchingWhole;
    const int32_t outs = pit(p, 48, w);
    switch (column) {
    case 30: c.integer(pit(p, 41, w)); break;
    case 31: c.integer(pit(p, 42, w)); break;
    case 32: tenths(c, per_thousand(pit(p, 41, w), pit(p, 41, w) + pit(p, 42, w))); break;
    case 33: era(c, pit(p, 49, w), outs); break;
    case 34: c.integer(pit(p, 0, kAgainstWhole)); break;
    case 35: innings(c, outs); break;
    case 36: c.integer(pit(p, 43, w)); break;
    case 37: c.integer(pit(p, 44, w)); break;
    // A figure per nine innings, rounded down: 20 in 70 outs is 540 / 70 = 7. Without outs it is
    // "0", avoiding a division by zero.
    case 44: outs ? c.integer(pit(p, 17, kAgainstWhole) * 27 / outs) : c.text("0", 0); break;
    case 46: outs ? c.integer(pit(p, 14, kAgainstWhole) * 27 / outs) : c.text("0", 0); break;
    case 48: c.integer(pit(p, 46, w)); break;
    case 49: c.integer(pit(p, 47, w)); break;
    case 50: c.integer(pit(p, 45, w)); break;
    case 71:
        if (outs == 0) return c.dash(0), true;
        c.integer(pit(p, 49, w));
        // The text stays "0", but raw becomes 1 so that a pitcher who allowed no earned run sorts
        // apart from one without outs.
        if (c.raw == 0) c.raw = 1;
        break;
    default: return false;
    }
    return true;
}

// Must name the same columns as the switch in pitcher_only; one missing here would not reach it.
bool is_pitcher_only(int32_t column) {
    return (column >= 30 && column <= 37) || column == 44 || column == 46 || (column >= 48 && column <= 50) ||
           column == 71;
}

// Columns of the batting-against figures in the split a pitching split maps to.
bool against_column(Cell& c, int32_t column, const PitchingStats* p, uint32_t s) {
    uint32_t m = 0;
    const bool mapped = against_split(s, &m);
    // For splits 16 and 17 the count in column 47 comes from the whole period, as do the outs in
    // column 45. When no split is mapped, m is still 0, but the dash on the next line returns
    // before it is used.
    const uint32_t games = seen_from_mound(s) ? kAgainstWhole : m;
    if (!mapped) return c.dash(), true;
    switch (column) {
    case 39:
    case 53: c.integer(pit(p, 8, m)); break;
    case 40: c.integer(pit(p, 6, m)); break;
    case 42:
    case 52: c.integer(pit(p, 5, m)); break;
    case 43:
        if (pit(p, 1, m) == 0) return c.dash(), true;
        rate(c, per_thousand(pit(p, 17, m), pit(p, 1, m)));
        break;
    case 45: {
        // Outs belong to the pitching side, so they are read in s and not in the mapped split m.
        const int32_t outs = pit(p, 48, seen_from_mound(s) ? kPitchingWhole : s);
        outs ? c.integer(pit(p, 6, m) * 27 / outs) : c.text("0", 0);
        break;
    }
    case 47: c.integer(pit(p, 0, games)); break;
    case 51: c.integer(pit(p, 1, m)); break;
    case 54: c.integer(pit(p, 7, m)); break;
    case 73: c.integer(pit(p, 14, m)); break;
    default: return false;
    }
    return true;
}

bool is_against(int32_t column) {
    return column == 39 || column == 40 || column == 42 || column == 43 || column == 45 || column == 47 ||
           (column >= 51 && column <= 54) || column == 73;
}

bool pitching_column(Cell& c, int32_t column, const PitchingStats* p, uint32_t s) {
    // Without a pitching record these columns show a dash instead of the zeros pit() would give;
    // column 41 keeps its "0". Column 38 is left out because batting_column answers it.
    const bool needsRecord = (column >= 30 && column <= 56 && column != 38) || (column >= 71 && column <= 73);
    if (needsRecord && p == nullptr) {
        column == 41 ? c.text("0", 0) : c.dash();
        return true;
    }
    if (is_pitcher_only(column)) {
        // Only split 9 passes. Split 0 is the whole period in batting but gets a dash here.
        if (s != kPitchingWhole) return c.dash(), true;
        return pitcher_only(c, column, p);
    }
    if (is_against(column)) return against_column(c, column, p, s);
    switch (column) {
    case 41: c.integer(pit(p, 53, s)); break;
    case 56: c.integer(pit(p, 17, kAgainstWhole)); break;
    case 72: c.integer(pit(p, 50, s)); break;
    default: return false;
    }
    return true;
}

bool record_column(Cell& c, int32_t column, const PlayerRecord* r) {
    switch (column) {
    case 60: c.text("0", 0); break;
    case 61: front_end_text(c, kPositionTexts, rec(r, 10)); break;
    case 62: c.integer(rec(r, 3)); break;
    case 63: {
        // 74 inches print as 6'2", while raw stays in inches.
        const int32_t inches = rec(r, 4);
        std::snprintf(c.out, kSize, "%d'%d\"", inches / 12, inches % 12);
        c.raw = inches;
        break;
    }
    case 64: c.integer((rec(r, 0) < 3 ? 100 : 99) - rec(r, 2)); break;
    // A field 0 below 3 adds one: with 70 in field 2 the result is 30, otherwise 29.
    case 65: c.integer(rec(r, 30)); break;
    case 66: front_end_text(c, kBatsTexts, rec(r, 8)); break;
    case 67: front_end_text(c, kThrowsTexts, rec(r, 14)); break;
    case 68: c.integer(rec(r, 7)); break;
    default: return false;
    }
    return true;
}

// The columns the split figures of a record without them cannot give.
bool split_figure(int32_t column) {
    return column == 0 || (column >= 2 && column <= 23) || (column >= 25 && column <= 29);
}

// Such a record is recognised by 511 in its whole-period singles. Split 0 itself is still served.
bool has_no_splits(const BattingStats* b, uint32_t s) {
    return b != nullptr && s != 0 && bat(b, 2, kWhole) == kNoSplits;
}

// ---- strongest pitches -----------------------------------------------------------------

constexpr const char* kPitchCodes[8] = {"FS", "CV", "CH", "SL", "SK", "SP", "SC", "KN"};
constexpr const char* kPitchNames[8] = {"Fastball", "Curveball",   "Change-Up", "Slider",
                                        "Sinker",   "Splitfinger", "Screwball", "Knuckleball"};
constexpr int32_t kFirstPitchField = 59;

// The display index of the n-th strongest pitch and its strength (0: none).
int32_t nth_pitch(const PitcherRecord* pitcher, int32_t n, int32_t* strength) {
    // Picks the strongest pitch n times, marking each one taken. With strengths 80, 0, 60 and
    // zeros after that, n = 1 gives index 0, n = 2 gives index 2, and n = 3 gives strength 0.
    // Equal strengths go to the lower index. A null pitcher counts as eight zeros.
    int32_t values[8];
    for (int32_t d = 0; d < 8; ++d)
        values[d] =
            pitcher ? PLAYER_GetPitchValueA(pitcher, PLAYER_FieldToPitchKind(kFirstPitchField + d)) : 0;
    int32_t best = 0;
    *strength = 0;
    for (int32_t taken = 0; taken < n; ++taken) {
        best = 0;
        for (int32_t d = 1; d < 8; ++d)
            if (values[d] > values[best]) best = d;
        *strength = values[best];
        // A zero is left unmarked, so that asking beyond the last real pitch keeps finding 0 and
        // not the marker -1.
        if (*strength != 0) values[best] = -1;
    }
    return best;
}

// ---- ratings page ------------------------------------------------------------------------

constexpr int32_t kRecordOfRating[] = {18, 19, 20, 21, 50, 49, 25, 48, 26, 24, 22, 23};  // columns 5..16

// Columns 22 to 24 lie in the range but read no pitching data.
bool rating_needs_pitching(int32_t column) {
    return column >= 21 && column <= 36 && column != 22 && column != 23 && column != 24;
}

void rating_column(Cell& c, int32_t column, const BattingStats* b, const PitchingStats* p,
                   const PlayerRecord* r, const PitcherRecord* pr) {
    // Both records are required even where a column reads one of them, so the pitch columns also
    // show a dash when p alone is missing.
    if (rating_needs_pitching(column) && (p == nullptr || pr == nullptr)) return c.dash(0);
    if (column >= 17 && column <= 19 && p == nullptr) return c.dash();
    switch (column) {
    case 0: return front_end_text(c, kPositionTexts, rec(r, 10));
    case 1: return c.integer(bat(b, 1, kWhole));
    case 2: return rate(c, batting_average(b, kWhole));
    case 3: return c.integer(bat(b, 5, kWhole));
    case 4: return c.integer(bat(b, 10, kWhole));
    case 10:
        // Column 24 shows the same field for a pitcher too.
        if (rec(r, 10) == kPitcher) return c.dash(0);
        return c.integer(rec(r, 49));
    case 17: return c.integer(pit(p, 41, kPitchingWhole));
    case 18: return c.integer(pit(p, 42, kPitchingWhole));
    case 19: return c.integer(pit(p, 43, kPitchingWhole));
    case 20:
        if (p == nullptr) return c.dash(0);
        return era(c, pit(p, 49, kPitchingWhole), pit(p, 48, kPitchingWhole));
    case 21: return c.integer(PLAYER_GetPitcherField(pr, 58));
    case 22: return c.text("0", 0);
    case 23: return c.integer(rec(r, 22));
    case 24: return c.integer(rec(r, 49));
    default: break;
    }
    if (column >= 5 && column <= 16) return c.integer(rec(r, kRecordOfRating[column - 5]));
    // 25 to 28 name the four strongest pitches, 29 to 32 give their code and strength, and 33 to
    // 36 a separate value. Column 30 asks for pitch 30 - 28 = 2.
    if (column <= 28) {
        c.raw = STATFMT_NthPitch(c.out, pr, column - 24, 1);
    } else if (column <= 32) {
        c.raw = STATFMT_NthPitch(c.out, pr, column - 28, 0);
    } else {
        c.raw = STATFMT_NthPitchValue(c.out, pr, column - 32);
    }
}

bool is_legend(int32_t team, int32_t slot) { return PCARD_LegendIndex(team, slot) >= 0; }

}  // namespace

const char* STATFMT_Column(char* text, int32_t column, const BattingStats* batting,
                           const PitchingStats* pitching, const PlayerRecord* record, int32_t* raw,
                           uint32_t split) {
    Cell c{text ? text : columnText, 0};
    // The text stays empty, with raw 0, if no handler knows the column.
    c.out[0] = '\0';
    // Columns 24 and 55 have no case in the handlers, so they are refused like a number out of
    // range.
    if (column < 0 || column >= STATFMT_COLUMNS || column == 24 || column == 55) {
        c.bad();
    } else if (split_figure(column) && has_no_splits(batting, split)) {
        c.dash();
    } else if (!batting_column(c, column, batting, split) && !pitching_column(c, column, pitching, split)) {
        record_column(c, column, record);
    }
    if (raw) *raw = c.raw;
    return c.out;
}

const char* STATFMT_ColumnText(char* text, int32_t column, const BattingStats* batting,
                               const PitchingStats* pitching, int32_t* raw, const PlayerRecord* record,
                               uint32_t split, int32_t team, int32_t slot) {
    // Average, earned-run average and position are shown even for a legend; the other columns are
    // hidden behind a dash.
    const bool shown = column == STATFMT_AVERAGE || column == STATFMT_ERA || column == STATFMT_POSITION;
    if (shown || !is_legend(team, slot))
        return STATFMT_Column(text, column, batting, pitching, record, raw, split);
    char* out = text ? text : columnText;
    std::snprintf(out, kSize, "-");
    // Sorts read the raw value too: a hidden figure must not keep the last one's.
    if (raw) *raw = kRaw;
    return out;
}

const char* STATFMT_RatingColumn(char* text, int32_t column, const BattingStats* batting,
                                 const PitchingStats* pitching, const PlayerRecord* record,
                                 const PitcherRecord* pitcher, int32_t* raw, int32_t team, int32_t slot) {
    Cell c{text ? text : ratingText, 0};
    if (column < 0 || column >= STATFMT_RATING_COLUMNS) {
        if (raw) *raw = 0;
        return c.out;
    }
    // The same two averages, columns 2 and 20 in this numbering, stay visible for a legend.
    if (column != 2 && column != 20 && is_legend(team, slot)) {
        c.text(" - ", kRaw);
    } else {
        rating_column(c, column, batting, pitching, record, pitcher);
    }
    if (raw) *raw = c.raw;
    return c.out;
}

// Style 0 prints code and strength, such as "CV75", and other styles the pitch's name. The
// strength is returned either way, and text may be null when only that is wanted.
int32_t STATFMT_NthPitch(char* text, const PitcherRecord* pitcher, int32_t n, int32_t style) {
    int32_t strength = 0;
    const int32_t d = nth_pitch(pitcher, n, &strength);
    if (strength == 0) {
        if (text) std::snprintf(text, kSize, "-");
        return 0;
    }
    if (text) {
        if (style == 0)
            std::snprintf(text, kSize, "%s%d", kPitchCodes[d], strength);
        else
            std::snprintf(text, kSize, "%s", kPitchNames[d]);
    }
    return strength;
}

// The pitch is chosen by its strength, which is also returned for sorting, but the text shows the
// value from PLAYER_GetPitchValueC. A null pitcher has strength 0 and stops at the dash.
int32_t STATFMT_NthPitchValue(char* text, const PitcherRecord* pitcher, int32_t n) {
    int32_t strength = 0;
    const int32_t d = nth_pitch(pitcher, n, &strength);
    if (strength == 0) {
        if (text) std::snprintf(text, kSize, "-");
        return 0;
    }
    if (text)
        std::snprintf(text, kSize, "%d",
                      PLAYER_GetPitchValueC(pitcher, PLAYER_FieldToPitchKind(kFirstPitchField + d)));
    return strength;
}

// Ids 0 to 13 form league 0, and those from 14 form league 1.
int32_t SEASONSCR_TeamLeague(int32_t team) { return team >= 14 ? 1 : 0; }

int32_t SEASONSCR_TeamDivision(int32_t team) {
    if (team < 0 || team > 29) return 0;
    // The tests build on each other: with 0 to 3 and 14 to 18 gone, "up to 8" means 4 to 8. What
    // remains, 9 to 13 and 25 to 29, is division 2. That makes 4, 5 and 5 clubs in league 0 and 5,
    // 6 and 5 in league 1; the standings rows rely on no division exceeding 6.
    if (team <= 3 || (team >= 14 && team <= 18)) return 0;
    if (team <= 8 || (team >= 19 && team <= 24)) return 1;
    return 2;
}
