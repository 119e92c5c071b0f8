#pragma once
// Replay recording and playback. Every second game tick the figures, ball, bat and camera
// are captured into a frame; the byte-wise difference to the previous frame is packed into
// a packet of a ring that the user's replay and the director's automatic replays walk both
// ways. The zone (header + ring) is what a saved replay stores, so the header is a file
// format: little-endian, no addresses.
#include <cstddef>
#include <cstdint>

#include "game/broadcast/director.h"

constexpr int32_t REPLAY_ZONE_SIZE = 102400;
constexpr int32_t REPLAY_FRAME_SIZE = 652;
constexpr int32_t REPLAY_PACK_WORST = 734;  // packed size of the worst frame
constexpr int32_t REPLAY_PACKET_MAX = REPLAY_PACK_WORST + 4;

struct ReplayFigureEntry {
    uint16_t anim;
    uint16_t frame;
    uint16_t animFlags;  // low 16 bits
    uint8_t lookFlags;
    uint8_t lookParam;
    int16_t x;
    int16_t z;
    uint16_t heading;  // bits 0-9 heading, bit 10 active
    uint16_t scriptSequence;
    uint16_t scriptFrame;
};
static_assert(sizeof(ReplayFigureEntry) == 18);
static_assert(offsetof(ReplayFigureEntry, lookFlags) == 6 && offsetof(ReplayFigureEntry, x) == 8);
static_assert(offsetof(ReplayFigureEntry, heading) == 12 && offsetof(ReplayFigureEntry, scriptFrame) == 16);

struct ReplayEffectSlot {
    int16_t shorts[4];
    int32_t words[4];
};
static_assert(sizeof(ReplayEffectSlot) == 24);

struct ReplayFrame {
    ReplayFigureEntry players[20];  // home team's ten first
    ReplayFigureEntry umpires[4];
    int32_t batPos[3];
    uint32_t batOrientation[9];  // the bat's float matrix, bit for bit
    uint8_t batState;
    uint8_t batState2;
    uint8_t reserved482[2];
    uint8_t padPlayer[8];  // actor index per pad slot, 255 none
    int32_t clock;
    uint16_t ballLoose;
    uint8_t reserved498[2];
    int32_t ballPos[3];
    uint8_t batEffect;
    uint8_t reserved513[3];
    int32_t ballTarget[3];
    uint8_t reserved528[4];
    int32_t soundId[2];
    int32_t soundArg1[2];
    int32_t soundArg2[2];
    int32_t soundArg3[2];
    ReplayEffectSlot effects[3];
    int32_t cameraDef;
    uint32_t runners[3];  // actor index + 1 on first, second, third; 0 empty
};
static_assert(sizeof(ReplayFrame) == REPLAY_FRAME_SIZE);
static_assert(offsetof(ReplayFrame, umpires) == 360 && offsetof(ReplayFrame, batPos) == 432);
static_assert(offsetof(ReplayFrame, batOrientation) == 444 && offsetof(ReplayFrame, batState) == 480);
static_assert(offsetof(ReplayFrame, batState2) == 481 && offsetof(ReplayFrame, padPlayer) == 484);
static_assert(offsetof(ReplayFrame, clock) == 492 && offsetof(ReplayFrame, ballLoose) == 496);
static_assert(offsetof(ReplayFrame, ballPos) == 500 && offsetof(ReplayFrame, batEffect) == 512);
static_assert(offsetof(ReplayFrame, ballTarget) == 516 && offsetof(ReplayFrame, soundId) == 532);
static_assert(offsetof(ReplayFrame, soundArg1) == 540 && offsetof(ReplayFrame, soundArg2) == 548);
static_assert(offsetof(ReplayFrame, soundArg3) == 556 && offsetof(ReplayFrame, effects) == 564);
static_assert(offsetof(ReplayFrame, cameraDef) == 636 && offsetof(ReplayFrame, runners) == 640);

struct ReplayBuffer {
    ReplayFrame live;
    int32_t liveBall[3];
    ReplayFrame current;
    uint16_t steppedBack;
    uint8_t reserved1318[2];
    DirectorState director;
    uint16_t frameCount;
    uint8_t reserved1350[2];
    uint32_t readDistance;
    uint32_t ringBase;  // written 0; the ring is reached through REPLAY_Ring
    uint32_t capacity;
    uint32_t fill;
    uint32_t writePos;
    uint8_t playMode;  // 0 paused, 1 forward, 2 backward, 7 automatic
    uint8_t stepState;
    uint16_t cameraControl;
    int32_t pendingId[2];
    int32_t pendingArg1[2];
    int32_t pendingArg2[2];
    int32_t pendingArg3[2];
    int16_t sinceCapture;
    int16_t clock;
};
static_assert(sizeof(ReplayBuffer) == 1412);
static_assert(offsetof(ReplayBuffer, liveBall) == 652 && offsetof(ReplayBuffer, current) == 664);
static_assert(offsetof(ReplayBuffer, steppedBack) == 1316 && offsetof(ReplayBuffer, director) == 1320);
static_assert(offsetof(ReplayBuffer, frameCount) == 1348 && offsetof(ReplayBuffer, readDistance) == 1352);
static_assert(offsetof(ReplayBuffer, ringBase) == 1356 && offsetof(ReplayBuffer, capacity) == 1360);
static_assert(offsetof(ReplayBuffer, fill) == 1364 && offsetof(ReplayBuffer, writePos) == 1368);
static_assert(offsetof(ReplayBuffer, playMode) == 1372 && offsetof(ReplayBuffer, stepState) == 1373);
static_assert(offsetof(ReplayBuffer, cameraControl) == 1374 && offsetof(ReplayBuffer, pendingId) == 1376);
static_assert(offsetof(ReplayBuffer, pendingArg1) == 1384 && offsetof(ReplayBuffer, pendingArg3) == 1400);
static_assert(offsetof(ReplayBuffer, sinceCapture) == 1408 && offsetof(ReplayBuffer, clock) == 1410);

