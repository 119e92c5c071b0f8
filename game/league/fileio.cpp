/*
 * Keeps one copied set of loader callbacks and forwards loads and frees to it; with none
 * installed, a load gives null.
 */
#include "game/league/fileio.h"

namespace {
LEAGUE_FileLoader loader;
}

void LEAGUE_SetFileLoader(const LEAGUE_FileLoader* l) { loader = l ? *l : LEAGUE_FileLoader{}; }

uint8_t* LEAGUE_LoadDataFile(const char* name, int32_t* size, int required) {
    *size = 0;
    if (!loader.load) return nullptr;
    uint8_t* block = loader.load(name, size, required);
    // A negative size counts as a failed load, so the block goes back.
    if (block && *size < 0) {
        LEAGUE_FreeDataFile(block);
        *size = 0;
        return nullptr;
    }
    return block;
}

void LEAGUE_FreeDataFile(uint8_t* block) {
    if (block && loader.release) loader.release(block);
}
