/*
 * Checks what the heads-up display writes on its cards during a match, and the pixels of three of
 * its panels. The text tests set up the global MATCH_state and SETTINGS_block, run a frame or call
 * one drawing function, then look for strings among those the recorder caught. The recorder
 * gathers strings over several calls, so a test that draws directly clears it before checking that
 * a text is absent. The pixel tests draw the batter card, the due-up list and the pitch meter into
 * one software page and compare its checksum at two screen sizes.
 */
#include "game/ingame/hudcards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "game/ingame/hud.h"
#include "game/ingame/hudmeter.h"
#include "game/ingame/hudpanels.h"
#include "game/league/settings.h"
#include "game/league/stats.h"
#include "game/match/matchstate.h"
#include "game/render/face.h"
#include "game/shell/lang.h"
#include "tests/game/ingame/hudboard_fixture.h"
#include "tests/support/pagechecksum.h"

namespace {

using hudtest::findText;
using hudtest::recorder;

// Holds both the 0x100 and the 0x200 bit, which TheOtherOptionsShowOneCard sets one at a time.
// With both set, the card changes from pitch to pitch.
constexpr uint16_t CYCLE = 0x300;

// No-op callbacks, so that notices queued by these tests reach no real voice code.
void noPriority(int32_t) {}
int16_t noLine(int16_t, int16_t, int16_t, int16_t) { return 0; }
const HudNoticeVoice kSilent = {noPriority, noLine, noLine};

// The board's match with every actor on its own roster row, jersey 10 + row and a name.
class HudCards : public hudboardtest::HudBoard {
  protected:
    void SetUp() override {
        HudBoard::SetUp();
        MatchState& m = MATCH_state;
        hudboardtest::actorsOnOwnRows();
        // Names and jerseys are derived from the row, so a string found on a card tells which row
        // it came from. Rows 0 to 9 get their own number as recorded position, the bench rows get
        // 7.
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t row = 0; row < 25; ++row) {
                record(side, row, 10 + row, row < 10 ? row : 7);
                std::snprintf(m.names[side][row], 32, "%s Row%d", side ? "Away" : "Home", row);
            }
        // Batter and pitcher numbers count the actors from 1, ten to a side: 13 is actors[12],
        // side 1 slot 2, and 2 is actors[1], side 0 slot 1.
        m.batter = 13;  // visitors' row 2
        m.pitcher = 2;  // home row 1
        m.hudState = 1;
        m.lineScoreShown = 0;
        HUD_SetNoticeVoiceForTest(&kSilent);
    }
    void TearDown() override {
        // The voice is global state, so it is withdrawn before the base fixture tears down.
        HUD_SetNoticeVoiceForTest(nullptr);
        HudBoard::TearDown();
    }
    // Replaces the whole word: jersey from bit 3, position from bit 12. Row 2 gives (12 << 3) | (2
    // << 12) = 8288. A jersey of 512 or more would run into the position bits.
    static void record(int32_t side, int32_t row, int32_t jersey, int32_t position) {
        MATCH_state.playerRecords[side][row].w[1] =
            (static_cast<uint32_t>(jersey) << 3) | (static_cast<uint32_t>(position) << 12);
    }
    static bool shown(const char* text) { return findText(text) != nullptr; }
    static std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const hudtest::Text& t : recorder.texts) out.push_back(t.text);
        return out;
    }
    // Which at-bat card the frame showed.
    std::string card() {
        // The cards are told apart by one telltale string each, looked up after a fresh frame.
        frame();
        const bool stats = shown("Today 0 - 0"), ratings = shown("Contact"),
                   hints = shown("A  Power  S  Normal  D  Bunt");
        // The flags add as 0 or 1, so a sum other than 1 means no card or several at once. The
        // returned summary equals none of the expected names, so the comparison fails and prints
        // which cards were up.
        if (stats + ratings + hints != 1)
            return "stats " + std::to_string(stats) + " ratings " + std::to_string(ratings) + " hints " +
                   std::to_string(hints);
        return stats ? "stats" : ratings ? "ratings" : "hints";
    }
};

