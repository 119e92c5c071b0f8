/*
 * Decodes the packed player attribute file and builds the game's player, pitcher and base
 * statistics records from it. The file is a count N, then N full records and shorter ones for the
 * remaining built-in players. Numbered fields are mapped through tables to a word, shift and
 * width, so readers and writers share one description of the layout. The builders work on a
 * zero-padded copy of one record, while the loaded data is a single shared view that must be set
 * before lookups by player id give anything.
 */
#include "game/league/player.h"

#include <cstring>
#include <utility>

#include "game/league/fileio.h"
#include "tolm/cmn/maths.h"

const char* const PLAYER_PositionNames[11] = {"C", "P", "1B", "2B", "SS", "3B", "LF", "CF", "RF", "DH", "PH"};
const char PLAYER_FixedLastName798[] = "Tamberlin";

namespace {

// A view of the data. It is only borrowed when it came through PLAYER_SetAttributeData; owned is
// set just for a block that PLAYER_LoadAttributes obtained.
struct AttributeFile {
    const uint8_t* data;
    size_t size;
    int32_t full;    // N
    uint8_t* owned;  // block from the file loader, released by PLAYER_FreeAttributes
};
// A full of -1 means nothing is loaded, so data has to be tested before full is used as a size.
AttributeFile file = {nullptr, 0, -1, nullptr};

// Matches no entry of the fixed scales, so body scales are computed from height and weight until a
// model is set.
int32_t special_model = -1;

// Copies the bytes because fields may sit at odd offsets, such as 189. Four bytes are read however
// narrow the field is, so they must all lie inside the record.
uint32_t load_word(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// Width stays below 32, which the mask shifts in read_place and write_place depend on.
struct Place {
    int16_t offset;  // byte offset of the word; -1 = not a stored field
    uint8_t shift, width;
};

// Attribute fields 0..99 (the split fields 100..128 follow below).
constexpr Place attribute_places[100] = {
    {36, 21, 6},   {36, 0, 7},   {32, 28, 4},  {40, 24, 2},  {40, 28, 1},   // 0..4
    {36, 14, 7},   {32, 20, 8},  {40, 9, 3},   {40, 15, 2},  {40, 17, 4},   // 5..9
    {40, 21, 3},   {40, 5, 4},   {40, 0, 5},   {36, 7, 7},   {-1, 0, 0},    // 10..14
    {36, 27, 5},   {40, 29, 1},  {40, 30, 1},  {40, 31, 1},  {32, 0, 10},   // 15..19
    {32, 10, 10},  {40, 12, 3},  {40, 26, 2},  {-1, 0, 0},   {196, 22, 7},  // 20..24
    {200, 0, 7},   {200, 7, 7},  {188, 0, 8},  {189, 0, 8},  {190, 0, 8},   // 25..29
    {191, 0, 8},   {192, 0, 8},  {192, 8, 8},  {196, 14, 5}, {196, 21, 1},  // 30..34
    {196, 19, 2},  {192, 30, 2}, {192, 16, 7}, {192, 23, 7}, {196, 0, 7},   // 35..39
    {196, 7, 7},   {200, 21, 7}, {200, 14, 7}, {208, 0, 2},  {216, 0, 7},   // 40..44
    {208, 25, 7},  {212, 0, 7},  {212, 7, 7},  {212, 14, 7}, {212, 21, 7},  // 45..49
    {204, 11, 11}, {208, 18, 7}, {204, 0, 11}, {204, 22, 9}, {216, 7, 6},   // 50..54
    {208, 2, 8},   {208, 10, 8}, {-1, 0, 0},   {316, 8, 7},  {316, 15, 7},  // 55..59
    {316, 22, 7},  {320, 0, 7},  {320, 7, 7},  {320, 14, 7}, {320, 21, 7},  // 60..64
    {324, 0, 7},   {324, 7, 7},  {324, 14, 7}, {324, 21, 7}, {328, 0, 7},   // 65..69
    {328, 7, 7},   {328, 14, 7}, {328, 21, 7}, {332, 0, 7},  {340, 26, 3},  // 70..74
    {316, 29, 3},  {332, 7, 7},  {332, 14, 7}, {332, 21, 7}, {336, 0, 7},   // 75..79
    {336, 7, 7},   {336, 14, 7}, {340, 0, 7},  {336, 21, 7}, {340, 7, 7},   // 80..84
    {324, 30, 1},  {324, 31, 1}, {324, 28, 1}, {320, 29, 1}, {320, 28, 1},  // 85..89
    {324, 29, 1},  {328, 28, 1}, {328, 29, 1}, {328, 30, 1}, {328, 31, 1},  // 90..94
    {332, 28, 1},  {332, 29, 1}, {332, 30, 1}, {340, 14, 6}, {340, 20, 6},  // 95..99
};

// Batting split block fields 100..115 (offsets within the 16-byte block).
constexpr Place batting_block_places[16] = {
    {4, 18, 8}, {0, 10, 10}, {4, 0, 9},   {12, 0, 7},  {0, 27, 5}, {12, 7, 7},  // 100..105
    {0, 0, 10}, {4, 9, 9},   {12, 14, 5}, {4, 26, 6},  {8, 16, 8}, {8, 0, 8},   // 106..111
    {8, 8, 8},  {0, 20, 7},  {8, 24, 7},  {12, 19, 6},                          // 112..115
};
// Pitching split block fields 116..128 (125 is not per split).
constexpr Place pitching_block_places[13] = {
    {0, 20, 6},  {0, 26, 6}, {4, 0, 7},  {4, 7, 7},  {4, 14, 6}, {4, 20, 5},  // 116..121
    {0, 0, 11},  {0, 11, 9}, {12, 0, 7}, {-1, 0, 0}, {12, 7, 7}, {8, 0, 13},  // 122..127
    {8, 13, 13},                                                              // 128
};

// Field 0 is {36, 21, 6}: a word of 0x00A00000 at byte 36 shifted down by 21 gives 5. The result
// is unsigned; signed fields are adjusted by the caller.
int32_t read_place(const uint8_t* base, const Place& p) {
    if (p.offset < 0) return 0;
    return static_cast<int32_t>((load_word(base + p.offset) >> p.shift) & ((1u << p.width) - 1u));
}

// Reads with split 0, which matters only for fields 100 and up.
int32_t attribute(const PlayerAttributes& a, int32_t field) { return PLAYER_GetAttributeField(&a, field, 0); }
int32_t attribute(const PlayerAttributes& a, int32_t field, int32_t split) {
    return PLAYER_GetAttributeField(&a, field, static_cast<uint32_t>(split));
}

// A zero-padded copy, so that short records never expose the bytes of the next record.
bool attributes_of(int32_t id, PlayerAttributes* out) {
    // Clearing first also means that an unknown id leaves zeros, which callers that ignore the
    // result rely on.
    std::memset(out, 0, sizeof *out);
    return PLAYER_CopyAttributes(id, out) != 0;
}

// ---- packed records ----
struct Bits {
    // Here word is an index into the record's array of words, unlike the byte offset in Place.
    uint8_t word, shift, width;
};
// Width 0 marks a field number without storage: it reads as 0 and writes to it are dropped.
constexpr Bits no_bits = {0, 0, 0};

// PlayerRecord fields 0..50.
constexpr Bits record_bits[51] = {
    {0, 0, 4},  {0, 4, 5},  {0, 9, 7},  {0, 16, 9}, {0, 25, 7}, {1, 0, 3},  {5, 7, 2},   // 0..6
    {1, 3, 7},  {1, 10, 2}, no_bits,    {1, 12, 4}, {1, 16, 3}, {5, 23, 1}, {5, 24, 1},  // 7..13
    {1, 19, 1}, no_bits,    {3, 28, 3}, {2, 30, 2}, {1, 25, 7}, {2, 0, 7},  {2, 7, 7},   // 14..20
    {2, 14, 7}, {2, 21, 7}, {3, 0, 7},  {3, 7, 7},  {3, 14, 7}, {3, 21, 7}, {4, 0, 9},   // 21..27
    {4, 9, 6},  {4, 15, 8}, {1, 20, 5}, {5, 2, 5},  {5, 25, 5}, no_bits,    no_bits,     // 28..34
    no_bits,    no_bits,    no_bits,    no_bits,    no_bits,    no_bits,    no_bits,     // 35..41
    no_bits,    no_bits,    {3, 31, 1}, {4, 30, 2}, {5, 0, 2},  {2, 28, 2}, {4, 23, 7},  // 42..48
    {5, 9, 7},  {5, 16, 7},                                                              // 49..50
};

// The full width is a case of its own because shifting a 32-bit value by 32 is undefined.
uint32_t mask_of(int32_t width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u; }

// PitcherRecord scalar fields as (word offset, shift, width); pitch-kind fields are handled apart.
struct PitcherPlace {
    // The offset is in bytes from the start of the PitcherRecord.
    uint8_t offset, shift, width;
};
bool pitcher_place(int32_t field, PitcherPlace* p) {
    if (field == 51)
        *p = {20, 0, 8};
    else if (field == 52)
        *p = {16, 0, 1};
    else if (field == 53)
        *p = {16, 1, 1};
    else if (field == 54)
        *p = {24, 1, 1};
    else if (field == 55)
        *p = {24, 2, 5};
    else if (field == 56)
        *p = {24, 0, 1};
    else if (field == 57)
        *p = {24, 7, 3};
    else if (field == 58)
        *p = {24, 13, 7};
    else if (field == 67)
        *p = {24, 10, 3};
    else if (field >= 68 && field <= 79)
        *p = {24, static_cast<uint8_t>(20 + field - 68), 1};
    else if (field == 80)
        *p = {28, 0, 1};
    else if (field == 81)
        *p = {28, 1, 6};
    else if (field == 82)
        *p = {28, 7, 6};
    else
        return false;
    return true;
}

// Indexed by the position within a group of eight field numbers: field 59 is position 0 and gives
// kind 7, field 60 gives kind 1.
constexpr int32_t pitch_kind_of_field[8] = {7, 1, 4, 0, 3, 5, 6, 2};

// Candidate value and the two further attributes of each pitch kind.
constexpr int32_t kind_candidate[8] = {79, 78, 84, 81, 80, 82, 83, 77};
// Goes to valueB and the next table to valueC. Kind 3, for example, has candidate attribute 81 and
// takes 67 and 66 along.
constexpr int32_t kind_second[8] = {63, 61, 73, 67, 65, 71, 69, 59};
constexpr int32_t kind_third[8] = {62, 60, 72, 66, 64, 70, 68, 58};

// The key is compared with attribute 20 of a player, not with the player id.
struct KeyRuns {
    int16_t key, runs;
};
// Totals for players with short records, where the stored seven-bit attribute can hold no more
// than 127.
constexpr KeyRuns career_home_runs[17] = {
    {404, 755}, {383, 714}, {478, 660}, {400, 586}, {98, 573},  {391, 563}, {225, 548}, {154, 536}, {59, 534},
    {671, 522}, {697, 521}, {160, 521}, {377, 512}, {623, 512}, {621, 511}, {297, 504}, {231, 493},
};

// Rounds a 16.16 value to the nearest integer, halves upwards: 98304, which is 1.5, gives 2 and
// -98304 gives -1.
int64_t round16(int64_t v) { return (v + 32768) >> 16; }
// Both operands are cut to 32 bits, so callers must keep them within that range.
int64_t fixed_div(int64_t a, int64_t b) {
    return FIXED_div(static_cast<int32_t>(a), static_cast<int32_t>(b));
}

}  // namespace

// Borrows the data, which must outlive its use here. The old view is dropped first, so a rejected
// buffer leaves nothing loaded. A block owned from an earlier load is still held and is released
// by PLAYER_FreeAttributes.
int PLAYER_SetAttributeData(const uint8_t* data, size_t size) {
    PLAYER_ClearAttributeData();
    if (!data || size < 4) return 0;
    const uint32_t n = load_word(data);
    // Without this bound the count of short records below would wrap around as an unsigned value.
    if (n > static_cast<uint32_t>(PLAYER_BUILTIN_COUNT)) return 0;
    const size_t need = 4 + static_cast<size_t>(n) * PLAYER_ATTR_FULL +
                        static_cast<size_t>(PLAYER_BUILTIN_COUNT - n) * PLAYER_ATTR_SHORT;
    // Extra bytes after the last record are accepted.
    if (size < need) return 0;
    file.data = data;
    file.size = size;
    file.full = static_cast<int32_t>(n);
    return 1;
}

// Forgets the view but releases nothing and keeps owned, so it does not replace
// PLAYER_FreeAttributes.
void PLAYER_ClearAttributeData() {
    file.data = nullptr;
    file.size = 0;
    file.full = -1;
}

// Answers -1 while nothing is loaded. Otherwise ids below this number have full records.
int32_t PLAYER_FullRecordCount() { return file.full; }
int PLAYER_AttributesLoaded() { return file.data != nullptr; }

// Releases the former block before loading, so a failure leaves no attributes at all rather than
// the old ones.
int PLAYER_LoadAttributes() {
    PLAYER_FreeAttributes();
    int32_t size = 0;
    uint8_t* block = LEAGUE_LoadDataFile("zplayers.att", &size, 1);
    if (!block) return 0;
    if (!PLAYER_SetAttributeData(block, static_cast<size_t>(size))) {
        // The block is not yet recorded as owned, so it has to be released here.
        LEAGUE_FreeDataFile(block);
        return 0;
    }
    file.owned = block;
    // Called once the view and its ownership are in place, so attribute lookups already work at
    // this point.
    LEAGUE_AfterAttributesLoaded();
    return 1;
}

void PLAYER_FreeAttributes() {
    // The pointer is taken aside and the state cleared before the release, so the view does not
    // point at a freed block.
    uint8_t* owned = file.owned;
    PLAYER_ClearAttributeData();
    file.owned = nullptr;
    if (owned) LEAGUE_FreeDataFile(owned);
}

// Answers the number of bytes copied, which tells a full record from a short one. For a short
// record the rest of *out keeps its old content.
int32_t PLAYER_CopyAttributes(int32_t id, PlayerAttributes* out) {
    if (!file.data || id < 0 || id >= PLAYER_BUILTIN_COUNT) return 0;
    const size_t n = static_cast<size_t>(file.full);
    if (static_cast<size_t>(id) < n) {
        std::memcpy(out->bytes, file.data + 4 + static_cast<size_t>(id) * PLAYER_ATTR_FULL, PLAYER_ATTR_FULL);
        return PLAYER_ATTR_FULL;
    }
    // The short records follow the full ones: with N = 2, id 5 lies after the count, two full
    // records and three short ones.
    const size_t at = 4 + n * PLAYER_ATTR_FULL + (static_cast<size_t>(id) - n) * PLAYER_ATTR_SHORT;
    std::memcpy(out->bytes, file.data + at, PLAYER_ATTR_SHORT);
    return PLAYER_ATTR_SHORT;
}

int32_t PLAYER_GetAttributeField(const PlayerAttributes* record, int32_t field, uint32_t split) {
    const uint8_t* r = record->bytes;
    // The top bit of the split is ignored, in the setter as well.
    const uint32_t s = split & ~0x80000000u;
    if (field < 0 || field > 128) return 0;
    // Not stored but derived from field 13: with 60 there, the answer is 40, or 39 when field 11
    // is 3 or more.
    if (field == 14) {
        const int32_t f13 = read_place(r, attribute_places[13]);
        return (read_place(r, attribute_places[11]) >= 3 ? 99 : 100) - f13;
    }
    // Values 2 and 3 trade places between file and caller. The setter makes the same swap, so a
    // written value reads back unchanged.
    if (field == 7) {
        const int32_t v = read_place(r, attribute_places[7]);
        return v == 2 ? 3 : v == 3 ? 2 : v;
    }
    if (field == 22) {
        const int32_t v = read_place(r, attribute_places[22]);
        return v >= 2 ? v - 4 : v;  // two's complement, -2..1
    }
    // Fields 23 and 57 have no place in the record and read as 0.
    if (field < 100) return read_place(r, attribute_places[field]);
    // The low byte of the word at 316, whose other fields start at bit 8. It is one value for the
    // whole record, whatever the split.
    if (field == 125) return r[316];
    if (field <= 115) {
        int32_t base;
        // Splits 0..8 fill bytes 44..187 and splits 15..23 fill bytes 344..487 with the same block
        // layout. The numbers between them belong to the pitching blocks.
        if (s <= 8)
            base = 44 + 16 * static_cast<int32_t>(s);
        else if (s >= 15 && s <= 23)
            base = 104 + 16 * static_cast<int32_t>(s);
        else
            return 0;
        return read_place(r + base, batting_block_places[field - 100]);
    }
    // Splits 9..14 lie in bytes 220..315; other split numbers give 0.
    if (s < 9 || s > 14) return 0;
    return read_place(r + 220 + 16 * (static_cast<int32_t>(s) - 9), pitching_block_places[field - 116]);
}

namespace {
// Replaces only the field's own bits. A value too large is cut, not clamped: 130 in a seven-bit
// field is stored as 2.
void write_place(uint8_t* base, const Place& p, int32_t value) {
    if (p.offset < 0) return;
    const uint32_t m = (1u << p.width) - 1u;
    uint32_t w = load_word(base + p.offset);
    w = (w & ~(m << p.shift)) | ((static_cast<uint32_t>(value) & m) << p.shift);
    std::memcpy(base + p.offset, &w, 4);
}
}  // namespace

// Takes the values that the getter answers. Field 14 is refused because it follows from fields 11
// and 13, and a split that does not suit the field changes nothing.
void PLAYER_SetAttributeField(PlayerAttributes* record, int32_t field, int32_t value, uint32_t split) {
    uint8_t* r = record->bytes;
    const uint32_t s = split & ~0x80000000u;
    if (field < 0 || field > 128 || field == 14) return;
    if (field == 7) value = value == 2 ? 3 : value == 3 ? 2 : value;
    if (field < 100) {
        write_place(r, attribute_places[field], value);
    } else if (field == 125) {
        r[316] = static_cast<uint8_t>(value);
    } else if (field <= 115) {
        if (s <= 8)
            write_place(r + 44 + 16 * s, batting_block_places[field - 100], value);
        else if (s >= 15 && s <= 23)
            write_place(r + 104 + 16 * s, batting_block_places[field - 100], value);
    } else if (s >= 9 && s <= 14) {
        write_place(r + 220 + 16 * (s - 9), pitching_block_places[field - 116], value);
    }
}

int32_t PLAYER_GetRecordField(const PlayerRecord* record, int32_t field) {
    if (field < 0 || field > 50) return 0;
    const Bits& b = record_bits[field];
    if (!b.width) return 0;
    return static_cast<int32_t>((record->w[b.word] >> b.shift) & mask_of(b.width));
}

// A value wider than its field loses its upper bits, while the neighbouring fields in the word are
// kept.
void PLAYER_SetRecordField(PlayerRecord* record, int32_t field, int32_t value) {
    if (field < 0 || field > 50) return;
    const Bits& b = record_bits[field];
    if (!b.width) return;
    const uint32_t m = mask_of(b.width);
    record->w[b.word] =
        (record->w[b.word] & ~(m << b.shift)) | ((static_cast<uint32_t>(value) & m) << b.shift);
}

// Values are stored without gaps in rising order of kind, so the slot is the number of lower kinds
// present. With kinds 1, 4 and 7 in the mask, kind 7 is in slot 2; a kind that is absent gives -1.
int32_t PLAYER_FindPitchSlot(const PitcherRecord* record, int32_t kind) {
    if (kind < 0 || kind > 7 || !(record->mask & (1u << kind))) return -1;
    int32_t slot = 0;
    for (int32_t k = 0; k < kind; ++k)
        if (record->mask & (1u << k)) ++slot;
    return slot;
}

namespace {
int32_t pitch_value(const PitcherRecord* record, const uint8_t* values, int32_t kind) {
    const int32_t slot = PLAYER_FindPitchSlot(record, kind);
    // A mask with more than four kinds could lead past the four stored values, hence the upper
    // bound.
    return slot >= 0 && slot < 4 ? values[slot] : 0;
}
}  // namespace

int32_t PLAYER_GetPitchValueA(const PitcherRecord* r, int32_t kind) {
    return pitch_value(r, r->valueA, kind);
}
int32_t PLAYER_GetPitchValueB(const PitcherRecord* r, int32_t kind) {
    return pitch_value(r, r->valueB, kind);
}
int32_t PLAYER_GetPitchValueC(const PitcherRecord* r, int32_t kind) {
    return pitch_value(r, r->valueC, kind);
}

// Fields 0..7 and the three groups 59..66, 83..90 and 91..98 use one table: field 85 is position 2
// and gives kind 4. Other numbers give 7.
int32_t PLAYER_FieldToPitchKind(int32_t field) {
    if (field >= 0 && field <= 7) return pitch_kind_of_field[field];
    if (field >= 59 && field <= 66) return pitch_kind_of_field[field - 59];
    if (field >= 83 && field <= 90) return pitch_kind_of_field[field - 83];
    if (field >= 91 && field <= 98) return pitch_kind_of_field[field - 91];
    return 7;
}

// A second order of the eight kinds, different from the one of the field numbers. Positions
// outside 0..7 give 7.
int32_t PLAYER_PitchKindOrder(int32_t n) {
    static const int32_t order[8] = {7, 4, 3, 2, 0, 1, 6, 5};
    return n >= 0 && n <= 7 ? order[n] : 7;
}

// A pitch field is 0 when the pitcher's mask lacks that kind. The groups do not follow the order
// of the value arrays: 83..90 read valueC and 91..98 read valueB.
int32_t PLAYER_GetPitcherField(const PitcherRecord* record, int32_t field) {
    if (field >= 59 && field <= 66) return PLAYER_GetPitchValueA(record, PLAYER_FieldToPitchKind(field));
    if (field >= 91 && field <= 98) return PLAYER_GetPitchValueB(record, PLAYER_FieldToPitchKind(field));
    if (field >= 83 && field <= 90) return PLAYER_GetPitchValueC(record, PLAYER_FieldToPitchKind(field));
    PitcherPlace p;
    if (!pitcher_place(field, &p)) return 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record);
    return static_cast<int32_t>((load_word(bytes + p.offset) >> p.shift) & mask_of(p.width));
}

