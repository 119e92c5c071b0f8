#include "game/league/gamelog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "game/league/matchside.h"

namespace {

void set_actor_flags(std::vector<uint8_t>& match, int actor, uint32_t flags) {
    std::memcpy(match.data() + MATCH_ACTORS + actor * MATCH_ACTOR_SIZE + MATCH_ACTOR_FLAGS, &flags, 4);
}

struct PlayLog : ::testing::Test {
    std::vector<uint8_t> match = std::vector<uint8_t>(MATCH_STATE_SIZE);
    void SetUp() override {
        LEAGUE_BindMatchState(match.data());
        GAMELOG_Reset();
        set_inning(1, 1);
    }
    void TearDown() override { LEAGUE_BindMatchState(nullptr); }

    void set_inning(int inning, int battingSide) {
        match[MATCH_INNING] = static_cast<uint8_t>(inning);
        match[MATCH_BATTING_SIDE] = static_cast<uint8_t>(battingSide);
    }
    static void add(std::initializer_list<int> bytes) {
        for (int b : bytes) GAMELOG_Append(b);
    }
    static void half(int inning, int homeBats) { add({0xA1, 2 * (inning - 1) + homeBats, 0, 0}); }
    const uint8_t* log() const { return match.data() + MATCH_LOG; }
    int cursor_code() const { return log()[GAMELOG_GetCursor()]; }
    int cursor_data() const { return log()[GAMELOG_GetCursor() + 1]; }
};

TEST_F(PlayLog, EmptyLogAnswersNothing) {
    const uint8_t* data = reinterpret_cast<const uint8_t*>(1);
    EXPECT_EQ(GAMELOG_First(&data), -1);
    EXPECT_EQ(GAMELOG_Next(&data), -1);
    EXPECT_EQ(GAMELOG_Last(&data), -1);
    EXPECT_EQ(GAMELOG_FindFirst(0x00, &data), 0);
    EXPECT_EQ(GAMELOG_FindPrevious(0x00, &data), 0);
    EXPECT_EQ(GAMELOG_SeekInning(1), 0);
    EXPECT_EQ(GAMELOG_RatePitcherRecent(0, 3), 0);
    EXPECT_EQ(GAMELOG_RateRecentInnings(0), 0);
    EXPECT_EQ(GAMELOG_GetCursorInning(), 1);
    EXPECT_EQ(log()[0], 0xFF);
    EXPECT_EQ(log()[MATCH_LOG_SIZE - 1], 0xFF);
}

TEST_F(PlayLog, EventLengthsByCode) {
    const int cases[][2] = {{0x00, 2}, {0x01, 1}, {0x1F, 1}, {0x20, 2}, {0x5F, 2}, {0x60, 1}, {0x80, 1},
                            {0x8F, 1}, {0x90, 3}, {0x9F, 3}, {0xA0, 1}, {0xA1, 4}, {0xA2, 1}, {0xFF, 1}};
    for (const auto& c : cases) EXPECT_EQ(GAMELOG_EventLength(c[0]), c[1]) << c[0];
}

TEST_F(PlayLog, WalksEventByEventSoDataBytesAreNeverCodes) {
    // A one-data-byte event carrying 0xA1, then a result 5: neither is a marker.
    add({0xA0});
    half(1, 0);
    add({0x20, 0xA1, 0x05, 0x00, 0x81, 0x93, 0xA1, 0x05, 0x02});
    const uint8_t* data = nullptr;
    std::vector<int> codes;
    for (int c = GAMELOG_First(&data); c != -1; c = GAMELOG_Next(&data)) codes.push_back(c);
    EXPECT_EQ(codes, (std::vector<int>{0xA0, 0xA1, 0x20, 0x05, 0x00, 0x93, 0x02}));

    ASSERT_EQ(GAMELOG_FindFirst(0xA1, &data), 1);
    EXPECT_EQ(GAMELOG_GetCursor(), 1);
    EXPECT_EQ(data, log() + 2);
    EXPECT_EQ(GAMELOG_FindNext(0xA1, &data), 0) << "the data bytes 0xA1 are not markers";
    EXPECT_EQ(GAMELOG_GetCursor(), 1);
    EXPECT_EQ(GAMELOG_FindNext(0x05, &data), 1);
    EXPECT_EQ(GAMELOG_GetCursor(), 7);
    EXPECT_EQ(GAMELOG_Last(&data), 0x02);
    EXPECT_EQ(GAMELOG_FindPrevious(0x20, &data), 1);
    EXPECT_EQ(GAMELOG_GetCursor(), 5);
    EXPECT_EQ(GAMELOG_FindPrevious(0x20, &data), 0);
    EXPECT_EQ(GAMELOG_GetCursor(), 5);
    // Searching for the end code finds the end of the log.
    EXPECT_EQ(GAMELOG_FindNext(0xFF, &data), 1);
    EXPECT_EQ(GAMELOG_GetCursor(), GAMELOG_Length());
    EXPECT_EQ(GAMELOG_Next(&data), -1);
    // A marker's first data byte 5 after an event's data byte 0xA1 is not remembered.
    set_inning(5, 1);
    EXPECT_EQ(GAMELOG_SeekInning(5), 0);
}

// A whole log of `innings` innings, each half holding one pitcher event and result.
void write_game(int innings, int lastHalfHome) {
    GAMELOG_Append(0xA0);
    for (int i = 1; i <= innings; ++i)
        for (int h = 0; h < 2; ++h) {
            if (i == innings && h > lastHalfHome) return;
            for (int b : {0xA1, 2 * (i - 1) + h, 0, 0, 0x00, 3, 0x93 + h, 0, 0, 0x01}) GAMELOG_Append(b);
        }
}

TEST_F(PlayLog, SeekFindsTheHalfInningOfTheSideBatting) {
    write_game(8, 1);
    struct Case {
        int inning, battingSide, marker;  // marker data byte; -1: refused
    };
    const Case cases[] = {
        {1, 1, 0},  {1, 0, 1},  {2, 1, 2},  {3, 0, 5},
        {4, 1, 5},  {6, 1, 5},  {5, 0, 6},   // from the remembered bottom of the 3rd
        {7, 1, 11}, {9, 1, 11}, {8, 0, 12},  // from the remembered bottom of the 6th
    };
    for (const Case& c : cases) {
        set_inning(8, c.battingSide);
        ASSERT_EQ(GAMELOG_SeekInning(c.inning), 1) << c.inning;
        EXPECT_EQ(cursor_code(), 0xA1) << c.inning;
        EXPECT_EQ(cursor_data(), c.marker) << c.inning << " side " << c.battingSide;
    }
    // GAMELOG_GetCursorInning reads the nearest marker at or before the cursor, else after it.
    set_inning(8, 1);
    GAMELOG_SeekInning(2);
    EXPECT_EQ(GAMELOG_GetCursorInning(), 2);
    GAMELOG_First(nullptr);
    EXPECT_EQ(GAMELOG_GetCursorInning(), 1);
    EXPECT_EQ(GAMELOG_GetCursor(), 0);
}

TEST_F(PlayLog, PitcherRatingClampsEachHalfInning) {
    // Top of the 1st ends at 60 for pitcher 3, which counts as 70 in the next half he pitches.
    add({0xA0});
    half(1, 0);
    add({0x93, 0, 0, 0x03});
    half(1, 1);
    add({0x93, 0, 0, 0x04, 0x93, 0, 0, 0x04});  // the other side's half is skipped
    half(2, 0);
    add({0x93, 0, 0, 0x09, 0x80});  // the pitch code comes after the arm was released
    set_inning(2, 1);
    // sum = 60 / 2 = 30; then 70 + 5 = 75; (30 + 75) x 100 / 150
    EXPECT_EQ(GAMELOG_RatePitcherRecent(1, 3), 70);
    // Only his own pitcher events arm the results.
    EXPECT_EQ(GAMELOG_RatePitcherRecent(1, 4), (85 / 2 + 80) * 100 / 150);
    EXPECT_EQ(GAMELOG_RatePitcherRecent(1, 12), 0);
    EXPECT_EQ(GAMELOG_RatePitcherRecent(2, 3), 0) << "not fewer innings than played";
    // good: results 3, 9 is not good, 4, 4 are skipped with their half; bad: 0x80
    EXPECT_EQ(GAMELOG_RateRecentInnings(1), 1 * 100 / 2);
    const int cursor = GAMELOG_GetCursor();
    GAMELOG_RateRecentInnings(1);
    EXPECT_EQ(GAMELOG_GetCursor(), cursor);
}

TEST_F(PlayLog, PitcherRatingOverManyInningsUsesTheWeights) {
    write_game(11, 0);
    set_inning(11, 1);
    // Pitcher 3 gives up a single in every top half: 85 -> 70 in the 1st, 75 -> 60 in the 2nd,
    // then 70 -> 55 in each later one; the 11th (weight 280 + 2) ends the log.
    const int k = 10;
    int sum = 70 / 11 + 60 / 10;
    for (int i = 3; i <= 10; ++i) sum += 55 / (11 - i + 1);
    EXPECT_EQ(GAMELOG_RatePitcherRecent(k, 3), (sum + 55) * 100 / (280 + 2));
}

TEST_F(PlayLog, FullLogDropsWholeHalfInningsAndStillSeeks) {
    // Each half: a marker and forty plate appearances of 8 bytes (324 bytes in all).
    auto write_half = [this](int inning, int homeBats) {
        set_inning(inning, homeBats ? 0 : 1);
        half(inning, homeBats);
        for (int n = 0; n < 40; ++n)
            add({0x00, homeBats * 128 + n % 25, 0x93 + homeBats, 1, 2, 0x80, 0x81, 0x01});
    };
    // The markers of the log follow each other half by half; the first one is returned.
    auto check_shape = [this]() -> int {
        const int n = GAMELOG_Length();
        EXPECT_LT(n, MATCH_LOG_SIZE + 1);
        int tail = 0;
        for (int k = n; k < MATCH_LOG_SIZE; ++k) tail += log()[k] != 0xFF;
        EXPECT_EQ(tail, 0);
        int first = -1, previous = -1;
        const uint8_t* data = nullptr;
        for (int c = GAMELOG_First(&data); c != -1; c = GAMELOG_Next(&data)) {
            if (c != 0xA1) continue;
            if (first < 0)
                first = data[0];
            else
                EXPECT_EQ(data[0], previous + 1);
            previous = data[0];
        }
        return first;
    };
    add({0xA0});
    int inning = 1, homeBats = 0;
    for (; log()[0] == 0xA0; homeBats ^= 1, inning += homeBats == 0) write_half(inning, homeBats);
    // The trim came in the top of the 7th: the start and the top of the 1st are gone.
    EXPECT_EQ(inning, 7);
    EXPECT_EQ(log()[0], 0xA1);
    EXPECT_EQ(check_shape(), 1);
    EXPECT_EQ(GAMELOG_Length(), 1 + 13 * 324 - 325);
    EXPECT_EQ(GAMELOG_TrimLimit(), 2);
    set_inning(7, 1);
    struct Case {
        int inning, marker;
    };
    for (const Case& c : {Case{1, -1}, Case{2, 2}, Case{3, 4}, Case{5, 5}, Case{7, 11}}) {
        ASSERT_EQ(GAMELOG_SeekInning(c.inning), c.marker >= 0) << c.inning;
        if (c.marker >= 0) {
            EXPECT_EQ(cursor_data(), c.marker) << c.inning;
        }
    }
    EXPECT_GT(GAMELOG_RateRecentInnings(3), 0);

    // On to the end of the 12th: each further trim drops the two halves of one inning.
    for (; inning <= 12; homeBats ^= 1, inning += homeBats == 0) {
        write_half(inning, homeBats);
        EXPECT_EQ(log()[0], 0xA1);
        check_shape();
    }
    set_inning(12, 0);
    const int limit = GAMELOG_TrimLimit();
    EXPECT_GT(limit, 6);
    EXPECT_EQ(GAMELOG_SeekInning(limit - 1), 0);
    EXPECT_EQ(GAMELOG_SeekInning(3), 0);
    ASSERT_EQ(GAMELOG_SeekInning(11), 1);
    EXPECT_EQ(cursor_data(), 2 * (limit - 1) + 1) << "the bottom of the 6th went: the earliest inning kept";
    EXPECT_GE(GAMELOG_RatePitcherRecent(1, 3), 1);
}

TEST_F(PlayLog, FullLogWithoutMarkersStartsAgain) {
    set_inning(3, 1);
    for (int k = 0; k < MATCH_LOG_SIZE - 1; ++k) GAMELOG_Append(0x80);
    add({0x93, 7, 8});  // its data bytes would have overflowed: they go with the log
    add({0x02});
    EXPECT_EQ(GAMELOG_TrimLimit(), 4);
    EXPECT_EQ(GAMELOG_Length(), 1);
    EXPECT_EQ(GAMELOG_First(nullptr), 0x02);
    EXPECT_EQ(GAMELOG_SeekInning(3), 0);
    // A reset for a new match forgets the dropped event's bytes still due.
    for (int k = 0; k < MATCH_LOG_SIZE - 2; ++k) GAMELOG_Append(0x80);
    add({0x93, 7});
    GAMELOG_Reset();
    add({0xA0});
    EXPECT_EQ(GAMELOG_First(nullptr), 0xA0);
}

TEST_F(PlayLog, PlayerEventIsHisLastPlateAppearance) {
    set_actor_flags(match, 13, (4u << 3) | (1u << 8));  // side 1, roster slot 4
    set_actor_flags(match, 2, 4u << 3);                 // side 0, roster slot 4
    const void* visitor = match.data() + MATCH_ACTORS + 13 * MATCH_ACTOR_SIZE;
    const void* home = match.data() + MATCH_ACTORS + 2 * MATCH_ACTOR_SIZE;
    add({0xA0});
    half(1, 0);
    add({0x00, 132, 0x93, 0, 0, 0x02});
    half(1, 1);
    add({0x00, 4, 0x80, 0x81});
    half(2, 0);
    add({0x00, 132, 0x81, 0x20, 0x06, 0x06});
    int32_t code = 0, inning = 0;
    ASSERT_EQ(GAMELOG_FindPlayerEvent(visitor, &code, &inning), 1);
    EXPECT_EQ(code, 6);
    EXPECT_EQ(inning, 2);
    EXPECT_EQ(GAMELOG_GetPlayerLastEvent(visitor), 6);
    // The home batter's turn ended with the half-inning before a result.
    EXPECT_EQ(GAMELOG_FindPlayerEvent(home, &code, &inning), 0);
    EXPECT_EQ(GAMELOG_GetPlayerLastEvent(home), 0);
    EXPECT_EQ(GAMELOG_FindPlayerEvent(match.data() + 5, &code, &inning), 0) << "not an actor";
}

}  // namespace
