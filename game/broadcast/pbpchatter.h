#pragma once
// Commentary between pitches (the director's chatter command).
void PBP_BetweenPitchChatter();
