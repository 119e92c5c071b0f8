// Arbitrary .SRP files through the replay loader: a taken replay is exactly its declared
// size, within 115,136 bytes and 16 MB, and its frame length word matches; every refusal
// leaves no replay loaded.
#include <cstring>

#include "fuzz/driver/seeds.h"
#include "fuzz/save_target.h"
#include "game/league/pairpack.h"

// Stores each input as the replay file behind slot 0, loads it through the save code and traps
// when the result code, image pointer, length and frame word disagree. The seed is made by the
// same save code: a hook supplies synthetic frames, slot 0 is written and the file is read back.
void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    savefuzz::start();
    static std::vector<uint8_t> frames(5000);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = uint8_t(i / 7);
    SNAPSHOT_Hooks hooks{};
    hooks.replayFrames = [](int32_t* n) {
        *n = int32_t(frames.size());
        return static_cast<const uint8_t*>(frames.data());
    };
    SNAPSHOT_SetHooks(&hooks);
    SAVE_ReadIndex(SAVE_KIND_REPLAY, nullptr, 0);
    SAVE_WriteReplaySlot(0, "replay");
    SNAPSHOT_SetHooks(nullptr);
    out.push_back(savefuzz::get("REP00001.SRP"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    savefuzz::start();
    static bool indexed = false;
    // The directory is set up once per process; after that each input replaces only the replay
    // file.
    if (!indexed) {
        savefuzz::index_with_file_one("REPLAY.DIR");
        SAVE_ReadIndex(SAVE_KIND_REPLAY, nullptr, 0);
        indexed = true;
    }
    savefuzz::put("REP00001.SRP", data, size);
    const int32_t code = SAVE_LoadReplaySlot(0);
    const ReplayImage* image = SAVE_GetLoadedReplay();
    if ((code == SAVE_OK) != (image != nullptr)) __builtin_trap();
    if (image) {
        const int32_t length = SAVE_GetLoadedReplayLength();
        if (length < int32_t(sizeof(ReplayImage)) || length > REPLAY_IMAGE_LIMIT) __builtin_trap();
        if (length != PAIRPACK_GetUnpackedSize(data, int32_t(size))) __builtin_trap();
        uint32_t frames;
        std::memcpy(&frames, image->header + REPLAY_HEADER_LENGTH, 4);
        // The header's length word must count exactly the bytes that follow the fixed ReplayImage
        // part.
        if (frames != uint32_t(length) - sizeof(ReplayImage)) __builtin_trap();
    }
    SAVE_FreeLoadedReplay();
    return 0;
}
