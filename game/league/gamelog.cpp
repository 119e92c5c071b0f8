/*
 * Appends a match's events byte by byte to a fixed area of the match state block and walks them
 * back for searches, inning seeks and ratings. Nothing but the length implied by an event's code
 * separates events, so walks begin on an event start and step with GAMELOG_EventLength. The log's
 * length lives in the block; the cursor, remembered markers and append progress are static state
 * shared by the functions here. Append moves the cursor to the log's end, and trimming a full log
 * shifts the stored positions.
 */
#include "game/league/gamelog.h"

#include <cstring>
#include <initializer_list>

#include "game/league/matchside.h"

namespace {

// Outside the match block: the walk and the append state.
struct LogState {
    int32_t cursor = -1;
    int32_t remembered[2] = {-1, -1};  // the markers of the bottom of the 3rd and of the 6th
    // The first inning a trimmed log can be asked for; 0 until something has been trimmed.
    int32_t trimLimit = 0;
    int32_t pending = 0;    // data bytes still due for the event being appended
    int32_t markerAt = -1;  // start of the marker being appended
    int32_t skip = 0;       // data bytes of an event dropped with the whole log
};
LogState st;

constexpr int32_t kSize = MATCH_LOG_SIZE;

uint8_t* log_bytes() {
    uint8_t* m = LEAGUE_MatchState();
    return m ? m + MATCH_LOG : nullptr;
}

int32_t length() {
    const int32_t n = static_cast<int32_t>(LEAGUE_MatchRead(MATCH_LOG_LENGTH, 2));
    return n > kSize ? kSize : n;  // a loaded block is never read past its log
}
void set_length(int32_t n) { LEAGUE_MatchWrite(MATCH_LOG_LENGTH, static_cast<uint32_t>(n), 2); }
int32_t inning_counter() { return static_cast<int32_t>(LEAGUE_MatchRead(MATCH_INNING, 1)); }
bool home_bats() { return LEAGUE_MatchRead(MATCH_BATTING_SIDE, 1) == 0; }

int32_t next_event(const uint8_t* log, int32_t at) { return at + GAMELOG_EventLength(log[at]); }

const uint8_t* data_of(const uint8_t* log, int32_t at) { return at < kSize - 1 ? log + at + 1 : nullptr; }

int32_t answer(const uint8_t* log, int32_t at, const uint8_t** data) {
    st.cursor = at;
    if (data) *data = data_of(log, at);
    return log[at];
}

// The first marker that starts after `from` (event starts only), -1 when none.
int32_t marker_after(const uint8_t* log, int32_t n, int32_t from) {
    // The walk starts at 0 even for a late `from`, since a data byte may also be 0xA1 and only
    // stepping over whole events tells the two apart.
    for (int32_t at = 0; at < n; at = next_event(log, at))
        if (at > from && log[at] == GAMELOG_HALF_INNING) return at;
    return -1;
}

// The marker reached by passing `count` markers after `from`, -1 when the log ends first.
int32_t pass_markers(const uint8_t* log, int32_t n, int32_t from, int32_t count) {
    int32_t at = marker_after(log, n, from);
    while (at >= 0 && count-- > 0) at = marker_after(log, n, at);
    return at;
}

// Data 4 and 5, the two halves of inning 3, both give 3. A marker whose data byte would lie
// outside the area gives 0.
int32_t marker_inning(const uint8_t* log, int32_t at) { return at + 1 < kSize ? log[at + 1] / 2 + 1 : 0; }

// Positions inside the part cut off become -1, the others move down with the bytes. With a cut of
// 40, 100 becomes 60 and 39 becomes -1.
void shift_positions(int32_t cut) {
    for (int32_t* p : {&st.cursor, &st.remembered[0], &st.remembered[1], &st.markerAt})
        if (*p >= 0) *p = *p >= cut ? *p - cut : -1;
}

// A full log loses whole half-innings from its front and then starts on a marker. The
// leading marker stands for a half-inning already cut, so the search starts behind it.
void trim(uint8_t* log) {
    const int32_t first = marker_after(log, kSize, 0);
    if (first < 0) {
        st.trimLimit = inning_counter() + 1;
        // The pending count is read before GAMELOG_Reset clears it and becomes the skip count
        // afterwards, so the rest of a half-written event is dropped instead of being taken for
        // new codes.
        const int32_t rest = st.pending;
        GAMELOG_Reset();
        st.skip = rest;
        return;
    }
    // If the first marker is for inning 2, the limit becomes 3 and the cut moves on to the last
    // marker of inning 2, with which the log then opens.
    st.trimLimit = marker_inning(log, first) + 1;
    int32_t cut = first;
    for (int32_t next = marker_after(log, kSize, cut); next >= 0 && marker_inning(log, next) < st.trimLimit;
         next = marker_after(log, kSize, cut))
        cut = next;
    std::memmove(log, log + cut, static_cast<size_t>(kSize - cut));
    std::memset(log + kSize - cut, 0xFF, static_cast<size_t>(cut));
    set_length(kSize - cut);
    shift_positions(cut);
    if (marker_after(log, kSize - cut, 0) < 0 && !home_bats()) st.trimLimit = inning_counter() + 1;
}

}  // namespace

