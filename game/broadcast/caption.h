#pragma once
// The statistic captions the broadcast puts over the picture between pitches and after a
// plate appearance, and the batter's line of the day that other notices reuse.
#include <cstdint>

struct PlayerActor;

constexpr int32_t CAPTION_BODY_BYTES = 256;
constexpr int32_t CAPTION_LINES = 3;
constexpr int32_t CAPTION_SEGMENTS = 8;
constexpr int32_t CAPTION_LEAD_IN = 7;
constexpr int32_t CAPTION_DISPLAY = 100;
constexpr int32_t CAPTION_TAIL = 6;
constexpr int32_t CAPTION_NO_TOPIC = -1;

// Caption kinds that produce text.
enum : int32_t {
    CAPTION_TODAY = 0,
    CAPTION_HOME_RUNS = 11,
    CAPTION_RBI = 12,
    CAPTION_ERA = 27,
    CAPTION_STRIKEOUTS = 28,
    CAPTION_WINS = 29,
    CAPTION_SAVES = 30,
};

// One topic table: (topic, weight) pairs, the last weight 255.
struct CaptionTopic {
    int8_t topic;
    uint8_t weight;
};
enum : int32_t { CAPTION_TABLE_PLAY_END, CAPTION_TABLE_BATTER, CAPTION_TABLE_PITCHER, CAPTION_TABLES };

struct CaptionLayout {
    int32_t lines;
    int32_t segments[CAPTION_LINES];
    int32_t start[CAPTION_LINES][CAPTION_SEGMENTS];  // offsets into the body
    int32_t x[CAPTION_SEGMENTS];                     // by column
    int32_t y[CAPTION_LINES];
};

int CAPTION_IsActive();
void CAPTION_SetActive();
void CAPTION_Clear();
// Forgets every player's announced leader kinds and remembered topics (match start).
void CAPTION_ResetMemory();

void CAPTION_OnPlayEnd(const PlayerActor* player);
void CAPTION_BetweenPitchesBatter(const PlayerActor* batter);
void CAPTION_BetweenPitchesPitcher(const PlayerActor* pitcher);
int CAPTION_Compose(int32_t kind, const PlayerActor* player);
void CAPTION_Draw();

// A draw from a topic table with the presentation's generator.
int32_t CAPTION_PickTopic(int32_t table);
int CAPTION_InLifetimeTable(int32_t playerId);
int CAPTION_WasTopicShown(const PlayerActor* player, int32_t topic);
void CAPTION_RememberTopic(const PlayerActor* player, int32_t topic);

// A leader statistic of the player: 1 with the caption kind, the place and the scope.
struct CaptionLeader {
    int32_t kind;     // leader statistic kind 0..15
    int32_t caption;  // 11 or 12
    int32_t place;    // 1..3
    int32_t scope;    // 1 both leagues, 2 + league
};
int CAPTION_FindLeaderStat(const PlayerActor* player, CaptionLeader* out);

// The season total at the current pace; -1 outside 25..87 % of the season.
int32_t CAPTION_OnPace(int32_t value, int32_t played, int32_t total);
// Today's counts in words, at most maxChars characters and maxWidth pixels; its length.
int32_t CAPTION_BatterGameLine(int32_t side, int32_t row, char* out, int32_t maxChars, int32_t maxWidth,
                               int32_t shortForm);
void CAPTION_Layout(int32_t maxWidth);

// The showing caption, for the HUD and the camera.
const char* CAPTION_Body();
const CaptionLayout& CAPTION_GetLayout();
const PlayerActor* CAPTION_Player();
// Frames left of the showing caption (lead-in, display and tail).
int32_t CAPTION_FramesLeft();
