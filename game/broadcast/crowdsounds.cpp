// The crowd's small phrases: sample groups, stand samples, notes and rhythms, swells and
// bursts, from which every crowd reaction is built; and the situation class that says how
// much the crowd cares.
#include <cstdint>
#include <initializer_list>

#include "game/broadcast/gameaudio.h"
#include "game/broadcast/pbpquery.h"
#include "game/match/matchstate.h"
#include "game/shell/apprand.h"
#include "sound/ambience.h"
#include "sound/voice.h"

namespace {

constexpr int32_t kBusyVoices = 16;

// Exactly 16 voices still count as free; the seventeenth makes the crowd busy, and new samples are
// then dropped, not delayed.
bool crowdBusy() { return GAMEAUDIO_CountActiveVoices() > kBusyVoices; }

int32_t crowdPair(int32_t first, int32_t v) {
    // Tested once for both groups, so the second is asked for even if the first has just reached
    // the limit.
    if (crowdBusy()) return 0;
    GAMEAUDIO_PlayCrowdGroup(v, first);
    GAMEAUDIO_PlayCrowdGroup(v, first + 1);
    return 0;
}

// Weights over the notes 56, 60 and 63.
constexpr int32_t kNoteRows[1 + 3 * 3] = {3, 2, 2, 6, 4, 1, 5, 5, 2, 3};
// Same order as the weight columns of kNoteRows. The leading 3 there is the row length, so row 0
// is 2, 2, 6 and leans towards note 63.
constexpr int32_t kNotes[3] = {56, 60, 63};

}  // namespace

// These wrappers fix the pair and carry the two-integer signature of a scheduled callback, so they
// can be called directly or handed to GAMEAUDIO_Schedule.
int32_t GAMEAUDIO_CrowdPair5(int32_t v, int32_t) { return crowdPair(5, v); }
int32_t GAMEAUDIO_CrowdPair7(int32_t v, int32_t) { return crowdPair(7, v); }
int32_t GAMEAUDIO_CrowdPair9(int32_t v, int32_t) { return crowdPair(9, v); }
int32_t GAMEAUDIO_CrowdPair15(int32_t v, int32_t) { return crowdPair(15, v); }
int32_t GAMEAUDIO_CrowdPair17(int32_t v, int32_t) { return crowdPair(17, v); }

int32_t GAMEAUDIO_CrowdSample11(int32_t v, int32_t) {
    if (!crowdBusy()) GAMEAUDIO_PlayCrowdGroup(v, 11);
    return 0;
}

void GAMEAUDIO_StartHoldVoice() {
    GAMEAUDIO_Crowd& c = GAMEAUDIO_crowd;
    // At most one held voice exists at a time: a nonzero handle blocks another start. A failed
    // start stores 0, which leaves the next call free to try again.
    if (c.heldVoice || GAMEAUDIO_CountActiveVoices() > kBusyVoices) return;
    const int32_t h = GAMEAUDIO_PlayCrowdGroup(-1, 14);
    c.heldVoice = h > 0 ? h : 0;
}

int32_t GAMEAUDIO_CrowdPair5Twice(int32_t, int32_t) {
    GAMEAUDIO_SetAmbiencePreset(0);
    GAMEAUDIO_CrowdPair5(-1);
    GAMEAUDIO_Schedule(GAMEAUDIO_RandomInRange(200, 300), GAMEAUDIO_CrowdPair5, 40, 0, 0);
    return 0;
}

int32_t GAMEAUDIO_StandSampleFaded(int32_t d, int32_t) {
    if (crowdBusy()) return 0;
    int32_t p[3];
    GAMEAUDIO_RandomStandPoint(p);
    const int32_t voice = GAMEAUDIO_PlayCrowdSampleAt(27, 64, p);
    // The first argument is the number of ticks before the fade begins, not the length of the
    // fade. No fade is booked when the sample got no voice.
    if (voice >= 0) GAMEAUDIO_Schedule(d, GAMEAUDIO_FadeOut, voice, 10, 1);
    return 0;
}

