#pragma once
// Cinematics between plays: named cameras cut while chosen players and umpires stand at a
// field point and play animations of a cinematic bank. A user fills CINE_Request, starts it
// and steps it, waiting each time for the ticks the step returns. Scenes are tables built
// into the program.
#include <cstdint>

struct PlayerActor;

// Where an entry places its actors: a fielding spot by slot, a base point, or a fixed point.
enum : int16_t {
    CINE_AT_SPOT = 0,    // + fielder slot 0..9
    CINE_AT_BASE = 10,   // + base 0..4 (home first)
    CINE_AT_FIXED = 15,  // the entry's x, z
};

// Entry flags.
enum : uint16_t {
    CINE_TURN = 1u << 0,      // the actors face the other way
    CINE_PHASE2 = 1u << 1,    // cinematic byte 2
    CINE_PHASE3 = 1u << 2,    // cinematic byte 3 (without bit 1)
    CINE_THROW = 1u << 3,     // a releasing actor throws to his receiver
    CINE_BOUNCE = 1u << 4,    // the same, a bounce throw
    CINE_IN_PLACE = 1u << 5,  // no placing
    CINE_MIRROR = 1u << 6,    // a mirrored first actor takes the camera's pair
    CINE_SPLIT = 1u << 7,     // two steps: the second cuts to the split pair's camera
    CINE_EVENTS = 0xFF00u,    // the event callback is called with the flags
};

// Actor codes: 0-8 the request side's fielders by slot, then these.
enum : int16_t {
    CINE_BATTER = 9,
    CINE_UMPIRE = 10,  // + 0..3
    CINE_OTHER = 14,   // + the other team's slot 0..9
    CINE_CALLBACK = 24,
    CINE_FREE_FIELDER = 25,
};

struct CineActor {
    int16_t anim;
    int16_t code;
};

struct CineEntry {
    const CineActor* actors;
    uint16_t actorCount;
    int16_t camera;  // named camera id
    int16_t at;      // CINE_AT_*
    int16_t x, z;    // with CINE_AT_FIXED
    uint16_t flags;
};

struct CineSequence {
    const CineEntry* entries;
    uint16_t count;
};

struct CineScene {
    const CineSequence* sequences;
    uint16_t count;
};

// Request flags.
enum : uint16_t {
    CINE_ALL_TAKEN = 1u << 0,  // every fielder of the side counts as taken from the start
    CINE_WALK_BACK = 1u << 1,  // released fielders go back to their spots (else switched off)
};

struct CinematicRequest {
    void (*onEnd)();
    PlayerActor* (*actor)();        // the figure of actor code 24
    void (*event)(uint16_t flags);  // entries with a high flag byte
    const CineScene* (*pick)();     // must answer one of the table's scenes
    int16_t heading;                // 0..1023
    uint16_t flags;
    uint16_t side;      // 0 home, 1 visitors: whose fielders codes 0-8 name
    uint16_t bankKind;  // 4, 9, 10 and 12 name a bank; others none
    uint16_t sceneCount;
    const CineScene* const* scenes;
};
extern CinematicRequest CINE_Request;

struct CineState {
    const CineScene* scene;  // null: nothing to play
    int16_t sceneIndex;
    int16_t sequence, sequenceCount;
    int16_t entry, entryCount;
    uint16_t taken;  // fielder slots 0..8
    int16_t takenCount;
    uint32_t holder;  // actor handle of the ball holder at the start
    uint8_t split, mirrored;
    int32_t duration;  // of the last step
    uint8_t drawn;
    int32_t point[3];    // the current entry's field point
    int32_t camera;      // the last camera asked for, -1 none
    uint16_t lastFlags;  // the last entry's flags
};
extern CineState CINE_State;

// Forgets the last match's request and state.
void CINE_Reset();
void CINE_Start();
int32_t CINE_Update();  // ticks of the step, 0 when the cinematic is over
void CINE_Stop();
// The scene renderer: a frame of the cinematic was drawn.
void CINE_FrameDrawn();

void CINE_SelectSequence();
// The "to" of the first pair whose "from" is id, else id.
int32_t CINE_MapCamera(int32_t id, const int16_t (*pairs)[2], int32_t count);
PlayerActor* CINE_PickFreeFielder();
// Makes the actor the cinematic's: active, unlocked; fielders 0-8 of the side are taken.
void CINE_ClaimActor(PlayerActor* actor, int32_t code);
int32_t CINE_AnimPrefix(int32_t bankKind);  // -1 none

// The scenes before the first pitch.
void CINE_SetupPrePlay();
void CINE_StopPrePlay();
const CineScene* CINE_PickPrePlayScene();
void CINE_PrePlayEvent(uint16_t flags);

// The game-end celebration (game-flow state 26).
enum : uint16_t {
    CINE_END_VISITORS = 1u << 0,  // the visitors are not behind
    CINE_END_PLAYOFF = 1u << 1,
    CINE_END_SWAPPED = 1u << 2,  // the batting side differs from bit 0
    CINE_END_FINAL = 1u << 3,
};
uint16_t CINE_EndingFlags();
void CINE_StartGameEndCelebration();
const CineScene* CINE_PickEndingScene();
void CINE_QueueEndingBanner();
// The match's ending byte: 1 when a results screen follows the celebration.
uint8_t& CINE_EndingByte();
// The play-off series word of the season record (bits 11-12 the round, 2 the final).
uint32_t CINE_SeriesWord();

// Tables.
extern const CineScene* const CINE_PrePlayScenes[4];
extern const CineScene* const CINE_EndingScenes[6];
