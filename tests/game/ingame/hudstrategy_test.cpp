/*
 * Covers the strategy panels of both managers and the pitch menu, from the text of single lines to
 * whole panels drawn into a text recorder. The line and click-value helpers are tested directly
 * for several devices. The drawing tests then set held buttons, devices and pitcher records in the
 * global match state, draw, and look up the recorded texts by content. With the mouse, the defense
 * panel also registers hotspots, and their highlight depends on the cursor at the time of drawing.
 */
#include "game/ingame/hudstrategy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/ingame/aim.h"
#include "game/ingame/hudcards.h"
#include "game/ingame/hudpanels.h"
#include "game/league/player.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "tests/game/ingame/hudboard_fixture.h"

namespace {

using hudtest::findText;
using hudtest::recorder;

constexpr int32_t KEYBOARD = 0, MOUSE = 4;

// The home side fields with its manager on controller 0; the visitors bat, managed from
// controller 1.
class HudStrategy : public hudboardtest::HudBoard {
  protected:
    void SetUp() override {
        HudBoard::SetUp();
        MatchState& m = MATCH_state;
        // These entries hold a controller number counted from 0, so the 1 here refers to pads[1].
        // An actor's pad counts from 1 instead, with 0 for no controller.
        m.cpuManager[0] = 1;
        m.cpuManager[1] = 0;
        m.padSides[1] = 1;
        m.pitcher = 2;
        m.batter = 13;
        hudboardtest::actorsOnOwnRows();
        AIM_Init();
        // Keeps the cursor off every line, so that no text is highlighted until a test moves it.
        AIM_SetCursor(-100, -100);
    }
    void TearDown() override {
        AIM_Init();
        HudBoard::TearDown();
    }
    // Lists everything recorded, for the failure message when an expected text is not found.
    static std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const hudtest::Text& t : recorder.texts) out.push_back(t.text);
        return out;
    }
};

TEST_F(HudStrategy, OffenseLinesByDevice) {
    struct Case {
        int32_t device;
        const char* lines[3];
    };
    // The space after each symbol also ends the hex escape: A, C and D are hex digits, so \x97
    // written directly before Aggressive would be read as a longer number.
    const Case cases[] = {
        {KEYBOARD, {"A Aggressive Baserunning", "S Normal Baserunning", "D Cautious Baserunning"}},
        {3, {"A Aggressive Baserunning", "S Normal Baserunning", "D Cautious Baserunning"}},
        {7, {"\x97 Aggressive Baserunning", "\x92 Normal Baserunning", "\x93 Cautious Baserunning"}},
        {2, {"\x90 Aggressive Baserunning", "\x98 Normal Baserunning", "\x99 Cautious Baserunning"}},
        {6, {"\x90 Aggressive Baserunning", "\x91 Normal Baserunning", "\x98 Cautious Baserunning"}},
        {MOUSE, {"Aggressive Baserunning", "Normal Baserunning", "Cautious Baserunning"}},
    };
    char line[HUD_STRATEGY_LINE];
    for (const Case& c : cases)
        for (int32_t i = 0; i < 3; ++i) {
            HUD_OffenseLine(i, c.device, line);
            EXPECT_STREQ(line, c.lines[i]) << c.device << " " << i;
        }
    // A click value joins the button that holds the panel open, 0x100, with the key of the line:
    // 0x8000 + 0x100 = 0x8100.
    EXPECT_EQ(HUD_OffenseClickValue(0), 0x8100);
    EXPECT_EQ(HUD_OffenseClickValue(2), 0x2100);
}

TEST_F(HudStrategy, DefenseLinesByDevice) {
    struct Case {
        int32_t group, choice, device;
        const char* line;
        int32_t value;
    };
    // The value is the group's button, 0x100 for the outfield or 0x200 for the infield, plus the
    // choice's own bit: 0x20 + 0x100 = 0x120 and 0x1000 + 0x200 = 0x1200. In choices 4 to 7 two
    // spaces separate key and text, and the mouse line keeps them although it has no key.
    const Case cases[] = {
        {HUD_GROUP_OUTFIELD, 0, KEYBOARD, "\x87Outfield Right", 0x120},
        {HUD_GROUP_OUTFIELD, 0, MOUSE, "Outfield Right", 0x120},
        {HUD_GROUP_OUTFIELD, 4, KEYBOARD, "S  Outfield Normal", 0x4100},
        {HUD_GROUP_OUTFIELD, 4, MOUSE, "  Outfield Normal", 0x4100},
        {HUD_GROUP_OUTFIELD, 4, 1, "\x92  Outfield Normal", 0x4100},
        {HUD_GROUP_INFIELD, 3, MOUSE, "Infield In", 0x240},
        {HUD_GROUP_INFIELD, 5, KEYBOARD, "W  Double Play Depth", 0x1200},
        {HUD_GROUP_INFIELD, 6, 2, "\x90  Guard Lines", 0x8200},
        {HUD_GROUP_INFIELD, 7, 6, "\x98  Prep for Bunt", 0x2200},
        {HUD_GROUP_INFIELD, 7, 3, "D  Prep for Bunt", 0x2200},
    };
    char line[HUD_STRATEGY_LINE];
    for (const Case& c : cases) {
        HUD_DefenseLine(c.group, c.choice, c.device, line);
        EXPECT_STREQ(line, c.line) << c.group << " " << c.choice << " " << c.device;
        EXPECT_EQ(HUD_DefenseClickValue(c.group, c.choice), c.value);
    }
}