int32_t GAMEAUDIO_StandSample(int32_t, int32_t) {
    if (crowdBusy()) return 0;
    int32_t p[3];
    GAMEAUDIO_RandomStandPoint(p);
    GAMEAUDIO_PlayCrowdSampleAt(27, 64, p);
    return 0;
}

int32_t GAMEAUDIO_ScatterStandSamples(int32_t, int32_t) {
    static constexpr int32_t kSteps[3] = {23, 45, 85};
    const int32_t n = GAMEAUDIO_RandomInRange(5, 8);
    int32_t t = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Three samples in four are faded ones. Their running time t is both the start delay and
        // the wait before the fade, so later ones sound longer: steps of 23 and 45 start samples
        // at 23 and 68, which fade after a further 23 and 68 ticks.
        if (GAMEAUDIO_RandomBelow(4) != 0) {
            t += kSteps[GAMEAUDIO_RandomBelow(3)];
            GAMEAUDIO_Schedule(t, GAMEAUDIO_StandSampleFaded, t, 0, 0);
        } else {
            // The unfaded sample starts at the present t and only then moves it on, while the
            // faded branch moves t first.
            GAMEAUDIO_Schedule(t, GAMEAUDIO_StandSample, 0, 0, 0);
            t += 30;
        }
    }
    return 0;
}

int32_t GAMEAUDIO_CrowdNote(int32_t note, int32_t) {
    GAMEAUDIO_PlayCrowdNote(note, 26);
    return 0;
}

int32_t GAMEAUDIO_IdleCrowdRepeat(int32_t, int32_t) {
    GAMEAUDIO_PlaceCrowdReaction();
    GAMEAUDIO_PlayCrowdNote(60, 26);
    // Each repeat has its own three-in-four chance. The loop covers 20-25 and 40-45 ticks and the
    // call after it 60-65, so one to four beats sound about 20 ticks apart, possibly with gaps.
    for (int32_t d : {0, 20})
        if (GAMEAUDIO_RandomBelow(4) > 0)
            GAMEAUDIO_Schedule(GAMEAUDIO_RandomInRange(d + 20, d + 25), GAMEAUDIO_CrowdNote, 60, 0, 0);
    if (GAMEAUDIO_RandomBelow(4) > 0)
        GAMEAUDIO_Schedule(GAMEAUDIO_RandomInRange(60, 65), GAMEAUDIO_CrowdNote, 60, 0, 0);
    return 0;
}

int32_t GAMEAUDIO_CrowdPair5Reset(int32_t, int32_t) {
    GAMEAUDIO_SetAmbiencePreset(0);
    return GAMEAUDIO_CrowdPair5(-1);
}

int32_t GAMEAUDIO_CrowdPair5Preset8(int32_t, int32_t) {
    GAMEAUDIO_CrowdPair5(-1);
    GAMEAUDIO_Schedule(20, GAMEAUDIO_SetAmbiencePreset, 8, 0, 0);
    return 0;
}

int32_t GAMEAUDIO_SetPreset8(int32_t, int32_t) {
    SOUND_setambiencepreset(8);
    return 0;
}

namespace {

// Samples 5 and 6 rise from silence to the crowd-scaled volume v over `ticks`.
int32_t fadeInPair5(int32_t v, int32_t ticks) {
    for (int32_t sample : {5, 6}) {
        // The voice starts silent so that the fade has zero to rise from. A sample that finds no
        // voice is skipped and the other is still tried.
        const int32_t voice = GAMEAUDIO_StartCrowdSilent(sample);
        if (voice < 0) continue;
        SOUND_setpan(voice, GAMEAUDIO_CrowdVolumeB());
        SOUND_fadevolume(voice, ticks, GAMEAUDIO_CrowdScaled(v));
    }
    return 0;
}

}  // namespace

