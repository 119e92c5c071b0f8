#pragma once
// The stadium's streamed clips: banks "X.BIG" with their directories "X.OFF".
#include <cstddef>
#include <cstdint>

enum : int32_t {
    GAMEAUDIO_BANK_PA = 0,
    GAMEAUDIO_BANK_BAL,
    GAMEAUDIO_BANK_RAL,
    GAMEAUDIO_BANK_CHANT,
    GAMEAUDIO_BANK_HECKLE,
    GAMEAUDIO_BANK_VENDOR,
    GAMEAUDIO_BANK_MUSIC,
    GAMEAUDIO_BANK_ARGUE,
    GAMEAUDIO_BANK_USER,
    GAMEAUDIO_BANK_OPPONENT,
    GAMEAUDIO_BANKCOUNT,
};

// The largest clip a directory may name.
constexpr uint32_t GAMEAUDIO_MAXCLIP = 2u << 20;

// At most maxEntries (offset, size) records into `records` (two words each); the count, or
// -1 when a record does not lie inside the bank or names a clip above GAMEAUDIO_MAXCLIP.
int32_t GAMEAUDIO_ParseBankDirectory(const uint8_t* bytes, size_t size, uint32_t bankSize, int32_t maxEntries,
                                     uint32_t* records);

// Reads every directory (match start); a missing or refused one leaves its bank without clips.
void GAMEAUDIO_LoadStadiumBanks();
void GAMEAUDIO_FreeStadiumBanks();
int32_t GAMEAUDIO_BankClipCount(int32_t bank);
// Directory record `entry`, null when the bank has none or the clip is empty.
const uint32_t* GAMEAUDIO_BankEntry(int32_t bank, int32_t entry);
// Starts clip `entry` on the game stream with its volume set beforehand; the request or -1.
int32_t GAMEAUDIO_PlayBankClip(int32_t bank, int32_t entry);
int32_t GAMEAUDIO_PlayBankClipFadeIn(int32_t bank, int32_t entry, int32_t delay);

void GAMEAUDIO_PlaceHeckler();
const int32_t* GAMEAUDIO_HecklerPoint();
void GAMEAUDIO_PlayOpponentTaunt(int32_t n);

// Public-address clips: four groups of random clips, each group and entry remembered.
int32_t GAMEAUDIO_PickPAEntry();
void GAMEAUDIO_ClearPAUsed();
void GAMEAUDIO_ClearPAGroups();
int32_t GAMEAUDIO_PAGroupUsed(int32_t group);
// 1 when a clip was started.
int32_t GAMEAUDIO_PlayPAClip();
// From the crowd tick after a long quiet; the delay it answers is not used there.
int32_t GAMEAUDIO_IdlePAClip(int32_t = 0, int32_t = 0);

// Ballpark announcer: a timed routine, and the home-run clip.
int32_t GAMEAUDIO_PlayBALClip(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_PlayBALHomeRunClip();
// Rally calls: a random entry lo..hi (also timed), the call by the inning, the one between
// pitches and clip 13.
int32_t GAMEAUDIO_PlayRALClip(int32_t lo, int32_t hi);
int32_t GAMEAUDIO_PlayRallyCall(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_BetweenPitchRAL();
int32_t GAMEAUDIO_PlayRAL13(int32_t = 0, int32_t = 0);
// A team's first chant entry, home or visiting, and how many variants follow it.
int32_t GAMEAUDIO_ChantEntry(int32_t team, int32_t home, int32_t* variants);
int32_t GAMEAUDIO_PlayTeamChant(int32_t team, int32_t home);
int32_t GAMEAUDIO_ChantOrRally(int32_t = 0, int32_t = 0);
// The heckle entry of a kind (0..6) and variant, -1 when it has none.
int32_t GAMEAUDIO_HeckleEntry(int32_t kind, int32_t variant);
// Timed: hecklers (kinds 0..6), the vendor (7) and the user's recordings (8); the next delay.
int32_t GAMEAUDIO_Heckle(int32_t kind, int32_t variant);
int32_t GAMEAUDIO_PickMusicEntry(int32_t kind);
int32_t GAMEAUDIO_PlayMusic(int32_t kind);
// The argument clip sounds from where the arguing figure stands now; null: no arguer.
int32_t GAMEAUDIO_StartArgueClip(const int32_t* arguer);
int32_t GAMEAUDIO_StopArgueClip();
