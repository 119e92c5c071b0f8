// The front-end model's built-in part textures and part choices, the slot tables, the part
// sets of the display modes, the appearance setters and the jersey letters and digits.
#include <cctype>
#include <cstring>

#include "game/render/animlocal.h"
#include "game/render/femodel.h"
#include "game/render/femodeldraw.h"
#include "game/render/modelmesh.h"

namespace {

// Tiles are 256 pixels square; each part's rectangle in pixels.
struct Place {
    // Names are four characters and a terminator, padded with blanks where shorter; built copies
    // five bytes and findPart compares four, so the padding matters.
    const char* tile;
    const char* part;
    int x, y, w, h;
};

// A row's index here is also its index in FEMODEL_PartTextures, and the numbers in
// FEMODEL_SlotExtent are these same indices. Moving or inserting a row therefore means renumbering
// that table.
constexpr Place places[FEMODEL_PARTTEXTURES] = {
    {"TIL0", "Hwht", 0, 0, 128, 128},   {"TIL0", "glvb", 128, 0, 64, 64},
    {"TIL0", "ahnd", 192, 0, 32, 32},   {"TIL0", "bhnd", 224, 0, 32, 32},
    {"TIL0", "chnd", 192, 32, 32, 32},  {"TIL0", "dhnd", 224, 32, 32, 32},
    {"TIL0", "ehnd", 192, 64, 32, 32},  {"TIL0", "fhnd", 224, 64, 32, 32},
    {"TIL0", "lega", 0, 128, 64, 64},   {"TIL0", "legb", 64, 128, 64, 64},
    {"TIL0", "leg ", 128, 128, 64, 64}, {"TIL0", "0   ", 192, 128, 16, 32},
    {"TIL0", "1   ", 208, 128, 16, 32}, {"TIL0", "2   ", 224, 128, 16, 32},
    {"TIL1", "legc", 0, 0, 64, 64},     {"TIL1", "jerc", 64, 0, 64, 64},
    {"TIL1", "jerf", 128, 0, 64, 64},   {"TIL1", "jerk", 192, 0, 64, 64},
    {"TIL1", "jers", 0, 64, 64, 64},    {"TIL1", "aarm", 64, 64, 32, 32},
    {"TIL1", "barm", 96, 64, 32, 32},   {"TIL1", "carm", 128, 64, 32, 32},
    {"TIL1", "darm", 160, 64, 32, 32},  {"TIL1", "earm", 64, 96, 32, 32},
    {"TIL1", "farm", 96, 96, 32, 32},   {"TIL1", "mask", 192, 64, 64, 64},
    {"TIL1", "3   ", 0, 128, 16, 32},   {"TIL1", "4   ", 16, 128, 16, 32},
    {"TIL1", "5   ", 32, 128, 16, 32},  {"TIL1", "6   ", 48, 128, 16, 32},
    {"TIL1", "7   ", 64, 128, 16, 32},  {"TIL1", "slvl", 128, 128, 32, 32},
    {"TIL1", "slvr", 160, 128, 32, 32}, {"TIL1", "spac", 192, 128, 16, 16},
    {"TIL1", "A   ", 0, 192, 16, 16},   {"TIL1", "B   ", 16, 192, 16, 16},
    {"TIL1", "C   ", 32, 192, 16, 16},  {"TIL1", "D   ", 48, 192, 16, 16},
    {"TIL1", "E   ", 64, 192, 16, 16},  {"TIL1", "F   ", 80, 192, 16, 16},
    {"TIL1", "G   ", 96, 192, 16, 16},  {"TIL1", "H   ", 112, 192, 16, 16},
    {"TIL1", "I   ", 128, 192, 16, 16}, {"TIL1", "J   ", 144, 192, 16, 16},
    {"TIL2", "sole", 0, 0, 64, 32},     {"TIL2", "hat ", 64, 0, 64, 64},
    {"TIL2", "hat2", 128, 0, 64, 64},   {"TIL2", "hel ", 192, 0, 64, 64},
    {"TIL2", "hel2", 0, 64, 64, 64},    {"TIL2", "8   ", 64, 64, 16, 32},
    {"TIL2", "9   ", 80, 64, 16, 32},   {"TIL2", "helm", 96, 64, 64, 64},
    {"TIL2", "cgl1", 160, 64, 32, 32},  {"TIL2", "cgl2", 192, 64, 32, 32},
    {"TIL2", "shoe", 0, 128, 64, 32},   {"TIL2", "K   ", 0, 160, 16, 16},
    {"TIL2", "L   ", 16, 160, 16, 16},  {"TIL2", "M   ", 32, 160, 16, 16},
    {"TIL2", "N   ", 48, 160, 16, 16},  {"TIL2", "O   ", 64, 160, 16, 16},
    {"TIL2", "P   ", 80, 160, 16, 16},  {"TIL2", "Q   ", 96, 160, 16, 16},
    {"TIL2", "R   ", 112, 160, 16, 16}, {"TIL2", "S   ", 128, 160, 16, 16},
    {"TIL2", "T   ", 144, 160, 16, 16}, {"TIL2", "U   ", 160, 160, 16, 16},
    {"TIL2", "V   ", 176, 160, 16, 16}, {"TIL2", "W   ", 192, 160, 16, 16},
    {"TIL2", "X   ", 208, 160, 16, 16}, {"TIL2", "Y   ", 224, 160, 16, 16},
    {"TIL2", "Z   ", 240, 160, 16, 16}, {"TIL2", "bat0", 0, 192, 128, 16},
    {"TIL2", "bat1", 0, 208, 128, 16},  {"TIL2", "bat2", 0, 224, 128, 16},
};

// Part-texture names of the 73 choices, in choice order.
constexpr const char* choiceParts[FEMODEL_CHOICES] = {
    "Hwht", "hat ", "hat2", "hel ", "hel2", "helm", "mask", "leg ", "lega", "legb", "legc", "jers", "jerc",
    "jerk", "slvl", "slvr", "shoe", "sole", "aarm", "barm", "carm", "darm", "earm", "farm", "ahnd", "bhnd",
    "chnd", "dhnd", "ehnd", "fhnd", "bat0", "bat1", "bat2", "cgl1", "cgl2", "glvb", "spac", "A   ", "B   ",
    "C   ", "D   ", "E   ", "F   ", "G   ", "H   ", "I   ", "J   ", "K   ", "L   ", "M   ", "N   ", "O   ",
    "P   ", "Q   ", "R   ", "S   ", "T   ", "U   ", "V   ", "W   ", "X   ", "Y   ", "Z   ", "0   ", "1   ",
    "2   ", "3   ", "4   ", "5   ", "6   ", "7   ", "8   ", "9   ",
};

// Turns pixels into fractions of the 256-pixel tile. For "glvb" at x 128, width and height 64, the
// left edge becomes 0.5, the right 0.75, the top 0 and the bottom 0.25.
FePartTexture built(const Place& p) {
    FePartTexture t{};
    std::memcpy(t.tile, p.tile, 5);
    std::memcpy(t.part, p.part, 5);
    const float l = static_cast<float>(p.x) / 256.0f, r = static_cast<float>(p.x + p.w) / 256.0f;
    const float top = static_cast<float>(p.y) / 256.0f, b = static_cast<float>(p.y + p.h) / 256.0f;
    // Corners run top left, top right, bottom right, bottom left as x, y pairs. FEMODEL_ResolveUVs
    // takes the width from c[2] - c[0] and the height from c[7] - c[1], so the order is fixed.
    const float c[8] = {l, top, r, top, r, b, l, b};
    std::memcpy(t.corners, c, sizeof c);
    return t;
}

// Matches four bytes exactly, trailing blanks and letter case included, and gives the first row
// that fits.
int findPart(const char* part) {
    for (int i = 0; i < FEMODEL_PARTTEXTURES; ++i)
        if (std::memcmp(places[i].part, part, 4) == 0) return i;
    return -1;
}

// Measures the name as it will be printed. The arguments must match those in
// FEMODEL_SetJerseyText, or the body part chosen by odd or even length would disagree with the
// lettering.
int32_t nameLength(const FeModel* m) {
    char shortName[16];
    FEMODEL_ShortenName(shortName, m->jerseyName, 8, 1);
    return static_cast<int32_t>(std::strlen(shortName));
}

// A JR word starts at i: the two letters, then the end, a blank or a full stop.
bool jrAt(const char* name, size_t i, size_t len) {
    // Guards the read of the second letter. Below, the end test comes before the look at name[i +
    // 2] for the same reason.
    if (i + 2 > len) return false;
    const bool jr = (name[i] == 'J' || name[i] == 'j') && (name[i + 1] == 'R' || name[i + 1] == 'r');
    return jr && (i + 2 == len || name[i + 2] == ' ' || name[i + 2] == '.');
}

// Compares without regard to case by raising s alone, so the tail must be given in capitals.
bool endsWith(const char* s, size_t n, const char* tail) {
    const size_t t = std::strlen(tail);
    if (n < t) return false;
    for (size_t i = 0; i < t; ++i)
        if (std::toupper(static_cast<unsigned char>(s[n - t + i])) != tail[i]) return false;
    return true;
}

}  // namespace

