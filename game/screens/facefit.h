#pragma once
// Face fitting: 34 hotspots placed on a picture and 15 points derived from them map the
// picture, through a fixed mesh of 49 vertices, onto the 65 x 82 face image (2 x 2 box
// filter); the skin tone nearest to the result is chosen and the face is blended into it
// through the blend mask. Colours are 16-bit: 5 bits a channel (red 10..14, green 5..9,
// blue 0..4), bit 15 marks a set pixel.
#include <cstddef>
#include <cstdint>

constexpr int32_t FACE_WIDTH = 65, FACE_HEIGHT = 82, FACE_PIXELS = FACE_WIDTH * FACE_HEIGHT;
constexpr int32_t FACE_HOTSPOTS = 34, FACE_DERIVED = 15, FACE_VERTICES = 49, FACE_SPANS = 117;
constexpr int32_t FACE_TONES = 6;
constexpr int32_t FACE_MASKBYTES = FACE_PIXELS;  // one weight 0..16 a pixel
constexpr int32_t FACE_FULLWEIGHT = 16;
constexpr uint16_t FACE_SET = 0x8000;
// The skin texture's column of the face image's left edge.
constexpr int32_t FACE_SKINCOLUMN = 63;

struct FacePoint {
    float x, y;
};

// Hotspot groups and their first vertex: face outline, the picture's left eye, its right
// eye, nose, mouth. A hotspot is named group * 256 + index within the group (groups 1..5).
constexpr int32_t FACE_GROUPS = 5;
extern const int32_t FACE_GroupFirst[FACE_GROUPS + 1];  // first vertex of each, then 34
int32_t FACE_HotspotVertex(int32_t code);               // -1 for no hotspot

// A left edge a-b, a right edge c-d, rows from the y of vertex e through that of f.
struct FaceSpan {
    uint8_t a, b, c, d, e, f;
};
extern const int8_t FACE_Mesh[FACE_VERTICES][2];
extern const FaceSpan FACE_Spans[FACE_SPANS];

// A picture of 16-bit colours, row by row.
struct FacePicture {
    const uint16_t* pixels;
    int32_t width, height;
};

// The view of the picture: the region shown (16.16 picture pixels), the zoom level
// (magnification 2^zoom over the fitted view) and the fitted scale.
struct FaceView {
    int32_t x0, y0, x1, y1;
    int32_t zoom;
    float scale;
    int32_t width, height;   // the picture
    int32_t hcount, vcount;  // scroll counts
};

// Each tone's skin colour under every face pixel (16-bit, from the top 5 bits of each
// 8-bit channel).
struct FaceSkin {
    uint16_t tone[FACE_TONES][FACE_PIXELS];
};

// Fits a width x height picture into a viewWidth x viewHeight element (zoom 0).
void FACEFIT_FitView(FaceView* view, int32_t width, int32_t height, int32_t viewWidth, int32_t viewHeight);
// Scroll counts of the view's region on both axes.
void FACEFIT_Counts(const FaceView* view, int32_t* hcount, int32_t* vcount);
// Zoom one level in (+1) or out (-1); the region stays inside the picture. 0 at a limit.
int FACEFIT_Zoom(FaceView* view, int32_t step);
// A scroll bar value of count places the region's start on that axis (0 x, 1 y).
void FACEFIT_Scroll(FaceView* view, int32_t axis, int32_t value, int32_t count);
// The scroll bar position of the region's start (0 when the region covers the axis).
int32_t FACEFIT_ScrollPosition(const FaceView* view, int32_t axis, int32_t count);
// A picture coordinate shown in the view, relative to the element (axis 0 x, 1 y).
int32_t FACEFIT_ToView(const FaceView* view, int32_t axis, float p);

// The hotspots' start positions over a fitted region of whole-pixel w x h.
void FACEFIT_StartPositions(FacePoint* points, int32_t w, int32_t h);
// Points 34..48 from the hotspots 0..33.
void FACEFIT_Derive(FacePoint* points);
// Draws one span of the mesh from the picture into the face (65 x 82).
void FACEFIT_WarpSpan(const FacePicture& picture, const FacePoint* points, const FaceSpan& span,
                      uint16_t* face);
// Draws every span of the mesh in order.
void FACEFIT_Warp(const FacePicture& picture, const FacePoint* points, uint16_t* face);
// The tone nearest to the warped face's set pixels (lower tone on a tie).
int32_t FACEFIT_ChooseTone(const uint16_t* face, const FaceSkin& skin);
// Blends the warped face into the tone's skin through the mask; every pixel is set.
void FACEFIT_Blend(const uint16_t* face, const uint8_t* mask, const uint16_t* skin, uint16_t* out);
// The mask from a file's bytes: exactly FACE_MASKBYTES bytes, weights above 16 count as
// 16; anything else leaves every weight 16 and answers false.
bool FACEFIT_MaskFrom(uint8_t* mask, const uint8_t* data, size_t size);
// Reads "blend.shp" of the data folder (the full mask when it is missing or malformed).
bool FACEFIT_ReadMask(uint8_t* mask);
