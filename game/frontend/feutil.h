#pragma once
// Small services the start-up sequence and many screens share: archive shape names, photo
// names, number formats for statistics, fitting a name into a width and stepping team ids.
#include <cstddef>
#include <cstdint>

// The entry of a name in an archive held in memory; ".psh" names are looked up as ".fsh" and
// ".pfn" as ".ffn". Null when absent.
void* FE_ShapeFileName(const void* archive, const char* name);
// The same within an archive of `bytes` bytes, with the entry's size.
void* FE_ShapeFileNameIn(const void* archive, size_t bytes, const char* name, size_t* entryBytes);
// A whole file in a new block of heap 1 (null, reported, on failure).
void* FE_LoadArchive(const char* path);

// A photo file name of a player key: kind 0 ".fsh", 1 ".psh". out needs 16 bytes.
void FE_PhotoFileName(char* out, int32_t key, int32_t kind);

// Statistic formats; out needs 16 bytes.
void FE_FormatInt(char* out, int32_t v);
void FE_FormatTenths(char* out, int32_t v);
void FE_FormatHundredths(char* out, int32_t v);
void FE_FormatThousandths(char* out, int32_t v);
int32_t FE_SafeDivide(int32_t a, int32_t b);
// 0 when equal byte for byte; only equality means anything.
int32_t FE_CompareNames(const char* a, const char* b);

// Fits a player's name into width pixels of the current font (out needs the name's length
// plus one bytes). The name's length plus one when it fits whole, else the last width
// measured (0 when only one letter is left).
int32_t FE_FitPlayerName(char* out, const char* name, int32_t width);

// Rating bars: bar shapes have 11 frames; a bar shows frame value x 10 / maximum. The six
// bars (binding slots, -1 none) show rating bytes 5, 2, 3, 4, 1 and 0 of the team's 7-byte
// record; teams 36 and 37 show maximum - 1 on every bar.
void FE_SetRatingBars(const uint8_t* ratings, int32_t maximum, int32_t team, int32_t e1, int32_t e2,
                      int32_t e3, int32_t e4, int32_t e5, int32_t e6);
void FE_SetRatingBar(int32_t slot, int32_t value, int32_t maximum);

// The next (or previous) team id that may be chosen; past last gives 0.
int32_t FE_StepTeam(int32_t team, int32_t backwards, int32_t last);
// 0 for the first league (teams 0..13) and its all-star team 30, 1 otherwise.
int32_t FE_TeamLeague(int32_t team);
