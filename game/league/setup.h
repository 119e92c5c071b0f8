#pragma once
// Match preparation: the league's teams copied into the two sides of the match state (rosters,
// records, statistics, names and photos), the sides' line-ups with the computer filling every
// open position, rest for the pitchers, the time of day, the lighting and the designated-hitter
// rule. Draws come from the runtime's generator, never the match's.
#include <cstdint>

#include "game/league/player.h"

void SETUP_PrepareMatch(int32_t home, int32_t visitors, int32_t dhValue, int32_t level);
void SETUP_PrepareContestMatch(const uint8_t* contestRecord);  // 172 bytes
void SETUP_ResetMatchState();

void SETUP_PickTimeOfDay();
void SETUP_ApplyModeDifficulty(int32_t dhValue, int32_t team, int32_t level);
void SETUP_AssignDefaultPads();
void SETUP_PrepareMatchTeams(int32_t home, int32_t visitors);
void SETUP_LoadLineupsForMatch(int32_t home, int32_t visitors);
void SETUP_NumberMatchPlayers();
void SETUP_LoadMatchRosters();
void SETUP_LoadMatchRoster(int32_t side, int32_t team);
void SETUP_RestPitchers(int32_t side);
void SETUP_BuildCpuLineup(int32_t which);  // 0 side 0, 1 side 1, any other value both
int32_t SETUP_BuildCpuLineupStep(int32_t side, const int16_t roster[25], const uint8_t taken[25],
                                 int32_t slot);
int32_t SETUP_RatePlayerForSlot(int32_t side, int32_t rosterSlot, int32_t fieldingSlot);  // -1: not for him
void SETUP_VaryCpuLineup(int32_t side, int32_t team);

// Shared with the simulation's set-up. A side's roster tables: its loaded count, the pitcher
// row of each roster slot, names (32 bytes), photos (u16), records and statistics entries.
struct SETUP_RosterTables {
    uint8_t* count;
    uint8_t* rows;
    uint8_t* names;
    uint8_t* photos;
    PlayerRecord* records;
    PitcherRecord* pitchers;
    uint8_t* batting;
    uint8_t* pitching;
};
void SETUP_LoadRosterInto(const SETUP_RosterTables& tables, int32_t team);
void SETUP_LoadIdentity(int32_t team, int32_t slot, uint8_t* name, uint8_t* photo, PlayerRecord* record);
void SETUP_RestPitcherDay(PitcherRecord* pitcher);  // one day of rest: stamina + 64 toward its maximum

// Lighting code of a time of day (1..3) and weather (0, 1); 6 in stadium 30.
int32_t SETUP_LightingCode(int32_t timeOfDay, int32_t weather, int32_t stadium);
