// The batter's introduction waits for the commentary stream to fall quiet; a stream that
// stops moving is taken for stalled and stopped so the introduction is not lost.
#include <cstdint>

#include "game/broadcast/gameaudio.h"
#include "game/broadcast/pbpquery.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/sfx.h"
#include "game/broadcast/speech.h"
#include "game/broadcast/stadiumbanks.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "sound/stream.h"

// Speaks the current batter's introduction once the commentary stream is quiet.
// GAMEAUDIO_QueuePlayerIntro arms a timed event, which retries every 250 ticks until
// GAMEAUDIO_IsCommentaryFree lets it through and then picks the wording by flowState. Pending
// state and stall tracking share GAMEAUDIO_intro.
GAMEAUDIO_Intro GAMEAUDIO_intro;

namespace {

int32_t streamInfo(int32_t out[3]) {
    out[0] = out[1] = out[2] = 0;
    if (!SFX_IsStreamOpen()) return -1;
    return SOUND_getstreaminfo(SFX_State().streamSlot, out);
}

int32_t (*infoQuery)(int32_t out[3]) = streamInfo;

constexpr int32_t kStallLimit = 5;
constexpr int32_t kRetry = 250;

// The vendor and the repeating heckler are not dropped for the introduction, only moved on.
void quietHecklers(int32_t ownSlot) {
    // Only slots from 1 up to the introduction's own are visited. Each retry comes after 250 ticks
    // and sets the two kept hecklers back to at least 1500, so they cannot come due while the
    // introduction keeps waiting.
    for (int32_t i = 1; i < ownSlot && i < GAMEAUDIO_EVENTS; ++i) {
        AudioEvent& e = GAMEAUDIO_events.slots[i];
        if (!e.state || e.callback != GAMEAUDIO_Heckle) continue;
        if (e.argument1 == 7 || e.argument1 == 5)
            e.delay = GAMEAUDIO_RandomInRange(1500, 3000);
        else
            GAMEAUDIO_CancelSlot(i);
    }
}

int32_t ownSlot() {
    for (int32_t i = 0; i < GAMEAUDIO_EVENTS; ++i) {
        const AudioEvent& e = GAMEAUDIO_events.slots[i];
        if (e.state && e.callback == GAMEAUDIO_PlayerIntroEvent) return i;
    }
    return -1;
}

}  // namespace

void GAMEAUDIO_SetCommentaryInfoForTest(int32_t (*info)(int32_t out[3])) {
    infoQuery = info ? info : streamInfo;
}

// Each call also advances the stall check, so this is no plain query. From a cleared record, the
// first call remembers the request, the next five see it unchanged and answer 0, and the seventh
// stops the stream and answers 1. A changed request restarts the count.
int32_t GAMEAUDIO_IsCommentaryFree() {
    GAMEAUDIO_Intro& in = GAMEAUDIO_intro;
    int32_t info[3];
    if (infoQuery(info) < 0 || info[0] == 0) return 1;
    if (in.rememberedRequest == 0) {
        in.rememberedRequest = info[1];
        return 0;
    }
    if (in.rememberedRequest != info[1]) {
        in.rememberedRequest = 0;
        in.stallCount = 0;
        return 0;
    }
    if (++in.stallCount <= kStallLimit) return 0;
    GAMEAUDIO_StopCommentaryStream();
    in.rememberedRequest = 0;
    in.stallCount = 0;
    return 1;
}

void GAMEAUDIO_QueuePlayerIntro() {
    GAMEAUDIO_Intro& in = GAMEAUDIO_intro;
    if (in.pendingPlayer == -1) in.pendingPlayer = PBP_BatterId();
    in.active = 1;
    in.handle = GAMEAUDIO_Schedule(20, GAMEAUDIO_PlayerIntroEvent, 0, 0, 1);
}

int32_t GAMEAUDIO_GetPendingIntro() { return GAMEAUDIO_intro.active; }

// The timed event stays armed; with active at 0, it drops itself when it next compares batters.
void GAMEAUDIO_ClearPendingIntro() {
    GAMEAUDIO_intro.active = 0;
    GAMEAUDIO_intro.pendingPlayer = -1;
}

int32_t GAMEAUDIO_PlayerIntroEvent(int32_t, int32_t) {
    GAMEAUDIO_Intro& in = GAMEAUDIO_intro;
    if (SETTINGS_block.heckling && SPEECH_Level(4) > 0) return kRetry;
    const int32_t batter = PBP_BatterId();
    // A changed batter drops the introduction only once active is cleared. While active is set,
    // whoever is batting now is introduced, not the stored player.
    if (in.pendingPlayer != batter && !in.active) {
        in.pendingPlayer = -1;
        in.active = 0;
        return 0;
    }
    if (!GAMEAUDIO_IsCommentaryFree()) {
        const int32_t slot = ownSlot();
        if (slot >= 3) quietHecklers(slot);
        return kRetry;
    }
    const MatchState& m = MATCH_state;
    switch (m.flowState) {
    case 3:
    case 5:
    case 6:
    case 8:
        SPEECH_SetPriority(32);
        PBP_SayPlayerIntro(static_cast<int16_t>(batter), static_cast<int16_t>(m.teams[m.battingSide]),
                           static_cast<int16_t>(PBP_BatterGameAtBats() == 0 ? 1 : 0));
        break;
    case 4:
    case 9:
    case 10:
        SPEECH_SetPriority(32);
        PBP_SayBatterUp(static_cast<int16_t>(batter));
        break;
    // In other states the event ends unspoken but active stays set, so GAMEAUDIO_GetPendingIntro
    // still answers 1.
    default: in.handle = -1; return 0;
    }
    in.pendingPlayer = -1;
    in.active = 0;
    in.handle = -1;
    return 0;
}