// Per face kind: the header words holding the count and the list, the record size, the byte offset
// of the slot number and the corner count. A triangle has its slot at byte 6, after three 16-bit
// indices; a quad has it at 140, after four 32-byte corners that start at byte 12.
const FeFaceForm FEMODEL_FaceForms[2] = {{MESH_TRIANGLECOUNT, MESH_TRIANGLES, MODEL_TRIANGLEBYTES, 6, 3},
                                         {MESH_QUADCOUNT, MESH_QUADS, MODEL_QUADBYTES, 140, 4}};

// An empty tile name in entry 0 is what tells FEMODEL_ResolveUVs that the tables still have to be
// built.
FePartTexture FEMODEL_PartTextures[FEMODEL_PARTTEXTURES] = {};
FePartChoice FEMODEL_Choices[FEMODEL_CHOICES] = {};

// Index of the places row whose size scales a slot's coordinates: slot 0 has 71, "bat0"; the
// letter slots 5 to 12 have 34, "A   "; the digit slots 24 and 25 have 11, "0   ".
const int8_t FEMODEL_SlotExtent[FEMODEL_SLOTS] = {71, 54, 25, 0,  45, 34, 34, 34, 34, 34, 34, 34, 34, 52, 45,
                                                  51, 19, 19, 31, 2,  44, 54, 10, 9,  11, 11, 32, 17, 18, 54};
