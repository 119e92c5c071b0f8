#include "game/broadcast/director.h"

DirectorState DIRECTOR_State = {-1, 0, 0};

void DIRECTOR_StartScript(int n)
{
    DIRECTOR_State.script = n;
    DIRECTOR_State.running = 1;
}

int DIRECTOR_IsRunning() { return DIRECTOR_State.running; }
