#include "game/shell/matchrecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/league/stats.h"
#include "game/match/catching.h"
#include "game/match/matchstate.h"

namespace {

// A finished three-inning match: the visitors scored 1 and 2, the home side nothing.
class MatchRecord : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = std::make_unique<MatchState>(MATCH_state);
        MATCH_BindState();
        std::memset(&MATCH_state, 0, sizeof MATCH_state);
        MatchState& m = MATCH_state;
        m.teams[0] = 4;
        m.teams[1] = 11;
        m.inning = 3;
        m.battingSide = 0;
        m.outs = 3;
        m.runByte = 5;
        m.runsByInning[1][0] = 1;
        m.runsByInning[1][2] = 2;
        m.runsByInning[0][5] = 9;  // beyond the innings played: not shown
        m.totals[1].runs = 3;
        m.totals[1].hits = 5;
        m.totals[1].errors = 1;
        m.rosterCounts[0] = m.rosterCounts[1] = 25;
        std::memset(m.pitcherIndex, 0xFF, sizeof m.pitcherIndex);
        std::strcpy(m.names[1][2], "Pell \"Ace\" Quarry");
        batting(1, 2, 1, 4);   // at-bats
        batting(1, 2, 3, 2);   // doubles
        batting(1, 2, 11, 1);  // runs
        m.pitcherIndex[0][7] = 0;
        pitching(0, 7, 48, 9);  // outs
        pitching(0, 7, 42, 1);  // a loss
    }
    void TearDown() override { MATCH_state = *saved_; }

    static void batting(int side, int slot, int field, uint32_t value) {
        STATS_SetBattingRecordField(STATS_BatterRecord(STATS_BatterEntry(side, slot), 1), field, value, 0);
    }
    static void pitching(int side, int slot, int field, uint32_t value) {
        STATS_SetPitchingRecordField(STATS_PitcherRecord(STATS_PitcherEntry(side, slot), 1), field, value, 9);
    }
    static std::string lineOf(const std::string& text, const std::string& start) {
        const size_t at = text.find("\n" + start);
        if (at == std::string::npos) return text.rfind(start, 0) == 0 ? text.substr(0, text.find('\n')) : "";
        return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    }
    std::unique_ptr<MatchState> saved_;
};

TEST_F(MatchRecord, NamesTheGameItsInningsLineScoreAndPlayers) {
    const std::string r = APP_MatchRecordText();
    EXPECT_EQ(lineOf(r, "match "), "match home 4 visitors 11 stadium 0");
    EXPECT_EQ(lineOf(r, "end "), "end inning 3 batting home outs 3 run 5");
    EXPECT_EQ(lineOf(r, "innings visitors"), "innings visitors 1 0 2");
    EXPECT_EQ(lineOf(r, "innings home"), "innings home 0 0 0");
    EXPECT_EQ(lineOf(r, "line visitors"), "line visitors 3 5 1");
    EXPECT_EQ(lineOf(r, "line home"), "line home 0 0 0");
    EXPECT_EQ(lineOf(r, "batter visitors"),
              "batter visitors 2 ab 4 r 1 h 2 rbi 0 bb 0 so 0 hr 0 name \"Pell ?Ace? Quarry\"");
    EXPECT_EQ(lineOf(r, "batter home"), "") << "nobody else came to bat";
    EXPECT_EQ(lineOf(r, "pitcher home"), "pitcher home 7 outs 9 h 0 er 0 bb 0 so 0 w 0 l 1 sv 0 name \"\"");
    EXPECT_EQ(lineOf(r, "pitcher visitors"), "");
}

TEST_F(MatchRecord, DigestsFollowTheBlockAndOnlyTheLoggedBytes) {
    MatchState& m = MATCH_state;
    m.logLength = 4;
    auto digest = [&] { return lineOf(APP_MatchRecordText(), "digest "); };
    const std::string base = digest();
    EXPECT_NE(base.find("length 4"), std::string::npos) << base;
    m.log[4] = 7;  // past the log's end: the block changes, the log's digest does not
    const std::string past = digest();
    EXPECT_NE(past.substr(0, 30), base.substr(0, 30));
    EXPECT_EQ(past.substr(30), base.substr(30));
    m.log[3] = 1;
    EXPECT_NE(digest().substr(30), past.substr(30));
    m.logLength = 0xFFFF;  // a damaged length reads no further than the log
    EXPECT_NE(digest().find("length " + std::to_string(MATCH_LOG_SIZE)), std::string::npos);
    // The clock's words count the timer as the frames fell; the ticks played are the play's.
    const std::string played = digest();
    m.clockAccumulator = 17;
    m.tickCounter += 5;
    m.previousFrameTick += 3;
    m.frameTicks = 9;
    m.playTimers[5] = static_cast<uint16_t>(m.playTimers[5] + 2);
    EXPECT_EQ(digest(), played);
    // A drawn frame rebuilds a figure's matrices for where it stands: the drawing's cache.
    FigureAnim& drawn = m.actors[3].figure;
    drawn.matricesDirty ^= 1;
    drawn.lastHeading += 40;
    drawn.lastPosition[0] += 12;
    drawn.lastPosition[2] -= 7;
    drawn.lastMirror ^= 1;
    EXPECT_EQ(digest(), played);
    // The face's action script steps by the measured frame rate; only drawing reads it.
    AnimScriptGroup& face = m.actors[5].figure.act;
    face.sequence = static_cast<int16_t>(face.sequence + 2);
    face.frame = static_cast<int16_t>(face.frame + 3);
    face.step ^= 1;
    face.wait += 100;
    face.position += 65536;
    face.script.pos += 4;
    EXPECT_EQ(digest(), played);
    // Words only the drawing and the booth read: the landing marker's reach flag, set by a
    // drawn frame, and the booth's style, from the generator the drawing draws from too.
    FIELDER_ReachFlag() ^= 1;
    m.commentaryStyle ^= 3;
    EXPECT_EQ(digest(), played);
    // The pad sides a network match gives back to each machine's own controller at its end.
    m.padSides[0] = 1;
    m.padSides[3] = 2;
    EXPECT_EQ(digest(), played);
    FIELDER_ReachFlag() ^= 1;
    ++m.processedTicks;
    EXPECT_NE(digest(), played);
}

}  // namespace
