#pragma once
// What a held match carries beside its block into the run that takes it up: the match
// generator's six words, the director's running script and state, the recording clock,
// whether the sound effects (and with them the match clock) are held, the pitching code's
// remembered speeds and stamina fraction, the fielding code's job order and chaser search,
// the replay's newest recording, the ball predictor's own flight and where the presentation's
// generator stands (commentary and crowd draws). The snapshot
// keeps it in spare bytes of its settings copy (SNAPSHOT_Hooks).
#include <cstdint>

#include "game/broadcast/replay.h"
#include "game/match/ball.h"
#include "game/match/fielder.h"

constexpr int32_t MATCH_CARRIED_SIZE =
    168 + FIELDER_JOBS_CARRIED + FIELDER_PICK_CARRIED + REPLAY_CARRIED_SIZE + BALL_PREDICTOR_CARRIED + 4;

// Writes the carried state into `out`: MATCH_CARRIED_SIZE bytes, or 0 when `room` is short.
int32_t MATCH_StoreCarried(uint8_t* out, int32_t room);
// 1 when `size` bytes are a carried state this program reads; nothing changes otherwise.
int MATCH_CarriedValid(const uint8_t* in, int32_t size);
// Makes a valid carried state the running one (after the match's start has reset it).
int MATCH_TakeCarried(const uint8_t* in, int32_t size);
