/*
 * Checks that each leader place is a 16-bit value at a fixed byte of SETTINGS_block and that
 * indexes outside the table are refused.
 */
#include "game/league/leaderplaces.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/league/settings.h"

namespace {

TEST(LeaderPlaces, ValuesAreStoredLittleEndianFromTheirByte) {
    SETTINGS_block = GameSettings{};
    struct Case {
        int32_t league, kind, place;
        int16_t value;
        int32_t byte;
    };
    // The byte is 300 + 2 x (48 x league + 3 x kind + place). The last case gives 48 + 45 + 2 =
    // 95, so 300 + 190.
    const Case cases[] = {
        {0, 0, 0, 0x1234, 300}, {0, 0, 2, -2, 304}, {0, 1, 0, 41, 306}, {1, 15, 2, 300, 300 + 190}};
    const auto* bytes = reinterpret_cast<const uint8_t*>(&SETTINGS_block);
    for (const Case& c : cases) {
        SETTINGS_SetLeaderPlace(c.league, c.kind, c.place, c.value);
        EXPECT_EQ(SETTINGS_GetLeaderPlace(c.league, c.kind, c.place), c.value);
        const uint16_t stored = static_cast<uint16_t>(bytes[c.byte] | (bytes[c.byte + 1] << 8));
        EXPECT_EQ(stored, static_cast<uint16_t>(c.value)) << c.byte;
    }
    // Outside the table nothing is read or written.
    const GameSettings before = SETTINGS_block;
    // Each index needs its own check: kind 16 of league 0 would land on kind 0 of league 1, and
    // place 3 of kind 0 on the 41 stored above.
    for (const Case& c :
         {Case{2, 0, 0, 1, 0}, Case{0, 16, 0, 1, 0}, Case{0, 0, 3, 1, 0}, Case{-1, 0, 0, 1, 0}}) {
        SETTINGS_SetLeaderPlace(c.league, c.kind, c.place, c.value);
        EXPECT_EQ(SETTINGS_GetLeaderPlace(c.league, c.kind, c.place), 0);
    }
    EXPECT_EQ(std::memcmp(&before, &SETTINGS_block, sizeof before), 0);
}

}  // namespace
