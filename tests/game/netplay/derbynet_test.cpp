// The derby's contest record and stadium as the two machines fill them from the set-up.
#include "game/netplay/derbynet.h"

#include <gtest/gtest.h>

#include "game/league/matchsetup.h"
#include "game/league/roster.h"
#include "game/screens/hrdsetup.h"

namespace {

class DerbyContest : public testing::Test {
  protected:
    void SetUp() override { SETUP_SetRecord(&record); }
    void TearDown() override { SETUP_SetRecord(nullptr); }
    MatchSetup record{};
};

TEST_F(DerbyContest, KindLengthAndBothBattersComeFromTheSetup) {
    record.hostTeam = 7, record.hostSlot = 12, record.hostSide = 0, record.hostController = 3;
    record.clientTeam = 9, record.clientSlot = 4, record.clientSide = 1, record.clientController = 5;
    SETUP_SetInnings(2);
    struct Case {
        int32_t modeFlags;
        uint8_t kind, options;
    };
    for (const Case c : {Case{4, 4, 0}, Case{6, 6, 2}, Case{0, 4, 0}}) {
        SETUP_SetContestModeFlags(c.modeFlags);
        ContestSetup r;
        DERBYNET_FillContest(&r);
        EXPECT_EQ(r.count, 2);
        EXPECT_EQ(r.kind, c.kind) << c.modeFlags;
        EXPECT_EQ(r.options, c.options) << c.modeFlags;
        EXPECT_EQ(r.length, 3);
        // Participant 1 is the host's batter, participant 0 the joiner's.
        EXPECT_EQ(r.teams[1], 7);
        EXPECT_EQ(r.slots[1], 12);
        EXPECT_EQ(r.pads[1], 3);
        EXPECT_EQ(r.teams[0], 9);
        EXPECT_EQ(r.slots[0], 4);
        EXPECT_EQ(r.pads[0], 5);
        EXPECT_EQ(r.inUse[0] + r.inUse[1], 2);
    }
    // A side without a pad is not present and its batter is the computer's.
    record.clientSide = 2;
    ContestSetup r;
    DERBYNET_FillContest(&r);
    EXPECT_EQ(r.inUse[0], 0);
    EXPECT_EQ(r.pads[0], 255);
}

TEST_F(DerbyContest, EachKindPlaysAtItsStadium) {
    DERBYNET_SetStadiumForKind(6);
    EXPECT_EQ(SETUP_GetStadium(), 34);
    DERBYNET_SetStadiumForKind(4);
    EXPECT_EQ(SETUP_GetStadium(), 33);
}

}  // namespace