// A computer batter alternates between two cards, while a human one goes through three because the
// hints join in. Five steps reach past one full turn in both cases: at pitch 4 the computer is
// back at stats (4 mod 2 = 0) and the human is at hints (4 mod 3 = 1).
TEST_F(HudCards, TheCycleOptionTurnsTheCardsPitchByPitch) {
    struct Case {
        const char* who;
        int32_t battingSide;
        uint32_t batter;
        std::vector<std::string> cards;  // before the first pitch, then at each pitch's set-up
    };
    const Case cases[] = {
        {"computer", 1, 13, {"stats", "ratings", "stats", "ratings", "stats"}},
        {"human", 0, 3, {"stats", "hints", "ratings", "stats", "hints"}},
    };
    SETTINGS_block.optionWord = CYCLE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        MATCH_state.battingSide = static_cast<uint8_t>(c.battingSide);
        MATCH_state.batter = c.batter;
        // The widgets and the card phase outlive a case, so both start afresh here; otherwise the
        // human case would begin wherever the computer's left off.
        HUD_ResetWidgets();
        HUD_PostWidget(8, 0);
        HUD_ResetCardPhase();
        for (size_t pitch = 0; pitch < c.cards.size(); ++pitch) {
            // No advance before the first check, so that cards[0] tests the phase as the reset
            // leaves it.
            if (pitch > 0) HUD_AdvanceCardPhase();
            EXPECT_EQ(card(), c.cards[pitch]) << "pitch " << pitch;
        }
    }
}

TEST_F(HudCards, TheOtherOptionsShowOneCard) {
    struct Case {
        uint16_t option;
        const char* expected;
    };
    // Posted once for the three options below, since drawing a frame does not use the widget up.
    HUD_PostWidget(8, 0);
    HUD_ResetCardPhase();
    for (const Case& c : {Case{0, "stats"}, Case{0x200, "ratings"}, Case{0x100, "stats"}}) {
        SETTINGS_block.optionWord = c.option;
        EXPECT_EQ(card(), c.expected) << c.option;
    }
    // With 0x100 a human batter gets his hints every frame, widget or not.
    SETTINGS_block.optionWord = 0x100;
    MATCH_state.battingSide = 0;
    MATCH_state.batter = 3;
    // Removes the widget posted above, so the hints have to come from the option and the batter
    // alone. card() would also report a stats card that stayed up beside them.
    HUD_ResetWidgets();
    EXPECT_EQ(card(), "hints");
}

// The text follows the slot of the actor who stands on the roster row, not the recorded position:
// slot 9 reads DH although the record says 3. Slot 1 is the exception that also looks at the
// record, giving P for position 1 and PH for position 5.
TEST_F(HudCards, PositionTexts) {
    MatchState& m = MATCH_state;
    struct Case {
        const char* name;
        int32_t slot, row, recordPosition;
        const char* expected;
    };
    const Case cases[] = {
        {"the pitcher on the mound", 1, 1, 1, "P"},
        {"a pinch hitter in the pitcher's slot", 1, 17, 5, "PH"},
        {"third base", 5, 5, 5, "3B"},
        {"designated hitter", 9, 9, 3, "DH"},
    };
    char text[HUD_POSITION_TEXT];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the actor on the case's row, which the flags hold from bit 3: row 17 gives 256 |
        // 136 = 392. Visiting actors start at index 10, so slot 1 is actors[11].
        m.actors[10 + c.slot].flags = (1u << 8) | (static_cast<uint32_t>(c.row) << 3);
        record(1, c.row, 30, c.recordPosition);
        EXPECT_STREQ(HUD_PositionText(text, 1, c.row), c.expected);
    }
    // None of the visiting actors was put on row 24, so there is no slot to name.
    EXPECT_STREQ(HUD_PositionText(text, 1, 24), "-");  // on the bench
    m.contest = 1;
    record(1, 24, 30, 6);
    EXPECT_STREQ(HUD_PositionText(text, 1, 24), "LF");  // the contest reads his record
}

TEST_F(HudCards, ThePlayerLineShowsPositionNumberNameAndAverage) {
    // The season line is one hit in four at-bats, which is where .250 comes from. It belongs to
    // side 1, row 2, the same player as actors[12] and the current batter.
    BattingStats* season = STATS_BatterRecord(STATS_BatterEntry(1, 2), 0);
    STATS_SetBattingRecordField(season, 1, 4, 0);
    STATS_SetBattingRecordField(season, 2, 1, 0);  // a single
    recorder.texts.clear();
    const int32_t h = HUD_DrawPlayerLine(nullptr, &MATCH_state.actors[12], 100, 200, 195, 0, 0);
    EXPECT_EQ(h, HUD_BarHeight());
    EXPECT_TRUE(shown("1B 12")) << "slot 2, jersey 12";
    EXPECT_TRUE(shown("Away Row2"));
    EXPECT_TRUE(shown(".250")) << "the batter's average among " << testing::PrintToString(texts());
    recorder.texts.clear();
    // Actor 3 is home row 3 and not the batter, so no average is due. The texts were cleared just
    // before, or the .250 of the first line would still be found.
    HUD_DrawPlayerLine("Caption", &MATCH_state.actors[3], 100, 200, 195, 0, 0);
    EXPECT_TRUE(shown("Caption"));
    EXPECT_TRUE(shown("2B 13"));
    EXPECT_FALSE(shown(".250"));
}