TEST_F(HudStrategy, TheOffensePanelNeedsAManagerHoldingItsButton) {
    MatchState& m = MATCH_state;
    struct Case {
        uint8_t manager;
        uint16_t held;
        bool shown;
    };
    // Manager 8 gets no panel even with the button held, and manager 1 gets none without it; only
    // the last case meets both conditions.
    for (const Case& c : {Case{8, 0x100, false}, Case{1, 0, false}, Case{1, 0x100, true}}) {
        m.cpuManager[0] = c.manager;
        m.pads[1].held = c.held;
        recorder.texts.clear();
        HUD_DrawOffenseStrategy();
        EXPECT_EQ(findText("A Aggressive Baserunning") != nullptr, c.shown)
            << int(c.manager) << " " << c.held;
    }
}

TEST_F(HudStrategy, WithTheMouseTheDefenseChoicesAreClickTargets) {
    MatchState& m = MATCH_state;
    m.pads[0].held = 0x100;
    EXPECT_EQ(HUD_DefenseGroup(), HUD_GROUP_OUTFIELD);
    m.pads[0].held = 0x300;
    EXPECT_EQ(HUD_DefenseGroup(), HUD_GROUP_OUTFIELD) << "the outfield group comes first";
    m.pads[0].held = 0x200;
    EXPECT_EQ(HUD_DefenseGroup(), HUD_GROUP_INFIELD);
    m.pads[0].deviceType = MOUSE;
    // The mouse interface reads the mouse's controller slot (slot 1): it plays for the fielding side.
    m.pads[1].deviceType = MOUSE;
    m.padSides[1] = 0;
    // Has to follow the device and side changes above, because the mouse interface works out from
    // them whom it plays for.
    AIM_UpdateActivity();
    ASSERT_TRUE(AIM_FieldingMenusByMouse());
    recorder.texts.clear();
    HUD_DrawDefenseStrategy();
    EXPECT_NE(findText("Infield Right"), nullptr);
    EXPECT_NE(findText("Prep for Bunt"), nullptr);
    // Eight choices come first, in line order, then the dismiss target and last one that answers
    // the right button.
    ASSERT_EQ(AIM_HotspotCount(), 10);
    EXPECT_EQ(AIM_Hotspot(0)->value, 0x220);
    EXPECT_EQ(AIM_Hotspot(7)->value, 0x2200);
    EXPECT_EQ(AIM_Hotspot(8)->value, HUD_DISMISS_VALUE);
    EXPECT_EQ(AIM_Hotspot(9)->buttons, 2);
    // The line under the cursor turns pale yellow.
    const AimHotspot* second = AIM_Hotspot(1);
    // The position is read before the hotspots are cleared, and the cursor must be in place before
    // the second draw, since the colour is chosen while drawing.
    AIM_SetCursor(second->x + 1, second->y + 1);
    AIM_ClearHotspots();
    recorder.texts.clear();
    HUD_DrawDefenseStrategy();
    EXPECT_EQ(findText("Infield Out")->colour, HUD_GOLD) << "the text colours show pale yellow as gold";
    EXPECT_EQ(findText("Infield Left")->colour, HUD_WHITE);
}

