#pragma once
// The hit files of a game and a match and the season's hit store, all in the data folder.
#include <cstdint>

constexpr const char* CHART_GAME_FILE = "teamx.tpf";
constexpr const char* CHART_MATCH_FILE = "teamx.gpf";
constexpr const char* CHART_STORE_FILE = "temp.cdu";
constexpr const char* CHART_PREVIOUS_STORE_FILE = "old.cdu";

// Takes the pending hit and appends it for the player to the game file; a hit that cannot
// be written is dropped, and the hits already in the file stay.
void CHART_AppendHitRecord(uint16_t player);
// Empties the spray-chart hit list and fills it from the match file, then the game file.
void CHART_LoadPlayerHits(uint16_t player);
// Writes the match file from the store for the players of the match's two teams.
void CHART_ExtractTeamHits();
// Merges the game file into the store. The store is replaced only by a complete new one;
// the store it replaced is kept as the previous copy. False when nothing was merged.
bool CHART_MergeSeasonHits();
void CHART_DeleteGameFiles();
void CHART_DeleteSeasonStore();
