#pragma once
// The simulated game's manager: substitutions and save chances on the simulation's block, and
// the computer's bullpen and defensive changes between plate appearances.
#include <cstdint>

enum : uint32_t {
    MANAGER_SAVE_POSSIBLE = 1u << 0,
    MANAGER_SAVE_CLOSE = 1u << 2,  // entered with a lead of at most 3, tying run two men away
    MANAGER_SAVE_WIDE = 1u << 3,   // a larger lead, tying run two men away
};

// The save-chance rules themselves, over the numbers either state gives them.
// On entry: lead = own runs - other runs, runnersOn = runners standing on bases 1..3 while the
// pitcher's side fields (0 otherwise).
uint32_t MANAGER_SaveFlagsOnEntry(uint32_t flags, int32_t lead, int32_t runnersOn);
// On leaving: outs recorded in this game and the ratio of runs charged to them (16.16).
uint32_t MANAGER_SaveFlagsOnExit(uint32_t flags, int32_t outs, int32_t ratio);

// One state's save-chance words and what they are decided from: the match's block or the
// simulation's. The opening and closing below are the same for both.
struct SaveChanceView {
    // The pitcher's word; false when he has none (no pitcher row).
    bool (*readWord)(int32_t side, int32_t rosterSlot, uint32_t* word);
    void (*writeWord)(int32_t side, int32_t rosterSlot, uint32_t word);
    int32_t (*runs)(int32_t side);
    int32_t (*fieldingSide)();
    int32_t (*runnersStanding)();                                              // on bases 1..3
    int32_t (*pitchingStat)(int32_t side, int32_t rosterSlot, int32_t field);  // this game's
    void (*setCandidate)(int32_t rosterSlot);
};
// A pitcher coming in: his word takes the situation he finds.
void MANAGER_OpenSaveChanceIn(const SaveChanceView& view, int32_t side, int32_t rosterSlot);
// A pitcher leaving: his word keeps the chance only with the outs it asks; one who keeps it
// becomes the save candidate. Returns the ratio of runs charged to his outs (16.16).
int32_t MANAGER_CloseSaveChanceIn(const SaveChanceView& view, int32_t side, int32_t rosterSlot);

// Beside the block, not saved: save-chance words per side and pitcher row, and the roster slot
// of the last pitcher who left with his save still possible.
struct SimManagerState {
    uint32_t saveFlags[2][18];
    uint8_t saveCandidate;
};
extern SimManagerState SIM_Manager;

int32_t MANAGER_SimSetSlotPlayer(int32_t side, int32_t slot, int32_t rosterSlot);  // 0: no change
struct SimFigure;
void MANAGER_SimPitcherChanged(SimFigure* figure);
int32_t MANAGER_SimCloseSaveChance(int32_t side, int32_t rosterSlot);  // the ratio
void MANAGER_SimOpenSaveChance(int32_t side, int32_t rosterSlot);
SimFigure* MANAGER_SimRunnerStandingOn(int32_t base);

void MANAGER_CpuBullpenChoice();
void MANAGER_SimDefensiveSubs();
void MANAGER_SimDefensiveSub(SimFigure* figure);
int32_t MANAGER_SimSlotScore(int32_t side, int32_t rosterSlot, int32_t slot);  // -1 for pitchers
