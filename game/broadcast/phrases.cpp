/*
 * Turns named lines into queued clips. A table of routines is checked while compiling; each
 * wrapper reports its line to an observer, runs the picker of the same name and then ends the
 * utterance. The authored pickers share one route: a description computed at compile time gives
 * the clip range, a history per line steers the draw, and a player's name may follow the clip.
 * They leave the utterance open, so a caller can queue more behind them. Two dice supply styles,
 * each also in a form that ends the utterance.
 */
#include "game/broadcast/phrases.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "game/broadcast/linewatch.h"
#include "game/broadcast/phrasegroup.h"
#include "game/broadcast/speech.h"

// The routine table.

#define PBP_SAY_ROW(name, n) {"PBP_Say" #name, n, PbpKind::Say},
#define PBP_QUEUE_ROW(name, n) {"PBP_Queue" #name, n, PbpKind::Queue},

namespace {

constexpr PbpRoutine routines[] = {
    PBP_PAIRS(PBP_SAY_ROW) PBP_PAIRS(PBP_QUEUE_ROW)
        PBP_QUEUE_ONLY(PBP_QUEUE_ROW){"PBP_PickStyle", 0, PbpKind::Dice},
    {"PBP_PickCatchStyle", 0, PbpKind::Dice},
    {"PBP_EndUtterancePickStyle", 0, PbpKind::EndDice},
    {"PBP_EndUtterancePickCatchStyle", 0, PbpKind::EndDice},
};

constexpr int32_t countKind(PbpKind k) {
    int32_t n = 0;
    for (const PbpRoutine& r : routines) n += r.kind == k;
    return n;
}

// The checks below sort and search instead of comparing every pair: a compiler's budget for
// evaluating constants is finite.
using NameArgs = std::pair<std::string_view, int8_t>;
constexpr size_t kRoutineCount = std::size(routines);

// The names of the routines of one kind after `skip` characters of prefix, with their
// arguments, sorted; the rest of the array stays empty.
constexpr std::array<NameArgs, kRoutineCount> sortedNames(bool any_kind, PbpKind kind, size_t skip) {
    // Sized for the whole table because the count of one kind is not known here; entries past n
    // keep empty names and are left out of the sort.
    std::array<NameArgs, kRoutineCount> names{};
    size_t n = 0;
    for (const PbpRoutine& r : routines)
        if (any_kind || r.kind == kind) names[n++] = {std::string_view(r.name).substr(skip), r.args};
    std::sort(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(n));
    return names;
}

constexpr bool namesUnique() {
    constexpr auto names = sortedNames(true, PbpKind::Say, 0);
    return std::adjacent_find(names.begin(), names.end(), [](const NameArgs& a, const NameArgs& b) {
               return a.first == b.first;
           }) == names.end();
}

// Every wrapper has the picker of the same line name, with the same arguments.
constexpr bool wrappersPaired() {
    constexpr auto queued = sortedNames(false, PbpKind::Queue, 9);
    // Stops at the filled part: the empty names behind it would break the ascending order that the
    // binary search relies on.
    const auto end = queued.begin() + countKind(PbpKind::Queue);
    for (const PbpRoutine& s : routines) {
        if (s.kind != PbpKind::Say) continue;
        const std::string_view line = std::string_view(s.name).substr(7);
        auto q = std::lower_bound(queued.begin(), end, line,
                                  [](const NameArgs& a, std::string_view b) { return a.first < b; });
        // The argument counts must agree because a wrapper hands its own parameters on unchanged.
        // The check runs one way only, so a picker without a wrapper passes.
        if (q == end || q->first != line || q->second != s.args) return false;
    }
    return true;
}

constexpr int32_t countArgs(int32_t n) {
    int32_t c = 0;
    for (const PbpRoutine& r : routines) c += r.kind == PbpKind::Say && r.args == n;
    return c;
}

static_assert(std::size(routines) == PBP_ROUTINES);
static_assert(countKind(PbpKind::Say) == PBP_WRAPPERS);
// The tally by arguments below adds up to 161 wrappers, so 14 of these pickers have none.
static_assert(countKind(PbpKind::Queue) == 175);
static_assert(countKind(PbpKind::Dice) == 2 && countKind(PbpKind::EndDice) == 2);
static_assert(namesUnique());
static_assert(wrappersPaired());
static_assert(countArgs(0) == 74 && countArgs(1) == 35 && countArgs(2) == 15 && countArgs(3) == 15 &&
              countArgs(4) == 9 && countArgs(5) == 3 && countArgs(6) == 3 && countArgs(7) == 1 &&
              countArgs(8) == 3 && countArgs(10) == 1 && countArgs(11) == 1 && countArgs(16) == 1);

}  // namespace

