#include "game/ingame/aim.h"

// No hot spot is placed and the pointer is never captured yet.
void AIM_Init() {}
void AIM_ClearHotspots() {}
void AIM_ReleaseMouse() {}
// No hot spot can fire yet, so a tick changes none of the outputs.
void AIM_ReadInput() {}
// The base panel's click targets come with the fielding hot spots.
void AIM_DrawBasePanel() {}
