#pragma once
// Two small synthetic rosters for the manager menu: rows 0..8 start in field slots 0..8 (row 1
// the starting pitcher), rows 9..11 are bench fielders, rows 12..14 bench pitchers. The
// visitors bat, so pad 0's home side fields. Every starter has appeared.
#include <cstdio>

#include "game/ingame/menumgr.h"
#include "game/league/player.h"
#include "game/league/stats.h"
#include "tests/game/ingame/menu_fixture.h"

namespace mgrtest {

constexpr int32_t kRoster = 15;
constexpr int32_t kBenchFielders[3] = {9, 10, 11};
constexpr int32_t kBenchPitchers[3] = {12, 13, 14};
// Batting order by field slot: the centre fielder leads off, the pitcher bats ninth.
constexpr uint8_t kOrder[10] = {7, 3, 4, 5, 2, 8, 6, 0, 1, 9};
constexpr int32_t kPositions[kRoster] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 4, 6, 0, 1, 1, 1};

inline PlayerRecord& record(int32_t side, int32_t row) { return MATCH_state.playerRecords[side][row]; }
inline PitcherRecord* pitcher(int32_t side, int32_t row) {
    const uint8_t i = MATCH_state.pitcherIndex[side][row];
    return i < 18 ? &MATCH_state.pitcherRecords[side][i] : nullptr;
}
inline int32_t slotPlayer(int32_t side, int32_t slot) {
    return static_cast<int32_t>((MATCH_state.actors[side * 10 + slot].flags & ACTOR_SLOT_MASK) >>
                                ACTOR_SLOT_SHIFT);
}
// The batting position whose entry is the field slot.
inline int32_t orderRowOf(int32_t side, int32_t slot) {
    for (int32_t r = 0; r < 10; ++r)
        if (MATCH_state.battingOrder[side][r] == slot) return r;
    return -1;
}
inline void putInSlot(int32_t side, int32_t slot, int32_t row) {
    PlayerActor& a = MATCH_state.actors[side * 10 + slot];
    a.flags = (side ? ACTOR_SIDE : 0u) | (static_cast<uint32_t>(row) << ACTOR_SLOT_SHIFT);
    a.record = MATCH_RecordHandle(side, row);
    a.position = a.slot = static_cast<uint8_t>(slot);
}
// Rating 0..99 of one pitch type (0 fastball .. 7) in the record, beside the ones set before.
inline void givePitch(PitcherRecord* p, int32_t type, int32_t rating) {
    constexpr int32_t kRatingField[8] = {59, 61, 63, 66, 62, 60, 65, 64};
    const int32_t kind = PLAYER_FieldToPitchKind(kRatingField[type]);
    // Slots follow the kinds present, so the values move with every new kind.
    uint8_t values[8] = {};
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t s = PLAYER_FindPitchSlot(p, k);
        if (s >= 0 && s < 4) values[k] = p->valueA[s];
    }
    values[kind] = static_cast<uint8_t>(rating);
    p->mask = static_cast<uint8_t>(p->mask | (1u << kind));
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t s = PLAYER_FindPitchSlot(p, k);
        if (s >= 0 && s < 4) p->valueA[s] = values[k];
    }
}

// The two rosters over a cleared, bound match with the menu engine reset.
inline void buildRosters() {
    menutest::resetMatch();
    MatchState& m = MATCH_state;
    m.battingSide = 1;
    m.pendingReliever = 25;
    for (auto& side : m.bullpen) side[0] = side[1] = 0xFF;
    for (int32_t side = 0; side < 2; ++side) {
        m.rosterCounts[side] = kRoster;
        for (int32_t r = 0; r < 25; ++r) m.pitcherIndex[side][r] = 0xFF;
        uint8_t pitchers = 0;
        for (int32_t r = 0; r < kRoster; ++r) {
            PLAYER_SetRecordField(&record(side, r), 10, kPositions[r]);
            PLAYER_SetRecordField(&record(side, r), 7, 10 + r);
            std::snprintf(m.names[side][r], sizeof m.names[side][r], "Player %c%d", side ? 'V' : 'H', r);
            if (kPositions[r] == POS_P) {
                m.pitcherIndex[side][r] = pitchers++;
                PitcherRecord* p = pitcher(side, r);
                PLAYER_SetPitcherField(p, 58, 99);
                p->stamina = 255;
                PLAYER_SetPitcherField(p, 55, 7);
            }
        }
        for (int32_t slot = 0; slot < 10; ++slot) {
            putInSlot(side, slot, slot < 9 ? slot : 11);
            m.battingOrder[side][slot] = kOrder[slot];
        }
        for (int32_t slot = 0; slot < 9; ++slot) STATS_MarkAppeared(&m.actors[side * 10 + slot], nullptr);
    }
}

// One update with pad 0 holding the keys, then one with nothing held.
inline void pressKey(uint32_t keys) {
    MATCH_state.pads[0].held = static_cast<uint16_t>(keys);
    MENU_Update();
    MATCH_state.pads[0].held = 0;
    MENU_Update();
}

// Pause item 9 from the pause menu, as the player opens it.
inline void openFromPause() {
    MENU_OpenPause(0);
    MENU_Update();
    MENU_GetCurrent()->current = 9;
    pressKey(MENU_KEY_ENTER);
}

// Moves the cursor with up or down until it rests on the row.
inline void cursorTo(int32_t row) {
    for (int32_t n = 0; n < 30 && MENU_Mgr.cursor != row; ++n)
        pressKey(MENU_Mgr.cursor < row ? MENU_KEY_DOWN : MENU_KEY_UP);
    ASSERT_EQ(MENU_Mgr.cursor, row);
}

struct ManagerWorld : menutest::MenuWorld {
    void SetUp() override { buildRosters(); }
};

}  // namespace mgrtest
