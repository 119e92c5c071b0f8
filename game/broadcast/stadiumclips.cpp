// The stadium's voices and music chosen by kind, team and situation: the ballpark
// announcer, rally calls, team chants, hecklers and the vendor in the stands, walk-up
// music and the argument clip. Each is one clip of a stadium bank on the game stream.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "game/broadcast/gameaudio.h"
#include "game/broadcast/speech.h"
#include "game/broadcast/stadiumbanks.h"
#include "game/ingame/pad.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/shell/apprand.h"
#include "sound/voice.h"

namespace {

constexpr int32_t kNoEntry = -1;
constexpr int32_t kTeamsListed = 30;

// Home-team heckles (kind 4, variant 1): each team's run of clips from entry 138 on.
constexpr int32_t kHomeHeckleFirst = 138;
// The counts add up to 90, so the runs fill entries 138..227, right up to the late heckles at 228.
// Changing one count moves the clips of the teams after it.
constexpr uint8_t kHomeHeckleCounts[kTeamsListed] = {4, 3, 3, 2, 3, 4, 3, 2, 3, 2, 3, 3, 3, 3, 2,
                                                     3, 3, 2, 2, 2, 3, 4, 2, 2, 3, 3, 3, 9, 3, 3};
// Team heckles (kind 4, other variants): the team at list position p has entry 128 + p.
constexpr int32_t kTeamHeckleFirst = 128;
constexpr int32_t kTeamHeckleList[] = {3, 5, 7, 9, 14, 17, 18, 22, 23, 27};

constexpr int32_t kHecklerVolume = 75, kVendorVolume = 127;
// Static because playFrom gives the stream the point's address, and the stream goes on following
// it after the call returns.
int32_t vendorPoint[3];
int32_t arguerPoint[3];

bool contest() { return MATCH_state.contest != 0; }
bool homeBats() { return MATCH_state.battingSide == 0; }
int32_t homeTeam() { return MATCH_state.teams[0]; }

// A centred clip at its stream volume.
int32_t playAmbient(int32_t bank, int32_t volume, int32_t entry) {
    GAMEAUDIO_SetStreamVolume(volume, 32768, 0);
    return GAMEAUDIO_PlayBankClip(bank, entry);
}

// A clip that sounds from a stand point and follows it while it plays.
void playFrom(int32_t bank, int32_t entry, const int32_t* point) {
    // The source is set only after a start, so a refused clip does not move the sound of whatever
    // the stream is already playing.
    if (GAMEAUDIO_PlayBankClip(bank, entry) >= 0) GAMEAUDIO_SetStreamSource(point);
}

int32_t countBelow(int32_t t, std::initializer_list<int32_t> teams) {
    int32_t n = 0;
    for (int32_t x : teams) n += x < t;
    return n;
}

// Team 3 skips 4 + 3 + 3 clips, so its run starts at 148 and its count of 2 gives 148..149. Teams
// from 30 on have no run and would read past the counts.
int32_t homeHeckleEntry() {
    const int32_t t = homeTeam();
    if (t >= kTeamsListed) return kNoEntry;
    int32_t first = kHomeHeckleFirst;
    for (int32_t i = 0; i < t; ++i) first += kHomeHeckleCounts[i];
    return GAMEAUDIO_RandomInRange(first, first + kHomeHeckleCounts[t] - 1);
}

int32_t teamHeckleEntry() {
    for (int32_t p = 1; p < static_cast<int32_t>(std::size(kTeamHeckleList)); ++p)
        if (kTeamHeckleList[p] == homeTeam()) return kTeamHeckleFirst + p;
    return kNoEntry;
}

// Kinds 5 and 6: none once the half-inning is over; entry 263 is not a heckle.
int32_t lateHeckleEntry(int32_t variant) {
    if (GAMEAUDIO_crowd.halfInningEnded) return kNoEntry;
    if (variant == 1) return GAMEAUDIO_RandomInRange(264, 294);
    int32_t e;
    do e = GAMEAUDIO_RandomInRange(228, 263);
    while (e == 263);
    return e;
}

int32_t repeatDelay() { return GAMEAUDIO_RandomInRange(4500, 9000); }

// The heckles keep quiet under the announcer when the option asks for it.
bool hecklesSilenced() {
    // A commentary level of 0 lets the heckles sound even with the option on. GAMEAUDIO_Heckle
    // puts the vendor and the user's recordings under the same test.
    return !GAMEAUDIO_StreamedAudioAvailable() || (SETTINGS_block.heckling && SPEECH_Level(4) > 0);
}

int32_t vendor() {
    const int32_t pan = GAMEAUDIO_RandomInRange(48, 70);
    GAMEAUDIO_RandomCloseStandPoint(vendorPoint);
    GAMEAUDIO_SetStreamVolumeAt(kVendorVolume, vendorPoint);
    // Setting the volume centres the records: the vendor's pan goes on after it.
    GAMEAUDIO_SetStreamPan(pan);
    playFrom(GAMEAUDIO_BANK_VENDOR, GAMEAUDIO_RandomInRange(0, 67), vendorPoint);
    return GAMEAUDIO_RandomInRange(1500, 3000);
}

void placeHeckler() {
    GAMEAUDIO_PlaceHeckler();
    GAMEAUDIO_SetStreamVolumeAt(kHecklerVolume, GAMEAUDIO_HecklerPoint());
}

// A negative handle means there is no voice to stop; the handles keep their values afterwards.
void stopStreamVoices() {
    if (GAMEAUDIO_state.soundHandle >= 0) SOUND_stop(GAMEAUDIO_state.soundHandle);
    if (GAMEAUDIO_state.voiceB >= 0) SOUND_stop(GAMEAUDIO_state.voiceB);
}

}  // namespace

