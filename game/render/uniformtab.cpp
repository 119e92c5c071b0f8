// The built-in layout of the part-texture table and the figure slot table.
#include <array>
#include <cstdio>
#include <cstring>

#include "game/render/uniform.h"

namespace {

using Layout = std::array<PartTextureLayout, UNIFORM_PARTTEXTURES>;

// Part names are padded with blanks to four characters, so "A" is stored as "A   ". The tile name
// is overwritten even by an empty one, so on the same entry this must run before tile. The corners
// are left alone.
void set(PartTextureLayout& e, uint32_t slot, const char* tile, const char* part) {
    e.fileSlot = slot;
    std::snprintf(e.tile, sizeof e.tile, "%.4s", tile);
    std::snprintf(e.part, sizeof e.part, "%-4.4s", part);
}

// Cell n of a grid of cells x cells over the tile.
void cell(PartTextureLayout& e, int n, int cells) {
    const float size = 1.0f / static_cast<float>(cells);
    // Cells count along the rows: cell 10 of an 8 x 8 grid is column 2, row 1, so u0 is 0.25 and
    // v0 is 0.125. With one cell the rectangle is the whole tile.
    const float u0 = static_cast<float>(n % cells) * size, v0 = static_cast<float>(n / cells) * size;
    // The corner order matters to resolvePart, which takes the width from c[2] - c[0] and the
    // height from c[7] - c[1].
    const float c[8] = {u0, v0, u0 + size, v0, u0 + size, v0 + size, u0, v0 + size};
    std::memcpy(e.corners, c, sizeof c);
}

// Lays the entries [first, last) out on one tile, each a cell of an 8 x 8 grid.
void tile(Layout& t, int first, int last, uint32_t slot, const char* name) {
    // Part names are kept. The grid has room for 64 entries; the longest range passed is 40, from
    // 386 to 425.
    for (int i = first; i < last; ++i) {
        t[i].fileSlot = slot;
        std::snprintf(t[i].tile, sizeof t[i].tile, "%.4s", name);
        cell(t[i], i - first, 8);
    }
}

// Fills 104 entries from base: 19 kit parts, 37 for letters, logo and digits, 36 mirrored ones, 10
// heads and 2 hat shapes. The sum must stay UNIFORM_PT_SETSIZE, or the home set would run into the
// away set or leave a gap. Moving a group also shifts the numbers that UNIFORM_SlotTable refers
// to.
void uniformSet(Layout& t, int base, uint32_t slot) {
    static const char* const kit[19] = {"hat",  "hat2", "hel",  "hel2", "glvb", "jers", "jerf",
                                        "slvl", "slvr", "sll2", "slr2", "leg",  "lega", "legb",
                                        "shoe", "helm", "jerc", "legc", "jerk"};
    for (int i = 0; i < 19; ++i) set(t[base + i], slot, "TIL0", kit[i]);
    tile(t, base, base + 19, slot, "TIL0");
    // Letters around the logo, so that the logo keeps its place in both sets.
    int at = base + 19;
    char name[16];
    for (char c = 'A'; c <= 'Z'; ++c) {
        // In the home set A to Q take 19 to 35, the logo 36, R to Z 37 to 45 and the digits 46 to
        // 55. The slot table counts on 19 and 46.
        if (at == base + UNIFORM_PT_HOMELOGO) set(t[at++], slot, "TIL1", "LOGO");
        std::snprintf(name, sizeof name, "%c", c);
        set(t[at++], slot, "TIL1", name);
    }
    for (char c = '0'; c <= '9'; ++c) {
        std::snprintf(name, sizeof name, "%c", c);
        set(t[at++], slot, "TIL1", name);
    }
    tile(t, base + 19, at, slot, "TIL1");
    // There is no mirrored logo, so in the home set the mirrored letters start at 56 and the
    // mirrored digits at 82.
    const int mirrored = at;
    for (char c = 'A'; c <= 'Z'; ++c) {
        std::snprintf(name, sizeof name, "f%c%c%c", c, c, c);
        set(t[at++], slot, "TIL2", name);
    }
    for (char c = '0'; c <= '9'; ++c) {
        std::snprintf(name, sizeof name, "f%c%c%c", c, c, c);
        set(t[at++], slot, "TIL2", name);
    }
    tile(t, mirrored, at, slot, "TIL2");
    // Ten head quarters over three pages: a face is painted into each.
    for (int h = 0; h < 10; ++h) {
        char page[16];
        // Four heads to a page in a 2 x 2 grid: head 6 goes to TIL4, cell 2, the lower left
        // quarter. In the home set the heads are entries 92 to 101.
        std::snprintf(page, sizeof page, "TIL%d", 3 + h / 4);
        set(t[at], slot, page, "HEAD");
        cell(t[at++], h % 4, 2);
    }
    set(t[at], slot, "", "!hat");
    // With no tile name the shape is found by "!hat" itself, and the rectangle covers the whole of
    // it.
    cell(t[at++], 0, 1);
    set(t[at], slot, "", "!hel");
    cell(t[at++], 0, 1);
}

void inGame(Layout& t) {
    constexpr uint32_t slot = UNIFORM_FILE_INGAME;
    char name[16];
    // Gives the whole range names such as "g258" first; the named parts below write over theirs
    // and the rest keep them.
    for (int i = UNIFORM_PT_INGAME; i < UNIFORM_PT_SEO; ++i) {
        std::snprintf(name, sizeof name, "g%03d", i);
        set(t[i], slot, "", name);
    }
    static const char* const kinds[10] = {"blk", "lng", "sht", "lmu", "cgo",
                                          "goa", "mou", "brd", "pnt", "sde"};
    static const char colours[5] = {'D', 'H', 'F', 'E', 'G'};
    for (int k = 0; k < 10; ++k)
        for (int c = 0; c < 5; ++c) {
            // Five colours to a kind: k = 2 and c = 3 give entry 208 + 13 = 221, named "Esht".
            // With no tile name, fillEntries finds a shape for it but makes no texture.
            PartTextureLayout& e = t[UNIFORM_PT_HEADPARTS + 5 * k + c];
            std::snprintf(name, sizeof name, "%c%s", colours[c], kinds[k]);
            set(e, slot, "", name);
            cell(e, 0, 1);
        }
    set(t[UNIFORM_PT_PARTICLE], slot, "", "smok");
    set(t[UNIFORM_PT_STAR0], slot, "", "str0");
    set(t[UNIFORM_PT_STAR1], slot, "", "str1");
    // Must follow the set calls for the particle and the stars, which would empty the tile name
    // again. The particle, entry 271, lands in cell 13: column 5, row 1.
    tile(t, 258, 290, slot, "TIL0");
    for (int i = 0; i < 8; ++i) {
        std::snprintf(name, sizeof name, "mrk%d", i);
        set(t[UNIFORM_PT_MARKERS + i], slot, "", name);
        std::snprintf(name, sizeof name, "hlp%d", i);
        set(t[UNIFORM_PT_HELP + i], slot, "", name);
        std::snprintf(name, sizeof name, "cht%d", i);
        set(t[UNIFORM_PT_CHART + i], slot, "", name);
    }
    set(t[UNIFORM_PT_MOUSE], slot, "", "mous");
    tile(t, 290, 324, slot, "TIL1");
    for (int i = 0; i < 10; ++i) {
        std::snprintf(name, sizeof name, "fl%02d", i + 1);
        set(t[UNIFORM_PT_FLAG + i], slot, "", name);
    }
    set(t[UNIFORM_PT_BALL], slot, "", "ball");
    tile(t, UNIFORM_PT_FLAG, UNIFORM_PT_BALL + 1, slot, "TIL4");
    static const char* const shared[32] = {"mout", "teth", "sole", "ahnd", "bhnd", "chnd", "dhnd", "ehnd",
                                           "fhnd", "aarm", "barm", "carm", "darm", "earm", "farm", "cgl1",
                                           "cgl2", "Hms1", "Hms2", "bgl1", "bgl2", "Usho", "Ujer", "Ujrk",
                                           "Usll", "Uslr", "Uleg", "Uhat", "Usjr", "Usjk", "Uslg", "Hump"};
    // The slot table refers to these by number: 344 is "aarm", 353 "Hms2", 365 "Uslg". Another
    // order here would cut figures from the wrong cells.
    for (int i = 0; i < 32; ++i) set(t[UNIFORM_PT_SHARED + i], slot, "", shared[i]);
    tile(t, UNIFORM_PT_SHARED, UNIFORM_PT_SHARED + 32, slot, "TIL2");
    set(t[UNIFORM_PT_BAT1], slot, "", "batb");
    set(t[UNIFORM_PT_BAT2], slot, "", "batc");
    set(t[UNIFORM_PT_BAT0], slot, "", "bata");
    // Entries 367 to 382 keep their numbered names; the bats fall on cells 16 to 18, at the start
    // of the third row.
    tile(t, 367, 386, slot, "TIL3");
    // The variants of one device stay together: i = 7 gives "jp2" at entry 407.
    for (int i = 0; i < 3 * UNIFORM_PT_PADICON_VARIANTS; ++i) {
        std::snprintf(name, sizeof name, "%c%c%d", "kjm"[i / UNIFORM_PT_PADICON_VARIANTS], 'p',
                      i % UNIFORM_PT_PADICON_VARIANTS);
        set(t[UNIFORM_PT_PADICONS + i], slot, "", name);
    }
    tile(t, 386, UNIFORM_PT_SEO, slot, "TIL5");
    // The bases and the chalk of the field markings: two spare entries, each given a whole
    // page, for the markings lay their own texture coordinates over the picture.
    set(t[UNIFORM_PT_BASE], slot, "TIL6", "base");
    // Replaces the small cell that the tile call over the whole range gave this entry.
    cell(t[UNIFORM_PT_BASE], 0, 1);
    set(t[UNIFORM_PT_CHALK], slot, "TIL7", "chlk");
    cell(t[UNIFORM_PT_CHALK], 0, 1);
}

void glyphsAndShadows(Layout& t) {
    set(t[UNIFORM_PT_SEO], UNIFORM_FILE_SEO, "", "TIL0");
    set(t[UNIFORM_PT_SEO + 1], UNIFORM_FILE_SEO, "", "TIL1");
    cell(t[UNIFORM_PT_SEO], 0, 1);
    cell(t[UNIFORM_PT_SEO + 1], 0, 1);
    char name[16];
    for (int g = 0; g < UNIFORM_PT_SHADOWS - UNIFORM_PT_SEOGLYPHS; ++g) {
        std::snprintf(name, sizeof name, "q%03d", g);
        set(t[UNIFORM_PT_SEOGLYPHS + g], UNIFORM_FILE_SEO, "", name);
        // Two runs of 19 glyphs use the same cells: glyph 20 gets cell 1, just like glyph 1. The
        // entry has no tile name, so it does not tell which page is meant.
        cell(t[UNIFORM_PT_SEOGLYPHS + g], g % 19, 8);
    }
    static const char* const poses[5] = {"PIT2", "FLD2", "ING2", "BAT2", "RUN2"};
    for (int i = 0; i < 5; ++i) {
        set(t[UNIFORM_PT_SHADOWS + i], UNIFORM_FILE_SHADOWS, "", poses[i]);
        cell(t[UNIFORM_PT_SHADOWS + i], 0, 1);
    }
}

// The calls fill 0 to 103, 104 to 207, 208 to 425 and 426 to 470, without gap or overlap. Both
// uniform sets come from one function, which keeps an away entry exactly 104 after its home entry.
Layout build() {
    Layout t{};
    uniformSet(t, UNIFORM_PT_HOME, UNIFORM_FILE_HOME);
    uniformSet(t, UNIFORM_PT_AWAY, UNIFORM_FILE_AWAY);
    inGame(t);
    glyphsAndShadows(t);
    return t;
}

}  // namespace

