#include "game/shell/matchrecord.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/league/stats.h"
#include "game/match/matchstate.h"

namespace {

constexpr int32_t kGameRecord = 1;
constexpr uint32_t kBatting = 0, kPitching = 9, kAgainst = 15;
constexpr uint8_t kPitcherRows = STATS_SIDE_PITCHERS;
constexpr int kReachFlag = 2;  // of playBytes183E3: the landing marker's (FIELDER_ReachFlag)
const char* const kSide[2] = {"home", "visitors"};

void add(std::string& out, const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

uint64_t fnv1a(const uint8_t* bytes, size_t size) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h;
}

// What a figure head holds of the run that draws it: the pose cache, the skeleton and joint
// buffers of this run and the matrices' cache (its dirty mark and the heading, position and
// mirroring they were built for: a drawn frame rebuilds them, so they follow when the frames
// fell). A match taken up in another run binds them afresh. The face's action script (its
// morph sequence and frame, wait and position) steps by the measured frame rate; only the
// morphs drawn, the replay's picture and the script's crowd samples read it.
void forget_drawing(FigureAnim& f) {
    f.lastPosedId = f.lastPosedFrame = 0;
    f.skeleton = f.jointAngles = f.jointPositions = f.jointMatrices = 0;
    f.matricesDirty = f.lastHeading = f.lastMirror = 0;
    for (int32_t& k : f.lastPosition) k = 0;
    const int32_t model = f.act.model;
    f.act = AnimScriptGroup{};
    f.act.model = model;
}

// The block's digest without the clock's own words (they count the timer's ticks as the
// frames fell, which two plays of one match need not share), the figures' drawing state, the
// words only the drawing and the booth read, the actors' mark of a match taken up from a
// held game, and the pad sides: the end of a network match gives each machine's own
// controller its side back, so the two machines' blocks part there by design (both play with
// the same sides). The play's words are all kept. The landing marker's reach flag is set by the
// drawn frame's landing aid; the booth's style is drawn from the presentation's generator,
// which the drawing and the sound mixer draw from too, whenever their frames fall. The
// end-of-half byte is set by the flow and moved on (showing, done) by the HUD's drawing pass
// as its frames fall; nothing in the play reads it.
uint64_t play_digest(const MatchState& m) {
    static MatchState copy;
    copy = m;
    copy.clockAccumulator = copy.tickCounter = copy.previousFrameTick = copy.frameTicks = 0;
    copy.playTimers[5] = 0;
    copy.playBytes183E3[kReachFlag] = 0;
    copy.commentaryStyle = 0;
    std::memset(copy.padSides, 0, sizeof copy.padSides);
    copy.endOfHalf = 0;
    for (PlayerActor& a : copy.actors) {
        forget_drawing(a.figure);
        a.flags2 &= ~MATCH_ACTOR_F2_RESTORED;
    }
    for (UmpireFigure& u : copy.umpires) forget_drawing(u.figure);
    for (FurtherFigure& f : copy.further) forget_drawing(f.figure);
    return fnv1a(reinterpret_cast<const uint8_t*>(&copy), sizeof copy);
}

// The roster name as printable text within its 32 bytes.
std::string name_of(const MatchState& m, int32_t side, int32_t slot) {
    std::string name;
    for (char c : m.names[side][slot]) {
        if (c == '\0') break;
        name += (c >= ' ' && c <= '~' && c != '"') ? c : '?';
    }
    return name;
}

int32_t stat(int32_t side, int32_t slot, int32_t field, uint32_t split) {
    return STATS_GetMatchStat(side, slot, kGameRecord, field, split);
}

int32_t roster_count(const MatchState& m, int32_t side) {
    return std::min<int32_t>(m.rosterCounts[side], STATS_SIDE_BATTERS);
}

void add_innings(std::string& out, const MatchState& m) {
    const int32_t played = m.inning < 1 ? 0 : (m.inning > 25 ? 25 : m.inning);
    for (int32_t side : {1, 0}) {
        add(out, "innings %s", kSide[side]);
        for (int32_t i = 0; i < played; ++i) add(out, " %d", m.runsByInning[side][i]);
        out += '\n';
    }
}

void add_totals(std::string& out, const MatchState& m) {
    for (int32_t side : {1, 0}) {
        const TeamTotals& t = m.totals[side];
        add(out, "line %s %d %d %d\n", kSide[side], t.runs, t.hits, t.errors);
    }
    for (int32_t side : {1, 0}) {
        const TeamTotals& t = m.totals[side];
        add(out,
            "totals %s runs %d hits %d errors %d hr %d triple-plays %d double-plays %d grand-slams %d "
            "triples %d doubles %d steals %d strikeouts %d rbi %d\n",
            kSide[side], t.runs, t.hits, t.errors, t.homeRuns, t.tripleOuts, t.doubleOuts, t.grandSlams,
            t.triples, t.doubles, t.stolenBases, t.strikeouts, t.runsBattedIn);
    }
}

void add_batters(std::string& out, const MatchState& m) {
    for (int32_t side : {1, 0})
        for (int32_t slot = 0; slot < roster_count(m, side); ++slot) {
            if (stat(side, slot, 16, kBatting) == 0 && stat(side, slot, 11, kBatting) == 0) continue;
            add(out, "batter %s %d ab %d r %d h %d rbi %d bb %d so %d hr %d name \"%s\"\n", kSide[side], slot,
                stat(side, slot, 1, kBatting), stat(side, slot, 11, kBatting), stat(side, slot, 17, kBatting),
                stat(side, slot, 10, kBatting), stat(side, slot, 6, kBatting), stat(side, slot, 14, kBatting),
                stat(side, slot, 5, kBatting), name_of(m, side, slot).c_str());
        }
}

void add_pitchers(std::string& out, const MatchState& m) {
    for (int32_t side : {1, 0})
        for (int32_t slot = 0; slot < roster_count(m, side); ++slot) {
            if (m.pitcherIndex[side][slot] >= kPitcherRows) continue;
            const int32_t outs = stat(side, slot, 48, kPitching);
            const int32_t faced = stat(side, slot, 16, kAgainst);
            if (outs == 0 && faced == 0) continue;
            add(out, "pitcher %s %d outs %d h %d er %d bb %d so %d w %d l %d sv %d name \"%s\"\n",
                kSide[side], slot, outs, stat(side, slot, 17, kAgainst), stat(side, slot, 49, kPitching),
                stat(side, slot, 6, kAgainst), stat(side, slot, 14, kAgainst),
                stat(side, slot, 41, kPitching), stat(side, slot, 42, kPitching),
                stat(side, slot, 43, kPitching), name_of(m, side, slot).c_str());
        }
}

}  // namespace

