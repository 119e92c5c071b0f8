#pragma once
// The play-by-play engine: clips queued one by one into an utterance, utterances kept in a
// small queue ordered by priority and handed to the commentary stream one at a time. It
// acts only while the commentary switch (SpeechEnabled) is on.
#include <cstdint>

constexpr int32_t SPEECH_QUEUE_SIZE = 16;
constexpr int32_t SPEECH_PENDING_SIZE = 16;
constexpr int32_t SPEECH_PRIORITIES = 36;
constexpr int32_t SPEECH_END = -1;  // the clip number (and offset) that closes an utterance
constexpr int32_t SPEECH_DEFAULT_PRIORITY = 35;
constexpr int32_t SPEECH_IDLE_TICKS = 900;  // a free stream this long says the filler clip
constexpr int32_t SPEECH_MAX_LEVEL = 48;

// Timeouts in game ticks of each priority code.
extern const int32_t SPEECH_Timeouts[SPEECH_PRIORITIES];

// The queued clips: three parallel arrays, one utterance after another, each ending with
// its SPEECH_END offset; only an utterance's first entry carries its code and time.
struct SpeechQueue {
    int32_t priority[SPEECH_QUEUE_SIZE];
    int32_t time[SPEECH_QUEUE_SIZE];
    int32_t offset[SPEECH_QUEUE_SIZE];
    int32_t used;
};

void SPEECH_Open();
void SPEECH_Close();
void SPEECH_StopAll();
void SPEECH_FadeStream(int32_t ticks, int32_t level);
void SPEECH_SetPriority(int32_t code);
void SPEECH_QueueClip(int32_t n);
int SPEECH_EndUtterance();
void SPEECH_Update(int32_t ticks);
void SPEECH_HoldQueue();
void SPEECH_ReleaseQueue();
int32_t SPEECH_LastStartedPriority();

// Level (0..127) of an utterance of the code from the settings' volumes.
int32_t SPEECH_Level(int32_t code);

// Queue primitives.
int32_t SPEECH_GroupLength(int32_t i);
int32_t SPEECH_NextGroup(int32_t i);
int32_t SPEECH_RemoveGroup(int32_t i);
void SPEECH_ExpireGroups();
int32_t SPEECH_FreeSlots();
int32_t SPEECH_FindHighestGroup();
int SPEECH_MakeRoom();
void SPEECH_OpenGap(int32_t position, int32_t n);
int32_t SPEECH_FindPriorityPos(int32_t code);
int SPEECH_CommitGroup();
void SPEECH_AppendClip(int32_t offset);

// The queue as it stands, and the table loaded at open (null when none).
const SpeechQueue& SPEECH_Queue();
const uint8_t* SPEECH_OffsetTable(int32_t* bytes);

// The commentary's holds on the play: while one runs the match clock and tick loop wait.
int SPEECH_IsHolding();
int SPEECH_WaitSkippable();
// Timer thread: non-zero while the hold counts down, by n ticks a call.
int32_t SPEECH_TickHold(int32_t n);

// What the engine asks of the commentary stream. The default is the game's sound
// commands; tests put their own in its place (null brings the default back).
struct SpeechStream {
    void (*service)();  // the per-frame audio service
    void (*open)();
    void (*close)();
    void (*play)(int32_t offset);
    void (*stop)();
    void (*setVolume)(int32_t level);
    void (*fade)(int32_t ticks, int32_t level);
    int (*idle)();  // 1 when no request is left on the stream
};
void SPEECH_SetStreamForTest(const SpeechStream* stream);

// Tests only: the hold as the match would see it armed (on: until cleared), and a hold
// of the clock for `ticks` timer calls.
void SPEECH_SetHolding(int on);
void SPEECH_SetHoldTimer(int32_t ticks);