// The ones fall on the letter slots 5 to 12, the digit slots 24 and 25, and the jersey slots 27
// and 28.
const uint8_t FEMODEL_SlotMirrored[FEMODEL_SLOTS] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0,
                                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0};
// The letter slots 5 to 12 carry 30, far above the values from 2 to 7 on slots 14, 15, 16 and 18.
const int8_t FEMODEL_SlotBias[FEMODEL_SLOTS] = {0, 0, 0, 0, 0, 30, 30, 30, 30, 30, 30, 30, 30, 0, 2,
                                                7, 5, 0, 5, 0, 0,  0,  0,  0,  0,  0,  0,  0,  0, 0};

// The textures are built before the choices, because a choice copies its origin from the finished
// corners.
void FEMODEL_ResetPartTables() {
    for (int i = 0; i < FEMODEL_PARTTEXTURES; ++i) FEMODEL_PartTextures[i] = built(places[i]);
    for (int c = 0; c < FEMODEL_CHOICES; ++c) {
        // The row is used as an index straight away, so a name in choiceParts needs its row in
        // places first. All 73 names have one; "jerf" is the one row without a choice.
        const int e = findPart(choiceParts[c]);
        const Place& p = places[e];
        FEMODEL_Choices[c] = {e,
                              FEMODEL_PartTextures[e].corners[0],
                              FEMODEL_PartTextures[e].corners[1],
                              p.w,
                              p.h,
                              nullptr,
                              nullptr,
                              -1};
    }
}

// Rewrites the face coordinates inside the loaded model data, from a byte to a float. The byte is
// lost in the process, so a second pass over the same data would read part of a float as a
// coordinate.
int FEMODEL_ResolveUVs() {
    if (FEMODEL_PartTextures[0].tile[0] == 0) FEMODEL_ResetPartTables();
    for (int m = 0; m < FEMODEL_MODELS; ++m) {
        const ModelRecord* r = FEMODEL_Model(m);
        if (!r) return anim_refuse("FEMODEL_ResolveUVs - no model\n");
        // The mesh check at load bounded every list by the data.
        auto* data = const_cast<uint8_t*>(r->data);
        for (const FeFaceForm& f : FEMODEL_FaceForms)
            for (uint32_t i = 0; i < r->word[f.countWord]; ++i) {
                uint8_t* face = data + r->word[f.listWord] + f.size * i;
                const uint32_t slot = anim_le16(face + f.slotAt);
                // Protects the lookup in FEMODEL_SlotExtent. Faces handled before a refusal stay
                // converted.
                if (slot >= static_cast<uint32_t>(FEMODEL_SLOTS))
                    return anim_refuse("FEMODEL_ResolveUVs - model %d face %u on slot %u\n", m, i, slot);
                // Just the part's size is applied, not its origin, so the results are relative to
                // the part's top left corner. The origin is kept in FEMODEL_Choices.
                const float* c = FEMODEL_PartTextures[FEMODEL_SlotExtent[slot]].corners;
                const float extent[2] = {c[2] - c[0], c[7] - c[1]};
                for (int k = 0; k < f.corners; ++k)
                    for (int a = 0; a < 2; ++a) {
                        // Corner k starts at byte 12 + 32k with its u, and its v follows 16 bytes
                        // later: corner 1 has them at bytes 44 and 60.
                        uint8_t* s = face + 12 + 32 * k + 16 * a;
                        // The low byte counts 256ths of the part. On slot 0, whose part is 128 by
                        // 16 pixels, the extents are 0.5 and 0.0625, so a byte of 128 gives u 0.25
                        // or v 0.03125.
                        const float v = extent[a] * static_cast<float>(anim_le32(s) & 0xFF) / 256.0f;
                        std::memcpy(s, &v, 4);
                    }
            }
    }
    return 1;
}