// ---- Ballpark announcer ----------------------------------------------------------------------

int32_t GAMEAUDIO_PlayBALClip(int32_t, int32_t) {
    if (GAMEAUDIO_StreamedAudioAvailable() && !contest())
        playAmbient(GAMEAUDIO_BANK_BAL, 105, GAMEAUDIO_RandomInRange(0, 2));
    // Runs whether or not the announcer spoke: half the time, with a human on the pitcher's side,
    // a kind 6 heckle from entries 228..262 is scheduled after a delay of 200..1000.
    if (GAMEAUDIO_RandomBelow(2) == 0 && PAD_IsPlayerSideHuman(MATCH_Actor(MATCH_state, MATCH_state.pitcher)))
        GAMEAUDIO_Schedule(GAMEAUDIO_RandomInRange(200, 1000), GAMEAUDIO_Heckle, 6, 0, 0);
    return 0;
}

int32_t GAMEAUDIO_PlayBALHomeRunClip() {
    if (!GAMEAUDIO_IsTargetContest()) playAmbient(GAMEAUDIO_BANK_BAL, 105, GAMEAUDIO_RandomInRange(3, 6));
    return 0;
}

// ---- Rally calls -----------------------------------------------------------------------------

int32_t GAMEAUDIO_PlayRALClip(int32_t lo, int32_t hi) {
    playAmbient(GAMEAUDIO_BANK_RAL, 110, GAMEAUDIO_RandomInRange(lo, hi));
    return 0;
}

int32_t GAMEAUDIO_PlayRallyCall(int32_t, int32_t) {
    if (GAMEAUDIO_crowd.halfInningEnded || contest()) return 0;
    switch (GAMEAUDIO_RandomBelow(3)) {
    case 0: {
        // Zero innings to play counts as 9, which also keeps the next line from dividing by zero.
        const int32_t n = MATCH_state.inningsToPlay ? MATCH_state.inningsToPlay : 9;
        // Spreads the innings over clips 0..5: inning 4 of 9 gives 20 / 9 = 2, inning 9 gives 5,
        // and extra innings stay at 5.
        const int32_t e = std::min(5, MATCH_state.inning * 5 / n);
        return GAMEAUDIO_PlayRALClip(e, e);
    }
    case 1: return GAMEAUDIO_PlayRALClip(6, 7);
    default: return GAMEAUDIO_PlayRALClip(10, 11);
    }
}

