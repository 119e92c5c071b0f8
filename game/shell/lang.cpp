/*
 * Keeps the current language and fills three fixed tables of texts from the bank files of that
 * language. A bank image opens with a table of little-endian offsets; each text is copied into its
 * own 256-byte entry, so the image can be freed straight after. The language comes from zlang.dat
 * or, when that cannot be opened, from the registry value. Detection and the front-end load both
 * set the current language, while the game and help loads leave it alone. The last functions turn
 * a team id into a text index by arithmetic alone.
 */
#include "game/shell/lang.h"

#include <cstdio>
#include <cstring>

#include "game/shell/datadirs.h"
#include "game/shell/debug.h"
#include "game/shell/registry.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/mem.h"

LANG_Text LANG_FrontEndTexts[LANG_FRONTEND_TEXTS];
LANG_Text LANG_GameTexts[LANG_GAME_TEXTS];
LANG_Text LANG_HelpTexts[LANG_HELP_TEXTS];

namespace {

// Holds only known languages: each place that sets it checks the number first.
int32_t g_language = LANG_ENGLISH;

struct BankNames {
    const char* english;
    const char* spanish;
};
constexpr BankNames kFrontEnd{"zfetext.eng", "zfetext.spa"};
constexpr BankNames kGame{"zigtext.eng", "zigtext.spa"};
constexpr BankNames kHelp{"zhlptext.eng", "zhlptext.spa"};

bool known(int32_t language) { return language == LANG_ENGLISH || language == LANG_SPANISH; }

// Assembles the bytes least significant first whatever the machine's own order: 28 01 00 00 gives
// 0x128, or 296.
uint32_t read_u32(const uint8_t* p) {
    return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void load(const BankNames& bank, int32_t language, LANG_Text* table, int32_t entries) {
    if (known(language))
        LANG_LoadTextBank(language == LANG_SPANISH ? bank.spanish : bank.english, table, entries);
}

// Copies the text that starts at `text` and ends at its NUL or after `room` bytes;
// true when it had to be cut to the entry's buffer.
bool copy_text(const uint8_t* text, size_t room, char* out) {
    const void* nul = std::memchr(text, 0, room);
    // Without a NUL the text runs to the end of the image.
    size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - text) : room;
    // The NUL needs a place too: 255 characters fit whole, 256 are cut to 255.
    const bool cut = n >= static_cast<size_t>(LANG_TEXTSIZE);
    if (cut) n = LANG_TEXTSIZE - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
    return cut;
}

// Runs 0..31 and 37..39 share one sequence of ids, 32..35 a second; team 36 has its own.
int32_t family(int32_t team, int32_t first, int32_t special, int32_t lone) {
    if (team < 32) return first + team;  // negative ids fall in here too
    if (team <= 35) return special + team;
    if (team == 36) return lone;
    // The five ids 32 to 36 are left out of the first sequence, so team 37 follows directly on
    // team 31. With first = 411, team 31 gives 442 and team 37 gives 411 - 5 + 37 = 443.
    if (team <= 39) return first - 5 + team;
    return 0;
}

}  // namespace

int32_t LANG_CopyTexts(const uint8_t* image, size_t length, LANG_Text* table, int32_t entries,
                       const char* name) {
    // The table lies inside the file, so its size bounds the count as well as its first word.
    size_t count = 0;
    // The first offset points just past the offset table, so it is also the table's size in bytes:
    // 40 means ten texts.
    if (image && length >= 4) count = read_u32(image) / 4;
    if (count > length / 4) count = length / 4;
    int32_t cut = 0, first_cut = 0;
    for (int32_t i = 0; i < entries; ++i) {
        // An index past the count takes the image length as its offset, which the next test turns
        // into "E".
        const size_t offset =
            static_cast<size_t>(i) < count ? read_u32(image + 4 * static_cast<size_t>(i)) : length;
        if (offset >= length)
            std::strcpy(table[i], "E");
        else if (copy_text(image + offset, length - offset, table[i]) && !cut++)
            first_cut = i;
    }
    // cut counts every shortened text, but first_cut is set only while the count was still zero.
    if (cut)
        APP_DebugPrintf("%d texts of %s cut to %d characters, the first text %d\n", static_cast<int>(cut),
                        name ? name : "a bank", static_cast<int>(LANG_TEXTSIZE - 1),
                        static_cast<int>(first_cut));
    return static_cast<int32_t>(count);
}

