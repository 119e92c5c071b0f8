// The lines whose shape is fixed: the bunt and error calls, the late-inning and contest
// lines, the stadium lines, the alternating closers, the surface lines and the side notes.
#include <vector>

#include "game/broadcast/pbpquery.h"
#include "game/broadcast/phraseclips.h"
#include "game/broadcast/phrasegroup.h"
#include "game/broadcast/phrases.h"
#include "game/match/matchstate.h"

namespace {

// Phrase indices of the bunt list.
constexpr SpeechRange BUNT_IN_PLAY[3] = {{0, 1, 1}, {6, 6, 1}, {9, 11, 1}};
// The third figure of a range is its weight, and the total handed to pick() adds it up over all
// phrases: 1 + 1 + 3 = 5 here, 2 + 1 + 3 = 6 for BUNT_IN_PLAY.
constexpr SpeechRange BUNT_OFFERED[3] = {{1, 1, 1}, {8, 8, 1}, {19, 21, 1}};
// Neither range table holds 5 or 7, so these two phrases come up only through their own branches.
constexpr int32_t BUNT_SQUEEZE = 5;
constexpr int32_t BUNT_ADVANCED = 7;
PbpHistory buntInPlayHistory(2);
PbpHistory buntOfferedHistory(2);
PbpGroup buntScored(pbpclip::BUNT_SCORED, 6, 3);

constexpr SpeechRange ERROR_THROWING[1] = {{2, 6, 1}};
constexpr SpeechRange ERROR_OTHER[1] = {{2, 7, 1}};
PbpHistory errorThrowingHistory(2);
PbpHistory errorOtherHistory(2);

// Value 0 has weight 3 and value 1 weight 1, so by weight alone one draw in four lets the derby
// line through.
constexpr SpeechRange DERBY_GATE[2] = {{0, 0, 3}, {1, 1, 1}};
PbpHistory derbyGateHistory(1);
PbpGroup derbyShot(pbpclip::DERBY_SHOT, 18, 1);

// Three wordings of the throw for each base, home plate first.
constexpr int32_t THROW_BASES = 4;
PbpGroup throwToBase[THROW_BASES] = {{pbpclip::THROW_TO_BASE, 3, 1},
                                     {pbpclip::THROW_TO_BASE + 3, 3, 1},
                                     {pbpclip::THROW_TO_BASE + 6, 3, 1},
                                     {pbpclip::THROW_TO_BASE + 9, 3, 1}};

// One table and one history for every closer that alternates its two wordings.
constexpr SpeechRange ALTERNATOR[2] = {{0, 0, 1}, {1, 1, 1}};
PbpHistory alternatorHistory(2);
// The value is the pair number in the clip block, so the order matters: CLUTCH_CHANCE is 5 and
// owns clips ALTERNATOR + 10 and + 11.
enum AlternatorUser : int32_t {
    LATE_SCORE_CHANGE,
    GAME_ENDING_CATCH,
    CROWD_REACTION,
    LATE_INNINGS,
    GAME_DECIDING_PLAY,
    CLUTCH_CHANCE
};

constexpr int32_t SURFACE_LINES = 47;
constexpr int32_t SURFACE_PHRASES = 4;
constexpr int32_t STADIUM_LINE_SLOTS = 16;

// The total must equal the summed weights of the ranges, as this wrapper does not work it out.
int32_t pick(const SpeechRange* ranges, int32_t total, PbpHistory& h) {
    return SPEECH_PickWeighted(ranges, h.bytes, total, h.length);
}

int32_t alternate(AlternatorUser user) {
    PBP_Clip(pbpclip::ALTERNATOR + 2 * user + pick(ALTERNATOR, 2, alternatorHistory));
    return 0;
}

int32_t surfaceLine(int32_t line) {
    // Built once, on the first surface line. Returning the vector leaves its elements in the same
    // heap buffer, so the registered history addresses stay valid.
    static std::vector<PbpGroup> groups = [] {
        std::vector<PbpGroup> g;
        g.reserve(SURFACE_LINES);  // the histories register their addresses: no moves
        for (int32_t i = 0; i < SURFACE_LINES; ++i)
            g.emplace_back(pbpclip::SURFACE + i * SURFACE_PHRASES, SURFACE_PHRASES, 2);
        return g;
    }();
    PBP_QueueSpacer();
    // The index is not checked here; the callers made by the macro below pass 0 to 46 only.
    groups[line].say();
    return 0;
}

bool validSide(int32_t side) { return side == 0 || side == 1; }

void sayTeam(int32_t side) { PBP_Clip(pbpclip::TEAM_NAME + PBP_TeamClipOrder(MATCH_state.teams[side])); }

}  // namespace