int32_t GAMEAUDIO_BetweenPitchRAL() {
    if (GAMEAUDIO_IsTargetContest()) return 0;
    // The rally call can itself land on clips 10..11, so while the half-inning runs they make up
    // about 3/4 + 1/4 * 1/3 = 5/6 of the calls.
    if (GAMEAUDIO_RandomBelow(4) == 0) return GAMEAUDIO_PlayRallyCall();
    return GAMEAUDIO_PlayRALClip(10, 11);
}

int32_t GAMEAUDIO_PlayRAL13(int32_t, int32_t) { return GAMEAUDIO_PlayRALClip(13, 13); }

// ---- Team chants -----------------------------------------------------------------------------

int32_t GAMEAUDIO_ChantEntry(int32_t t, int32_t home, int32_t* variants) {
    if (home) {
        const bool fourVariants = t == 10 || t == 14 || t == 24;
        *variants = fourVariants ? 4 : 2;
        if (t == 9 || t > 30) return 93;
        // Home teams have two entries each, teams 10, 14 and 24 four, and team 9 none of its own.
        // The sum adds 2 for each four-variant team below t and takes off team 9's missing pair:
        // team 11 gives 22 + 29 + 2 - 2 = 51, right after team 10's 47..50.
        return 2 * t + 29 + 2 * countBelow(t, {10, 14, 24}) - (t > 9 ? 2 : 0);
    }
    *variants = (t == 14 || t == 24) ? 2 : 1;
    // Visiting teams have one entry each, 14 and 24 two, while 5, 9 and 23 share 95 and leave no
    // gap in the numbering: team 15 gives 15 - 2 + 1 = 14, after team 14's 12 and 13.
    if (t == 5 || t == 9 || t == 23 || t > 30) return 95;
    return t - countBelow(t, {5, 9, 23}) + countBelow(t, {14, 24});
}

int32_t GAMEAUDIO_PlayTeamChant(int32_t t, int32_t home) {
    int32_t variants = 1;
    const int32_t entry =
        GAMEAUDIO_ChantEntry(t, home, &variants) + static_cast<int32_t>(APP_Rand()) % variants;
    GAMEAUDIO_SetStreamVolume(64, 32768, 0);
    GAMEAUDIO_SetStreamEntry(GAMEAUDIO_BankEntry(GAMEAUDIO_BANK_CHANT, entry));
    const int32_t fadeIn = GAMEAUDIO_RandomInRange(100, 300);
    const int32_t playTime = GAMEAUDIO_RandomInRange(800, 1500);
    const int32_t fadeOut = GAMEAUDIO_RandomInRange(200, 400);
    GAMEAUDIO_SetStreamFade(fadeIn, playTime, fadeOut);
    GAMEAUDIO_PlayBankClipFadeIn(GAMEAUDIO_BANK_CHANT, entry, GAMEAUDIO_RandomInRange(250, 550));
    return 0;
}

int32_t GAMEAUDIO_ChantOrRally(int32_t, int32_t) {
    if (contest()) return 0;
    if (GAMEAUDIO_RandomBelow(2) == 1) return GAMEAUDIO_PlayRallyCall();
    const int32_t t = MATCH_state.teams[MATCH_state.battingSide & 1];
    // GAMEAUDIO_ChantEntry falls back to a shared entry for teams above 30; here they get no chant
    // at all.
    if (t < 31) GAMEAUDIO_PlayTeamChant(t, homeBats() ? 1 : 0);
    return 0;
}

// ---- Hecklers and the vendor -----------------------------------------------------------------

