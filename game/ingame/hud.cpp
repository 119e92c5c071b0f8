/*
 * Keeps the list of on-screen widgets and the queues of substitution notices. A caller posts a
 * widget by kind; the per-tick update ages each entry by the rule for its kind and then packs the
 * list, so removal is a mark in the state that takes effect at the next update. Entries and notice
 * queues live in one global block, and notices are timed by a widget of kind 9 that pages through
 * one side and then the other. A separate small filter answers which kinds are allowed.
 */
#include "game/ingame/hud.h"

#include <cstring>
#include <initializer_list>

#include "game/broadcast/phrases.h"
#include "game/broadcast/speech.h"
#include "game/ingame/padmap.h"
#include "game/match/matchstate.h"

HudBlock HUD_Widgets;
uint8_t* const HUD_block = reinterpret_cast<uint8_t*>(&HUD_Widgets);

namespace {

constexpr const char* kCallTexts[HUD_CALL_TEXTS] = {
    "Strike", "Ball",         "Foul",
    "Walk",   "Hit by Pitch", "Ground Rule Double",
    "Out",    "Safe",         "Out - Infield Fly Rule",
};

// Kind 0: shown 360 ticks; a dismissal between 60 and 300 jumps to the last 60.
constexpr int32_t kHomeRunShown = 360;
constexpr int32_t kHomeRunDismissFrom = 60;
constexpr int32_t kHomeRunDismissTo = 300;
constexpr int32_t kPitchSpeedShown = 90;
constexpr int32_t kCallShown = 60;
// Kind 14: the opening phase, the time shown and the demonstration's shorter time.
constexpr int32_t kDueUpOpening = 40;
constexpr int32_t kDueUpShown = 240;
constexpr int32_t kDueUpDemo = 90;
// Kind 9: the time a page of notices is shown, and how soon it can be dismissed.
constexpr int32_t kNoticeShown = 300;
constexpr int32_t kNoticeDismissFrom = 180;
constexpr int32_t kNoticesPerPage = 3;
constexpr int32_t kNoticeAnnounceState = 2;
constexpr int32_t kNoticePriority = 21;
constexpr int32_t kAnyButton = 29;
constexpr uint32_t kThrowsLeft = 0x80000;

const HudNoticeVoice kCommentary = {SPEECH_SetPriority, PBP_SayNoticeLine, PBP_SayNoticeLineAlt};
// Reached through a pointer so that a test can listen in place of the commentary.
const HudNoticeVoice* voice = &kCommentary;

constexpr int32_t kFilterSlots = 4;
struct KindFilter {
    int on = 0;
    int32_t kinds[kFilterSlots] = {-1, -1, -1, -1};
};
KindFilter filter;

MatchState& M() { return MATCH_state; }

HudWidget* first_of(int32_t kind, bool liveOnly) {
    for (int32_t i = 0; i < HUD_Widgets.count; ++i) {
        HudWidget& w = HUD_Widgets.entries[i];
        if (w.kind == kind && (!liveOnly || w.state >= 0)) return &w;
    }
    return nullptr;
}

// Holds a counter at 32767, since a wrap to a negative value would no longer count as live.
int16_t clamp16(int32_t v) { return static_cast<int16_t>(v > INT16_MAX ? INT16_MAX : v); }

void update_home_run(HudWidget& w, int32_t ticks) {
    int32_t t = w.state + ticks;
    // A press at state 100 makes t 300, leaving 60 more ticks before 360 removes the entry.
    if (t > kHomeRunDismissFrom && t < kHomeRunDismissTo && HUD_DismissPressed()) t = kHomeRunDismissTo;
    w.state = t < kHomeRunShown ? static_cast<int16_t>(t) : HUD_STATE_GONE;
}

void update_due_up(HudWidget& w, int32_t ticks) {
    const MatchState& m = M();
    const bool topOfFirst = m.inning == 1 && m.battingSide == 1;
    // Only in the top of the first does the opening phase run, and a press is not read during it.
    // At other times the counter jumps to 40 at once.
    if (topOfFirst && w.state < kDueUpOpening) {
        w.state = clamp16(w.state + ticks);
        return;
    }
    if (w.state < kDueUpOpening) w.state = kDueUpOpening;
    if (w.state > kDueUpShown || HUD_DismissPressed() || (m.demoMatch && w.state > kDueUpDemo))
        w.state = HUD_STATE_GONE;
    else
        w.state = clamp16(w.state + ticks);
}

// Whether the actor handle is side s's player in field slot p and not out.
bool holds_slot(uint32_t handle, int32_t s, int32_t p) {
    // Side 1 in slot 3 has handle 14, and the handle less one indexes actors.
    if (handle != static_cast<uint32_t>(s * 10 + p + 1)) return false;
    return (M().actors[handle - 1].flags & ACTOR_OUT) == 0;
}

int16_t notice_phrase(int32_t s, int32_t incoming, int32_t p) {
    const MatchState& m = M();
    // The batting side's new player is judged first by where he stands: 10 on a base, then 13 or
    // 11 at bat. Field slots matter only after that.
    if (m.battingSide == s) {
        for (int32_t base = 1; base <= 3; ++base)
            if (holds_slot(m.runnerSlot[base], s, p)) return 10;
        if (holds_slot(m.batter, s, p)) return p == 1 ? 13 : 11;
    }
    static constexpr int16_t kBySlot[10] = {1, 0, 3, 4, 2, 5, 9, 8, 7, 12};
    if (p < 0 || p > 9) return 0;
    // Slot 1 skips the table: inning 7 with the flag bit set gives 6 + 50 = 56, inning 3 without
    // it gives 0.
    if (p != 1) return kBySlot[p];
    int16_t phrase = m.inning >= 6 ? 6 : 0;
    if (incoming >= 0 && incoming < 25 && (m.playerRecords[s][incoming].w[1] & kThrowsLeft)) phrase += 50;
    return phrase;
}

void announce_notices(int32_t s) {
    const MatchState& m = M();
    const int16_t batting = m.battingSide == s ? 1 : 0;
    // The page shown: the notices past it show later without being announced.
    for (int32_t i = 0; i < HUD_Widgets.noticeCounts[s] && i < kNoticesPerPage; ++i) {
        const int32_t incoming = HUD_Widgets.incoming[s][i];
        const int16_t phrase = notice_phrase(s, incoming, HUD_Widgets.position[s][i]);
        // An index of 25 or more is announced with id 0 instead of being looked up.
        const int16_t id = incoming < 25 ? static_cast<int16_t>(m.photoIds[s][incoming]) : 0;
        const int16_t team = m.teams[s];
        if (i == 0) {
            voice->setPriority(kNoticePriority);
            voice->say(phrase, id, team, batting);
        }
        voice->setPriority(kNoticePriority);
        voice->sayAlt(phrase, id, team, batting);
    }
}

// Drops the page shown of side s; the new state, or gone when no side has notices left.
int16_t next_notice_page(int32_t s) {
    HudBlock& b = HUD_Widgets;
    if (b.noticeCounts[s] > kNoticesPerPage) {
        // Five notices leave 2, which move to the front; the ranges can overlap, hence memmove.
        const int32_t left = b.noticeCounts[s] - kNoticesPerPage;
        for (auto* queue : {b.incoming[s], b.outgoing[s], b.position[s]})
            std::memmove(queue, queue + kNoticesPerPage, static_cast<size_t>(left));
        b.noticeCounts[s] = static_cast<uint8_t>(left);
        // The state 3 returned is past the announcing state 2, so this page is silent, while the
        // other side's first page restarts at 0 and is announced.
        return kNoticesPerPage;
    }
    b.noticeCounts[s] = 0;
    const int32_t other = 1 - s;
    if (b.noticeCounts[other] == 0) return HUD_STATE_GONE;
    b.noticeSide = static_cast<uint8_t>(other);
    return 0;
}

void update_notices(HudWidget& w, int32_t ticks) {
    const int32_t s = HUD_Widgets.noticeSide & 1;
    if (w.state > kNoticeShown || (w.state > kNoticeDismissFrom && HUD_DismissPressed())) {
        w.state = next_notice_page(s);
        return;
    }
    // Ticks come one at a time, so a page starting at 0 meets state 2 exactly once.
    if (w.state == kNoticeAnnounceState) announce_notices(s);
    w.state = clamp16(w.state + ticks);
}

void update_entry(HudWidget& w, int32_t ticks) {
    if (w.state == HUD_STATE_REMOVING) w.state = HUD_STATE_GONE;
    // A gone entry stays gone: read literally, kind 12's rule would bring a removed
    // pitch speed back at 0.
    if (w.state == HUD_STATE_GONE) return;
    switch (w.kind) {
    case 0: update_home_run(w, ticks); break;
    // Lasts only until the next update, so it must be posted again each tick to stay up.
    case 2: w.state = HUD_STATE_GONE; break;
    case 5:
        // Leaves 0 on its first update and then stays at 1 until removed.
        if (w.state == 0) w.state = 1;
        break;
    case 9: update_notices(w, ticks); break;
    case 12: w.state = w.state > kPitchSpeedShown ? HUD_STATE_GONE : clamp16(w.state + ticks); break;
    case 13: {
        const int32_t t = w.state + ticks;
        w.state = t > kCallShown ? HUD_STATE_GONE : static_cast<int16_t>(t);
        break;
    }
    case 14: update_due_up(w, ticks); break;
    default: break;
    }
}

// A gone entry takes the last entry in its place, which is looked at next.
void compact() {
    HudBlock& b = HUD_Widgets;
    for (int32_t i = 0; i < b.count;) {
        if (b.entries[i].state != HUD_STATE_GONE) {
            ++i;
            continue;
        }
        // The list order is not kept, so an index held across an update may point at another
        // entry.
        b.entries[i] = b.entries[b.count - 1];
        b.entries[b.count - 1] = HudWidget{};
        --b.count;
    }
}

}  // namespace

