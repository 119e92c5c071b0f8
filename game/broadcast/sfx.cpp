/*
 * Turns numbered game commands into sound library calls and remembers what they leave behind: bank
 * slots, one shared stream and a stadium clip loaded in the background. SFX_Init has to succeed
 * first; until then bank loads and stream opens return 0 and clip loads return -1. Menu music and
 * speech take turns on the same stream. SFX_Update has to be called repeatedly, since it runs the
 * SYNCTASK work and starts the menu music again after it has ended. Volumes are computed from the
 * settings at the moment of use.
 */
#include "game/broadcast/sfx.h"

#include "game/broadcast/gameaudio.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/shell/datadirs.h"
#include "sound/ambience.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "sound/voice.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/nasync.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"

namespace {

constexpr int32_t STREAM_REQUESTS = 32;
constexpr int32_t STREAM_BLOCKS = 32;
constexpr int32_t STREAM_EXTRA = 102400;
constexpr int32_t PREBUFFER_MS = 100;
constexpr int32_t FADE_MS = 2000;
// Shortest wait, in TIMER ticks, before a fading stream may be closed, even if its level already
// reads 0.
constexpr uint32_t FADE_TICKS = 120;
// The mixer runs the fade; when it has stopped the level never falls.
constexpr uint32_t CLOSE_LIMIT_TICKS = 300;
constexpr int32_t RESTART_TICKS = 120;
constexpr int32_t ANIMATION_SAMPLES = 50;
constexpr int32_t FAST_MIXER = 51;
constexpr int32_t CONTEST_MODE = 5;
constexpr uint8_t CONTEST_EVENT = 0x2;
constexpr int32_t PLAIN_CROWD_STADIUM = 37;
constexpr uint32_t SPEECH_SECOND_ARCHIVE = 0x80000000u;

// Selects which of the three bank records in Layer a file is loaded into; the four trigger files
// share one record.
enum class Word { Main, Trigger, Animation };

struct BankFile {
    const char* name;  // null: chosen at load time (bank 0) or none (bank 6)
    Word word;
    int32_t triggers;
};

// Indexed by the number given to SFX_LoadBank. For trigger banks the last value is the limit
// playTrigger checks against: dunetrg.gen with 4 accepts triggers 0 to 3.
constexpr BankFile bankFiles[8] = {
    {nullptr, Word::Main, 0},
    {"ZSNDFRNT.GEN", Word::Main, 0},
    {"consttrg.gen", Word::Trigger, 20},
    {"castltrg.gen", Word::Trigger, 17},
    {"livrmtrg.gen", Word::Trigger, 16},
    {"dunetrg.gen", Word::Trigger, 4},
    {nullptr, Word::Main, 0},
    {"ANIM_SFX.GEN", Word::Animation, 0},
};

// Slot -1 means empty, because 0 is a slot the library can hand out. The block is the heap memory
// behind the slot and is released in freeBank.
struct Bank {
    int32_t slot = -1;
    void* block = nullptr;
};

// The open flag, not the slot, tells whether a stream exists: the slot starts at 0 and holds a
// negative error after a failed open.
struct Stream {
    SOUNDPLAY play{};
    int32_t slot = 0;
    void* buffer = nullptr;
    uint8_t open = 0;
};

// Kept in one record so that SFX_ResetForTest can restore the start values with a single
// assignment. A restartTick of 0 means that no music restart is being timed.
struct Layer {
    uint8_t initialised = 0;
    int32_t effects = 0;
    Bank main, trigger, animation;
    int32_t triggerCount = 0;
    int32_t asyncId = -1;
    int32_t cancelledId = -1;  // the last load cancelled into asyncBlock, which may still be reading
    int32_t asyncSlot = -1;
    void* asyncBlock = nullptr;
    Stream stream;
    uint8_t menuMusic = 0;
    int32_t restartTick = 0;
    int32_t previewHandle = -1;
    SOUNDPLAY effect{};
    int32_t lastCommand = 0;
};

Layer sfx;
alignas(16) uint8_t workArea[204800];
// Lives outside Layer, so a query set by a test survives SFX_ResetForTest and is used by the next
// SFX_Init.
int32_t (*capsQuery)() = SOUND_getcaps;

// A 16.16 product to the nearest integer.
int32_t R(int32_t x) { return (x >> 16) + ((x >> 15) & 1); }

bool contestEvent() { return (MATCH_state.contest & CONTEST_EVENT) != 0; }

Bank& bankWord(Word w) {
    switch (w) {
    case Word::Trigger: return sfx.trigger;
    case Word::Animation: return sfx.animation;
    default: return sfx.main;
    }
}

// The library gives up the slot before the memory behind it is freed. An empty record is skipped,
// so freeing twice does nothing the second time.
void freeBank(Bank& b) {
    if (b.slot < 0) return;
    SOUND_freebank(b.slot);
    MEM_free(b.block);
    b.slot = -1;
    b.block = nullptr;
}

// 1 when the capability bits name a rate and a channel count the game can use.
bool usableOutput(uint32_t bits) { return ((bits >> 8) & 0x2F) != 0 && (bits & 0xF) != 0; }

// Has to run before SOUND_init. The present configuration is read, four fields are changed and the
// rest is written back as it was. A mixer score of 51 selects quality 100, a score of 50 selects
// 0.
void configure() {
    SOUND_installservice();
    SOUNDCONFIG config;
    SOUND_getconfig(&config);
    const int32_t score = SOUND_measuremixer();
    config.set.useeax = 0;
    config.set.usehw3d = 0;
    config.set.speakermode = 0;
    config.set.quality = score >= FAST_MIXER ? 100 : 0;
    SOUND_setconfig(&config);
}

void closeStreamNow() {
    SOUND_closestream(sfx.stream.slot);
    MEM_free(sfx.stream.buffer);
    sfx.stream.buffer = nullptr;
    sfx.stream.open = 0;
}

int32_t queueStream(const char* path, int32_t offset) {
    return SOUND_queuefile(sfx.stream.slot, PREBUFFER_MS, path, offset);
}

}  // namespace

