/*
 * Builds a lobby match's result as one bracketed, comma-separated text line and uploads it to the
 * result server. A report function checks the role, then a build function zeroes the record and
 * writes the header, the common fields and, for a final record, the outcome and statistics. The
 * header must come first because it overwrites the text from its start, while each later field
 * goes behind whatever is already there. RESULTS_FinishRecord must come last, since it turns the
 * trailing comma into the closing bracket. The values are read from the match state, the contest
 * counters and the online settings at build time.
 */
#include "game/netplay/results.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/league/matchsetup.h"
#include "game/league/player.h"
#include "game/league/stats.h"
#include "game/match/derby.h"
#include "game/match/matchstate.h"
#include "game/netplay/online.h"
#include "lobby/lobbylnk.h"

namespace {

constexpr int32_t kThisGame = 1;
constexpr int32_t kRosterSlots = 25;
constexpr int32_t kPositionField = 10;

// Read through this pointer for each statistic, so a replaced reader affects the next collection
// at once.
RESULTS_StatReader statReader = STATS_GetMatchStat;

// Appends within the record's bounds; what does not fit is cut.
void append(RESULTS_RECORD* record, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The end is found by strlen on every call, so the text must already be terminated. With 2047
// characters used nothing more is written; otherwise vsnprintf ends its own output inside the
// remaining space, so a cut record is still a valid string.
void append(RESULTS_RECORD* record, const char* format, ...) {
    const size_t used = std::strlen(record->text);
    if (used + 1 >= sizeof record->text) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(record->text + used, sizeof record->text - used, format, args);
    va_end(args);
}

// One word a side's totals collect: a statistic summed over the side's filled slots.
struct SideWord {
    int32_t field;
    uint32_t split;
    bool pitchersOnly;
    bool opposing;  // the other side's players, by this side's slot numbers
};
// The position in this table is the word number that kGamePairs refers to, so inserting or moving
// an entry shifts the pairs of the regular game's record. Word 5, for example, is field 40 summed
// over the other side's players, and word 9 is field 6 with split 15 for pitchers only.
constexpr SideWord kSideWords[] = {
    {11, 0, false, false}, {5, 0, false, false},  {17, 0, false, false}, {10, 0, false, false},
    {12, 0, false, false}, {40, 0, false, true},  {2, 0, false, false},  {3, 0, false, false},
    {4, 0, false, false},  {6, 15, true, false},  {18, 0, false, false}, {21, 0, false, false},
    {22, 0, false, false}, {16, 15, true, false}, {48, 9, true, false},  {49, 9, true, false},
    {14, 15, true, false}, {8, 0, true, false},   {1, 0, false, false},  {0, 0, false, false},
    {41, 9, true, false},  {42, 9, true, false},  {47, 0, true, false},
};
// RESULTS_CollectSideStats writes words[w] for each entry here, so a longer table would run past
// the caller's array.
static_assert(std::size(kSideWords) <= RESULTS_SIDEWORDS);

// The regular game's 21 pairs: the side word each sends (-1 always 0) and whether the
// joiner's side goes first.
struct GamePair {
    int32_t word;
    bool joinerFirst;
};
// Array order is the order in the record. The -1 entries still send a pair of zeros, which keeps
// the later pairs in their places.
constexpr GamePair kGamePairs[21] = {
    {0, false},  {1, false},  {2, false}, {3, false},  {4, false},  {5, false},  {6, false},
    {7, false},  {8, false},  {9, false}, {10, false}, {11, false}, {12, false}, {-1, false},
    {13, false}, {14, false}, {15, true}, {16, false}, {17, true},  {-1, false}, {-1, false},
};

// Words of the contest counters.
enum {
    // These index the arrays of RESULTS_CONTESTWORDS entries, so a new counter needs that constant
    // raised too.
    kHomeRuns,
    kLongest,
    kStreak,
    kPoints,
    kTargets,
    kTargetRun,
    kMostHomeRuns,
    kMostTargets,
    kMostPoints
};
// Home runs stand twice so that the contest's first five pairs line up with the tournament's,
// where the second place holds the points.
constexpr int32_t kContestPairs[] = {kHomeRuns, kHomeRuns, kLongest, kStreak, kMostHomeRuns};
constexpr int32_t kTournamentPairs[] = {kHomeRuns, kPoints,      kLongest,   kStreak,    kMostHomeRuns,
                                        kTargets,  kMostTargets, kTargetRun, kMostPoints};

// A participant's counter in the contest block, unsigned as the record writes it.
uint32_t counter(int32_t at, int32_t side, int32_t bytes) {
    // Masking a two-byte counter drops any sign extension: a stored 0xFFFF read back as -1 is
    // written as 65535, not 4294967295.
    const uint32_t v = static_cast<uint32_t>(DERBY_ReadOf(at, bytes, side));
    return bytes == 2 ? v & 0xFFFFu : v;
}

void collectCounters(int32_t words[RESULTS_CONTESTWORDS], int32_t side, bool tournament) {
    // Any side other than 1 is read as participant 0, so an unset side cannot reach outside the
    // two participants.
    const int32_t s = side == 1 ? 1 : 0;
    words[kHomeRuns] = int32_t(counter(DERBY_HOME_RUNS, s, 2));
    words[kLongest] = int32_t(counter(DERBY_LONGEST, s, 2));
    words[kStreak] = int32_t(counter(DERBY_STREAK_MAX, s, 2));
    // Outside a tournament the points word repeats the home runs.
    words[kPoints] = tournament ? int32_t(counter(DERBY_POINTS, s, 4)) : words[kHomeRuns];
    words[kTargets] = int32_t(counter(DERBY_TARGETS, s, 4));
    words[kTargetRun] = int32_t(counter(DERBY_TARGET_STREAK_MAX, s, 2));
    words[kMostHomeRuns] = int32_t(counter(DERBY_INNING_HR_MAX, s, 2));
    words[kMostTargets] = int32_t(counter(DERBY_INNING_TARGET_MAX, s, 2));
    words[kMostPoints] = int32_t(counter(DERBY_INNING_POINT_MAX, s, 2));
}

// Each number brings its own comma and the pair starts with a space, so 3 and 5 become " 3,5,".
void appendPair(RESULTS_RECORD* record, uint32_t first, uint32_t second) {
    append(record, " ");
    RESULTS_AppendUnsigned(record, first);
    RESULTS_AppendUnsigned(record, second);
}

// The joiner's number leads in every pair here, unlike most pairs of the regular game: host 7 and
// joiner 4 home runs are written as " 4,7,".
void appendCounterPairs(RESULTS_RECORD* record, const int32_t* pairs, size_t count, bool tournament) {
    int32_t host[RESULTS_CONTESTWORDS], joiner[RESULTS_CONTESTWORDS];
    collectCounters(host, ONLINE_GetHostSide(), tournament);
    collectCounters(joiner, ONLINE_GetJoinerSide(), tournament);
    for (size_t i = 0; i < count; ++i)
        appendPair(record, uint32_t(joiner[pairs[i]]), uint32_t(host[pairs[i]]));
}

const char* kindCode(int32_t kind) {
    switch (kind) {
    case ONLINE_KIND_CONTEST: return "CV2001HRC";
    case ONLINE_KIND_TOURNAMENT: return "CV2001THR";
    default: return "CV2001R";
    }
}

// The record is a line of comma-separated fields in brackets: text from a person or a peer may
// not end a field, the record or the line.
void sanitize(char* out, size_t size, const char* text) {
    // Needs a size of at least 1 for the terminator. Null text gives an empty result and long text
    // is cut to size - 1 characters. The unsigned char keeps bytes from 128 up from comparing as
    // negative, so they pass unchanged, while "A,B" becomes "A_B".
    size_t n = 0;
    for (; text && text[n] && n < size - 1; ++n) {
        const unsigned char c = static_cast<unsigned char>(text[n]);
        out[n] = (c < 32 || c == 127 || c == '"' || c == ',' || c == '[' || c == ']') ? '_' : char(c);
    }
    out[n] = 0;
}

int32_t participantId(int32_t side) {
    return side == ONLINE_GetHostSide() ? SETUP_GetHostPlayerId() : SETUP_GetClientPlayerId();
}

// The part every record carries: head, stamp, names, tag, stadium and sides.
void buildCommon(RESULTS_RECORD* record, char status) {
    // The header ends without a comma, which is why the stamp's format starts with one.
    RESULTS_FormatHeader(record, status);
    const ONLINE_STAMP& t = ONLINE_GetStamp();
    char address[ONLINE_NAMESIZE];
    sanitize(address, sizeof address, ONLINE_GetStampAddress());
    // The precisions pad with zeros, so 7 May 2001 at 9:05:03 gives "20010507,090503". The address
    // follows without quotes.
    append(record, ",%.4u%.2u%.2u,%.2u%.2u%.2u,%s,", t.year, t.month, t.day, t.hour, t.minute, t.second,
           address);
    // The local name is the host's only on the host's machine. Choosing by role makes both
    // machines write the host's name first.
    const bool host = ONLINE_GetRole() == ONLINE_ROLE_HOST;
    RESULTS_AppendText(record, host ? ONLINE_GetPlayerName() : ONLINE_GetOpponentName());
    RESULTS_AppendText(record, host ? ONLINE_GetOpponentName() : ONLINE_GetPlayerName());
    RESULTS_AppendText(record, ONLINE_GetMatchTag());
    RESULTS_AppendNumber(record, MATCH_state.stadium);
    const int32_t hostSide = ONLINE_GetHostSide(), joinerSide = ONLINE_GetJoinerSide();
    // Contests name the joiner's player first, in line with the order of their counter pairs; a
    // regular game names the host's team first.
    if (ONLINE_GetMatchKind() == ONLINE_KIND_CONTEST || ONLINE_GetMatchKind() == ONLINE_KIND_TOURNAMENT) {
        RESULTS_AppendNumber(record, participantId(joinerSide));
        RESULTS_AppendNumber(record, participantId(hostSide));
    } else {
        RESULTS_AppendNumber(record, MATCH_state.teams[hostSide == 1 ? 1 : 0]);
        RESULTS_AppendNumber(record, MATCH_state.teams[joinerSide == 1 ? 1 : 0]);
    }
}

void send_lines(const char* step, int32_t code) {
    switch (code) {
    case -2006: std::printf("QZSN (%s): Bad Filename Error\n", step); break;
    case -2005: std::printf("QZSN (%s): Bad Data Error\n", step); break;
    case -2004: std::printf("QZSN (%s): Lost server connection\n", step); break;
    case -2003: std::printf("QZSN (%s): Unknown server\n", step); break;
    case -2002: std::printf("QZSN (%s): Server not found\n", step); break;
    case -2001: std::printf("QZSN (%s): Socket Error\n", step); break;
    default: std::printf("QZSN (%s): Unknown Error %d\n", step, code); break;
    }
    // Flushed so the line appears at once instead of waiting in the output buffer.
    std::fflush(stdout);
}

}  // namespace

void RESULTS_SetStatReader(RESULTS_StatReader reader) { statReader = reader ? reader : STATS_GetMatchStat; }

void RESULTS_BuildStart(RESULTS_RECORD* record) {
    *record = {};
    buildCommon(record, 'S');
    RESULTS_FinishRecord(record);
}

void RESULTS_BuildFinal(RESULTS_RECORD* record) {
    *record = {};
    buildCommon(record, 'F');
    RESULTS_AppendOutcome(record);
    switch (ONLINE_GetMatchKind()) {
    case ONLINE_KIND_CONTEST: RESULTS_AppendContestStats(record); break;
    case ONLINE_KIND_TOURNAMENT: RESULTS_AppendTournamentStats(record); break;
    default: RESULTS_AppendGameStats(record); break;
    }
    RESULTS_FinishRecord(record);
}

void RESULTS_ReportStart() {
    if (ONLINE_GetRole() != ONLINE_ROLE_HOST) return;
    // The role test comes first, so only calls made as host are counted.
    if (ONLINE_CountStartRecord() != 2) return;
    RESULTS_RECORD record;
    RESULTS_BuildStart(&record);
    RESULTS_Send(&record);
}

void RESULTS_ReportFinal() {
    if (ONLINE_GetRole() == ONLINE_ROLE_NONE) return;
    RESULTS_RECORD record;
    // Built while the role is still set, because the order of the two names depends on it.
    RESULTS_BuildFinal(&record);
    // With the role cleared, another call returns at the top and sends nothing.
    ONLINE_SetRole(ONLINE_ROLE_NONE);
    RESULTS_Send(&record);
}

void RESULTS_FormatHeader(RESULTS_RECORD* record, char status) {
    // For a regular game's start record this writes ["CV2001RS" including the quotes.
    std::snprintf(record->text, sizeof record->text, "[\"%s%c\"", kindCode(ONLINE_GetMatchKind()), status);
}

void RESULTS_AppendText(RESULTS_RECORD* record, const char* text) {
    // A text keeps at most 31 characters, even if the source is longer.
    char safe[ONLINE_NAMESIZE];
    sanitize(safe, sizeof safe, text);
    append(record, "\"%s\",", safe);
}

void RESULTS_AppendNumber(RESULTS_RECORD* record, int32_t value) { append(record, "%d,", value); }
void RESULTS_AppendUnsigned(RESULTS_RECORD* record, uint32_t value) { append(record, "%u,", value); }

void RESULTS_AppendOutcome(RESULTS_RECORD* record) {
    RESULTS_AppendNumber(record, 1);
    RESULTS_AppendNumber(record, 0);
    RESULTS_AppendNumber(record, MATCH_state.inningsToPlay);
    RESULTS_AppendNumber(record, MATCH_state.inning);
}

void RESULTS_CollectSideStats(int32_t words[RESULTS_SIDEWORDS], int32_t side) {
    // Zeroed before the side is checked, so an invalid side yields zeros rather than leftover
    // stack values.
    std::memset(words, 0, sizeof(int32_t) * RESULTS_SIDEWORDS);
    if (side < 0 || side > 1) return;
    // The stored count is capped at the 25 records a side has, so the loop stays inside
    // playerRecords.
    const int32_t filled =
        MATCH_state.rosterCounts[side] < kRosterSlots ? MATCH_state.rosterCounts[side] : kRosterSlots;
    for (int32_t slot = 0; slot < filled; ++slot) {
        const bool pitcher =
            PLAYER_GetRecordField(&MATCH_state.playerRecords[side][slot], kPositionField) == POS_P;
        for (size_t w = 0; w < std::size(kSideWords); ++w) {
            const SideWord& s = kSideWords[w];
            if (s.pitchersOnly && !pitcher) continue;
            const int32_t from = s.opposing ? 1 - side : side;
            // Added as unsigned numbers, so a sum that overflows wraps around instead of being
            // undefined.
            words[w] =
                int32_t(uint32_t(words[w]) + uint32_t(statReader(from, slot, kThisGame, s.field, s.split)));
        }
    }
}

void RESULTS_AppendGameStats(RESULTS_RECORD* record) {
    int32_t host[RESULTS_SIDEWORDS], joiner[RESULTS_SIDEWORDS];
    RESULTS_CollectSideStats(host, ONLINE_GetHostSide());
    RESULTS_CollectSideStats(joiner, ONLINE_GetJoinerSide());
    for (const GamePair& p : kGamePairs) {
        const uint32_t h = p.word < 0 ? 0 : uint32_t(host[p.word]),
                       j = p.word < 0 ? 0 : uint32_t(joiner[p.word]);
        if (p.joinerFirst)
            appendPair(record, j, h);
        else
            appendPair(record, h, j);
    }
}

void RESULTS_CollectContestStats(int32_t words[RESULTS_CONTESTWORDS], int32_t side) {
    collectCounters(words, side, false);
}
void RESULTS_CollectTournamentStats(int32_t words[RESULTS_CONTESTWORDS], int32_t side) {
    collectCounters(words, side, true);
}

void RESULTS_AppendContestStats(RESULTS_RECORD* record) {
    appendCounterPairs(record, kContestPairs, std::size(kContestPairs), false);
}
void RESULTS_AppendTournamentStats(RESULTS_RECORD* record) {
    appendCounterPairs(record, kTournamentPairs, std::size(kTournamentPairs), true);
}

void RESULTS_FinishRecord(RESULTS_RECORD* record) {
    // The last field's comma goes, so "5," ends as "5]" and a line feed.
    size_t n = std::strlen(record->text);
    if (n > 0 && record->text[n - 1] == ',') record->text[--n] = 0;
    // The closing bracket and the line feed always fit.
    if (n > sizeof record->text - 3) n = sizeof record->text - 3;
    // With n at most 2045, the bracket, line feed and NUL land in bytes 2045 to 2047. A full
    // record gives up its last characters for them.
    std::memcpy(record->text + n, "]\n", 3);
}

int RESULTS_CheckStep(int32_t code, const char* step) {
    if (code == LOBBY_OK) return 1;
    send_lines(step ? step : "", code);
    return 0;
}

int RESULTS_Upload(const RESULTS_RECORD* record, const char* server, int32_t port) {
    char host[ONLINE_SERVERSIZE] = {};
    // MMConnect gets a local copy, cut to 15 characters; a null server becomes an empty text.
    std::snprintf(host, sizeof host, "%s", server ? server : "");
    // The steps depend on each other in this order, and each runs only when the one before
    // returned LOBBY_OK.
    if (!RESULTS_CheckStep(MMConnect(host, port), "Connecting")) return 0;
    if (!RESULTS_CheckStep(MMInvisJoinServer(), "Joining")) return 0;
    char data[RESULTS_RECORDSIZE];
    // Copied so the caller's record stays const, with the last byte forced to NUL so that strlen
    // stops inside the buffer.
    std::memcpy(data, record->text, sizeof data);
    data[sizeof data - 1] = 0;
    if (!RESULTS_CheckStep(sendMSresults(data, data, int(std::strlen(data))), "Sending")) return 0;
    return RESULTS_CheckStep(MMDisconnect(), "Disconnecting");
}

void RESULTS_Send(const RESULTS_RECORD* record) {
    // Without a lobby match no connection is tried. The caller learns nothing of a failure; only
    // the failed steps' lines on standard output show it.
    if (!ONLINE_IsLobbyMatch()) return;
    for (int attempt = 0; attempt < 2; ++attempt)
        if (RESULTS_Upload(record, ONLINE_GetResultServer(), ONLINE_GetResultPort())) return;
}
