/*
 * Collects commentary clips into utterances, keeps them in a queue ordered by priority code and
 * hands them to the stream one utterance at a time. A caller picks a code with SPEECH_SetPriority,
 * adds clips with SPEECH_QueueClip and finishes with SPEECH_EndUtterance, which commits the group.
 * SPEECH_Update then drops groups that have waited too long and starts the head when the stream is
 * idle. Groups are referred to by index, and insertions and removals shift those indexes. Separate
 * countdown words tell callers whether to hold.
 */
#include "game/broadcast/speech.h"

#include <atomic>
#include <climits>
#include <cstdio>

#include "game/broadcast/gameaudio.h"
#include "game/broadcast/linewatch.h"
#include "game/broadcast/sfx.h"
#include "game/ingame/padmap.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/shell/datadirs.h"
#include "sound/stream.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/print.h"

// Longest wait in match ticks, indexed by priority code. Code 4 allows 420: a line queued at tick
// 1000 survives tick 1420 and is dropped at 1421.
const int32_t SPEECH_Timeouts[SPEECH_PRIORITIES] = {
    0,   120, 120, 180, 420, 60,  60,  120, 120, 120, 120,  120,  120, 180, 30,  180, 240, 180,
    180, 180, 180, 180, 180, 180, 180, 360, 180, 360, 2700, 1800, 180, 180, 180, 360, 240, 0xFF00,
};

namespace {

constexpr int32_t ANY_BUTTON = 29;
constexpr int32_t ENTRY_BYTES = 3;
constexpr uint32_t UNDEFINED_OK_CLIP = 1;  // clip 1 may lie at the start of the first archive

// The queue holds groups back to back, each closed by a SPEECH_END entry. Priority and time are
// written only for a group's first entry, so read them at a group start. The pending array gathers
// the utterance still being built.
struct Engine {
    SpeechQueue queue{};
    int32_t pending[SPEECH_PENDING_SIZE]{};
    int32_t pendingCount = 0;
    int32_t pendingPriority = SPEECH_DEFAULT_PRIORITY;
    uint8_t held = 0;
    int32_t lastStarted = 0;
    int32_t idle = 0;
    uint8_t* table = nullptr;
    int32_t tableBytes = 0;
};

Engine engine;

// The hold words: the timer thread counts them down while the main thread reads them.
std::atomic<int32_t> holdFirst{-1};
std::atomic<int32_t> holdSecond{0};
std::atomic<int32_t> skippable{0};

void serviceAudio() { SFX_Update(); }
// Opening, closing and playing go through SFX_Command and therefore also become its last recorded
// command.
void openStream() { SFX_Command(SFX_OPEN_STREAM); }
void closeStream() { SFX_Command(SFX_CLOSE_STREAM); }
void playClip(int32_t offset) { SFX_Command(SFX_PLAY_SPEECH, offset); }
void setStreamVolume(int32_t level) { SOUND_setstreamvolume(SFX_State().streamSlot, level); }
// The stream fades in milliseconds; the engine counts game ticks of 10 ms.
void fadeStream(int32_t ticks, int32_t level) { SOUND_fadestream(SFX_State().streamSlot, ticks * 10, level); }
int streamIdle() { return SFX_IsStreamIdle(); }

// Filled by position, so the order has to follow the fields of SpeechStream.
constexpr SpeechStream soundCommands = {
    serviceAudio,    openStream, closeStream, playClip, GAMEAUDIO_StopCommentaryStream,
    setStreamVolume, fadeStream, streamIdle};
const SpeechStream* stream = &soundCommands;

bool enabled() { return SpeechEnabled.load() != 0; }

int32_t now() { return std::atomic_ref<int32_t>(MATCH_state.tickCounter).load(); }

// A 16.16 volume times n, to the nearest integer with halves up.
int32_t scaled(int32_t volume, int32_t n) {
    return static_cast<int32_t>((static_cast<int64_t>(volume) * n + 0x8000) >> 16);
}

void emptyPending() { engine.pendingCount = 0; }

// Back to the just-opened state, with the table and stream kept.
void resetState() {
    emptyPending();
    engine.queue.used = 0;
    engine.idle = 0;
    engine.lastStarted = 0;
    engine.pendingPriority = SPEECH_DEFAULT_PRIORITY;
    engine.held = 0;
}

int32_t timeoutOf(int32_t code) { return code >= 0 && code < SPEECH_PRIORITIES ? SPEECH_Timeouts[code] : 0; }

// The clip offset of clip n: the entry shifted so that the archive bit is the sign bit.
bool clipOffset(int32_t n, int32_t* offset) {
    if (n < 0 || n > (engine.tableBytes / ENTRY_BYTES) - 1) return false;
    const uint8_t* e = engine.table + static_cast<size_t>(n) * ENTRY_BYTES;
    // Three bytes, low byte first. Bytes 34 12 80 (hex) give 0x801234, shifted to 0x80123400:
    // SFX_PlaySpeech reads the top bit as the second archive and 0x123400 as the position.
    const uint32_t v =
        static_cast<uint32_t>(e[0]) | static_cast<uint32_t>(e[1]) << 8 | static_cast<uint32_t>(e[2]) << 16;
    *offset = static_cast<int32_t>(v << 8);
    return true;
}

// The announcer's level: 0 silences every line above code 3.
int32_t commentaryLevel() { return SPEECH_Level(4); }

// Sends all clips of the first group to the stream in order, leaving out the end entry. The clips
// are read before the removal, which moves the next group to index 0.
void startHead() {
    const int32_t code = engine.queue.priority[0];
    const int32_t level = SPEECH_Level(code);
    if (level > 0) {
        stream->setVolume(level);
        const int32_t n = SPEECH_GroupLength(0);
        for (int32_t i = 0; i < n; ++i)
            if (engine.queue.offset[i] != SPEECH_END) stream->play(engine.queue.offset[i]);
        engine.lastStarted = code;
    }
    // Removed even if the level was 0 and nothing played, so muted lines do not block the queue.
    SPEECH_RemoveGroup(0);
}

}  // namespace