// At a full volume of 0x10000 this gives 70 * 5 / 8 = 43, at half volume 35 * 5 / 8 = 21. R
// rounds, the later division truncates.
int32_t SFX_MusicLevel() { return R(SETTINGS_block.musicVolume * 70) * 5 / 8; }
int32_t SFX_SpeechLevel() { return R(SETTINGS_block.announcerVolume * 64) * 3 / 4; }
// Full volume gives 56, which becomes 28, or 18 when hardware effects are on.
int32_t SFX_CrowdLevel() {
    const int32_t scaled = R(SETTINGS_block.crowdVolume * 56);
    return SETTINGS_block.hardwareEffects ? scaled / 3 : scaled / 2;
}
int32_t SFX_EffectVolume(int32_t v) { return R(SETTINGS_block.effectsVolume * v); }

void SFX_Init() {
    // Registered ahead of the early returns, so the settings can ask about hardware effects even
    // if the sound start fails.
    SETTINGS_SetHardwareEffectsQuery(SFX_HasHardwareEffects);
    if (sfx.initialised) return;
    const int32_t caps = capsQuery();
    // Without a device the layer stays uninitialised and the game goes on silently; a later call
    // tries again.
    if (caps <= 0) return;
    const auto bits = static_cast<uint32_t>(caps);
    if (bits & SOUND_CAPHWFX) sfx.effects = 1;
    if (!usableOutput(bits)) {
        // Without a rate or a channel count nothing could be heard: a failed start.
        SYS_ABORT("SFX_Init - the sound device offers no usable rate or channel count (capabilities 0x%X)\n",
                  bits);
        return;
    }
    configure();
    SOUND_init(workArea, sizeof workArea);
    initasync(20, 8192, 0);
    SOUND_initplay(&sfx.effect);
    sfx.effect.send = 0;
    sfx.initialised = 1;
}

int32_t SFX_HasHardwareEffects() { return sfx.effects; }

// Does nothing without hardware effects. Otherwise four stadiums take effect 17 and the others 13,
// and the caller is blocked for the 120 passed to TIMER_wait.
void SFX_SetStadiumReverb(int32_t stadium) {
    if (!sfx.effects) return;
    const bool large = stadium == 12 || stadium == 13 || stadium == 21 || stadium == 27;
    SOUND_seteffect(0, 127, large ? 17 : 13, -1, -1);
    TIMER_wait(120);
}

