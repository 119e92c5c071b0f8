/*
 * Gathers helpers that mostly stand alone and keep no state between calls. The archive lookups
 * first turn a name into its stored form, then search for it. The number formats and photo names
 * write into buffers of kNameOut bytes supplied by the caller. Name fitting measures in the
 * current font, so that font must be set first. Rating bars scale a value to a frame number and
 * hand it to the shape widgets.
 */
#include "game/frontend/feutil.h"

#include <cstdio>
#include <cstring>

#include "game/frontend/fetext.h"
#include "game/frontend/fewidget.h"
#include "game/league/reward.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/locatbig.h"

namespace {

constexpr size_t kNameOut = 16;
constexpr int32_t kFirstCreatedKey = 825;
constexpr int32_t kFirstLockedTeam = 32;
constexpr int32_t kAllStarTeamOfFirstLeague = 30;
constexpr int32_t kFirstLeagueTeams = 14;
constexpr int32_t kBarFrames = 10;
constexpr int32_t kRatingRecord = 7;
constexpr int32_t kFirstSpecialRatedTeam = 36;

// Replaces ext's first occurrence in name by with (same length) when present.
bool swap_extension(char* name, const char* ext, const char* with) {
    char* at = std::strstr(name, ext);
    if (at == nullptr) return false;
    // No terminator is copied, so the rest of the name stays in place; a replacement of another
    // length would damage it.
    std::memcpy(at, with, std::strlen(with));
    return true;
}

// The archive form of a shape or font file name; false when it does not fit.
bool archive_name(char (&file)[64], const char* name) {
    // snprintf returns the length it needed, so 63 characters pass and 64 are refused. A cut name
    // could otherwise match the wrong entry.
    if (name == nullptr || std::snprintf(file, sizeof file, "%s", name) >= static_cast<int>(sizeof file))
        return false;
    // The font extension is tried only when the shape one is absent. A name with neither goes on
    // unchanged.
    if (!swap_extension(file, ".psh", ".fsh")) swap_extension(file, ".pfn", ".ffn");
    return true;
}

}  // namespace

void* FE_ShapeFileName(const void* archive, const char* name) {
    char file[64];
    if (archive == nullptr || !archive_name(file, name)) return nullptr;
    return BIG_entrydata(archive, file);
}

void* FE_ShapeFileNameIn(const void* archive, size_t bytes, const char* name, size_t* entryBytes) {
    char file[64];
    uint32_t offset = 0, size = 0;
    if (archive == nullptr || !archive_name(file, name) ||
        BIG_findentryin(archive, bytes, bytes, file, 0, &offset, &size) == nullptr)
        return nullptr;
    // Written only on success; on failure the caller's variable keeps its old value.
    if (entryBytes != nullptr) *entryBytes = size;
    // Points into the archive's own memory, so it lasts only as long as the archive and is not a
    // block of its own.
    return static_cast<uint8_t*>(const_cast<void*>(archive)) + offset;
}

void* FE_LoadArchive(const char* path) { return FILE_loadfile(path, 1); }

// Keys below 825 are padded to three digits and the rest to four: 7 gives 007A, 42 gives 042A, 300
// gives 300A and 825 gives 0825A, each followed by the extension.
void FE_PhotoFileName(char* out, int32_t key, int32_t kind) {
    const char* ext = kind == 1 ? "psh" : "fsh";
    char name[32];
    if (key >= kFirstCreatedKey)
        std::snprintf(name, sizeof name, "%04dA.%s", key, ext);
    else if (key <= 9)
        std::snprintf(name, sizeof name, "00%dA.%s", key, ext);
    else if (key <= 99)
        std::snprintf(name, sizeof name, "0%dA.%s", key, ext);
    else
        std::snprintf(name, sizeof name, "%dA.%s", key, ext);
    // Room is kept for the terminator. The largest key has ten digits and makes exactly 15
    // characters.
    const size_t n = strnlen(name, kNameOut - 1);
    std::memcpy(out, name, n);
    out[n] = '\0';
}

void FE_FormatInt(char* out, int32_t v) { std::snprintf(out, kNameOut, "%d", v); }

// Values 1 to 9 lose the leading zero: 5 gives .5, while 0 gives 0.0 and 25 gives 2.5.
void FE_FormatTenths(char* out, int32_t v) {
    if (v >= 1 && v <= 9)
        std::snprintf(out, kNameOut, ".%d", v);
    else
        std::snprintf(out, kNameOut, "%d.%d", v / 10, v % 10);
}

// As with tenths, only 1 to 9 lose the zero: 5 gives .05, but 10 gives 0.10 and 350 gives 3.50.
void FE_FormatHundredths(char* out, int32_t v) {
    if (v >= 1 && v <= 9)
        std::snprintf(out, kNameOut, ".%02d", v);
    else
        std::snprintf(out, kNameOut, "%d.%02d", v / 100, v % 100);
}