// Codes from 4 up follow the announcer setting, lower ones the crowd setting. At full volume code
// 4 gives 64 * 3 / 4 = 48 before the cap, and code 1 gives 20, or 13 with hardware effects.
int32_t SPEECH_Level(int32_t code) {
    const GameSettings& s = SETTINGS_block;
    if (code >= 4) {
        const int32_t level = scaled(s.announcerVolume, 64) * 3 / 4;
        return level > SPEECH_MAX_LEVEL ? SPEECH_MAX_LEVEL : level;
    }
    const int32_t crowd = scaled(s.crowdVolume, code == 1 ? 40 : 56);
    return s.hardwareEffects ? crowd / 3 : crowd / 2;
}

void SPEECH_Open() {
    if (!enabled()) return;
    resetState();
    if (engine.table) MEM_free(engine.table);
    engine.table = static_cast<uint8_t*>(FILE_loadfile(APP_SpeechPath("YYYYPBYP.OFF"), 0));
    // A table that fails to load counts as 0 bytes; queueing and SPEECH_Update then do nothing
    // beyond servicing the stream.
    engine.tableBytes = engine.table ? static_cast<int32_t>(MEM_size(engine.table)) : 0;
    stream->open();
}

void SPEECH_Close() {
    if (!enabled() || !engine.table) return;
    stream->close();
    MEM_free(engine.table);
    engine.table = nullptr;
    engine.tableBytes = 0;
}

void SPEECH_StopAll() {
    if (!enabled()) return;
    resetState();
    stream->stop();
}

void SPEECH_FadeStream(int32_t ticks, int32_t level) {
    if (!enabled()) return;
    // At least one tick, so a request of 0 or less becomes a 10 ms fade.
    stream->fade(ticks < 1 ? 1 : ticks, level);
}

namespace {
int32_t requestedPriority = SPEECH_DEFAULT_PRIORITY;
}  // namespace

int32_t SPEECH_RequestedPriority() { return requestedPriority; }

void SPEECH_SetPriority(int32_t code) {
    // Noted even when speech is off or the code is rejected, so SPEECH_RequestedPriority reports
    // what was asked for.
    requestedPriority = code;
    // A code outside the timeout table could never expire; such a call is not a line.
    if (!enabled() || code < 0 || code >= SPEECH_PRIORITIES) return;
    engine.pendingPriority = code;
}

void SPEECH_QueueClip(int32_t n) {
    if (!enabled()) return;
    // With the announcer muted, lines above code 3 are not even collected.
    if (commentaryLevel() == 0 && engine.pendingPriority > 3) return;
    if (!engine.table) return;
    int32_t offset = SPEECH_END;
    if (n != SPEECH_END) {
        if (!clipOffset(n, &offset)) return;
        if (offset == 0 && static_cast<uint32_t>(n) != UNDEFINED_OK_CLIP) {
            // A hole in the table must not end the match: the clip is left out.
            char line[64];
            std::snprintf(line, sizeof line, "WARNING!!  Playing undefined sample %d!\n", n);
            PRINT_debugger(PRINT_GENERAL, line);
            return;
        }
    }
    // Done before the append, so that outdated groups do not take space a commit may need.
    SPEECH_ExpireGroups();
    SPEECH_AppendClip(offset);
    if (offset == SPEECH_END) engine.pendingPriority = SPEECH_DEFAULT_PRIORITY;
}

