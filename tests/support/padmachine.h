#pragma once
// One of two network machines sharing a process: its lockstep record, its session and its
// copy of the match block. Switching parks the running machine's block and brings in the
// other's, with its record and session made current.
#include <memory>

#include "game/ingame/padnet.h"
#include "game/match/matchstate.h"
#include "game/netplay/netarea.h"

struct PadMachine {
    PadNetRecord record;
    std::unique_ptr<NETPLAY_MACHINE> session = std::make_unique<NETPLAY_MACHINE>();
    std::unique_ptr<MatchState> image = std::make_unique<MatchState>();
};

inline void switch_machine(PadMachine*& active, PadMachine& m) {
    if (active == &m) return;
    if (active) *active->image = MATCH_state;
    MATCH_state = *m.image;
    active = &m;
    PAD_SetNetRecord(&m.record);
    NETPLAY_SetCurrentMachine(m.session.get());
}
