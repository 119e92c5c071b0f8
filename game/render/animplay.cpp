// Figure animation playback: starts, the per-tick step with its events and
// callbacks, posing from the keys and the joint matrices.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/render/anim.h"
#include "game/render/animlocal.h"
#include "tolm/cmn/mem.h"

namespace {

constexpr int maxCallbacks = 256;

// Each hook may be null, so it is tested before a call or goes through ask and askFig, which
// supply a fallback.
ANIM_MatchHooks hooks{};
// Figures keep a one-based index into this table, with 0 for no callback, so replacing the table
// changes what a stored index calls.
ANIM_Callback callbacks[maxCallbacks];
int callbackCount = 0;
ANIM_EventHandler eventHandler = nullptr;
FigureAnim* figures[ANIM_FIGURES];
uint32_t starts = 0;  // counts starts, so a step sees a handler restart its figure

// "AnimAngles": every figure's angles, then every figure's positions, then matrices.
uint8_t* jointBlock = nullptr;
// Joints of all bound figures together. Each takes 64 bytes of the block: 8 for angles, 8 for
// positions and 48 for twelve matrix floats.
int32_t jointTotal = 0;

int ask(int (*hook)(), int fallback) { return hook ? hook() : fallback; }
int askFig(int (*hook)(const FigureAnim*), const FigureAnim* fig) { return hook ? hook(fig) : 0; }

// Looks at bits 12 to 15 of the id alone: 0x5012 has code 5 and passes.
bool isBankCHIK(int id) {
    const int code = (id >> 12) & 15;
    return code == 5 || code == 10 || code == 11 || code == 13;
}

int skeletonOf(const AnimSequence* q) { return q->joints == 20 ? 1 : 0; }

}  // namespace

// The block comes back zeroed, and a size below 1 is raised to 1. A failed allocation is passed on
// as null.
void* anim_alloc(const char* name, int32_t size) {
    if (size < 1) size = 1;
    void* block = MEM_alloc(name, size, MEM_defaultflags);
    if (block) std::memset(block, 0, static_cast<size_t>(size));
    return block;
}

void anim_free(void* block) {
    if (block) MEM_free(block);
}
const ANIM_MatchHooks& anim_hooks() { return hooks; }

// The accessors answer null after this until ANIM_InitFigures builds a new block.
void anim_free_joints() {
    anim_free(jointBlock);
    jointBlock = nullptr;
    jointTotal = 0;
}

void ANIM_SetMatchHooks(const ANIM_MatchHooks* h) { hooks = h ? *h : ANIM_MatchHooks{}; }
void ANIM_SetEventHandler(ANIM_EventHandler handler) { eventHandler = handler; }

void ANIM_SetCallbackTable(const ANIM_Callback* table, int count) {
    callbackCount = 0;
    for (int i = 0; table && i < count && i < maxCallbacks; ++i) callbacks[callbackCount++] = table[i];
}

// Any earlier callback is dropped first. A function that is not in the table leaves the figure
// with none.
void ANIM_SetCallback(FigureAnim* fig, ANIM_Callback fn, int32_t frame) {
    fig->callback = 0;
    fig->callbackFrame = frame;
    for (int i = 0; fn && i < callbackCount; ++i)
        if (callbacks[i] == fn) fig->callback = static_cast<uint32_t>(i + 1);
}

// The argument becomes the callback frame, and ANIM_Step runs a callback at the end if that frame
// is 0. Once the animation has ended that moment has passed, so fn runs at once.
void ANIM_SetEndCallback(FigureAnim* fig, ANIM_Callback fn, int32_t argument) {
    if (fig->flags & ANIMF_ENDED) {
        if (fn) fn(fig);
        return;
    }
    ANIM_SetCallback(fig, fn, argument);
}

// Slots past the end of the list are emptied. ANIM_InitFigures takes the role from the slot:
// players first, then umpires, then the rest.
void ANIM_BindFigures(FigureAnim* const* list, int count) {
    for (int i = 0; i < ANIM_FIGURES; ++i) figures[i] = (list && i < count) ? list[i] : nullptr;
}

FigureAnim* ANIM_Figure(uint32_t handle) {
    return handle >= 1 && handle <= ANIM_FIGURES ? figures[handle - 1] : nullptr;
}

int32_t* ANIM_OwnerPosition(FigureAnim* fig) {
    // The owner's position follows the head in every figure record.
    return reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(fig) + sizeof(FigureAnim));
}

// Joint handles are one-based and a joint takes four 16-bit values, so handle 21 starts at value
// 80.
int16_t* ANIM_JointAngles(FigureAnim* fig) {
    if (!jointBlock || fig->jointAngles == 0) return nullptr;
    return reinterpret_cast<int16_t*>(jointBlock) + 4 * (fig->jointAngles - 1);
}

