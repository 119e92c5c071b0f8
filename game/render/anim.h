#pragma once
// Animation banks, model data and figure playback of the match.
//
// Banks are read whole and used in place; in place of the stored 32-bit pointers the
// loader keeps per-sequence records that name offsets into the bank's block, after
// checking every offset, count and key against the block's size.
#include <cstddef>
#include <cstdint>

#include "game/broadcast/script.h"

constexpr int ANIM_SLOTS = 13;
constexpr int ANIM_DEFAULTSEQS = 167;
constexpr int ANIM_MAXJOINTS = 28;
constexpr int ANIM_SKELETONS = 3;
constexpr int ANIM_MODELS = 47;
constexpr int ANIM_SEQRECORD = 28;
constexpr int ANIM_MAXFRAMES = 32767;
constexpr int ANIM_MAXSHIFT = 14;
constexpr int ANIM_DELIVERYBANKS = 40;
constexpr int ANIM_NOANIM = 9999;
constexpr int ANIM_NOHEAD = 55537;

// Default bank "yanmdata.mot": its parts lie at fixed places.
constexpr uint32_t ANIM_DEFAULT_SEQTABLE = 20;
constexpr uint32_t ANIM_DEFAULT_KEYTABLES = 4696;
constexpr uint32_t ANIM_DEFAULT_EVENTS = 18356;
constexpr uint32_t ANIM_DEFAULT_KEYDATA = 19280;

// Model data "ymdldata.mot".
constexpr uint32_t ANIM_MODEL_SKELETONS = 20;
constexpr uint32_t ANIM_MODEL_PARENTBASE = 56;
constexpr uint32_t ANIM_MODEL_BONEBASE = 136;
constexpr uint32_t ANIM_MODEL_RECORDS = 456;
constexpr uint32_t ANIM_MODEL_RECORDSIZE = 52;
constexpr uint32_t ANIM_MODEL_DATA = 2900;

enum : uint32_t {
    ANIMF_LOOP = 1,
    ANIMF_TRAVEL = 2,
    ANIMF_ENDED = 4,
    ANIMF_ROOTHELD = 8,
    ANIMF_LOCKED = 16,
    ANIMF_BAT = 64,
    ANIMF_MIRRORED = 1u << 9,
    ANIMF_CATCHER = 1u << 10,
    ANIMF_FIELDING = 1u << 11,
    ANIMF_HOLDER = 1u << 12,
    ANIMF_KEPT = 0x1E00,
};

// A sequence as the loader checked it; offsets are into its bank's block.
struct AnimSequence {
    uint16_t joints;
    uint16_t rate;
    uint16_t flags;
    uint16_t keyCount;
    int16_t travelX;
    int16_t travelZ;
    uint16_t eventCount;
    uint16_t frames;
    uint32_t keyTable;     // the key-pointer array (keyCount u32)
    uint32_t keyBase;      // added to every key pointer
    uint32_t eventFrames;  // eventCount u16
    uint32_t eventIds;     // eventCount u16
    const uint8_t* data;
    uint32_t size;
};

struct AnimSkeleton {
    int32_t joints;
    int16_t parent[ANIM_MAXJOINTS];
    int16_t bone[ANIM_MAXJOINTS][4];
};

struct ModelRecord {
    uint16_t skeleton;
    uint16_t count;
    uint32_t word[12];  // record offsets 4..48; relocated ones are offsets into the data
    const uint8_t* data;
    uint32_t size;
};

// Relocation into caller storage; 1 on success, 0 with ANIM_LastError() set.
// defaultLayout uses the fixed places of the default bank in place of the header.
int ANIM_RelocateBank(const uint8_t* data, uint32_t size, int defaultLayout, AnimSequence* out,
                      uint16_t* totals, uint32_t capacity, uint32_t* count);
int ANIM_RelocateModels(const uint8_t* data, uint32_t size, AnimSkeleton* skeletons, ModelRecord* models);
const char* ANIM_LastError();

