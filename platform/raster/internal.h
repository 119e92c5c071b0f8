#pragma once
// What the rasterizer's files share: the texture record, the per-primitive setup and
// the span pipeline that colours runs of pixels a chunk at a time.
#include "platform/raster/raster.h"

#include <cstdint>

constexpr int RASTER_MAXLEVELS = 13;  // 4096 down to 1

struct RasterLevel {
    uint32_t* texels;  // decoded ARGB, rows of width texels
    int32_t width, height;
};

struct RasterTexture {
    int32_t width, height;
    RasterTexel format;
    RasterPalette palette_type;
    int32_t levels;   // below the full-size one
    uint8_t* source;  // the caller's texels, kept for palette changes
    size_t source_bytes;
    uint32_t* decoded;  // every level, full size first
    size_t decoded_count;
    uint32_t palette[256];  // as reduced by palette_type
    RasterLevel level[RASTER_MAXLEVELS];
};

// Bits per colour channel a format keeps, for matching the colour key at the
// texture's own precision.
void raster_texture_keybits(const RasterTexture* texture, int bits[3]);

// One attribute across a primitive: value at (ref_x, ref_y) and its steps per pixel.
struct RasterPlane {
    double at, ddx, ddy;
};

struct RasterSetup;

// A run of up to RASTER_CHUNK pixels of one row, and what the stages compute for them.
// The arrays have room for a group of four beyond the run, for the vector paths.
constexpr int RASTER_CHUNK = 64;
constexpr int RASTER_ROOM = RASTER_CHUNK + 4;
struct RasterFragments {
    int32_t x, y, n;
    int32_t alive;  // count of live pixels, kept by the tests
    uint8_t live[RASTER_ROOM];
    uint32_t colour[RASTER_ROOM];
    uint32_t key[RASTER_ROOM];               // depth keys
    float w[RASTER_ROOM];                    // 1/(1/w) for perspective and w depth
    int32_t s[RASTER_ROOM], t[RASTER_ROOM];  // texel coordinates, 16.16
};

using RasterStage = void (*)(const RasterSetup& setup, RasterFragments& f);

struct RasterSetup {
    const RasterTarget* target;
    const RasterState* state;
    double ref_x, ref_y;  // pixel position the planes are taken at

    RasterPlane z, oow, s, t;  // s, t: texels (times 1/w when perspective)
    RasterPlane r, g, b, a;    // 0..255
    RasterPlane sr, sg, sb;    // specular
    RasterPlane fog;           // clear fraction, 0..255
    RasterPlane s2, t2;        // the second texture's texels (times 1/w when perspective)

    bool perspective;
    bool flat;  // one colour (and specular) for the whole primitive
    uint32_t flat_argb;
    uint32_t flat_specular;
    float st_offset;  // added to s and t after the divide (−0.5 for bilinear)
    RasterLevel level;
    int32_t wrap_mask_s, wrap_mask_t;  // size − 1 (2·size − 1 mirrored) for powers of two, else −1
    uint32_t key_colour;               // the key at the texture's precision, alpha cleared
    bool dual;                         // a second texture meets the first
    RasterLevel level2;
    int32_t wrap2_s, wrap2_t;
    uint32_t fog_colour;

    // Stages in order; null ones are skipped.
    RasterStage reciprocal;
    RasterStage depth_test;
    RasterStage colour;
    RasterStage sample;  // texel coordinates, fetch, key and combine
    RasterStage specular;
    RasterStage alpha_test;
    RasterStage fog_stage;
    RasterStage write;
    RasterStage depth_write;
};

// The value of a plane at the centre of pixel (x, y).
inline double raster_plane_at(const RasterSetup& setup, const RasterPlane& p, int32_t x, int32_t y) {
    return p.at + p.ddx * (x + 0.5 - setup.ref_x) + p.ddy * (y + 0.5 - setup.ref_y);
}

// Chooses the stages for the state and target; planes must be set already for
// perspective to be known.
void raster_choose_stages(RasterSetup& setup);
// Colours and writes the pixels [x, x + n) of row y.
void raster_span(const RasterSetup& setup, int32_t x, int32_t y, int32_t n);