const PartTextureLayout* UNIFORM_Layout() {
    // Built on the first call and kept until the program ends, so the name pointers that
    // fillEntries stores in the part-texture table stay valid.
    static const Layout table = build();
    return table.data();
}

// Compares four bytes, so the caller must pad a short name: "hat " with a blank. The lowest index
// wins: of the ten "HEAD" entries in the home set it returns 92. A range reaching outside the
// table is cut to it.
int32_t UNIFORM_FindPart(const char* part, int32_t first, int32_t last) {
    const PartTextureLayout* t = UNIFORM_Layout();
    if (first < 0) first = 0;
    if (last > UNIFORM_PARTTEXTURES) last = UNIFORM_PARTTEXTURES;
    for (int32_t i = first; i < last; ++i)
        if (std::memcmp(t[i].part, part, 4) == 0) return i;
    return -1;
}

// Coordinate set 0 is cut for the plain part, set 1 for the mirrored one; both uniform sets
// share the rectangles of the home set.
const int16_t UNIFORM_SlotTable[UNIFORM_FIGURESLOTS][4] = {
    {-1, -1, -1, -1},  {-1, -1, -1, -1}, {-1, -1, -1, -1}, {353, -1, -1, -1},  // 3 "Hms2"
    {5, 6, -1, -1},                                                            // 4 jersey
    {18, -1, -1, -1},                                                          // 5 "jerk"
    {92, -1, -1, -1},                                                          // 6 head
    {0, 1, -1, -1},                                                            // 7 hat
    {4, -1, -1, -1},                                                           // 8 glove
    {344, -1, -1, -1},                                                         // 9 arm
    {10, 7, -1, -1},                                                           // 10 sleeve
    {7, 10, -1, -1},                                                           // 11 sleeve
    {19, 56, -1, -1},  {19, 56, -1, -1}, {19, 56, -1, -1}, {19, 56, -1, -1},   // 12..19 letters
    {19, 56, -1, -1},  {19, 56, -1, -1}, {19, 56, -1, -1}, {19, 56, -1, -1},
    {354, -1, -1, -1},                                                        // 20 batting glove
    {337, -1, -1, -1},                                                        // 21 sole
    {14, -1, -1, -1},                                                         // 22 shoe
    {11, 365, -1, -1},                                                        // 23 leg
    {12, -1, -1, -1},                                                         // 24 leg bits
    {46, 82, -1, -1},  {46, 82, -1, -1}, {46, 82, -1, -1},                    // 25..27 digits
    {19, 56, -1, -1},  {19, 56, -1, -1}, {19, 56, -1, -1}, {19, 56, -1, -1},  // 28..34 letters
    {19, 56, -1, -1},  {19, 56, -1, -1}, {19, 56, -1, -1}, {0, 1, -1, -1},    // 35 hat
    {15, -1, -1, -1},                                                         // 36 "helm"
    {11, 365, -1, -1},                                                        // 37 leg
    {344, -1, -1, -1},                                                        // 38 arm
};

// A number outside 0 to 16 gives the marker 36 back, which teamOf then passes on as the team
// number.
int32_t UNIFORM_ContestTeam(int32_t n) {
    static constexpr int32_t teams[UNIFORM_CONTESTTEAMS] = {8,  40, 18, 24, 9,  29, 25, 19, 40,
                                                            18, 11, 25, 38, 20, 11, 39, 38};
    return n >= 0 && n < UNIFORM_CONTESTTEAMS ? teams[n] : UNIFORM_CONTEST_OWNTEAM;
}

// A yes does not promise a file: loadUniforms still falls back on the plain uniform when the
// alternate cannot be loaded.
bool UNIFORM_HasAlternate(int32_t team, int32_t side) {
    static constexpr int32_t teams[] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  12, 13, 14,
                                        15, 16, 17, 19, 20, 21, 22, 23, 24, 26, 28};
    // Team 20 is in the list for its home uniform alone.
    if (side != 0 && team == 20) return false;
    for (int32_t t : teams)
        if (t == team) return true;
    return false;
}
