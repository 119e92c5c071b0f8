#include "game/screens/screenhooks.h"

#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/league/league.h"
#include "game/screens/pcard.h"
#include "game/screens/picktm.h"

void SCREENS_Install() {
    SCREEN_SetRoutine(SCREEN_PICKTEAM, PICKTEAM_Screen);
    // Every screen load binds the card's panels, and every unload makes the card forget them.
    SCREEN_SetLayoutHook(PCARD_BindElements);
    LEAGUE_Hooks hooks = LEAGUE_GetHooks();
    hooks.legendIndex = PCARD_LegendIndex;
    LEAGUE_SetHooks(&hooks);
}