void PLAYER_SetPitcherField(PitcherRecord* record, int32_t field, int32_t value) {
    PitcherPlace p;
    // Pitch fields have no place here, so writing one does nothing; PLAYER_BuildPitcherRecord
    // fills those arrays directly.
    if (!pitcher_place(field, &p)) return;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(record);
    const uint32_t m = mask_of(p.width);
    uint32_t w = load_word(bytes + p.offset);
    w = (w & ~(m << p.shift)) | ((static_cast<uint32_t>(value) & m) << p.shift);
    std::memcpy(bytes + p.offset, &w, 4);
}

// A created player's key is made from the id, without the file. A built-in player's is attribute
// 20, or 0 when the record cannot be had.
int32_t PLAYER_GetKey(int32_t id) {
    if (id >= PLAYER_FIRST_CREATED) return id + 1;
    PlayerAttributes a;
    if (!attributes_of(id, &a)) return 0;
    return attribute(a, 20);
}

int32_t PLAYER_GetAttributeFlag16(int32_t id) {
    if (id >= PLAYER_FIRST_CREATED) return 0;
    PlayerAttributes a;
    if (!attributes_of(id, &a)) return 0;
    return attribute(a, 16);
}

// Writes at most 32 bytes: 15 characters, a space, 15 characters and the NUL. Answers the length,
// with an empty text and 0 for an unknown id.
int32_t PLAYER_GetName(int32_t id, char* out) {
    out[0] = '\0';
    PlayerAttributes a;
    if (!attributes_of(id, &a)) return 0;
    const char* first = reinterpret_cast<const char*>(a.bytes);
    const char* last = reinterpret_cast<const char*>(a.bytes + 16);
    // A name field without its NUL still yields at most 15 characters, so the text fits 32 bytes.
    size_t firstLen = strnlen(first, 15);
    size_t lastLen = strnlen(last, 15);
    if (attribute(a, 20) == 798) {
        last = PLAYER_FixedLastName798;
        lastLen = std::strlen(last);
    }
    // One underscore at the end of the last name is a mark and is not shown.
    if (lastLen && last[lastLen - 1] == '_') --lastLen;
    size_t n = 0;
    // A first name that starts with an underscore is left out together with its space, so only the
    // last name appears.
    if (!(firstLen && first[0] == '_')) {
        std::memcpy(out, first, firstLen);
        n = firstLen;
        out[n++] = ' ';
    }
    std::memcpy(out + n, last, lastLen);
    n += lastLen;
    out[n] = '\0';
    return static_cast<int32_t>(n);
}

