#pragma once
// The face editor (screen 47): a picture chosen from the data folder is shown in a zoomable
// view with 34 draggable hotspots; each release fits the picture into the player's face,
// shown on the model; the skin tone can be stepped by hand. Leaving returns to the
// create-a-player screen, which keeps the face.
#include <cstdint>

#include "game/screens/facefit.h"

struct FeElement;
struct SHAPE;

// Pictures larger than this on either side are refused.
constexpr int32_t FACEEDIT_MAXSIDE = 4096;

// What the editor shares with the fitting and the create screen.
struct FaceEditState {
    SHAPE* picture;  // 16-bit, bit 15 opaque; null without a picture
    FaceView view;
    FacePoint points[FACE_VERTICES];  // hotspots 0..33, derived 34..48
    uint16_t warped[FACE_PIXELS];
    bool warpedExists;
    uint8_t mask[FACE_MASKBYTES];
    int32_t faceChanged;     // a hotspot was hit during this visit
    int32_t textureRebuild;  // the model's head must be painted again
    int32_t tone;            // the skin tone shown (the model's)
};
FaceEditState* FACEEDIT_State();

int32_t FACEEDIT_Screen();
// The element bound to the face editor's slot 5 ("TEXRECT") of the current screen.
FeElement* FACEEDIT_FaceElement();
// Draws the hotspots over the face element's picture.
void FACEEDIT_DrawFaceElement();
// The slot of "SKINTEXT".
constexpr int32_t FACEEDIT_SkinTextSlot = 25;
// The slot where the model is shown while the editor runs.
int32_t FACEEDIT_ModelElementIndex();

// Fits the view of a width x height picture to the face element and places the hotspots.
void FACEEDIT_FitPicture(int32_t width, int32_t height, int32_t* hcount, int32_t* vcount, float* scale);
// Derived points, warp, skin tone choice and blend.
void FACEEDIT_UpdateFace();
// The blend alone (after the skin tone changed); nothing before a hotspot was hit.
void FACEEDIT_BlendSkin();
// Each tone's skin under the face, from the model's heads and palettes.
void FACEEDIT_SkinFromModel(FaceSkin* skin);

// A picture file read through the image library into a new 16-bit shape: 8-bit pictures
// through their palette, others as 32-bit ARGB, bit 15 from alpha. Null when the file is
// not a picture the library reads or is larger than FACEEDIT_MAXSIDE on a side.
SHAPE* FACEEDIT_LoadPicture(const char* path);
// One ARGB colour (8 bits a channel) as a 16-bit colour.
uint16_t FACEEDIT_Convert(uint8_t a, uint8_t r, uint8_t g, uint8_t b);