// Repeats the rows of the constexpr table above, which is the one the checks read. Change both
// together: a row missing only here would still compile and leave a zeroed entry at the end.
const PbpRoutine PBP_Routines[PBP_ROUTINES] = {
    PBP_PAIRS(PBP_SAY_ROW) PBP_PAIRS(PBP_QUEUE_ROW)
        PBP_QUEUE_ONLY(PBP_QUEUE_ROW){"PBP_PickStyle", 0, PbpKind::Dice},
    {"PBP_PickCatchStyle", 0, PbpKind::Dice},
    {"PBP_EndUtterancePickStyle", 0, PbpKind::EndDice},
    {"PBP_EndUtterancePickCatchStyle", 0, PbpKind::EndDice},
};

// The wrappers: the picker, then the end of the utterance; no priority of their own.

namespace {

// Null means nobody listens; setting a new observer replaces the last one.
PbpLineObserver lineObserver = nullptr;

void noteLine(const char* name, const int16_t* args, int32_t count) {
    if (lineObserver) lineObserver(name, args, count, SPEECH_RequestedPriority());
}

}  // namespace

void PBP_SetLineObserverForTest(PbpLineObserver observer) { lineObserver = observer; }

// The observer is told before the picker runs, so it sees the priority requested before this line
// queues a clip. The picker's result is kept across the end of the utterance and returned narrowed
// to 16 bits.
#define PBP_DEFINE_WRAPPER(name, n)                           \
    int16_t PBP_Say##name PBP_PARAMS_##n {                    \
        const std::array<int16_t, n> args{PBP_LIST_##n};      \
        noteLine("PBP_Say" #name, args.data(), n);            \
        const int32_t result = PBP_Queue##name(PBP_LIST_##n); \
        SPEECH_EndUtterance();                                \
        return static_cast<int16_t>(result);                  \
    }
PBP_PAIRS(PBP_DEFINE_WRAPPER)

#define PBP_FROM_0
#define PBP_FROM_1 a[0]
#define PBP_FROM_2 PBP_FROM_1, a[1]
#define PBP_FROM_3 PBP_FROM_2, a[2]
#define PBP_FROM_4 PBP_FROM_3, a[3]
#define PBP_FROM_5 PBP_FROM_4, a[4]
#define PBP_FROM_6 PBP_FROM_5, a[5]
#define PBP_FROM_7 PBP_FROM_6, a[6]
#define PBP_FROM_8 PBP_FROM_7, a[7]
#define PBP_FROM_10 PBP_FROM_8, a[8], a[9]
#define PBP_FROM_11 PBP_FROM_10, a[10]
#define PBP_FROM_16 PBP_FROM_11, a[11], a[12], a[13], a[14], a[15]

#define PBP_WRAPPER_ROW(name, n) \
    {"PBP_Say" #name, n, []([[maybe_unused]] const int16_t* a) { return PBP_Say##name(PBP_FROM_##n); }},
const PbpWrapper PBP_Wrappers[PBP_WRAPPERS] = {PBP_PAIRS(PBP_WRAPPER_ROW)};

// Compares full names, prefix included. A picker's or a die's name gives null, since the table
// holds wrappers only.
const PbpWrapper* PBP_FindWrapper(const char* name) {
    for (const PbpWrapper& w : PBP_Wrappers)
        if (std::strcmp(w.name, name) == 0) return &w;
    return nullptr;
}

// The dice.

namespace {

// Each row is lowest value, highest value and weight. Both dice add up to the 100 passed as total
// below (45 + 35 + 20 and 60 + 30 + 10), so a changed weight must be balanced by another.
constexpr SpeechRange STYLE_DIE[3] = {{1, 1, 45}, {2, 2, 35}, {3, 3, 20}};
constexpr SpeechRange CATCH_DIE[3] = {{1, 1, 60}, {2, 2, 30}, {3, 3, 10}};

}  // namespace

int32_t PBP_PickStyle() { return PBP_Roll(STYLE_DIE, 100); }
int32_t PBP_PickCatchStyle() { return PBP_Roll(CATCH_DIE, 100); }

// Queues no clip of its own and does not notify the observer; it closes what the caller has queued
// and hands back 1, 2 or 3.
int16_t PBP_EndUtterancePickStyle() {
    const int32_t style = PBP_PickStyle();
    SPEECH_EndUtterance();
    return static_cast<int16_t>(style);
}

int16_t PBP_EndUtterancePickCatchStyle() {
    const int32_t style = PBP_PickCatchStyle();
    SPEECH_EndUtterance();
    return static_cast<int16_t>(style);
}

int32_t PBP_QueueSpacer() {
    PBP_Clip(PBP_SPACER_CLIP);
    return 0;
}

// Lines left to the recordings.

int32_t PBP_HistoryLength(const PbpLineDesc& d) { return d.alternatives / 2 > 0 ? d.alternatives / 2 : 1; }

// Both arguments are checked before anything is queued, so a rejected call returns 0 and leaves
// the utterance as it was. A negative variantArg or playerArg means the line does not take that
// argument.
int32_t PBP_QueueDescribed(const PbpLineDesc& d, int8_t* history, const int16_t* args, int32_t argc) {
    int32_t variant = 0;
    if (d.variantArg >= 0) {
        if (d.variantArg >= argc) return 0;
        variant = args[d.variantArg];
        if (variant < 0 || variant >= d.variants) return 0;
    }
    int32_t player = -1;
    if (d.playerArg >= 0) {
        if (d.playerArg >= argc) return 0;
        player = args[d.playerArg];
        // A player of -1 is accepted and means the clip plays without a name after it.
        if (player < -1 || player > 849) return 0;
    }
    const SpeechRange range = {0, static_cast<int8_t>(d.alternatives - 1), 1};
    // Each variant owns a block of alternatives: with firstClip 100 and 4 alternatives, variant 2
    // starts at 108 and draws from 108 to 111.
    const int32_t first = d.firstClip + variant * d.alternatives;
    const uint8_t list[8] = {
        0xFF, 0xFF, static_cast<uint8_t>(first & 0xFF), static_cast<uint8_t>(first >> 8), 0, 0, 0, 0};
    // Must match the length the caller's history was built with: half the alternatives rounded
    // down, at least 1, so 7 give 3 and 1 gives 1.
    const int32_t k = PBP_HistoryLength(d);
    PBP_Clip(SPEECH_DecodeClipList(list, SPEECH_PickWeighted(&range, history, d.alternatives, k)));
    if (player >= 0) PBP_QueuePlayerName(static_cast<int16_t>(player), 1, 1);
    return 1;
}

namespace {

// Authored lines take their clips one after another from here, below the late fixed clips.
constexpr int32_t AUTHORED_FIRST = 7405;
// Exclusive bound, equal to the fixed clip PRESSURE; the run begins right behind LOCATION_GENERIC.
constexpr int32_t AUTHORED_END = 11240;

// The enum, the shapes and the descriptions all follow the order of the one macro list, so a LINE_
// value indexes each of them.
enum AuthoredLine : int32_t {
#define PBP_AUTHORED_ENUM(name, n, alternatives, player) LINE_##name,
    PBP_AUTHORED(PBP_AUTHORED_ENUM)
#undef PBP_AUTHORED_ENUM
        AUTHORED_LINES
};

struct AuthoredShape {
    int8_t alternatives;
    int8_t player;
};
constexpr AuthoredShape shapes[AUTHORED_LINES] = {
#define PBP_AUTHORED_SHAPE(name, n, alternatives, player) {alternatives, player},
    PBP_AUTHORED(PBP_AUTHORED_SHAPE)
#undef PBP_AUTHORED_SHAPE
};

constexpr std::array<PbpLineDesc, AUTHORED_LINES> describe() {
    std::array<PbpLineDesc, AUTHORED_LINES> d{};
    int32_t clip = AUTHORED_FIRST;
    for (int32_t i = 0; i < AUTHORED_LINES; ++i) {
        // Clips are handed out in list order: a first line with 4 alternatives takes 7405 to 7408
        // and the next starts at 7409. Inserting a line or changing its alternatives therefore
        // renumbers the clips of those after it. Authored lines have a single variant and no
        // variant argument.
        d[i] = {static_cast<int16_t>(clip), shapes[i].alternatives, 1, -1, shapes[i].player};
        clip += shapes[i].alternatives;
    }
    return d;
}
constexpr std::array<PbpLineDesc, AUTHORED_LINES> lines = describe();
// Checking the last line is enough, because the blocks are laid out in ascending order.
static_assert(lines[AUTHORED_LINES - 1].firstClip + lines[AUTHORED_LINES - 1].alternatives <= AUTHORED_END);

// PbpHistory has no default constructor and each line needs its own length, so the histories are
// built in place in raw storage. They register their addresses, so this object must not be copied
// or moved.
struct AuthoredHistories {
    AuthoredHistories() {
        for (int32_t i = 0; i < AUTHORED_LINES; ++i) {
            h[i] = new (&storage[i]) PbpHistory(PBP_HistoryLength(lines[i]));
        }
    }
    alignas(PbpHistory) unsigned char storage[AUTHORED_LINES][sizeof(PbpHistory)];
    PbpHistory* h[AUTHORED_LINES];
};

// Built on first use, so the authored histories register together when the first authored line is
// queued.
AuthoredHistories& authoredHistories() {
    static AuthoredHistories a;
    return a;
}

// Drops the result of PBP_QueueDescribed: an authored picker returns 0 whether its line was queued
// or its arguments were rejected.
int32_t queueAuthored(int32_t line, const int16_t* args, int32_t argc) {
    PBP_QueueDescribed(lines[line], authoredHistories().h[line]->bytes, args, argc);
    return 0;
}

}  // namespace

#define PBP_DEFINE_AUTHORED(name, n, alternatives, player) \
    int32_t PBP_Queue##name PBP_PARAMS_##n {               \
        const std::array<int16_t, n> args{PBP_LIST_##n};   \
        return queueAuthored(LINE_##name, args.data(), n); \
    }
PBP_AUTHORED(PBP_DEFINE_AUTHORED)
