#pragma once
// Where the league reads and writes the match state block. The block is the match's own;
// the league reaches it only through these offsets (the match checks them against its
// layout), so a saved match keeps its meaning.
#include <cstdint>

// Bit 21 of an actor's flags2: the actor came back from a snapshot.
constexpr uint32_t MATCH_ACTOR_F2_RESTORED = 1u << 21;

enum : int32_t {
    MATCH_STATE_SIZE = 103968,

    MATCH_ACTORS = 0x0370,  // 20 actors of MATCH_ACTOR_SIZE bytes
    MATCH_ACTOR_SIZE = 1252,
    MATCH_ACTOR_PAD = 792,          // u32 within an actor: pad slot + 1, 0 none
    MATCH_ACTOR_RECORD = 796,       // u32: 25 x side + roster slot + 1
    MATCH_ACTOR_POSITION = 810,     // byte: fielding slot 0..9
    MATCH_ACTOR_FLAGS = 820,        // u32: bits 3..7 roster slot, 8 side
    MATCH_ACTOR_FLAGS2 = 824,       // u32
    MATCH_UMPIRE_FIGURES = 0x6540,  // 4 umpires of MATCH_UMPIRE_SIZE bytes, figure first
    MATCH_UMPIRE_SIZE = 768,
    MATCH_FURTHER_FIGURES = 0x7140,  // 2 further figures of MATCH_FURTHER_SIZE bytes
    MATCH_FURTHER_SIZE = 748,
    MATCH_PAD_SLOTS = 0x7780,  // 8 pad records of 28 bytes
    MATCH_PAD_SLOT_SIZE = 28,
    MATCH_PLAYER_RECORDS = 0x7860,   // PlayerRecord [2][25]
    MATCH_PITCHER_RECORDS = 0x7D10,  // PitcherRecord [2][18]
    MATCH_BATTING_STATS = 0x8190,    // [2][25][628]
    MATCH_PITCHING_STATS = 0xFC38,   // [2][18][828]
    MATCH_NAMES = 0x170A8,           // char [2][25][32]
    MATCH_PHOTOS = 0x176E8,          // u16 [2][25]
    MATCH_TEAM_TOTALS = 0x180E1,     // 12 bytes a side: 0 runs, 1 hits, 3 home runs, ...
    MATCH_TEAM_TOTALS_SIZE = 12,
    MATCH_GAME_DAY = 0x18250,       // u16
    MATCH_REST_DAYS = 0x18252,      // byte per side
    MATCH_BATTING_ORDER = 0x1825E,  // [2][10] fielding slot by order position
    MATCH_ORDER_SLOTS = 0x18272,    // [2][10] roster slot by order position
    MATCH_FIELD_SLOTS = 0x18286,    // [2][10] roster slot by fielding slot
    MATCH_STADIUM = 0x182BC,        // i32
    MATCH_NETWORK_GAME = 0x182C1,
    MATCH_SIDE_TEAMS = 0x182C3,     // home, visitors
    MATCH_UNIFORM_TEAMS = 0x182C5,  // contest participants' second byte
    MATCH_INNING = 0x182CB,
    MATCH_TIE_INNING = 0x182CD,  // 255: no tie rule
    MATCH_PAD_SIDES = 0x1830A,   // 8 bytes: 0 home, 1 visitors, 2 none
    MATCH_ROSTER_COUNTS = 0x18313,
    MATCH_NO_HUMAN = 0x18315,     // byte a side: no person plays it
    MATCH_START_LEVEL = 0x18319,  // difficulty level when the match started
    MATCH_LEVEL_CHANGED = 0x1831A,
    MATCH_REWARD_TRACKING = 0x1831C,  // this match's three unlock sets, then their announced values
    MATCH_SAVED_CPU_PLAY = 0x18334,
    MATCH_CPU_PLAY_FORCED = 0x18335,
    MATCH_PITCHER_INDEX = 0x18341,  // [2][25]: pitcher record of each roster slot
    MATCH_BATTING_SIDE = 0x183DF,   // 0 home bats, 1 visitors
    MATCH_RUN_BYTE = 0x183E2,
    MATCH_PAUSED = 0x183EE,
    MATCH_HALF_BATTERS = 0x183FD,  // batters of this half-inning, 1 for its first
    MATCH_CONTEST_AREA = 0x1846C,  // 308 bytes; the contest record is its first 172
    MATCH_CONTEST_RECORD_SIZE = 172,
    MATCH_WEEKDAY = 0x185A0,  // 0..6, 7 none
    MATCH_LOG = 0x185A5,      // 4,096 bytes
    MATCH_LOG_SIZE = 4096,
    MATCH_LOG_LENGTH = 0x195A6,  // u16
    MATCH_UPGRADES = 0x195B3,    // 25 bytes a side
    MATCH_UPGRADE_FLAGS = 0x195E5,
};

// The match binds its state block here; accessors of an unbound block read 0 and write nothing.
void LEAGUE_BindMatchState(uint8_t* matchState);
uint8_t* LEAGUE_MatchState();  // null when unbound
uint32_t LEAGUE_MatchRead(int32_t offset, int32_t bytes);
void LEAGUE_MatchWrite(int32_t offset, uint32_t value, int32_t bytes);
