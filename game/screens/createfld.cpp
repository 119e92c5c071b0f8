// The created player's editable fields and their rules.
#include "game/screens/createfld.h"

#include <cstdio>
#include <cstring>

namespace {

// In each of these lists a field's value is the index of its text.
constexpr int16_t kPositions[] = {921, 827, 819, 820, 738, 821, 740, 741, 742};
constexpr int16_t kThrows[] = {193, 194};
constexpr int16_t kBats[] = {195, 196, 197};
constexpr int16_t kStances[] = {1255, 1256, 1257, 1258, 1259, 1260, 1261, 1262, 1263, 1264, 1265, 1267,
                                1268, 1269, 1270, 1271, 1272, 1273, 1274, 1275, 1276, 1277, 1279, 1355};
constexpr int16_t kTwoWay[] = {227, 301};
constexpr int16_t kHeadColours[] = {228, 253, 301, 346, 227};
constexpr int16_t kHeadMarks[] = {216, 347, 733};
constexpr int16_t kRoles[] = {891, 1343, 1344, 892};
constexpr int16_t kMotions[] = {1281, 1282, 1283, 1284, 1285, 1286, 1287, 1288, 1289, 1290};
constexpr int16_t kPitchTypes[] = {310, 374, 242, 291, 371, 231, 376, 367};
constexpr int16_t kGrades[] = {822, 823, 311, 824, 825, 826};
constexpr int32_t kNoGrade = 310, kPitchRatingLabel = 870;
constexpr int32_t kRepeatWindow = 40;
constexpr int32_t kHeightMin = 48, kHeightMax = 96, kWeightMin = 80, kWeightMax = 400;

struct Default {
    int32_t label;
    uint16_t value, minimum, maximum, step;
    int32_t kind;
    const int16_t* choices;
    int32_t choiceCount;
};
// Takes the top value and the count from the list itself, so a text added there widens the range:
// the four roles give values 0 to 3.
template <size_t N>
constexpr Default choice(int32_t label, uint16_t value, const int16_t (&texts)[N],
                         int32_t kind = CF_KIND_CHOICE) {
    return {label, value, 0, static_cast<uint16_t>(N - 1), 1, kind, texts, static_cast<int32_t>(N)};
}
constexpr Default rating(int32_t label, uint16_t minimum = 5) {
    return {label, 50, minimum, 100, 5, CF_KIND_RATING, nullptr, 0};
}

// The place in this table is the field number, which the CF_ constants and the counts below rely
// on. From index 23 on, pitch types and their ratings alternate, which is why the code steps from
// type to type by 2.
constexpr Default kDefaults[CREATE_FIELDS] = {
    choice(335, 2, kPositions),
    {791, 10, 0, 99, 1, CF_KIND_NUMBER, nullptr, 0},
    {280, 71, kHeightMin, kHeightMax, 1, CF_KIND_HEIGHT, nullptr, 0},
    {402, 200, kWeightMin, kWeightMax, 5, CF_KIND_WEIGHT, nullptr, 0},
    choice(204, 0, kThrows),
    choice(203, 0, kBats),
    choice(1245, 0, kStances),
    choice(269, 1, kTwoWay),
    {373, 0, 0, 5, 1, CF_KIND_NUMBER, nullptr, 0},
    choice(278, 1, kHeadColours),
    choice(1114, 1, kHeadMarks),
    {261, 0, 0, 16, 1, CF_KIND_NUMBER, nullptr, 0},
    rating(235),
    rating(222),
    rating(1342),
    rating(1341),
    rating(363),
    rating(345),
    rating(265),
    rating(390),
    choice(879, 0, kRoles),
    choice(880, 0, kMotions),
    rating(869, 50),
    choice(866, 0, kPitchTypes, CF_KIND_PITCH),
    rating(kPitchRatingLabel),
    choice(867, 0, kPitchTypes, CF_KIND_PITCH),
    rating(kPitchRatingLabel),
    choice(868, 0, kPitchTypes, CF_KIND_PITCH),
    rating(kPitchRatingLabel),
};

// Invented names that unlock the wide ranges; spelt exactly as typed.
constexpr const char* kHiddenNames[CREATE_HIDDENNAMES] = {
    "zephyrkin",  "marblehead", "quillfeather", "bramblewick", "tinderbox",
    "copperfoot", "larkspur",   "wobblecrank",  "fennimoor",
};

bool is_pitch_type(int32_t f) { return f == CF_PITCH1 || f == CF_PITCH1 + 2 || f == CF_PITCH1 + 4; }

bool duplicate_pitch_types() {
    for (int32_t a = 0; a < 3; ++a)
        for (int32_t b = a + 1; b < 3; ++b) {
            const uint16_t va = CREATE_Fields[CF_PITCH1 + 2 * a].value;
            if (va != 0 && va == CREATE_Fields[CF_PITCH1 + 2 * b].value) return true;
        }
    return false;
}

// Passing one end lands on the other end itself: weight 390 plus 25 gives 80. The value comes in
// as int32_t so that a step below 0 is seen before it goes back into a uint16_t.
int32_t wrapped(const CreateField& field, int32_t value) {
    if (value > field.maximum) return field.minimum;
    if (value < field.minimum) return field.maximum;
    return value;
}

// One application of a pitch type's step: a slot that others follow never becomes "none".
int32_t step_pitch_type(const CreateField& field, int32_t value, int32_t delta, bool keepSet) {
    int32_t next = wrapped(field, value + delta);
    if (keepSet && next == 0) next = delta < 0 ? field.maximum : field.step;
    return next;
}

}  // namespace