constexpr int32_t REPLAY_RING_SIZE = REPLAY_ZONE_SIZE - static_cast<int32_t>(sizeof(ReplayBuffer));
static_assert(REPLAY_RING_SIZE == 100988);

// The play modes and the automatic replay's.
enum : uint8_t { REPLAY_PAUSED = 0, REPLAY_FORWARD = 1, REPLAY_BACKWARD = 2, REPLAY_AUTO = 7 };

// ---- zone ----
void REPLAY_Init();
void REPLAY_Free();
void REPLAY_Reset();
// Makes a loaded zone current (a saved replay's header and its ring); refused (0) when the
// header does not describe a ring of `ringBytes` bytes with its positions inside it.
int REPLAY_SetBuffer(uint8_t* header, uint8_t* ring, int32_t ringBytes);
// A saved replay's image: the header lies 4 bytes in, its ring from image offset 115,136 on.
constexpr int32_t REPLAY_IMAGE_ZONE = 4;
constexpr int32_t REPLAY_IMAGE_RING = 115136;
int REPLAY_UseSavedImage(uint8_t* image, int32_t size);
ReplayBuffer* REPLAY_Buffer();  // null without a zone
uint8_t* REPLAY_Ring();
int REPLAY_IsLoaded();  // a saved replay's zone is current

// The recording clock and the ticks since the last capture, which a held match carries into
// another run (the ring does not travel: a resumed match records afresh). Nothing without a zone.
void REPLAY_GetClocks(int16_t* clock, int16_t* sinceCapture);
void REPLAY_SetClocks(int16_t clock, int16_t sinceCapture);

// The newest recording a held match carries into another run, so that a replay shown after
// the resume walks the frames it would have walked: the frame recording goes on from, the
// frame count and the newest whole packets that fit (REPLAY_CARRIED_SIZE bytes in all).
// Taking refuses (0, nothing changed) packets whose lengths do not chain back to the start.
constexpr int32_t REPLAY_CARRIED_PACKETS = 4608;
constexpr int32_t REPLAY_CARRIED_SIZE = REPLAY_FRAME_SIZE + 4 + REPLAY_CARRIED_PACKETS;
void REPLAY_StoreRecent(uint8_t* out);
int REPLAY_RecentValid(const uint8_t* in);
int REPLAY_TakeRecent(const uint8_t* in);

// ---- recording ----
void REPLAY_RecordTick(int32_t ticks);
void REPLAY_CaptureFrame(ReplayFrame* frame);
void REPLAY_ApplyFrame(const ReplayFrame* frame);
void REPLAY_WritePacket(const ReplayFrame* previous, const ReplayFrame* current);
void REPLAY_PlayFrameSounds(const ReplayFrame* frame);
void REPLAY_ClearFrameSounds();
// A sound event of the tick being recorded (two per frame; later ones are dropped).
void REPLAY_AddSoundEvent(int32_t id, int32_t a1, int32_t a2, int32_t a3);

// ---- playback ----
void REPLAY_Enter();
void REPLAY_Exit();
// Forgets a captured live state; the next entry captures the live match again.
void REPLAY_ForgetLiveState();
bool REPLAY_StepBack();
bool REPLAY_StepForward();
void REPLAY_Update();
bool REPLAY_StartAuto(int32_t end);
void REPLAY_SetAutoStart(int op, int32_t time, int32_t start);
int32_t REPLAY_GetControlMode();  // the play mode; 7 while the director's replay runs

int32_t REPLAY_GetPosition();
int32_t REPLAY_GetFrameCount();
int REPLAY_IsCameraControl();
int32_t REPLAY_GetFrameCamera();
uint32_t REPLAY_GetFrameRunner(int base);  // actor handle on base 1..3, 0 none
void REPLAY_MarkTime();
int32_t REPLAY_MarkedTime();
int REPLAY_IsTargetSelectable(int32_t n);
int32_t REPLAY_PrevTarget(int32_t n);
int32_t REPLAY_NextTarget(int32_t n);

// ---- packing ----
// Packs count bytes; with write 0 only counts. The length, or -1 when out would overflow.
int32_t REPLAY_PackBytes(const uint8_t* src, int32_t count, uint8_t* out, int32_t outCapacity, int write);
// Unpacks exactly count bytes from codes that lie before end; *in is left on the byte that
// holds the next unread code. 0 (and *in unchanged) when the codes run out first.
int REPLAY_UnpackBytes(const uint8_t** in, const uint8_t* end, uint8_t* out, int32_t count);