std::string APP_MatchRecordText() {
    const MatchState& m = MATCH_state;
    std::string out;
    add(out, "match home %d visitors %d stadium %d\n", m.teams[0], m.teams[1], m.stadium);
    add(out, "end inning %d batting %s outs %d run %d\n", m.inning, kSide[m.battingSide & 1], m.outs,
        m.runByte);
    add_innings(out, m);
    add_totals(out, m);
    add_batters(out, m);
    add_pitchers(out, m);
    add(out, "decision winner %d win %d loss %d of-record %d %d %d %d\n", m.gameResult[0], m.gameResult[1],
        m.gameResult[2], m.pitchersOfRecord[0], m.pitchersOfRecord[1], m.pitchersOfRecord[2],
        m.pitchersOfRecord[3]);
    const size_t logged = std::min<size_t>(m.logLength, MATCH_LOG_SIZE);
    add(out, "digest state %016llx log %016llx length %u\n", static_cast<unsigned long long>(play_digest(m)),
        static_cast<unsigned long long>(fnv1a(m.log, logged)), static_cast<unsigned>(logged));
    return out;
}

int APP_RecordMatch() {
    const char* path = std::getenv("BALLYARD_MATCH_RECORD");
    if (path == nullptr || *path == '\0') return 1;
    std::FILE* f = std::fopen(path, "ab");
    if (f == nullptr) return 0;
    const std::string text = APP_MatchRecordText();
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written ? 1 : 0;
}