void PLAYER_BuildRecord(PlayerRecord* out, const PlayerAttributes* attributes) {
    const PlayerAttributes& a = *attributes;
    std::memset(out, 0, sizeof *out);
    struct Pack {
        int8_t field, attribute;
    };
    // Each pair is a record field and the attribute it comes from. Attribute 22 can be negative,
    // but its two-bit field 17 reads back unsigned, so -1 comes out as 3.
    static constexpr Pack packs[] = {
        {0, 11},  {1, 12},  {2, 13},  {4, 5},   {5, 7},   {7, 1},   {8, 3},   {10, 2},  {11, 10},
        {14, 4},  {30, 15}, {18, 37}, {19, 38}, {20, 39}, {21, 40}, {22, 48}, {47, 43}, {17, 22},
        {23, 44}, {24, 45}, {25, 46}, {26, 49}, {16, 21}, {44, 34}, {29, 0},  {48, 47}, {46, 35},
        {31, 9},  {6, 8},   {49, 41}, {50, 42}, {12, 17}, {13, 18},
    };
    for (const Pack& p : packs) PLAYER_SetRecordField(out, p.field, attribute(a, p.attribute));
    // The attribute has only eight bits, so values under 100 are taken as having wrapped: 34
    // stands for 290. The record field has nine bits and holds the full number.
    const int32_t weight = attribute(a, 6);
    PLAYER_SetRecordField(out, 3, weight >= 100 ? weight : weight + 256);
    const int32_t stance = attribute(a, 33);
    PLAYER_SetRecordField(out, 32, stance == 9 ? 4 : stance);
}

