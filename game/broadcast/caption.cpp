/*
 * Picks a statistic about a player by weighted draw, words it, breaks it into lines and draws it
 * in a box for a set number of frames. The three event entry points share one path: draw a topic,
 * try a league-leader note if the topic asks for it, otherwise compose the topic unless the
 * player's memory holds it. All state sits in one object, so a new caption replaces the showing
 * one. Composing must come before layout, because layout cuts the body text in place, and the draw
 * call does the counting down, so a caption's life is measured in drawn frames.
 */
#include "game/broadcast/caption.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/broadcast/pbpquery.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/speech.h"
#include "game/ingame/aim.h"
#include "game/ingame/hud.h"
#include "game/ingame/hudcards.h"
#include "game/ingame/padquery.h"
#include "game/ingame/huddraw.h"
#include "game/league/leaderplaces.h"
#include "game/league/settings.h"
#include "game/league/stats.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"
#include "game/render/face.h"
#include "game/shell/apprand.h"
#include "tolm/pc/screensize.h"

namespace {

// Rows per side that have a memory entry; validRow must hold before a row is used as an index.
constexpr int32_t SLOTS = 25;
constexpr int32_t SEASON = 0;
constexpr int32_t GAME = 1;
constexpr int32_t PLAYOFFS = 2;
constexpr uint32_t BATTING = 0;
constexpr uint32_t PITCHING = 9;
constexpr uint32_t AGAINST = 15;
constexpr int32_t MODE_EXHIBITION = 0;
constexpr int32_t MODE_SEASON = 1;
constexpr int32_t LEADER_PRIORITY = 17;
constexpr int32_t SEASON_GAMES_BYTE = 0;
constexpr int32_t GAMES_PLAYED_BYTE = 1;
constexpr int32_t SHORT_LINE = 12;
constexpr int32_t LINE_CHARS = 64;
constexpr int32_t REMEMBERED = 4;
constexpr int32_t ANNOUNCED = 2;

// Weights are added up until the sum reaches a draw of 0..99. Here the sums are 35, 50, 65 and
// 320, so draws 0..35 give topic 22, 36..50 give 0, 51..65 give 2 and the rest give 23. The
// closing 255 makes the last topic catch what remains.
constexpr CaptionTopic kPlayEnd[] = {{22, 35}, {0, 15}, {2, 15}, {23, 255}};
// Topics 2 to 8 and 10 have no text in composeText, so drawing one of them leaves the picture
// without a new caption.
constexpr CaptionTopic kBatter[] = {{1, 25}, {0, 15}, {2, 10}, {3, 2},  {4, 2},  {5, 2},   {6, 2},
                                    {7, 2},  {8, 2},  {10, 2}, {11, 2}, {12, 2}, {22, 255}};
constexpr CaptionTopic kPitcher[] = {{27, 3}, {28, 3}, {29, 3}, {30, 3}, {32, 255}};
// The leader topic sends pickAndCompose to the league-leader search, and the none topic means
// silence. Both are per table: 22 is the leader topic at play end but the none topic for the
// batter. The count must match the length of the pairs array.
struct TopicTable {
    const CaptionTopic* pairs;
    int32_t count;
    int32_t leader;
    int32_t none;
};
// The order follows the CAPTION_TABLE_ constants. The pitcher's leader topic 26 is not among his
// pairs, so his table cannot draw it.
constexpr TopicTable kTables[CAPTION_TABLES] = {
    {kPlayEnd, 4, 22, 23}, {kBatter, 13, 1, 22}, {kPitcher, 5, 26, 32}};

// Player ids that get lifetime wording outside season mode and are passed over by the
// league-leader search.
constexpr int32_t kLifetime[25] = {98,  59,  697, 671, 297, 225, 377, 623, 160, 478, 154, 404, 383,
                                   400, 391, 621, 231, 178, 665, 419, 573, 787, 790, 282, 547};
// Indexed by leader kind 0..15, the same index that SETTINGS_GetLeaderPlace takes. leaderValue
// answers just for codes 3 and 4, which are kinds 0 and 1.
constexpr int32_t kLeaderCodes[16] = {3, 4, 0, 10, 14, 6, 7, 9, 8, 13, 21, 33, 30, 32, 36, 38};

struct GameItem {
    // Two fields let one word cover two counts, as walk does with 6 and 7.
    int32_t fields[2];  // summed; -1 unused
    const char* longWord;
    const char* shortWord;
    bool plural;
};
// The order is the order of the words in the day's line, and also the priority: when the line runs
// out of room, the later items are the ones dropped.
constexpr GameItem kItems[] = {
    {{5, -1}, "homerun", "HR", true},       {{4, -1}, "triple", "3B", true},
    {{3, -1}, "double", "2B", true},        {{2, -1}, "single", "1B", true},
    {{10, -1}, "RBI", "RBI", false},        {{12, -1}, "SB", "SB", false},
    {{11, -1}, "run", "R", true},           {{6, 7}, "walk", "BoB", true},
    {{8, -1}, "hit by pitch", "HbP", true}, {{14, -1}, "strikeout", "K", true},
};

// Per player of the match: the leader kinds announced and the topics shown.
struct PlayerMemory {
    // Holds leader kinds, with -1 for a free place. Two kinds at most are tried per player until
    // the memory is reset.
    int8_t announced[ANNOUNCED];
    // Oldest first, with -1 for a free place.
    int8_t topics[REMEMBERED];
};

// The player is kept as a handle and looked up again at each use, so no actor pointer is held
// between frames.
struct Caption {
    int active = 0;
    uint32_t player = 0;  // actor handle
    char body[CAPTION_BODY_BYTES] = {};
    CaptionLayout layout{};
    int32_t leadIn = 0, display = 0, tail = 0;
    PlayerMemory memory[2][SLOTS];
};
// The memory has to start at -1, since zero is a real value in both arrays: leader kind 0 and
// topic 0, CAPTION_TODAY.
Caption cap = [] {
    Caption c;
    for (auto& side : c.memory)
        for (PlayerMemory& p : side) p = {{-1, -1}, {-1, -1, -1, -1}};
    return c;
}();

MatchState& M() { return MATCH_state; }
int32_t sideOf(const PlayerActor* a) { return (a->flags & ACTOR_SIDE) ? 1 : 0; }
int32_t rowOf(const PlayerActor* a) {
    return static_cast<int32_t>((a->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
}
bool validRow(const PlayerActor* a) { return a != nullptr && rowOf(a) < SLOTS; }
// Indexes without a check, so callers test validRow first.
PlayerMemory& memoryOf(const PlayerActor* a) { return cap.memory[sideOf(a)][rowOf(a)]; }
int32_t playerId(const PlayerActor* a) { return PBP_PlayerIdAt(sideOf(a), rowOf(a)); }

int32_t stat(const PlayerActor* a, int32_t kind, int32_t field, uint32_t split) {
    return STATS_GetMatchStat(sideOf(a), rowOf(a), kind, field, split);
}
int32_t season(const PlayerActor* a, int32_t field) { return stat(a, SEASON, field, BATTING); }
int32_t pitching(const PlayerActor* a, int32_t field) { return stat(a, SEASON, field, PITCHING); }

int32_t gameMode() { return SETTINGS_block.gameMode; }
bool seasonGame() { return gameMode() == MODE_SEASON; }
int32_t seasonGames() { return SETTINGS_block.leaderScratch[SEASON_GAMES_BYTE]; }
int32_t gamesPlayed() { return SETTINGS_block.leaderScratch[GAMES_PLAYED_BYTE]; }

// Teams 0 to 13 and team 30 belong to league 0, all others to league 1; team 14, for example,
// gives 1.
int32_t league(int32_t team) { return team <= 13 || team == 30 ? 0 : 1; }

bool lifetimeMode(const PlayerActor* a) { return CAPTION_InLifetimeTable(playerId(a)) && !seasonGame(); }

// The team panel beside the caption: the logo of the uniform the player wears.
int32_t panelSide(const PlayerActor* a) {
    // Handles count from 1 while the uniform array counts from 0. An actor outside the block falls
    // back to side 0.
    const uint32_t h = MATCH_ActorHandle(M(), a);
    return h >= 1 && h <= MATCH_ACTOR_COUNT ? FACE_UniformSide[h - 1] : 0;
}

// The text gets two thirds of the screen less the team panel and a margin. At 640 pixels with a 50
// pixel panel and a margin of 80 that is 426 - 50 - 80 = 296. The panel is that of cap.player, so
// cap.player must already name the new player when this is called.
int32_t bodyWidthLimit(int32_t less) {
    const int32_t sw = GRAPH_screensize().width;
    const PlayerActor* a = MATCH_Actor(M(), cap.player);
    return 2 * sw / 3 - (a != nullptr ? HUD_PanelShapeWidth(panelSide(a)) : 0) - less;
}

const char* plural(int32_t n) { return n == 1 ? "" : "s"; }

// The coin flip between games and at bats that the counting captions share.
void countWords(const PlayerActor* a, bool atBatsPlural, int32_t* count, const char** word,
                const char** suffix) {
    // Field 0 counts games and field 1 at bats. Both callers have already required four at bats,
    // so just the game count can still be singular.
    if (APP_Rand() & 1) {
        *count = season(a, 0);
        *word = "game";
        *suffix = plural(*count);
    } else {
        *count = season(a, 1);
        *word = "at bat";
        *suffix = atBatsPlural ? "s" : plural(*count);
    }
}

bool todayText(const PlayerActor* a, char* out, size_t size) {
    char line[LINE_CHARS + 1];
    // The short form is built first because its length decides whether the day is worth showing.
    // "HR, 2 RBI" has 9 characters and is refused; "HR, 2 RBI, R" has 12 and passes. The buffer
    // has one byte more than the character limit for the terminator.
    const int32_t n = CAPTION_BatterGameLine(sideOf(a), rowOf(a), line, LINE_CHARS, bodyWidthLimit(60), 1);
    const int32_t hits = stat(a, GAME, 17, BATTING), atBats = stat(a, GAME, 1, BATTING);
    if (n < SHORT_LINE || atBats <= 0 || season(a, 1) < 4) return false;
    // With four or more playoff at bats the two averages take the place of the day's items, though
    // the length test above still applies.
    if ((gameMode() == 2 || gameMode() == 3) && stat(a, PLAYOFFS, 1, BATTING) >= 4) {
        char seasonAvg[16], playoffAvg[16];
        STATS_FormatBattingAverage(sideOf(a), rowOf(a), seasonAvg, SEASON, BATTING);
        STATS_FormatBattingAverage(sideOf(a), rowOf(a), playoffAvg, PLAYOFFS, BATTING);
        std::snprintf(out, size, "Today  %d - %d\nSeason: %s  Playoffs: %s", hits, atBats, seasonAvg,
                      playoffAvg);
    } else {
        std::snprintf(out, size, "Today  %d - %d\n%s", hits, atBats, line);
    }
    return true;
}

bool homeRunText(const PlayerActor* a, char* out, size_t size) {
    const int32_t hr = season(a, 5);
    // Lifetime wording comes before the minimums below, so even a small total is shown. The number
    // is read from the same season field; just the sentence differs.
    if (lifetimeMode(a)) {
        std::snprintf(out, size, "Hit %d lifetime homeruns.", hr);
        return true;
    }
    if (season(a, 1) < 4 || hr < 3) return false;
    int32_t count;
    const char *word, *suffix;
    countWords(a, false, &count, &word, &suffix);
    if (!seasonGame()) {
        std::snprintf(out, size, "Hit %d homeruns last season in %d %s%s.", hr, count, word, suffix);
        return true;
    }
    char sentence[128];
    std::snprintf(sentence, sizeof sentence, "Has %d homeruns in %d %s%s.", hr, count, word, suffix);
    // The pace sentence is added only when CAPTION_OnPace gives a projection; its -1 leaves the
    // plain sentence.
    const int32_t pace = CAPTION_OnPace(hr, gamesPlayed(), seasonGames());
    if (pace >= 1)
        std::snprintf(out, size, "%s  On pace for %d homeruns this season.", sentence, pace);
    else
        std::snprintf(out, size, "%s", sentence);
    return true;
}

// There is no lifetime wording here, because CAPTION_Compose turns an RBI request into home runs
// for lifetime players before it gets this far.
bool rbiText(const PlayerActor* a, char* out, size_t size) {
    const int32_t rbi = season(a, 10);
    if (season(a, 1) < 4 || rbi < 2) return false;
    int32_t count;
    const char *word, *suffix;
    countWords(a, true, &count, &word, &suffix);
    if (!seasonGame()) {
        std::snprintf(out, size, "%d RBI in %d %s%s last season.", rbi, count, word, suffix);
        return true;
    }
    char sentence[128];
    std::snprintf(sentence, sizeof sentence, "%d RBI in %d %s%s.", rbi, count, word, suffix);
    const int32_t pace = CAPTION_OnPace(rbi, gamesPlayed(), seasonGames());
    if (pace >= 1)
        std::snprintf(out, size, "%s  On pace for %d RBI this season.", sentence, pace);
    else
        std::snprintf(out, size, "%s", sentence);
    return true;
}

const char* hasHad() { return seasonGame() ? "Has" : "Had"; }
const char* whichSeason() { return seasonGame() ? "so far this" : "last"; }

bool pitcherText(int32_t kind, const PlayerActor* a, char* out, size_t size) {
    // Field 48 counts thirds of an inning, and the division drops the remainder: 14 becomes 4
    // innings, which just meets the minimum used below.
    const int32_t innings = pitching(a, 48) / 3;
    char era[16];
    STATS_FormatEra(sideOf(a), rowOf(a), era, SEASON, PITCHING);
    switch (kind) {
    case CAPTION_ERA:
        if (lifetimeMode(a)) {
            std::snprintf(out, size, "Lifetime ERA of %s.", era);
            return true;
        }
        if (innings < 4) return false;
        std::snprintf(out, size, "%s %s ERA in %d innings %s season.", hasHad(), era, innings, whichSeason());
        return true;
    case CAPTION_STRIKEOUTS: {
        // Field 14 is also the batter's own strikeouts in kItems; the AGAINST split is what makes
        // it the batters this pitcher struck out.
        const int32_t k = stat(a, SEASON, 14, AGAINST);
        if (innings < 4 || k < 2) return false;
        std::snprintf(out, size, "%d strikeouts %s season in %d innings pitched.", k, whichSeason(), innings);
        return true;
    }
    case CAPTION_WINS: {
        // The minimum is on games and not on wins, so "0 wins in 5 games" is a possible caption.
        const int32_t games = stat(a, SEASON, 0, AGAINST), wins = pitching(a, 41);
        if (games < 2) return false;
        std::snprintf(out, size, "%s %d win%s in %d games %s season.", hasHad(), wins, plural(wins), games,
                      whichSeason());
        return true;
    }
    case CAPTION_SAVES: {
        // As with wins, the minimum applies to the opportunities, and zero saves may be shown.
        const int32_t chances = pitching(a, 56), saves = pitching(a, 43);
        if (chances < 2) return false;
        std::snprintf(out, size, "%s %d save%s in %d opportunities %s season.", hasHad(), saves,
                      plural(saves), chances, whichSeason());
        return true;
    }
    default: return false;
    }
}

// False means that the topic has no text or the player misses its minimum. CAPTION_Compose then
// leaves the showing caption alone.
bool composeText(int32_t kind, const PlayerActor* a, char* out, size_t size) {
    switch (kind) {
    case CAPTION_TODAY: return todayText(a, out, size);
    case CAPTION_HOME_RUNS: return homeRunText(a, out, size);
    case CAPTION_RBI: return rbiText(a, out, size);
    case CAPTION_ERA:
    case CAPTION_STRIKEOUTS:
    case CAPTION_WINS:
    case CAPTION_SAVES: return pitcherText(kind, a, out, size);
    default: return false;
    }
}

// The leader value of a statistic kind: false when the kind does not qualify or has none.
bool leaderValue(const PlayerActor* a, int32_t kind, int32_t* value, int32_t* caption) {
    switch (kLeaderCodes[kind]) {
    case 3:
        *value = season(a, 5);
        *caption = CAPTION_HOME_RUNS;
        return true;
    case 4:
        *value = season(a, 10);
        *caption = CAPTION_RBI;
        return true;
    default: return false;
    }
}

// Compares a value with the listed first, second and third places; a tie counts as holding the
// place. Place and scope stay 0 when the value is below third. If league 0 lists 30, 25 and 20 and
// the other league leads with 35, a value of 30 gives place 1 and scope 2, the player's own
// league; if the other leader had 28, the scope would be 1.
void placeOf(int32_t lg, int32_t kind, int32_t value, int32_t* place, int32_t* scope) {
    const auto own = [&](int32_t p) { return SETTINGS_GetLeaderPlace(lg, kind, p); };
    const auto other = [&](int32_t p) { return SETTINGS_GetLeaderPlace(1 - lg, kind, p); };
    *place = *scope = 0;
    if (value >= own(0)) {
        *place = 1;
        *scope = value >= other(0) ? 1 : lg + 2;
    } else if (value >= own(1)) {
        *place = 2;
        *scope = lg + 2;
    } else if (value >= own(2)) {
        *place = 3;
        *scope = value >= other(2) ? 1 : lg + 2;
    }
}

// Common path of the three event entry points. A leader topic either ends in a leader caption with
// its spoken note, or is drawn again until another topic comes up, which ends because each table
// also holds other topics. A none topic or one still in the player's memory gives no caption,
// without a second draw.
void pickAndCompose(int32_t table, const PlayerActor* a) {
    if (!validRow(a)) return;
    const TopicTable& t = kTables[table];
    int32_t topic = CAPTION_PickTopic(table);
    if (topic == t.leader) {
        CaptionLeader leader;
        // The lifetime test stands first because CAPTION_FindLeaderStat marks kinds as announced,
        // and a lifetime player should not use up his places.
        if (!CAPTION_InLifetimeTable(playerId(a)) && CAPTION_FindLeaderStat(a, &leader)) {
            CAPTION_Compose(leader.caption, a);
            SPEECH_SetPriority(LEADER_PRIORITY);
            PBP_SayCaptionNote(static_cast<int16_t>(playerId(a)), static_cast<int16_t>(leader.scope),
                               static_cast<int16_t>(leader.place), static_cast<int16_t>(leader.kind));
            return;
        }
        while (topic == t.leader) topic = CAPTION_PickTopic(table);
    }
    if (topic != t.none && !CAPTION_WasTopicShown(a, topic)) CAPTION_Compose(topic, a);
}

int32_t lineHeight() { return HUD_Metrics.lineHeight; }

}  // namespace

int CAPTION_IsActive() { return cap.active; }
void CAPTION_SetActive() { cap.active = 1; }
void CAPTION_Clear() { cap.active = 0; }

// Clears the memories alone; a caption that is showing stays up.
void CAPTION_ResetMemory() {
    for (auto& side : cap.memory)
        for (PlayerMemory& p : side) {
            std::fill(std::begin(p.announced), std::end(p.announced), int8_t{-1});
            std::fill(std::begin(p.topics), std::end(p.topics), int8_t{-1});
        }
}

int32_t CAPTION_PickTopic(int32_t table) {
    if (table < 0 || table >= CAPTION_TABLES) return CAPTION_NO_TOPIC;
    const TopicTable& t = kTables[table];
    const int32_t r = APP_Rand() % 100;
    int32_t sum = 0;
    for (int32_t i = 0; i < t.count; ++i) {
        // The draw is compared with the running sum, so the first entry wins one draw more than
        // its weight: a weight of 3 covers draws 0 to 3.
        sum += t.pairs[i].weight;
        if (sum >= r) return t.pairs[i].topic;
    }
    return t.none;
}

int CAPTION_InLifetimeTable(int32_t id) {
    return std::find(std::begin(kLifetime), std::end(kLifetime), id) != std::end(kLifetime);
}

int CAPTION_WasTopicShown(const PlayerActor* a, int32_t topic) {
    if (!validRow(a)) return 0;
    const PlayerMemory& p = memoryOf(a);
    return std::find(std::begin(p.topics), std::end(p.topics), topic) != std::end(p.topics);
}

void CAPTION_RememberTopic(const PlayerActor* a, int32_t topic) {
    // An actor without a valid row has no memory, so nothing is stored for him and
    // CAPTION_WasTopicShown keeps answering no.
    if (!validRow(a)) return;
    // The last four topics are kept: the oldest goes only once every slot is used.
    int8_t* slots = memoryOf(a).topics;
    for (int32_t i = 0; i < REMEMBERED; ++i)
        if (slots[i] == -1) {
            slots[i] = static_cast<int8_t>(topic);
            return;
        }
    // Shifts the newest three down and writes the new topic last: 0, 11, 12, 27 with 28 added
    // becomes 11, 12, 27, 28.
    std::memmove(slots, slots + 1, REMEMBERED - 1);
    slots[REMEMBERED - 1] = static_cast<int8_t>(topic);
}

// Looks for a statistic in which the player holds one of the first three places. It changes his
// memory as it goes, so it is not a plain query: asking twice can give different answers.
int CAPTION_FindLeaderStat(const PlayerActor* a, CaptionLeader* out) {
    if (!validRow(a) || (gameMode() != MODE_EXHIBITION && gameMode() != MODE_SEASON)) return 0;
    const int32_t lg = league(M().teams[sideOf(a)]);
    int8_t* announced = memoryOf(a).announced;
    // The scan starts at a random kind and wraps at 16, so kinds 0 and 1 do not always come up in
    // the same order. A start of 14 visits 14, 15, 0, 1 and so on.
    const int32_t start = APP_Rand() & 15;
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t kind = (start + i) & 15;
        int32_t value, caption;
        if (!leaderValue(a, kind, &value, &caption) || value <= 0) continue;
        int32_t place, scope;
        placeOf(lg, kind, value, &place, &scope);
        if (announced[0] == kind || announced[1] == kind) continue;
        const int32_t free = announced[0] == -1 ? 0 : announced[1] == -1 ? 1 : -1;
        if (free < 0) return 0;
        // The kind is marked before its place is looked at, so a kind that earns no place is also
        // not tried again until CAPTION_ResetMemory.
        announced[free] = static_cast<int8_t>(kind);
        if (place != 0 && scope != 0) {
            *out = {kind, caption, place, scope};
            return 1;
        }
    }
    return 0;
}

void CAPTION_OnPlayEnd(const PlayerActor* player) { pickAndCompose(CAPTION_TABLE_PLAY_END, player); }
void CAPTION_BetweenPitchesBatter(const PlayerActor* batter) { pickAndCompose(CAPTION_TABLE_BATTER, batter); }
void CAPTION_BetweenPitchesPitcher(const PlayerActor* pitcher) {
    pickAndCompose(CAPTION_TABLE_PITCHER, pitcher);
}

// Returns 1 when a new caption is up. On 0 the earlier caption keeps its text, player and
// remaining time.
int CAPTION_Compose(int32_t kind, const PlayerActor* a) {
    if (AIM_IsActive() || !validRow(a) || kind > CAPTION_SAVES) return 0;
    // Lifetime players have just two texts, so RBI becomes home runs and the pitching kinds become
    // ERA. The kind remembered at the end is the one after this change.
    if (lifetimeMode(a)) {
        if (kind == CAPTION_RBI)
            kind = CAPTION_HOME_RUNS;
        else if (kind >= CAPTION_STRIKEOUTS && kind <= CAPTION_SAVES)
            kind = CAPTION_ERA;
    }
    const uint32_t previous = cap.player;
    // Set before the text is made, because the width limit used by todayText reads the panel of
    // cap.player. A failed composition puts the old handle back, so the showing caption does not
    // change its player.
    cap.player = MATCH_ActorHandle(M(), a);
    // Composed in a local buffer so that a refusal cannot damage the body on the screen.
    char text[CAPTION_BODY_BYTES];
    if (!composeText(kind, a, text, sizeof text)) {
        cap.player = previous;
        return 0;
    }
    std::memcpy(cap.body, text, sizeof cap.body);
    // The margin is 80 here but 60 in todayText, so a line accepted there can still be broken
    // here.
    CAPTION_Layout(bodyWidthLimit(80));
    CAPTION_RememberTopic(a, kind);
    // The three counters run one after another: 7 + 100 + 6 = 113 drawn frames.
    cap.leadIn = CAPTION_LEAD_IN;
    cap.display = CAPTION_DISPLAY;
    cap.tail = CAPTION_TAIL;
    cap.active = 1;
    return 1;
}

int32_t CAPTION_OnPace(int32_t value, int32_t played, int32_t total) {
    // A zero total or a zero number of games would divide by zero, and a value of zero has no pace
    // to tell.
    if (total == 0 || played == 0 || value == 0) return -1;
    // Whole percent, rounded down. Of 162 games, 40 give 24 and no projection, while 41 give 25; a
    // value of 10 then projects to 10 * 162 / 41 = 39.
    const int32_t share = played * 100 / total;
    if (share <= 24 || share >= 88) return -1;
    return value * total / played;
}

// Adds one item at a time and keeps the result only while it fits both limits. The out buffer
// needs maxChars + 1 bytes. A player with nothing to tell gives an empty string and length 0.
int32_t CAPTION_BatterGameLine(int32_t side, int32_t row, char* out, int32_t maxChars, int32_t maxWidth,
                               int32_t shortForm) {
    out[0] = 0;
    int32_t length = 0;
    char item[64], candidate[CAPTION_BODY_BYTES];
    for (const GameItem& g : kItems) {
        int32_t count = 0;
        for (int32_t f : g.fields)
            if (f >= 0) count += STATS_GetMatchStat(side, row, GAME, f, BATTING);
        if (count == 0) continue;
        const char* sep = length == 0 ? "" : ", ";
        const char* word = shortForm ? g.shortWord : g.longWord;
        // A count of one is written without its number: "double, 2 RBI" and not "1 double".
        if (count == 1)
            std::snprintf(item, sizeof item, "%s%s", sep, word);
        else
            std::snprintf(item, sizeof item, "%s%d %s%s", sep, count, word,
                          !shortForm && g.plural ? "s" : "");
        std::snprintf(candidate, sizeof candidate, "%s%s", out, item);
        const int32_t n = static_cast<int32_t>(std::strlen(candidate));
        // The first item that does not fit ends the line; later, shorter items are not tried, and
        // out still holds the last version that fitted.
        if (n > maxChars || HUD_TextWidth(candidate) > maxWidth) break;
        std::memcpy(out, candidate, static_cast<size_t>(n) + 1);
        length = n;
    }
    // Capitalises a leading word; a leading digit and the terminator of an empty line pass through
    // unchanged.
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return length;
}

// Splits the body into lines at newlines and at blanks, and into columns at tabs. Each separator
// becomes a terminator, so the body turns into a row of C strings found through their offsets. A
// second run on the same body would see just the first string, so fresh text must be copied in
// before each call.
void CAPTION_Layout(int32_t maxWidth) {
    CaptionLayout& l = cap.layout;
    l = CaptionLayout{};
    char* body = cap.body;
    body[CAPTION_BODY_BYTES - 1] = 0;
    l.lines = 1;
    l.segments[0] = 1;
    int32_t lineStart = 0, lastBlank = -1;
    for (int32_t i = 0; body[i] != 0; ++i) {
        const char c = body[i];
        if (c == ' ') {
            char saved = body[i];
            body[i] = 0;
            // The line is measured up to this blank by ending it there for a moment. If "Has 20
            // homeruns" is too wide, the blank after "20" becomes a newline and the scan goes back
            // to it, so the next line begins with "homeruns". A first word that is too wide by
            // itself has no earlier blank and stays whole.
            const bool wide = HUD_TextWidth(body + lineStart) > maxWidth;
            body[i] = saved;
            if (wide && lastBlank > lineStart)
                body[lastBlank] = '\n', i = lastBlank;
            else
                lastBlank = i;
        }
        // A tab beyond the last column is left in the text as an ordinary character.
        if (body[i] == '\t' && l.segments[l.lines - 1] < CAPTION_SEGMENTS) {
            body[i] = 0;
            l.start[l.lines - 1][l.segments[l.lines - 1]++] = i + 1;
        } else if (body[i] == '\n') {
            body[i] = 0;
            // The terminator is already in place, so text after the third line is cut off.
            if (l.lines == CAPTION_LINES) break;
            l.start[l.lines][0] = i + 1;
            l.segments[l.lines++] = 1;
            lineStart = i + 1;
            lastBlank = -1;
        }
    }
    // A last blank past the width is only known at the end of the text.
    const int32_t last = l.lines - 1;
    if (HUD_TextWidth(body + lineStart) > maxWidth && lastBlank > lineStart && l.lines < CAPTION_LINES &&
        l.segments[last] == 1) {
        body[lastBlank] = 0;
        l.start[l.lines][0] = lastBlank + 1;
        l.segments[l.lines++] = 1;
    }
    int32_t widest[CAPTION_SEGMENTS] = {};
    // Columns line up across lines: each is as wide as its widest segment, and the next begins
    // right after it. Widths of 40 and 30 give x positions 0, 40 and 70.
    for (int32_t line = 0; line < l.lines; ++line)
        for (int32_t s = 0; s < l.segments[line]; ++s)
            widest[s] = std::max(widest[s], HUD_TextWidth(body + l.start[line][s]));
    for (int32_t s = 1; s < CAPTION_SEGMENTS; ++s) l.x[s] = l.x[s - 1] + widest[s - 1];
    for (int32_t line = 0; line < l.lines; ++line) l.y[line] = line * lineHeight();
}

const char* CAPTION_Body() { return cap.body; }
const CaptionLayout& CAPTION_GetLayout() { return cap.layout; }
const PlayerActor* CAPTION_Player() { return MATCH_Actor(M(), cap.player); }
// Matches the countdown in CAPTION_Draw, so a new caption starts at 113.
int32_t CAPTION_FramesLeft() { return cap.active ? std::max(cap.leadIn, 0) + cap.display + cap.tail : 0; }

namespace {

bool captionShown(const PlayerActor* a) {
    // The current batter's caption is drawn even when the widget is switched off.
    return HUD_IsWidgetShown(8) || (a != nullptr && MATCH_ActorHandle(M(), a) == M().batter);
}

void drawBox(const PlayerActor* a) {
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    const int32_t away = panelSide(a);
    const int32_t l = lineHeight(), m = HUD_Padding();
    const int32_t pw = HUD_PanelShapeWidth(away), ph = HUD_PanelShapeHeight(away);
    const int32_t w = 2 * s.width / 3;
    const int32_t top = static_cast<int32_t>(static_cast<float>(s.height) - 8.0f * HUD_Metrics.xScale -
                                             static_cast<float>(ph));
    // A heading line with padding, then the taller of half the panel and three text lines. The 3
    // stands for CAPTION_LINES and must follow it. With a line height of 10, padding 2 and a panel
    // of 40 the box is 15 + 32 = 47 high.
    const int32_t h = l + 2 * m + 1 + std::max(ph / 2, 3 * l + 2);
    // The batter's side picks the edge of the screen. In the right-hand box the panel stands left
    // of the text, in the left-hand box right of it.
    const bool right = M().batterSide == 0;
    const int32_t x = right ? s.width - HUD_ScaleY(8.0f) - w : HUD_ScaleY(8.0f);
    const int32_t panelX = right ? x + 25 : x + w - 25 - pw;
    // In the right-hand box the text begins 14 pixels after the panel, which itself starts 25
    // pixels in: 25 + 14 = 39.
    const int32_t textX = right ? x + pw + 39 : x + 14;
    HUD_MarkDirtyRect(x, top, w, h);
    // The earlier setting is kept and put back at the end; the text itself is drawn with
    // translucency off.
    const int32_t before = HUD_SetTranslucent(1);
    const int32_t used = HUD_DrawPlayerLine(nullptr, a, x, top, w, 1, 0);
    HUD_DrawPanelShape(away, panelX, top + used / 2);
    HUD_SetTranslucent(0);
    HUD_SetTextColour(HUD_WHITE);
    const CaptionLayout& lay = cap.layout;
    for (int32_t line = 0; line < lay.lines; ++line)
        for (int32_t sgm = 0; sgm < lay.segments[line]; ++sgm)
            HUD_DrawText(cap.body + lay.start[line][sgm], textX + lay.x[sgm],
                         top + l + 2 * m + 1 + lay.y[line]);
    HUD_SetTranslucent(before);
}

}  // namespace

void CAPTION_Draw() {
    // These early returns also stop the countdown, so the caption keeps its remaining frames for
    // later.
    if (!cap.active || PLAY_IsGameOver()) return;
    if (((SETTINGS_block.difficultyWord >> 8) & 3) == 1) return;
    const PlayerActor* a = CAPTION_Player();
    // A caption whose player may not be shown is not drawn but still runs down below.
    if (captionShown(a) && a != nullptr) drawBox(a);
    if (cap.leadIn > 0)
        --cap.leadIn;
    else if (cap.display > 0)
        --cap.display;
    else if (--cap.tail <= 0)
        cap.active = 0;
}
