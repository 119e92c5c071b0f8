#include <gtest/gtest.h>

#include "tests/game/render/stadium_fixture.h"
#include "game/shell/apprand.h"
#include "tolm/cmn/loadshp.h"

using namespace stadiumwriter;

namespace {

// A 64 x 32 texture for every face.
struct TextureOf64 {
    SHAPE shape{};
    StadiumTexture texture{};
    TextureOf64() {
        shape.width = 64;
        shape.height = 32;
        texture.shape = &shape;
    }
};

}  // namespace

struct PolyEffects_ : StadiumFixture {
    TextureOf64 tex;
    PolyEffects* fx = nullptr;
    void SetUp() override {
        StadiumFixture::SetUp();
        POLYFX_FrameFactor = 1.0f;
        POLYFX_FrameTicks = 1;
        for (int32_t& c : POLYFX_Counters) c = 0;
    }
    void TearDown() override {
        STADIUM_FreePolyEffects(fx);
        STADIUM_Textures = nullptr;
        STADIUM_TextureTotal = 0;
        StadiumFixture::TearDown();
    }
    // Builds one quad per face flag word.
    void build(const std::vector<uint16_t>& flags) {
        std::vector<Object> objects;
        for (uint16_t f : flags) objects.push_back(quad(0x2, 0, 0, 10, 10, 0, f));
        ASSERT_EQ(load(objects), 1);
        STADIUM_Textures = &tex.texture;
        STADIUM_TextureTotal = 1;
        ASSERT_EQ(STADIUM_BuildPolygons(&STADIUM_Objects, nullptr, &tex.texture, 1), 1);
        fx = STADIUM_BuildPolyEffects();
        ASSERT_NE(fx, nullptr);
    }
    StadiumPolygon* poly(int i) { return STADIUM_Objects.groups[2].objects[i] ? findPoly(i) : nullptr; }
    // Polygons are pushed at the head of layer 0, so object i is (count - 1 - i) in the list.
    StadiumPolygon* findPoly(int i) {
        StadiumPolygon* p = STADIUM_Layers.heads[2][0];
        for (int k = STADIUM_Objects.groups[2].count - 1; k > i; --k) p = p->next;
        return p;
    }
};

TEST_F(PolyEffects_, PlainStadiumBuildsEmptyListsAndNothingMoves) {
    build({0, 0x100});
    for (const auto* set : {&fx->scrolls, &fx->hits})
        for (const auto& l : set->lists) EXPECT_EQ(l.count, 0);
    EXPECT_EQ(fx->blinkerCount, 0);
    EXPECT_EQ(fx->restartTimer, 500);
    for (int i = 0; i < 600; ++i) POLYFX_Animate(fx);
    EXPECT_FLOAT_EQ(poly(0)->v[2].u, 1.0f);
}

TEST_F(PolyEffects_, QuadsJoinTheListsTheirFlagsName) {
    build({0x200, 0x400, 0x08, 0x08 | 0x200, 0x08 | 0x400, 0x08 | 0x800, 0x04, 0x20 | 0x04 | 3});
    EXPECT_EQ(fx->scrolls.lists[0].count, 0);
    EXPECT_EQ(fx->scrolls.lists[1].count, 1);
    EXPECT_EQ(fx->scrolls.lists[2].count, 1);
    EXPECT_EQ(fx->hits.lists[0].count, 1);
    EXPECT_EQ(fx->hits.lists[1].count, 1);
    EXPECT_EQ(fx->hits.lists[2].count, 1);
    EXPECT_EQ(fx->blinkerCount, 1) << "a scoreboard quad never blinks";
    EXPECT_EQ(fx->slots[7].poly, poly(7));  // 0x04 is part of the slot number here
    // Flip: span and rate are the u distance of vertices 2 and 0.
    EXPECT_FLOAT_EQ(fx->hits.lists[0].entries[0].rate, 1.0f);
    EXPECT_EQ(fx->hits.lists[0].entries[0].active, 0);
    // u scroll rate (b + 1) / W.
    EXPECT_FLOAT_EQ(fx->scrolls.lists[1].entries[0].rate, 1.0f / 64);
    EXPECT_FLOAT_EQ(fx->scrolls.lists[2].entries[0].rate, 1.0f / 32);
}

TEST_F(PolyEffects_, ScrollStepIsCappedAtHalfARate) {
    // Rate bits 11..14 = 3 and bit 15: -(16 - 3) = -13 before the width.
    build({static_cast<uint16_t>(0x200 | 0x8000 | (3 << 11)), static_cast<uint16_t>(0x200 | (1 << 11))});
    // The lists follow the layer lists, which hold the last object first.
    PolyEffect& backwards = fx->scrolls.lists[1].entries[1];
    EXPECT_EQ(backwards.poly, poly(0));
    EXPECT_FLOAT_EQ(backwards.rate, -13.0f / 64);
    struct Case {
        float factor, step;
    };
    for (const Case c : {Case{3.0f, 0.5f}, Case{1.0f, 0.5f}, Case{0.5f, 0.25f}}) {
        POLYFX_FrameFactor = c.factor;
        const float before = poly(1)->v[0].u;
        POLYFX_StepScrolls(&fx->scrolls, 0);
        EXPECT_FLOAT_EQ(poly(1)->v[0].u - before, c.step * 2.0f / 64) << c.factor;
    }
}