int32_t GAMEAUDIO_FadeInPair5Loud(int32_t, int32_t) { return fadeInPair5(28, 100); }
int32_t GAMEAUDIO_FadeInPair5Soft(int32_t, int32_t) { return fadeInPair5(14, 150); }

int32_t GAMEAUDIO_ReactMedium(int32_t, int32_t) {
    GAMEAUDIO_CrowdPair5(-1);
    const int32_t lo = GAMEAUDIO_LerpByCrowdInverse(25, 1);
    // The window for pair 7 slides with the crowd level, from 25-40 ticks at one end to 1-10 at
    // the other.
    GAMEAUDIO_Schedule(GAMEAUDIO_RandomBetween(lo, GAMEAUDIO_LerpByCrowdInverse(40, 10)),
                       GAMEAUDIO_CrowdPair7, -1, 0, 0);
    GAMEAUDIO_Schedule(GAMEAUDIO_LerpByCrowd(150, 300), GAMEAUDIO_CrowdPair5, -1, 0, 0);
    if (GAMEAUDIO_RandomBelow(4) == 0 && GAMEAUDIO_crowd.target >= 381)
        GAMEAUDIO_Schedule(GAMEAUDIO_RandomInRange(50, 100), GAMEAUDIO_ScatterStandSamples, 0, 0, 0);
    return 0;
}

int32_t GAMEAUDIO_ReactBig(int32_t, int32_t) {
    // Raised before the preset callback is booked, because GAMEAUDIO_HoldLevelPreset gives up as
    // soon as it finds the flag clear.
    GAMEAUDIO_crowd.bigCheer = 1;
    GAMEAUDIO_Schedule(300, GAMEAUDIO_HoldLevelPreset, 0, 0, 1);
    GAMEAUDIO_CrowdPair9(-1);
    const int32_t lo = GAMEAUDIO_LerpByCrowdInverse(300, 30);
    GAMEAUDIO_Schedule(GAMEAUDIO_RandomBetween(lo, GAMEAUDIO_LerpByCrowdInverse(340, 70)),
                       GAMEAUDIO_CrowdPair5, -1, 0, 0);
    if (GAMEAUDIO_RandomBelow(2) == 1)
        GAMEAUDIO_Schedule(GAMEAUDIO_RandomInRange(100, 250), GAMEAUDIO_ScatterStandSamples, 0, 0, 0);
    return 0;
}

int32_t GAMEAUDIO_HoldLevelPreset(int32_t, int32_t) {
    if (!GAMEAUDIO_crowd.bigCheer) return 0;
    GAMEAUDIO_SetAmbiencePreset(-1);
    // The answer is the wait before the next call, so the preset is set again every 30 to 100
    // ticks until bigCheer is cleared and 0 ends it.
    return GAMEAUDIO_RandomInRange(30, 100);
}

int32_t GAMEAUDIO_HoldPreset7(int32_t, int32_t) {
    if (!GAMEAUDIO_crowd.bigCheer) return 0;
    SOUND_setambiencepreset(7);
    return GAMEAUDIO_RandomInRange(30, 100);
}

int32_t GAMEAUDIO_CrowdSample11Series(int32_t, int32_t) {
    GAMEAUDIO_CrowdSample11(76);
    GAMEAUDIO_Schedule(216, GAMEAUDIO_CrowdSample11, 50, 0, 0);
    GAMEAUDIO_Schedule(500, GAMEAUDIO_CrowdSample11, 50, 0, 0);
    GAMEAUDIO_StartHoldVoice();
    return 0;
}