// A file that keeps its sequences at fixed places. Without events every sequence has none.
struct AnimBankLayout {
    uint32_t count, table, keyTables, events, keyData;
    int withEvents;
};
int ANIM_RelocateSequences(const uint8_t* data, uint32_t size, const AnimBankLayout& layout,
                           AnimSequence* out, uint16_t* totals, uint32_t capacity);
// Where a model file keeps its skeleton table and records, and the base added to each record
// word (offsets 4..48; -1 leaves the word as it is).
struct AnimModelLayout {
    uint32_t skeletons, parentBase, boneBase, records;
    int32_t count;
    int32_t relocation[12];
};
int ANIM_RelocateModelsAt(const uint8_t* data, uint32_t size, const AnimModelLayout& layout,
                          AnimSkeleton* skeletons, ModelRecord* models);

// Decodes one key (joints x 3 + 4 values). 0 when the stream leaves the block.
int ANIM_DecodeKey(const uint8_t* data, uint32_t size, uint32_t offset, int joints, int16_t* values);
uint32_t ANIM_KeyOffset(const AnimSequence* seq, int key);
int ANIM_EventFrame(const AnimSequence* seq, int index);
int ANIM_EventId(const AnimSequence* seq, int index);

// Where the match data comes from; null restores the runtime's whole-file loads.
struct ANIM_FileSource {
    int32_t (*size)(const char* name);                        // < 0 missing
    int (*read)(const char* name, void* dest, int32_t size);  // 1 when read whole
};
void ANIM_SetFileSource(const ANIM_FileSource* source);

int ANIM_LoadMatchData();
int ANIM_LoadBank(int reset, const char* name, int bankId, int slot);
int ANIM_LoadPitcherBank(int reset);
void ANIM_PitcherBankName(int* id, char* name, int nameSize);
int32_t ANIM_LargestPitcherBank();
const char* ANIM_DeliveryBankName(int index);
void ANIM_FreeAll();
int ANIM_LoadedPitcherBank();

const AnimSequence* ANIM_GetSequence(int id);
int ANIM_GetLength(int id);
int ANIM_GetRate(int id);
int ANIM_FramesToTicks(int id, int32_t speed, int frames);
void ANIM_ComputeTravel(int id, int heading, int32_t scale, int32_t* xyz, int mirror);
void ANIM_GetTravel(int id, int32_t* x, int32_t* z);
int ANIM_FindEventFrame(int eventId, int id);
int ANIM_FindEventTicks(int eventId, int id);
const AnimSkeleton* ANIM_GetSkeleton(int number);
const ModelRecord* ANIM_GetModel(int number);
// The loaded model data block, which the part-coordinate conversion rewrites; null when none.
uint8_t* ANIM_ModelData(uint32_t* size);

// ---- Figure playback -------------------------------------------------------

// Action-script group of the head (see animscript.cpp).
struct AnimScriptGroup {
    int32_t model;
    int16_t sequence;
    int16_t frame;
    int16_t savedSequence;
    int16_t savedFrame;
    ScriptState script;
    uint8_t step;
    int8_t target;
    int16_t speed;
    int32_t wait;
    int32_t position;
    uint8_t spare[12];
};
static_assert(sizeof(AnimScriptGroup) == 48);