// An unknown id is built from zeros, so field 3 then reads 256 rather than 0.
void PLAYER_GetBaseRecord(int32_t id, PlayerRecord* out) {
    PlayerAttributes a;
    attributes_of(id, &a);
    PLAYER_BuildRecord(out, &a);
}

// Picks the four kinds with the highest candidate values and stores them in rising order of kind.
// On equal values the lower kind number is preferred.
void PLAYER_BuildPitcherRecord(PitcherRecord* out, const PlayerAttributes* attributes) {
    const PlayerAttributes& a = *attributes;
    std::memset(out, 0, sizeof *out);
    int32_t kinds[8], values[8];
    for (int32_t k = 0; k < 8; ++k) {
        kinds[k] = k;
        values[k] = attribute(a, kind_candidate[k]);
    }
    // Exchange sort, highest first; a pair moves only when strictly out of order.
    for (int32_t pass = 0; pass < 7; ++pass)
        for (int32_t i = 0; i < 7 - pass; ++i)
            if (values[i] < values[i + 1]) {
                std::swap(values[i], values[i + 1]);
                std::swap(kinds[i], kinds[i + 1]);
            }
    // Puts the chosen four back in order of kind, because PLAYER_FindPitchSlot counts lower mask
    // bits to find a slot. If 7, 1, 4 and 2 were chosen, they are stored as 1, 2, 4, 7.
    for (int32_t pass = 0; pass < 3; ++pass)
        for (int32_t i = 0; i < 3 - pass; ++i)
            if (kinds[i] > kinds[i + 1]) {
                std::swap(values[i], values[i + 1]);
                std::swap(kinds[i], kinds[i + 1]);
            }
    int32_t slot = 0;
    for (int32_t i = 0; i < 4; ++i) {
        // A kind with value 0 is not in the repertoire. Since slot does not advance, the stored
        // values stay without gaps and match the mask.
        if (values[i] == 0) continue;
        const int32_t k = kinds[i];
        out->valueA[slot] = static_cast<uint8_t>(values[i]);
        out->valueB[slot] = static_cast<uint8_t>(attribute(a, kind_second[k]));
        out->valueC[slot] = static_cast<uint8_t>(attribute(a, kind_third[k]));
        out->mask = static_cast<uint8_t>(out->mask | (1u << k));
        ++slot;
    }
    const int32_t staminaRating = attribute(a, 76);
    // Scales 0..99 to 0..255, rounding down: 50 gives 128. The rating must not exceed 99, as 100
    // would give 257 and no longer fit the byte.
    out->stamina = static_cast<uint8_t>(staminaRating * 255 / 99);
    PLAYER_SetPitcherField(out, 58, staminaRating);
    PLAYER_SetPitcherField(out, 57, attribute(a, 75));
    PLAYER_SetPitcherField(out, 67, attribute(a, 74));
    for (int32_t f = 68; f <= 79; ++f) PLAYER_SetPitcherField(out, f, attribute(a, 85 + f - 68));
    PLAYER_SetPitcherField(out, 80, attribute(a, 97));
    PLAYER_SetPitcherField(out, 81, attribute(a, 98));
    PLAYER_SetPitcherField(out, 82, attribute(a, 99));
}

