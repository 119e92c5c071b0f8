#pragma once
// The voice recorder behind the taunt screen: records the default capture device into
// WAVE files, streams WAVE files back, names and lists the recordings, keeps the taunt
// list and builds the taunt archive (four one-element PC banks in "user.big", located
// by "user.off"). One static state; everything runs on the caller's thread, which waits
// on its events and calls the streaming and saving operations when they are signalled.
#include <cstddef>
#include <cstdint>

#include "platform/thread/sysobject.h"

// Platform result codes.
constexpr int32_t VOICE_OK = 0;
constexpr int32_t VOICE_EFAIL = int32_t(0x80004005u);
constexpr int32_t VOICE_ENOTIMPL = int32_t(0x80004001u);
constexpr int32_t VOICE_EINVALIDARG = int32_t(0x80070057u);
constexpr int32_t VOICE_EOUTOFMEMORY = int32_t(0x8007000Eu);
constexpr int32_t VOICE_EUNEXPECTED = int32_t(0x8000FFFFu);
constexpr int32_t VOICE_EALLOCATED = int32_t(0x8878000Au);
constexpr int32_t VOICE_ENODRIVER = int32_t(0x88780078u);
constexpr int32_t VOICE_EBUFFERLOST = int32_t(0x88780096u);

enum {
    VOICE_MINSEGMENTS = 2,
    VOICE_MAXSEGMENTS = 20,
    VOICE_TABLENAMES = 20,
    VOICE_TAUNTS = 4,
    VOICE_BANKS = 4
};

// A position notification the caller waits on: filled by the buffer set-ups.
struct VOICE_NOTIFY {
    uint32_t offset;
    SYS_Handle event;
};

// "user.off": where each bank lies in "user.big".
struct VOICE_OFFSETRECORD {
    uint32_t offset;  // little-endian in the file
    uint32_t size;
};
static_assert(sizeof(VOICE_OFFSETRECORD) == 8);
constexpr size_t VOICE_OFFSETFILEBYTES = VOICE_BANKS * sizeof(VOICE_OFFSETRECORD);
static_assert(VOICE_OFFSETFILEBYTES == 32);

// `entries` must hold `segments` records and `events` two (segment, stop).
int32_t VOICE_Init(void* window, int32_t ignored, VOICE_NOTIFY* entries, const SYS_Handle* events,
                   int32_t segments);
int32_t VOICE_Shutdown();

int32_t VOICE_OpenWave(const char* folder, const char* name);
int32_t VOICE_LoadWave(const char* folder, const char* name, uint32_t* lengthMs);
int32_t VOICE_GetPlaybackStatus(uint32_t* status);
int32_t VOICE_GetPlaybackProgress(float* progress);
int32_t VOICE_StartPlayback(int loop);
int32_t VOICE_StreamPlayback(int loop);
int32_t VOICE_StopPlayback();
int32_t VOICE_PausePlayback(int pause);

int VOICE_CreateRecording(const char* folder, const char* name);  // 1 or 0
int32_t VOICE_StartRecording();
int32_t VOICE_StopRecording();
int32_t VOICE_SaveCaptured();

// The output (of `size` bytes) receives the new name, or "" on failure.
void VOICE_MakeNewSoundName(const char* folder, char* out, size_t size);
char** VOICE_ListWaves(const char* folder, int32_t* count);
char** VOICE_ReadTauntList(const char* folder, const char* file, int32_t* count);
void VOICE_WriteTauntList(const char* folder, const char* file, char** names, int32_t count);

// Converts up to four recordings into "user1.bnk".. in the source folder and packs the
// banks built by this call into the archive folder's "user.big" and "user.off".
int32_t VOICE_BuildTauntBank(const char* sourceFolder, const char* archiveFolder, char** names,
                             int32_t count);
// Packs the first `banks` of the four bank names; the other records are zero.
int32_t VOICE_PackTauntArchive(const char* sourceFolder, const char* const* bankNames, int32_t banks,
                               const char* archivePath);

const char* VOICE_ErrorText(int32_t code);
void VOICE_DebugPrint(const char* format, ...);