TEST_F(HudCards, TheDueUpPanelListsTheNextThree) {
    MatchState& m = MATCH_state;
    m.battingSide = 1;
    m.inning = 1;
    // Batting order: slots 8, 7, 1 (the pitcher), ...; the order stands at its seventh entry.
    const uint8_t order[9] = {2, 3, 4, 5, 6, 9, 8, 7, 1};
    std::memcpy(m.battingOrder[1], order, sizeof order);
    // The position is a zero-based index into the order. Entries 6, 7 and 8 hold slots 8, 7 and 1,
    // so the list reaches the last entry without wrapping around.
    m.orderPosition[1] = 6;
    struct Case {
        uint8_t dh;
        const char* third;
        const char* absent;
    };
    // With the designated hitter rule on, slot 9 bats where the order says slot 1. The two cases
    // swap the expected third name and the absent one.
    for (const Case& c : {Case{0, "Away Row1", "Away Row9"}, Case{1, "Away Row9", "Away Row1"}}) {
        SCOPED_TRACE(c.dh);
        SETTINGS_block.dhRule[2] = c.dh;
        // The second argument counts batters ahead from 0, so 2 asks for the third name in the
        // list.
        EXPECT_EQ(HUD_DueUpSlot(1, 2), c.dh ? 9 : 1);
        recorder.texts.clear();
        HUD_DrawDueUp();
        EXPECT_TRUE(shown("Due up:"));
        const hudtest::Text* first = findText("Away Row8");
        const hudtest::Text* second = findText("Away Row7");
        const hudtest::Text* third = findText(c.third);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        ASSERT_NE(third, nullptr);
        // Smaller y is higher on the screen, so this checks the order of the lines and not just
        // their presence.
        EXPECT_LT(first->y, second->y);
        EXPECT_LT(second->y, third->y);
        EXPECT_FALSE(shown(c.absent));
        EXPECT_TRUE(shown("18"));  // jersey of row 8
    }
}

// Notices are shown three to a page, in the order they were queued, and the widget updates turn
// the page. The arguments after the side are the row coming in, the row going out and the
// position.
TEST_F(HudCards, FiveNoticesShowThreeThenTwo) {
    std::strcpy(LANG_GameTexts[43], "Substitutions");
    for (int32_t i = 0; i < 5; ++i)
        ASSERT_EQ(HUD_QueueSubstitutionNotice(0, 15 + i, 2 + i, i == 0 ? 1 : 7), 0);
    // Returns the "For" lines, one per notice, as a measure of what the page holds. The recorder
    // keeps the page's other strings, so shown() can be asked about them after the call.
    const auto page = [&] {
        std::vector<std::string> in;
        recorder.texts.clear();
        HUD_DrawSubstitutionNotices(2);
        for (const hudtest::Text& t : recorder.texts)
            if (t.text.rfind("For ", 0) == 0) in.push_back(t.text);
        return in;
    };
    EXPECT_EQ(page(), (std::vector<std::string>{"For 12 Home Row2", "For 13 Home Row3", "For 14 Home Row4"}));
    EXPECT_TRUE(shown("Substitutions"));
    EXPECT_TRUE(shown("25  PH  Home Row15")) << "a pinch hitter for the pitcher's slot";
    EXPECT_TRUE(shown("26  CF  Home Row16"));
    // Enough updates to get past the first page; the exact update at which it turns is not pinned
    // down here.
    for (int32_t t = 0; t < 302; ++t) HUD_UpdateWidgets();
    EXPECT_EQ(page(), (std::vector<std::string>{"For 15 Home Row5", "For 16 Home Row6"}));
    recorder.texts.clear();
    HUD_DrawSubstitutionNotices(1);
    EXPECT_TRUE(recorder.texts.empty());
}