void PLAYER_GetBasePitcherRecord(int32_t id, PitcherRecord* out) {
    // A short record has no pitching data: the caller gets a cleared record, not stale bytes.
    std::memset(out, 0, sizeof *out);
    // Ids from file.full upwards have short records and keep the cleared result.
    if (!file.data || id < 0 || id >= file.full) return;
    PlayerAttributes a;
    attributes_of(id, &a);
    PLAYER_BuildPitcherRecord(out, &a);
}

// Split 0 is filled in either case, splits 1..8 only when allSplits is set; the others stay zero.
void PLAYER_BuildBaseBattingStats(BattingStats* out, const PlayerAttributes* attributes, int allSplits) {
    const PlayerAttributes& a = *attributes;
    std::memset(out, 0, sizeof *out);
    const int32_t last = allSplits ? 8 : 0;
    for (int32_t s = 0; s <= last; ++s) {
        const uint32_t split = static_cast<uint32_t>(s);
        for (int32_t f = 0; f <= 5; ++f)
            STATS_SetBattingRecordField(out, f, static_cast<uint32_t>(attribute(a, 100 + f, s)), split);
        // The attributes are numbered differently from the statistics fields: 106 belongs to field
        // 14, and 107..114 then go to fields 6..13.
        STATS_SetBattingRecordField(out, 14, static_cast<uint32_t>(attribute(a, 106, s)), split);
        for (int32_t f = 6; f <= 13; ++f)
            STATS_SetBattingRecordField(out, f, static_cast<uint32_t>(attribute(a, 107 + f - 6, s)), split);
    }
    // Pairs of statistics field and attribute that exist once per player, so they are written
    // outside the loop over the splits.
    static constexpr int8_t head[][2] = {
        {19, 50}, {20, 51}, {21, 52}, {22, 53}, {24, 54}, {25, 55}, {26, 56}, {27, 30},
        {28, 31}, {29, 32}, {30, 27}, {31, 28}, {32, 29}, {33, 24}, {34, 25}, {35, 26},
    };
    for (const auto& h : head)
        STATS_SetBattingRecordField(out, h[0], static_cast<uint32_t>(attribute(a, h[1])), 0);
}