TEST_F(HudStrategy, ThePitchMenuHasAColumnPerUsablePitchUpToFour) {
    struct Case {
        std::vector<int32_t> fields;  // pitch rating fields
        std::vector<const char*> names;
    };
    // Names are listed in the column order expected on screen, which is not the order of the field
    // numbers: 62 comes before 60 in the first case and 63 before 62 in the second.
    const Case cases[] = {
        {{59, 62, 60}, {"FAST", "SLDR", "CURV"}},
        {{59, 61, 63, 62}, {"FAST", "CHNG", "SINK", "SLDR"}},
    };
    MatchState& m = MATCH_state;
    m.actors[1].pad = 1;
    // The menu is centred on x = 320 and split evenly. If w were 240, three pitches would get
    // columns of 80 from x = 200, with centres at 240, 320 and 400.
    const int32_t w = HUD_TextWidth(HUD_PitcherLineSample()), left = 320 - w / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.size());
        MatchState& s = MATCH_state;
        s.pitcherIndex[0][1] = 0;
        PitcherRecord& r = s.pitcherRecords[0][0];
        r = PitcherRecord{};
        // A record holds four pitches: the kinds it has, each rated in its own slot.
        for (int32_t f : c.fields) r.mask = static_cast<uint8_t>(r.mask | (1u << PLAYER_FieldToPitchKind(f)));
        for (int32_t f : c.fields) {
            const int32_t slot = PLAYER_FindPitchSlot(&r, PLAYER_FieldToPitchKind(f));
            if (slot >= 0 && slot < 4) r.valueA[slot] = 80;
        }
        recorder.texts.clear();
        HUD_DrawPitchMenu();
        const int32_t n = static_cast<int32_t>(c.names.size()), column = w / n;
        for (int32_t i = 0; i < n; ++i) {
            const hudtest::Text* t = findText(c.names[i]);
            ASSERT_NE(t, nullptr) << c.names[i] << " among " << testing::PrintToString(texts());
            // Every name has four letters at 8 pixels each, so its middle is 16 to the right of
            // its start. The tolerance of 2 absorbs the integer divisions.
            const float centre = t->x + 4.0f * 8.0f / 2.0f;
            EXPECT_NEAR(centre, left + i * column + column / 2, 2.0f) << c.names[i];
        }
        EXPECT_NE(findText(HUD_PitchKey(1, KEYBOARD)), nullptr) << "the keys under the names";
    }
}

// A pitcher no controller is linked to shows the keys only while he stands set on the rubber
// waiting for his pitch; his other bytes say nothing about it.
TEST_F(HudStrategy, WithoutAControllerTheKeysShowWhileTheSetPitcherWaitsForHisPitch) {
    MatchState& m = MATCH_state;
    m.pitcherIndex[0][1] = 0;
    PitcherRecord& r = m.pitcherRecords[0][0];
    r = PitcherRecord{};
    r.mask = static_cast<uint8_t>(1u << PLAYER_FieldToPitchKind(59));
    r.valueA[PLAYER_FindPitchSlot(&r, PLAYER_FieldToPitchKind(59))] = 80;
    PlayerActor& pitcher = m.actors[1];
    pitcher.pad = 0;
    struct Case {
        const char* what;
        uint32_t action;
        uint8_t pitchType, reaction;
        bool keys;
    };
    // The first two rows differ only in the pitch type, so choosing a pitch is what hides the
    // keys. The last two have no pitch yet but another action, and their reaction of 8 must not
    // bring the keys back.
    const Case cases[] = {
        {"set, no pitch yet", PITCH_ACTION_SET, PITCH_NONE, 0, true},
        {"set, pitch chosen", PITCH_ACTION_SET, PITCH_FAST, 0, false},
        {"on the rubber", PITCH_ACTION_ON_RUBBER, PITCH_NONE, 8, false},
        {"winding up", PITCH_ACTION_CHOSEN, PITCH_NONE, 8, false},
    };
    for (const Case& c : cases) {
        pitcher.action = c.action;
        pitcher.reaction = c.reaction;
        m.pitchType = c.pitchType;
        recorder.texts.clear();
        HUD_DrawPitchMenu();
        // The pitch names are drawn in all four cases; only the keys below them come and go.
        ASSERT_NE(findText("FAST"), nullptr) << c.what;
        EXPECT_EQ(findText(HUD_PitchKey(1, KEYBOARD)) != nullptr, c.keys) << c.what;
    }
    pitcher.action = 0;
    pitcher.reaction = 0;
    m.pitchType = PITCH_NONE;
}

TEST_F(HudStrategy, FiveOrMorePitchesStillMakeFourColumns) {
    struct Case {
        int32_t usable, columns;
    };
    // The count is capped at 4, so 5 and 8 give the same layout. It is tested on the helper alone
    // because a pitcher record has only four rating slots.
    for (const Case& c : {Case{1, 1}, Case{3, 3}, Case{4, 4}, Case{5, 4}, Case{8, 4}})
        EXPECT_EQ(HUD_PitchMenuColumns(c.usable), c.columns) << c.usable;
}

TEST_F(HudStrategy, PitchKeysByDevice) {
    struct Case {
        int32_t device;
        const char* keys[4];
    };
    // Device 3 uses pairs of symbols here, although its offense lines show the same letters as the
    // keyboard.
    const Case cases[] = {
        {KEYBOARD, {"S", "D", "A", "W"}},
        {MOUSE, {"S", "D", "A", "W"}},
        {8, {"\x92", "\x93", "\x97", "\x95"}},
        {2, {"\x98", "\x99", "\x90", "\x91"}},
        {3, {"\x89\x90", "\x86 \x90", "\x88\x90", "\x87\x90"}},
        {6, {"\x91", "\x98", "\x90", "\x99"}},
    };
    for (const Case& c : cases)
        for (int32_t p = 1; p <= 4; ++p)
            EXPECT_STREQ(HUD_PitchKey(p, c.device), c.keys[p - 1]) << c.device << " " << p;
}

}  // namespace