// Returns 0 when nothing could be loaded, a negative library error when registration fails, and
// otherwise the result of the last library or heap call. The record's former slot and block are
// overwritten, so call SFX_FreeBanks before loading another bank of the same kind.
int32_t SFX_LoadBank(int32_t n) {
    if (!sfx.initialised) return 0;
    // Has to come before the table lookup: entry 6 has no file name, and a null name would reach
    // APP_SfxPath.
    if (n == SFX_BANK_NONE) return SFX_BANK_NONE;
    if (n < 0 || n >= 8) return 0;
    const BankFile& file = bankFiles[n];
    const char* name = file.name;
    // The contest bank needs both the contest game mode and the event bit; either one alone gives
    // the standard bank.
    if (n == SFX_BANK_MATCH)
        name = SETTINGS_block.gameMode == CONTEST_MODE && contestEvent() ? "hsndBANK.GEN" : "ZSNDBANK.GEN";
    void* block = FILE_loadfile(APP_SfxPath(name), 0);
    if (!block) return 0;
    if (file.word == Word::Trigger) sfx.triggerCount = file.triggers;
    Bank& bank = bankWord(file.word);
    const int32_t result = SOUND_registerbank(&bank.slot, block, static_cast<uint32_t>(MEM_size(block)));
    if (result < 0) {
        bank.slot = -1;
        MEM_free(block);
        return result;
    }
    // A bank with patches keeps using the loaded file, so the block stays allocated until
    // freeBank.
    if (result != SOUND_EMPTYBANK) {
        bank.block = block;
        return result;
    }
    // A bank without patches keeps only its header, at the top of the heap.
    void* header = MEM_alloc("bhdr", SOUND_bankheadersize(bank.slot), MEM_TOP);
    // After the move the slot refers to the small header block, which makes it possible to free
    // the whole file below.
    SOUND_movebankheader(header, bank.slot);
    bank.block = header;
    return MEM_free(block);
}

int32_t SFX_FreeBanks() {
    if (!sfx.initialised) return 0;
    freeBank(sfx.main);
    freeBank(sfx.trigger);
    freeBank(sfx.animation);
    return 1;
}

// The block is not recorded in the layer, so it belongs to the caller. The event bit selects the
// contest crowd, except in stadium 37.
void* SFX_LoadCrowdBank() {
    const char* name =
        contestEvent() && MATCH_state.stadium != PLAIN_CROWD_STADIUM ? "HSNDCRWD.GEN" : "ZSNDCRWD.GEN";
    return FILE_loadfile(APP_SfxPath(name), MEM_TOP);
}

// Reuses one play request: bank, sample and volume are rewritten, while the other fields keep what
// SFX_Init put there. The slot is narrowed to 8 signed bits and the volume to 8 unsigned bits.
int32_t SFX_PlaySample(int32_t slot, int32_t sample, int32_t volume) {
    sfx.effect.bank = static_cast<int8_t>(slot);
    sfx.effect.sample = sample;
    sfx.effect.volume = static_cast<uint8_t>(volume);
    return SOUND_play(&sfx.effect);
}

// Here v is scaled by the effects setting; SFX_PlayEffectRaw takes it as the final volume.
int32_t SFX_PlayEffect(int32_t n, int32_t v) { return SFX_PlaySample(sfx.main.slot, n, SFX_EffectVolume(v)); }
int32_t SFX_PlayEffectRaw(int32_t n, int32_t v) { return SFX_PlaySample(sfx.main.slot, n, v); }
int32_t SFX_StopSound(int32_t handle) { return SOUND_stop(handle); }

// Returns the stream slot, 0 before SFX_Init, or a negative library error. The stream starts at
// the speech level, so music has to set its own level afterwards.
int32_t SFX_OpenStream() {
    if (!sfx.initialised) return 0;
    SFX_CloseStream();
    if (sfx.stream.open) {
        // Still open (the close acts only while speech is on): start it afresh in place.
        SOUND_stopstream(sfx.stream.slot);
        SOUND_setstreamvolume(sfx.stream.slot, SFX_SpeechLevel());
        return sfx.stream.slot;
    }
    const int32_t size = SOUND_streambuffersize(STREAM_REQUESTS, STREAM_BLOCKS) + STREAM_EXTRA;
    void* buffer = MEM_alloc("StreamBuffer", size, 0);
    SOUND_initplay(&sfx.stream.play);
    sfx.stream.play.volume = static_cast<uint8_t>(SFX_SpeechLevel());
    const int32_t slot = SOUND_openstream(&sfx.stream.play, STREAM_REQUESTS, STREAM_BLOCKS, buffer, size);
    sfx.stream.slot = slot;
    // The library did not take the buffer, so it is freed here and the stream stays marked as
    // closed.
    if (slot < 0) {
        MEM_free(buffer);
        return slot;
    }
    sfx.stream.buffer = buffer;
    sfx.stream.open = 1;
    return slot;
}

