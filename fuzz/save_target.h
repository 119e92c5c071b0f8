#pragma once
// Shared set-up of the save-file fuzz targets: the sample league on a match block, the
// heap, and save folders in a fresh temporary folder. Inputs reach the loaders as files.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/league/heldgame.h"
#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/savefiles.h"
#include "game/league/settings.h"
#include "tests/support/league_files.h"
#include "tests/tolm/cmn/testheap.h"

namespace savefuzz {

inline uint32_t fixed_clock() { return 300000000u; }

inline std::string& folder_path() {
    static std::string path;
    return path;
}

// The folder and everything the loaders and seeds left in it go at exit.
inline void remove_folder() {
    const std::string& path = folder_path();
    if (DIR* d = ::opendir(path.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ::unlink((path + "/" + e->d_name).c_str());
        ::closedir(d);
    }
    ::rmdir(path.c_str());
}

inline const std::string& folder() {
    std::string& path = folder_path();
    if (path.empty()) {
        char pattern[] = "/tmp/savefuzz.XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (!made) std::abort();
        path = made;
        std::atexit(remove_folder);
    }
    return path;
}

inline void start() {
    static bool started = false;
    if (started) return;
    started = true;
    test_heap_up();
    SETTINGS_SetClockSource(fixed_clock);
    static auto* files = new league_files::MemoryFiles;
    files->put_sample_league();
    PLAYER_LoadAttributes();
    static std::vector<uint8_t> match(MATCH_STATE_SIZE);
    LEAGUE_BindMatchState(match.data());
    LEAGUE_Init();
    SAVE_SetFolders(folder().c_str(), folder().c_str());
}

inline std::string file(const char* name) { return folder() + "/" + name; }

// Plain write: the loaders only read, and a fuzz run writes many inputs.
inline void put(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(file(name).c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

inline std::vector<uint8_t> get(const char* name) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(file(name).c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    return bytes;
}

// A directory file of a kind whose slot 0 names file 1.
inline void index_with_file_one(const char* name) {
    SaveIndex index{};
    index.entries[0] = {"fuzz", 1, 0, 0};
    put(name, reinterpret_cast<const uint8_t*>(&index), sizeof index);
}

}  // namespace savefuzz
