#pragma once
// The record both machines edit on the network set-up screens: the host's game options
// and each side's team, player, controller and name. It is kept between runs in a small
// file and kept in step during set-up by two messages, '?' from the host and '@' back.
#include <bit>
#include <cstddef>
#include <cstdint>

struct MatchSetup {
    uint16_t pending;  // the host sent '?' and waits for '@'
    uint16_t reserved2;
    // ---- host part, bytes 4..95 ----
    uint16_t difficultyLevel;  // 0..3, 3 custom
    uint16_t innings;          // the match has 2 x innings + 1
    uint16_t contestSetting;
    uint16_t errors;
    uint16_t reserved12;
    uint16_t radar;
    uint16_t wind;
    uint16_t fieldingAids;
    uint16_t weather;    // 2 random
    uint16_t timeOfDay;  // 0 random
    uint16_t fieldView;
    uint16_t bat;
    uint16_t hostTeam;
    uint16_t hostSlot;
    uint16_t reserved32;
    uint16_t stadium;
    uint16_t reserved36;
    int16_t hostPlayerId;
    uint32_t difficultyWord;
    uint16_t hostController;
    uint16_t contestModeFlags;
    uint16_t hostSide;  // 2 none
    uint16_t hostJoysticks;
    uint16_t hostDevice;
    uint16_t reserved54;
    uint32_t flags;  // bits 0-1 host ready, 2-3 start, 4-5 TCP/IP link option, 6-7 other links
    char hostName[36];
    // ---- client part, bytes 96..149 ----
    uint16_t clientTeam;
    uint16_t clientSlot;
    uint16_t reserved100;
    uint16_t clientReady;
    uint16_t clientStart;  // the client's copy of the host's start bits
    int16_t clientPlayerId;
    uint16_t clientController;
    uint16_t clientSide;
    uint16_t clientJoysticks;
    uint16_t clientDevice;
    char clientName[32];
    uint16_t reserved148;
    // ---- this machine only ----
    uint16_t reserved150;
    uint32_t ready;
    uint32_t changed;
    uint32_t savedLevel;
    uint32_t savedWord;
};
// The file and the messages are the record's own bytes.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(MatchSetup) == 168);
static_assert(offsetof(MatchSetup, difficultyLevel) == 4 && offsetof(MatchSetup, hostPlayerId) == 38 &&
              offsetof(MatchSetup, difficultyWord) == 40 && offsetof(MatchSetup, flags) == 56 &&
              offsetof(MatchSetup, hostName) == 60 && offsetof(MatchSetup, clientTeam) == 96 &&
              offsetof(MatchSetup, clientName) == 116 && offsetof(MatchSetup, reserved148) == 148 &&
              offsetof(MatchSetup, ready) == 152 && offsetof(MatchSetup, savedWord) == 164);

constexpr int32_t SETUP_RECORD_BYTES = 168;
constexpr int32_t SETUP_HOST_MESSAGE = 96;    // '?'
constexpr int32_t SETUP_CLIENT_MESSAGE = 56;  // '@'
constexpr uint32_t SETUP_FLAG_READY = 3u, SETUP_FLAG_START = 3u << 2;

// The record the routines work on; tests give each of two machines its own (null: the
// program's).
MatchSetup* SETUP_Record();
void SETUP_SetRecord(MatchSetup* record);

// ---- The file ----
void SETUP_ResetMatchOptions();
void SETUP_LoadMatchOptions();
int SETUP_SaveMatchOptions();
// A file's bytes into the record; 0 (nothing changed) unless they are exactly one record.
int SETUP_TakeOptionsFile(const uint8_t* bytes, int32_t size);
void SETUP_ClearReadyState();

// ---- Teams, slots and players ----
void SETUP_SetHostTeam(int32_t team);
void SETUP_SetClientTeam(int32_t team);
void SETUP_SetOwnTeam(int32_t team);
void SETUP_SetOwnSlot(int32_t slot);
int32_t SETUP_GetHostTeam();
int32_t SETUP_GetClientTeam();
int32_t SETUP_GetOwnTeam();
int32_t SETUP_GetHostSlot();
int32_t SETUP_GetClientSlot();
int32_t SETUP_GetHostPlayerId();
int32_t SETUP_GetClientPlayerId();
int32_t SETUP_GetSideTeam(int32_t host);
int32_t SETUP_GetSideSlot(int32_t host);
void SETUP_GetHostName(char* out);    // 36 bytes
void SETUP_GetClientName(char* out);  // 32 bytes

