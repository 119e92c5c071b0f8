#pragma once
// Side parts for the side exchange's two-process tests: each machine fills what it sends
// from a seed (random bytes made valid entry by entry), and both print one digest of every
// exchanged region and the seven random words.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/league/player.h"
#include "game/match/matchstate.h"
#include "game/netplay/sidexchange.h"

namespace sidepattern {

inline uint8_t* bytes_at(int32_t offset) { return reinterpret_cast<uint8_t*>(&MATCH_state) + offset; }

// Every entry of both sides made acceptable to the exchange's checks.
inline void make_valid() {
    MatchState& m = MATCH_state;
    for (int32_t n = 0; n < MATCH_ACTOR_COUNT; ++n) {
        PlayerActor& a = m.actors[n];
        a.pad = uint32_t(n % 9);
        a.record = 0;
        a.swingTimer = 0;
        a.arrivalCallback = 0;
        a.figure.callback = 0;
        a.position = uint8_t(n % 10);
        const uint32_t slot = uint32_t((a.flags >> ACTOR_SLOT_SHIFT) % 25);
        a.flags = (a.flags & ~(ACTOR_SLOT_MASK | ACTOR_SIDE)) | (slot << ACTOR_SLOT_SHIFT) |
                  (n >= 10 ? ACTOR_SIDE : 0u);
    }
    for (auto& side : m.playerRecords)
        for (PlayerRecord& r : side) {
            PLAYER_SetRecordField(&r, 10, PLAYER_GetRecordField(&r, 10) % 10);
            PLAYER_SetRecordField(&r, 29, PLAYER_GetRecordField(&r, 29) % 41);
        }
    for (auto& side : m.names)
        for (auto& name : side) name[31] = 0;
    for (auto& side : m.photoIds)
        for (uint16_t& id : side)
            if (id != 0xFFFF) id = uint16_t(id % PLAYER_ID_COUNT);
    for (uint8_t& count : m.rosterCounts) count = uint8_t(count % 26);
    for (auto& side : m.battingOrder)
        for (uint8_t& k : side) k = uint8_t(k % 25);
    for (auto& side : m.pitcherIndex)
        for (uint8_t& row : side) row = row % 19 == 18 ? 255 : uint8_t(row % 19);
}

// Random bytes from the seed into what this machine sends, then made valid.
inline void fill(const NETPLAY_SIDEITEM* items, int32_t count, bool host, uint32_t seed) {
    uint32_t x = seed * 2654435761u + 1;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t offset = host ? items[k].hostOffset : items[k].joinerOffset;
        if (offset < 0) continue;
        for (int32_t b = 0; b < items[k].size; ++b) {
            x = x * 1664525u + 1013904223u;
            bytes_at(offset)[b] = uint8_t(x >> 24);
        }
    }
    make_valid();
}

// FNV-1a over both parts of every item and the seven words, as hex.
inline std::string digest(const NETPLAY_SIDEITEM* items, int32_t count) {
    uint64_t h = 1469598103934665603ull;
    const auto add = [&](const uint8_t* p, int32_t n) {
        for (int32_t b = 0; b < n; ++b) h = (h ^ p[b]) * 1099511628211ull;
    };
    for (int32_t k = 0; k < count; ++k) {
        add(bytes_at(items[k].hostOffset), items[k].size);
        if (items[k].joinerOffset >= 0) add(bytes_at(items[k].joinerOffset), items[k].size);
    }
    std::string words;
    for (int32_t w = 0; w < NETPREGAME_RANDOMWORDS; ++w)
        words += " " + std::to_string(NETPREGAME_MatchRandom(w));
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text + words;
}

}  // namespace sidepattern
