#pragma once
// What the save game, roster and replay routines share: the kinds' names, paths, the
// directory files and the numbering of new files.
#include <cstddef>
#include <cstdint>

#include "game/league/savefiles.h"

struct SaveKindInfo {
    const char* directory;  // "EXHIB.DIR" ...
    const char* prefix;     // "EXH" ...
    const char* extension;  // ".SAV" or ".SRP"
    const char* chart;      // the chart file's extension, null when the kind has none
    bool replayFolder;
};
const SaveKindInfo& SAVEINDEX_Kind(int32_t kind);  // kind 0..6

// The folder of the kind, or "" when none is set.
const char* SAVEINDEX_Folder(int32_t kind);
// folder + '/' + name; 0 when it does not fit or no folder is set.
int SAVEINDEX_Join(char* out, size_t size, const char* folder, const char* name);
// The numbered file of a kind (any kind 0..6).
int SAVEINDEX_FilePath(int32_t kind, const char* extension, char* out, size_t size, uint32_t number);

// Reads a directory file: 1 (a missing file is an empty index), or -1 for a file of the
// wrong length, an unreadable one or one whose numbers are out of range.
int32_t SAVEINDEX_Read(const char* path, SaveIndex& index);
bool SAVEINDEX_Write(const char* path, const SaveIndex& index);
void SAVEINDEX_Sort(SaveIndexEntry* entries, int32_t count);

// The number for a new file of the kind: the index's counter moved on past every number
// whose file exists or that an entry of the index uses (the counter restarts at 1 after
// 99,999). 0 when every number is taken.
uint32_t SAVEINDEX_NewNumber(int32_t kind, SaveIndex& index);
// The slot's file number for a write: kept when its file exists, otherwise a new one.
uint32_t SAVEINDEX_NumberForWrite(int32_t kind, SaveIndex& index, int32_t slot);

// Copies entries out with their kind set; empties the rest of `count`.
void SAVEINDEX_CopyOut(const SaveIndex& index, int32_t kind, SaveIndexEntry* out, int32_t count);
void SAVEINDEX_SetName(SaveIndexEntry& entry, const char* name);

// Forgets the roster index buffer (it is read again when next needed).
void SAVEINDEX_ForgetRosters();

// Player ids of a league copy: -1 or 0..849 in the rosters, created and free-agent lists.
bool SAVEINDEX_PlayerIdsValid(const int16_t* ids, size_t count);
// The created list: ids 825..849 or -1, the filled slots first, no id twice.
bool SAVEINDEX_CreatedIdsValid(const int16_t* ids);
bool SAVEINDEX_LeagueValid(const LeagueBlock& league);
