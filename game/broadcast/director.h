#pragma once
// The director's current script record as the match loop, its clock and the cameras see it.
// Until the replay script runs, the record is present and idle: not running, no slow motion,
// no waits.
#include <atomic>
#include <cstdint>

struct DirectorRecord {
    std::atomic<uint8_t> running;     // read by the clock on the timer thread
    std::atomic<uint8_t> slowMotion;  // s: the clock runs at (256 - s) / 256
    uint8_t step;                     // run the script once on the next tick
    uint8_t cameraSet;                // the script has just set a named camera itself
    int16_t registerWait;             // director register the script waits for, 0 none
    int16_t waitCounter;              // ticks left of the register wait
    int16_t soundHold;                // ticks until the effects are allowed again
    int16_t plainWait;                // ticks until the script runs on
};

// The current record, null when none.
DirectorRecord* DIRECTOR_Current();
// Back to the idle record (match start).
void DIRECTOR_Reset();
void DIRECTOR_Update();
void DIRECTOR_RunScript();
void DIRECTOR_StartScript(int32_t label);
int32_t DIRECTOR_LastLabel();  // label of the last start, 0 none
int DIRECTOR_IsRunning();
int DIRECTOR_IsRegisterSet(int32_t n);
