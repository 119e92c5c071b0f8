/*
 * Drives the HUD widget list by posting and removing kinds, running HUD_UpdateWidgets as the tick
 * and reading HUD_Widgets afterwards. An entry's state serves as both tick counter and removal
 * mark, so a removed entry keeps its place until the next update compacts the list. Substitution
 * notices queue per side and share one widget of kind 9, which shows them in pages and speaks
 * through a voice table replaced here by a recording one.
 */
#include "game/ingame/hud.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/league/snapshot.h"
#include "game/match/matchstate.h"
#include "tolm/cmn/mem.h"

namespace {

struct Said {
    std::string routine;
    int16_t phrase, player, team, batting;
};
std::vector<Said> said;
std::vector<int32_t> priorities;

// The table holds plain function pointers, to which lambdas without captures convert, so the calls
// are noted in the vectors above. The routine name keeps the two line calls apart.
const HudNoticeVoice recorder = {
    [](int32_t code) { priorities.push_back(code); },
    [](int16_t p, int16_t id, int16_t t, int16_t b) -> int16_t {
        said.push_back({"line", p, id, t, b});
        return 0;
    },
    [](int16_t p, int16_t id, int16_t t, int16_t b) -> int16_t {
        said.push_back({"alt", p, id, t, b});
        return 0;
    },
};

class HudWidgets : public ::testing::Test {
  protected:
    void SetUp() override {
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
        MATCH_state = MatchState{};
        MATCH_BindState();
        MatchState& m = MATCH_state;
        m.runByte = 1;
        m.inning = 3;
        for (uint8_t& s : m.padSides) s = 2;
        m.padSides[0] = 0;
        HUD_ResetWidgets();
        HUD_EndKindFilter();
        said.clear();
        priorities.clear();
        HUD_SetNoticeVoiceForTest(&recorder);
    }
    void TearDown() override {
        HUD_SetNoticeVoiceForTest(nullptr);
        HUD_EndKindFilter();
        MATCH_state = MatchState{};
    }
    static void ticks(int n) {
        for (int i = 0; i < n; ++i) HUD_UpdateWidgets();
    }
    // Any button of side 0's pad, as the dismissal asks.
    static void press(bool down) { MATCH_state.pads[0].pressed = down ? 0x1000 : 0; }
    // Returns the first entry of the kind, even one marked for removal. The pointer is good until
    // the next update, which may move entries.
    static const HudWidget* find(int16_t kind) {
        for (int i = 0; i < HUD_Widgets.count; ++i)
            if (HUD_Widgets.entries[i].kind == kind) return &HUD_Widgets.entries[i];
        return nullptr;
    }
    // Ticks until the kind is gone (bounded).
    static int lifetime(int16_t kind, int limit = 2000) {
        for (int t = 1; t <= limit; ++t) {
            HUD_UpdateWidgets();
            if (!HUD_IsWidgetShown(kind)) return t;
        }
        return -1;
    }
};

// Posting a live kind leaves its argument at Strike, so new text needs a removal first. Two
// entries of kind 13 then exist until the update drops the old one.
TEST_F(HudWidgets, ASecondPostOfALiveKindOnlyMarksItReposted) {
    HUD_PostWidget(13, HUD_CALL_STRIKE);
    HUD_PostWidget(13, HUD_CALL_BALL);
    ASSERT_EQ(HUD_Widgets.count, 1);
    EXPECT_EQ(HUD_Widgets.entries[0].argument, HUD_CALL_STRIKE);
    EXPECT_EQ(HUD_Widgets.entries[0].reposted, 1);
    EXPECT_EQ(HUD_Widgets.entries[0].state, 0);
    // The posters remove first: the new call gets its own entry, the old one goes at the update.
    HUD_RemoveWidget(13);
    EXPECT_EQ(HUD_Widgets.entries[0].reposted, 0);
    HUD_PostWidget(13, HUD_CALL_BALL);
    ASSERT_EQ(HUD_Widgets.count, 2);
    ticks(1);
    ASSERT_EQ(HUD_Widgets.count, 1);
    EXPECT_EQ(HUD_Widgets.entries[0].argument, HUD_CALL_BALL);
    EXPECT_STREQ(HUD_CallText(HUD_Widgets.entries[0].argument), "Ball");
}

TEST_F(HudWidgets, ARemovalMarksOnlyTheFirstEntryOfItsKind) {
    HUD_PostWidget(13, HUD_CALL_OUT);
    HUD_RemoveWidget(13);
    HUD_PostWidget(13, HUD_CALL_SAFE);
    HUD_RemoveWidget(13);  // the first entry again, already on its way out
    EXPECT_EQ(HUD_Widgets.entries[0].state, HUD_STATE_REMOVING);
    EXPECT_EQ(HUD_Widgets.entries[1].state, 0);
    EXPECT_EQ(HUD_IsWidgetShown(13), 1);
    ticks(1);
    ASSERT_EQ(HUD_Widgets.count, 1);
    EXPECT_EQ(HUD_Widgets.entries[0].argument, HUD_CALL_SAFE);
}

// Kind 6 sits at index 2 of ten. Its removal leaves the count at 10 until the update, which then
// moves the last entry, kind 19, into index 2, so the list does not keep its order.
TEST_F(HudWidgets, AFullListRefusesAnEleventhKindUntilAnUpdateFreesAnEntry) {
    const int16_t markers[10] = {1, 5, 6, 7, 8, 10, 15, 16, 17, 19};
    for (int16_t k : markers) HUD_PostWidget(k, 0);
    ASSERT_EQ(HUD_Widgets.count, 10);
    HUD_PostWidget(20, 0);
    EXPECT_EQ(HUD_IsWidgetShown(20), 0);
    HUD_RemoveWidget(6);
    HUD_PostWidget(20, 0);  // the removed entry still holds its place this tick
    EXPECT_EQ(HUD_IsWidgetShown(20), 0);
    ticks(1);
    EXPECT_EQ(HUD_Widgets.count, 9);
    // The last entry took the removed one's place.
    EXPECT_EQ(HUD_Widgets.entries[2].kind, 19);
    HUD_PostWidget(20, 7);
    EXPECT_EQ(HUD_IsWidgetShown(20), 1);
    EXPECT_EQ(HUD_Widgets.count, 10);
    for (int16_t k : markers) EXPECT_EQ(HUD_IsWidgetShown(k), k == 6 ? 0 : 1) << k;
}

// Removing 15 at index 0 brings in the last entry, 17, which is marked too. The pass has to look
// at index 0 again before going on, or 17 would stay; the second look brings in 16.
TEST_F(HudWidgets, CompactionLooksAtTheMovedEntryToo) {
    for (int16_t k : {15, 16, 17}) HUD_PostWidget(k, 0);
    HUD_RemoveWidget(15);
    HUD_RemoveWidget(17);
    ticks(1);
    ASSERT_EQ(HUD_Widgets.count, 1);
    EXPECT_EQ(HUD_Widgets.entries[0].kind, 16);
}

TEST_F(HudWidgets, TimedKindsLastTheirTicks) {
    struct Case {
        int16_t kind;
        int lifetime;
    };
    // Kind 0: 360 ticks; 12: gone once it was above 90 before the step; 13: above 60; 2: one update.
    const Case cases[] = {{0, 360}, {12, 92}, {13, 61}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HUD_ResetWidgets();
        // For kind 12 the check comes before the step, so update 92 is the first to find a count
        // of 91. Kind 13 goes at update 61, the one that brings its count to 61.
        HUD_PostWidget(c.kind, 95);
        EXPECT_EQ(lifetime(c.kind), c.lifetime);
    }
}

// The press is taken at update 100 and jumps the count to 300, which leaves 60 of the 360. In the
// second part the button is down through 60 updates, and a count of 60 shows that it was ignored.
TEST_F(HudWidgets, AHomeRunDismissedAtTick100ShowsSixtyMoreTicks) {
    HUD_PostWidget(0, 0);
    ticks(99);
    press(true);
    ticks(1);
    press(false);
    EXPECT_EQ(find(0)->state, 300);
    EXPECT_EQ(lifetime(0), 60);
    // Before 60 ticks a press does nothing.
    HUD_PostWidget(0, 0);
    press(true);
    ticks(60);
    press(false);
    EXPECT_EQ(find(0)->state, 60);
}

TEST_F(HudWidgets, APitchSpeedRemovedStaysGone) {
    HUD_PostWidget(12, 88);
    ticks(5);
    HUD_RemoveWidget(12);
    ticks(1);
    EXPECT_EQ(HUD_IsWidgetShown(12), 0);
    EXPECT_EQ(HUD_Widgets.count, 0);
}

TEST_F(HudWidgets, TheDueUpPanel) {
    struct Case {
        const char* name;
        uint8_t inning, battingSide, demo;
        int pressAt;  // tick at which a button is held from then on, 0 never
        int lifetime;
    };
    // The panel goes at the update that finds its count above 240: starting from 0 that is update
    // 242, from 40 it is update 202. With the demonstration limit of 90, a start at 40 reaches 91
    // after 51 updates and goes at update 52. A press at tick 10 of the opening waits until the
    // count is 40, which update 41 finds.
    const Case cases[] = {
        {"top of the first: opening phase in full, then to 240", 1, 1, 0, 0, 242},
        {"later halves start at 40", 3, 0, 0, 0, 202},
        {"bottom of the first is not the top", 1, 0, 0, 0, 202},
        {"a demonstration ends above 90", 3, 1, 1, 0, 52},
        {"a button ends it once the opening is over", 1, 1, 0, 10, 41},
        {"outside the opening a button ends it at once", 3, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HUD_ResetWidgets();
        MatchState& m = MATCH_state;
        m.inning = c.inning;
        m.battingSide = c.battingSide;
        m.demoMatch = c.demo;
        // The case before may have left the button down, which would end this panel early.
        press(false);
        HUD_PostWidget(14, 0);
        int t = 0;
        while (t < 1000 && HUD_IsWidgetShown(14)) {
            ++t;
            if (c.pressAt && t == c.pressAt) press(true);
            HUD_UpdateWidgets();
        }
        EXPECT_EQ(t, c.lifetime);
    }
    press(false);
}

// Side 0's five notices make a page of three and a page of two, then side 1's two follow. The
// first notice of a side is spoken twice, once by each routine, so three notices make four calls.
TEST_F(HudWidgets, SubstitutionNoticesArePagedAndAnnounced) {
    MatchState& m = MATCH_state;
    m.teams[0] = 12;
    m.teams[1] = 30;
    m.battingSide = 1;
    m.inning = 7;
    for (int side = 0; side < 2; ++side)
        for (int r = 0; r < 25; ++r) m.photoIds[side][r] = static_cast<uint16_t>(500 + 25 * side + r);
    m.playerRecords[0][20].w[1] = 0x80000;  // a left-handed pitcher
    // Side 0: C, P (left-handed, late), 1B, SS, DH; side 1 bats: the batter's slot 5, then LF.
    const int positions0[5][2] = {{11, 0}, {20, 1}, {12, 2}, {13, 4}, {14, 9}};
    for (const auto& n : positions0) EXPECT_EQ(HUD_QueueSubstitutionNotice(0, n[0], 3, n[1]), 0);
    // The batter is stored as side * 10 + slot + 1, so 16 is slot 5 of side 1.
    m.batter = 10 + 5 + 1;
    EXPECT_EQ(HUD_QueueSubstitutionNotice(1, 21, 4, 5), 0);
    EXPECT_EQ(HUD_QueueSubstitutionNotice(1, 22, 6, 6), 0);
    ASSERT_EQ(HUD_IsWidgetShown(9), 1);
    EXPECT_EQ(HUD_Widgets.noticeSide, 0);

    ticks(3);  // the update at state 2 announces the page
    const std::vector<std::string> firstPage = {"line", "alt", "alt", "alt"};
    ASSERT_EQ(said.size(), firstPage.size());
    for (size_t i = 0; i < said.size(); ++i) EXPECT_EQ(said[i].routine, firstPage[i]);
    EXPECT_EQ(priorities, std::vector<int32_t>(4, 21));
    const int16_t phrases[4] = {1, 1, 56, 3};  // C, C again, left-handed pitcher from the 6th, 1B
    for (size_t i = 0; i < said.size(); ++i) {
        EXPECT_EQ(said[i].phrase, phrases[i]) << i;
        EXPECT_EQ(said[i].team, 12);
        EXPECT_EQ(said[i].batting, 0);
    }
    EXPECT_EQ(said[2].player, 520);

    said.clear();
    // Update 302 is the first to find the count above 300. The count restarts at 3, past the
    // announcing state 2, so the rest of side 0 comes up silently. After 298 more updates it
    // stands at 301, and the next one turns to side 1 at state 0.
    ticks(302 - 3);  // the page ends once above 300: the two left of side 0 follow from state 3
    EXPECT_EQ(find(9)->state, 3);
    EXPECT_EQ(HUD_Widgets.noticeCounts[0], 2);
    EXPECT_EQ(HUD_Widgets.incoming[0][0], 13);
    ticks(298);
    EXPECT_TRUE(said.empty()) << "the second page of a side is not announced";
    EXPECT_EQ(HUD_Widgets.noticeSide, 0);
    ticks(1);
    EXPECT_EQ(HUD_Widgets.noticeSide, 1);
    EXPECT_EQ(find(9)->state, 0);
    ticks(3);
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[0].phrase, 11);  // the batter's slot while his side bats
    EXPECT_EQ(said[2].phrase, 9);   // left field
    EXPECT_EQ(said[0].batting, 1);
    EXPECT_EQ(said[0].team, 30);
    ticks(298);
    EXPECT_EQ(HUD_IsWidgetShown(9), 1);
    ticks(1);
    EXPECT_EQ(HUD_IsWidgetShown(9), 0);
}

// A notice for the slot on second gives phrase 10 and one for the batter gives 13. Once the actors
// are marked out the fielding position decides instead: 4 for position 3 and 0 for position 1.
// Position 7 neither bats nor runs and gives 8 directly.
TEST_F(HudWidgets, NoticePhrasesForTheBattingSide) {
    MatchState& m = MATCH_state;
    m.battingSide = 0;
    m.inning = 2;
    m.runnerSlot[2] = 3 + 1;  // home slot 3 on second
    m.batter = 1 + 1;         // home slot 1 (the pitcher) bats
    struct Case {
        int position;
        bool out;
        int16_t phrase;
    };
    const Case cases[] = {{3, false, 10}, {3, true, 4}, {1, false, 13}, {1, true, 0}, {7, false, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        HUD_ResetWidgets();
        said.clear();
        for (PlayerActor& a : m.actors) a.flags = c.out ? uint32_t{ACTOR_OUT} : 0u;
        HUD_QueueSubstitutionNotice(0, 9, 8, c.position);
        ticks(3);
        ASSERT_EQ(said.size(), 2u);
        EXPECT_EQ(said[1].phrase, c.phrase);
    }
}

TEST_F(HudWidgets, ANoticeQueueHoldsTenPerSide) {
    for (int i = 0; i < 10; ++i) EXPECT_EQ(HUD_QueueSubstitutionNotice(1, i, i, 2), 0);
    EXPECT_EQ(HUD_QueueSubstitutionNotice(1, 10, 10, 2), 1);
    EXPECT_EQ(HUD_Widgets.noticeCounts[1], 10);
    EXPECT_EQ(HUD_Widgets.noticeSide, 1);
    EXPECT_EQ(HUD_QueueSubstitutionNotice(0, 1, 1, 1), 0);
    EXPECT_EQ(HUD_Widgets.noticeSide, 1) << "a queue already in use keeps its side";
}

// Places are taken in order, so 9, 14, 1 and 2 fit and 3 and 4 are dropped. A hidden kind 13 still
// ends after its usual 61 updates.
TEST_F(HudWidgets, TheKindFilterHidesWithoutStoppingUpdates) {
    HUD_BeginKindFilter();
    HUD_AllowKind(9);
    HUD_AllowKind(14);
    for (int16_t k : {1, 2, 3, 4}) HUD_AllowKind(k);  // only four places
    EXPECT_EQ(HUD_KindAllowed(14), 1);
    EXPECT_EQ(HUD_KindAllowed(9), 1);
    EXPECT_EQ(HUD_KindAllowed(2), 1);
    EXPECT_EQ(HUD_KindAllowed(3), 0);
    EXPECT_EQ(HUD_KindAllowed(13), 0);
    HUD_PostWidget(13, HUD_CALL_FOUL);
    EXPECT_EQ(lifetime(13), 61);
    HUD_EndKindFilter();
    EXPECT_EQ(HUD_KindAllowed(13), 1);
    HUD_BeginKindFilter();
    EXPECT_EQ(HUD_KindAllowed(9), 0) << "a new filter starts with every place free";
}

TEST_F(HudWidgets, PostingOutsideARunningMatchOrDuringAReplayIsIgnored) {
    MatchState& m = MATCH_state;
    m.runByte = 0;
    HUD_PostWidget(15, 0);
    m.runByte = 1;
    m.replayShown = 1;
    HUD_PostWidget(16, 0);
    EXPECT_EQ(HUD_Widgets.count, 0);
    m.replayShown = 0;
    HUD_PostWidget(16, 0);
    EXPECT_EQ(HUD_Widgets.count, 1);
}

TEST_F(HudWidgets, AClearSparesTheCallText) {
    HUD_PostWidget(13, HUD_CALL_WALK);
    HUD_PostWidget(8, 0);
    HUD_PostWidget(17, 0);
    HUD_ClearWidgets();
    ticks(1);
    ASSERT_EQ(HUD_Widgets.count, 1);
    EXPECT_EQ(HUD_Widgets.entries[0].kind, 13);
}

TEST_F(HudWidgets, TheSnapshotCopiesTheBlockAndARestoreTakesBackOnlyTheLatch) {
    HUD_PostWidget(13, HUD_CALL_GROUND_RULE_DOUBLE);
    HUD_QueueSubstitutionNotice(1, 17, 4, 6);
    HUD_Widgets.scoreboardLatch = 1;
    // Queueing the notice also posted kind 9, hence a count of 2. Side 1's values lie 10 bytes
    // after side 0's in the three notice arrays. The entries start at byte 68 and take 12 bytes
    // each, so ten of them end at 188.
    MatchSnapshot* snap = SNAPSHOT_Build("hud", nullptr);
    ASSERT_NE(snap, nullptr);
    const uint8_t* b = snap->hud;
    EXPECT_EQ(b[0] | b[1] << 8, 2);  // count
    EXPECT_EQ(b[2], 1);              // latch
    EXPECT_EQ(b[4], 1);              // notice side
    EXPECT_EQ(b[6], 1);              // side 1's count
    EXPECT_EQ(b[7 + 10], 17);        // incoming
    EXPECT_EQ(b[27 + 10], 4);        // outgoing
    EXPECT_EQ(b[47 + 10], 6);        // position
    EXPECT_EQ(b[68], 13);            // first entry's kind
    EXPECT_EQ(b[68 + 8], HUD_CALL_GROUND_RULE_DOUBLE);
    EXPECT_EQ(b[80], 9);  // second entry's kind
    for (int i = 188; i < HUD_BLOCK_SIZE; ++i) ASSERT_EQ(b[i], 0) << i;

    // The reset empties the live list first, so counts still at 0 after the restore show that it
    // left the entries and notices alone.
    HUD_ResetWidgets();
    HUD_RestoreFromSnapshot(snap->hud);
    EXPECT_EQ(HUD_Widgets.scoreboardLatch, 1);
    EXPECT_EQ(HUD_Widgets.count, 0);
    EXPECT_EQ(HUD_Widgets.noticeCounts[1], 0);
    MEM_free(snap);
}

}  // namespace
