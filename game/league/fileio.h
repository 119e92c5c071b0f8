#pragma once
// How the league reaches its data files: whole-file loads of names in the data folder.
// The shell installs the runtime's loader; tests install one over memory.
#include <cstdint>

struct LEAGUE_FileLoader {
    // Returns a block holding the whole file and its size, or null when it cannot be loaded.
    // A required file that is missing is reported by the loader; others fail quietly.
    uint8_t* (*load)(const char* name, int32_t* size, int required);
    void (*release)(uint8_t* block);
};
void LEAGUE_SetFileLoader(const LEAGUE_FileLoader* loader);  // null: none (every load fails)

uint8_t* LEAGUE_LoadDataFile(const char* name, int32_t* size, int required);
void LEAGUE_FreeDataFile(uint8_t* block);

// Runs after the attributes are in memory (the all-star slot positions are reset).
void LEAGUE_AfterAttributesLoaded();