// Situation 2 takes a fixed phrase, 1 the in-play table, and 0 lets inPlay choose between the two
// tables. Any other situation keeps phrase 0, which is still spoken.
int32_t PBP_QueueBuntCall(int16_t inPlay, int16_t situation, int16_t batter, int16_t introPending) {
    int32_t phrase = 0;
    if (situation == 2)
        phrase = BUNT_SQUEEZE;
    else if (situation == 1 || (situation == 0 && inPlay))
        phrase = pick(BUNT_IN_PLAY, 6, buntInPlayHistory);
    else if (situation == 0)
        phrase = pick(BUNT_OFFERED, 5, buntOfferedHistory);
    PBP_Clip(pbpclip::BUNT_LIST + phrase);
    // Phrases 0 and 1 always bring the batter's name; the others get it only while introPending is
    // set.
    if (phrase == 0 || phrase == 1 || introPending) PBP_QueuePlayerName(batter, 1, 1);
    return 0;
}

int32_t PBP_QueueBuntOutcome(int16_t code) {
    if (code == 0)
        PBP_Clip(pbpclip::BUNT_LIST + BUNT_ADVANCED);
    else if (code == 1)
        PBP_QueueSpacer();
    else if (code == 2)
        buntScored.say();
    return 0;
}

// The base indexes throwToBase, so 2 says one of clips THROW_TO_BASE + 6 to + 8. A base outside 0
// to 3 is silent.
int32_t PBP_QueueFielderChase(int16_t base) {
    if (base < 0 || base >= THROW_BASES) return 0;
    throwToBase[base].say();
    return 0;
}

int16_t PBP_SayThrowToBase(int16_t base) { return PBP_SayFielderChase(base); }

// With n of 2 or more the coin gives phrase 0 or 1; otherwise throwing selects the table, and both
// tables start at 2. The fielder's name follows phrases 0 to 2, so of either table only the first
// phrase brings it.
int32_t PBP_QueueFieldingError(int16_t n, int16_t fielder, int16_t throwing) {
    int32_t phrase = 0;
    if (n >= 2)
        phrase = PBP_Coin();
    else if (throwing)
        phrase = pick(ERROR_THROWING, 5, errorThrowingHistory);
    else
        phrase = pick(ERROR_OTHER, 6, errorOtherHistory);
    PBP_Clip(pbpclip::ERROR_LIST + phrase);
    if (phrase <= 2) PBP_QueuePlayerName(fielder, 1, 0);
    return 0;
}

// The plain set has three clips for four situations: 1 and 2 share the middle one.
int32_t PBP_QueueLateInningPressure(int16_t situation, int16_t plain) {
    if (situation < 0 || situation > 3) return 0;
    if (!plain)
        PBP_Clip(pbpclip::PRESSURE + situation);
    else
        PBP_Clip(pbpclip::PRESSURE_PLAIN + (situation == 0 ? 0 : situation == 3 ? 2 : 1));
    return 0;
}

// The kind is only range-checked and does not alter the wording. The result is 1 only when a line
// was queued.
int32_t PBP_QueueDerbyShotResult(int16_t kind) {
    if (kind < 0 || kind > 2) return 0;
    if (!pick(DERBY_GATE, 4, derbyGateHistory)) return 0;
    derbyShot.say();
    return 1;
}

int32_t PBP_QueueStadiumLine(int16_t stadium, int16_t n) {
    if (stadium < 0 || stadium >= PBP_STADIUMS) return 0;
    const int32_t lines = PBP_StadiumLineCounts[stadium];
    if (lines == PBP_NO_STADIUM_LINES || n < 0 || n >= lines || n >= STADIUM_LINE_SLOTS) return 0;
    PBP_QueueSpacer();
    PBP_Clip(pbpclip::STADIUM_LINES + stadium * STADIUM_LINE_SLOTS + n);
    PBP_QueueSpacer();
    return 0;
}

int32_t PBP_QueueStadiumConditions(int16_t, int16_t) { return PBP_QueueSpacer(); }

int32_t PBP_QueueBallInPlay() {
    PBP_Clip(pbpclip::BALL_IN_PLAY);
    return 0;
}

int32_t PBP_QueueHalfInningEnd() {
    PBP_Clip(pbpclip::HALF_INNING_END);
    return 0;
}

int32_t PBP_QueueOneRunGame() {
    PBP_Clip(pbpclip::ONE_RUN_GAME);
    return 0;
}

