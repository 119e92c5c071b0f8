#pragma once
// The director's state as the other presentation modules see it. The script engine that
// drives it joins this module; until then a started script only marks the director busy.
#include <cstdint>

struct DirectorState {
    int32_t script;     // label last started, -1 none
    uint8_t running;
    uint8_t cameraSet;  // the script has just set a named camera itself
};
extern DirectorState DIRECTOR_State;

void DIRECTOR_StartScript(int n);
int DIRECTOR_IsRunning();