namespace {

// Pair 15 or 17 at v, pair 15 at `follow` 50 ticks on, the ambience lifted, a held voice.
int32_t swell(int32_t v, int32_t follow) {
    if (GAMEAUDIO_RandomBelow(2) == 1)
        GAMEAUDIO_CrowdPair15(v);
    else
        GAMEAUDIO_CrowdPair17(v);
    GAMEAUDIO_Schedule(50, GAMEAUDIO_CrowdPair15, follow, 0, 0);
    SOUND_setambienceintensity(1);
    GAMEAUDIO_StartHoldVoice();
    return 0;
}

}  // namespace

int32_t GAMEAUDIO_CrowdSwellFixed(int32_t, int32_t) { return swell(40, 20); }
int32_t GAMEAUDIO_CrowdSwell(int32_t, int32_t) { return swell(-1, 40); }

int32_t GAMEAUDIO_CrowdSwellLong(int32_t, int32_t) {
    GAMEAUDIO_CrowdPair15(-1);
    GAMEAUDIO_Schedule(50, GAMEAUDIO_CrowdPair15, -1, 0, 0);
    GAMEAUDIO_Schedule(100, GAMEAUDIO_CrowdPair15, 40, 0, 0);
    GAMEAUDIO_StartHoldVoice();
    SOUND_setambienceintensity(1);
    return 0;
}

int32_t GAMEAUDIO_PlayCrowdCue21(int32_t, int32_t) {
    GAMEAUDIO_PlayCrowdSample(127, 26);
    return 0;
}

int32_t GAMEAUDIO_PlayCrowdCue23(int32_t, int32_t) {
    const int32_t sample = GAMEAUDIO_RandomBelow(4) > 0 ? 27 : 28;
    int32_t p[3];
    GAMEAUDIO_RandomStandPoint(p);
    GAMEAUDIO_PlayCrowdSampleAt(sample, 64, p);
    return 0;
}

int32_t GAMEAUDIO_PickCrowdNote(int32_t row) {
    const int32_t i = GAMEAUDIO_PickWeighted(kNoteRows, row);
    // An index past the table falls back to the last note, 63, instead of reading outside the
    // array.
    return kNotes[i < 3 ? i : 2];
}

int32_t GAMEAUDIO_PlayCrowdReaction(int32_t, int32_t) {
    GAMEAUDIO_PlaceCrowdReaction();
    GAMEAUDIO_PlayCrowdNote(GAMEAUDIO_PickCrowdNote(0), 26);
    return 0;
}

namespace {

// A note of the phrase some ticks on: the later the note, the longer the wait of a calm crowd.
void phraseNote(int32_t a, int32_t b, int32_t c, int32_t d) {
    // The four numbers are two ranges: 80, 90, 60, 65 means a wait of 80-90 ticks for a calm
    // crowd, shrinking to 60-65 for an excited one.
    const int32_t delay = GAMEAUDIO_RandomByCrowd(a, b, c, d);
    GAMEAUDIO_Schedule(delay, GAMEAUDIO_CrowdNote, GAMEAUDIO_PickCrowdNote(0), 0, 0);
}

}  // namespace

int32_t GAMEAUDIO_IdleCrowdPhrase(int32_t, int32_t) {
    GAMEAUDIO_PlaceCrowdReaction();
    GAMEAUDIO_PlayCrowdNote(56, 26);
    // All delays count from the start of the phrase, not from the previous note, because every
    // note is booked in this one call. This second note may be left out without ending the phrase.
    if (GAMEAUDIO_RandomBelow(4) > 0) {
        if (GAMEAUDIO_RandomBelow(2) == 1)
            phraseNote(60, 75, 45, 50);
        else
            phraseNote(40, 50, 30, 35);
    }
    // From here each note depends on the one before: a failed draw returns and drops the rest, so
    // long phrases are rarer than short ones.
    if (GAMEAUDIO_RandomBelow(4) == 0) return 0;
    phraseNote(80, 90, 60, 65);
    if (GAMEAUDIO_RandomBelow(4) == 0) return 0;
    phraseNote(115, 125, 85, 90);
    if (GAMEAUDIO_RandomBelow(2) == 1) phraseNote(155, 165, 115, 120);
    return 0;
}

