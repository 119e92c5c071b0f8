#pragma once
// A match in the third inning with the visitors batting and its scoreboard on, drawn through
// the recording render module (or the software one), for the HUD's panel tests.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/broadcast/camera.h"
#include "game/broadcast/caption.h"
#include "game/ingame/hud.h"
#include "game/ingame/hudboard.h"
#include "game/league/settings.h"
#include "game/match/field.h"
#include "game/match/matchstate.h"
#include "game/shell/lang.h"
#include "tests/game/ingame/hud_fixture.h"
#include "tests/game/render/recording_fixture.h"

namespace hudboardtest {

using hudtest::findText;
using hudtest::recorder;

constexpr int32_t HOME_TEAM = 3, AWAY_TEAM = 7;
constexpr int32_t DIAMOND = 40;  // the diamond picture's size at 640 x 480
constexpr int32_t MARKER = 8;

// Actor i of each side on roster row i, in field slot i.
inline void actorsOnOwnRows() {
    for (int32_t i = 0; i < MATCH_ACTOR_COUNT; ++i)
        MATCH_state.actors[i].flags =
            (static_cast<uint32_t>(i / 10) << 8) | (static_cast<uint32_t>(i % 10) << 3);
}

inline void setTotals(int side, uint8_t runs, uint8_t hits, uint8_t errors) {
    TeamTotals& t = MATCH_state.totals[side];
    t.runs = runs;
    t.hits = hits;
    t.errors = errors;
}

// The pictures of the diamond and the runner markers over the tiles.
inline void boardPictures(hudtest::PartTiles& tiles) {
    tiles.part(279, 0, 0, DIAMOND, DIAMOND);
    tiles.part(280, 0, 0, DIAMOND, DIAMOND);
    const int32_t markers[6] = {338, 382, 381, 391, 393, 392};
    for (int i = 0; i < 6; ++i) tiles.part(markers[i], 8 * i, 40, 8 * i + MARKER, 40 + MARKER);
}

// The match block (bound, on its field) in the third inning with the visitors batting and
// its scoreboard on; the teams are called HOME and AWAY.
inline void thirdInning() {
    MATCH_BindState();
    FIELDER_InitFieldGeometry();
    MatchState& m = MATCH_state;
    m.runByte = 1;
    m.inning = 3;
    m.battingSide = 1;
    m.teams[0] = HOME_TEAM;
    m.teams[1] = AWAY_TEAM;
    m.hudState = 1;
    m.lineScoreShown = 1;
    m.frameTicks = 1;
    m.flowState = 6;
    for (uint8_t& s : m.padSides) s = 2;
    m.padSides[0] = 0;
    std::strcpy(LANG_GameTexts[LANG_TeamGameTextId155(HOME_TEAM)], "HOME");
    std::strcpy(LANG_GameTexts[LANG_TeamGameTextId155(AWAY_TEAM)], "AWAY");
}

// Visitors' slot k (actor 10 + k) on a base at a field point.
inline PlayerActor& runner(int32_t base, int32_t k, int32_t x, int32_t z) {
    MatchState& m = MATCH_state;
    PlayerActor& a = m.actors[10 + k];
    a.pos[0] = x;
    a.pos[2] = z;
    a.base = static_cast<uint8_t>(base == 0 ? 1 : base);
    a.target = a.base;
    m.runnerSlot[base] = static_cast<uint32_t>(10 + k + 1);
    return a;
}

// A match in the third inning with the visitors batting, its scoreboard on, the pictures
// of the diamond and the runner markers in place, drawn through the recording module.
class HudBoard : public hudtest::HudFonts {
  protected:
    void SetUp() override {
        HudFonts::SetUp();
        ASSERT_TRUE(openDisplay());
        ASSERT_TRUE(tiles_.make());
        load(renderClass(), width(), height(), record());
        DTEX_layoutslots();
        boardPictures(tiles_);
        MATCH_state = MatchState{};
        thirdInning();
        CAMERA_State = CameraState{};
        SETTINGS_block = GameSettings{};
        CAPTION_Clear();
        HUD_ResetWidgets();
        HUD_EndKindFilter();
        display_.mark();
        recorder.texts.clear();
    }
    void TearDown() override {
        MATCH_state = MatchState{};
        HUD_ResetWidgets();
        HudFonts::TearDown();
    }
    virtual bool openDisplay() { return display_.open(); }
    virtual int32_t renderClass() const { return RENDERCLASS_VOODOO2; }
    virtual int32_t width() const { return 640; }
    virtual int32_t height() const { return 480; }
    virtual bool record() const { return true; }

    // The textured quads of a part drawn since the mark: their left, top, width and height.
    struct Sprite {
        float x, y, w, h, u;
    };
    std::vector<Sprite> sprites() const {
        std::vector<Sprite> out;
        for (const recdisplay::Call& c : display_.calls())
            if (c.entry == recording::QUAD && c.vertices.size() == 4 && c.vertices[0].colour == 0xFFFFFFFF)
                out.push_back({c.vertices[0].x, c.vertices[0].y, c.vertices[2].x - c.vertices[0].x,
                               c.vertices[2].y - c.vertices[0].y, c.vertices[0].u});
        return out;
    }
    const Sprite* diamond() const {
        static Sprite found;
        for (const Sprite& s : sprites())
            if (s.w >= DIAMOND * HUD_Metrics.xScale - 1 && s.h >= DIAMOND * HUD_Metrics.yScale - 1) {
                found = s;
                return &found;
            }
        return nullptr;
    }
    void frame() {
        display_.mark();
        recorder.texts.clear();
        HUD_DrawWidgets();
    }
    recdisplay::Display display_;
    hudtest::PartTiles tiles_;
};

// The same board drawn through the software render module onto a black page.
class SoftwareBoard : public HudBoard {
  protected:
    bool openDisplay() override {
        return display_.open((std::string("!") + HWSOFT_MODULEDIR + "/hwsoft.so").c_str(), 2, width(),
                             height());
    }
    int32_t renderClass() const override { return RENDERCLASS_SOFTWARE; }
    bool record() const override { return false; }
    std::vector<uint16_t> page(const std::function<void()>& draw) {
        VEXHAL_procs.setstate(STATE_DITHER, 0);
        VEXHAL_procs.window(2);
        std::vector<uint16_t> out(static_cast<size_t>(width()) * height(), 0);
        EXPECT_EQ(VEXHAL_procs.writerect(0, 0, width(), height(), out.data()), 1);
        draw();
        EXPECT_EQ(VEXHAL_procs.readrect(0, 0, width(), height(), out.data()), 1);
        return out;
    }
};

inline int32_t painted(const std::vector<uint16_t>& page) {
    int32_t n = 0;
    for (uint16_t p : page) n += p != 0;
    return n;
}

}  // namespace hudboardtest