void PLAYER_GetBaseBattingStats(int32_t id, BattingStats* out, int allSplits) {
    PlayerAttributes a;
    attributes_of(id, &a);
    PLAYER_BuildBaseBattingStats(out, &a, allSplits);
    // Only short records get the career totals; a player with a full record keeps the figure from
    // the file.
    if (!file.data || id < file.full) return;
    const int32_t key = attribute(a, 20);
    // Has to follow the build, since it overwrites field 5 of split 0. For key 404 that field
    // becomes 755.
    for (const KeyRuns& k : career_home_runs)
        if (k.key == key) STATS_SetBattingRecordField(out, 5, static_cast<uint32_t>(k.runs), 0);
}

// Fills two ranges of splits: 9..14 from the pitching blocks and 15..23 from blocks laid out like
// the batting ones. Without allSplits only the first of each range, 9 and 15, is filled.
void PLAYER_BuildBasePitchingStats(PitchingStats* out, const PlayerAttributes* attributes, int allSplits) {
    const PlayerAttributes& a = *attributes;
    std::memset(out, 0, sizeof *out);
    const int32_t last = allSplits ? 14 : 9;
    for (int32_t s = 9; s <= last; ++s) {
        const uint32_t split = static_cast<uint32_t>(s);
        // Writes into the split of the current round. Most fields are copied, but field 44 is
        // attribute 119 less attribute 118, and field 45 repeats the same attribute 125 in each
        // split.
        auto set = [&](int32_t field, int32_t value) {
            STATS_SetPitchingRecordField(out, field, static_cast<uint32_t>(value), split);
        };
        set(41, attribute(a, 116, s));
        set(42, attribute(a, 117, s));
        set(43, attribute(a, 118, s));
        set(44, attribute(a, 119, s) - attribute(a, 118, s));
        set(45, attribute(a, 125));
        for (int32_t f = 46; f <= 49; ++f) set(f, attribute(a, 120 + f - 46, s));
        set(50, attribute(a, 124, s));
        for (int32_t f = 53; f <= 55; ++f) set(f, attribute(a, 126 + f - 53, s));
    }
    const int32_t lastAgainst = allSplits ? 23 : 15;
    for (int32_t s = 15; s <= lastAgainst; ++s) {
        const uint32_t split = static_cast<uint32_t>(s);
        auto set = [&](int32_t field, int32_t value) {
            STATS_SetPitchingRecordField(out, field, static_cast<uint32_t>(value), split);
        };
        for (int32_t f = 0; f <= 5; ++f) set(f, attribute(a, 100 + f, s));
        set(14, attribute(a, 106, s));
        for (int32_t f = 6; f <= 8; ++f) set(f, attribute(a, 107 + f - 6, s));
        // Attribute 110 is passed over, so field 9 stays zero here, whereas the batting statistics
        // do take it.
        for (int32_t f = 10; f <= 13; ++f) set(f, attribute(a, 111 + f - 10, s));
    }
}

