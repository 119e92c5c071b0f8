#pragma once
// The season hit store: a grid of 256 angle rows by 256 distance columns, each cell one or
// more u16 codes, and the 5-byte hit records of the game and match hit files.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t CHART_STORE_ROWS = 256;
constexpr int32_t CHART_STORE_CELLS = 65536;
constexpr uint16_t CHART_EMPTY_CELL = 4093;  // player 1023, kind 0, last code of the cell
constexpr uint16_t CHART_NO_PLAYER = 1023;
constexpr uint16_t CHART_EVERY_PLAYER = 65535;

// One hit of "teamx.tpf" and "teamx.gpf", little-endian, no padding.
struct SprayHitRecord {
    uint8_t player[2];
    int8_t angle;
    uint8_t distance;
    uint8_t kind;
};
static_assert(sizeof(SprayHitRecord) == 5);
static_assert(offsetof(SprayHitRecord, angle) == 2 && offsetof(SprayHitRecord, kind) == 4);

SprayHitRecord CHART_MakeHitRecord(uint16_t player, int8_t angle, uint8_t distance, uint8_t kind);
uint16_t CHART_RecordPlayer(const SprayHitRecord& r);

inline uint16_t CHART_CodePlayer(uint16_t code) { return uint16_t((code >> 2) & 1023); }
inline uint8_t CHART_CodeKind(uint16_t code) { return uint8_t(code >> 12); }
inline bool CHART_CodeEndsCell(uint16_t code) { return (code & 1) != 0; }

// The whole records of a hit file's bytes (a cut last record is no record).
std::vector<SprayHitRecord> CHART_RecordsOfBytes(const uint8_t* bytes, size_t size);

// Codes of stored bytes (an odd last byte is no code) and back.
std::vector<uint16_t> CHART_CodesOfBytes(const uint8_t* bytes, size_t size);
std::vector<uint8_t> CHART_BytesOfCodes(const std::vector<uint16_t>& codes);
std::vector<uint16_t> CHART_EmptyStore();

// The new store: per cell the game's hits (last recorded first), then the cell's earlier
// codes without its placeholder. False, leaving out untouched, when the old store ends
// before its last cell. serve, when given, runs once per cell.
bool CHART_MergeStore(const std::vector<uint16_t>& old, const SprayHitRecord* hits, size_t count,
                      std::vector<uint16_t>* out, void (*serve)() = nullptr);

// The stored hits of the listed players, in store order; reading ends with the store or
// after its last row.
std::vector<SprayHitRecord> CHART_ExtractStore(const std::vector<uint16_t>& store, const int32_t* ids,
                                               size_t count);