TEST_F(PolyEffects_, ToAndFroScrollStopsAtItsLimitAndRestartsEvery500) {
    build({0x200 | 0x80});
    PolyEffect& e = fx->scrolls.lists[1].entries[0];
    EXPECT_FLOAT_EQ(e.rate, 0.02f);
    EXPECT_FLOAT_EQ(e.limit, 0.25f);
    // 0.01 a frame of offset x span 0.5 = 0.005: the limit comes after 50 frames.
    for (int i = 0; i < 60; ++i) POLYFX_Animate(fx);
    EXPECT_EQ(e.active, 0);
    EXPECT_FLOAT_EQ(e.offset, 0.25f);
    EXPECT_FLOAT_EQ(e.rate, -0.02f);
    EXPECT_NEAR(poly(0)->v[0].u, 0.5f, 1e-4);
    for (int i = 60; i < 499; ++i) POLYFX_Animate(fx);
    EXPECT_EQ(e.active, 0);
    // The 500th frame restarts it from offset 0; with its rate reversed it stops at once
    // and turns forward again, so the next restart moves it another half.
    POLYFX_Animate(fx);
    EXPECT_EQ(fx->restartTimer, 500);
    EXPECT_FLOAT_EQ(e.rate, 0.02f);
    EXPECT_NEAR(poly(0)->v[0].u, 0.5f, 1e-4);
    for (int i = 0; i < 560; ++i) POLYFX_Animate(fx);
    EXPECT_NEAR(poly(0)->v[0].u, 1.0f, 1e-4);
}

TEST_F(PolyEffects_, FlipTogglesOncePerActivation) {
    build({0x08});
    PolyEffect& flip = fx->hits.lists[0].entries[0];
    flip.active = 1;  // as the ball physics does on a hit
    POLYFX_Animate(fx);
    EXPECT_FLOAT_EQ(poly(0)->v[0].u, 1.0f);
    EXPECT_FLOAT_EQ(poly(0)->v[2].u, 2.0f);
    EXPECT_FLOAT_EQ(flip.rate, -1.0f);
    POLYFX_Animate(fx);
    EXPECT_FLOAT_EQ(poly(0)->v[0].u, 1.0f) << "inactive until the next hit";
}

TEST_F(PolyEffects_, SecondHomeRunRestartsTheBlinking) {
    build({0x04});
    APP_Srand(1);
    POLYFX_FrameTicks = 100;
    STADIUM_EventWord = 0x100;
    POLYFX_Animate(fx);
    STADIUM_EventWord = 0;
    EXPECT_EQ(fx->blinkTime, 500);
    for (int i = 0; i < 4; ++i) POLYFX_Animate(fx);
    EXPECT_EQ(fx->blinkTime, 100);
    STADIUM_EventWord = 0x100;
    POLYFX_Animate(fx);
    STADIUM_EventWord = 0;
    EXPECT_EQ(fx->blinkTime, 500);
    for (int i = 0; i < 5; ++i) POLYFX_Animate(fx);
    EXPECT_EQ(fx->blinkTime, 0);
    // Once the time is out the quad keeps its last state and nothing draws a number.
    APP_Srand(7);
    const int expected = APP_Rand();
    APP_Srand(7);
    POLYFX_Animate(fx);
    EXPECT_EQ(APP_Rand(), expected);
}

TEST_F(PolyEffects_, BlinkersLightAndDarkenFromTheAppGenerator) {
    build({0x00, 0x04});
    POLYFX_FrameTicks = 1;
    STADIUM_EventWord = 0x100;
    // Find a seed whose first draw has low bits 0 (dark) and whose next draw sets the countdown.
    uint32_t seed = 0;
    for (;; ++seed) {
        APP_Srand(seed);
        if ((APP_Rand() & 15) == 0) break;
    }
    APP_Srand(seed);
    APP_Rand();
    const int countdown = (APP_Rand() & 63) + 60;
    APP_Srand(seed);
    POLYFX_Animate(fx);
    EXPECT_EQ(poly(1)->flags & 0x04, 0);
    EXPECT_EQ(fx->blinkers[0].countdown, countdown);
}

TEST_F(PolyEffects_, ScoreboardShowsUnitsAndTens) {
    build({0x20 | 0, 0x20 | 1, 0x20 | 4, 0x20 | 5, 0x20 | 8});
    POLYFX_Counters[0] = 42;   // side 0 runs
    POLYFX_Counters[2] = 123;  // side 0 hits: tens digit 12 shows 2
    POLYFX_Counters[4] = 7;    // side 0 errors
    POLYFX_Animate(fx);
    const float w = 16.0f * (1.0f / 64);
    auto left = [&](int i) { return poly(i)->v[2].u; };
    EXPECT_FLOAT_EQ(left(0), 4 * w);
    EXPECT_FLOAT_EQ(left(1), 2 * w);
    EXPECT_FLOAT_EQ(poly(1)->v[0].u, 3 * w);
    EXPECT_FLOAT_EQ(left(2), 2 * w);
    EXPECT_FLOAT_EQ(left(3), 3 * w);
    EXPECT_FLOAT_EQ(left(4), 7 * w);
    // Unchanged counters leave the quads alone.
    poly(4)->v[2].u = -1.0f;
    POLYFX_Animate(fx);
    EXPECT_FLOAT_EQ(left(4), -1.0f);
}
