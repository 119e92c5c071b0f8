#pragma once
// The stadium table, the choice of lighting variant, the wind of a match and the loading
// and freeing of a stadium's archive.
#include <cstdint>

constexpr int STADIUM_COUNT = 38;

struct StadiumRecord {
    const char* stem;    // four characters
    uint32_t skyColour;  // ARGB
    uint32_t groundColour;
    uint32_t packed;  // wind codes, arc switch, cover code, field markings
    uint32_t groundMap;
    uint32_t spare;
};

extern const StadiumRecord STADIUM_Table[STADIUM_COUNT];
// The record of this match (chosen at match set-up).
extern const StadiumRecord* STADIUM_Current;
// The three wind values a network game exchanged at its start (speed sum, direction roll,
// direction sum).
extern int32_t STADIUM_NetWind[3];
// The mip-map levels of this stadium's textures (5, 3 or 0 by render class).
extern int32_t STADIUM_MipLevels;

// Selects STADIUM_Current by id (out-of-range ids take record 0).
void STADIUM_Select(int32_t id);
int32_t STADIUM_CoverCode(const StadiumRecord* record);
char STADIUM_LightingLetter();
// The mip-map level count of a render class.
int32_t STADIUM_MipLevelsForClass(int32_t renderClass);

// The network pre-game roll of the three values, from the match generator.
void STADIUM_RollNetWind(int32_t out[3]);
void STADIUM_RollWind();

// Loads the current stadium's archive: 1 when built; a stadium whose archive or files are
// unusable goes through the abort routine and answers 0.
int STADIUM_Load();
void STADIUM_Free();

// The reverberation of the stadium's sound set, applied at match start.
void STADIUM_ApplyReverb();