int32_t GAMEAUDIO_IdleCrowd(int32_t, int32_t) {
    if ((APP_Rand() & 3) != 0)
        GAMEAUDIO_IdleCrowdPhrase();
    else
        GAMEAUDIO_IdleCrowdRepeat();
    const int32_t lo = GAMEAUDIO_LerpByCrowdInverse(18000, 1600);
    // The long wait until the next idle phrase, from 18000-24000 ticks at one end of the crowd
    // level to 1600-12000 at the other.
    return GAMEAUDIO_RandomBetween(lo, GAMEAUDIO_LerpByCrowdInverse(24000, 12000));
}

int32_t GAMEAUDIO_RunScoredClaps(int32_t, int32_t) {
    GAMEAUDIO_Crowd& c = GAMEAUDIO_crowd;
    GAMEAUDIO_PlaceCrowdReaction();
    // One run in three gets no claps. The rhythm then needs another one-in-three draw, so it comes
    // at most 2 times in 9, and only with the visitors batting.
    if (GAMEAUDIO_RandomBelow(3) == 0) return 0;
    if (GAMEAUDIO_RandomBelow(3) == 0 && MATCH_state.battingSide != 0 && !c.rhythm) {
        // The visitors' fans clap their rhythm once until a run of scattered claps.
        const int32_t t = GAMEAUDIO_RandomBelow(120);
        // The claps keep fixed gaps of 15, 15, 30, 30, 30, 45, 15 and 15 ticks; the random t
        // shifts the whole rhythm, not its beats.
        for (int32_t at : {0, 15, 30, 60, 90, 120, 165, 180, 195})
            GAMEAUDIO_Schedule(t + at, GAMEAUDIO_CrowdNote, 60, 0, 0);
        c.rhythm = 1;
        return 0;
    }
    const int32_t n = GAMEAUDIO_RandomInRange(3, 7);
    int32_t t = GAMEAUDIO_RandomBelow(120);
    for (int32_t i = 0; i < n; ++i) {
        GAMEAUDIO_Schedule(t, GAMEAUDIO_CrowdNote, 60, 0, 0);
        t += GAMEAUDIO_RandomInRange(15, 30);
    }
    // Scattered claps allow the rhythm again; the early return above leaves the flag as it was.
    c.rhythm = 0;
    return 0;
}

int32_t GAMEAUDIO_StartBurst(int32_t, int32_t) {
    GAMEAUDIO_Crowd& c = GAMEAUDIO_crowd;
    // Set before the first step is booked, since GAMEAUDIO_BurstStep lowers this level and its
    // voices take their volume from it.
    c.burstLevel = GAMEAUDIO_CrowdScaled(56);
    c.burst = 1;
    // The 150 reaches the step as t, its fade time; the 9 is not used by it. The handle is kept so
    // that the end can be booked against exactly this burst.
    const int32_t h = GAMEAUDIO_Schedule(0, GAMEAUDIO_BurstStep, 9, 150, 1);
    if (h == -1) return 0;
    // A burst that could not be given its end would never stop.
    if (GAMEAUDIO_Schedule(500, GAMEAUDIO_CancelByHandle, h, 0, 1) == -1) GAMEAUDIO_CancelByHandle(h);
    return 0;
}

int32_t GAMEAUDIO_SwellVoice(int32_t t) {
    const int32_t pan = GAMEAUDIO_RandomInRange(106, 126);
    const int32_t v = GAMEAUDIO_CrowdScaled(GAMEAUDIO_crowd.burstLevel - GAMEAUDIO_RandomBelow(20));
    const int32_t voice = GAMEAUDIO_StartCrowdSilent(0);
    if (voice < 0) return voice;
    SOUND_setpan(voice, pan);
    SOUND_fadevolume(voice, t, v < 0 ? 0 : v > 127 ? 127 : v);
    // Rise, hold and fall take t ticks each: with t = 150 the voice is up at 150, starts to fall
    // at 300 and is silent by 450.
    GAMEAUDIO_Schedule(2 * t, GAMEAUDIO_FadeOut, voice, t, 1);
    return voice;
}