// Texts are compared whole, so leading and trailing blanks count; device 5 ends in one blank where
// device 0 has two. In C++ a hex escape swallows any hex digits that follow, so the blank between
// \x99 and Bunt also keeps the B out of the escape.
TEST_F(HudCards, HintLinesByDeviceType) {
    struct Case {
        int32_t device;
        const char* batting;
        const char* pitchingFirst;
    };
    const Case cases[] = {
        {0, "  A  Power  S  Normal  D  Bunt  ", "S+\x89\x88\x86 \x87 - Strike"},
        {5, "  \x97  Power  \x92  Normal  \x93  Bunt ", "\x92+\x89\x88\x86 \x87 - Strike"},
        {2, "  \x90  Power  \x98  Normal  \x99  Bunt  ", "\x98+\x89\x88\x86 \x87 - Strike"},
        {3, "  \x90  Power  \x91  Bunt  ", "\x90+\x89\x88\x86 \x87 - Strike"},
        {4, "  [ Left ] Normal   [ Right ] Power", "Left Click - Pitch Ball/Strike"},
        {6, "  \x90  Power  \x91  Normal  \x98  Bunt  ", "\x91+\x89\x88\x86 \x87 - Strike"},
        {9, " ", "S+\x89\x88\x86 \x87 - Strike"},
        {11, "  A  Power  S  Normal  D  Bunt  ", "S+\x89\x88\x86 \x87 - Strike"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(HUD_BattingHintText(c.device), c.batting) << c.device;
        char first[64], second[64];
        HUD_PitchingHintLines(c.device, first, second);
        EXPECT_STREQ(first, c.pitchingFirst) << c.device;
    }
    // The ball line names a different button from the strike line: for device 6 it is \x98 instead
    // of \x91.
    char first[64], second[64];
    HUD_PitchingHintLines(6, first, second);
    EXPECT_STREQ(second, "\x98+\x89\x88\x86 \x87 - Ball");
}

TEST_F(HudCards, ThePitcherLineNeedsItsFlag) {
    MatchState& m = MATCH_state;
    // SetUp leaves the line score off, so it is switched on here and the flag is the one thing
    // that varies between the two draws.
    m.lineScoreShown = 1;
    for (int32_t flag : {1, 0}) {
        HUD_SetPitcherLineFlag(flag);
        recorder.texts.clear();
        HUD_DrawPitcherLine();
        EXPECT_EQ(shown("Home Row1"), flag == 1);
        EXPECT_EQ(shown("11"), flag == 1);
    }
}

}  // namespace

namespace {

// ---- The panels' pixels through the software render module ------------------------------

constexpr int32_t LOGO = 32;

class HudSoftwarePanels : public hudboardtest::SoftwareBoard {
  protected:
    void SetUp() override {
        SoftwareBoard::SetUp();
        // Whatever feeds the pixels has to be fixed, or the checksums would depend on what ran
        // earlier. That covers the uniform choice, the logo parts, the names and the meter.
        std::fill(std::begin(FACE_UniformSide), std::end(FACE_UniformSide), 0);
        tiles_.part(36, 0, 0, LOGO, LOGO);
        tiles_.part(140, 16, 16, 16 + LOGO, 16 + LOGO);
        MatchState& m = MATCH_state;
        hudboardtest::actorsOnOwnRows();
        for (int32_t row = 0; row < 10; ++row) {
            m.playerRecords[1][row].w[1] = static_cast<uint32_t>(20 + row) << 3;
            std::snprintf(m.names[1][row], 32, "Batter %d", row);
        }
        const uint8_t order[9] = {2, 3, 4, 5, 6, 9, 8, 7, 1};
        std::memcpy(m.battingOrder[1], order, sizeof order);
        // Entries 3, 4 and 5 of the order are due: slots 5, 6 and 9.
        m.orderPosition[1] = 3;
        m.batter = 13;
        m.pitcher = 2;
        m.hudState = 1;
        SETTINGS_block.optionWord = 0x4000;
        // The reset comes first because the meter is a global that may carry values from another
        // test; the two fields are then set on top of it.
        HUD_ResetPitchMeter();
        HUD_Meter.visible = 1;
        HUD_Meter.percent = 47;
    }
    void TearDown() override {
        HUD_ResetPitchMeter();
        SoftwareBoard::TearDown();
    }
    // The order of the calls is part of the result, since a later panel would paint over an
    // earlier one where they meet.
    std::vector<uint16_t> draw() {
        return page([] {
            HUD_DrawBatterStats(0, 1, 0);
            HUD_DrawDueUp();
            HUD_DrawPitchMeter();
        });
    }
};

class HudSoftwarePanels800 : public HudSoftwarePanels {
  protected:
    // Rerunning the scene with a larger screen covers the scaled layout, 1.25 times the 640x480
    // one.
    int32_t width() const override { return 800; }
    int32_t height() const override { return 600; }
};

TEST_F(HudSoftwarePanels, At640x480TheCardDueUpAndMeterMatchTheirChecksum) {
    const std::vector<uint16_t> page = draw();
    // A plain floor on the painted pixels tells an almost empty page from one whose details moved,
    // which the checksum cannot do.
    EXPECT_GT(hudboardtest::painted(page), 5000);
    EXPECT_EQ(page_checksum(page), 331147122u) << hudboardtest::painted(page);
}

TEST_F(HudSoftwarePanels800, At800x600TheCardDueUpAndMeterMatchTheirChecksum) {
    const std::vector<uint16_t> page = draw();
    EXPECT_GT(hudboardtest::painted(page), 5000);
    EXPECT_EQ(page_checksum(page), 3186206468u) << hudboardtest::painted(page);
}

}  // namespace
