// The speakable names, stories, stadium lines and recap rules that go with the recorded
// speech archives. All names are invented for this game.
#include "game/broadcast/pbpquery.h"

// Holds the constant data the play-by-play draws on: first names, story counts by key, line counts
// by stadium, clip orders by team and the recap rules. The tables contain numbers and names only,
// with no code to check them, so their order and their closing zero records have to be kept by
// hand. The header must stay included, because its extern declarations give these const arrays
// external linkage. A is short for PBP_ANY, -128, which keeps "whatever" apart from real leads
// such as -8 in the recap rows.
constexpr int8_t A = PBP_ANY;

// Kept in alphabetical order. Inserting a name shifts the index of those after it, and a list
// shorter than the declared size would end in null pointers.
const char* const PBP_FirstNamesA[PBP_FIRST_NAMES_A] = {
    "Abby",   "Alana", "Alice", "Amber",  "Annie", "April",  "Becca", "Bella",  "Bonnie", "Brenna", "Carla",
    "Cassie", "Celia", "Clara", "Daisy",  "Dana",  "Delia",  "Dora",  "Edie",   "Elena",  "Ella",   "Emmy",
    "Erin",   "Faye",  "Fiona", "Flora",  "Gail",  "Gemma",  "Greta", "Hazel",  "Heidi",  "Holly",  "Ida",
    "Imogen", "Iris",  "Ivy",   "Jana",   "Jenna", "Joanie", "Julia", "Karla",  "Katie",  "Lana",   "Laurel",
    "Lena",   "Lila",  "Mabel", "Maggie", "Marla", "Mina",   "Nadia", "Nell",   "Nora",   "Olive",  "Paula",
    "Penny",  "Rhoda", "Rosa",  "Sadie",  "Tessa", "Vera",   "Wendy", "Yvette", "Zelda",
};

const char* const PBP_FirstNamesB[PBP_FIRST_NAMES_B] = {
    "Abe",     "Alvin",  "Amos",   "Archie", "Barney", "Bert", "Boyd",   "Bruno", "Calvin", "Carl",
    "Chet",    "Clint",  "Dale",   "Dewey",  "Donny",  "Earl", "Eddie",  "Elmer", "Floyd",  "Frank",
    "Gus",     "Hank",   "Harvey", "Homer",  "Irv",    "Jack", "Jasper", "Jed",   "Joey",   "Karl",
    "Lenny",   "Lou",    "Luther", "Mack",   "Marty",  "Milo", "Ned",    "Nils",  "Otis",   "Ozzie",
    "Pete",    "Quincy", "Ralph",  "Rex",    "Rudy",   "Sal",  "Sid",    "Stan",  "Ted",    "Toby",
    "Ulysses", "Vern",   "Virgil", "Wally",  "Walt",   "Wes",  "Woody",  "Zach",  "Zeke",
};

// Twelve records and the closing zero record; a new entry needs the size raised here and in the
// header.
const PbpStoryRecord PBP_Nicknames[13] = {
    {12, 2},  {47, 1},  {88, 3},  {133, 1}, {190, 2}, {256, 1}, {301, 3},
    {377, 2}, {452, 1}, {519, 2}, {640, 3}, {777, 1}, {0, 0},
};

const PbpStoryRecord PBP_IntroStories[11] = {
    {21, 3}, {64, 3}, {118, 3}, {205, 3}, {298, 3}, {356, 3}, {431, 3}, {560, 3}, {688, 3}, {803, 3}, {0, 0},
};

// Keys here stay below 875, so no key is shared with PBP_LateAnecdotes.
const PbpStoryRecord PBP_Anecdotes[23] = {
    {5, 2},   {30, 3},  {77, 5},  {102, 2}, {141, 4}, {166, 3}, {214, 2}, {239, 5},
    {270, 3}, {315, 2}, {342, 4}, {389, 3}, {410, 2}, {466, 5}, {497, 3}, {533, 2},
    {578, 4}, {612, 3}, {655, 2}, {701, 5}, {744, 3}, {812, 2}, {0, 0},
};