int32_t PBP_QueueLateScoreChange(int16_t) { return alternate(LATE_SCORE_CHANGE); }
int32_t PBP_QueueGameEndingCatch(int16_t) { return alternate(GAME_ENDING_CATCH); }
int32_t PBP_QueueCrowdReaction(int16_t) { return alternate(CROWD_REACTION); }
int32_t PBP_QueueLateInnings(int16_t, int16_t, int16_t) { return alternate(LATE_INNINGS); }
int32_t PBP_QueueGameDecidingPlay(int16_t) { return alternate(GAME_DECIDING_PLAY); }
int32_t PBP_QueueClutchChance(int16_t) { return alternate(CLUTCH_CHANCE); }

// 1##n - 101 turns the two-digit line number into 0..46.
#define PBP_SURFACE_LINE(n)                                               \
    int32_t PBP_QueueSurfaceLine##n() { return surfaceLine(1##n - 101); } \
    static_assert(true)
PBP_SURFACE_LINE(01);
PBP_SURFACE_LINE(02);
PBP_SURFACE_LINE(03);
PBP_SURFACE_LINE(04);
PBP_SURFACE_LINE(05);
PBP_SURFACE_LINE(06);
PBP_SURFACE_LINE(07);
// The pasted 1 also keeps 08 and 09 from being read as octal numbers, which would not compile:
// this line becomes 108 - 101 = 7.
PBP_SURFACE_LINE(08);
PBP_SURFACE_LINE(09);
PBP_SURFACE_LINE(10);
PBP_SURFACE_LINE(11);
PBP_SURFACE_LINE(12);
PBP_SURFACE_LINE(13);
PBP_SURFACE_LINE(14);
PBP_SURFACE_LINE(15);
PBP_SURFACE_LINE(16);
PBP_SURFACE_LINE(17);
PBP_SURFACE_LINE(18);
PBP_SURFACE_LINE(19);
PBP_SURFACE_LINE(20);
PBP_SURFACE_LINE(21);
PBP_SURFACE_LINE(22);
PBP_SURFACE_LINE(23);
PBP_SURFACE_LINE(24);
PBP_SURFACE_LINE(25);
PBP_SURFACE_LINE(26);
PBP_SURFACE_LINE(27);
PBP_SURFACE_LINE(28);
PBP_SURFACE_LINE(29);
PBP_SURFACE_LINE(30);
PBP_SURFACE_LINE(31);
PBP_SURFACE_LINE(32);
PBP_SURFACE_LINE(33);
PBP_SURFACE_LINE(34);
PBP_SURFACE_LINE(35);
PBP_SURFACE_LINE(36);
PBP_SURFACE_LINE(37);
PBP_SURFACE_LINE(38);
PBP_SURFACE_LINE(39);
PBP_SURFACE_LINE(40);
PBP_SURFACE_LINE(41);
PBP_SURFACE_LINE(42);
PBP_SURFACE_LINE(43);
PBP_SURFACE_LINE(44);
PBP_SURFACE_LINE(45);
PBP_SURFACE_LINE(46);
PBP_SURFACE_LINE(47);

// Returns 1 only if something was queued; the side notes below use that to decide on their
// fallback. Note 0 means there is nothing to say.
int32_t PBP_QueueBatterNote(int16_t side, int16_t slot) {
    if (!validSide(side)) return 0;
    const int32_t note = PBP_ClassifyPlayerNote(side, slot);
    if (note <= 0 || note >= 16) return 0;
    PBP_Clip(pbpclip::BATTER_NOTE + note);
    sayTeam(side);
    PBP_QueuePlayerNameAlt(static_cast<int16_t>(PBP_PlayerIdAt(side, slot)));
    return 1;
}

int32_t PBP_QueueTeamNote(int16_t side) {
    if (!validSide(side)) return 0;
    const int32_t note = PBP_ClassifyTeamNote(side);
    if (note <= 0 || note >= 8) return 0;
    sayTeam(side);
    PBP_Clip(pbpclip::TEAM_NOTE + note);
    return 1;
}

namespace {

// A side with nobody notable answers 0, the same as a player without a note, so the callers treat
// both alike.
int32_t playerNote(int32_t side) {
    const int32_t slot = PBP_PickNotablePlayer(side);
    return slot == PBP_NONE ? 0 : PBP_QueueBatterNote(static_cast<int16_t>(side), static_cast<int16_t>(slot));
}

}  // namespace

// The team note is tried only if the player note queued nothing. The result is 0 either way, so a
// caller cannot learn whether anything was said.
int32_t PBP_QueueSideNote(int16_t side, int16_t, int16_t, int16_t) {
    if (!validSide(side)) return 0;
    if (!playerNote(side)) PBP_QueueTeamNote(side);
    return 0;
}

// The same two notes in the other order; again at most one of them is heard.
int32_t PBP_QueueSideNoteTeamFirst(int16_t side, int16_t, int16_t, int16_t) {
    if (!validSide(side)) return 0;
    if (!PBP_QueueTeamNote(side)) playerNote(side);
    return 0;
}
