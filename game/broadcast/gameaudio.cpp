// The match's audio lifetime and the crowd: its level, the excitement that sets its
// target, and the idle behaviour between plays.
#include "game/broadcast/gameaudio.h"

#include <atomic>
#include <initializer_list>

#include "game/broadcast/camera.h"
#include "game/broadcast/sfx.h"
#include "game/broadcast/stadiumbanks.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/derby.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"
#include "game/shell/apprand.h"
#include "game/shell/datadirs.h"
#include "sound/ambience.h"
#include "sound/voice.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/systask.h"

namespace {

// Sets up and tears down a match's crowd sound and steers its loudness in between.
// GAMEAUDIO_StartMatch clears the shared crowd state, adds the event task and loads the banks;
// GAMEAUDIO_StartCrowdAmbience then hands them to the ambience generator and schedules the opening
// sounds. From there GAMEAUDIO_CrowdTick re-arms itself every 6 ticks and walks the level toward
// the target that GAMEAUDIO_ComputeExcitement or GAMEAUDIO_CalmTarget derives from the match
// state. GAMEAUDIO_StopMatch must run before the next start, because loading overwrites the stored
// pointers without freeing them.
std::atomic<int32_t> suppressed{0};  // read by the match clock

constexpr int32_t kLevelMax = 511;
// Both idle limits are counted in runs of the event task since flowState was last seen at 0.
constexpr int32_t kIdlePA = 12000;
constexpr int32_t kIdleHeld = 600;

struct MatchAudio {
    void* crowdData;    // the crowd bank image
    int32_t crowdBank;  // registered slot, -1 none
    void* layers;       // "zcrowd.orc"
    uint32_t layerSize;
    uint8_t ambienceFaded;
};
MatchAudio audio{nullptr, -1, nullptr, 0, 0};

// Callers divide by this, so an unset length of 0 has to become 9.
int32_t innings() { return MATCH_state.inningsToPlay ? MATCH_state.inningsToPlay : 9; }

}  // namespace

void GAMEAUDIO_LoadCrowdBank() {
    audio.crowdData = SFX_LoadCrowdBank();
    if (!audio.crowdData) return;
    // If registering fails, the slot goes back to -1 so that the release skips it; the image stays
    // owned here and is still freed by GAMEAUDIO_FreeCrowdBanks.
    if (SOUND_registerbank(&audio.crowdBank, audio.crowdData,
                           static_cast<uint32_t>(MEM_size(audio.crowdData))) < 0)
        audio.crowdBank = -1;
}

void GAMEAUDIO_FreeCrowdBanks() {
    // The slot is given up while its image still exists, and only then is the memory freed.
    // Clearing each field makes a second call do nothing.
    if (audio.crowdBank >= 0) SOUND_freebank(audio.crowdBank);
    audio.crowdBank = -1;
    if (audio.layers) MEM_free(audio.layers);
    audio.layers = nullptr;
    if (audio.crowdData) MEM_free(audio.crowdData);
    audio.crowdData = nullptr;
}

namespace {

// The level moves toward its target, +16 up and -12 down, never past it.
void moveLevel() {
    GAMEAUDIO_Crowd& c = GAMEAUDIO_crowd;
    int32_t level = c.level;
    if (level < c.target)
        level = level + 16 > c.target ? c.target : level + 16;
    else if (level > c.target)
        level = level - 12 < c.target ? c.target : level - 12;
    // A settled crowd sends nothing to the generator. From level 0 a target of 100 takes seven
    // calls: 16, 32 and so on to 96, then 100.
    if (level == c.level) return;
    c.level = level < 0 ? 0 : level > kLevelMax ? kLevelMax : level;
    SOUND_setambienceintensity(c.level);
}

int32_t momentumStep() {
    // The sum is read as a signed 16-bit value, so 0xFFCE counts as -50 and gives -32; from -20 to
    // 20 the crowd is unmoved.
    const auto momentum = static_cast<int16_t>(PLAY_MomentumSum());
    if (momentum > 50) return 64;
    if (momentum >= 21) return 32;
    if (momentum < -50) return -64;
    if (momentum <= -21) return -32;
    return 0;
}

// The base grows with the inning, multiplied before dividing so the integer division keeps its
// precision. In inning 9 of 9, mode 0 gives 240, mode 1 gives 160 and the default 320. Extra
// innings would go on rising (inning 12 of 9 gives 426 by default), hence the cap.
int32_t baseExcitement() {
    const int32_t i = MATCH_state.inning, n = innings();
    int32_t base;
    switch (SETTINGS_block.gameMode) {
    case 0:
    case 2:
    case 4: base = i * 80 / n + 160; break;
    case 1: base = i * 160 / n; break;
    case 3:
    case 5: base = i * 80 / n + 240; break;
    default: base = i * 320 / n; break;
    }
    return base > 320 ? 320 : base;
}

}  // namespace