// Blocks the caller while the stream fades out, for 300 ticks at most. SYNCTASK_run is called
// while waiting so that other tasks go on.
void SFX_CloseStream() {
    if (!SpeechEnabled || !sfx.stream.open) return;
    const uint32_t start = TIMER_ticks();
    SOUND_fadestream(sfx.stream.slot, FADE_MS, 0);
    for (;;) {
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ticks.
        const uint32_t passed = TIMER_ticks() - start;
        if (passed >= CLOSE_LIMIT_TICKS) break;
        // Both conditions are needed: a level that reads 0 early does not cut the fade short
        // before 120 ticks.
        if (SOUND_getstreamlevel(sfx.stream.slot) < 1 && passed >= FADE_TICKS) break;
        SYNCTASK_run(0);
    }
    closeStreamNow();
}

// Sets the music level because SFX_OpenStream leaves the stream at the speech level. A missing
// music file gives handle 0, but the counter in the settings still advances.
int32_t SFX_PlayMenuMusic() {
    if (!sfx.initialised) return 0;
    SOUND_setstreamvolume(sfx.stream.slot, SFX_MusicLevel());
    int32_t handle = 0;
    if (FILE_testexists(APP_MusicPath("ZXMENU2.ASF"))) handle = queueStream(APP_MusicPath("ZXMENU2.ASF"), 0);
    ++SETTINGS_block.menuMusic;
    return handle;
}

// The top bit of the item selects the archive and the other 31 bits are the position in it:
// 0x80001200 means position 0x1200 in ZZZZPBYP.BIG.
int32_t SFX_PlaySpeech(int32_t item) {
    // Tested before the bits are split, since -1 would otherwise read as a position in the second
    // archive.
    if (item == -1) return -1;
    if (!sfx.initialised || !SpeechEnabled) return 0;
    const auto bits = static_cast<uint32_t>(item);
    const char* archive = (bits & SPEECH_SECOND_ARCHIVE) ? "ZZZZPBYP.BIG" : "ZYZZPBYP.BIG";
    return queueStream(APP_SpeechPath(archive), static_cast<int32_t>(bits & ~SPEECH_SECOND_ARCHIVE));
}

int32_t SFX_IsStreamOpen() { return sfx.stream.open; }

int32_t SFX_IsStreamIdle() {
    int32_t info[3];
    SOUND_getstreaminfo(sfx.stream.slot, info);
    return info[0] == 0 ? 1 : 0;
}

// A speech level of 0 answers -1 whatever the stream is doing, so a caller testing for nonzero
// does not wait for sound nobody hears.
int32_t SFX_IsMusicDone() { return SFX_SpeechLevel() == 0 ? -1 : SFX_IsStreamIdle(); }

// The first update that finds the stream idle notes the tick, and a later one restarts the music.
// Noted at tick 1000, the restart comes with the first update from tick 1121 on.
void SFX_Update() {
    SYNCTASK_run(0);
    if (!sfx.menuMusic || !sfx.stream.open) return;
    if (sfx.restartTick <= 0) {
        if (SFX_IsStreamIdle()) sfx.restartTick = static_cast<int32_t>(TIMER_ticks());
        return;
    }
    if (static_cast<int32_t>(TIMER_ticks() - static_cast<uint32_t>(sfx.restartTick)) > RESTART_TICKS) {
        sfx.restartTick = 0;
        SFX_PlayMenuMusic();
    }
}