// ---- Single slots -----------------------------------------------------------------------------

int FEMODEL_CapChoice() {
    const FeModel* m = FEMODEL_State();
    if (!m) return FECH_HAT;
    // Display mode 0 and poses 2 and 3 put on a helmet, anything else a hat; mirroring then picks
    // the second drawing of either.
    if (m->displayMode == 0 || m->pose == 2 || m->pose == 3) return m->mirrored ? FECH_HELMET2 : FECH_HELMET;
    return m->mirrored ? FECH_HAT2 : FECH_HAT;
}

int FEMODEL_JerseyChoice() {
    const FeModel* m = FEMODEL_State();
    if (!m) return FECH_JERSEYPLAIN;
    // The pose can call for the full jersey even in display mode 0, which otherwise gets the plain
    // one.
    const bool full =
        (m->displayMode >= 1 && m->displayMode <= 3) || m->pose == 2 || m->pose == 3 || m->pose == 6;
    return full ? FECH_JERSEY : FECH_JERSEYPLAIN;
}

int FEMODEL_BatChoice() {
    const FeModel* m = FEMODEL_State();
    // A bat number outside 0 to 2, or no model, falls back to the first bat. The three bat choices
    // must stay consecutive for the addition to work.
    return FECH_BATS + (m && m->bat >= 0 && m->bat <= 2 ? m->bat : 0);
}

int FEMODEL_GloveChoice() {
    const FeModel* m = FEMODEL_State();
    return m && m->glove == 1 ? FECH_GLOVE2 : FECH_GLOVE;
}

// ---- Part sets ------------------------------------------------------------------------------

void FEMODEL_BuildPartSet() {
    FeModel* m = FEMODEL_State();
    if (!m || m->displayMode < 0) return;
    const int mode = m->displayMode;
    // A -1 ends the first two lists early. The third fills all eight places and is ended by the
    // loop's bound instead.
    static constexpr int lists[3][8] = {
        {2, 15, 9, 14, 7, 13, 4, -1}, {5, 15, 9, 14, 7, 13, 4, -1}, {5, 15, 9, 14, 7, 13, 8, 6}};
    // Modes 1 and 2, and any above 3, share the middle list.
    const int* list = lists[mode == 0 ? 0 : (mode == 3 ? 2 : 1)];
    m->partCount = 0;
    for (int i = 0; i < 8 && list[i] >= 0; ++i) m->parts[m->partCount++] = list[i];
    // One part carries a single digit and the other two. A negative number takes the single-digit
    // part, in keeping with the 0 that FEMODEL_SetJerseyText writes for it.
    m->parts[m->partCount++] = m->uniformNumber < 10 ? 10 : 11;
    // Names of odd and even length are centred differently, hence two parts: "SMITH" has five
    // letters and gets part 12. An empty name counts as even.
    m->parts[m->partCount++] = nameLength(m) % 2 == 0 ? 3 : 12;
    if (mode == 3) m->parts[m->partCount++] = 0;

    int32_t* s = m->slots;
    // Gives every slot a valid choice first, since the modes fill different ones; slot 14, for
    // instance, stays like this in mode 0.
    for (int k = 0; k < FEMODEL_SLOTS; ++k) s[k] = FECH_HEAD;
    // Six arm and six hand textures sit in a row, so an unknown tone becomes 0 rather than
    // reaching the neighbouring choices.
    const int skin = m->skin >= 0 && m->skin <= 5 ? m->skin : 0;
    s[0] = FEMODEL_BatChoice();
    s[3] = FECH_HEAD;
    s[13] = FEMODEL_GloveChoice();
    s[16] = s[17] = FECH_ARMS + skin;
    s[18] = FECH_SLEEVELEFT;
    s[26] = FECH_SLEEVERIGHT;
    s[19] = FECH_HANDS + skin;
    s[20] = FECH_SOLE;
    s[21] = FECH_SHOE;
    s[22] = FECH_LEG;
    s[23] = FECH_LEGB;
    s[27] = FECH_JERK;
    s[28] = FEMODEL_JerseyChoice();
    // The mode's own choices come last because they replace some set above: the leg guard in mode
    // 0, and in mode 3 batting gloves over both the fielding glove and the bare hand.
    if (mode == 0) {
        s[2] = FECH_MASK;
        s[23] = FECH_LEGGUARD;
        s[4] = FEMODEL_CapChoice();
    } else if (mode == 3) {
        s[4] = s[14] = m->mirrored ? FECH_HELMET2 : FECH_HELMET;
        s[15] = FECH_HELM;
        s[13] = s[19] = FECH_BATTINGGLOVE;
    } else {
        s[4] = s[14] = FEMODEL_CapChoice();
    }
    // Has to follow the fill above, which has just reset the letter and digit slots.
    FEMODEL_SetJerseyText();
}