int GAMEAUDIO_AreEffectsSuppressed() { return suppressed.load() != 0; }
void GAMEAUDIO_SuppressEffects() { suppressed.store(1); }
void GAMEAUDIO_AllowEffects() { suppressed.store(0); }

int GAMEAUDIO_IsTargetContest() { return MATCH_state.contest && DERBY_IsTargetContest() ? 1 : 0; }

void GAMEAUDIO_ResetReactions() {
    // The event task's run count starts again at 0 with each match: marks and latches of an
    // earlier match would hold this one's reactions back.
    GAMEAUDIO_crowd = GAMEAUDIO_Crowd{};
    // Value initialisation leaves these two at 0, which would pass for a voice; -1 is their empty
    // mark.
    GAMEAUDIO_crowd.loopVoice[0] = GAMEAUDIO_crowd.loopVoice[1] = -1;
}

void GAMEAUDIO_StartMatch() {
    GAMEAUDIO_ResetReactions();
    GAMEAUDIO_InitStreamVoices();
    GAMEAUDIO_InitCrowdRecord();
    GAMEAUDIO_events.runs = 0;
    GAMEAUDIO_crowd.level = 0;
    GAMEAUDIO_ClearPAGroups();
    GAMEAUDIO_PlaceCrowdReaction();
    GAMEAUDIO_ClearEvents();
    GAMEAUDIO_ClearPAUsed();
    // An introduction still pending when the last match was left names its batter and holds a
    // timed event of the cleared table.
    GAMEAUDIO_intro = GAMEAUDIO_Intro{};
    // Taken after the run count is zeroed, so the idle time starts at 0.
    GAMEAUDIO_crowd.current = GAMEAUDIO_crowd.lastActivity = GAMEAUDIO_events.runs;
    SYNCTASK_add(GAMEAUDIO_RunEvents, 0, 0);
    APP_Srand(static_cast<uint32_t>(RAND_next()));
    if (SETTINGS_block.gameMode != 5) SFX_Command(SFX_LOAD_BANK, 7, -1);
    GAMEAUDIO_LoadCrowdBank();
    // Handed to the ambience generator as it stands: its layout is the generator's.
    const int32_t size = FILE_getsizequiet(APP_SfxPath("zcrowd.orc"));
    // A missing or empty file is tolerated: the layer table stays null with size 0.
    audio.layers = size > 0 ? FILE_loadfilequiet(APP_SfxPath("zcrowd.orc"), 0) : nullptr;
    audio.layerSize = size > 0 ? static_cast<uint32_t>(size) : 0;
    audio.ambienceFaded = 0;
    GAMEAUDIO_crowd.loopVoice[0] = GAMEAUDIO_crowd.loopVoice[1] = -1;
    GAMEAUDIO_SetStreamSource(nullptr);
    GAMEAUDIO_LoadStadiumBanks();
}

void GAMEAUDIO_StartCrowdAmbience() {
    GAMEAUDIO_Crowd& c = GAMEAUDIO_crowd;
    SOUND_setupambience(audio.crowdBank, audio.layers, audio.layerSize);
    SOUND_startambience(127);
    SOUND_setambiencelevel(SFX_CrowdLevel());
    c.heldVoice = 0;
    // Matches the level of 0 set at match start. moveLevel reports only changes, so the two must
    // agree before the first crowd tick.
    SOUND_setambienceintensity(0);
    SOUND_setmastervolume(127);
    GAMEAUDIO_ComputeExcitement();
    GAMEAUDIO_events.paused = 0;
    c.paDone = 0;
    c.throttleA = c.throttleB = GAMEAUDIO_events.runs;
    c.noteRow = 0;
    c.situationClass = 1;
    c.bigHitArmed = 1;
    c.burst = 0;
    GAMEAUDIO_Schedule(0, GAMEAUDIO_CrowdTick, 0, 0, 1);
    // The opening swell.
    const int32_t coin = GAMEAUDIO_RandomBelow(2);
    SOUNDPLAY swell;
    SOUND_initplay(&swell);
    swell.bank = static_cast<int8_t>(SFX_State().mainSlot);
    swell.sample = 23;
    swell.volume = 0;
    // The swell starts at volume 0 and is faded in, then out from tick 500. While effects are
    // suppressed no voice exists, so neither fade is set up; the timed events below are scheduled
    // regardless.
    const int32_t voice = GAMEAUDIO_AreEffectsSuppressed() ? -1 : SOUND_play(&swell);
    if (voice >= 0) {
        SOUND_fadevolume(voice, coin ? 300 : 260, GAMEAUDIO_CrowdScaled(42));
        GAMEAUDIO_Schedule(500, GAMEAUDIO_FadeOut, voice, 400, 1);
    }
    GAMEAUDIO_Schedule(380, GAMEAUDIO_CrowdPair5Twice, 0, 0, 0);
    GAMEAUDIO_Schedule(450, GAMEAUDIO_ScatterStandSamples, 0, 0, 0);
    GAMEAUDIO_Schedule(300, GAMEAUDIO_IdleCrowdRepeat, 0, 0, 0);
    GAMEAUDIO_Schedule(450, GAMEAUDIO_IdleCrowdRepeat, 0, 0, 0);
    if (!GAMEAUDIO_IsTargetContest()) {
        GAMEAUDIO_Schedule(700, GAMEAUDIO_PlayRALClip, 6, 7, 1);
        GAMEAUDIO_Schedule(2000, GAMEAUDIO_PlayRALClip, 0, 5, 1);
    }
    // Contests of either form stop here, without idle crowd phrases or hecklers.
    if (MATCH_state.contest) return;
    GAMEAUDIO_Schedule(GAMEAUDIO_RandomInRange(700, 12000), GAMEAUDIO_IdleCrowd, 0, 0, 1);
    // The vendor, and the heckler who keeps at it all match.
    GAMEAUDIO_Schedule(GAMEAUDIO_RandomInRange(1500, 3000), GAMEAUDIO_Heckle, 7, 0, 1);
    // First arguments 7 and 5 matter elsewhere: a waiting batter introduction postpones these two
    // routines but cancels other hecklers.
    GAMEAUDIO_Schedule(7000, GAMEAUDIO_Heckle, 5, MATCH_state.battingSide == 0 ? 1 : 0, 1);
}