// Total length in bytes, code included. Appending and walking both rest on it, so changing a
// length also changes how a saved log is read.
int32_t GAMELOG_EventLength(int32_t code) {
    if (code == 0x00) return 2;
    if (code <= 0x1F) return 1;
    if (code <= 0x5F) return 2;
    if (code >= 0x90 && code <= 0x9F) return 3;
    if (code == GAMELOG_HALF_INNING) return 4;
    return 1;
}

void GAMELOG_Reset() {
    uint8_t* log = log_bytes();
    // This state is cleared even without a match block. The trim limit stays, because trim() sets
    // it just before calling here.
    st.cursor = 0;
    st.remembered[0] = st.remembered[1] = -1;
    st.pending = 0;
    st.markerAt = -1;
    st.skip = 0;
    if (!log) return;
    set_length(0);
    std::memset(log, 0xFF, kSize);
}

int32_t GAMELOG_Length() { return log_bytes() ? length() : 0; }
int32_t GAMELOG_TrimLimit() { return st.trimLimit; }

void GAMELOG_Append(int32_t value) {
    uint8_t* log = log_bytes();
    if (!log) return;
    if (st.skip > 0) {
        --st.skip;
        return;
    }
    if (length() >= kSize) trim(log);
    // The trim just made may have dropped the event this byte belongs to.
    if (st.skip > 0) {
        --st.skip;
        return;
    }
    const int32_t at = length();
    const uint8_t byte = static_cast<uint8_t>(value);
    log[at] = byte;
    set_length(at + 1);
    st.cursor = at + 1;
    // With no data due, this byte is a code. A half-inning marker, 4 bytes long, leaves 3 pending;
    // a one-byte event leaves 0, so the next byte is a code again.
    if (st.pending == 0) {
        st.pending = GAMELOG_EventLength(byte) - 1;
        st.markerAt = byte == GAMELOG_HALF_INNING ? at : -1;
        return;
    }
    // The first data byte of a marker names the half-inning.
    if (st.markerAt >= 0 && st.pending == 3) {
        // 5 is 2 x (3 - 1) + 1 and 11 is 2 x (6 - 1) + 1. GAMELOG_SeekInning jumps to these
        // positions for innings 4 to 6 and from 7 on.
        if (byte == 5) st.remembered[0] = st.markerAt;
        if (byte == 11) st.remembered[1] = st.markerAt;
    }
    --st.pending;
}

int32_t GAMELOG_First(const uint8_t** data) {
    const uint8_t* log = log_bytes();
    if (!log || length() == 0) return -1;
    return answer(log, 0, data);
}

int32_t GAMELOG_Next(const uint8_t** data) {
    const uint8_t* log = log_bytes();
    const int32_t n = log ? length() : 0;
    if (n == 0 || st.cursor < 0 || st.cursor >= n - 1 || st.cursor >= kSize - 1) return -1;
    const int32_t next = next_event(log, st.cursor);
    if (next >= n) return -1;
    return answer(log, next, data);
}

int32_t GAMELOG_Last(const uint8_t** data) {
    const uint8_t* log = log_bytes();
    const int32_t n = log ? length() : 0;
    if (n == 0) return -1;
    int32_t last = 0;
    for (int32_t at = 0; at < n; at = next_event(log, at)) last = at;
    return answer(log, last, data);
}

namespace {

// Searches the event starts strictly between `after` and `before`. A `before` of kSize + 1 lies
// past any offset and marks a forward search; otherwise the last match wins, the nearest one ahead
// of the cursor. A failed search leaves the cursor alone.
int find(int32_t code, const uint8_t** data, int32_t after, int32_t before) {
    const uint8_t* log = log_bytes();
    const int32_t n = log ? length() : 0;
    int32_t found = -1;
    for (int32_t at = 0; at < n && at < before; at = next_event(log, at))
        if (at > after && log[at] == code) {
            found = at;
            if (before == kSize + 1) break;  // forward searches take the first
        }
    if (found >= 0) {
        answer(log, found, data);
        return 1;
    }
    // Searching forward for GAMELOG_END succeeds even on an empty log and parks the cursor at the
    // length, from where GAMELOG_FindPrevious can work backwards.
    if (code == GAMELOG_END && log && before == kSize + 1) {
        st.cursor = n;  // the end of the log
        if (data) *data = nullptr;
        return 1;
    }
    return 0;
}

}  // namespace

