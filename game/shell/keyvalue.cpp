/*
 * Parses "KEY,value" lines into a table and copies the values of known keys into the global
 * ScoreValues. Loading reads a whole file into a temporary buffer, ends it with a NUL and hands it
 * to the apply step, which parses first and then looks up each key. A key the text lacks leaves
 * its field as it was, so a partial text changes only what it names.
 */
#include "game/shell/keyvalue.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/shell/datadirs.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/mem.h"

ScoreValueSet ScoreValues{};

namespace {

struct ScoreKey {
    const char* key;
    int32_t ScoreValueSet::*value;
};
constexpr ScoreKey kScoreKeys[] = {
    {"SPPC_WIN", &ScoreValueSet::win},
    {"SPPC_MAX_HOME_RUN", &ScoreValueSet::maxHomeRun},
    {"SPPC_TRIPLE_PLAY", &ScoreValueSet::triplePlay},
    {"SPPC_GRAND_SLAM", &ScoreValueSet::grandSlam},
    {"SPPC_HOME_RUN", &ScoreValueSet::homeRun},
    {"SPPC_DOUBLE_PLAY", &ScoreValueSet::doublePlay},
    {"SPPC_TRIPLE", &ScoreValueSet::triple},
    {"SPPC_STOLEN_BASE", &ScoreValueSet::stolenBase},
    {"SPPC_STRIKEOUT", &ScoreValueSet::strikeout},
    {"SPPC_DOUBLE", &ScoreValueSet::doubleHit},
    {"SPPC_RBI", &ScoreValueSet::rbi},
};

// A value token counts unless it is empty or a lone carriage return; atoi stops at the
// carriage return of a CR-LF line.
bool usable(const std::string& token) { return !token.empty() && token != "\r"; }

// Holds what has been read of the current line. Each comma overwrites the key, so "A,B,5" gives
// key B with value 5.
struct Parser {
    KeyValueTable table;
    bool keySeen = false;
    std::string key;

    void end_line(const std::string& token) {
        if (keySeen) {
            if (usable(token)) table.entries.push_back({true, key, std::atoi(token.c_str())});
        } else if (usable(token) && !std::isalpha(static_cast<unsigned char>(token[0]))) {
            table.entries.push_back({false, {}, std::atoi(token.c_str())});
        }
        // Reset even when the token was unusable, so a key without a value cannot attach to the
        // next line's number.
        keySeen = false;
        key.clear();
    }
};

}  // namespace

KeyValueTable APP_ParseKeyValueText(const char* text) {
    Parser p;
    if (text == nullptr) return p.table;
    const char* s = text;
    while (*s != '\0') {
        if (*s == '#') {
            const char* lf = std::strchr(s, '\n');
            if (lf == nullptr) break;
            // The '#' ends the line with an empty token, so "KEY,#note" adds no entry. Only a '#'
            // where a token would start gets here.
            p.end_line({});
            for (s = lf + 1; *s == ' '; ++s) {
            }
            continue;
        }
        // The token may be empty, but then a comma or line feed follows and is consumed below, so
        // the loop still advances.
        const size_t n = std::strcspn(s, ",\n");
        std::string token(s, n);
        s += n;
        if (*s == ',') {
            p.key = std::move(token);
            p.keySeen = true;
            for (++s; *s == ' '; ++s) {
            }
        } else if (*s == '\n') {
            p.end_line(token);
            for (++s; *s == ' '; ++s) {
            }
        } else if (!token.empty()) {
            // The last line has no line feed to end it.
            p.end_line(token);
        }
    }
    return p.table;
}

void APP_GetKeyValueInt(const KeyValueTable& table, const char* key, int32_t* out) {
    if (key == nullptr || out == nullptr) return;
    for (const KeyValueEntry& e : table.entries) {
        // Keyless entries store an empty key, so hasKey keeps a search for "" from matching them.
        if (e.hasKey && e.key == key) {
            *out = e.value;
            return;
        }
    }
}

void APP_ApplyScoreValueText(const char* text) {
    const KeyValueTable table = APP_ParseKeyValueText(text);
    for (const ScoreKey& k : kScoreKeys) APP_GetKeyValueInt(table, k.key, &(ScoreValues.*k.value));
}

void APP_LoadScoreValues(const char* name) {
    // The path routines share one buffer.
    const std::string path = APP_DataPath(name);
    if (!FILE_exists(path.c_str())) return;
    const int32_t size = FILE_getsizequiet(path.c_str());
    if (size < 0) return;
    // One byte more than the file for the NUL, which also makes an empty file a valid empty text.
    auto* text = static_cast<char*>(MEM_alloc("cvinit", size + 1, 0));
    if (text == nullptr) return;
    // Bounded by the size asked for: the file may have grown since.
    const int32_t read = size > 0 ? FILE_loadat_quiet(path.c_str(), text, size) : 0;
    text[read > 0 && read <= size ? read : 0] = '\0';
    APP_ApplyScoreValueText(text);
    MEM_free(text);
}
