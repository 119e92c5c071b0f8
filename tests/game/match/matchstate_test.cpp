#include "game/match/matchstate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

TEST(MatchStateHandles, ResolveWithinTheBlockAskedOf) {
    auto a = std::make_unique<MatchState>();
    auto b = std::make_unique<MatchState>();
    std::memset(a.get(), 0, sizeof(MatchState));
    a->batter = 13;
    a->boxPoint = 23;
    a->plateUmpire = 1;
    a->actors[12].pad = 3;
    a->actors[12].record = MATCH_RecordHandle(1, 4);
    a->boxPoints[0] = {-48, 0, -48};
    a->playerRecords[1][4].w[0] = 0x1234;
    std::memcpy(b.get(), a.get(), sizeof(MatchState));

    for (MatchState* m : {a.get(), b.get()}) {
        PlayerActor* batter = MATCH_Actor(*m, m->batter);
        ASSERT_EQ(batter, &m->actors[12]);
        EXPECT_EQ(MATCH_ActorHandle(*m, batter), 13u);
        EXPECT_EQ(MATCH_Pad(*m, batter->pad), &m->pads[2]);
        EXPECT_EQ(MATCH_Record(*m, batter->record)->w[0], 0x1234u);
        EXPECT_EQ(MATCH_FieldPoint(*m, m->boxPoint), &m->boxPoints[0]);
        EXPECT_EQ(MATCH_Umpire(*m, m->plateUmpire), &m->umpires[0]);
    }
}

TEST(MatchStateHandles, NoneAndOutOfRange) {
    auto m = std::make_unique<MatchState>();
    std::memset(m.get(), 0, sizeof(MatchState));
    EXPECT_EQ(MATCH_Actor(*m, 0), nullptr);
    EXPECT_EQ(MATCH_Actor(*m, 21), nullptr);
    EXPECT_EQ(MATCH_Record(*m, 51), nullptr);
    EXPECT_EQ(MATCH_FieldPoint(*m, 47), nullptr);
    EXPECT_EQ(MATCH_RecordHandle(2, 0), 0u);
    EXPECT_EQ(MATCH_RecordHandle(0, 25), 0u);
    EXPECT_EQ(MATCH_ActorHandle(*m, nullptr), 0u);
    EXPECT_TRUE(MATCH_HandlesValid(*m));

    // Every slot of a handle table maps to a distinct place and back.
    for (uint32_t h = 1; h <= MATCH_FIELD_POINTS; ++h)
        EXPECT_EQ(MATCH_FieldPointHandle(*m, MATCH_FieldPoint(*m, h)), h) << h;
    EXPECT_EQ(MATCH_FieldPoint(*m, 29), &m->basePoint[0]);
    EXPECT_EQ(MATCH_FieldPoint(*m, 46), &m->leadPoint[2]);
}

TEST(MatchStateHandles, ValidationRefusesEachKindOutOfRange) {
    struct Case {
        const char* what;
        void (*spoil)(MatchState&);
    };
    const Case cases[] = {
        {"role", [](MatchState& m) { m.chaser = 21; }},
        {"umpire", [](MatchState& m) { m.plateUmpire = 5; }},
        {"box point", [](MatchState& m) { m.boxPoint = 47; }},
        {"word 99,028", [](MatchState& m) { m.reference182D4 = 21; }},
        {"word 99,348", [](MatchState& m) { m.reference18414 = 21; }},
        {"pad player", [](MatchState& m) { m.pads[7].player = 21; }},
        {"actor pad", [](MatchState& m) { m.actors[3].pad = 9; }},
        {"actor record", [](MatchState& m) { m.actors[3].record = 51; }},
        {"swing timer", [](MatchState& m) { m.actors[3].swingTimer = 9; }},
    };
    auto m = std::make_unique<MatchState>();
    for (const Case& c : cases) {
        std::memset(m.get(), 0, sizeof(MatchState));
        m->chaser = 20;
        m->plateUmpire = 4;
        ASSERT_TRUE(MATCH_HandlesValid(*m));
        c.spoil(*m);
        EXPECT_FALSE(MATCH_HandlesValid(*m)) << c.what;
    }
}

}  // namespace