int GAMELOG_FindFirst(int32_t code, const uint8_t** data) { return find(code, data, -1, kSize + 1); }
int GAMELOG_FindNext(int32_t code, const uint8_t** data) {
    return find(code, data, st.cursor < 0 ? -1 : st.cursor, kSize + 1);
}
int GAMELOG_FindPrevious(int32_t code, const uint8_t** data) {
    if (st.cursor <= 0) return 0;
    return find(code, data, -1, st.cursor);
}

int32_t GAMELOG_GetCursor() { return st.cursor; }

int32_t GAMELOG_GetCursorInning() {
    const uint8_t* log = log_bytes();
    const int32_t n = log ? length() : 0;
    int32_t before = -1, after = -1;
    for (int32_t at = 0; at < n; at = next_event(log, at)) {
        if (log[at] != GAMELOG_HALF_INNING || at + 1 >= n) continue;
        if (at <= st.cursor)
            before = at;
        else if (after < 0)
            after = at;
    }
    // Behind a marker, play is in the half that follows it: data 4 gives (4 + 1) / 2 + 1 = 3, data
    // 5 gives 4. Ahead of the first marker, that marker's own inning applies.
    if (before >= 0) return (log[before + 1] + 1) / 2 + 1;
    if (after >= 0) return log[after + 1] / 2 + 1;
    return inning_counter();
}

int GAMELOG_SeekInning(int32_t inning) {
    const uint8_t* log = log_bytes();
    const int32_t n = log ? length() : 0;
    if (n == 0) return 0;
    const bool whole = log[0] == GAMELOG_START;
    int32_t at;
    // A trimmed log cannot serve innings below its limit.
    if (!whole && (st.trimLimit == 0 || st.trimLimit > inning)) return 0;
    // From the 4th inning on the remembered markers replace counting. Earlier innings count
    // markers in pairs: inning 3 of a whole log passes 2 x 2 = 4 markers behind the first.
    if (inning >= 7)
        at = st.remembered[1];
    else if (inning >= 4)
        at = st.remembered[0];
    else if (whole)
        at = pass_markers(log, n, 0, 2 * (inning - 1));
    else
        at = pass_markers(log, n, 0, 2 * (inning - st.trimLimit));
    // A remembered marker dropped with its inning: the earliest whole inning kept stands in.
    if (at < 0 && !whole && inning >= 4) at = marker_after(log, n, 0);
    if (at < 0 || at >= n) return 0;
    if (home_bats()) {
        at = marker_after(log, n, at);
        if (at < 0) return 0;
    }
    st.cursor = at;
    return 1;
}

namespace {

// Reads the log's half-innings of the side now batting from inning `from` to the match's
// inning: every event goes to event(code), every marker that ends a read half to
// marker(inning). Returns the inning in which the end of the log was reached, or 0 when
// the innings ran out first (or the seek failed). The cursor is put back.
template <typename Event, typename Marker>
int32_t read_halves(int32_t from, Event&& event, Marker&& marker) {
    const int32_t saved = st.cursor;
    const int32_t current = inning_counter();
    int32_t reached = 0;
    if (GAMELOG_SeekInning(from)) {
        const uint8_t* log = log_bytes();
        const int32_t n = length();
        int32_t i = from;
        int32_t at = next_event(log, st.cursor);
        for (;;) {
            if (at >= n) {
                reached = i;
                break;
            }
            if (log[at] != GAMELOG_HALF_INNING) {
                event(log[at], at);
                at = next_event(log, at);
                continue;
            }
            marker(i);
            // In the match's current inning there is no later half to move to, so reading goes on
            // to the end of the log.
            if (i == current) {
                at = next_event(log, at);
                continue;
            }
            at = marker_after(log, n, at);  // the other side's half
            if (++i > current) break;
            if (at < 0) {
                reached = i;
                break;
            }
            at = next_event(log, at);
        }
    }
    st.cursor = saved;
    return reached;
}

bool ratable(int32_t innings) {
    // In inning 5 `innings` may be 0 to 4, which keeps the starting inning at 1 or later.
    return log_bytes() && length() > 0 && innings >= 0 && innings < inning_counter();
}

int32_t innings_weight(int32_t i) {
    static constexpr int32_t w[9] = {100, 150, 180, 205, 225, 242, 256, 269, 280};
    return i >= 1 && i <= 9 ? w[i - 1] : i > 9 ? 280 + (i - 9) : 100;
}

int32_t result_adjustment(int32_t code) {
    switch (code) {
    case 1: return -15;
    case 2: return -20;
    case 3: return -25;
    case 4: return -30;
    case 6: return -10;
    case 9:
    case 10: return 5;
    case 11: return 1;
    case 12:
    case 13: return 3;
    case 0x80: return -3;
    case 0x81: return 1;
    default: return 0;
    }
}

bool is_result(int32_t code) { return code >= 1 && code <= 31; }

}  // namespace

