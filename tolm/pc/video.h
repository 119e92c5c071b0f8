#pragma once
// Video frames: the RUV frame decoder and the output of decoded frames to the screen.
//
// A VIDEO_FRAME is width x height pixels (multiples of 16), one 32-bit word per
// horizontal pixel pair, rows width / 2 words apart: bits 24..31 the left Y, 16..23 the
// right Y, 8..15 U, 0..7 V. Every sample is 7-bit (0..127); chroma 64 is neutral.
#include <cstddef>
#include <cstdint>

using VIDEO_FRAME = uint32_t;

// ---- Decoder --------------------------------------------------------------------------

// Coefficient position p = 8h + v (h horizontal, v vertical frequency).
extern const uint8_t VIDEO_scanorder[64];  // position of the n-th coefficient in stream order
extern const uint8_t VIDEO_weights[64];    // intra weights, by position
extern int32_t VIDEO_prescale[64];         // 8192 / (s(h) s(v)), by position; built on first use

// Coefficient codes (table zero of the MPEG DCT coefficients, in the form for the
// coefficients after the first): the bits without the sign bit that follows them, their
// count, run and level. Then the end of block and the escape (10-bit level, 6-bit run).
struct VIDEO_CODE {
    uint16_t bits;
    uint8_t length;
    uint8_t run;
    uint8_t level;
};
constexpr int32_t VIDEO_CODECOUNT = 111;
extern const VIDEO_CODE VIDEO_codes[VIDEO_CODECOUNT];
constexpr uint16_t VIDEO_ENDBITS = 0b10, VIDEO_ESCAPEBITS = 0b000001;
constexpr uint8_t VIDEO_ENDLENGTH = 2, VIDEO_ESCAPELENGTH = 6;

// Starts a frame: the frame's bytes (16-bit little-endian words, read most significant
// bit first), their length, 0 for a key frame or 1 for a predicted one, the quantiser
// scale and the frame's size. Bits past the data read as 0.
void VIDEO_beginframe(const void* data, size_t length, int32_t predicted, int32_t quality, int32_t width,
                      int32_t height);
// Decodes the next macroblock (raster order) into output, predicting from reference; both
// point to the macroblock's top-left pair in their frames. Macroblocks beyond the frame
// given to VIDEO_beginframe, or a width other than its own, decode nothing.
void VIDEO_decodeframe(const VIDEO_FRAME* reference, VIDEO_FRAME* output, int32_t width);
// The dequantiser of the current frame, by position (for inspection).
const int32_t* VIDEO_dequantiser();

// ---- Output ---------------------------------------------------------------------------

constexpr int32_t VIDEO_STATE_NONE = 0;
constexpr int32_t VIDEO_STATE_OVERLAY = 1;
constexpr int32_t VIDEO_STATE_SOFTWARE = 2;

void VIDEO_openoverlay(int32_t x, int32_t y, int32_t width, int32_t height, int32_t scalemode,
                       int32_t softwareonly);
void VIDEO_showframe(const VIDEO_FRAME* frame);
void VIDEO_closeoverlay();
int32_t VIDEO_overlaystate();
// Converts a frame into the current window at (x, y): 0, -1 for a mode outside 0..3,
// -2 for a depth the mode cannot draw.
int32_t VIDEO_blitframe(int32_t x, int32_t y, const VIDEO_FRAME* frame, int32_t width, int32_t height,
                        int32_t mode);
// One 7-bit sample as an overlay (YUY2) byte: 16..239.
inline uint8_t VIDEO_overlaybyte(uint32_t s) { return static_cast<uint8_t>(2 * s - (s >> 2) + 16); }

// The 256-byte index translation table and its setter.
extern uint8_t VIDEO_indextable[256];
void VIDEO_setindextable(const uint8_t* table);
// Both make the render module's back page current and answer the module's result.
int32_t VIDEO_selectbackpage();
int32_t VIDEO_selecthiddenpage();

// Moving the video window is not available; the call only reports so.
void movevideowindow();
