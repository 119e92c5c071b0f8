#pragma once
// The home-run contest: its block in the match state, the turns of one or two participants
// against the pitcher, the scoring of home runs, targets and streaks, and the queries the
// HUD and the commentary read.
#include <cstdint>

#include "game/match/contest.h"

struct StadiumContact;
struct BallContact;

// Offsets inside the contest block (MatchState::contestArea, 0x1846C).
enum : int32_t {
    DERBY_COUNT = 0x00,
    DERBY_OUTS_PER_TURN = 0x01,
    DERBY_OPTIONS = 0x02,
    DERBY_CONTROLLER = 0x09,  // one byte per participant, 0xFF the computer
    DERBY_LEFT_SHARE = 0x0D,  // spray percentages of each participant
    DERBY_CENTRE_SHARE = 0x0F,
    DERBY_KIND = 0x13,              // 3 free contest, 2 legends, 0 and 1 tournaments, 4 and 6 network derbies
    DERBY_DIFFICULTY = DERBY_KIND,  // the legends contest pitches harder to the computer's batter
    DERBY_CURRENT = 0xAC,
    DERBY_TARGET = 0xB0,  // the contact image of the current hit (11 words)
    DERBY_DISTANCE = 0xDC,
    DERBY_IS_HOME_RUN = 0xDE,
    DERBY_HIT_SAID = 0xDF,
    DERBY_HOME_RUNS = 0xE2,  // 2 x 16-bit
    DERBY_LONGEST = 0xE6,
    DERBY_STREAK_MAX = 0xEA,
    DERBY_TARGET_STREAK_MAX = 0xEE,
    DERBY_TOTAL_DISTANCE = 0xF4,  // 2 x 32-bit
    DERBY_POINTS = 0xFC,
    DERBY_TARGETS = 0x104,
    DERBY_SMALL_BOOST = 0x10C,  // 2 x 16-bit
    DERBY_INNING_HR_MAX = 0x110,
    DERBY_INNING_TARGET_MAX = 0x114,
    DERBY_INNING_POINT_MAX = 0x118,
    DERBY_TARGET_STREAK = 0x11C,  // 16-bit
    DERBY_STREAK = 0x11E,
    DERBY_TURN_OUTS = 0x120,
    DERBY_AFTER_HIT = 0x122,
    DERBY_PITCH_SETTINGS = 0x124,  // 4 x 32-bit: first, pitch type, pitcher hand, spare
    DERBY_BLOCK_SIZE = 0x134,
};

enum : uint8_t {
    DERBY_OPTION_TARGETS = 0x02,
    DERBY_OPTION_OUTS = 0x04,
    DERBY_CPU = 0xFF,
};

enum : int32_t {
    DERBY_FIRST_STATE = 29,
    DERBY_LANDINGS = 200,
    DERBY_PITCH_RANDOM = 13,
    DERBY_PITCH_USER = 14,
    DERBY_HAND_RANDOM = 2,
};

// The block's fields, little-endian whatever the host.
int32_t DERBY_Read(int32_t offset, int32_t bytes);
void DERBY_Write(int32_t offset, int32_t bytes, int32_t value);
// A per-participant field: the participant's entry of the array at offset.
int32_t DERBY_ReadOf(int32_t offset, int32_t bytes, int32_t participant);
void DERBY_WriteOf(int32_t offset, int32_t bytes, int32_t participant, int32_t value);

void DERBY_Setup();
void DERBY_Restore();

int32_t DERBY_CountsOuts();
int32_t DERBY_GetPoints();
int32_t DERBY_GetTargets();
int32_t DERBY_GetHomeRuns();
int32_t DERBY_GetStreak();
// The current participant's total home-run distance; the longest through the argument
// (-1 while he has none).
int32_t DERBY_GetTotalDistance(int32_t* longest);
int32_t DERBY_GetInningHomeRuns();
int32_t DERBY_GetInningPoints();
int32_t DERBY_GetInningTargets();
int DERBY_IsCurrentBatterHuman();
int DERBY_IsTargetContest();
// A target contest is running and the current run of consecutive home runs is at least n.
int DERBY_TargetStreakReached(int32_t n);
// The spray display's landing points of a participant (field x and z).
int32_t DERBY_GetLandingCount(int32_t participant);
int DERBY_GetLandingPoint(int32_t participant, int32_t index, int32_t* x, int32_t* z);

void DERBY_CountHomeRun(int32_t participant);
void DERBY_ScoreHit(int32_t participant, int32_t homeRun, int32_t distance, const StadiumContact& target);
// Who leads on points: 0 level, +-2 or +-3 by the ratio, 2 when the other has none.
int32_t DERBY_LeadClass(int32_t participant);
// The streak boosts of the target contest: raised at streaks 10 and 17, taken back when the
// streak ends.
void DERBY_GainStreakBoost(int32_t participant, int32_t streak);
void DERBY_LoseStreakBoost(int32_t participant, int32_t streak);
// 1 when the pitcher's hand changed.
int DERBY_ChoosePitcherHand();
void DERBY_SetPitcherRepertoire(int32_t type);
void DERBY_StreakSound(int on);
void DERBY_EndTurn();
void DERBY_ResetPositions();
// The ball's contact with a collision quad in the target contest: kept for the scene and the
// block, and the surface's event or sound.
void DERBY_RecordContact(const BallContact& contact, int32_t kind);

// The contest's states, 29 to 43.
void DERBY_StateSetup();
void DERBY_StateBatterUp();
void DERBY_StateCpuTurn();
void DERBY_StatePrePitch();
void DERBY_StateBatterSet();
void DERBY_StatePitch();
void DERBY_StatePitchFlight();
void DERBY_StateNoContact();
void DERBY_StateAfterPitch();
void DERBY_StateContact();
void DERBY_StateBallFlight();
void DERBY_StateSwingResult();
void DERBY_StateStandings();
void DERBY_StateFinal();
void DERBY_StateTurnOver();
