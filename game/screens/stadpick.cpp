/*
 * Supplies the stadium picker with its data and its cursor rules. Two numberings run through it: a
 * position is a row of STADPICK_List, while a stadium number indexes the names, facts and
 * descriptions, and STADPICK_PositionOf and STADPICK_Choose convert between them.
 * STADPICK_SetRange stores the first and last position in STADPICK_state, and the lookup, stepping
 * and scroll count work within those bounds, so it has to run before them. The facts card is built
 * once, on first use, from the source tables here. A choice goes to both the match and the shared
 * setup, from which STADPICK_FollowHost picks up the other side's stadium.
 */
#include "game/screens/stadpick.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/league/matchsetup.h"
#include "game/league/reward.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/screens/hrdsetup.h"
#include "game/shell/lang.h"

// Shared by the functions below: first and last bound the cursor, position is where it stands, and
// network and enteredWith33 decide which bonus rows can be picked.
StadiumPickState STADPICK_state;

// The row index is the picker position; each row pairs a name text with a stadium number. The
// first thirty rows hold stadiums 0 to 29 once each, but not in number order: stadium 0 is at
// position 9. From row 30 on, position and stadium agree except in row 32, which holds stadium 33.
// That stadium therefore appears twice, in rows 32 and 33, and stadium 32 has no row.
const StadiumListEntry STADPICK_List[STADPICK_ENTRIES] = {
    {607, 3},   {608, 9},   {609, 14},  {610, 24},  {611, 20},  {612, 6},   {613, 4},   {614, 15},
    {615, 16},  {616, 0},   {617, 21},  {618, 10},  {619, 8},   {620, 5},   {621, 7},   {622, 22},
    {623, 1},   {624, 27},  {625, 18},  {626, 26},  {627, 17},  {628, 2},   {629, 28},  {630, 13},
    {631, 23},  {632, 12},  {633, 25},  {634, 29},  {635, 19},  {636, 11},  {1118, 30}, {1119, 31},
    {1252, 33}, {1252, 33}, {1120, 34}, {1121, 35}, {1203, 36}, {1252, 37},
};

