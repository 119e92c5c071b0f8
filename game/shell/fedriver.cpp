/*
 * Waits for one timer tick and reports no match to play.
 */
#include "game/shell/fedriver.h"

#include "tolm/pc/inittmr.h"

int APP_RunFrontEnd(int32_t) {
    TIMER_wait(1);
    return 0;
}
