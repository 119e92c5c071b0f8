#pragma once
// Created players in the league data: the 25 created slots (most recently saved first), the
// records written from the editable fields, deletion without leaving a hole in a league team,
// league players edited through the free-agent table, and the face file of each player.
#include <cstddef>
#include <cstdint>

#include "game/league/player.h"

enum : int32_t {
    CREATE_FACEWIDTH = 65,
    CREATE_FACEHEIGHT = 82,
    CREATE_FACEBYTES = 10680,  // header, pixels and four zero bytes
    CREATE_SOUND_SCROLL = 1005,
    CREATE_SOUND_CHANGE = 1006,
    CREATE_SOUND_ACT = 1007,
    CREATE_SOUND_CANCEL = 1008,
    CREATE_SOUND_REFUSED = 1009,
};

// The league player the rosters screen asked to edit (flag 1), with the player's id once taken.
struct CreateEditRequest {
    int32_t flag;
    int32_t team;
    int32_t slot;
};
CreateEditRequest* CREATE_EditRequest();

// What the records side keeps while the screen is open.
struct CreateRecordState {
    bool leagueEdit;  // a league player is being edited
    int32_t team, slot, id;
};
extern CreateRecordState CREATE_records;

// Filled created slots (they stand first).
int32_t CREATE_CountPlayers();
int32_t CREATE_FreeSlots();
// The created slot of a name (exact comparison), -1 when none.
int32_t CREATE_FindName(const char* name);

// Makes room at the front of the list and writes the fields into slot 0: for a new player
// (-1, -1) the first empty slot, else the player's own slot. 0 when no slot is free.
int CREATE_StorePlayer(int32_t slot, int32_t id);
// Writes the fields into created slot 0 (id -1: a new player) or, in a league edit, into the
// free-agent entry of the index.
void CREATE_WriteRecords(int32_t id, int32_t freeAgentIndex);
// Reads created slot k, or in a league edit the requested player, into the fields.
void CREATE_ReadRecords(int32_t slot);

// Deletes the created player of slot k; 1 when he was deleted (sounds 1007 / 1009).
int CREATE_DeletePlayer(int32_t slot);
// Team 40's built-in players as a replacement list: mode 0 builds it, 1 takes the pair for
// position `value` (its team-40 slot, -1 none; its position in *position), 2 closes the gap
// of team-40 slot `value`.
int32_t CREATE_TakeReplacement(int32_t mode, int32_t value, int32_t* position);
// 1 when the exchange keeps the deleted player's team within its pitcher limits (and books
// it); (0, 0, 0) reads the counters afresh.
int CREATE_CheckPitcherLimits(int32_t deletedId, int32_t replacementId, int32_t replacementPosition);
// 1 when the created player stands in a special team 30..36; 0 builds the list.
int CREATE_IsOnSpecialTeam(int32_t id);
// The lists and counters the deletion rules read, as the screen prepares them when it opens.
void CREATE_PrepareDeletion();

// League players: the edit kept in the free-agent table, and taken out again.
int CREATE_StoreLeaguePlayer();
void CREATE_RestoreLeaguePlayer();

// Team 40's roster: cleared, then the created list's ids in list order.
void CREATE_ListCreatedPlayers();

// The face image held for the player on screen (the front-end model shows it), or null.
const uint8_t* CREATE_HeldFace();
// Takes a face block of CREATE_FACEBYTES bytes from MEM_alloc("face") as the held face.
void CREATE_HoldFace(uint8_t* block);
void CREATE_FreeFaces();
// "face%03d.shp" of a player id in the data folder.
const char* CREATE_FacePath(int32_t id);
// The held face written to the player's file; 1 when written.
int CREATE_WriteFace(int32_t id);
// The player's face file held when it is a face (exactly the block's size with a 65 x 82
// direct-colour header); otherwise no face is held. 1 when one is held.
int CREATE_ReadFace(int32_t id);
// Whether bytes are a face block as written.
bool CREATE_IsFaceBlock(const uint8_t* data, size_t size);