// Keys run without a gap and the counts cycle 1 to 4: 875 has 1, 878 has 4, 879 has 1 again.
const PbpStoryRecord PBP_LateAnecdotes[16] = {
    {875, 1}, {876, 2}, {877, 3}, {878, 4}, {879, 1}, {880, 2}, {881, 3}, {882, 4},
    {883, 1}, {884, 2}, {885, 3}, {886, 4}, {887, 1}, {888, 2}, {889, 3}, {0, 0},
};

// Indexed by stadium. Entries 8, 15, 20 and 28 are PBP_NO_STADIUM_LINES (255), a marker and not a
// count; the real counts run from 5 to 13.
const uint8_t PBP_StadiumLineCounts[PBP_STADIUMS] = {
    9,   7, 12, 5,  8, 13,  6, 10, 255, 11, 7, 9,  5,  12,  8,
    255, 6, 10, 13, 7, 255, 9, 11, 5,   8,  6, 12, 10, 255, 7,
};

// A permutation of 0 to 39, so no two teams share a place: team 0 has 3, team 1 has 0.
const uint8_t PBP_TeamClipOrders[PBP_TEAM_ORDERS] = {
    3,  0,  1,  2,  7,  4,  5,  6,  11, 8,  9,  10, 15, 12, 13, 14, 19, 16, 17, 18,
    23, 20, 21, 22, 27, 24, 25, 26, 29, 28, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
};

// Also a permutation: teams 0 to 14 take the even places, 15 to 29 the odd ones, and 30 onward
// their own number.
const uint8_t PBP_TeamIntroOrders[PBP_TEAM_ORDERS] = {
    0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 1,  3,  5,  7,  9,
    11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
};

// runs, hits, home runs, walks, three up three down, such halves so far, least and most
// lead of the batting side, phrases.
const int8_t PBP_RecapRules[PBP_RECAP_RULES][PBP_RECAP_FIELDS] = {
    {0, 0, 0, 0, 1, 4, A, A, 2},   {0, 0, 0, 0, 1, 3, A, A, 2}, {0, 0, 0, 0, 1, A, A, A, 2},
    {0, 0, 0, 1, 0, A, A, A, 2},   {0, 0, 0, 2, 0, A, A, A, 2}, {0, 0, 0, A, 0, A, A, A, 1},
    {0, 1, 0, 0, 0, A, A, A, 2},   {0, 2, 0, A, 0, A, A, A, 2}, {0, 3, 0, A, 0, A, A, A, 2},
    {0, A, 0, A, 0, A, A, A, 1},   {1, 1, 1, 0, 0, A, A, A, 2}, {1, A, 1, A, 0, A, A, A, 2},
    {1, 1, 0, A, 0, A, A, A, 2},   {1, 2, 0, A, 0, A, 1, 1, 2}, {1, 2, 0, A, 0, A, 0, 0, 2},
    {1, A, 0, A, 0, A, -1, -1, 2}, {1, A, 0, A, 0, A, A, A, 1}, {2, 2, 2, A, 0, A, A, A, 2},
    {2, A, 1, A, 0, A, A, A, 2},   {2, A, 0, A, 0, A, 2, 2, 2}, {2, A, 0, A, 0, A, 0, 1, 2},
    {2, A, 0, A, 0, A, -2, -1, 2}, {2, A, A, A, 0, A, A, A, 2}, {3, A, 3, A, 0, A, A, A, 2},
    {3, A, 2, A, 0, A, A, A, 2},   {3, A, 1, A, 0, A, A, A, 2}, {3, A, A, A, 0, A, 3, 3, 2},
    {3, A, A, A, 0, A, A, A, 2},   {4, A, A, A, 0, A, 4, A, 2}, {4, A, A, A, 0, A, A, A, 2},
    {5, A, A, A, 0, A, A, A, 2},   {6, A, A, A, 0, A, A, A, 2}, {A, A, 4, A, 0, A, A, A, 2},
    {A, A, A, 4, 0, A, A, A, 2},   {A, A, A, A, 0, A, 8, A, 2}, {A, A, A, A, 0, A, A, -8, 2},
    {A, A, A, A, A, A, A, A, 1},
};