namespace {

// The first is a value of gameMode, compared whole; the second is a bit mask for
// HRD_setup.options.
constexpr int32_t kContestMode = 5, kTargetVariant = 2;
// The first two and the last mix numberings: kLeagueFirst and kLeagueLast are positions, while
// kShownAs32 is the stadium number found at position 32. kTeamStadiums serves both, since the team
// stadiums fill the first thirty rows and also have the numbers 0 to 29.
constexpr int32_t kLeagueFirst = 0, kLeagueLast = 32, kTeamStadiums = 30, kShownAs32 = 33;
// Surface and kind texts of the front-end bank (none yet: the card shows the description).
constexpr int32_t kSurfaceTexts[2] = {0, 0}, kKindTexts[3] = {0, 0, 0};

// Names, facts and the ten description lines of every stadium; all invented.
const char* const kStadiumNames[STADPICK_STADIUMS] = {
    "Copperline Park",      "Windmere Field",        "Bramblewood Grounds",
    "Lanternhill Yard",     "Saltmarsh Park",        "Ironbridge Field",
    "Juniper Stadium",      "Foxglove Grounds",      "Mapleton Park",
    "Stonegate Field",      "Kestrel Grounds",       "Harrowgate Yard",
    "Bluewater Park",       "Thistle Field",         "Pinecrest Stadium",
    "Quarry Grounds",       "Marigold Park",         "Alder Field",
    "Driftwood Grounds",    "Beacon Yard",           "Larkspur Park",
    "Cobalt Field",         "Hollowbrook Stadium",   "Tinsmith Grounds",
    "Wheatfield Park",      "Oxbow Field",           "Chestnut Grounds",
    "Sparrow Yard",         "Ridgeway Park",         "Lantern Bay Field",
    "Orbit Dome",           "Tidewater Isle Park",   "Sandstone Dunes Field",
    "Starlight Derby Yard", "Meadowlark Derby Yard", "Pennant Derby Yard",
    "Longshot Derby Yard",  "Bullseye Derby Yard",
};

// Source form of a facts card, with numbers still as integers. The surface and kind codes index
// kSurfaceTexts and kKindTexts directly, so a new code needs a new entry there first, or the read
// goes past the array.
struct FactsSource {
    const char* picture;
    const char* capacity;
    int32_t surface;  // 0 grass, 1 turf
    int32_t kind;     // 0 open air, 1 covered, 2 contest yard
    int32_t year;
    int32_t left, centre, right;
};
// Indexed by stadium number, not by picker position. Year, capacity, surface and distances are
// written out again in kDescriptions, so a change here needs the same change there: row 0 has
// 1970, 38,564 and 332, 413, 345, and so do the lines for Copperline Park.
constexpr FactsSource kFacts[STADPICK_STADIUMS] = {
    {"st00.psh", "38,564", 0, 0, 1970, 332, 413, 345}, {"st01.psh", "38,670", 0, 0, 1957, 343, 401, 327},
    {"st02.psh", "40,571", 0, 0, 1934, 345, 415, 328}, {"st03.psh", "37,912", 1, 0, 1965, 320, 409, 337},
    {"st04.psh", "56,346", 1, 0, 1983, 337, 418, 326}, {"st05.psh", "55,837", 1, 0, 1982, 334, 412, 339},
    {"st06.psh", "51,492", 0, 0, 1997, 337, 400, 322}, {"st07.psh", "40,604", 0, 0, 1934, 336, 416, 335},
    {"st08.psh", "35,160", 0, 0, 1939, 332, 396, 318}, {"st09.psh", "46,422", 0, 0, 1970, 332, 418, 336},
    {"st10.psh", "56,086", 0, 0, 1975, 339, 395, 343}, {"st11.psh", "34,323", 0, 0, 1925, 324, 416, 328},
    {"st12.psh", "54,568", 1, 0, 1979, 318, 395, 320}, {"st13.psh", "48,885", 1, 0, 1994, 326, 402, 332},
    {"st14.psh", "45,199", 1, 0, 1930, 332, 416, 336}, {"st15.psh", "43,493", 0, 0, 1967, 340, 403, 342},
    {"st16.psh", "35,165", 1, 0, 1926, 343, 408, 329}, {"st17.psh", "55,022", 1, 0, 1952, 330, 419, 334},
    {"st18.psh", "47,194", 1, 0, 1997, 319, 399, 325}, {"st19.psh", "54,727", 0, 0, 1979, 337, 396, 318},
    {"st20.psh", "47,316", 0, 0, 1998, 329, 410, 343}, {"st21.psh", "55,065", 1, 0, 1942, 337, 412, 328},
    {"st22.psh", "32,086", 0, 0, 1924, 319, 406, 328}, {"st23.psh", "34,072", 0, 0, 1926, 337, 406, 342},
    {"st24.psh", "31,245", 0, 0, 1963, 321, 420, 343}, {"st25.psh", "50,907", 1, 0, 1951, 325, 406, 342},
    {"st26.psh", "44,824", 1, 0, 1966, 335, 416, 326}, {"st27.psh", "55,099", 0, 0, 1972, 318, 408, 321},
    {"st28.psh", "45,788", 0, 0, 1994, 341, 399, 339}, {"st29.psh", "35,659", 0, 0, 1933, 339, 407, 335},
    {"st30.psh", "35,406", 0, 1, 1913, 323, 404, 345}, {"st31.psh", "49,787", 0, 0, 1929, 323, 419, 333},
    {"st32.psh", "51,223", 0, 0, 1993, 323, 396, 318}, {"st33.psh", "28,500", 0, 2, 1999, 330, 400, 330},
    {"st34.psh", "29,000", 1, 2, 1999, 330, 400, 330}, {"st35.psh", "29,500", 0, 2, 1999, 330, 400, 330},
    {"st36.psh", "30,000", 0, 2, 1999, 330, 400, 330}, {"st37.psh", "30,500", 0, 2, 1999, 330, 400, 330},
};

// Rows follow the stadium numbers, in step with kStadiumNames and kFacts. Each row must fill all
// its lines: a missing string would become a null pointer, which STADPICK_Description would hand
// out as it is.
const char* const kDescriptions[STADPICK_STADIUMS][STADPICK_DESCRIPTION_LINES] = {
    {"Copperline Park opened in 1970", "and holds 38,564 fans.", "It sits near the harbour edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 332 feet,", "centre 413 and right 345.",
     "Warm evenings carry the ball well.", "Kids chase fouls along the terraces.",
     "Its corners reward a strong arm.", "A fine place to watch a game."},
    {"Windmere Field opened in 1957", "and holds 38,670 fans.", "It sits near the river edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 343 feet,", "centre 401 and right 327.",
     "The wind off the stands helps fly balls.", "Vendors sell roasted nuts by the bag.",
     "Hitters love its short porch.", "A fine place to watch a game."},
    {"Bramblewood Grounds opened in 1934", "and holds 40,571 fans.", "It sits near the valley edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 345 feet,", "centre 415 and right 328.",
     "The wind off the stands helps fly balls.", "Vendors sell roasted nuts by the bag.",
     "Bunts die in its thick infield.", "A fine place to watch a game."},
    {"Lanternhill Yard opened in 1965", "and holds 37,912 fans.", "It sits near the hill edge of town,",
     "on artificial turf kept by a proud crew.", "Left field runs 320 feet,", "centre 409 and right 337.",
     "Warm evenings carry the ball well.", "Fans ring cowbells after every run.",
     "Its corners reward a strong arm.", "A fine place to watch a game."},
    {"Saltmarsh Park opened in 1983", "and holds 56,346 fans.", "It sits near the lake edge of town,",
     "on artificial turf kept by a proud crew.", "Left field runs 337 feet,", "centre 418 and right 326.",
     "Heavy air keeps long drives inside.", "The scoreboard plays a brass fanfare.",
     "Hitters love its short porch.", "Every seat sees the whole diamond."},
    {"Ironbridge Field opened in 1982", "and holds 55,837 fans.", "It sits near the prairie edge of town,",
     "on artificial turf kept by a proud crew.", "Left field runs 334 feet,", "centre 412 and right 339.",
     "A high wall in left robs line drives.", "Kids chase fouls along the terraces.",
     "Bunts die in its thick infield.", "Every seat sees the whole diamond."},
    {"Juniper Stadium opened in 1997", "and holds 51,492 fans.", "It sits near the bay edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 337 feet,", "centre 400 and right 322.",
     "A high wall in left robs line drives.", "Kids chase fouls along the terraces.",
     "Pitchers like its deep alleys.", "A fine place to watch a game."},
    {"Foxglove Grounds opened in 1934", "and holds 40,604 fans.", "It sits near the mill edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 336 feet,", "centre 416 and right 335.",
     "Heavy air keeps long drives inside.", "The scoreboard plays a brass fanfare.",
     "Hitters love its short porch.", "Sunday crowds fill it early."},
    {"Mapleton Park opened in 1939", "and holds 35,160 fans.", "It sits near the canyon edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 332 feet,", "centre 396 and right 318.",
     "A high wall in left robs line drives.", "Vendors sell roasted nuts by the bag.",
     "Its corners reward a strong arm.", "Sunday crowds fill it early."},
    {"Stonegate Field opened in 1970", "and holds 46,422 fans.", "It sits near the plain edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 332 feet,", "centre 418 and right 336.",
     "Heavy air keeps long drives inside.", "Fans ring cowbells after every run.",
     "Its corners reward a strong arm.", "A fine place to watch a game."},
    {"Kestrel Grounds opened in 1975", "and holds 56,086 fans.", "It sits near the harbour edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 339 feet,", "centre 395 and right 343.",
     "Heavy air keeps long drives inside.", "Kids chase fouls along the terraces.",
     "Its corners reward a strong arm.", "Every seat sees the whole diamond."},
    {"Harrowgate Yard opened in 1925", "and holds 34,323 fans.", "It sits near the river edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 324 feet,", "centre 416 and right 328.",
     "Warm evenings carry the ball well.", "The scoreboard plays a brass fanfare.",
     "Bunts die in its thick infield.", "A fine place to watch a game."},
    {"Bluewater Park opened in 1979", "and holds 54,568 fans.", "It sits near the valley edge of town,",
     "on artificial turf kept by a proud crew.", "Left field runs 318 feet,", "centre 395 and right 320.",
     "Warm evenings carry the ball well.", "Fans ring cowbells after every run.",
     "Bunts die in its thick infield.", "A fine place to watch a game."},
    {"Thistle Field opened in 1994", "and holds 48,885 fans.", "It sits near the hill edge of town,",
     "on artificial turf kept by a proud crew.", "Left field runs 326 feet,", "centre 402 and right 332.",
     "The wind off the stands helps fly balls.", "The scoreboard plays a brass fanfare.",
     "Hitters love its short porch.", "Night games here glow for miles."},
    {"Pinecrest Stadium opened in 1930", "and holds 45,199 fans.", "It sits near the lake edge of town,",
     "on artificial turf kept by a proud crew.", "Left field runs 332 feet,", "centre 416 and right 336.",
     "Warm evenings carry the ball well.", "Fans ring cowbells after every run.",
     "Hitters love its short porch.", "A fine place to watch a game."},
    {"Quarry Grounds opened in 1967", "and holds 43,493 fans.", "It sits near the prairie edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 340 feet,", "centre 403 and right 342.",
     "A high wall in left robs line drives.", "Fans ring cowbells after every run.",
     "Hitters love its short porch.", "Every seat sees the whole diamond."},
    {"Marigold Park opened in 1926", "and holds 35,165 fans.", "It sits near the bay edge of town,",
     "on artificial turf kept by a proud crew.", "Left field runs 343 feet,", "centre 408 and right 329.",
     "Heavy air keeps long drives inside.", "Fans ring cowbells after every run.",
     "Bunts die in its thick infield.", "Night games here glow for miles."},
    {"Alder Field opened in 1952", "and holds 55,022 fans.", "It sits near the mill edge of town,",
     "on artificial turf kept by a proud crew.", "Left field runs 330 feet,", "centre 419 and right 334.",
     "A high wall in left robs line drives.", "Vendors sell roasted nuts by the bag.",
     "Hitters love its short porch.", "Night games here glow for miles."},
    {"Driftwood Grounds opened in 1997", "and holds 47,194 fans.", "It sits near the canyon edge of town,",
     "on artificial turf kept by a proud crew.", "Left field runs 319 feet,", "centre 399 and right 325.",
     "A high wall in left robs line drives.", "Vendors sell roasted nuts by the bag.",
     "Bunts die in its thick infield.", "Sunday crowds fill it early."},
    {"Beacon Yard opened in 1979", "and holds 54,727 fans.", "It sits near the plain edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 337 feet,", "centre 396 and right 318.",
     "A high wall in left robs line drives.", "Vendors sell roasted nuts by the bag.",
     "Bunts die in its thick infield.", "Night games here glow for miles."},
    {"Larkspur Park opened in 1998", "and holds 47,316 fans.", "It sits near the harbour edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 329 feet,", "centre 410 and right 343.",
     "A high wall in left robs line drives.", "Kids chase fouls along the terraces.",
     "Its corners reward a strong arm.", "Night games here glow for miles."},
    {"Cobalt Field opened in 1942", "and holds 55,065 fans.", "It sits near the river edge of town,",
     "on artificial turf kept by a proud crew.", "Left field runs 337 feet,", "centre 412 and right 328.",
     "The wind off the stands helps fly balls.", "Fans ring cowbells after every run.",
     "Hitters love its short porch.", "Every seat sees the whole diamond."},
    {"Hollowbrook Stadium opened in 1924", "and holds 32,086 fans.", "It sits near the valley edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 319 feet,", "centre 406 and right 328.",
     "The wind off the stands helps fly balls.", "Fans ring cowbells after every run.",
     "Hitters love its short porch.", "Sunday crowds fill it early."},
    {"Tinsmith Grounds opened in 1926", "and holds 34,072 fans.", "It sits near the hill edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 337 feet,", "centre 406 and right 342.",
     "Heavy air keeps long drives inside.", "The scoreboard plays a brass fanfare.",
     "Hitters love its short porch.", "A fine place to watch a game."},
    {"Wheatfield Park opened in 1963", "and holds 31,245 fans.", "It sits near the lake edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 321 feet,", "centre 420 and right 343.",
     "The wind off the stands helps fly balls.", "Kids chase fouls along the terraces.",
     "Its corners reward a strong arm.", "Night games here glow for miles."},
    {"Oxbow Field opened in 1951", "and holds 50,907 fans.", "It sits near the prairie edge of town,",
     "on artificial turf kept by a proud crew.", "Left field runs 325 feet,", "centre 406 and right 342.",
     "A high wall in left robs line drives.", "Fans ring cowbells after every run.",
     "Hitters love its short porch.", "Sunday crowds fill it early."},
    {"Chestnut Grounds opened in 1966", "and holds 44,824 fans.", "It sits near the bay edge of town,",
     "on artificial turf kept by a proud crew.", "Left field runs 335 feet,", "centre 416 and right 326.",
     "Heavy air keeps long drives inside.", "Vendors sell roasted nuts by the bag.",
     "Its corners reward a strong arm.", "A fine place to watch a game."},
    {"Sparrow Yard opened in 1972", "and holds 55,099 fans.", "It sits near the mill edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 318 feet,", "centre 408 and right 321.",
     "The wind off the stands helps fly balls.", "Vendors sell roasted nuts by the bag.",
     "Bunts die in its thick infield.", "A fine place to watch a game."},
    {"Ridgeway Park opened in 1994", "and holds 45,788 fans.", "It sits near the canyon edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 341 feet,", "centre 399 and right 339.",
     "Heavy air keeps long drives inside.", "The scoreboard plays a brass fanfare.",
     "Hitters love its short porch.", "Night games here glow for miles."},
    {"Lantern Bay Field opened in 1933", "and holds 35,659 fans.", "It sits near the plain edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 339 feet,", "centre 407 and right 335.",
     "A high wall in left robs line drives.", "The scoreboard plays a brass fanfare.",
     "Bunts die in its thick infield.", "Night games here glow for miles."},
    {"Orbit Dome opened in 1913", "and holds 35,406 fans.", "It sits near the harbour edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 323 feet,", "centre 404 and right 345.",
     "The wind off the stands helps fly balls.", "The scoreboard plays a brass fanfare.",
     "Its corners reward a strong arm.", "A fine place to watch a game."},
    {"Tidewater Isle Park opened in 1929", "and holds 49,787 fans.", "It sits near the river edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 323 feet,", "centre 419 and right 333.",
     "Warm evenings carry the ball well.", "The scoreboard plays a brass fanfare.",
     "Pitchers like its deep alleys.", "Sunday crowds fill it early."},
    {"Sandstone Dunes Field opened in 1993", "and holds 51,223 fans.",
     "It sits near the valley edge of town,", "on natural grass kept by a proud crew.",
     "Left field runs 323 feet,", "centre 396 and right 318.", "A high wall in left robs line drives.",
     "The scoreboard plays a brass fanfare.", "Its corners reward a strong arm.",
     "Night games here glow for miles."},
    {"Starlight Derby Yard opened in 1999", "and holds 28,500 fans.", "It sits near the hill edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 330 feet,", "centre 400 and right 330.",
     "The wind off the stands helps fly balls.", "Vendors sell roasted nuts by the bag.",
     "Its corners reward a strong arm.", "Every seat sees the whole diamond."},
    {"Meadowlark Derby Yard opened in 1999", "and holds 29,000 fans.", "It sits near the lake edge of town,",
     "on artificial turf kept by a proud crew.", "Left field runs 330 feet,", "centre 400 and right 330.",
     "Heavy air keeps long drives inside.", "Fans ring cowbells after every run.",
     "Its corners reward a strong arm.", "Sunday crowds fill it early."},
    {"Pennant Derby Yard opened in 1999", "and holds 29,500 fans.", "It sits near the prairie edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 330 feet,", "centre 400 and right 330.",
     "Warm evenings carry the ball well.", "Vendors sell roasted nuts by the bag.",
     "Bunts die in its thick infield.", "Night games here glow for miles."},
    {"Longshot Derby Yard opened in 1999", "and holds 30,000 fans.", "It sits near the bay edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 330 feet,", "centre 400 and right 330.",
     "Warm evenings carry the ball well.", "Kids chase fouls along the terraces.",
     "Hitters love its short porch.", "Sunday crowds fill it early."},
    {"Bullseye Derby Yard opened in 1999", "and holds 30,500 fans.", "It sits near the mill edge of town,",
     "on natural grass kept by a proud crew.", "Left field runs 330 feet,", "centre 400 and right 330.",
     "Warm evenings carry the ball well.", "Vendors sell roasted nuts by the bag.",
     "Pitchers like its deep alleys.", "Every seat sees the whole diamond."},
};

// Stores the low byte first, the order STADPICK_Text16 reads back: 607 is 0x25F and becomes 0x5F,
// 0x02. Bits above the sixteenth are dropped.
void put16(uint8_t field[2], int32_t value) {
    field[0] = static_cast<uint8_t>(value & 0xFF);
    field[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// Copies text into a fixed field and cuts it without notice when it is too long: a field of 5
// bytes would keep "38,5" of "38,564". The text pointer must not be null.
template <size_t N>
void put_text(char (&field)[N], const char* text) {
    // The zero fill supplies the terminator, because the copy below leaves out the one in the
    // source and stops at N - 1 bytes. It also leaves no stale bytes after a short text.
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(std::strlen(text), N - 1));
}

// Searches by stadium number and returns the first match. Stadium 33 has two rows, but both carry
// text 1252, so it does not matter which is found. Stadium 32 has no row and gets 0.
int32_t name_text_of(int32_t stadium) {
    for (const StadiumListEntry& e : STADPICK_List)
        if (e.stadium == stadium) return e.nameText;
    return 0;
}

// Converts kFacts into the fixed-size records that STADPICK_Facts hands out, one per stadium
// number. All the work is in the constructor, and the rows are reached only through the const
// reference from facts().
struct FactsTable {
    StadiumFacts rows[STADPICK_STADIUMS];
    FactsTable() : rows{} {
        for (int32_t id = 0; id < STADPICK_STADIUMS; ++id) {
            const FactsSource& f = kFacts[id];
            StadiumFacts& r = rows[id];
            put_text(r.picture, f.picture);
            put16(r.nameText, name_text_of(id));
            // The stadium number doubles as the team number here, which holds for the thirty team
            // stadiums alone. The others have no home club and get 0 for city and club.
            put16(r.cityText, id < kTeamStadiums ? LANG_TeamCityTextId(id) : 0);
            put16(r.clubText, id < kTeamStadiums ? LANG_TeamNameTextId(id) : 0);
            put_text(r.capacity, f.capacity);
            // The codes are used as indexes without a check, so kFacts must keep surface at 0 or 1
            // and kind between 0 and 2.
            put16(r.surfaceText, kSurfaceTexts[f.surface]);
            put16(r.kindText, kKindTexts[f.kind]);
            // One buffer serves the year and the three distances in turn, which works because
            // put_text copies each one out before the next is printed. It holds seven characters,
            // enough for four-digit years and three-digit distances.
            char text[8];
            std::snprintf(text, sizeof text, "%d", f.year);
            put_text(r.opened, text);
            std::snprintf(text, sizeof text, "%d", f.left);
            put_text(r.left, text);
            std::snprintf(text, sizeof text, "%d", f.centre);
            put_text(r.centre, text);
            std::snprintf(text, sizeof text, "%d", f.right);
            put_text(r.right, text);
        }
    }
};

const FactsTable& facts() {
    // Built on the first call and not at program start, so the language lookups in the constructor
    // wait until a card is wanted. The table is not rebuilt afterwards: text ids taken then stay
    // for the rest of the run.
    static const FactsTable table;
    return table;
}

StadiumPickState& st() { return STADPICK_state; }

// Both conditions are needed: the mode alone keeps the league range. With mode 5, options of 3
// contain the bit and give true, while options of 1 give false.
bool contest_range() {
    return SETTINGS_Get()->gameMode == kContestMode && (HRD_setup.options & kTargetVariant) != 0;
}

}  // namespace

// Takes a stadium number, not a position, and gives null outside the table. The pointer leads into
// a table that lives as long as the program, so the caller must not free it and may keep it.
const StadiumFacts* STADPICK_Facts(int32_t stadium) {
    return stadium >= 0 && stadium < STADPICK_STADIUMS ? &facts().rows[stadium] : nullptr;
}

// Either index out of range gives an empty string and not null, so the result can be drawn without
// a test.
const char* STADPICK_Description(int32_t stadium, int32_t line) {
    if (stadium < 0 || stadium >= STADPICK_STADIUMS || line < 0 || line >= STADPICK_DESCRIPTION_LINES)
        return "";
    return kDescriptions[stadium][line];
}

// Expects a stadium number; a picker position has to go through STADPICK_List first, as position 0
// is stadium 3.
const char* STADPICK_StadiumName(int32_t stadium) {
    return stadium >= 0 && stadium < STADPICK_STADIUMS ? kStadiumNames[stadium] : "";
}

// Reverses put16: 0x5F, 0x02 gives 95 + 512 = 607. The result lies between 0 and 65535, so a
// negative number stored there does not come back negative.
int32_t STADPICK_Text16(const uint8_t field[2]) { return field[0] | field[1] << 8; }

// The range is a snapshot of the mode and the contest options, so it has to be set again after
// either changes. The cursor position is not touched and may then lie outside the new bounds;
// STADPICK_PositionOf brings a stadium back inside them.
void STADPICK_SetRange() {
    const bool contest = contest_range();
    st().first = contest ? STADPICK_FIRST_CONTEST : kLeagueFirst;
    st().last = contest ? STADPICK_LAST_CONTEST : kLeagueLast;
}

// Finds the row for a stadium within the current range. In the league range stadium 0 gives
// position 9 and stadium 31 gives 31, while 36 lies past the end and falls back to position 0.
int32_t STADPICK_PositionOf(int32_t stadium) {
    // Stadium 33 has a row among the bonus stadiums as well as one of its own number, and this
    // picks the bonus row. When that row is outside the range, the last line turns it into the
    // first position.
    if (stadium == kShownAs32) stadium = STADPICK_LAST_BONUS;
    int32_t position = stadium;
    // Only the team rows are searched, since their order differs from the numbering. Higher
    // numbers match no row here and serve as their own position.
    for (int32_t k = 0; k < kTeamStadiums; ++k)
        if (STADPICK_List[k].stadium == stadium) {
            position = k;
            break;
        }
    // A position outside the range goes to the first row, even when it lies past the end, not to
    // the nearest one.
    return position < st().first || position > st().last ? st().first : position;
}

// Decides whether the cursor may rest on a row. Rows outside the range are refused, and rows in
// range but outside the bonus block are open to all; the bonus rows between the two constants
// depend on mode, unlocks and network play.
int32_t STADPICK_IsSelectable(int32_t position) {
    if (position < st().first || position > st().last) return 0;
    if (position < STADPICK_FIRST_BONUS || position > STADPICK_LAST_BONUS) return 1;
    // The last bonus row opens in contest mode or when enteredWith33 is set, and this test comes
    // first so that neither a missing unlock nor a network game closes it then. Otherwise it falls
    // through to the same rule as the other bonus rows.
    if (position == STADPICK_LAST_BONUS && (SETTINGS_Get()->gameMode == kContestMode || st().enteredWith33))
        return 1;
    // Unlocks are counted from 0 at the first bonus row, hence the subtraction. In a network game
    // these rows stay closed even when unlocked.
    return REWARD_IsBonusStadiumUnlocked(position - STADPICK_FIRST_BONUS) && !st().network ? 1 : 0;
}

// Moves by step, wraps around the range and passes over rows that cannot be selected. After count
// tries it gives up and returns the starting position, so the loop ends even when no row is open.
// The range must hold at least one row, or the modulo would divide by zero.
int32_t STADPICK_Step(int32_t position, int32_t step) {
    const int32_t count = st().last - st().first + 1;
    int32_t at = position;
    for (int32_t n = 0; n < count; ++n) {
        // The remainder keeps the sign of the dividend in C++, so the count is added and the
        // modulo taken again. In the range 0 to 32, stepping by -1 from 0 gives -1, then 32.
        at = st().first + ((at - st().first + step) % count + count) % count;
        if (STADPICK_IsSelectable(at)) return at;
    }
    return position;
}

// The league range gives 32 - 0 - 14 = 18. Sixteen rows give 1, and a range of five rows gives 4 -
// 14 = -10, which is returned as 0.
int32_t STADPICK_ScrollCount() {
    // Ranges shorter than the sixteen rows have nothing to scroll.
    const int32_t count = st().last - st().first - 14;
    return count > 0 ? count : 0;
}

// Gives the top row for a cursor position. Up to 12 the list stays at the top; from 13 the cursor
// sits eight rows below the top row, so 13 gives 5 and 20 gives 12; from 22 on the result is held
// at 14.
int32_t STADPICK_ScrollStart(int32_t position) {
    if (position < 13) return 0;
    return position - 8 > 14 ? 14 : position - 8;
}

// Copies the stadium in the shared setup to this side and returns 1 only when something changed,
// so it can be called repeatedly. The setup is read and not written back. If the stadium is
// outside the current range, the cursor goes to the first row while the match still gets the
// stadium received.
int32_t STADPICK_FollowHost() {
    const int32_t stadium = SETUP_GetStadium();
    // The value comes from the peer: only a stadium of the table is taken.
    if (stadium < 0 || stadium >= STADPICK_STADIUMS || stadium == FE_GetMatchStadium()) return 0;
    st().position = STADPICK_PositionOf(stadium);
    FE_SetMatchStadium(stadium);
    return 1;
}

// Translates the row into its stadium, so position 9 selects stadium 0 and position 32 selects 33.
// It checks the table bounds but not STADPICK_IsSelectable, which is left to the caller, and it
// does not move st().position.
void STADPICK_Choose(int32_t position) {
    if (position < 0 || position >= STADPICK_ENTRIES) return;
    const int32_t stadium = STADPICK_List[position].stadium;
    // Both places get the same number; a later STADPICK_FollowHost then finds them equal and
    // reports no change.
    FE_SetMatchStadium(stadium);
    SETUP_SetStadium(stadium);
}
