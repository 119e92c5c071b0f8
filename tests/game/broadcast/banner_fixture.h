/*
 * Prepares the global glyph, text, match and banner state for a test and captures what the
 * renderers draw. SetUp saves the global tables, fills them with known values and registers record
 * as the letter observer, so drawn letters gather in drawnLetters. coloured empties that list,
 * sets the clock and runs one renderer, so it returns a single frame. TearDown unhooks the
 * observer and puts the tables back, since later tests share the same globals.
 */
#pragma once
// Glyph shapes for the banners' letters (every glyph 40 x 39 pixels, untextured), a match
// block with two named teams, and a record of the letters the renderers draw.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/broadcast/banner.h"
#include "game/match/matchstate.h"
#include "game/render/scene.h"
#include "game/render/uniform.h"
#include "game/shell/lang.h"

namespace bannertest {

constexpr int32_t GLYPH_WIDTH = 40, GLYPH_HEIGHT = 39;

// The static inside an inline function is one object for the whole program, so the observer and
// the tests share one list even across source files.
inline std::vector<BannerLetterDraw>& drawnLetters() {
    static std::vector<BannerLetterDraw> letters;
    return letters;
}
inline void record(const BannerLetterDraw& d) { drawnLetters().push_back(d); }

class Banners : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memcpy(saved, &UNIFORM_PartTextures[UNIFORM_PT_SEO], sizeof saved);
        for (SHAPE& s : shapes) s = SHAPE{0, {0, 0, 0}, GLYPH_WIDTH, GLYPH_HEIGHT, 0, 0, 0};
        for (int32_t i = 0; i < GLYPHS; ++i) {
            PartTexture& e = UNIFORM_PartTextures[UNIFORM_PT_SEO + i];
            e.shape = &shapes[i];
            e.texture = nullptr;
        }
        std::memcpy(savedNames, &LANG_GameTexts[190], sizeof savedNames);
        std::snprintf(LANG_GameTexts[190 + 3], LANG_TEXTSIZE, "%s", "HARBOR");
        std::snprintf(LANG_GameTexts[190 + 20], LANG_TEXTSIZE, "%s", "RIVERMEN");
        MATCH_state = MatchState{};
        // Names start at text 190, so team 3 reads entry 193 and team 20 entry 210, the two filled
        // above.
        MATCH_state.teams[0] = 3;   // home
        MATCH_state.teams[1] = 20;  // visitors
        SCENE_ResetBannerState();
        drawnLetters().clear();
        BANNER_SetLetterObserverForTest(record);
    }
    void TearDown() override {
        BANNER_SetLetterObserverForTest(nullptr);
        SCENE_ResetBannerState();
        std::memcpy(&UNIFORM_PartTextures[UNIFORM_PT_SEO], saved, sizeof saved);
        std::memcpy(&LANG_GameTexts[190], savedNames, sizeof savedNames);
    }
    static std::string letters() {
        std::string out;
        for (int32_t i = 0; i < BANNER_State.count; ++i) out += BANNER_State.letters[i].character;
        return out;
    }
    // The coloured (opaque, not black) letters drawn at clock t.
    static std::vector<BannerLetterDraw> coloured(int32_t t, int32_t (*renderer)(),
                                                  int32_t* result = nullptr) {
        drawnLetters().clear();
        SCENE_BannerClock = t;
        const int32_t r = renderer();
        if (result != nullptr) *result = r;
        std::vector<BannerLetterDraw> out;
        // Black copies and translucent letters are left out here but stay in drawnLetters for
        // tests that look at them.
        for (const BannerLetterDraw& d : drawnLetters())
            if (!d.translucent && d.colour != 0) out.push_back(d);
        return out;
    }
    static constexpr int32_t GLYPHS = UNIFORM_PT_SHADOWS - UNIFORM_PT_SEO;
    PartTexture saved[GLYPHS];
    SHAPE shapes[GLYPHS];
    LANG_Text savedNames[40];
};

}  // namespace bannertest
