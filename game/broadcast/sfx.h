#pragma once
// The game's sound commands: the one door of the game into the sound library. It
// starts the library, owns the game's banks, the stream of the menu music and the
// play-by-play speech, and plays effects for numbered commands.
#include <cstdint>

// Command numbers the game issues through SFX_Command.
enum : int32_t {
    SFX_RESET = 1,  // forget the main bank and the stream words
    SFX_STOP_STREAMS = 2,
    SFX_LOAD_BANK = 3,
    SFX_FREE_BANKS = 4,
    SFX_OPEN_STREAM = 5,
    SFX_PLAY_SPEECH = 6,
    SFX_CLOSE_STREAM = 7,
    SFX_MENU_MUSIC = 1015,
    SFX_CLOSE_MUSIC = 1016,
    SFX_APPLY_MUSIC = 1019,
    SFX_APPLY_ANNOUNCER = 1020,  // previews the announcer volume
    SFX_APPLY_CROWD = 1022,
    SFX_TRIGGER = 1023,    // a sample of the stadium trigger bank
    SFX_ANIMATION = 1025,  // a sample of the animation bank
};

// Banks of SFX_LoadBank.
enum : int32_t {
    SFX_BANK_MATCH = 0,
    SFX_BANK_FRONTEND = 1,
    SFX_BANK_FIRSTTRIGGER = 2,
    SFX_BANK_LASTTRIGGER = 5,
    SFX_BANK_NONE = 6,
    SFX_BANK_ANIMATION = 7,
};

// The four levels (0..127) from the settings' 16.16 volumes.
int32_t SFX_MusicLevel();
int32_t SFX_SpeechLevel();
int32_t SFX_CrowdLevel();
int32_t SFX_EffectVolume(int32_t v);

void SFX_Init();
int32_t SFX_HasHardwareEffects();
void SFX_SetStadiumReverb(int32_t stadium);
int32_t SFX_LoadBank(int32_t n);
int32_t SFX_FreeBanks();
void* SFX_LoadCrowdBank();

int32_t SFX_PlaySample(int32_t slot, int32_t sample, int32_t volume);
int32_t SFX_PlayEffect(int32_t n, int32_t v);
int32_t SFX_PlayEffectRaw(int32_t n, int32_t v);
int32_t SFX_StopSound(int32_t handle);

int32_t SFX_OpenStream();
void SFX_CloseStream();
int32_t SFX_PlayMenuMusic();
int32_t SFX_PlaySpeech(int32_t item);
int32_t SFX_IsStreamOpen();
int32_t SFX_IsStreamIdle();
int32_t SFX_IsMusicDone();
void SFX_Update();

// `segment`: null for the whole file, else {position, size}.
int32_t SFX_StartBankLoad(const char* name, const uint32_t* segment);
int32_t SFX_FinishBankLoad();
void SFX_CancelBankLoad();
void SFX_ResetStreams();

int32_t SFX_Command(int32_t command, int32_t a = -1, int32_t b = -1, int32_t c = -1);
// The last command given to SFX_Command (replays record it with their frames).
int32_t SFX_LastCommand();

// What the layer holds, for its callers' checks and tests.
struct SFX_Words {
    uint8_t initialised;
    int32_t effects;
    int32_t mainSlot;     // -1 none
    int32_t triggerSlot;  // -1 none
    int32_t triggerCount;
    int32_t animationSlot;  // -1 none
    int32_t asyncId;        // -1 none
    int32_t asyncSlot;      // -1 none
    int32_t streamSlot;
    uint8_t streamOpen;
    uint8_t menuMusic;
    int32_t restartTick;
    int32_t previewHandle;
};
SFX_Words SFX_State();

// Tests only: the capability query SFX_Init asks (null: the library's), and a
// return to the uninitialised layer with the library shut down.
void SFX_SetCapsQueryForTest(int32_t (*query)());
void SFX_ResetForTest();
// Tests only: told every command SFX_Command is given (null: nobody).
void SFX_SetCommandObserverForTest(void (*observer)(void*, int32_t command), void* argument);
