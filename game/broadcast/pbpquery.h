#pragma once
// What the play-by-play knows about the match: the players and teams, their statistics, the
// play log of the half-inning, and the stories and stadium lines it may tell, with the small
// histories that keep it from repeating itself. Every draw comes from the presentation's
// generator (APP_Rand), never the match's.
#include <cstdint>

constexpr int32_t PBP_NONE = 0xFFFF;
constexpr int32_t PBP_FIRST_NAMES_A = 64;
constexpr int32_t PBP_FIRST_NAMES_B = 59;
constexpr int32_t PBP_NAME_CACHE = 25;
constexpr int32_t PBP_STADIUMS = 30;
constexpr int32_t PBP_NO_STADIUM_LINES = 255;
constexpr int32_t PBP_TEAM_ORDERS = 40;
constexpr int32_t PBP_RECAP_RULES = 37;
constexpr int32_t PBP_RECAP_RING = 8;
constexpr int32_t PBP_STADIUM_RING = 4;
constexpr int8_t PBP_ANY = -128;

// A story table's record: whose stories and how many; a zero key ends the table.
struct PbpStoryRecord {
    int16_t key;
    int8_t count;
};

// A recap rule: the facts it asks for (PBP_ANY: whatever) and its number of phrases.
enum : int32_t {
    PBP_RECAP_RUNS,
    PBP_RECAP_HITS,
    PBP_RECAP_HOME_RUNS,
    PBP_RECAP_WALKS,
    PBP_RECAP_THREE_UP,
    PBP_RECAP_THREE_UP_HALVES,
    PBP_RECAP_MIN_DIFFERENCE,
    PBP_RECAP_MAX_DIFFERENCE,
    PBP_RECAP_PHRASES,
    PBP_RECAP_FIELDS,
};

// The speakable data that goes with the recorded speech.
extern const char* const PBP_FirstNamesA[PBP_FIRST_NAMES_A];
extern const char* const PBP_FirstNamesB[PBP_FIRST_NAMES_B];
extern const PbpStoryRecord PBP_Nicknames[13];
extern const PbpStoryRecord PBP_IntroStories[11];
extern const PbpStoryRecord PBP_Anecdotes[23];
extern const PbpStoryRecord PBP_LateAnecdotes[16];  // keys 875..889
extern const uint8_t PBP_StadiumLineCounts[PBP_STADIUMS];
extern const uint8_t PBP_TeamClipOrders[PBP_TEAM_ORDERS];
extern const uint8_t PBP_TeamIntroOrders[PBP_TEAM_ORDERS];
extern const int8_t PBP_RecapRules[PBP_RECAP_RULES][PBP_RECAP_FIELDS];

// Games played G that the statistic notes scale their thresholds by (162 = a whole season).
int32_t PBP_GamesPlayed();

// Players and teams.
int32_t PBP_PlayerIdAt(int32_t side, int32_t slot);
int32_t PBP_PlayerNameId(int32_t id);
int32_t PBP_AltNameId(int32_t id);
int32_t PBP_PlayerPosition(int32_t id);
int32_t PBP_CreatedFirstNameIndex(int32_t id);
int32_t PBP_FindFirstName(const char* name);
int32_t PBP_PickNickname(int32_t id);
int32_t PBP_SideOfTeam(int32_t team);
int32_t PBP_TeamHits(int32_t team);
int32_t PBP_TeamGameHomeRuns(int32_t team);
int32_t PBP_TeamClipOrder(int32_t team);
int32_t PBP_TeamIntroOrder(int32_t team);

// The current batter's and pitcher's game statistics, and the pitch just thrown.
// The player id of the actor in a role (MatchState handle), -1 when the role is empty.
int32_t PBP_ActorPlayerId(uint32_t handle);
int32_t PBP_BatterId();
int32_t PBP_BatterGameAtBats();
int32_t PBP_BatterGameHits();
int32_t PBP_BatterGameHomeRuns();
int32_t PBP_BatterGameField10();
int32_t PBP_BatterGameField11();
int32_t PBP_BatterGameField12();
int32_t PBP_PitcherGameField6();
int32_t PBP_PitcherGameField14();
int32_t PBP_PitcherGameField17();
int32_t PBP_PitchResultClass();
int32_t PBP_PitchSituationFlag();
int32_t PBP_PitcherRecentRating();
int32_t PBP_PlaySwingValue();
int32_t PBP_NoteUnavailable();
int32_t PBP_NoteFalse();
int32_t PBP_NoteOne();

// Notes on players and teams from their season records.
int32_t PBP_BatterSeasonAverage(int32_t side, int32_t slot);
int32_t PBP_ClassifyPlayerNote(int32_t side, int32_t slot);
int32_t PBP_ClassifyTeamNote(int32_t side);
int32_t PBP_PickNotablePlayer(int32_t side);
int32_t PBP_RatePitcherControl(int32_t side, int32_t slot);
int32_t PBP_RatePitcherField14(int32_t side, int32_t slot);
int32_t PBP_RatePitcherFastball(int32_t side, int32_t slot);
int32_t PBP_RatePitcherOtherPitches(int32_t side, int32_t slot);
int32_t PBP_PickPitcherStrength();

// The play log, recaps and stories.
int32_t PBP_CountHalfHits();
int32_t PBP_CountHalfHomeRuns();
int32_t PBP_CountHalfWalks();
int32_t PBP_CountThreeOutHalves(int32_t mode);
int32_t PBP_PickInningRecap();
int PBP_IsRecentRecap(int32_t n);
void PBP_RememberRecap(int32_t n);
void PBP_ClearRecapHistory();
int32_t PBP_PickIntroStory(int32_t id);
int32_t PBP_PickPlayerAnecdote(int32_t id);
int32_t PBP_PickNoRepeat(int32_t n);
int32_t PBP_PickStadiumLine(int32_t stadium);

// Tests only: the first-name cache emptied and the stadium-line ring back to four zeros,
// as at program start.
void PBP_ResetForTest();