int32_t GAMEAUDIO_BurstStep(int32_t, int32_t t) {
    int32_t& level = GAMEAUDIO_crowd.burstLevel;
    // Each step takes 2 off but never goes below 21, so 56 becomes 54 and 22 becomes 21. A level
    // already at 21 or lower is left alone.
    if (level > 21) level = level - 2 < 21 ? 21 : level - 2;
    GAMEAUDIO_SwellVoice(t);
    GAMEAUDIO_SwellVoice(t);
    // With t = 150 the next step comes after 150 to 300 ticks, before the voices of this one have
    // died away at 450, so the swells overlap.
    return GAMEAUDIO_RandomInRange(t, 2 * t);
}

void GAMEAUDIO_CancelBurst() {
    GAMEAUDIO_Crowd& c = GAMEAUDIO_crowd;
    if (!c.burst) return;
    // The steps and both preset holders are cancelled before pair 9 closes the burst. Clearing the
    // flag at the end makes a second call do nothing.
    GAMEAUDIO_CancelByCallback(GAMEAUDIO_BurstStep);
    GAMEAUDIO_CancelByCallback(GAMEAUDIO_HoldPreset7);
    GAMEAUDIO_CancelByCallback(GAMEAUDIO_HoldLevelPreset);
    GAMEAUDIO_CrowdPair9(-1);
    c.burst = 0;
}

namespace {

// Rows by the home side's lead: -5 or less, -4..-2, -1, 0, 1, 2..4, 5 or more; columns by
// the innings left: 1-3, 4-6, 7, 8, 9 of the last nine, and any other inning.
constexpr uint8_t kSituation[7][6] = {
    {2, 3, 4, 6, 7, 8},  {2, 4, 5, 6, 7, 8},  {3, 5, 6, 7, 8, 9},  {3, 6, 7, 9, 10, 10},
    {3, 5, 7, 9, 9, 10}, {3, 4, 5, 6, 7, 10}, {2, 3, 4, 5, 6, 10},
};

int32_t leadRow(int32_t d) {
    if (d <= -5) return 0;
    if (d <= -2) return 1;
    // Leads of -1, 0 and 1 have a row each, 2, 3 and 4, because close games are told apart most
    // finely.
    if (d <= 1) return d + 3;
    return d <= 4 ? 5 : 6;
}

int32_t lateColumn(int32_t k) {
    // Extra innings give a k above 9 and take the last column, as does anything below 1.
    if (k < 1 || k > 9) return 5;
    if (k <= 3) return 0;
    if (k <= 6) return 1;
    return k - 5;
}

}  // namespace

int32_t GAMEAUDIO_SituationClass() {
    const MatchState& m = MATCH_state;
    const int32_t d = static_cast<int32_t>(m.totals[0].runs) - m.totals[1].runs;
    // Counted back from the scheduled end, so shorter games reach the late columns too: inning 7
    // of 7 gives 9, as inning 9 of 9 does. A tie there is row 3, column 4, class 10; home three
    // behind in inning 2 of 9 is row 1, column 0, class 2.
    const int32_t k = static_cast<int32_t>(m.inning) - m.inningsToPlay + 9;
    return kSituation[leadRow(d)][lateColumn(k)];
}

void GAMEAUDIO_ResetIdle() {
    GAMEAUDIO_crowd.lastActivity = GAMEAUDIO_events.runs;
    GAMEAUDIO_crowd.idle = 0;
}

// Whole-number halving, so an odd value loses its half: 7 gives 3.
int32_t GAMEAUDIO_BatterStarRating() { return PBP_BatterGameField11() / 2; }
