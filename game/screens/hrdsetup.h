#pragma once
// The contest screens' set-up record: what the contest set-up and tournament screens start
// from. It lives in memory only; the tournament save keeps the separate 172-byte record.
#include <cstdint>

struct HrdContestant {
    uint8_t ids[2];  // 255: no player
    int32_t word;    // -1: none
    uint8_t flag;
};

struct HrdSide {
    uint8_t bytes[3];
    uint8_t pad;  // 255: the CPU
};

struct HrdSetupRecord {
    uint8_t first;
    uint8_t state;  // 4, 5 or 6: the contest, the tournament, the free contest
    uint8_t kind;
    HrdContestant contestants[16];
    HrdSide sides[2];
};

extern HrdSetupRecord HRD_setup;

// The empty set-up: three outs a turn, nobody entered, both sides on the CPU.
void HRD_ResetSetup();
