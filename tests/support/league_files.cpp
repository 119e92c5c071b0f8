/*
 * Makes an invented league from player ids alone and writes it in the byte layouts of the league's
 * data files. homes finds each player's team from the default rosters, sample_player derives a
 * record from the id and that place, and sample_lineups picks fielders by the positions those
 * records hold. MemoryFiles then serves such bytes through the league's file loader. Throughout,
 * ids below 369 are pitchers.
 */
#include "tests/support/league_files.h"

#include <array>
#include <cstring>

namespace league_files {

namespace {

// Invented names; the sample league is nobody's.
const char* const first_names[] = {
    "Abel",  "Bram",  "Corwin", "Dace",   "Ellery", "Fenn",  "Garrick", "Hollis",  "Ivo",     "Jory",
    "Kell",  "Lorne", "Mace",   "Nevin",  "Orrin",  "Pell",  "Quill",   "Rusk",    "Sorrel",  "Tam",
    "Ulric", "Vane",  "Wendel", "Yorick", "Zeb",    "Alder", "Birch",   "Colm",    "Dunstan", "Emrys",
    "Flint", "Gale",  "Hale",   "Idris",  "Jubal",  "Keld",  "Linus",   "Merritt", "Noll",    "Oswin",
};
// sample_player indexes these tables modulo 40 and 50, so their lengths must stay in step with
// those numbers.
const char* const last_names[] = {
    "Ashgrove",  "Brindlemoor", "Cask",       "Dunwiddy", "Elderkin",   "Fallowby",   "Gorsemere",
    "Harrowby",  "Inchcombe",   "Jessop",     "Kettleby", "Larchmont",  "Mistlewood", "Nettlefold",
    "Oakhurst",  "Pellham",     "Quarrendon", "Rookwood", "Sallow",     "Tillerman",  "Umberleigh",
    "Vellacott", "Wrenfield",   "Yarrow",     "Zennor",   "Applecross", "Bellwether", "Cobbold",
    "Dimmock",   "Eastry",      "Furze",      "Gillow",   "Hobday",     "Ibbott",     "Jarrold",
    "Knapton",   "Lumley",      "Marrable",   "Nutbeam",  "Overy",      "Puddicombe", "Quennell",
    "Rudd",      "Scarfe",      "Threlfall",  "Upcott",   "Voysey",     "Wimbush",    "Yeabsley",
    "Zouch",
};

// Both fields stay -1 for a player found on none of the rosters searched.
struct Home {
    int16_t team = -1;
    int16_t index = -1;  // place in the team's list
};

// Built on first use. The first team in the list that holds a player keeps him, so the order of
// the list decides ties. Teams 30 to 35 and 38 are left out; a player found only there has no
// home.
const std::array<Home, PLAYER_BUILTIN_COUNT>& homes() {
    static const std::array<Home, PLAYER_BUILTIN_COUNT> table = [] {
        std::array<Home, PLAYER_BUILTIN_COUNT> h{};
        for (int32_t t : {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 36, 37, 39})
            for (int32_t n = 0; n < TEAM_GetDefaultRosterCount(t); ++n) {
                const int32_t id = TEAM_GetDefaultPlayerId(t, n);
                if (id >= 0 && id < PLAYER_BUILTIN_COUNT && h[id].team < 0)
                    h[id] = {static_cast<int16_t>(t), static_cast<int16_t>(n)};
            }
        return h;
    }();
    return table;
}

// Copies in the host's byte order, and through memcpy so that p need not be aligned.
void put16(uint8_t* p, uint32_t v) {
    const uint16_t h = static_cast<uint16_t>(v);
    std::memcpy(p, &h, 2);
}

// Counts the pitchers listed before this player on his home team: with pitchers at places 0, 3 and
// 4, the one at place 4 gets 2. Without a home the index is -1, the loop does not run and the
// result is 0.
int32_t pitcher_index_in_team(int32_t id) {
    const Home h = homes()[id];
    int32_t n = 0;
    for (int32_t k = 0; k < h.index; ++k)
        if (TEAM_GetDefaultPlayerId(h.team, k) < 369) ++n;
    return n;
}

int32_t sample_position(int32_t id);

}  // namespace

// First and last name take 16 bytes each. At most 15 are copied over the cleared bytes, so a
// terminating zero remains and longer names are cut.
void set_name(PlayerAttributes& a, const char* first, const char* last) {
    std::memset(a.bytes, 0, 32);
    std::strncpy(reinterpret_cast<char*>(a.bytes), first, 15);
    std::strncpy(reinterpret_cast<char*>(a.bytes + 16), last, 15);
}

// The id must lie in 0..PLAYER_BUILTIN_COUNT-1, since it indexes homes() unchecked. Values depend
// only on the id and the default rosters, so repeated calls agree.
PlayerAttributes sample_player(int32_t id) {
    PlayerAttributes a{};
    auto set = [&](int32_t field, int32_t value, int32_t split = 0) {
        PLAYER_SetAttributeField(&a, field, value, static_cast<uint32_t>(split));
    };
    // The id / 50 term keeps full names from repeating every 200 ids. Ids 0 and 200 share a first
    // name, but their last names are entries 0 and 1404 % 50 = 4.
    set_name(a, first_names[id % 40], last_names[(id * 7 + id / 50) % 50]);
    const Home home = homes()[id];
    // Decides field 2 below. Other players take a position from the fielding pattern: by roster
    // place on teams 0..29, by place modulo 9 elsewhere, with a homeless player counted as place
    // 0.
    const bool pitcher = id < 369;
    set(0, home.team < 0 ? 0 : home.team);
    set(1, (id * 13 + 7) % 99);
    set(2, pitcher ? POS_P
           : home.team >= 0 && home.team < 30
               ? LEAGUE_DefaultFieldingPattern[home.index]
               : LEAGUE_DefaultFieldingPattern[(home.index < 0 ? 0 : home.index) % 9]);
    set(3, id % 3);
    set(4, id % 2);
    set(5, 68 + id % 10);
    set(6, 165 + id % 70);
    set(7, 1 + id % 5);
    set(8, id % 4);
    set(9, id % 16);
    set(10, id % 6);
    set(11, id % 12);
    set(12, 1 + id % 28);
    set(13, 60 + id % 20);
    set(15, id % 32);
    set(16, id % 2);
    set(19, id);
    set(20, id);
    set(21, id % 8);
    // Gives 40 to 94, with a different multiplier per field so that one player's ratings vary: id
    // 10 gets 40 + 70 % 55 = 55 in field 37.
    for (int32_t f = 37; f <= 49; ++f) set(f, 40 + (id * (f - 30)) % 55);
    set(33, id % 10);
    set(35, id % 4);
    // Base statistics (total split and two more).
    for (int32_t s : {0, 1, 2}) {
        // Splits 1 and 2 each hold half of split 0, rounded down: id 10 gets 310, 155 and 155 in
        // field 101, while id 11 gets 311 and again 155 twice.
        const int32_t scale = s == 0 ? 1 : 2;
        set(101, (300 + id % 250) / scale, s);
        set(102, (60 + id % 70) / scale, s);
        set(103, (15 + id % 20) / scale, s);
        set(104, (id % 6) / scale, s);
        set(105, (id % 45) / scale, s);
        set(106, (50 + id % 60) / scale, s);
        set(107, (30 + id % 40) / scale, s);
        set(100, 120 / scale, s);
    }
    set(50, 100 + id % 200);
    set(51, id % 20);
    if (pitcher) {
        // The first five pitchers of a home roster get 1 in field 74; later ones cycle through 4,
        // 2 and 3. sample_lineups also takes its rotation from the first five pitchers listed, so
        // keep the two in step.
        const int32_t n = pitcher_index_in_team(id);
        set(74, n < 5 ? 1 : 2 + n % 3);
        set(76, 30 + id % 70);
        set(75, id % 8);
        set(77, 60 + id % 35);               // kind 7
        set(79, id % 3 ? 40 + id % 50 : 0);  // kind 0
        set(81, 35 + id % 40);               // kind 3
        set(80, id % 4 ? 30 + id % 45 : 0);  // kind 4
        // Speeds in mph, (low, high) per pitch kind, fastest first.
        constexpr int32_t speed_pairs[8][3] = {{63, 62, 88}, {61, 60, 84}, {73, 72, 80}, {67, 66, 78},
                                               {65, 64, 76}, {71, 70, 74}, {69, 68, 72}, {59, 58, 70}};
        // The high speed is the low one plus 4: id 7 gets 90 and 94 for the first pair.
        for (const auto& [low, high, base] : speed_pairs) {
            set(low, base + id % 5);
            set(high, base + 4 + id % 5);
        }
        set(98, 1 + id % 12);
        set(99, id % 10);
        // Split 9 has the full figures for fields 116 and 117, splits 10 and 11 half of them.
        // Field 119 is field 118 plus 0 to 2, so it never falls below it.
        for (int32_t s = 9; s <= 11; ++s) {
            set(116, (id % 20) / (s == 9 ? 1 : 2), s);
            set(117, (id % 15) / (s == 9 ? 1 : 2), s);
            set(118, id % 5, s);
            set(119, id % 5 + id % 3, s);
            set(122, 300 + id % 400, s);
            set(123, 40 + id % 60, s);
        }
        set(125, 30);
        set(101, 700, 15);
        set(102, 150, 15);
    }
    return a;
}

namespace {
// Builds the whole record to read one field, so line-ups agree with the positions in the player
// file.
int32_t sample_position(int32_t id) {
    const PlayerAttributes a = sample_player(id);
    return PLAYER_GetAttributeField(&a, 2, 0);
}
}  // namespace

// The place in the vector is the player's id, which write_player_file relies on when it chooses
// record lengths.
std::vector<PlayerAttributes> sample_players() {
    std::vector<PlayerAttributes> all;
    all.reserve(PLAYER_BUILTIN_COUNT);
    for (int32_t id = 0; id < PLAYER_BUILTIN_COUNT; ++id) all.push_back(sample_player(id));
    return all;
}

// The count goes first in host byte order and is written as given, so fullCount should not exceed
// the number of players. Three players with a fullCount of 1 make 4 bytes, one full record and two
// short ones.
Bytes write_player_file(const std::vector<PlayerAttributes>& players, int32_t fullCount) {
    Bytes out(4);
    const uint32_t n = static_cast<uint32_t>(fullCount);
    std::memcpy(out.data(), &n, 4);
    for (size_t id = 0; id < players.size(); ++id) {
        const size_t length = static_cast<int32_t>(id) < fullCount ? PLAYER_ATTR_FULL : PLAYER_ATTR_SHORT;
        out.insert(out.end(), players[id].bytes, players[id].bytes + length);
    }
    return out;
}

Bytes sample_player_file() { return write_player_file(sample_players(), 369); }

// Both arrays must hold ten entries; they are copied as they lie in memory, with the target
// entries straight after the derby ones.
Bytes write_topten(const DerbyEntry derby[10], const TargetEntry target[10]) {
    Bytes out(LEAGUE_TOPTEN_FILE_SIZE);
    std::memcpy(out.data(), derby, 10 * sizeof(DerbyEntry));
    std::memcpy(out.data() + 10 * sizeof(DerbyEntry), target, 10 * sizeof(TargetEntry));
    return out;
}

Bytes write_lineup_file(const std::vector<MatchLineup>& teams) {
    Bytes out(teams.size() * sizeof(MatchLineup));
    for (size_t t = 0; t < teams.size(); ++t) {
        // Offsets within an entry: ids at 0, positions at 20, rotation at 40, its count at 50 and
        // the next starter at 52, each value 16 bits wide.
        uint8_t* e = out.data() + t * sizeof(MatchLineup);
        const MatchLineup& m = teams[t];
        for (int k = 0; k < 10; ++k) {
            put16(e + 2 * k, m.ids[k]);
            put16(e + 20 + 2 * k, m.positions[k]);
        }
        for (int k = 0; k < 5; ++k) put16(e + 40 + 2 * k, m.rotation[k]);
        put16(e + 50, m.rotationCount);
        put16(e + 52, m.nextStarter);
    }
    return out;
}

std::vector<MatchLineup> sample_lineups(bool withDH) {
    std::vector<MatchLineup> teams(LEAGUE_LIST_TEAMS);
    static constexpr int32_t fielding[8] = {POS_C, POS_1B, POS_2B, POS_SS, POS_3B, POS_LF, POS_CF, POS_RF};
    for (int32_t t = 0; t < LEAGUE_LIST_TEAMS; ++t) {
        MatchLineup& m = teams[static_cast<size_t>(t)];
        const int32_t count = TEAM_GetDefaultRosterCount(t);
        bool used[25] = {};
        // Takes the first unused player on the roster with the wanted position, or with a negative
        // code the first who is not a pitcher. If nobody fits, the roster's first player is
        // returned without being marked, so he can appear more than once. The used array limits a
        // roster to 25.
        auto take = [&](int32_t code) -> int32_t {
            for (int32_t n = 0; n < count; ++n) {
                const int32_t id = TEAM_GetDefaultPlayerId(t, n);
                // Teams 30 and 31 read positions from their own table, because sample_position
                // follows a player's home team instead.
                const int32_t pos =
                    t == 30 || t == 31 ? LEAGUE_AllStarPositions[t - 30][n] : sample_position(id);
                if (!used[n] && (code < 0 ? pos != POS_P : pos == code)) {
                    used[n] = true;
                    return id;
                }
            }
            return TEAM_GetDefaultPlayerId(t, 0);
        };
        for (int32_t k = 0; k < 8; ++k) {
            m.ids[k] = static_cast<uint16_t>(take(fielding[k]));
            m.positions[k] = static_cast<uint16_t>(fielding[k]);
        }
        int32_t rotation = 0;
        // With fewer than five pitchers the remaining places stay zero, and rotationCount tells
        // how many are filled.
        for (int32_t n = 0; n < count && rotation < 5; ++n) {
            const int32_t id = TEAM_GetDefaultPlayerId(t, n);
            if (id < 369) m.rotation[rotation++] = static_cast<uint16_t>(id);
        }
        m.rotationCount = static_cast<uint16_t>(rotation);
        m.nextStarter = 0;
        m.ids[9] = m.rotation[0];
        m.positions[9] = POS_P;
        // Runs after the eight fielders are chosen, so the designated hitter is drawn from those
        // left over. Without one, the first starter fills slot 8 as well as slot 9.
        if (withDH) {
            m.ids[8] = static_cast<uint16_t>(take(-1));
            m.positions[8] = POS_DH;
        } else {
            m.ids[8] = m.rotation[0];
            m.positions[8] = POS_P;
        }
    }
    return teams;
}

// ---- memory files ----

namespace {
// The loader's callbacks are static and get no object, so they reach the files through this
// pointer. Only one MemoryFiles should live at a time: a second would take over the loads, and
// destroying either clears the pointer.
MemoryFiles* current;
}

MemoryFiles::MemoryFiles() {
    current = this;
    // Static, so the address handed to the league stays valid after the constructor returns.
    static const LEAGUE_FileLoader loader = {&MemoryFiles::load, &MemoryFiles::release};
    LEAGUE_SetFileLoader(&loader);
}

MemoryFiles::~MemoryFiles() {
    LEAGUE_SetFileLoader(nullptr);
    current = nullptr;
}

void MemoryFiles::put(const std::string& name, Bytes data) { files_[name] = std::move(data); }
void MemoryFiles::remove(const std::string& name) { files_.erase(name); }

void MemoryFiles::put_sample_league() {
    put("zplayers.att", sample_player_file());
    put("zlc_vrhp.dat", write_lineup_file(sample_lineups(false)));
    put("zlcrhpdh.dat", write_lineup_file(sample_lineups(true)));
}

uint8_t* MemoryFiles::load(const char* name, int32_t* size, int required) {
    // Counted before the lookup, so an optional request counts even when the file is absent. The
    // other counters move only when a block is handed out.
    if (current && !required) ++current->quiet_;
    if (!current) return nullptr;
    auto it = current->files_.find(name);
    if (it == current->files_.end()) return nullptr;
    ++current->loads_;
    ++current->outstanding_;
    // A block of exactly the file's size, so that reads past its end are caught.
    uint8_t* block = new uint8_t[it->second.size() + (it->second.empty() ? 1 : 0)];
    // An empty file still gets a one-byte block and size 0, which tells it apart from a missing
    // file's null. Nothing is copied then, as data() may be null.
    if (!it->second.empty()) std::memcpy(block, it->second.data(), it->second.size());
    *size = static_cast<int32_t>(it->second.size());
    return block;
}

// Pairs with the new[] in load, so outstanding_ returns to zero once all blocks are back. A block
// released after the object is gone is still freed, just not counted.
void MemoryFiles::release(uint8_t* block) {
    if (current) --current->outstanding_;
    delete[] block;
}

}  // namespace league_files