// ---- Options ----
void SETUP_SetStadium(int32_t v);
int32_t SETUP_GetStadium();
void SETUP_SetDifficultyLevel(int32_t v);
int32_t SETUP_GetDifficultyLevel();
void SETUP_SetInnings(int32_t v);
int32_t SETUP_GetInnings();
// The network derby's outs a turn less one (0..9).
void SETUP_SetContestSetting(int32_t v);
int32_t SETUP_GetContestSetting();
void SETUP_SetErrorsOption(int32_t v);
int32_t SETUP_GetErrorsOption();
void SETUP_SetRadarOption(int32_t v);
int32_t SETUP_GetRadarOption();
void SETUP_SetWindOption(int32_t v);
int32_t SETUP_GetWindOption();
void SETUP_SetFieldingAidsOption(int32_t v);
int32_t SETUP_GetFieldingAidsOption();
void SETUP_SetWeatherOption(int32_t v);
int32_t SETUP_GetWeatherOption();
void SETUP_SetTimeOfDayOption(int32_t v);
int32_t SETUP_GetTimeOfDayOption();
void SETUP_SetFieldViewOption(int32_t v);  // 4 and up are stored as 5
int32_t SETUP_GetFieldViewOption();
void SETUP_SetBatOption(int32_t v);
int32_t SETUP_GetBatOption();
void SETUP_SetContestModeFlags(int32_t v);
int32_t SETUP_GetContestModeFlags();
void SETUP_SetCommOption(int32_t v);  // of the current link kind
int32_t SETUP_GetCommOption();

// ---- The difficulty word ----
void SETUP_SetDifficultyWord(const uint32_t* word);
void SETUP_GetDifficultyWord(uint32_t* word);
void SETUP_SetFielding(int32_t v);
int32_t SETUP_GetFielding();
void SETUP_SetThrowing(int32_t v);
int32_t SETUP_GetThrowing();
void SETUP_SetPitching(int32_t v);
int32_t SETUP_GetPitching();
void SETUP_SetBaseRunning(int32_t v);
int32_t SETUP_GetBaseRunning();
void SETUP_SetControl(int32_t v);
int32_t SETUP_GetControl();
void SETUP_SetSkill(int32_t v);
int32_t SETUP_GetSkill();
void SETUP_SetCpuPlay(int32_t v);
int32_t SETUP_GetCpuPlay();
void SETUP_SetPitchMeter(int32_t v);
int32_t SETUP_GetPitchMeter();
void SETUP_SaveDifficulty();
void SETUP_RestoreDifficulty();
void SETUP_DeriveDifficultyLevel();

// ---- Controllers ----
int SETUP_AssignController(int32_t slot, int32_t side);
int32_t SETUP_GetSideController(int32_t slot);
int32_t SETUP_GetHostControllerSide(int32_t nonzero);

// ---- The exchange ----
void SETUP_RequestExchange();
int SETUP_IsExchangeRequested();
int SETUP_IsExchangePending();
void SETUP_SetReady();
void SETUP_ClearReady();
int SETUP_AreBothReady();
// A peer's part, checked before any of it is taken; 0 (record untouched) when malformed.
int SETUP_TakeHostMessage(const uint8_t* message, int32_t n);
int SETUP_TakeClientMessage(const uint8_t* message, int32_t n);
int SETUP_SendSetup();
int SETUP_ReceiveSetup();
int SETUP_PollExchange();
int32_t SETUP_ExchangeSetup();
// Runs on every pass of the exchange's waits (tests drive the peer there); null: nothing.
void SETUP_SetWaitHook(void (*hook)());
int32_t SETUP_PromptWithConnection(int32_t overlay, int32_t button, int32_t textSlot);