void PLAYER_GetBasePitchingStats(int32_t id, PitchingStats* out, int allSplits) {
    // For an id without a full record *out is left as it was, unlike in
    // PLAYER_GetBasePitcherRecord, so the caller must prepare it.
    if (!file.data || id < 0 || id >= file.full) return;
    PlayerAttributes a;
    attributes_of(id, &a);
    PLAYER_BuildBasePitchingStats(out, &a, allSplits);
}

// Stays in force for later calls of PLAYER_ComputeBodyScale until another value is set.
void PLAYER_SetSpecialModel(int32_t model) { special_model = model; }
int32_t PLAYER_GetSpecialModel() { return special_model; }

// Answers horizontal and vertical factors in 16.16, where 65536 is 1.0. The special model, if it
// is in the table, wins over height and weight.
void PLAYER_ComputeBodyScale(int32_t* sx, int32_t* sy, int32_t height, int32_t weight) {
    struct Fixed {
        int32_t model, x, y;
    };
    static constexpr Fixed fixed[] = {
        {802, 26214, 39321},  {812, 163840, 255590}, {821, 117964, 124518}, {824, 58982, 19660},
        {1000, 65536, 32768}, {1001, 65536, 111411}, {1002, 117964, 85196}, {1003, 32768, 45875},
    };
    for (const Fixed& f : fixed)
        if (f.model == special_model) {
            *sx = f.x;
            *sy = f.y;
            return;
        }
    if (height <= 0) {  // no body to measure: unit scales rather than a division by zero
        *sx = *sy = 65536;
        return;
    }
    // A height of 69 gives 1.0. The 64-bit type keeps the products here and below from
    // overflowing.
    const int64_t x = static_cast<int64_t>(height) * 65536 / 69;
    // Weight per height relative to 175 at 69, which gives 1.0. A weight of 210 at height 69 gives
    // 78643, about 1.2.
    int64_t t = static_cast<int64_t>(weight) * 69 * 65536 / (static_cast<int64_t>(height) * 175);
    // Keeps about 0.8 of the distance from 1.0, so 78643 becomes 76021, about 1.16.
    t = 65536 + round16((t - 65536) * 52428);
    // How far the build exceeds what the height scale alone gives; 0 means both agree.
    const int64_t r = fixed_div(t, x) - 65536;
    int64_t y;
    // The two curves meet at r = 0, where both factors are 65536 and y equals x. Below, the factor
    // falls towards 0.625, and the divisor stays at -24576 or less, so it cannot be zero. Above,
    // the factor rises but stays under 2.25.
    if (r <= 0)
        y = round16(x * (40960 - 603979776 / (r - 24576)));
    else
        y = round16(x * (147456 - fixed_div(102400, round16(75366 * r) + 81920)));
    *sx = static_cast<int32_t>(x);
    *sy = static_cast<int32_t>(y);
}