void FEMODEL_SetJerseyText() {
    FeModel* m = FEMODEL_State();
    if (!m) return;
    char text[16];
    FEMODEL_ShortenName(text, m->jerseyName, 8, 1);
    const int n = static_cast<int>(std::strlen(text));
    char pos[8];
    std::memset(pos, ' ', sizeof pos);
    // Shortening to 8 keeps n within pos. "SMITH" starts at (8 - 5) / 2 = 1 and so fills slots 6
    // to 10.
    std::memcpy(pos + (8 - n) / 2, text, static_cast<size_t>(n));
    if (m->mirrored) {
        // An odd name is centred in the first seven places, so reversing seven keeps it where it
        // was: "SMITH" stays on places 1 to 5. Reversing eight would shift it by one.
        const int span = n % 2 == 0 ? 8 : 7;
        for (int i = 0; i < span / 2; ++i) {
            const char t = pos[i];
            pos[i] = pos[span - 1 - i];
            pos[span - 1 - i] = t;
        }
    }
    for (int i = 0; i < 8; ++i) {
        const int c = std::toupper(static_cast<unsigned char>(pos[i]));
        // Blanks, full stops, apostrophes and other signs come out as the blank texture.
        m->slots[5 + i] = c >= 'A' && c <= 'Z' ? FECH_LETTERS + (c - 'A') : FECH_BLANK;
    }
    const int number = m->uniformNumber < 0 ? 0 : m->uniformNumber;
    // Hundreds are dropped: 123 shows as 2 and 3.
    const int tens = number / 10 % 10, units = number % 10;
    // A mirrored jersey swaps the two digits: 42 puts 2 in slot 25 and 4 in slot 24. Below 10 the
    // units stay in slot 24, mirrored or not.
    if (number >= 10 && m->mirrored) {
        m->slots[25] = FECH_DIGITS + units;
        m->slots[24] = FECH_DIGITS + tens;
    } else {
        m->slots[25] = FECH_DIGITS + tens;
        m->slots[24] = FECH_DIGITS + units;
    }
}

// Needs room in out for max + 1 bytes, the terminator included. Unless the surname alone is asked
// for, it tries the full name, then an initial with the surname, and last the surname cut to fit.
void FEMODEL_ShortenName(char* out, const char* name, int max, int surnameOnly) {
    if (max < 0) max = 0;
    size_t len = std::strlen(name);
    if (!surnameOnly && len <= static_cast<size_t>(max)) {
        std::memcpy(out, name, len + 1);
        return;
    }
    while (len > 0 && name[len - 1] == ' ') --len;
    // The surname follows the last blank that does not introduce a JR.
    size_t blank = len;
    // Searches from the end and passes over the blank before a JR, so "JOHN SMITH JR" yields
    // "SMITH JR" and not "JR".
    for (size_t i = len; i-- > 0;)
        if (name[i] == ' ' && !jrAt(name, i + 1, len)) {
            blank = i;
            break;
        }
    char candidate[256];
    size_t n = 0;
    auto take = [&](const char* from, size_t count) {
        n = count < sizeof candidate - 1 ? count : sizeof candidate - 1;
        std::memcpy(candidate, from, n);
        candidate[n] = 0;
    };
    if (blank < len) {
        size_t start = blank + 1;
        while (start < len && name[start] == ' ') ++start;
        const size_t surname = len - start;
        // The initial, full stop and blank take three characters: "JOHN SMITH" with max 8 just
        // fits as "J. SMITH".
        if (!surnameOnly && surname + 3 <= static_cast<size_t>(max)) {
            out[0] = name[0];
            out[1] = '.';
            out[2] = ' ';
            std::memcpy(out + 3, name + start, surname);
            out[3 + surname] = 0;
            return;
        }
        take(name + start, surname);
    } else {
        take(name, len);
    }
    const auto fits = [&] { return n <= static_cast<size_t>(max); };
    while (n > 0 && candidate[n - 1] == ' ') --n;
    // The suffix goes only when the name is too long, and before any letters are cut: with max 6,
    // "SMITH JR" becomes "SMITH" rather than "SMITH " with a stray blank.
    if (!fits() && endsWith(candidate, n, " JR")) n -= 3;
    if (!fits() && endsWith(candidate, n, " JR.")) n -= 4;
    if (!fits()) n = static_cast<size_t>(max);
    candidate[n] = 0;
    std::memcpy(out, candidate, n + 1);
}