int16_t* ANIM_JointPositions(FigureAnim* fig) {
    if (!jointBlock || fig->jointPositions == 0) return nullptr;
    return reinterpret_cast<int16_t*>(jointBlock + 8 * jointTotal) + 4 * (fig->jointPositions - 1);
}

float* ANIM_JointMatrices(FigureAnim* fig) {
    if (!jointBlock || fig->jointMatrices == 0) return nullptr;
    return reinterpret_cast<float*>(jointBlock + 16 * jointTotal) + 12 * (fig->jointMatrices - 1);
}

// Resets each bound figure, adds up the joints, then allocates one block and deals out handles, so
// ANIM_BindFigures has to come first. Answers 0 if the block could not be allocated.
int ANIM_InitFigures() {
    ANIM_LoadModelsScript();
    const ScriptBank* models = ANIM_ModelsBank();
    const AnimSkeleton* s0 = ANIM_GetSkeleton(0);
    const AnimSkeleton* s1 = ANIM_GetSkeleton(1);
    int32_t total = 0;
    for (int i = 0; i < ANIM_FIGURES; ++i) {
        FigureAnim* f = figures[i];
        if (!f) continue;
        const bool player = i < ANIM_PLAYERS;
        const bool umpire = !player && i < ANIM_PLAYERS + ANIM_UMPIRES;
        std::memset(f, 0, sizeof *f);
        int32_t height = 65536, girth = 65536;
        if (player) {
            f->playerOwner = static_cast<uint32_t>(i + 1);
            f->bodyVariant = -1;
            // Pairs of reward and body variant; the first active reward wins, and -1 stays if
            // there is none.
            static constexpr int variants[4][2] = {{0, 1000}, {1, 1001}, {14, 1002}, {15, 1003}};
            for (const auto& v : variants) {
                if (hooks.rewardActive && hooks.rewardActive(f, v[0])) {
                    f->bodyVariant = v[1];
                    break;
                }
            }
            if (hooks.bodyScales) hooks.bodyScales(i, f->bodyVariant, &height, &girth);
        } else if (umpire) {
            f->umpireOwner = static_cast<uint32_t>(i + 1);
            // 1.2 in 16.16.
            girth = 78643;
        } else {
            f->furtherOwner = static_cast<uint32_t>(i + 1);
        }
        f->ownerWord[0] = -1;
        f->id = -1;
        f->heading = 640;
        f->callbackFrame = -1;
        f->queued = ANIM_NOANIM;
        f->speed = 65536;
        f->girthScale = girth;
        f->heightScale = height;
        f->travelRate = height;
        // These values match no started animation, so its first pose is computed in full.
        f->lastPosedId = -1;
        f->lastPosedFrame = -1;
        f->skeleton = 1;
        f->matricesDirty = 1;
        f->lastHeading = -1;
        for (int k = 0; k < 3; ++k) f->headAngles[k] = static_cast<int16_t>(ANIM_NOHEAD);
        AnimScriptGroup& a = f->act;
        a.model = (player || umpire) ? ANIM_MORPHMODEL : -1;
        a.frame = -1;
        a.savedFrame = -1;
        a.step = player ? 0 : 4;
        if (models)
            SCRIPT_Reset(&a.script, models);
        else
            SCRIPT_SetIdle(&a.script);
        const AnimSkeleton* s = player ? s1 : s0;
        f->jointCount = s ? s->joints : 0;
        total += f->jointCount;
    }
    // This zeroes jointTotal, so the new total has to be stored after it.
    anim_free_joints();
    jointTotal = total;
    jointBlock = static_cast<uint8_t*>(anim_alloc("AnimAngles", 64 * (total > 0 ? total : 1)));
    int32_t next = 0;
    for (FigureAnim* f : figures) {
        if (!f) continue;
        // If the first two figures have 20 joints each, their handles are 1 and 21. A figure
        // without joints gets 0, for which the accessors answer null.
        const uint32_t handle = f->jointCount > 0 ? static_cast<uint32_t>(next + 1) : 0;
        f->jointAngles = f->jointPositions = f->jointMatrices = handle;
        next += f->jointCount;
    }
    return jointBlock != nullptr;
}

// Event frames are taken to ascend. With events at 5, 10 and 20 and a start at 10, the cursor is 1
// and two are left, so the event on the start frame can still fire.
void ANIM_BindEvents(FigureAnim* fig, int startFrame) {
    const AnimSequence* q = ANIM_GetSequence(fig->id);
    int first = 0;
    const int count = q ? q->eventCount : 0;
    // Events before the start frame are never passed: leave them behind rather than
    // let them block the ones after them.
    while (first < count && ANIM_EventFrame(q, first) < startFrame) ++first;
    fig->eventFrame = static_cast<uint32_t>(first);
    fig->eventId = static_cast<uint32_t>(first);
    fig->eventsLeft = count - first;
}