void LANG_LoadTextBank(const char* name, LANG_Text* table, int32_t entries) {
    void* image = FILE_loadfilequiet(APP_DataPath(name), 0);
    if (!image) return;
    const int32_t size = MEM_size(image);
    LANG_CopyTexts(static_cast<const uint8_t*>(image), size > 0 ? static_cast<size_t>(size) : 0, table,
                   entries, name);
    MEM_free(image);
}

// The file outranks the registry. A file that opens but holds fewer than four bytes gives English
// without asking the registry.
int32_t LANG_DetectLanguage() {
    int32_t language = LANG_ENGLISH;
    if (FILE* file = std::fopen(APP_DataPath("zlang.dat"), "rb")) {
        uint8_t bytes[4];
        if (std::fread(bytes, 1, 4, file) == 4) language = static_cast<int32_t>(read_u32(bytes));
        std::fclose(file);
    } else {
        char value[64];
        if (APP_ReadRegistryValue("Language", value, sizeof value)) {
            language = std::strcmp(value, "spanish") == 0 ? LANG_SPANISH : LANG_ENGLISH;
            // Stored so that the next call finds the file; the detected language stands whether or
            // not the write succeeds.
            LANG_WriteLanguageFile(language);
        }
    }
    if (!known(language)) language = LANG_ENGLISH;
    g_language = language;
    return language;
}

int LANG_WriteLanguageFile(int32_t language) {
    char path[APP_PATHSIZE];
    const int n = std::snprintf(path, sizeof path, "%s/zlang.dat", APP_DataDir());
    // A path cut short would name another file, so it counts as a failure.
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) return 0;
    FILE* file = std::fopen(path, "wb");
    if (!file) return 0;
    const uint32_t v = static_cast<uint32_t>(language);
    const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                              static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    const size_t written = std::fwrite(bytes, 1, 4, file);
    // Buffered bytes may reach the disk only at the close, so both the write and the close must
    // succeed. The close comes first in the test so that it runs even after a short write.
    return std::fclose(file) == 0 && written == 4 ? 1 : 0;
}

int32_t LANG_GetLanguage() { return g_language; }

void LANG_LoadFrontEndTexts(int32_t language) {
    if (!known(language)) return;
    load(kFrontEnd, language, LANG_FrontEndTexts, LANG_FRONTEND_TEXTS);
    // Set even when the bank could not be read and the table kept its old texts.
    g_language = language;
}

void LANG_LoadGameTexts(int32_t language) { load(kGame, language, LANG_GameTexts, LANG_GAME_TEXTS); }
void LANG_LoadHelpTexts(int32_t language) { load(kHelp, language, LANG_HelpTexts, LANG_HELP_TEXTS); }

// The arguments are the bases of the two sequences and the single id of team 36. Here team 0 gives
// 8, team 32 gives 1128 + 32 = 1160 and team 36 gives 1362.
int32_t LANG_TeamTextId8(int32_t team) { return family(team, 8, 1128, 1362); }
int32_t LANG_TeamTextId103(int32_t team) { return family(team, 103, 1132, 1363); }
int32_t LANG_TeamCityTextId(int32_t team) { return family(team, 411, 1140, 296); }
int32_t LANG_TeamNameTextId(int32_t team) { return family(team, 138, 1136, 169); }
// Team 36 has no text in this family and gets 0, the same answer as a team outside the ranges.
int32_t LANG_TeamTextId948(int32_t team) { return family(team, 948, 1144, 0); }
int32_t LANG_TeamGameTextId190(int32_t team) { return family(team, 190, 371, 414); }
int32_t LANG_TeamGameTextId155(int32_t team) { return family(team, 155, 375, 413); }