// The score starts at 85 and changes with the first result that counts after an event 0x90 to 0x9F
// naming this pitcher. Each marker adds the score divided by the distance to the current inning
// plus one, so older innings weigh less. In inning 2 with `innings` 1 and no counted result,
// inning 1 adds 85 / 2 = 42, the score restarts at 80, and the rating is (42 + 80) * 100 / 150 =
// 81. A return of 0 means no rating.
int32_t GAMELOG_RatePitcherRecent(int32_t innings, int32_t pitcher) {
    if (!ratable(innings) || pitcher == 12) return 0;
    const int32_t current = inning_counter();
    int32_t score = 85, sum = 0;
    bool armed = false;
    auto event = [&](int32_t code, int32_t) {
        if (code >= 0x90 && code <= 0x9F) {
            if ((code & 15) == pitcher) armed = true;
            return;
        }
        const int32_t change = result_adjustment(code);
        // Codes without an adjustment leave the pitcher armed, so they may sit between his event
        // and the result.
        if (!armed || change == 0) return;
        score += change;
        if (score > 100) score = 100;
        armed = false;
    };
    auto marker = [&](int32_t i) {
        sum += score / (current - i + 1);
        score = score < 70 ? 70 : score < 81 ? 75 : 80;
    };
    const int32_t end = read_halves(current - innings, event, marker);
    if (end == 0) return 0;
    const int32_t rating = (sum + score / (current - end + 1)) * 100 / innings_weight(end);
    return rating < 1 ? 1 : rating;
}

int32_t GAMELOG_RateRecentInnings(int32_t innings) {
    if (!ratable(innings)) return 0;
    int32_t good = 0, bad = 0;
    auto event = [&](int32_t code, int32_t) {
        if ((is_result(code) && code != 9 && code != 10) || code == 0x81 || code == 0x82) ++good;
        if (code == 0x80) ++bad;
    };
    if (read_halves(inning_counter() - innings, event, [](int32_t) {}) == 0) return 0;
    // Three good codes and one bad give 75. No counted code gives 1, to differ from the 0 of a
    // failed read.
    return good + bad == 0 ? 1 : good * 100 / (good + bad);
}

int GAMELOG_FindPlayerEvent(const void* actor, int32_t* code, int32_t* inning) {
    const uint8_t* m = LEAGUE_MatchState();
    const uint8_t* log = log_bytes();
    if (!m || !actor) return 0;
    const uintptr_t first = reinterpret_cast<uintptr_t>(m) + MATCH_ACTORS;
    const uintptr_t a = reinterpret_cast<uintptr_t>(actor);
    if (a < first || a >= first + 20u * MATCH_ACTOR_SIZE || (a - first) % MATCH_ACTOR_SIZE != 0) return 0;
    uint32_t flags;
    std::memcpy(&flags, static_cast<const uint8_t*>(actor) + MATCH_ACTOR_FLAGS, 4);
    // Rebuilds the data byte of a batter-up event: bit 8 of the flags is the side, bits 3 to 7 are
    // the slot. Flags 0x128 give 128 + 5 = 133.
    const uint8_t key = static_cast<uint8_t>(((flags >> 8) & 1) * 128 + ((flags >> 3) & 31));
    const int32_t n = length();
    int32_t up = -1;
    for (int32_t at = 0; at < n; at = next_event(log, at))
        if (log[at] == GAMELOG_BATTER_UP && at + 1 < n && log[at + 1] == key) up = at;
    if (up < 0) return 0;
    for (int32_t at = next_event(log, up); at < n; at = next_event(log, at)) {
        // The next batter or the end of the half means this appearance has no result yet.
        if (log[at] == GAMELOG_BATTER_UP || log[at] == GAMELOG_HALF_INNING) return 0;
        if (!is_result(log[at])) continue;
        if (code) *code = log[at];
        if (inning) {
            // GAMELOG_GetCursorInning works from the shared cursor, so that is pointed at the
            // event for the call and put back.
            const int32_t saved = st.cursor;
            st.cursor = at;
            *inning = GAMELOG_GetCursorInning();
            st.cursor = saved;
        }
        return 1;
    }
    return 0;
}

int32_t GAMELOG_GetPlayerLastEvent(const void* actor) {
    int32_t code = 0;
    return GAMELOG_FindPlayerEvent(actor, &code, nullptr) ? code : 0;
}
