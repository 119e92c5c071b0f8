#pragma once
// The four umpires: their stance between pitches and their calls at the bases.
#include <cstdint>

struct PlayerActor;

// PlayerActor::flags2 bit: the umpire's call on this runner was made.
enum : uint32_t { UMPIRE_CALL_MADE = 1u << 1 };

void UMPIRE_ResetAll();
void UMPIRE_TakePitchStance();
void UMPIRE_LeavePitchStance();
// The umpire of the base (base 4: the home-plate umpire) signals safe or out, when the play
// there is close and the runner still in it.
void UMPIRE_Signal(PlayerActor* runner, int32_t base, int32_t safe);
// The "Out" notice, once per runner.
void UMPIRE_ShowOut(PlayerActor* runner);
void UMPIRE_ClearSafeCalls();