const char* HUD_CallText(uint32_t id) { return id < HUD_CALL_TEXTS ? kCallTexts[id] : nullptr; }

void HUD_ResetWidgets() {
    HudBlock& b = HUD_Widgets;
    // Old entries are wiped too, so a snapshot never carries a previous match's widgets.
    for (HudWidget& w : b.entries) w = HudWidget{};
    b.count = 0;
    b.scoreboardLatch = 0;
    b.noticeCounts[0] = b.noticeCounts[1] = 0;
    b.noticeSide = 0;
}

void HUD_PostWidget(int32_t kind, uint32_t argument) {
    const MatchState& m = M();
    if (m.runByte == 0 || m.replayShown != 0) return;
    // At most one live entry per kind: a second post only sets reposted, and its argument is
    // dropped.
    if (HudWidget* live = first_of(kind, true)) {
        live->reposted = 1;
        return;
    }
    HudBlock& b = HUD_Widgets;
    if (b.count < 0 || b.count >= HUD_MAX_WIDGETS) return;
    b.entries[b.count++] = HudWidget{static_cast<int16_t>(kind), 0, 0, {}, argument};
}

void HUD_RemoveWidget(int32_t kind) {
    if (HudWidget* w = first_of(kind, false)) {
        w->state = HUD_STATE_REMOVING;
        w->reposted = 0;
    }
}

