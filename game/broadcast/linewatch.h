#pragma once
// Tests only: the lines the booth is asked to say. Every wrapper reports its name
// ("PBP_Say..."), its arguments and the priority code its caller asked for last, whether or
// not the commentary switch is on.
#include <cstdint>

using PbpLineObserver = void (*)(const char* name, const int16_t* args, int32_t count, int32_t priority);
void PBP_SetLineObserverForTest(PbpLineObserver observer);

// The code the last SPEECH_SetPriority asked for, switch on or off.
int32_t SPEECH_RequestedPriority();
