#pragma once
// The stadium pick screen (screen 3): the list of stadiums in display order, the facts card of
// each stadium, and the rules of which list positions can be chosen.
#include <cstddef>
#include <cstdint>

enum : int32_t {
    STADPICK_ENTRIES = 38,
    STADPICK_STADIUMS = 38,
    STADPICK_DESCRIPTION_LINES = 10,
    STADPICK_VISIBLE_ROWS = 16,
    STADPICK_FIRST_BONUS = 30,  // list positions 30..32 must be unlocked
    STADPICK_LAST_BONUS = 32,
    STADPICK_FIRST_CONTEST = 34,  // the contest stadiums' positions 34..37
    STADPICK_LAST_CONTEST = 37,
};

struct StadiumListEntry {
    int32_t nameText;
    int32_t stadium;
};
static_assert(sizeof(StadiumListEntry) == 8);

// A stadium's facts, packed as the installation's table keeps them: the picture file, the
// text ids of its name, city, club, surface and kind, and its figures as text.
struct StadiumFacts {
    char picture[9];
    uint8_t nameText[2];
    uint8_t cityText[2];
    uint8_t clubText[2];
    char capacity[8];
    uint8_t surfaceText[2];
    uint8_t kindText[2];
    char opened[5];
    char left[4];
    char centre[4];
    char right[4];
};
static_assert(sizeof(StadiumFacts) == 44);
static_assert(offsetof(StadiumFacts, capacity) == 15 && offsetof(StadiumFacts, opened) == 27);

extern const StadiumListEntry STADPICK_List[STADPICK_ENTRIES];
const StadiumFacts* STADPICK_Facts(int32_t stadium);  // null outside 0..37
const char* STADPICK_Description(int32_t stadium, int32_t line);
const char* STADPICK_StadiumName(int32_t stadium);  // the wording of its name text
int32_t STADPICK_Text16(const uint8_t field[2]);

struct StadiumPickState {
    int32_t first, last;  // the range of list positions
    int32_t position;
    int32_t enteredWith33;
    int32_t network, client;
};
extern StadiumPickState STADPICK_state;

// The range of the mode: the target contest's stadiums, else the league and bonus stadiums.
void STADPICK_SetRange();
// The list position shown for a stadium id (33 shown as 32), within the range.
int32_t STADPICK_PositionOf(int32_t stadium);
// 1 when the position can be chosen now.
int32_t STADPICK_IsSelectable(int32_t position);
// The next choosable position in the step's direction, wrapping at the range's ends.
int32_t STADPICK_Step(int32_t position, int32_t step);
// The list overlay's scroll bar: item count and starting value.
int32_t STADPICK_ScrollCount();
int32_t STADPICK_ScrollStart(int32_t position);
// The joiner follows the host's stadium from the set-up record; answers 1 when it changed.
int32_t STADPICK_FollowHost();
// FORWARD: the chosen position's stadium becomes the match stadium and the set-up's.
void STADPICK_Choose(int32_t position);

int32_t STADPICK_Screen();
const char* STADPICK_SlotName(int32_t slot);  // null past the binding table
