#pragma once
// The four umpires between pitches.
void UMPIRE_ResetAll();
void UMPIRE_TakePitchStance();
void UMPIRE_LeavePitchStance();
void UMPIRE_ClearSafeCalls();
