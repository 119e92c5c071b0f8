#pragma once
// Linear-map tables: per screen row, the value of an edge (an x in whole pixels, or a
// 16.16 source coordinate), clipped to the current clip rectangle's rows.
#include <cstdint>

// Rows the tables hold; a builder refuses rows at or beyond this (with a report).
constexpr int32_t LINMAP_ROWS = 1200;

// Set by a builder that refused; cleared by its caller before building.
extern int32_t LINMAP_refused;

// Left and right ends of whole-pixel edges from x0 to x1 over rows starting at row y;
// each answers its step (16.16), 0 when the edge lies wholly outside the clip rows.
int32_t buildtablemin(int32_t* table, int32_t y, int32_t rows, int32_t x0, int32_t x1);
int32_t buildtablemax(int32_t* table, int32_t y, int32_t rows, int32_t x0, int32_t x1);
// 16.16 values from start to end; sign is the x step of the same edge.
int32_t buildfixedtablemin(int32_t* table, int32_t y, int32_t rows, int32_t start, int32_t end, int32_t sign);
int32_t buildfixedtablemax(int32_t* table, int32_t y, int32_t rows, int32_t start, int32_t end, int32_t sign);