// Does nothing if the figure is locked or the sequence unknown. A heading of 1024, a negative
// start frame and a speed or rate below 1 each keep the figure's present value. A pending callback
// is dropped, so callbacks must be set after the start.
void ANIM_Start(FigureAnim* fig, int id, int heading, int startFrame, int32_t speed, int32_t rate) {
    if (fig->flags & ANIMF_LOCKED) return;
    const AnimSequence* q = ANIM_GetSequence(id);
    if (!q) return;
    if (hooks.clearEventWord) hooks.clearEventWord(fig);
    fig->frameCount = static_cast<int16_t>(q->frames);
    fig->skeleton = static_cast<uint32_t>(skeletonOf(q) + 1);
    if (heading != 1024) fig->heading = heading;
    int frame = startFrame < 0 ? fig->frame : startFrame;
    // The lower bound comes last, so a sequence with no frames gives 0 and not -1.
    if (frame > q->frames - 1) frame = q->frames - 1;
    if (frame < 0) frame = 0;
    if (speed >= 1) fig->speed = speed;
    if (rate >= 1) fig->travelRate = rate;
    fig->id = id;
    fig->flags = q->flags | (fig->flags & ANIMF_KEPT);
    fig->frame = frame;
    fig->position = static_cast<int32_t>(static_cast<uint32_t>(frame) << 16);
    fig->callback = 0;
    ++starts;
    ANIM_BindEvents(fig, frame);
}

void ANIM_Play(FigureAnim* fig, int id, int heading, int startFrame) {
    ANIM_Start(fig, id, heading, startFrame, 65536, fig->heightScale);
}

void ANIM_PlayAtRate(FigureAnim* fig, int id, int heading, int startFrame, int32_t speed) {
    ANIM_Start(fig, id, heading, startFrame, speed, fig->heightScale);
}

// The factor is 16.16 and scales ground travel, not playing speed: 32768 halves the distance.
void ANIM_PlayScaled(FigureAnim* fig, int id, int heading, int startFrame, int32_t factor) {
    ANIM_Start(fig, id, heading, startFrame, 65536, anim_mul16(fig->heightScale, factor));
}

// Holds a single follower for ANIM_Step to start at the end; a second call replaces the first. The
// factor 65536000 is a marker for the plain height scale and is not multiplied.
void ANIM_QueueNext(FigureAnim* fig, int id, int heading, int32_t factor) {
    fig->queued = id;
    fig->queuedHeading = heading;
    fig->queuedRate = factor == 65536000 ? fig->heightScale : anim_mul16(fig->heightScale, factor);
}

void ANIM_SetFrame(FigureAnim* fig, int frame) { fig->frame = frame; }

void ANIM_DispatchEvents(FigureAnim* fig, int32_t newFrame) {
    const AnimSequence* q = ANIM_GetSequence(fig->id);
    const uint32_t startCount = starts;
    while (q && fig->eventsLeft > 0 && fig->eventFrame < q->eventCount && fig->eventId < q->eventCount) {
        // Every event of a frame the figure has left fires, also when a fast step
        // passed over its frame.
        if (ANIM_EventFrame(q, static_cast<int>(fig->eventFrame)) >= newFrame) break;
        const int id = ANIM_EventId(q, static_cast<int>(fig->eventId));
        // The cursors move on before the handler runs, so they already point past this event if
        // the handler starts an animation or dispatches again.
        fig->eventsLeft--;
        fig->eventFrame++;
        fig->eventId++;
        // An id above 64 is used up without reaching the handler, and later events wait for the
        // next call.
        if (id > 64) break;
        if (eventHandler) eventHandler(fig, id);
        // After a restart of this figure the cursors belong to the new sequence, while q is still
        // the old one.
        if (starts != startCount) break;
    }
}

static void runCallback(FigureAnim* fig) {
    const uint32_t c = fig->callback;
    // Cleared before the call, so the callback can register a new one.
    fig->callback = 0;
    if (c >= 1 && c <= static_cast<uint32_t>(callbackCount) && callbacks[c - 1]) callbacks[c - 1](fig);
}