// ---- Appearance -----------------------------------------------------------------------------

void FEMODEL_SetSkinTone(int skin) {
    FeModel* m = FEMODEL_State();
    if (!m) return;
    // Stored as given; FEMODEL_BuildPartSet reads it and treats values outside 0 to 5 as 0.
    m->skin = skin;
    FEMODEL_SetDisplayMode(m->displayMode);
    FEMODEL_BuildTextures();
}

int FEMODEL_GetSkinTone() {
    const FeModel* m = FEMODEL_State();
    return m ? m->skin : 0;
}

void FEMODEL_SetHeadPart(int kind) {
    if (FeModel* m = FEMODEL_State()) {
        // The head part set here is the facial hair.
        m->facialHair = kind;
        FEMODEL_BuildTextures();
    }
}

void FEMODEL_SetPartColour(int colour) {
    if (FeModel* m = FEMODEL_State()) {
        // The colour applies to the hair, not to a part of the caller's choice.
        m->hairColour = colour;
        FEMODEL_BuildTextures();
    }
}

void FEMODEL_SetHairStyle(int style) {
    if (FeModel* m = FEMODEL_State()) {
        m->hairStyle = style;
        FEMODEL_BuildTextures();
    }
}

void FEMODEL_SetGlove(int glove) {
    FeModel* m = FEMODEL_State();
    if (!m) return;
    m->glove = glove;
    // In mode 3 slot 13 holds the batting glove and is left alone; the stored value is picked up
    // by a later FEMODEL_BuildPartSet in another mode.
    if (m->displayMode >= 0 && m->displayMode <= 2) m->slots[13] = FEMODEL_GloveChoice();
}

void FEMODEL_SetUniformNumber(int number) {
    if (FeModel* m = FEMODEL_State()) {
        m->uniformNumber = number;
        // A full rebuild is needed because crossing 10 changes a body part as well as the digits.
        FEMODEL_BuildPartSet();
    }
}

void FEMODEL_SetJerseyName(const char* text) {
    FeModel* m = FEMODEL_State();
    // Compares only as much as the field can hold, so a longer text with the same beginning counts
    // as unchanged.
    if (!m || !text || std::strncmp(m->jerseyName, text, sizeof m->jerseyName - 1) == 0) return;
    std::strncpy(m->jerseyName, text, sizeof m->jerseyName - 1);
    // strncpy leaves no terminator when the text fills the field.
    m->jerseyName[sizeof m->jerseyName - 1] = 0;
    FEMODEL_BuildPartSet();
}

void FEMODEL_SetThrowingHand(int hand) {
    FeModel* m = FEMODEL_State();
    if (!m || hand == m->throwingHand) return;
    m->throwingHand = hand;
    m->mirrored = hand;
    m->slots[28] = FEMODEL_JerseyChoice();
    m->slots[4] = FEMODEL_CapChoice();
}

void FEMODEL_SetBattingSide(int side) {
    FeModel* m = FEMODEL_State();
    if (!m || side == m->battingSide) return;
    m->battingSide = side;
    // Side alters the mirroring in mode 3 alone, and then just for 0 and 1.
    if (m->displayMode == 3 && (side == 0 || side == 1)) m->mirrored = side;
    m->slots[28] = FEMODEL_JerseyChoice();
    m->slots[4] = FEMODEL_CapChoice();
}