int HUD_IsWidgetShown(int32_t kind) { return first_of(kind, true) != nullptr ? 1 : 0; }

void HUD_ClearWidgets() {
    // Kind 13, the call text, is left to run out by itself.
    for (int32_t i = 0; i < HUD_Widgets.count; ++i)
        if (HUD_Widgets.entries[i].kind != 13) HUD_Widgets.entries[i].state = HUD_STATE_REMOVING;
}

void HUD_UpdateWidgets() {
    HudBlock& b = HUD_Widgets;
    if (b.count > HUD_MAX_WIDGETS) b.count = HUD_MAX_WIDGETS;
    constexpr int32_t ticks = 1;
    for (int32_t i = 0; i < b.count; ++i) update_entry(b.entries[i], ticks);
    compact();
}

int HUD_QueueSubstitutionNotice(int32_t side, int32_t incoming, int32_t outgoing, int32_t position) {
    HudBlock& b = HUD_Widgets;
    const int32_t s = side & 1;
    // The first notice picks the side shown first and posts the widget; later ones wait in their
    // queue.
    if (b.noticeCounts[0] == 0 && b.noticeCounts[1] == 0) {
        b.noticeSide = static_cast<uint8_t>(s);
        HUD_PostWidget(9, 0);
    }
    const int32_t n = b.noticeCounts[s];
    if (n >= HUD_MAX_NOTICES) return 1;
    b.incoming[s][n] = static_cast<uint8_t>(incoming);
    b.outgoing[s][n] = static_cast<uint8_t>(outgoing);
    b.position[s][n] = static_cast<uint8_t>(position);
    b.noticeCounts[s] = static_cast<uint8_t>(n + 1);
    return 0;
}

int HUD_DismissPressed() {
    return PAD_AnyPadCondition(0, PAD_GENERAL, kAnyButton) || PAD_AnyPadCondition(1, PAD_GENERAL, kAnyButton)
               ? 1
               : 0;
}

void HUD_BeginKindFilter() { filter = KindFilter{1, {-1, -1, -1, -1}}; }
void HUD_EndKindFilter() { filter.on = 0; }

void HUD_AllowKind(int32_t kind) {
    // Takes the first free slot, marked -1; a fifth kind is silently ignored.
    for (int32_t& k : filter.kinds)
        if (k == -1) {
            k = kind;
            return;
        }
}

int HUD_KindFilterOn() { return filter.on; }

int HUD_KindAllowed(int32_t kind) {
    // With no filter on, all kinds pass; a filter just begun has no kinds yet and refuses them.
    if (!filter.on) return 1;
    for (int32_t k : filter.kinds)
        if (k == kind) return 1;
    return 0;
}

void HUD_SetNoticeVoiceForTest(const HudNoticeVoice* v) { voice = v != nullptr ? v : &kCommentary; }

void HUD_RestoreFromSnapshot(const uint8_t* block) {
    if (block == nullptr) return;
    // Only the latch comes back; widgets and notice queues keep their present contents.
    std::memcpy(&HUD_Widgets.scoreboardLatch, block + offsetof(HudBlock, scoreboardLatch),
                sizeof HUD_Widgets.scoreboardLatch);
}

void HUD_ShowCall(uint32_t id) {
    // The old call is marked first, because a post over a live one would keep the old text.
    HUD_RemoveWidget(13);
    HUD_PostWidget(13, id);
}