namespace {

// A cancelled read that a device thread has already begun still writes into its block until
// it stops: wait for that before the block goes back to the heap.
void waitUntilStopped(int32_t id) {
    for (;;) {
        const ASYNC_Request* r = asyncrequest(id);
        // A request that is gone, or whose opid is 0, has no read under way.
        if (r == nullptr || r->opid.load() == 0) return;
        THREAD_sleep(0);
    }
}

// The stadium clip loaded or loading: a new one replaces it, else each clip would keep its
// block and bank slot for the rest of the match.
void releaseClip() {
    SFX_CancelBankLoad();
    // A block is present during a segment load or after a finished load. While a whole file is
    // still loading the memory is not held here, so there is nothing to wait for.
    if (sfx.asyncBlock) waitUntilStopped(sfx.cancelledId);
    sfx.cancelledId = -1;
    if (sfx.asyncSlot >= 0) SOUND_freebank(sfx.asyncSlot);
    sfx.asyncSlot = -1;
    if (sfx.asyncBlock) MEM_free(sfx.asyncBlock);
    sfx.asyncBlock = nullptr;
}

}  // namespace

// A clip already held is released first. With a segment the target block is allocated here;
// without one the loader provides the memory, and SFX_FinishBankLoad fetches it. Returns the
// request id, or -1 before SFX_Init.
int32_t SFX_StartBankLoad(const char* name, const uint32_t* segment) {
    if (!sfx.initialised) return -1;
    releaseClip();
    if (!segment) {
        sfx.asyncId = asyncloadfilepoll(name, 0);
        return sfx.asyncId;
    }
    const auto size = static_cast<int32_t>(segment[1]);
    sfx.asyncBlock = MEM_alloc("AsyncBank", size, 0);
    asyncsetfile(name);
    sfx.asyncId = asyncloadsegmentpoll(static_cast<int32_t>(segment[0]), sfx.asyncBlock, size);
    return sfx.asyncId;
}

// Meant for polling: a status below 1 is passed on unchanged, and a finished load is registered
// and returns slot + 1, so slot 0 gives 1. If registration fails the block stays in asyncBlock
// until the next releaseClip.
int32_t SFX_FinishBankLoad() {
    const int32_t status = asyncstatus(sfx.asyncId);
    if (status < 1) return status;
    if (!sfx.asyncBlock) sfx.asyncBlock = asyncgetdata(sfx.asyncId);
    sfx.asyncId = -1;
    if (SOUND_registerbank(&sfx.asyncSlot, sfx.asyncBlock, static_cast<uint32_t>(MEM_size(sfx.asyncBlock))) <
        0) {
        sfx.asyncSlot = -1;
        return -1;
    }
    // Slot 0 is a real bank: 0 stays "still loading".
    return sfx.asyncSlot + 1;
}

void SFX_CancelBankLoad() {
    asynccancel(sfx.asyncId);
    // Kept so that releaseClip can wait for this read. A second cancel finds asyncId at -1 and
    // leaves the remembered id alone.
    if (sfx.asyncId != -1) sfx.cancelledId = sfx.asyncId;
    sfx.asyncId = -1;
}

// Releases the stadium clip and the GAMEAUDIO stream, but leaves the music and speech stream open;
// SFX_CloseStream deals with that one.
void SFX_ResetStreams() {
    GAMEAUDIO_CancelStream();
    releaseClip();
    GAMEAUDIO_state.soundHandle = -1;
}

namespace {

void forget() {
    // An open stream stays known, so that it can still be closed or reused.
    if (!sfx.stream.open) sfx.stream.slot = 0;
    sfx.main = Bank{};
    sfx.menuMusic = 0;
    sfx.restartTick = 0;
}

// Works only while menu music is flagged on. The previous preview is faded out first so that
// repeated volume changes do not pile up, and the sample plays at the speech level without the
// effects setting.
void previewAnnouncer() {
    if (!sfx.menuMusic) return;
    SOUND_fadevolume(sfx.previewHandle, 5, -1);
    sfx.previewHandle = SFX_PlayEffectRaw(20, SFX_SpeechLevel());
}

// Ignores the request when no trigger bank is loaded or the number is outside the loaded bank's
// count.
void playTrigger(int32_t n) {
    if (sfx.trigger.slot == -1 || n < 0 || n >= sfx.triggerCount) return;
    SFX_PlaySample(sfx.trigger.slot, n, R(SETTINGS_block.effectsVolume * 127));
}

void playAnimation(int32_t n, int32_t volume) {
    if (sfx.animation.slot == -1 || n < 0 || n >= ANIMATION_SAMPLES) return;
    SFX_PlaySample(sfx.animation.slot, n, volume);
}

// The commands that only play one effect of the main bank at the standard volume.
struct EffectCommand {
    int32_t command;
    int32_t effect;
};
// Searched before the switch in SFX_Command, so a number listed here would hide a case with the
// same number.
constexpr EffectCommand effectCommands[] = {
    {100, 64}, {101, 64}, {102, 64}, {1005, 0}, {1006, 1}, {1007, 4}, {1008, 6}, {1009, 6}, {1014, 4},
};

}  // namespace