CreateField CREATE_Fields[CREATE_FIELDS];

namespace {
// The table holds its defaults and the name "test" from program start.
[[maybe_unused]] const bool kStarted = [] {
    CREATE_SetDefaults();
    std::snprintf(CREATE_Fields[0].name, sizeof CREATE_Fields[0].name, "%s", "test");
    return true;
}();
}  // namespace

const uint8_t CREATE_StanceCodes[24] = {14, 20, 12, 24, 8,  25, 6,  19, 4, 1,  3,  5,
                                        13, 17, 22, 26, 15, 21, 10, 16, 7, 11, 23, 18};
const uint8_t CREATE_MotionCodes[10][2] = {{47, 48}, {51, 52}, {49, 50}, {40, 41}, {12, 11},
                                           {3, 6},   {55, 56}, {44, 39}, {32, 31}, {18, 24}};

// Also undoes the ranges set by CREATE_ApplyHiddenName. The name is left as it is, and a flash of
// 0 means that no field counts as flashing.
void CREATE_SetDefaults() {
    for (int32_t f = 0; f < CREATE_FIELDS; ++f) {
        const Default& d = kDefaults[f];
        CreateField& field = CREATE_Fields[f];
        field.label = d.label;
        field.value = d.value;
        field.minimum = d.minimum;
        field.maximum = d.maximum;
        field.step = d.step;
        field.flash = 0;
        field.kind = d.kind;
        field.choices = d.choices;
        field.choiceCount = d.choiceCount;
    }
}

void CREATE_ResetRanges() {
    CREATE_Fields[CF_HEIGHT].minimum = kHeightMin;
    CREATE_Fields[CF_HEIGHT].maximum = kHeightMax;
    CREATE_Fields[CF_WEIGHT].minimum = kWeightMin;
    CREATE_Fields[CF_WEIGHT].maximum = kWeightMax;
}

// Counts the pitches set in a row from the first slot, plus one for the slot after them: none set
// gives 1, all three give 4.
int32_t CREATE_PitchSlotCount() {
    int32_t count = 1;
    for (int32_t k = 0; k < 3 && CREATE_Fields[CF_PITCH1 + 2 * k].value != 0; ++k) ++count;
    return count;
}

// With no pitch set this gives 24, fields 0 to 23, so the first pitch type is the last one on
// view. Setting it gives 26, which adds its rating and the second type.
int32_t CREATE_VisibleFieldCount() { return 22 + 2 * CREATE_PitchSlotCount(); }

int32_t CREATE_ScrollItems() { return CREATE_Fields[CF_POSITION].value == 1 ? 22 : 13; }

// Returns -1 for a field that is unknown, locked or not visible, 1 when the value changed and 0
// when it stayed. Refused calls leave repeat untouched.
int32_t CREATE_StepField(int32_t f, int32_t direction, uint32_t now, CreateRepeat& repeat,
                         CreateLocks locks) {
    if (f < 0 || f >= CREATE_FIELDS) return -1;
    if ((locks.existing && (f == CF_POSITION || f == CF_JERSEY)) || (locks.leaguePlayer && f == CF_SKIN) ||
        f >= CREATE_VisibleFieldCount())
        return -1;
    CreateField& field = CREATE_Fields[f];
    int32_t step = field.step;
    if (field.kind >= CF_KIND_NUMBER && field.kind <= CF_KIND_WEIGHT) {
        // Unsigned subtraction keeps the gap right when the tick counter wraps past 0. A gap of 40
        // ticks or more, or another field, starts the count again.
        if (repeat.field == f && now - repeat.tick < static_cast<uint32_t>(kRepeatWindow))
            ++repeat.count;
        else
            repeat.count = 1;
        repeat.field = f;
        repeat.tick = now;
        static constexpr int32_t kFactors[3] = {1, 2, 5};
        // Presses 1 to 4 use factor 1, presses 5 to 9 factor 2 and later ones factor 5, so the
        // weight step of 5 grows to 25.
        const int32_t index = repeat.count / 5 < 2 ? repeat.count / 5 : 2;
        step *= kFactors[index];
    } else {
        step = 1;
    }
    const int32_t delta = direction < 0 ? -step : step;
    const int32_t before = field.value;
    if (is_pitch_type(f)) {
        // True for a type that has a set slot after it. With two pitches set the limit is 19 + 6 =
        // 25, so field 23 may not become none but field 25 may. A gap would make
        // CREATE_PitchSlotCount stop early and hide the later pitch.
        const bool keepSet = f < 19 + 2 * CREATE_PitchSlotCount();
        field.value = static_cast<uint16_t>(step_pitch_type(field, before, delta, keepSet));
        // Each type once: skip past the types the other slots hold (at most one lap).
        for (int32_t lap = 0; lap <= field.maximum && duplicate_pitch_types(); ++lap)
            field.value = static_cast<uint16_t>(step_pitch_type(field, field.value, delta, keepSet));
    } else {
        field.value = static_cast<uint16_t>(wrapped(field, before + delta));
    }
    return field.value != before ? 1 : 0;
}

