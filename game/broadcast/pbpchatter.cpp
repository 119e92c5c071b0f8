// The commentary between pitches that the director asks for. Only the general filler line
// is said here; the anecdote, stadium and time-of-day lines and the crowd's between-pitch
// call join with the rest of the commentary triggers.
#include "game/broadcast/pbpchatter.h"

#include "game/broadcast/phrases.h"
#include "game/broadcast/speech.h"
#include "game/match/matchstate.h"
#include "game/shell/apprand.h"

void PBP_BetweenPitchChatter()
{
    if (MATCH_state.demoMatch) return;
    if (APP_Rand() % 8 != 0) return;
    SPEECH_SetPriority(24);
    PBP_SayFillerLine();
}
