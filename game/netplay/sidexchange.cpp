/*
 * Gives two networked machines the same match by swapping their halves of MATCH_state, then
 * handing the host's random words to the joiner. A table lists each part as byte offsets, a size
 * and an optional check, and the exchange walks it, sending straight from the match state and
 * receiving through a staging buffer. Both machines must walk the same table in the same order
 * with opposite host flags, since the parts are matched by position alone. The host has to fill
 * the random words before the exchange starts. Sound and face files are swapped by a separate
 * routine, one pair at a time.
 */
#include "game/netplay/sidexchange.h"

#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/league/league.h"
#include "game/league/settings.h"
#include "game/match/action.h"
#include "game/match/animevent.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "game/shell/datadirs.h"
#include "tolm/cmn/maths.h"
#include "tolm/pc/inittmr.h"

// The parts travel as the block's own bytes: little-endian and free of addresses.
static_assert(std::endian::native == std::endian::little);

namespace {

// Accepted by NETPLAY_CheckPitcherRows beside the real rows 0 to 17.
constexpr uint8_t kNoPitcher = 255;
// Accepted by NETPLAY_CheckPlayerIds although it lies outside the id range.
constexpr uint16_t kNoPlayer = 0xFFFF;
constexpr int32_t kNameBytes = 32;
constexpr int32_t kFirstFace = 825;
constexpr int32_t kLastFace = 874;
constexpr int32_t kRecordPosition = 10;  // player record fields
constexpr int32_t kRecordTeam = 29;

// Filled by the pick routine on the host and by the exchange on the joiner; both then read the
// same values through NETPREGAME_MatchRandom.
uint32_t words[NETPREGAME_RANDOMWORDS];

template <typename T>
T entry(const uint8_t* bytes, int32_t k) {
    // Copied rather than cast, because the bytes come from a plain buffer with no alignment
    // promised for T.
    T value;
    std::memcpy(&value, bytes + k * int32_t(sizeof(T)), sizeof(T));
    return value;
}

// Byte offsets of a side's regions in the match state.
constexpr int32_t kActors = offsetof(MatchState, actors);
constexpr int32_t kRecords = offsetof(MatchState, playerRecords);
constexpr int32_t kPitchers = offsetof(MatchState, pitcherRecords);
constexpr int32_t kNames = offsetof(MatchState, names);
constexpr int32_t kIds = offsetof(MatchState, photoIds);
constexpr int32_t kCounts = offsetof(MatchState, rosterCounts);
constexpr int32_t kOrder = offsetof(MatchState, battingOrder);
constexpr int32_t kRows = offsetof(MatchState, pitcherIndex);
constexpr int32_t kBatting = offsetof(MatchState, battingStats);
constexpr int32_t kPitching = offsetof(MatchState, pitchingStats);

// Bytes of one side's share of each region: ten actors, 25 roster entries, 18 pitchers.
constexpr int32_t kActorSide = 10 * int32_t(sizeof(PlayerActor));
constexpr int32_t kRecordSide = 25 * int32_t(sizeof(PlayerRecord));
constexpr int32_t kPitcherSide = 18 * int32_t(sizeof(PitcherRecord));
constexpr int32_t kNameSide = 25 * kNameBytes;
constexpr int32_t kIdSide = 25 * 2;
constexpr int32_t kBattingSide = 25 * STATS_BATTER_ENTRY;
constexpr int32_t kPitchingSide = 18 * STATS_PITCHER_ENTRY;

// These sizes are what travels, so a changed structure must fail to compile here rather than
// disagree with the peer. An actor, for instance, is 12520 / 10 = 1252 bytes and a player record
// 600 / 25 = 24.
static_assert(kActorSide == 12520 && kRecordSide == 600 && kPitcherSide == 576);
static_assert(kNameSide == 800 && kIdSide == 50 && kBattingSide == 15700 && kPitchingSide == 14904);
// Each region must be exactly two sides with nothing between, because side 1 is addressed as the
// region's offset plus one side's size.
static_assert(sizeof(MatchState::actors) == 2 * kActorSide &&
              sizeof(MatchState::playerRecords) == 2 * kRecordSide);
static_assert(sizeof(MatchState::pitcherRecords) == 2 * kPitcherSide &&
              sizeof(MatchState::names) == 2 * kNameSide);
static_assert(sizeof(MatchState::photoIds) == 2 * kIdSide && sizeof(MatchState::rosterCounts) == 2);
static_assert(sizeof(MatchState::battingOrder) == 20 && sizeof(MatchState::pitcherIndex) == 50);
static_assert(sizeof(MatchState::battingStats) == 2 * kBattingSide &&
              sizeof(MatchState::pitchingStats) == 2 * kPitchingSide);

uint32_t roster_slot(const PlayerActor& a) { return (a.flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT; }

// The handles and routine ids a stored block's actors must hold, a roster slot and a
// position code.
bool actor_valid(const PlayerActor& a) {
    // The limits are not all alike: pad, record, swing timer, figure callback and position may
    // equal theirs, while the arrival callback must stay below ACTION_CODES and the roster slot
    // below 25.
    return a.pad <= MATCH_PADS && a.record <= 50 && a.swingTimer <= MATCH_SWING_TIMERS &&
           a.arrivalCallback < uint32_t(ACTION_CODES) &&
           a.figure.callback <= uint32_t(PLAY_CallbackCount()) && roster_slot(a) < 25 && a.position <= 9;
}

uint8_t* state_at(int32_t offset) { return reinterpret_cast<uint8_t*>(&MATCH_state) + offset; }

// A part from the peer: whole, checked, then copied into place.
int take(const NETPLAY_SIDEITEM& item, int32_t offset, std::vector<uint8_t>& staging) {
    // The one vector serves all parts of an exchange, resized and zeroed for each.
    staging.assign(size_t(item.size), 0);
    if (NETPLAY_ReceiveBlock(staging.data(), item.size) != item.size) {
        // A failure already noted by the network layer keeps its own reason; code 3 is set only
        // when none was.
        if (!NETPLAY_HasFailed()) NETPLAY_Fail(3);
        return 0;
    }
    // Checked while still in staging, so a rejected part leaves the old bytes in the match state.
    // Parts accepted earlier stay in place.
    if (item.check && !item.check(staging.data(), item.size)) {
        NETPLAY_Fail(3);
        return 0;
    }
    std::memcpy(state_at(offset), staging.data(), size_t(item.size));
    return 1;
}

int give(int32_t offset, int32_t size) { return NETPLAY_SendBlock(state_at(offset), size) == size ? 1 : 0; }

int exchange_item(const NETPLAY_SIDEITEM& item, bool host, std::vector<uint8_t>& staging) {
    // A negative joiner offset marks a part that only the host sends.
    if (item.joinerOffset < 0)
        return host ? give(item.hostOffset, item.size) : take(item, item.hostOffset, staging);
    // The host sends first and the joiner receives first, so the two never wait for each other.
    // Offsets mean the same place on both machines: what the host sends from hostOffset lands at
    // the joiner's hostOffset.
    if (host) return give(item.hostOffset, item.size) && take(item, item.joinerOffset, staging);
    return take(item, item.hostOffset, staging) && give(item.joinerOffset, item.size);
}

int exchange_randoms(bool host) {
    uint8_t bytes[NETPREGAME_RANDOMBYTES];
    if (host) {
        NETPREGAME_EncodeRandoms(words, bytes);
        return NETPLAY_SendBlock(bytes, NETPREGAME_RANDOMBYTES) == NETPREGAME_RANDOMBYTES ? 1 : 0;
    }
    // A short block returns before decoding, so the joiner's old words survive.
    if (NETPLAY_ReceiveBlock(bytes, NETPREGAME_RANDOMBYTES) != NETPREGAME_RANDOMBYTES) return 0;
    NETPREGAME_DecodeRandoms(bytes, words);
    // Word 1 is the host's time-of-day choice; the joiner's own setting is overwritten with it.
    SETTINGS_Get()->timeOfDayChoice = static_cast<uint8_t>(words[1]);
    return 1;
}

uint32_t four_draws() {
    uint32_t sum = 0;
    // Each draw is masked to 0 to 16383, so the sum runs from 0 to 65532.
    for (int k = 0; k < 4; ++k) sum += uint32_t(MATCH_Rand15()) & 0x3FFFu;
    return sum;
}

std::string face_path(const char* pattern, int32_t id) {
    char name[16];
    std::snprintf(name, sizeof name, pattern, unsigned(id));
    // The path is returned as a string of its own, so it stays valid whatever a later path call
    // does with its buffer. Null becomes an empty path.
    const char* path = APP_DataPath(name);
    return path ? path : "";
}

std::string sfx_path(const char* name) {
    const char* path = APP_SfxPath(name);
    return path ? path : "";
}

}  // namespace

bool NETPLAY_CheckRosterCount(const uint8_t* bytes, int32_t n) { return n == 1 && bytes[0] <= 25; }

bool NETPLAY_CheckActors(const uint8_t* bytes, int32_t n) {
    // A size that is not a whole number of actors is refused, so no tail is left unchecked.
    if (n % int32_t(sizeof(PlayerActor)) != 0) return false;
    for (int32_t k = 0; k < n / int32_t(sizeof(PlayerActor)); ++k)
        if (!actor_valid(entry<PlayerActor>(bytes, k))) return false;
    return true;
}

bool NETPLAY_CheckPlayerRecords(const uint8_t* bytes, int32_t n) {
    if (n % int32_t(sizeof(PlayerRecord)) != 0) return false;
    for (int32_t k = 0; k < n / int32_t(sizeof(PlayerRecord)); ++k) {
        const PlayerRecord record = entry<PlayerRecord>(bytes, k);
        // Position codes run from 0 to 9, and the team must be a valid league index.
        if (PLAYER_GetRecordField(&record, kRecordPosition) > 9) return false;
        if (PLAYER_GetRecordField(&record, kRecordTeam) >= LEAGUE_TEAMS) return false;
    }
    return true;
}

// Each 32-byte field must hold a NUL of its own, so reading one name as a string cannot run into
// the next.
bool NETPLAY_CheckNames(const uint8_t* bytes, int32_t n) {
    if (n % kNameBytes != 0) return false;
    for (int32_t at = 0; at < n; at += kNameBytes)
        if (!std::memchr(bytes + at, 0, kNameBytes)) return false;
    return true;
}

bool NETPLAY_CheckPlayerIds(const uint8_t* bytes, int32_t n) {
    if (n % 2 != 0) return false;
    for (int32_t k = 0; k < n / 2; ++k) {
        const uint16_t id = entry<uint16_t>(bytes, k);
        if (id != kNoPlayer && id >= PLAYER_ID_COUNT) return false;
    }
    return true;
}

// Batting order entries are roster slots, 0 to 24.
bool NETPLAY_CheckOrder(const uint8_t* bytes, int32_t n) {
    for (int32_t k = 0; k < n; ++k)
        if (bytes[k] >= 25) return false;
    return true;
}

bool NETPLAY_CheckPitcherRows(const uint8_t* bytes, int32_t n) {
    for (int32_t k = 0; k < n; ++k)
        if (bytes[k] != kNoPitcher && bytes[k] >= 18) return false;
    return true;
}

// Columns are host offset, joiner offset, size and check. The host's team fills side 0 and the
// joiner's side 1, 45186 bytes in each direction.
const NETPLAY_SIDEITEM NETPREGAME_SIDEITEMS[] = {
    {kCounts, kCounts + 1, 1, NETPLAY_CheckRosterCount},
    {kActors, kActors + kActorSide, kActorSide, NETPLAY_CheckActors},
    {kRecords, kRecords + kRecordSide, kRecordSide, NETPLAY_CheckPlayerRecords},
    {kPitchers, kPitchers + kPitcherSide, kPitcherSide, nullptr},
    {kNames, kNames + kNameSide, kNameSide, NETPLAY_CheckNames},
    {kIds, kIds + kIdSide, kIdSide, NETPLAY_CheckPlayerIds},
    {kOrder, kOrder + 10, 10, NETPLAY_CheckOrder},
    {kRows, kRows + 25, 25, NETPLAY_CheckPitcherRows},
    {kBatting, kBatting + kBattingSide, kBattingSide, nullptr},
    {kPitching, kPitching + kPitchingSide, kPitchingSide, nullptr},
};
const int32_t NETPREGAME_SIDEITEMCOUNT = int32_t(std::size(NETPREGAME_SIDEITEMS));

// Participant 1 bats for the host, participant 0 for the joiner; both are entries of side 0.
const NETPLAY_SIDEITEM DERBYNET_SIDEITEMS[] = {
    {kCounts, kCounts + 1, 1, NETPLAY_CheckRosterCount},
    {kActors + int32_t(sizeof(PlayerActor)), kActors, int32_t(sizeof(PlayerActor)), NETPLAY_CheckActors},
    {kRecords + int32_t(sizeof(PlayerRecord)), kRecords, int32_t(sizeof(PlayerRecord)),
     NETPLAY_CheckPlayerRecords},
    {kRecords + kRecordSide, -1, kRecordSide, NETPLAY_CheckPlayerRecords},
    {kPitchers, kPitchers + kPitcherSide, kPitcherSide, nullptr},
    {kNames + kNameBytes, kNames, kNameBytes, NETPLAY_CheckNames},
    {kIds + 2, kIds, 2, NETPLAY_CheckPlayerIds},
    {kOrder, kOrder + 10, 10, NETPLAY_CheckOrder},
    {kRows, kRows + 25, 25, NETPLAY_CheckPitcherRows},
    {kBatting, kBatting + kBattingSide, kBattingSide, nullptr},
    {kPitching, kPitching + kPitchingSide, kPitchingSide, nullptr},
};
const int32_t DERBYNET_SIDEITEMCOUNT = int32_t(std::size(DERBYNET_SIDEITEMS));

// The order of the draws matters: words 0, 4, 6 and 5 take theirs from MATCH_Rand15 in that
// sequence, then 2 and 3 from RAND_next. Reordering them changes the result for a given generator
// state.
void NETPREGAME_PickMatchRandoms() {
    words[0] = uint32_t(MATCH_Rand15()) % 6;
    words[4] = four_draws();
    words[6] = uint32_t(MATCH_Rand15());
    words[5] = four_draws();
    words[1] = SETTINGS_Get()->timeOfDayChoice;
    // Gives 512 to 767.
    words[2] = 512 + (RAND_next() & 0xFFu);
    const uint32_t first = RAND_next() & 31u;
    // Two draws of 0 to 31 on top of 85 give 85 to 147.
    words[3] = 85 + first + (RAND_next() & 31u);
}

uint32_t NETPREGAME_MatchRandom(int32_t word) {
    // A word number out of range reads as 0.
    return word >= 0 && word < NETPREGAME_RANDOMWORDS ? words[word] : 0;
}

void NETPREGAME_SetMatchRandoms(const uint32_t values[NETPREGAME_RANDOMWORDS]) {
    std::memcpy(words, values, sizeof words);
}

void NETPREGAME_EncodeRandoms(const uint32_t values[NETPREGAME_RANDOMWORDS],
                              uint8_t out[NETPREGAME_RANDOMBYTES]) {
    // Lowest byte first, whatever the machine's own order: 515 goes out as 3, 2, 0, 0.
    for (int32_t k = 0; k < NETPREGAME_RANDOMWORDS; ++k)
        for (int32_t b = 0; b < 4; ++b) out[4 * k + b] = uint8_t(values[k] >> (8 * b));
}

void NETPREGAME_DecodeRandoms(const uint8_t in[NETPREGAME_RANDOMBYTES],
                              uint32_t values[NETPREGAME_RANDOMWORDS]) {
    for (int32_t k = 0; k < NETPREGAME_RANDOMWORDS; ++k) {
        // Cleared first because the four bytes are merged in with OR.
        values[k] = 0;
        for (int32_t b = 0; b < 4; ++b) values[k] |= uint32_t(in[4 * k + b]) << (8 * b);
    }
}

int NETPLAY_ExchangeSides(const NETPLAY_SIDEITEM* items, int32_t count, int host) {
    std::vector<uint8_t> staging;
    for (int32_t k = 0; k < count; ++k)
        if (!exchange_item(items[k], host != 0, staging)) return 0;
    // Reached only when every part went through, so the joiner never takes the random words after
    // a failed side exchange.
    return exchange_randoms(host != 0);
}

int NETPREGAME_ExchangeSides(int host) {
    return NETPLAY_ExchangeSides(NETPREGAME_SIDEITEMS, NETPREGAME_SIDEITEMCOUNT, host);
}

// Both participants are entries of side 0, so the actor, record, name and id parts are single
// entries: the host sends entry 1 and the joiner entry 0. Side 1's whole set of player records
// goes from host to joiner only. The remaining parts are split by side as in a regular game.
int DERBYNET_ExchangeSides(int host) {
    return NETPLAY_ExchangeSides(DERBYNET_SIDEITEMS, DERBYNET_SIDEITEMCOUNT, host);
}

void NETPREGAME_PointActorsAtRecords() {
    // Rebuilds each handle from the actor's own side flag and roster slot, so the handle stored
    // before is ignored. For received actors the check has already held the slot below 25.
    for (PlayerActor& a : MATCH_state.actors)
        a.record = MATCH_RecordHandle((a.flags & ACTOR_SIDE) ? 1 : 0, int32_t(roster_slot(a)));
}

void NETPREGAME_IpxPause() {
    // Other link kinds return at once. The division is whole, so a tick rate of 50 waits 5 and one
    // below 10 waits 0.
    if (NETPLAY_GetLinkKind() == NETPLAY_LINKIPX) TIMER_wait(uint32_t(NETPLAY_TickRate() / 10));
}

int NETPREGAME_ExchangeFiles(const char* sendPath, const char* receivePath, int host) {
    const auto send = [&] {
        const int sent = NETPLAY_SendFile(sendPath);
        // The pause follows a failed transfer as well as a good one.
        NETPREGAME_IpxPause();
        return sent;
    };
    const auto receive = [&] {
        const int got = NETPLAY_ReceiveFile(receivePath);
        NETPREGAME_IpxPause();
        return got;
    };
    // Opposite orders on the two machines pair each send with a receive. If the first transfer
    // fails, the second is not tried.
    if (host) return send() && receive() ? 1 : 0;
    return receive() && send() ? 1 : 0;
}

int NETPREGAME_ExchangeMatchFiles(int host) {
    // The left file is sent and the right one receives the peer's copy, so a machine's own files
    // are not overwritten.
    const char* const pairs[2][2] = {{"USER.OFF", "OPPONENT.OFF"}, {"USER.BIG", "OPPONENT.BIG"}};
    for (const auto& pair : pairs) {
        const std::string own = sfx_path(pair[0]);
        const std::string peer = sfx_path(pair[1]);
        if (!NETPREGAME_ExchangeFiles(own.c_str(), peer.c_str(), host)) return 0;
    }
    // Fifty faces, 825 to 874: face825.shp goes out and the peer's is stored as ofce825.shp.
    for (int32_t id = kFirstFace; id <= kLastFace; ++id) {
        // An id past the player range has an empty own path, but the exchange still runs so that
        // both machines stay in step.
        const std::string own = id < PLAYER_ID_COUNT ? face_path("face%03u.shp", id) : std::string();
        const std::string peer = face_path("ofce%03u.shp", id);
        if (!NETPREGAME_ExchangeFiles(own.c_str(), peer.c_str(), host)) return 0;
    }
    return 1;
}