int SPEECH_EndUtterance() {
    SPEECH_QueueClip(SPEECH_END);
    return 1;
}

void SPEECH_AppendClip(int32_t offset) {
    engine.pending[engine.pendingCount++] = offset;
    if (offset != SPEECH_END) {
        // An utterance holds at most 14 clips and its end entry: a line that runs longer is
        // dropped, and its latest clip begins the next utterance.
        if (engine.pendingCount >= SPEECH_PENDING_SIZE - 1) {
            engine.pending[0] = offset;
            engine.pendingCount = 1;
        }
        return;
    }
    SPEECH_CommitGroup();
    emptyPending();
}

// Returns 0 when the utterance is only an end entry or finds no room; SPEECH_AppendClip empties
// the pending array either way.
int SPEECH_CommitGroup() {
    const int32_t n = engine.pendingCount;
    if (n <= 1) return 0;
    if (!SPEECH_MakeRoom()) return 0;
    // Looked up after making room, because removals shift the positions.
    const int32_t at = SPEECH_FindPriorityPos(engine.pendingPriority);
    SPEECH_OpenGap(at, n);
    SpeechQueue& q = engine.queue;
    q.priority[at] = engine.pendingPriority;
    q.time[at] = now();
    for (int32_t i = 0; i < n; ++i) q.offset[at + i] = engine.pending[i];
    return 1;
}

// Evicts the group with the highest code first and gives up once that code exceeds the pending
// one. With codes 20 and 5 queued, a pending 10 that does not fit is refused.
int SPEECH_MakeRoom() {
    while (SPEECH_FreeSlots() < engine.pendingCount) {
        const int32_t best = SPEECH_FindHighestGroup();
        if (best < 0 || engine.queue.priority[best] > engine.pendingPriority) return 0;
        SPEECH_RemoveGroup(best);
    }
    return 1;
}

// Returns the first of several groups with the same code. The search starts from 0 with a strict
// comparison, so an empty queue or one holding only code 0 gives -1.
int32_t SPEECH_FindHighestGroup() {
    int32_t best = -1;
    int32_t bestCode = 0;
    for (int32_t i = 0; i >= 0 && i < engine.queue.used; i = SPEECH_NextGroup(i)) {
        if (engine.queue.priority[i] > bestCode) {
            bestCode = engine.queue.priority[i];
            best = i;
        }
    }
    return best;
}

// The new group goes before the first lower code and thus behind its equals: with 20, 10, 10, 5
// queued, another 10 lands just before the 5.
int32_t SPEECH_FindPriorityPos(int32_t code) {
    int32_t i = 0;
    while (i >= 0 && i < engine.queue.used) {
        if (engine.queue.priority[i] < code) return i;
        i = SPEECH_NextGroup(i);
    }
    return engine.queue.used;
}

// Copies from the end backwards so that overlapping entries are not overwritten. There must be n
// free slots, which SPEECH_MakeRoom has ensured; the caller fills the gap.
void SPEECH_OpenGap(int32_t position, int32_t n) {
    SpeechQueue& q = engine.queue;
    for (int32_t i = q.used - 1; i >= position; --i) {
        q.priority[i + n] = q.priority[i];
        q.time[i + n] = q.time[i];
        q.offset[i + n] = q.offset[i];
    }
    q.used += n;
}

// Counts the end entry too: two clips and SPEECH_END make 3. The bound on used stops the count at
// the last entry.
int32_t SPEECH_GroupLength(int32_t i) {
    int32_t n = 1;
    while (i + n - 1 < engine.queue.used - 1 && engine.queue.offset[i + n - 1] != SPEECH_END) ++n;
    return n;
}

int32_t SPEECH_NextGroup(int32_t i) {
    const int32_t next = i + SPEECH_GroupLength(i);
    return next < engine.queue.used ? next : -1;
}

// Closes the gap by copying forwards, so afterwards index i is the start of the following group,
// if there is one.
int32_t SPEECH_RemoveGroup(int32_t i) {
    SpeechQueue& q = engine.queue;
    const int32_t n = SPEECH_GroupLength(i);
    for (int32_t k = i; k + n < q.used; ++k) {
        q.priority[k] = q.priority[k + n];
        q.time[k] = q.time[k + n];
        q.offset[k] = q.offset[k + n];
    }
    q.used -= n;
    return n;
}

