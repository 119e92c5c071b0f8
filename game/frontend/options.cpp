/*
 * Moves the sound and video options between the game settings, the video-mode list and two small
 * files of fixed size. On loading, a file must have its exact length and every checked value must
 * be in range before anything is stored; then the volumes are sent to the sound code and the saved
 * mode is looked up in the list. Saving packs the current state into the same layout. The mode
 * list has to be filled before the video file is loaded, because the saved mode is matched against
 * it.
 */
#include "game/frontend/options.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "game/broadcast/sfx.h"
#include "game/ingame/padnet.h"
#include "game/league/settings.h"
#include "game/netplay/chat.h"
#include "game/shell/datadirs.h"
#include "game/shell/vmode.h"
#include "sound/stream.h"

namespace {

constexpr int32_t kVisibleModes = 7;
constexpr int32_t kSoundEffectsVolume = 1021;

// Building the word byte by byte keeps the file format the same on any host byte order. The casts
// come before the shifts so that a high byte of 0x80 or more does not shift into the sign of an
// int.
uint32_t word_at(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void put_word(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Only these four fields decide a match, so a saved entry is still recognised when the rest of its
// data differs from the list.
bool same_mode(const VideoModeEntry& a, const VideoModeEntry& b) {
    return a.mode == b.mode && a.width == b.width && a.height == b.height && a.depth == b.depth;
}

// The whole file when it has exactly `size` bytes.
bool read_exact(const char* name, uint8_t* out, int32_t size) {
    FILE* file = std::fopen(APP_DataPath(name), "rb");
    if (file == nullptr) return false;
    const size_t got = std::fread(out, 1, static_cast<size_t>(size), file);
    // Reading one more byte is how a file longer than expected is noticed. On failure the buffer
    // may be partly filled, so callers use it only after true.
    const bool longer = std::fgetc(file) != EOF;
    std::fclose(file);
    return got == static_cast<size_t>(size) && !longer;
}

bool write_all(const char* name, const uint8_t* bytes, int32_t size) {
    const char* path = APP_DataPath(name);
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        // A file left read-only by an earlier copy is made writable first.
        struct stat st {};
        // Adds the owner's write bit to the present mode and leaves the other bits alone; the open
        // is then tried just once more.
        if (stat(path, &st) != 0 || chmod(path, st.st_mode | S_IWUSR) != 0) return false;
        file = std::fopen(path, "wb");
        if (file == nullptr) return false;
    }
    const bool ok = std::fwrite(bytes, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    // The close is evaluated first so that it happens even after a short write. Its result counts
    // because buffered bytes may fail only when they are flushed.
    return std::fclose(file) == 0 && ok;
}

// The speech stream takes the announcer volume on a 0..64 scale.
int32_t stream_volume(int32_t announcer) { return (announcer * 64 + 32768) / 65536; }

void apply_volumes(const GameSettings& settings) {
    SFX_Command(SFX_APPLY_MUSIC);
    SFX_Command(kSoundEffectsVolume);
    SFX_Command(SFX_APPLY_CROWD);
    // The announcer volume goes to the stream directly, and only when one is open. The scaling
    // rounds to nearest: 65535 gives 64 and 32767 gives 32.
    if (SFX_IsStreamOpen())
        SOUND_setstreamvolume(SFX_State().streamSlot, stream_volume(settings.announcerVolume));
}

}  // namespace

void MENU_OptionsToBytes(const GameSettings& settings, uint8_t out[MENU_OPTIONS_BYTES]) {
    put_word(out + 0, static_cast<uint32_t>(settings.musicVolume));
    put_word(out + 4, static_cast<uint32_t>(settings.effectsVolume));
    put_word(out + 8, static_cast<uint32_t>(settings.crowdVolume));
    put_word(out + 12, static_cast<uint32_t>(settings.announcerVolume));
    put_word(out + 16, settings.hardwareEffects);
}

// All checks run before the first store, so a rejected file changes nothing. The words are
// compared unsigned, which makes a negative value such as 0xFFFFFFFF fail as too large.
int MENU_OptionsFromBytes(const uint8_t* bytes, int32_t size, GameSettings* settings) {
    if (bytes == nullptr || size != MENU_OPTIONS_BYTES) return 0;
    // The values index sliders and spinner texts later: a file outside their ranges is
    // treated as damaged.
    for (int i = 0; i < 4; ++i)
        if (word_at(bytes + 4 * i) > MENU_VOLUME_MAX) return 0;
    if (word_at(bytes + 16) > 1) return 0;
    settings->musicVolume = static_cast<int32_t>(word_at(bytes + 0));
    settings->effectsVolume = static_cast<int32_t>(word_at(bytes + 4));
    settings->crowdVolume = static_cast<int32_t>(word_at(bytes + 8));
    settings->announcerVolume = static_cast<int32_t>(word_at(bytes + 12));
    // One byte is enough, since the whole word was just checked to be 0 or 1.
    settings->hardwareEffects = bytes[16];
    return 1;
}

void MENU_VModeToBytes(const GameSettings& settings, uint8_t out[MENU_VMODE_BYTES]) {
    uint32_t entry[9];
    // The entry is copied as nine raw words, so VideoModeEntry must keep its size and field order
    // for saved files to stay readable.
    std::memcpy(entry, &VMODE_List.chosenEntry, sizeof entry);
    for (int i = 0; i < 9; ++i) put_word(out + 4 * i, entry[i]);
    put_word(out + 36, static_cast<uint32_t>(settings.softwareDetail));
    put_word(out + 40, static_cast<uint32_t>(settings.hardwareDetail));
    put_word(out + 44, static_cast<uint32_t>(settings.tripleBuffer));
    put_word(out + 48, static_cast<uint32_t>(settings.levelOfDetail));
    put_word(out + 52, static_cast<uint32_t>(settings.shadows));
}

int MENU_VModeFromBytes(const uint8_t* bytes, int32_t size, GameSettings* settings) {
    if (bytes == nullptr || size != MENU_VMODE_BYTES) return 0;
    static constexpr uint32_t kMax[5] = {3, 2, 1, 2, 1};  // software, hardware, triple, level, shadows
    for (int i = 0; i < 5; ++i)
        if (word_at(bytes + 36 + 4 * i) > kMax[i]) return 0;
    settings->softwareDetail = static_cast<int32_t>(word_at(bytes + 36));
    settings->hardwareDetail = static_cast<int32_t>(word_at(bytes + 40));
    settings->tripleBuffer = static_cast<int32_t>(word_at(bytes + 44));
    settings->levelOfDetail = static_cast<int32_t>(word_at(bytes + 48));
    settings->shadows = static_cast<int32_t>(word_at(bytes + 52));
    uint32_t entry[9];
    for (int i = 0; i < 9; ++i) entry[i] = word_at(bytes + 4 * i);
    // The saved entry has to be in chosenEntry before MENU_VideoModeIndex runs, because the search
    // compares the list with that copy.
    std::memcpy(&VMODE_List.chosenEntry, entry, sizeof entry);
    const int32_t index = MENU_VideoModeIndex();
    VMODE_List.chosen = index;
    // The list's own entry then replaces the saved copy, so fields that the match ignores come
    // from the current list. If the index falls outside the list, the saved copy stays.
    if (index >= 0 && index < VMODE_List.count) VMODE_List.chosenEntry = VMODE_List.entries[index];
    return 1;
}

int32_t MENU_VideoModeIndex() {
    // A mode beyond the seventh entry is not searched, even if it would match, and ends in the 640
    // x 480 fallback.
    const int32_t count = VMODE_List.count < kVisibleModes ? VMODE_List.count : kVisibleModes;
    for (int32_t i = 0; i < count; ++i)
        if (same_mode(VMODE_List.entries[i], VMODE_List.chosenEntry)) return i;
    return VMODE_Find640x480();
}

void MENU_LoadOptions() {
    CHAT_Init(0);
    PAD_NetReset();
    GameSettings* settings = SETTINGS_Get();
    uint8_t options[MENU_OPTIONS_BYTES];
    // The volumes are applied only when the file was both read and accepted. The two files are
    // handled independently, so a missing or damaged one does not stop the other.
    if (read_exact("options.bin", options, MENU_OPTIONS_BYTES) &&
        MENU_OptionsFromBytes(options, MENU_OPTIONS_BYTES, settings))
        apply_volumes(*settings);
    uint8_t vmode[MENU_VMODE_BYTES];
    if (read_exact("vmode.bin", vmode, MENU_VMODE_BYTES))
        MENU_VModeFromBytes(vmode, MENU_VMODE_BYTES, settings);
}

int MENU_SaveOptions() {
    uint8_t bytes[MENU_OPTIONS_BYTES];
    MENU_OptionsToBytes(*SETTINGS_Get(), bytes);
    return write_all("options.bin", bytes, MENU_OPTIONS_BYTES) ? 1 : 0;
}

int MENU_SaveVideoOptions() {
    uint8_t bytes[MENU_VMODE_BYTES];
    MENU_VModeToBytes(*SETTINGS_Get(), bytes);
    return write_all("vmode.bin", bytes, MENU_VMODE_BYTES) ? 1 : 0;
}
