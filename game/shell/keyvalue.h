#pragma once
// Key/value text ("KEY,value" lines, '#' comments) and the score values of cvinit.bin.
#include <cstdint>
#include <string>
#include <vector>

struct KeyValueEntry {
    bool hasKey;
    std::string key;  // taken as written, up to the comma
    int32_t value;
};
// At most one entry a line.
struct KeyValueTable {
    std::vector<KeyValueEntry> entries;
};

KeyValueTable APP_ParseKeyValueText(const char* text);
// The value of the first entry whose key is exactly `key` into *out; *out is left alone
// when there is none.
void APP_GetKeyValueInt(const KeyValueTable& table, const char* key, int32_t* out);

// The eleven values, 0 until cvinit.bin sets them.
struct ScoreValueSet {
    int32_t win;
    int32_t maxHomeRun;
    int32_t triplePlay;
    int32_t grandSlam;
    int32_t homeRun;
    int32_t doublePlay;
    int32_t triple;
    int32_t stolenBase;
    int32_t strikeout;
    int32_t doubleHit;
    int32_t rbi;
};
extern ScoreValueSet ScoreValues;

// Reads the named file of the Data folder into ScoreValues; a missing file changes nothing.
void APP_LoadScoreValues(const char* name);
// The text of such a file (NUL-terminated) into ScoreValues.
void APP_ApplyScoreValueText(const char* text);
