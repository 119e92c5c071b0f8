// The SDL audio device: SDL's thread asks for blocks of the primary format and
// takes them from the playing buffers. Without a sound card SDL's dummy driver
// asks for them at the same pace.
#include "platform/dsound/dsound.h"

#include <SDL.h>

namespace {

enum { BLOCKFRAMES = 256 };  // about 12 ms at 22,050 Hz, under the mixer's 20 ms lead

SDL_AudioDeviceID opened;
uint32_t openrate, openchannels;

void SDLCALL feed(void*, Uint8* stream, int len) {
    const uint32_t frames = static_cast<uint32_t>(len) / (2u * openchannels);
    DSOUND_pull(reinterpret_cast<int16_t*>(stream), frames);
}

void closeaudio() {
    if (opened) SDL_CloseAudioDevice(opened);
    opened = 0;
}

int32_t sdlopen(DSOUND_Caps* caps) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSOUND_NODRIVER;
    if (SDL_GetNumAudioDrivers() <= 0 || !SDL_GetCurrentAudioDriver()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return DSOUND_NODRIVER;
    }
    caps->hw3dbuffers = 0;
    caps->emulated = 0;
    return DSOUND_OK;
}

int32_t sdlstart(uint32_t rate, uint32_t channels) {
    closeaudio();
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(channels);
    want.samples = BLOCKFRAMES;
    want.callback = feed;
    openrate = rate;
    openchannels = channels;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the card takes.
    opened = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!opened) return DSOUND_FAILED;
    SDL_PauseAudioDevice(opened, 0);
    return DSOUND_OK;
}

void sdlrevive() {
    if (!opened || SDL_GetAudioDeviceStatus(opened) == SDL_AUDIO_PLAYING) return;
    sdlstart(openrate, openchannels);
}

void sdlclose() {
    closeaudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SDL_AudioDeviceID recorder;

void SDLCALL recorded(void*, Uint8* stream, int len) { DSOUND_push(stream, static_cast<uint32_t>(len)); }

int32_t sdlrecord(uint32_t rate, uint16_t bits) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSOUND_NODRIVER;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = 1;
    want.samples = BLOCKFRAMES;
    want.callback = recorded;
    SDL_AudioSpec have{};
    recorder = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (!recorder) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return DSOUND_FAILED;
    }
    SDL_PauseAudioDevice(recorder, 0);
    return DSOUND_OK;
}

void sdlendrecord() {
    if (!recorder) return;
    SDL_CloseAudioDevice(recorder);
    recorder = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const DSOUND_Device sdl = {"sdl", sdlopen, sdlstart, sdlrevive, sdlclose, sdlrecord, sdlendrecord};

}  // namespace

const DSOUND_Device* DSOUND_sdldevice() { return &sdl; }