// Position is a frame number in 16.16, and events, looping, the end and callbacks are handled only
// when its whole part differs from the current frame. Events go first, because a handler may
// replace the animation and make the rest of the step pointless.
void ANIM_Step(FigureAnim* fig) {
    const AnimSequence* q = ANIM_GetSequence(fig->id);
    if (!q) return;
    fig->frameCount = static_cast<int16_t>(q->frames);
    fig->skeleton = static_cast<uint32_t>(skeletonOf(q) + 1);
    const int64_t ticks = ask(hooks.ticks, 1);
    // At speed 65536 a rate of 600 is one frame a tick, and 300 adds 32768, half a frame. The
    // product is 64-bit because rate times speed can exceed 32 bits.
    const int64_t advanced =
        static_cast<int64_t>(fig->position) + static_cast<int64_t>(q->rate) * fig->speed * ticks / 600;
    int32_t position = static_cast<int32_t>(advanced);
    const int32_t old = fig->frame;
    const int32_t next = position >> 16;
    if (next == old) {
        fig->position = position;
        return;
    }
    fig->position = position;
    if (!(fig->flags & ANIMF_ENDED)) {
        const uint32_t before = starts;
        ANIM_DispatchEvents(fig, next);
        if (starts != before) return;  // a handler started another animation
    }
    const int32_t count = q->frames;
    if (fig->flags & ANIMF_LOOP) {
        // The remainder keeps the fraction: with 30 frames, 30.25 becomes 0.25. Looping animations
        // leave here and do not reach the end handling or the frame callback.
        position %= static_cast<int32_t>(static_cast<uint32_t>(count) << 16);
        fig->position = position;
        fig->frame = position >> 16;
        return;
    }
    if (next >= count) {
        // One step below the end, so the whole part is the last frame: 30 frames give 1966079,
        // which is frame 29.
        fig->position = static_cast<int32_t>((static_cast<uint32_t>(count) << 16) - 1);
        fig->frame = count - 1;
        if (fig->flags & ANIMF_ENDED) return;
        // The end mark makes the work below run once, and dropping the lock lets the callback or
        // the queue start something new.
        fig->flags = (fig->flags | ANIMF_ENDED) & ~static_cast<uint32_t>(ANIMF_LOCKED);
        if (fig->callback && fig->callbackFrame == 0) runCallback(fig);
        // If the mark is gone, the callback has started an animation itself, and the queued one
        // stays waiting.
        if (!(fig->flags & ANIMF_ENDED)) return;
        if (fig->queued != ANIM_NOANIM) {
            const int queued = fig->queued;
            ANIM_Start(fig, queued, fig->queuedHeading, 0, 65536, fig->queuedRate);
            if (queued == 158 && fig->playerOwner && hooks.setOwnerStatus) hooks.setOwnerStatus(fig, 512);
            fig->queued = ANIM_NOANIM;
        }
        return;
    }
    fig->frame = next;
    // Runs when the step crosses the frame: going from 4 to 7 covers 5, 6 and 7. The new frame is
    // stored first, since the callback may start another animation and overwrite it.
    if (fig->callback && old < fig->callbackFrame && fig->callbackFrame <= next) runCallback(fig);
}

int ANIM_TicksRemaining(FigureAnim* fig) {
    return ANIM_FramesToTicks(fig->id, fig->speed, ANIM_GetLength(fig->id) - fig->frame);
}

int ANIM_TicksFor(FigureAnim* fig, int frames) { return ANIM_FramesToTicks(fig->id, fig->speed, frames); }

// Rebuilds the ANIMF_KEPT bits of a player from the hooks; during a replay they stay as they are.
// For isBankCHIK ids, phase 3 forces mirroring on and phase 2 forces it off, ahead of the
// handMirror hook.
void ANIM_UpdateFlags(FigureAnim* fig) {
    if (!fig->playerOwner || ask(hooks.replayPlaying, 0)) return;
    const int phase = ask(hooks.cinematicPhase, 0);
    bool mirrored;
    if (phase == 3 && isBankCHIK(fig->id))
        mirrored = true;
    else if (phase == 2 && isBankCHIK(fig->id))
        mirrored = false;
    else
        mirrored = askFig(hooks.handMirror, fig) != 0;
    const bool fielding = askFig(hooks.isFielding, fig) != 0;
    uint32_t f = fig->flags & ~static_cast<uint32_t>(ANIMF_KEPT);
    if (mirrored) f |= ANIMF_MIRRORED;
    if (fielding) f |= ANIMF_FIELDING;
    if (fielding && askFig(hooks.isCatcher, fig)) f |= ANIMF_CATCHER;
    if (askFig(hooks.isHolder, fig)) f |= ANIMF_HOLDER;
    fig->flags = f;
}

void ANIM_UpdateLookAt(FigureAnim* fig) {
    if ((fig->lookFlags & 4) && hooks.updateLookAt) hooks.updateLookAt(fig);
}
