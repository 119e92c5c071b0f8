#pragma once
// The fireworks of the sky effect: five shells burst in turn over the outfield, their
// particles drawn as short trails, and each burst flashes the palette.
#include <cstdint>

struct ViewRecord;

constexpr int32_t FIREWORK_SHELLS = 5;
constexpr int32_t FIREWORK_HISTORY = 5;
constexpr int32_t FIREWORK_MAXPARTICLES = 100;
// The sound command a burst issues; the sound layer gives it nothing to play.
constexpr int32_t FIREWORK_BURSTCOMMAND = 137;

struct FireworkParticle {
    float history[FIREWORK_HISTORY][3];
    float velocity[3];
    int32_t life;
};

struct FireworkShell {
    int32_t count;  // odd, 33..97
    int32_t slot;   // current history slot
    FireworkParticle particles[FIREWORK_MAXPARTICLES];
    float gravity, drag, flicker;
    int32_t size;
    int32_t trail;  // 2..5 history steps drawn
};

struct FireworkState {
    bool started;  // the first call after a scene load has saved the palette
    FireworkShell shells[FIREWORK_SHELLS];
    int32_t colourKind[FIREWORK_SHELLS];  // 0 red, 1 green, 2 blue, 3 red and green, 4 all
    int32_t countdown[FIREWORK_SHELLS];
    float flash[3];
    uint32_t savedPalette[256];
    uint32_t colours[FIREWORK_HISTORY][4];  // trail step x red, green, blue, yellow
};
extern FireworkState SCENE_Fireworks;

// Forgets the saved palette: the next call saves it again (each scene load).
void SCENE_ResetFireworks();
void SCENE_DrawFireworks(const ViewRecord* view);
void SCENE_LaunchShell(FireworkShell* shell);
void SCENE_LaunchFinaleShell(FireworkShell* shell);
// 1 once every particle of the shell is dead.
int32_t SCENE_StepShell(FireworkShell* shell, int32_t ticks);
void SCENE_DrawShell(const ViewRecord* view, const FireworkShell* shell, int32_t colourKind);