namespace {
void (*commandObserver)(void*, int32_t) = nullptr;
void* commandObserverArgument = nullptr;
}  // namespace

void SFX_SetCommandObserverForTest(void (*observer)(void*, int32_t), void* argument) {
    commandObserver = observer;
    commandObserverArgument = argument;
}

int32_t SFX_Command(int32_t command, int32_t a, int32_t b, int32_t) {
    // Recorded before anything is dispatched, so numbers that play nothing are remembered too.
    sfx.lastCommand = command;
    if (commandObserver != nullptr) commandObserver(commandObserverArgument, command);
    for (const EffectCommand& e : effectCommands)
        if (e.command == command) return SFX_PlayEffect(e.effect, 64);
    switch (command) {
    case SFX_RESET: forget(); return 0;
    case SFX_STOP_STREAMS:
        SFX_ResetStreams();
        SFX_CloseStream();
        // Cleared because SFX_CloseStream does nothing while speech is off; with the flag still
        // set, SFX_Update would restart music on the open stream.
        sfx.menuMusic = 0;
        return 0;
    case SFX_LOAD_BANK: return SFX_LoadBank(a);
    case SFX_FREE_BANKS: return SFX_FreeBanks();
    case SFX_OPEN_STREAM: return SFX_OpenStream();
    case SFX_PLAY_SPEECH: return SFX_PlaySpeech(a);
    case SFX_CLOSE_STREAM: SFX_CloseStream(); return 0;
    case 103: SFX_PlayEffect(65, 64); return SOUND_setambiencelevel(SFX_CrowdLevel());
    // Two effects sound together, and the handle of the second is returned.
    case 1001: SFX_PlayEffect(3, 64); return SFX_PlayEffect(5, 64);
    case SFX_MENU_MUSIC:
        SFX_OpenStream();
        SFX_PlayMenuMusic();
        // From here on SFX_Update watches the stream and repeats the music.
        sfx.menuMusic = 1;
        return 0;
    case SFX_CLOSE_MUSIC: SFX_CloseStream(); return 0;
    case SFX_APPLY_MUSIC:
        if (sfx.stream.open) SOUND_setstreamvolume(sfx.stream.slot, SFX_MusicLevel());
        return 0;
    case SFX_APPLY_ANNOUNCER: previewAnnouncer(); return 0;
    case SFX_APPLY_CROWD: return SOUND_setambiencelevel(SFX_CrowdLevel());
    case SFX_TRIGGER: playTrigger(a); return 0;
    case SFX_ANIMATION: playAnimation(a, b); return 0;
    default: return 0;  // 109, 113, 121, 122, 137, 1000, 1004, 1021 and the rest are silent
    }
}

int32_t SFX_LastCommand() { return sfx.lastCommand; }

SFX_Words SFX_State() {
    return {sfx.initialised,    sfx.effects,     sfx.main.slot,    sfx.trigger.slot, sfx.triggerCount,
            sfx.animation.slot, sfx.asyncId,     sfx.asyncSlot,    sfx.stream.slot,  sfx.stream.open,
            sfx.menuMusic,      sfx.restartTick, sfx.previewHandle};
}

void SFX_SetCapsQueryForTest(int32_t (*query)()) { capsQuery = query ? query : SOUND_getcaps; }

// Closes the stream at once, without the fade. Clip and banks are released while the loader and
// the library still run, because both are needed for that, and the record is cleared last since
// the steps before read it.
void SFX_ResetForTest() {
    if (sfx.stream.open) closeStreamNow();
    if (sfx.initialised) {
        SFX_ResetStreams();
        SFX_FreeBanks();
        ASYNC_shutdown();
        SOUND_shutdown();
    }
    sfx = Layer{};
    GAMEAUDIO_state = GAMEAUDIO_State{};
}
