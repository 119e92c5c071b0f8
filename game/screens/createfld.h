#pragma once
// The 29 editable fields of the create-a-player screen: the static table, its defaults and
// ranges, the stepping rules of the arrows, the name rules and the texts of a row.
#include <cstddef>
#include <cstdint>

enum : int32_t {
    CREATE_FIELDS = 29,
    CREATE_NAMEMAX = 29,  // typed characters of a name
    CREATE_ROWS = 8,
    CREATE_HIDDENNAMES = 9,
};

// Field numbers the screens and the records name.
enum : int32_t {
    CF_POSITION = 0,
    CF_JERSEY = 1,
    CF_HEIGHT = 2,
    CF_WEIGHT = 3,
    CF_THROWS = 4,
    CF_BATS = 5,
    CF_STANCE = 6,
    CF_TWOWAY = 7,
    CF_SKIN = 8,
    CF_HEADCOLOUR = 9,
    CF_HEADMARK = 10,
    CF_HEADPART = 11,
    CF_RATING1 = 12,
    CF_RATING8 = 19,
    CF_ROLE = 20,
    CF_MOTION = 21,
    CF_FASTBALL = 22,
    CF_PITCH1 = 23,  // pitch slot k: type 23 + 2k, rating 24 + 2k
    CF_PITCHRATING1 = 24,
};

// Display kinds of a field's value.
enum : int32_t {
    CF_KIND_CHOICE = 0,
    CF_KIND_NUMBER = 1,
    CF_KIND_RATING = 2,
    CF_KIND_HEIGHT = 3,
    CF_KIND_WEIGHT = 4,
    CF_KIND_PITCH = 5,
};

struct CreateField {
    char name[32];  // field 0 only: the typed name (the edit cursor may follow)
    int32_t label;  // front-end text id
    uint16_t value, minimum, maximum, step;
    uint32_t flash;  // tick until which the value shows its changing form
    int32_t kind;
    const int16_t* choices;  // text id by value (choice and pitch-type fields)
    int32_t choiceCount;
};
extern CreateField CREATE_Fields[CREATE_FIELDS];

// Every field to the value a new player starts with; the name is left alone.
void CREATE_SetDefaults();
// Field 2 and 3 back to their normal ranges (a hidden name widens them).
void CREATE_ResetRanges();

// 1 + the pitch-type fields set before the first unset one (1..4).
int32_t CREATE_PitchSlotCount();
// Fields shown and steppable: 22 + 2 x the pitch-slot count.
int32_t CREATE_VisibleFieldCount();
// Items of the rows' scroll bar: 22 for a pitcher, 13 otherwise.
int32_t CREATE_ScrollItems();

// The arrows' acceleration: the field last stepped, the tick of that step and the repeat count.
struct CreateRepeat {
    int32_t field = -1;
    uint32_t tick = 0;
    int32_t count = 0;
};
// Locks that refuse a step: menu flag 8 locks fields 0 and 1, a league player's skin tone.
struct CreateLocks {
    bool existing;
    bool leaguePlayer;
};
// Steps field f by +1 (right) or -1 (left) times its step at tick `now`. Returns 1 when the
// value changed, 0 when it stayed, -1 when the step was refused (sound 1009 is the caller's).
int32_t CREATE_StepField(int32_t f, int32_t direction, uint32_t now, CreateRepeat& repeat, CreateLocks locks);

// The name filter of every frame: of the last two characters, one that is no ASCII letter or
// space is removed; a trailing edit cursor "_" stays at the end.
void CREATE_FilterName(char* name);
// Trailing spaces removed (the end of the name entry).
void CREATE_TrimName(char* name);
bool CREATE_NameIsBlank(const char* name);
// A hidden name (exact match) widens height and weight and sets every rating to its maximum.
bool CREATE_IsHiddenName(const char* name);
bool CREATE_ApplyHiddenName(const char* name);

// The grade word's text id of a rating value.
int32_t CREATE_GradeText(int32_t value);
// The value text of field f at tick `now`: a text id in *textId (or -1) and the formatted
// number in text (empty when a text id is used).
void CREATE_ValueText(int32_t f, uint32_t now, int32_t* textId, char* text, size_t size);
// The label text id shown for field f at tick `now` (a pitch rating names its pitch type).
int32_t CREATE_LabelText(int32_t f, uint32_t now);

// Record codes of the stance and motion choices.
extern const uint8_t CREATE_StanceCodes[24];
extern const uint8_t CREATE_MotionCodes[10][2];