// The latch is cleared only by GAMEAUDIO_StartMatch, so within a match the first caller's fade
// length stands and later calls are ignored.
void GAMEAUDIO_FadeAmbienceOnce(int32_t ticks) {
    if (audio.ambienceFaded) return;
    SOUND_fadeambience(ticks);
    audio.ambienceFaded = 1;
}

void GAMEAUDIO_FadeCrowdAmbience(int32_t ticks) { GAMEAUDIO_FadeAmbienceOnce(ticks); }

void GAMEAUDIO_StopMatch() {
    suppressed.store(0);
    // The event task goes first so no timed routine runs during the teardown, and the ambience
    // ends before the bank and layer table it was given are freed.
    SYNCTASK_remove(GAMEAUDIO_RunEvents);
    SOUND_endambience();
    GAMEAUDIO_FreeCrowdBanks();
    GAMEAUDIO_FreeStadiumBanks();
    SFX_ResetStreams();
}

int32_t GAMEAUDIO_CrowdTick(int32_t, int32_t) {
    GAMEAUDIO_Crowd& c = GAMEAUDIO_crowd;
    c.current = GAMEAUDIO_events.runs;
    if (MATCH_state.flowState == 0) c.lastActivity = c.current;
    c.idle = c.current - c.lastActivity;
    if (c.idle > kIdlePA) GAMEAUDIO_IdlePAClip();
    // Clearing the handle makes this fade happen once per held voice.
    if (c.heldVoice && c.idle > kIdleHeld) {
        SOUND_fadevolume(c.heldVoice, 800, -1);
        c.heldVoice = 0;
    }
    moveLevel();
    return 6;
}

// Adds the situation to the base. By default, inning 5 of 9 gives 177; runners on first and third
// add 96, batting side 0 adds 128, momentum 30 adds 32, and two strikes with one out add 48, for
// 481. A fuller situation can pass 511, so the sum is clamped.
int32_t GAMEAUDIO_ComputeExcitement() {
    const MatchState& m = MATCH_state;
    int32_t t = baseExcitement();
    if (m.runnerSlot[1]) t += 32;
    if (m.runnerSlot[2]) t += 32;
    if (m.runnerSlot[3]) t += 64;
    if (m.battingSide == 0) t += 128;
    t += momentumStep();
    t += (m.strikes + m.outs) * 16;
    GAMEAUDIO_crowd.target = t < 0 ? 0 : t > kLevelMax ? kLevelMax : t;
    return GAMEAUDIO_crowd.target;
}

// Ignores runners, count and momentum: inning 4 of 9 gives 71, whatever the game mode.
void GAMEAUDIO_CalmTarget() {
    const int32_t t = MATCH_state.inning * 160 / innings();
    GAMEAUDIO_crowd.target = t > kLevelMax ? kLevelMax : t;
}

// Every throw sounds where the ball is.
void GAMEAUDIO_PlayThrow(const int32_t[3]) {
    GAMEAUDIO_PlayAt(46, GAMEAUDIO_RandomInRange(48, 64), MATCH_state.ball.pos);
}
