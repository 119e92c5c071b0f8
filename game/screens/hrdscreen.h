#pragma once
// Screen 20, the home-run contest set-up: a batter on each side chosen from a team's list
// sorted by home runs, the variant, length, difficulty and the two controllers; FORWARD
// prepares the contest match from the set-up record.
#include <cstdint>

#include "game/screens/hrdsetup.h"

// The element names in slot order, ended by a null name (the layout writer builds from it).
const char* HRD_SetupSlotName(int32_t slot);
int32_t HRD_SetupScreen();

// Fresh: both sides on teams 30 and 31 with nobody entered; otherwise the kept participants
// are shown again. Then the option texts.
void HRD_InitSetup(int32_t fresh);
// The team a side (0 left, 1 right) shows and its batter list.
int32_t HRD_SetupTeam(int32_t side);
const HrdPlayerList* HRD_SetupList(int32_t side);
void HRD_FillTeamPanel(int32_t side);
void HRD_FillRosterRows(int32_t side);
void HRD_FillRosterRow(int32_t team, int32_t slot, int32_t nameSlot, int32_t homeRunSlot);
void HRD_ShowParticipant(int32_t side);
// The side's team overlay; the team chosen, or `team` when it was closed.
int32_t HRD_ChooseTeamOverlay(int32_t team, int32_t side);
void HRD_GameOptionsOverlay();