// The playback head at the start of every figure record, followed directly by the
// owner's position (three i32). Saved with the match: no addresses, references are
// handles (figure index + 1, skeleton number + 1, joint-buffer index + 1, routine ids).
struct FigureAnim {
    uint32_t playerOwner;
    uint32_t umpireOwner;
    uint32_t furtherOwner;
    int32_t ownerWord[2];
    uint32_t flags;
    int32_t id;
    int32_t heading;
    int32_t frame;
    int32_t position;
    AnimScriptGroup act;
    int32_t callbackFrame;
    uint32_t callback;  // routine id, 0 none
    int32_t queued;
    int32_t queuedHeading;
    int32_t queuedRate;
    int32_t speed;
    int32_t girthScale;
    int32_t heightScale;
    int32_t travelRate;
    int32_t lastPosedId;
    int32_t lastPosedFrame;
    uint32_t skeleton;
    int16_t rootOffset[3];
    int16_t spare0;
    uint32_t jointAngles;
    uint32_t jointPositions;
    int32_t bodyVariant;
    int32_t jointCount;
    int16_t lookYaw;    // look-at: the head's turn and tilt (13-bit) and the tick it was
    int16_t lookPitch;  // last turned at
    int32_t lookTick;
    int32_t matricesDirty;
    int32_t lastHeading;
    int32_t lastPosition[3];
    int32_t lastMirror;
    uint32_t jointMatrices;
    uint8_t interp;
    uint8_t headSnapRequest;
    int16_t frameCount;
    int16_t keyIndex;
    int16_t stepIndex;
    int16_t lastStep;
    int16_t jointSteps[ANIM_MAXJOINTS][4];
    int16_t rootStep[3];
    int16_t keyPose[ANIM_MAXJOINTS][4];
    int16_t keyRoot[3];
    int16_t spare2;
    int32_t keyFrame;
    int32_t worldPosition[2];
    int32_t worldStep[2];
    uint8_t lookFlags;
    uint8_t spare3;
    int16_t headAngles[4];
    int16_t headSnapshot[3];
    int32_t lookTarget[3];
    int32_t lookCode;
    uint32_t eventFrame;  // index of the next pending event
    uint32_t eventId;
    int32_t eventsLeft;
};
static_assert(sizeof(FigureAnim) == 732);
static_assert(offsetof(FigureAnim, flags) == 20);
static_assert(offsetof(FigureAnim, callback) == 92);
static_assert(offsetof(FigureAnim, lastPosedId) == 124);
static_assert(offsetof(FigureAnim, lastPosedFrame) == 128);
static_assert(offsetof(FigureAnim, skeleton) == 132);
static_assert(offsetof(FigureAnim, jointAngles) == 144);
static_assert(offsetof(FigureAnim, jointPositions) == 148);
static_assert(offsetof(FigureAnim, matricesDirty) == 168);
static_assert(offsetof(FigureAnim, jointMatrices) == 192);

constexpr int ANIM_PLAYERS = 20;
constexpr int ANIM_UMPIRES = 4;
constexpr int ANIM_FURTHER = 2;
constexpr int ANIM_FIGURES = ANIM_PLAYERS + ANIM_UMPIRES + ANIM_FURTHER;

using ANIM_Callback = void (*)(FigureAnim* fig);

// What playback asks of the match; unset entries give the answer in brackets.
struct ANIM_MatchHooks {
    int (*ticks)();           // game ticks of this frame [1]
    int (*isContest)();       // [0]
    int (*replayPlaying)();   // [0]
    int (*cinematicPhase)();  // [0]
    int (*tick)();            // match tick counter [0]
    void (*clearEventWord)(FigureAnim* fig);
    void (*setOwnerStatus)(FigureAnim* fig, uint32_t value);
    int (*travelBlocked)(FigureAnim* fig, const int32_t* from, const int32_t* to);  // [0]
    int (*handMirror)(const FigureAnim* fig);                                       // bats or throws left [0]
    int (*isCatcher)(const FigureAnim* fig);                                        // [0]
    int (*isHolder)(const FigureAnim* fig);                                         // [0]
    void (*updateLookAt)(FigureAnim* fig);
    int (*rewardActive)(const FigureAnim* fig, int reward);                        // [0]
    int (*isFielding)(const FigureAnim* fig);                                      // [0]
    int (*throwsLeft)(const FigureAnim* fig);                                      // [0]
    void (*bodyScales)(int player, int variant, int32_t* height, int32_t* girth);  // [1.0, 1.0]
    int (*currentPitcher)(int* a, int* b);  // delivery attributes; 0 none
    void (*markPitcher)();                  // bit 31 of the pitcher's action
    void (*replayReset)();
    void (*playSound)(int sample, int volume);   // crowd sample of an action script
    int (*figureActive)(const FigureAnim* fig);  // actor status bit 9 [1]
};
void ANIM_SetMatchHooks(const ANIM_MatchHooks* hooks);

