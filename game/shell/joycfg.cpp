#include "game/shell/joycfg.h"

// The keyboard and the mouse are always there; joystick slots need a device found at start-up,
// and none has been (network games also refuse slots from 3 on, all of them joysticks).
int JOYCFG_IsSlotAvailable(int32_t slot) { return slot == 0 || slot == 1; }