int32_t GAMEAUDIO_HeckleEntry(int32_t kind, int32_t variant) {
    switch (kind) {
    case 0: return variant == 0 ? GAMEAUDIO_RandomInRange(0, 16) : GAMEAUDIO_RandomInRange(17, 37);
    case 1: return variant == 0 ? GAMEAUDIO_RandomInRange(38, 63) : GAMEAUDIO_RandomInRange(64, 81);
    case 2: return variant == 0 ? GAMEAUDIO_RandomInRange(82, 92) : GAMEAUDIO_RandomInRange(93, 102);
    case 3:
        if (variant == 0) return GAMEAUDIO_RandomInRange(103, 122);
        return variant == 2 ? GAMEAUDIO_RandomInRange(123, 127) : kNoEntry;
    case 4: return variant == 1 ? homeHeckleEntry() : teamHeckleEntry();
    case 5:
    case 6: return lateHeckleEntry(variant);
    default: return kNoEntry;
    }
}

// The answer is the delay to the next call. The vendor (7) gets one even while silenced, so the
// routine goes on; kind 5 gets one when not silenced, even if no entry was found; the other kinds
// answer 0.
int32_t GAMEAUDIO_Heckle(int32_t kind, int32_t variant) {
    if (kind > 8 || kind < 0) return 0;
    if (hecklesSilenced()) return kind == 7 ? repeatDelay() : 0;
    if (kind == 7) return vendor();
    if (kind == 8) {
        placeHeckler();
        // The draw covers five clips whatever the bank holds; one past its count is refused by
        // GAMEAUDIO_BankEntry and nothing sounds.
        if (GAMEAUDIO_BankClipCount(GAMEAUDIO_BANK_USER) > 0)
            playFrom(GAMEAUDIO_BANK_USER, GAMEAUDIO_RandomInRange(0, 4), GAMEAUDIO_HecklerPoint());
        return 0;
    }
    // Picked before placing, so a kind without a clip leaves the heckler's point and the stream
    // volume untouched.
    const int32_t entry = GAMEAUDIO_HeckleEntry(kind, variant);
    if (entry != kNoEntry) {
        placeHeckler();
        playFrom(GAMEAUDIO_BANK_HECKLE, entry, GAMEAUDIO_HecklerPoint());
    }
    return kind == 5 ? repeatDelay() : 0;
}

// ---- Music and the argument ------------------------------------------------------------------

int32_t GAMEAUDIO_PickMusicEntry(int32_t kind) {
    switch (kind) {
    case 0: return GAMEAUDIO_RandomInRange(0, 7);
    case 2: return GAMEAUDIO_RandomInRange(26, 38);
    case 3: return GAMEAUDIO_RandomInRange(8, 16);
    case 5: return GAMEAUDIO_RandomInRange(17, 25);
    case 6: return GAMEAUDIO_RandomInRange(39, 58);
    default: return GAMEAUDIO_RandomInRange(59, 68);
    }
}

int32_t GAMEAUDIO_PlayMusic(int32_t kind) {
    const int32_t entry = GAMEAUDIO_PickMusicEntry(kind);
    if (!GAMEAUDIO_StreamedAudioAvailable()) return 0;
    GAMEAUDIO_SetStreamVolume(45, 32768, 0);
    GAMEAUDIO_SetStreamVolumeScaled(45);
    GAMEAUDIO_PlayBankClip(GAMEAUDIO_BANK_MUSIC, entry);
    return 0;
}

int32_t GAMEAUDIO_StartArgueClip(const int32_t* arguer) {
    // Tested before stopping the voices, so a call without an arguer leaves the current sound
    // alone.
    if (!arguer) return 0;
    stopStreamVoices();
    GAMEAUDIO_SetStreamVolume(127, 0, 0);
    const int32_t entry = static_cast<int32_t>(APP_Rand()) % 3;
    // The figure moves through the scene; the clip stays where the argument began.
    for (int i = 0; i < 3; ++i) arguerPoint[i] = arguer[i];
    playFrom(GAMEAUDIO_BANK_ARGUE, entry, arguerPoint);
    return 0;
}

int32_t GAMEAUDIO_StopArgueClip() {
    stopStreamVoices();
    return 0;
}
