/*
 * Decides what happens when a runner and the fielder holding the ball meet at a base. The tick
 * watch looks at each runner, steers the holder's tag reach and passes close runners on to a call,
 * while forces, slides and collisions have entries of their own. Tag outs run through
 * FIELDER_JudgeAtBase and forces through FIELDER_ForceAtBase; both credit the fielders before the
 * runner is put out. Everything works on the shared match state, and flags on the actors carry a
 * pending reach, a call already made or a coming collision from one tick to the next.
 */
#include "game/match/baseplay.h"

#include <cstdlib>

#include "game/broadcast/gameaudio.h"
#include "game/broadcast/pbptrigger.h"
#include "game/league/player.h"
#include "game/league/stats.h"
#include "game/match/ball.h"
#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/runspeed.h"
#include "game/match/umpire.h"
#include "game/render/anim.h"

namespace {

constexpr int32_t kNoBase = FIELD_NO_BASE;
constexpr int32_t kPlayOver = 4;
constexpr int32_t kTagAnim = 111;
constexpr int32_t kSlideHead = 53, kSlideFeet = 52;
constexpr int32_t kFallFielder = 112, kFallRunner = 60;
constexpr uint32_t kActionCatching = 32;
constexpr uint32_t kActionOnGround = 32768;
constexpr int32_t kPutoutField = 21, kAssistField = 22;
constexpr int32_t kTagReach = 56;  // x and z from the holder
constexpr int32_t kBurstToCrash = 4;
constexpr int32_t kRecordLength = 9;
constexpr int32_t kMaxAssists = 4;

MatchState& M() { return MATCH_state; }
// Null when the holder handle names no actor, which callers here take as nobody having the ball.
PlayerActor* holder() { return MATCH_Actor(M(), M().holder); }

int32_t roster_slot(const PlayerActor* a) {
    return static_cast<int32_t>((a->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
}
int32_t side_of(const PlayerActor* a) { return (a->flags & ACTOR_SIDE) ? 1 : 0; }

// Fielding credits go into the fielder's own batting entry, found by his side and roster slot.
void credit(PlayerActor* fielder, int32_t field) {
    STATS_AddMatchBatting(fielder, STATS_BatterEntry(side_of(fielder), roster_slot(fielder)), field);
}

// An actor without a record rates 0, which puts him in the lowest band of drop_chance.
int32_t rating(PlayerActor* a, int32_t field) {
    const PlayerRecord* r = MATCH_Record(M(), a->record);
    return r ? PLAYER_GetRecordField(r, field) : 0;
}

bool on_target(const PlayerActor* r) { return FIELD_ActorAtBase(r, r->pos, r->target) != 0; }

// The play byte of a base the runner stood on; bases outside 1..3 have none.
int32_t base_play_byte(const PlayerActor* r) {
    // The bytes for bases 1 to 3 sit at indices 5 to 7 of baseFlags.
    constexpr int32_t kPlayBytes = 4;
    return r->base >= 1 && r->base <= 3 ? M().baseFlags[kPlayBytes + r->base] : 0;
}

// A square test on the ground with the limit itself excluded; height is ignored.
bool near_target(const PlayerActor* r, int32_t reach) {
    const FieldPoint& p = M().basePoint[r->target];
    return std::abs(r->pos[0] - p.x) < reach && std::abs(r->pos[2] - p.z) < reach;
}

// What the booth and the crowd make of a runner tagged out; kind 2 for a forced runner who
// was nearly there.
void react_to_tag_out(const PlayerActor* runner, int32_t kind) {
    // A play byte, when there is one, replaces the kind passed in and also picks the other crowd
    // sound.
    if (base_play_byte(runner) == 0) {
        PBP_OnTagPlay(kind);
        GAMEAUDIO_OnRunnerOut();
        return;
    }
    PBP_OnTagPlay(base_play_byte(runner));
    GAMEAUDIO_OnBasePlay();
}
bool live_play() { return M().playPhase != kPlayOver; }

// The putout to the holder and the assist to the last thrower.
void credit_out(PlayerActor* runner, int32_t kind, bool listAssist) {
    MatchState& m = M();
    PlayerActor* h = holder();
    // Putout and assist are independent: without a holder the last thrower still gets his assist.
    if (h) {
        credit(h, kPutoutField);
        FIELDER_RecordPlay(h, runner, kind);
    }
    PlayerActor* t = MATCH_Actor(m, m.lastThrower);
    if (!t) return;
    m.lastAssist = m.lastThrower;
    credit(t, kAssistField);
    // Only force plays ask for the list. Past four entries the assist is still credited but no
    // longer listed.
    if (listAssist && m.assistCount < kMaxAssists)
        m.assistFielders[m.assistCount++] = static_cast<uint8_t>(roster_slot(t));
}

// Ticks until a sliding runner's slide reaches the bag, -1 when he is not sliding.
int32_t slide_arrival(PlayerActor* r) {
    const int32_t anim = r->figure.id;
    if (anim != kSlideHead && anim != kSlideFeet) return -1;
    // The frame at which each slide touches the bag. A head slide at frame 8 with a rate of 300
    // has 12 * 600 / 300 = 24 ticks to go; at or past the contact frame the answer is 0, which
    // differs from -1 for no slide.
    const int32_t contact = anim == kSlideHead ? 20 : 23;
    const int32_t rate = ANIM_GetRate(anim);
    const int32_t t = rate > 0 ? (contact - r->figure.frame) * 600 / rate : 0;
    return t > 0 ? t : 0;
}

// All three must hold: the tag animation, a frame at or past the tag frame, and a reach not yet
// ended or turned too far away.
bool tag_reaching(const PlayerActor* h) {
    return h->figure.id == kTagAnim && h->figure.frame >= FIELDER_TagFrame(kTagAnim) &&
           (h->flags & FIELDER_TAG_PENDING);
}

// The holder reaches for an arriving runner.
void start_tag(PlayerActor* h, const PlayerActor* r) {
    if (h->figure.id != kTagAnim) {
        // A catch may be cut short for the tag, but any other locked animation is left to finish
        // and no reach begins.
        if ((h->figure.flags & ANIMF_LOCKED) && h->action == kActionCatching)
            h->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
        if (h->figure.flags & ANIMF_LOCKED) return;
        // A full turn is 1024, so subtracting 512 makes the holder face against the runner's
        // heading.
        ANIM_Play(&h->figure, kTagAnim, (r->figure.heading - 512) & 1023, 0);
    }
    // The reach is marked only if the tag animation is really on the figure, because its end
    // callback is what clears the mark again.
    if (h->figure.id != kTagAnim) return;
    h->flags |= FIELDER_TAG_PENDING;
    ANIM_SetEndCallback(&h->figure, FIELDER_TagEnd, 0);
}

void judge_near_runner(PlayerActor* h, PlayerActor* r, int32_t base, bool safe) {
    // A difference of exactly 56 still counts as near.
    if (std::abs(r->pos[0] - h->pos[0]) > kTagReach || std::abs(r->pos[2] - h->pos[2]) > kTagReach) return;
    const bool bySlide = (r->flags2 & RUNNER2_ON_BASE_BY_SLIDE) != 0;
    if (safe) {
        // At the plate a runner set to collide gets no safe call yet; his burst is lengthened by 4
        // so that he keeps going into the holder. A slide takes the ordinary call instead.
        if (base == 4 && ((r->flags & RUNNER_TAG_ON_ARRIVAL) || r->burstTicks > 0) && !bySlide)
            r->burstTicks = static_cast<int16_t>(r->burstTicks + kBurstToCrash);
        else
            FIELDER_JudgeAtBase(r, 0, base);
        return;
    }
    // With the plate blocked no tag is called here; FIELDER_TagCrash makes the call once they
    // meet.
    if (FIELDER_PlateBlocked(r)) {
        if (!bySlide) r->burstTicks = static_cast<int16_t>(r->burstTicks + kBurstToCrash);
        return;
    }
    if (!bySlide && !(r->flags & RUNNER_OVERRUN)) FIELDER_JudgeAtBase(r, 1, base);
}

// Down on the ground after a collision, unless already there.
void fall(PlayerActor* a, int32_t anim, int32_t heading) {
    // Keeps a second collision from restarting the fall. The lock is cleared before the fall is
    // played, and the route stopped so that he stays where he went down.
    if (a->action == kActionOnGround) return;
    a->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
    ROUTE_Stop(a);
    a->flags2 &= ~ACTOR2_CHASING_RUNNER;
    a->action = kActionOnGround;
    ANIM_Play(&a->figure, anim, heading, 0);
}

// Percent chance that the fielder drops the ball when the runner crashes into him.
int32_t drop_chance(PlayerActor* runner, PlayerActor* fielder) {
    // Rescales a rating of 0 to 99 onto 0 to 255, the scale of the bands: 80 becomes 206 and
    // starts at 12 percent.
    const int32_t f = rating(fielder, 24) * 255 / 99;
    int32_t d = f >= 231 ? 10 : f >= 201 ? 12 : f < 100 ? 20 : f < 150 ? 18 : 15;
    const int32_t rw = rating(runner, 3), fw = rating(fielder, 3);
    // Runner and fielder are measured by the same bands with opposite signs, so two men in the
    // same band cancel out. The total stays between 2 and 28.
    d += rw >= 231 ? -5 : rw >= 211 ? -3 : rw < 180 ? 3 : 0;
    d += fw >= 231 ? 5 : fw >= 211 ? 3 : fw < 180 ? -3 : 0;
    return d;
}

}  // namespace

void FIELDER_RecordPlay(const PlayerActor* fielder, const PlayerActor* runner, int32_t kind) {
    if (!fielder) return;
    uint16_t* list = M().playRecord;
    // The list ends at the end mark or, when full, at nine entries without one.
    int32_t n = 0;
    while (n < kRecordLength && list[n] != PLAY_RECORD_END) ++n;
    uint16_t bits = 0;
    if (runner) {
        // The base goes in as one bit above the kinds: position 6 forcing a runner from first
        // gives 6 + 512 + 4096 = 4614.
        if (runner->base < 4) bits = static_cast<uint16_t>(PLAY_RECORD_BASE0 << runner->base);
        bits = static_cast<uint16_t>(bits | kind);
    }
    // Consecutive entries by one fielder merge, so his new bits are added to the last entry.
    if (n > 0 && (list[n - 1] & 0xFF) == fielder->position) {
        list[n - 1] = static_cast<uint16_t>(list[n - 1] | bits);
        return;
    }
    // A full list drops its oldest entry, keeping the latest nine.
    if (n == kRecordLength) {
        for (int32_t i = 1; i < kRecordLength; ++i) list[i - 1] = list[i];
        n = kRecordLength - 1;
    }
    list[n] = static_cast<uint16_t>(fielder->position | bits);
    if (n + 1 < kRecordLength) list[n + 1] = PLAY_RECORD_END;
}

// The force-out byte and the assist list belong to the same play as the record.
void FIELDER_ClearPlayRecord() {
    MatchState& m = M();
    // An end mark in the first slot is enough to empty the list; the old entries behind it are
    // never reached.
    m.playRecord[0] = PLAY_RECORD_END;
    m.forceOutMade = 0;
    m.assistCount = 0;
}

void FIELDER_JudgeAtBase(PlayerActor* runner, int32_t out, int32_t base) {
    if (!runner) return;
    if (!out) {
        // The mark lets a runner be called safe only once, although the watch may come here every
        // tick.
        if ((runner->flags & RUNNER_OVERRUN) || (runner->flags & RUNNER_JUDGED)) return;
        runner->flags |= RUNNER_JUDGED;
        UMPIRE_Signal(runner, base == kNoBase ? runner->base : base, 1);
        return;
    }
    if (runner->flags & RUNNER_FORCED) M().forceOutMade = 1;
    // Credited before the out: the out sends him off and the record wants the base he was on.
    constexpr int32_t kForcedNear = 48;
    // A forced runner within 48 units of his target counts as nearly there; this only changes the
    // reaction, not the out.
    const int32_t kind = (runner->flags & RUNNER_FORCED) && near_target(runner, kForcedNear) ? 2 : 0;
    credit_out(runner, PLAY_RECORD_TAG, false);
    RUNNER_PutOut(runner);
    react_to_tag_out(runner, kind);
}

void FIELDER_ForceAtBase() {
    MatchState& m = M();
    PlayerActor* h = holder();
    if (!h || !live_play()) return;
    const int32_t b = FIELDER_BaseNear(h);
    if (b == kNoBase) return;
    // A batter who has overrun first is waiting for his call, since FIELDER_JudgeAtBase gives none
    // to an overrunning runner. The ball arriving at first brings it: safe.
    if (b == 1) {
        PlayerActor* batter = MATCH_Actor(m, m.runnerSlot[0]);
        if (batter && (batter->flags & RUNNER_OVERRUN) && (batter->flags & ACTOR_ACTIVE) &&
            !(batter->flags & RUNNER_JUDGED) && batter->target == 1 && batter->base == 1) {
            batter->flags |= RUNNER_JUDGED;
            UMPIRE_Signal(batter, 1, 1);
        }
    }
    PlayerActor* r = RUNNER_ForcedAt(b);
    if (!r || (r->flags & ACTOR_OUT) || RUNNER_IsSafeOnBase(r)) return;
    // A runner whose last base is below this one was advancing; otherwise he is out at a base he
    // did not advance to.
    const int32_t kind = r->base < b ? PLAY_RECORD_FORCE : PLAY_RECORD_NOT_ADVANCING;
    UMPIRE_Signal(r, b, 0);
    credit_out(r, kind, true);
    RUNNER_PutOut(r);
    m.forceOutMade = 1;
    if (base_play_byte(r) == 0)
        PBP_OnTagPlayAtBase(b, MATCH_ActorHandle(m, r));
    else
        PBP_OnTagPlay(base_play_byte(r));
    GAMEAUDIO_OnBaseReached();
}

// A figure without an owner is ignored, so the callback may outlive its actor's use of it.
void FIELDER_TagEnd(FigureAnim* fig) {
    if (PlayerActor* a = MATCH_Actor(M(), fig ? fig->playerOwner : 0)) a->flags &= ~FIELDER_TAG_PENDING;
}

int FIELDER_TryTag(PlayerActor* r) {
    PlayerActor* h = holder();
    if (!h || !r || !tag_reaching(h) || on_target(r)) return 0;
    const int32_t want = (r->figure.heading - 512) & 1023;
    // Wraps the difference to -512 to 511 so he turns the short way. From 1000 toward 20 the turn
    // is 44: this call turns 16, to 1016, and leaves 28.
    int32_t turn = ((want - h->figure.heading + 512) & 1023) - 512;
    const int32_t step = turn > 16 ? 16 : turn < -16 ? -16 : turn;
    const int32_t heading = (h->figure.heading + step) & 1023;
    turn -= step;
    // The reach stays live only while less than 128 remains to turn; otherwise tag_reaching fails
    // from now on.
    h->flags &= ~FIELDER_TAG_PENDING;
    if (std::abs(turn) < 128) h->flags |= FIELDER_TAG_PENDING;
    const int32_t tagFrame = FIELDER_TagFrame(kTagAnim);
    // Steps back two frames, but not before the tag frame, which holds the arm out while the
    // runner is still coming. Since the animation is played anew, the end callback is set again.
    const int32_t back = h->figure.frame - 2;
    ANIM_Play(&h->figure, kTagAnim, heading, back > tagFrame ? back : tagFrame);
    ANIM_SetEndCallback(&h->figure, FIELDER_TagEnd, 0);
    return 1;
}

void FIELDER_TagWatch() {
    MatchState& m = M();
    PlayerActor* h = holder();
    if (!h || BALL_InFlight() || !live_play()) return;
    const int32_t lead = FIELDER_TagTicks(kTagAnim);
    // Runners are handled from slot 3 down to 0, and each is judged on his own.
    for (int s = 3; s >= 0; --s) {
        PlayerActor* r = MATCH_Actor(m, m.runnerSlot[s]);
        if (!r || (r->flags & ACTOR_OUT) || !(r->flags & ACTOR_ACTIVE) || r->base > 3) continue;
        // The batter who has not set off yet is no runner to tag.
        if (m.runnerSlot[s] == m.batter && r->target == 0) continue;
        const int32_t b = FIELDER_BaseNear(h);
        const bool safe = RUNNER_IsSafeOnBase(r) || (r->flags2 & RUNNER2_ON_BASE_BY_SLIDE);
        const int32_t t = slide_arrival(r);
        // The slide is still too far off to start a reach. With a lead of 10 ticks, anything above
        // 28 waits, though a reach already running is kept up.
        if (t > lead + 18) {
            if (b == r->target) FIELDER_TryTag(r);
            continue;
        }
        // FIELDER_TryTag acts as well as answers, and runs only if the tests before it pass. When
        // it kept a reach going, the runner goes straight on to be judged.
        const bool arriving = t >= 1 && b != kNoBase && b == r->target && !FIELDER_TryTag(r);
        // A forced runner needs no reach, because FIELDER_ForceAtBase puts him out.
        if (arriving && !(r->flags & RUNNER_FORCED) && !on_target(r) && !(h->flags & FIELDER_TAG_PENDING)) {
            if (b == r->target) start_tag(h, r);
            continue;
        }
        judge_near_runner(h, r, b, safe);
    }
}

void FIELDER_TagOnSlide(PlayerActor* r) {
    PlayerActor* h = holder();
    if (!h || !r || BALL_InFlight() || !live_play() || (r->flags & ACTOR_OUT)) return;
    // The holder must stand at the runner's target base; elsewhere the slide brings no call from
    // here.
    if (!FIELD_ActorAtBase(h, h->pos, r->target)) return;
    // The moment of the slide decides: out if the glove is already reaching, otherwise safe.
    FIELDER_JudgeAtBase(r, tag_reaching(h) ? 1 : 0, r->target);
}

int FIELDER_PlateBlocked(PlayerActor* r) {
    PlayerActor* h = holder();
    if (!h || !FIELD_ActorAtBase(h, h->pos, 4)) {
        // The mark falls as soon as the holder is off the plate or nobody has the ball. The runner
        // must not be null here.
        r->flags &= ~RUNNER_TAG_ON_ARRIVAL;
        return 0;
    }
    if (r->target != 4 || (r->flags & (uint32_t{ACTOR_OUT} | RUNNER_SLIDE_WANTED))) return 0;
    // A burst sets the mark, and it then outlasts the burst, so a runner once bound to collide
    // stays so while the holder remains on the plate.
    if (r->burstTicks > 0) r->flags |= RUNNER_TAG_ON_ARRIVAL;
    return (r->flags & RUNNER_TAG_ON_ARRIVAL) ? 1 : 0;
}

void FIELDER_TagCrash(PlayerActor* runner, PlayerActor* fielder) {
    MatchState& m = M();
    if (!runner || !fielder) return;
    const int32_t d = drop_chance(runner, fielder);
    // Both go down whoever has the ball; the two headings are half a turn apart.
    fall(fielder, kFallFielder, 256);
    fall(runner, kFallRunner, 768);
    PlayerActor* h = holder();
    // With the ball loose the runner is safe. If another fielder holds it, no call is made.
    if (!h) {
        FIELDER_JudgeAtBase(runner, 0, runner->target);
        return;
    }
    if (h != fielder) return;
    // A chance of 20 gives a limit of 6553 out of 32767; a draw at or above it means he held on
    // and the runner is out.
    if (MATCH_Rand15() >= d * 32767 / 100) {
        FIELDER_JudgeAtBase(runner, 1, runner->target);
        return;
    }
    const int32_t from[3] = {fielder->pos[0], 80, fielder->pos[2]};
    // Noted before the ball pops loose, so that later changes to the chaser do not affect the test
    // below.
    const bool chaser = m.chaser == MATCH_ActorHandle(m, fielder);
    // The whole part of the 16.16 speed, doubled, carries the ball along the runner's heading.
    BALL_PopOut(from, (runner->speed >> 16) * 2, runner->figure.heading);
    FIELDER_JudgeAtBase(runner, 0, runner->target);
    if (chaser) m.wildThrow = 1;
}
