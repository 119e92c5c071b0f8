#pragma once
// A match frozen for resuming: the match state block, the game settings and the HUD's
// widget block behind a small head. Saved games carry it byte for byte. The match block
// holds handles and table ids, never addresses, so it is stored unchanged and both bases
// are written as 0; a snapshot with other bases is refused.
#include <cstddef>
#include <cstdint>

#include "game/league/matchside.h"
#include "game/league/settings.h"

constexpr uint32_t SNAPSHOT_MAGIC = 0xDEAFBABEu;
constexpr int32_t SNAPSHOT_HUD_SIZE = 264;

struct MatchSnapshot {
    uint32_t magic;
    char name[8];       // NUL-padded
    uint32_t dataBase;  // 0: the block holds handles, never addresses
    uint32_t codeBase;  // 0 likewise
    uint8_t match[MATCH_STATE_SIZE];
    GameSettings settings;
    uint8_t hud[SNAPSHOT_HUD_SIZE];
};
static_assert(sizeof(MatchSnapshot) == 113720);
static_assert(offsetof(MatchSnapshot, match) == 20 && offsetof(MatchSnapshot, settings) == 103988);
static_assert(offsetof(MatchSnapshot, hud) == 113456);

// A saved replay before packing: version, the replay header, the snapshot of the match it
// shows, then the recorded frames.
constexpr int32_t REPLAY_HEADER_SIZE = 1412;
constexpr int32_t REPLAY_HEADER_RING = 1356;    // ring base: written 0, never read
constexpr int32_t REPLAY_HEADER_LENGTH = 1360;  // bytes of recorded frames
constexpr uint32_t REPLAY_IMAGE_VERSION = 0x201;
constexpr int32_t REPLAY_IMAGE_LIMIT = 16 << 20;

struct ReplayImage {
    uint32_t version;
    uint8_t header[REPLAY_HEADER_SIZE];
    MatchSnapshot snapshot;
    // the recorded frames follow
};
static_assert(sizeof(ReplayImage) == 115136);
static_assert(offsetof(ReplayImage, header) == 4 && offsetof(ReplayImage, snapshot) == 1416);

// What restoring asks of the subsystems above the league. The match installs them when it
// binds its block; unset entries do nothing (and accept every block).
struct SNAPSHOT_Hooks {
    // 1 when every handle, routine id, team id and count of a stored match block is in range.
    int (*matchValid)(const uint8_t* match);
    // Each figure's event cursors from its animation id and frame.
    void (*rebindEvents)();
    void (*applyDeviceTypes)();
    // The live replay header and its recorded frames (null: an empty header, no frames).
    const uint8_t* (*replayHeader)();
    const uint8_t* (*replayFrames)(int32_t* length);
    // Makes a loaded image's header the live one, with its ring of frames.
    void (*setReplayBuffer)(uint8_t* header, uint8_t* ring, int32_t length);
    // The match's state outside its block that a resumed match goes on with: written into at
    // most `room` bytes (the count written), checked, and taken once the block is restored.
    int32_t (*storeCarried)(uint8_t* out, int32_t room);
    int (*carriedValid)(const uint8_t* in, int32_t size);
    int (*takeCarried)(const uint8_t* in, int32_t size);
};

// The carried state lies in the settings copy's spare bytes: a tag, its length, the bytes.
// The live settings keep those bytes zero; a snapshot without the tag carries nothing.
constexpr uint32_t SNAPSHOT_CARRIED_TAG = 0x59525243u;  // "CRRY"
constexpr int32_t SNAPSHOT_CARRIED_AT =
    int32_t(offsetof(MatchSnapshot, settings) + offsetof(GameSettings, reserved561));
constexpr int32_t SNAPSHOT_CARRIED_ROOM = int32_t(sizeof(GameSettings::reserved561)) - 8;
void SNAPSHOT_SetHooks(const SNAPSHOT_Hooks* hooks);  // null: none

// The HUD block the snapshot copies and whose word 2 a restore takes back (null: zeros).
void SNAPSHOT_BindHudBlock(uint8_t* hud);

// Fills `block`, or a new 113,720-byte "savegame" block when it is null (null when that
// cannot be had), from the bound match state; word 8 of the copy is cleared.
MatchSnapshot* SNAPSHOT_Build(const char* name, MatchSnapshot* block);

// 1 when a stored match block's team ids, counts, handles and routine ids are in range.
int SNAPSHOT_CheckMatch(const uint8_t* match);
// 1 when the snapshot would be taken by SNAPSHOT_Restore; nothing changes.
int SNAPSHOT_Check(const MatchSnapshot* snapshot);
// Makes the snapshot the live match: 1, or 0 (nothing changed) when it is refused.
int SNAPSHOT_Restore(const MatchSnapshot* snapshot);

// A new "savereplay" block holding the image of the live match and its replay, its length
// in *length; word 0 is left for the caller. Null when no memory.
ReplayImage* SNAPSHOT_BuildReplay(const char* name, int32_t* length);
// 1 when an image of `length` bytes is sound: within 115,136 and 16 MB, its frame length
// word equal to the bytes behind the head, its snapshot acceptable.
int SNAPSHOT_CheckReplay(const ReplayImage* image, int32_t length);
// Restores the embedded snapshot and hands the header and the frames to the replay code.
int SNAPSHOT_RestoreReplay(ReplayImage* image, int32_t length);