// Checks at most the last two characters before a trailing '_' cursor and closes gaps in place:
// Bob7_ becomes Bob_. Earlier characters are taken as they stand. The result is never longer than
// the input, so the buffer need not grow.
void CREATE_FilterName(char* name) {
    size_t length = std::strlen(name);
    const bool cursor = length > 0 && name[length - 1] == '_';
    if (cursor) --length;
    const size_t first = length > 2 ? length - 2 : 0;
    size_t out = first;
    for (size_t i = first; i < length; ++i) {
        const char c = name[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ') name[out++] = c;
    }
    if (cursor) name[out++] = '_';
    name[out] = '\0';
}

void CREATE_TrimName(char* name) {
    size_t length = std::strlen(name);
    while (length > 0 && name[length - 1] == ' ') name[--length] = '\0';
}

bool CREATE_NameIsBlank(const char* name) {
    for (; *name != '\0'; ++name)
        if (*name != ' ') return false;
    return true;
}

// The match is exact in case and length, so trailing spaces have to be cut with CREATE_TrimName
// beforehand.
bool CREATE_IsHiddenName(const char* name) {
    for (const char* hidden : kHiddenNames)
        if (std::strcmp(name, hidden) == 0) return true;
    return false;
}

// A name that is not in the list changes nothing. After a match the new ranges hold until
// CREATE_ResetRanges or CREATE_SetDefaults puts the usual ones back.
bool CREATE_ApplyHiddenName(const char* name) {
    if (!CREATE_IsHiddenName(name)) return false;
    CREATE_Fields[CF_HEIGHT].minimum = 12;
    CREATE_Fields[CF_HEIGHT].maximum = 127;
    CREATE_Fields[CF_WEIGHT].minimum = 100;
    CREATE_Fields[CF_WEIGHT].maximum = 450;
    for (CreateField& field : CREATE_Fields)
        if (field.kind == CF_KIND_RATING) field.value = field.maximum;
    return true;
}

int32_t CREATE_GradeText(int32_t value) {
    if (value <= 0) return kNoGrade;
    // Each grade spans 17 points: 50 / 17 is 2 and gives text 311. The last grade takes everything
    // from 85 up.
    const int32_t index = value / 17 < 5 ? value / 17 : 5;
    return kGrades[index];
}

// Gives either a text id or a written string; the one not used stays -1 or empty, and an unknown
// field leaves both that way.
void CREATE_ValueText(int32_t f, uint32_t now, int32_t* textId, char* text, size_t size) {
    *textId = -1;
    if (size > 0) text[0] = '\0';
    if (f < 0 || f >= CREATE_FIELDS) return;
    const CreateField& field = CREATE_Fields[f];
    const bool flashing = now < field.flash;
    switch (field.kind) {
    case CF_KIND_CHOICE:
    case CF_KIND_PITCH:
        if (field.value < field.choiceCount) *textId = field.choices[field.value];
        break;
    case CF_KIND_NUMBER: std::snprintf(text, size, "%d", field.value); break;
    case CF_KIND_RATING:
        // A rating shows its number until the flash tick is reached, then its grade.
        if (flashing)
            std::snprintf(text, size, "%d%%", field.value);
        else
            *textId = CREATE_GradeText(field.value);
        break;
    case CF_KIND_HEIGHT: std::snprintf(text, size, "%d ' %d\"", field.value / 12, field.value % 12); break;
    case CF_KIND_WEIGHT: std::snprintf(text, size, "%d lbs", field.value); break;
    default: break;
    }
}

int32_t CREATE_LabelText(int32_t f, uint32_t now) {
    if (f < 0 || f >= CREATE_FIELDS) return -1;
    // A pitch's rating is labelled after the type in the field before it: type 3 gives text 873.
    // While that type flashes, or when it is 0, the plain label 870 is used.
    if (f > 0 && CREATE_Fields[f - 1].kind == CF_KIND_PITCH) {
        const CreateField& type = CREATE_Fields[f - 1];
        return now < type.flash ? kPitchRatingLabel : kPitchRatingLabel + type.value;
    }
    return CREATE_Fields[f].label;
}