// Here everything below one loses the zero, 0 included: 0 gives .000, 300 gives .300 and 1000
// gives 1.000.
void FE_FormatThousandths(char* out, int32_t v) {
    if (v < 1000)
        std::snprintf(out, kNameOut, ".%03d", v);
    else
        std::snprintf(out, kNameOut, "%d.%03d", v / 1000, v % 1000);
}

int32_t FE_SafeDivide(int32_t a, int32_t b) {
    if (b == 0) return 0;
    // The one quotient that does not fit wraps as the machine's division would.
    if (b == -1) return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
    return a / b;
}

int32_t FE_CompareNames(const char* a, const char* b) {
    for (;; ++a, ++b) {
        auto x = static_cast<uint8_t>(*a), y = static_cast<uint8_t>(*b);
        // The two bytes differ, so at least one is not 0 and the result cannot be mistaken for
        // equality. It is positive whichever name comes first, so it cannot be used for sorting.
        if (x != y) return (x << 8) | y;
        if (x == 0) return 0;
    }
}

// Tries shorter and shorter forms until one fits: "First Last", then "F.Last", then "Last", then
// "Las" and so on down to one letter.
int32_t FE_FitPlayerName(char* out, const char* name, int32_t width) {
    size_t length = std::strlen(name);
    if (FE_TextWidth(name) <= width) {
        std::memcpy(out, name, length + 1);
        return static_cast<int32_t>(length + 1);
    }
    // The initial and surname never outgrow the name: "F. Last" without the blank is shorter.
    // A leading blank has no initial before it; its form would outgrow the name's buffer.
    if (const char* space = std::strchr(name, ' ')) {
        const char* surname = space + 1;
        bool initial = space != name;
        if (initial) {
            out[0] = name[0];
            out[1] = '.';
            std::memmove(out + 2, surname, std::strlen(surname) + 1);
        }
        // The surname is read from name again after out has been written, so the two buffers must
        // not overlap.
        if (!initial || FE_TextWidth(out) > width) std::memmove(out, surname, std::strlen(surname) + 1);
    } else {
        std::memcpy(out, name, length + 1);
    }
    size_t n = std::strlen(out);
    int32_t measured = FE_TextWidth(out);
    while (measured > width && n > 1) {
        out[--n] = '\0';
        measured = FE_TextWidth(out);
    }
    return n == 1 ? 0 : measured;
}

// The division cuts down: 42 of 100 shows frame 4, 99 shows 9 and only 100 shows 10. A frame the
// shape does not have is refused further on, and the bar keeps its old picture.
void FE_SetRatingBar(int32_t slot, int32_t value, int32_t maximum) {
    // A zero maximum shows the empty bar rather than dividing by zero.
    if (slot != -1) FE_SetShapeFrame(slot, FE_SafeDivide(value * kBarFrames, maximum));
}

void FE_SetRatingBars(const uint8_t* ratings, int32_t maximum, int32_t team, int32_t e1, int32_t e2,
                      int32_t e3, int32_t e4, int32_t e5, int32_t e6) {
    const int32_t bars[6] = {e1, e2, e3, e4, e5, e6};
    static constexpr int kByteOfBar[6] = {5, 2, 3, 4, 1, 0};
    const bool special = team == kFirstSpecialRatedTeam || team == kFirstSpecialRatedTeam + 1;
    // The two special teams do not read the ratings, so a null table is allowed for them.
    if (!special && (ratings == nullptr || team < 0)) return;
    for (int i = 0; i < 6; ++i) {
        // Bar 0 of team 3 reads byte 3 * 7 + 5 = 26.
        const int32_t value = special ? maximum - 1 : ratings[team * kRatingRecord + kByteOfBar[i]];
        FE_SetRatingBar(bars[i], value, maximum);
    }
}

// Stepping forward past last gives 0, and stepping back below 0 goes on from last. Ids below 32
// are accepted without asking; higher ones are passed over until REWARD_IsTeamAvailable agrees.
int32_t FE_StepTeam(int32_t team, int32_t backwards, int32_t last) {
    // Bounded by one pass over the ids, so a set with nothing available cannot spin.
    for (int32_t steps = 0; steps <= last + 1; ++steps) {
        team = backwards ? team - 1 : team + 1;
        if (team > last) return 0;
        if (team < 0) team = last;
        if (team < kFirstLockedTeam || REWARD_IsTeamAvailable(team)) return team;
    }
    return 0;
}

// Ids outside the known teams, negative ones included, also count as 1.
int32_t FE_TeamLeague(int32_t team) {
    return (team >= 0 && team < kFirstLeagueTeams) || team == kAllStarTeamOfFirstLeague ? 0 : 1;
}