void SPEECH_ExpireGroups() {
    const int32_t t = now();
    int32_t i = 0;
    while (i < engine.queue.used) {
        const int32_t age =
            static_cast<int32_t>(static_cast<uint32_t>(t) - static_cast<uint32_t>(engine.queue.time[i]));
        if (age > timeoutOf(engine.queue.priority[i])) {
            SPEECH_RemoveGroup(i);
            // The index stays put because the next group has just moved to it.
            continue;
        }
        i += SPEECH_GroupLength(i);
    }
}

int32_t SPEECH_FreeSlots() { return SPEECH_QUEUE_SIZE - engine.queue.used; }

void SPEECH_Update(int32_t ticks) {
    // Runs even with speech off, because SFX_Update also looks after the menu music.
    stream->service();
    if (!enabled() || !engine.table) return;
    SPEECH_ExpireGroups();
    // Held groups still age and expire above; only starting them is suspended.
    if (engine.held) return;
    // A muted announcer counts as free, so queued groups are taken off without waiting for the
    // stream.
    const bool free = stream->idle() || commentaryLevel() == 0;
    bool started = false;
    if (engine.queue.used > 0 && free) {
        startHead();
        started = true;
    }
    if (free && !started) {
        engine.idle += ticks;
        // The idle time keeps adding up until the limit, then clip 0 is queued at the default
        // priority and gets its chance on a later update.
        if (engine.idle < SPEECH_IDLE_TICKS) return;
        engine.pendingPriority = SPEECH_DEFAULT_PRIORITY;
        SPEECH_QueueClip(0);
        SPEECH_EndUtterance();
    }
    // Reached when a group was started, when the stream was busy or after the idle line, so
    // silence is counted afresh.
    engine.idle = 0;
}

void SPEECH_HoldQueue() { engine.held = 1; }
void SPEECH_ReleaseQueue() { engine.held = 0; }
int32_t SPEECH_LastStartedPriority() { return engine.lastStarted; }

const SpeechQueue& SPEECH_Queue() { return engine.queue; }

// The pointer stays valid until the next SPEECH_Open or SPEECH_Close; bytes may be null.
const uint8_t* SPEECH_OffsetTable(int32_t* bytes) {
    if (bytes) *bytes = engine.tableBytes;
    return engine.table;
}

// Returns 1 while the stream still plays. A button on pad 0 or 1 stops it, and once it is idle the
// flag is cleared so later calls return 0 at once.
int SPEECH_WaitSkippable() {
    if (!skippable.load()) return 0;
    if (PAD_AnyPadCondition(0, PAD_GENERAL, ANY_BUTTON) || PAD_AnyPadCondition(1, PAD_GENERAL, ANY_BUTTON))
        stream->stop();
    if (!stream->idle()) return 1;
    skippable.store(0);
    return 0;
}

// The first countdown is a delay during which nothing is held. After it the remaining second
// countdown is returned, and when that is 0 the skippable wait decides.
int SPEECH_IsHolding() {
    if (holdFirst.load() >= 0) return 0;
    const int32_t second = holdSecond.load();
    if (second != 0) return second;
    return SPEECH_WaitSkippable();
}

// Takes n off the first countdown, and once that falls below 0 takes the full n off the second in
// the same call. With 3 and 10 left and n = 5, the first becomes -1 and the second 5.
int32_t SPEECH_TickHold(int32_t n) {
    const int32_t first = holdFirst.load() - n;
    if (first >= 0) {
        holdFirst.store(first);
        return 0;
    }
    holdFirst.store(-1);
    const int32_t second = holdSecond.load() - n;
    if (second >= 0) {
        holdSecond.store(second);
        return second;
    }
    holdSecond.store(0);
    return 0;
}

void SPEECH_SetStreamForTest(const SpeechStream* s) { stream = s ? s : &soundCommands; }

// Holding uses the largest count in place of a separate flag; switching it off sets the count to
// 0.
void SPEECH_SetHolding(int on) {
    holdFirst.store(-1);
    holdSecond.store(on ? INT32_MAX : 0);
}

// A value of 3 stores 4, so one-tick calls leave 3, 2, 1 and then 0. Zero or less ends the hold at
// once.
void SPEECH_SetHoldTimer(int32_t ticks) {
    holdFirst.store(-1);
    // The call that brings the countdown to 0 already lets the clock run.
    holdSecond.store(ticks > 0 ? ticks + 1 : 0);
}