// The match's fixed table of frame and end callbacks; heads keep index + 1.
void ANIM_SetCallbackTable(const ANIM_Callback* table, int count);
void ANIM_SetCallback(FigureAnim* fig, ANIM_Callback fn, int32_t frame);
// The callback runs when the animation passes frame `argument` (0: when it ends); on an
// animation that has already ended it runs at once.
void ANIM_SetEndCallback(FigureAnim* fig, ANIM_Callback fn, int32_t argument);

// The figures of the match (players, umpires, further figures), each at the head of
// its record with the owner's position right after the head.
void ANIM_BindFigures(FigureAnim* const* figures, int count);
FigureAnim* ANIM_Figure(uint32_t handle);
int32_t* ANIM_OwnerPosition(FigureAnim* fig);

int ANIM_InitFigures();
void ANIM_Start(FigureAnim* fig, int id, int heading, int startFrame, int32_t speed, int32_t rate);
void ANIM_Play(FigureAnim* fig, int id, int heading, int startFrame);
void ANIM_PlayAtRate(FigureAnim* fig, int id, int heading, int startFrame, int32_t speed);
void ANIM_PlayScaled(FigureAnim* fig, int id, int heading, int startFrame, int32_t factor);
void ANIM_QueueNext(FigureAnim* fig, int id, int heading, int32_t factor);
void ANIM_SetFrame(FigureAnim* fig, int frame);
void ANIM_BindEvents(FigureAnim* fig, int startFrame);
void ANIM_Step(FigureAnim* fig);
void ANIM_UpdateFlags(FigureAnim* fig);
void ANIM_ComputePose(FigureAnim* fig, const int32_t* position);
int ANIM_BuildJointMatrices(FigureAnim* fig, const int32_t* position, int mirror);
void ANIM_GetJointTransform(FigureAnim* fig, int joint, int32_t* position, int16_t* angles);
void ANIM_GetJointPosition(FigureAnim* fig, int joint, int32_t* position);
void ANIM_UpdateLookAt(FigureAnim* fig);
int ANIM_TicksRemaining(FigureAnim* fig);
int ANIM_TicksFor(FigureAnim* fig, int frames);

// The joint buffers of a figure (valid after ANIM_InitFigures).
int16_t* ANIM_JointAngles(FigureAnim* fig);
int16_t* ANIM_JointPositions(FigureAnim* fig);
float* ANIM_JointMatrices(FigureAnim* fig);

// Frame events: the step fires every pending event of the frames it leaves, in list
// order, through the match's handler (ids 0..64; a larger id ends the dispatch).
using ANIM_EventHandler = void (*)(FigureAnim* fig, int eventId);
void ANIM_SetEventHandler(ANIM_EventHandler handler);
void ANIM_DispatchEvents(FigureAnim* fig, int32_t newFrame);

// ---- Action scripts ---------------------------------------------------------

constexpr int ANIM_MORPHMODEL = 18;

struct MorphState {
    int32_t model;
    const ModelRecord* record;
    int32_t vertices;
    uint16_t sequence;
    int16_t frame;
    uint8_t kind;
};

int ANIM_LoadModelsScript();
const ScriptBank* ANIM_ModelsBank();
// Runs the figures' scripts on another bank (tests); null restores "MODELS".
void ANIM_UseScriptBank(const ScriptBank* bank);
int ANIM_LoadActionScripts();
int ANIM_RelocateMorphs(const uint8_t* data, uint32_t size);
int ANIM_FindScript(int model);
int ANIM_MorphSequenceCount(int entry);
int ANIM_MorphFrameCount(int entry, int sequence);
// One frame's delta stream and the bytes left in the file from it; null outside the entry.
const uint8_t* ANIM_MorphFrame(int entry, int sequence, int frame, uint32_t* bytes);
void ANIM_StepScript(FigureAnim* fig, int32_t rate);
void ANIM_StepAllScripts(int32_t rate, int paused);
void ANIM_SaveScriptPose();
void ANIM_RestoreScriptPose();
MorphState* ANIM_Morph();
void ANIM_FreeMorphs();
