#pragma once
#include <cstdint>

// The bat's orientation from three angles, as the loose bat and the front end's model take it.

// m: nine floats, row by row. Angles of 8192 units a turn; keep 0 negates the first row.
void BAT_AnglesToMatrix(float* m, int32_t a, int32_t b, int32_t c, int keep);
// The same from angles in radians.
void BAT_RadiansToMatrix(float* m, float a, float b, float c, int keep);
