#pragma once
// Clip numbers of the speech archive that the spelled-out pickers use. The numbers the
// recordings fix are given as they stand; the groups around them are laid out one after
// another in the free stretch from 1,146 up to the score clips.
#include <cstdint>

namespace pbpclip {

// Fixed clips.
constexpr int32_t HALF_INNING_END = 380;
constexpr int32_t LOCATION_FIRST = 393;     // 4 rows of 32 (pitch type x 4 + column)
constexpr int32_t LOCATION_SECOND_A = 429;  // 393..429 have a second wording 37 further on
constexpr int32_t LOCATION_SECOND_B_FIRST = 467;
constexpr int32_t LOCATION_SECOND_B = 494;  // 467..494 have a second wording 28 further on
constexpr int32_t COUNT_CALL = 809;
constexpr int32_t HITS_FOR_AT_BATS = 839;
constexpr int32_t HITS_INDEXES = 119;
constexpr int32_t WALK_COUNT = 1139;  // 1,139..1,145
constexpr int32_t TIED = 3625;
constexpr int32_t SCORE_PAIRS = 3637;
constexpr int32_t SURNAME = 3894;
constexpr int32_t NAME_FORM_2 = 4719;
constexpr int32_t NAME_FORM_1 = 5544;
constexpr int32_t NAME_ALT = 6369;
constexpr int32_t NAME_ALT_NONE = 7146;
constexpr int32_t LOCATION_GENERIC = 7404;
constexpr int32_t PRESSURE = 11240;
constexpr int32_t ONE_RUN_GAME = 11252;
constexpr int32_t PRESSURE_PLAIN = 11302;
constexpr int32_t NICKNAME = 11320;
constexpr int32_t PLAYER_383_FORM_1 = 11336;
constexpr int32_t PLAYER_383_FORM_2 = 11337;
constexpr int32_t TAG_FIRST_A = 11410, TAG_FIRST_B = 11538;
constexpr int32_t FORM1_FIRST_A = 11474, FORM1_FIRST_B = 11598;
constexpr int32_t FORM2_FIRST_A = 11538, FORM2_FIRST_B = 11658;

// Groups laid out by this program.
constexpr int32_t LAYOUT_FIRST = 1146;
constexpr int32_t POSITIONS_TAG = LAYOUT_FIRST;  // 10 each
constexpr int32_t POSITIONS_FORM_1 = POSITIONS_TAG + 10;
constexpr int32_t POSITIONS_FORM_2 = POSITIONS_FORM_1 + 10;
constexpr int32_t COUNT_LIST = POSITIONS_FORM_2 + 10;  // 5
constexpr int32_t BUNT_LIST = COUNT_LIST + 5;          // 22
constexpr int32_t BUNT_SCORED = BUNT_LIST + 22;        // 6
constexpr int32_t ERROR_LIST = BUNT_SCORED + 6;        // 8
constexpr int32_t DERBY_SHOT = ERROR_LIST + 8;         // 18
constexpr int32_t STADIUM_LINES = DERBY_SHOT + 18;     // 30 stadiums x 16
constexpr int32_t BALL_IN_PLAY = STADIUM_LINES + 30 * 16;
constexpr int32_t ALTERNATOR = BALL_IN_PLAY + 1;              // 6 users x 2
constexpr int32_t SURFACE = ALTERNATOR + 12;                  // 47 lines x 4
constexpr int32_t BATTER_NOTE = SURFACE + 47 * 4;             // 16 classes
constexpr int32_t TEAM_NOTE = BATTER_NOTE + 16;               // 8 classes
constexpr int32_t TEAM_NAME = TEAM_NOTE + 8;                  // 40 teams
constexpr int32_t HIT_LOCATION = TEAM_NAME + 40;              // 6 kinds x 10 zones
constexpr int32_t HIT_LOCATION_ALT = HIT_LOCATION + 60;       // 3 groups x 6
constexpr int32_t HIT_LOCATION_FOUL = HIT_LOCATION_ALT + 18;  // 4 foul zones x 4
constexpr int32_t PITCH_CALL = HIT_LOCATION_FOUL + 16;        // the pitch call's groups
constexpr int32_t PITCH_CALL_CLIPS = 600;
constexpr int32_t THROW_TO_BASE = PITCH_CALL + PITCH_CALL_CLIPS;  // 4 bases x 3
constexpr int32_t LAYOUT_END = THROW_TO_BASE + 4 * 3;
static_assert(LAYOUT_END <= TIED);

// The pitch call's groups, laid out one after another.
namespace pitch {
constexpr int32_t HIT_BY = pbpclip::PITCH_CALL;          // 19
constexpr int32_t HIT_BY_AFTER = HIT_BY + 19;            // 6
constexpr int32_t SITUATION_PITCH = HIT_BY_AFTER + 6;    // 5
constexpr int32_t BALL = SITUATION_PITCH + 5;            // 6
constexpr int32_t BALL_FIXED = BALL + 6;                 // 1
constexpr int32_t CALLED = BALL_FIXED + 1;               // 6
constexpr int32_t CALLED_FIXED = CALLED + 6;             // 1
constexpr int32_t SWING_EARLY = CALLED_FIXED + 1;        // 5
constexpr int32_t SWING_LATE = SWING_EARLY + 5;          // 5
constexpr int32_t SWING = SWING_LATE + 5;                // 6
constexpr int32_t SWING_RARE = SWING + 6;                // 4
constexpr int32_t CURVE_NOTE = SWING_RARE + 4;           // 4
constexpr int32_t CLASS_4 = CURVE_NOTE + 4;              // 5
constexpr int32_t CLASS_56 = CLASS_4 + 5;                // 6
constexpr int32_t PITCH_NOTE = CLASS_56 + 6;             // 5
constexpr int32_t TYPE_NOTES = PITCH_NOTE + 5;           // 8 x 3
constexpr int32_t HOME_RUNS_NAMED = TYPE_NOTES + 24;     // 3
constexpr int32_t HOME_RUNS = HOME_RUNS_NAMED + 3;       // 4
constexpr int32_t FIELD_11 = HOME_RUNS + 4;              // 3
constexpr int32_t FIELD_12 = FIELD_11 + 3;               // 3
constexpr int32_t WALK_FIRST = FIELD_12 + 3;             // 4
constexpr int32_t WALK_FEW = WALK_FIRST + 4;             // 4
constexpr int32_t WALK_MANY = WALK_FEW + 4;              // 4
constexpr int32_t WALK_NOTE_A = WALK_MANY + 4;           // 4
constexpr int32_t WALK_NOTE_B = WALK_NOTE_A + 4;         // 4
constexpr int32_t LOOKING = WALK_NOTE_B + 4;             // 22, again 24 further on
constexpr int32_t STRIKEOUT_NOTE = LOOKING + 48;         // 6
constexpr int32_t STRIKEOUTS_MANY = STRIKEOUT_NOTE + 6;  // 10
constexpr int32_t SWINGING = STRIKEOUTS_MANY + 10;       // 22
constexpr int32_t SWINGING_SHORT = SWINGING + 22;        // 8
constexpr int32_t CODE_5 = SWINGING_SHORT + 8;           // 20
constexpr int32_t K_FIRST = CODE_5 + 20;                 // 2
constexpr int32_t K_COUNT = K_FIRST + 2;                 // 11 (2..12)
constexpr int32_t K_MANY = K_COUNT + 11;                 // 3
constexpr int32_t WALK_SITUATION = K_MANY + 3;           // 7
constexpr int32_t END = WALK_SITUATION + 7;
static_assert(END <= pbpclip::PITCH_CALL + pbpclip::PITCH_CALL_CLIPS);
}  // namespace pitch

}  // namespace pbpclip
