#pragma once
// The front-end model's textures, part choices and drawing: tiles of "femdl.fsh" as drawing
// windows and render textures, the head painted from the appearance choices, host skinning,
// culling, a back-to-front sort, submission through the polygon clipper and the capture of
// the screen element.
#include <cstddef>
#include <cstdint>

#include "game/render/femodel.h"
#include "game/render/view.h"
#include "tolm/cmn/loadshp.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/pc/vexhal.h"

struct WINDOW;

// A part's place on its tile, in tile units: top-left, top-right, bottom-right, bottom-left.
struct FePartTexture {
    char tile[5];  // "TIL0".."TIL2", empty for none
    char part[5];
    float corners[8];
    WINDOW* window;
    DTEX* texture;
    SHAPE* shape;
};
extern FePartTexture FEMODEL_PartTextures[FEMODEL_PARTTEXTURES];

struct FePartChoice {
    int32_t partTexture;
    float u, v;             // top-left of the entry
    int32_t width, height;  // pixels
    SHAPE* shape;
    DTEX* texture;
    int32_t chosen;
};
extern FePartChoice FEMODEL_Choices[FEMODEL_CHOICES];

enum : int32_t {
    FECH_HEAD = 0,
    FECH_HAT = 1,
    FECH_HAT2 = 2,
    FECH_HELMET = 3,
    FECH_HELMET2 = 4,
    FECH_HELM = 5,
    FECH_MASK = 6,
    FECH_LEG = 7,
    FECH_LEGB = 9,
    FECH_LEGGUARD = 10,
    FECH_JERSEY = 11,
    FECH_JERSEYPLAIN = 12,
    FECH_JERK = 13,
    FECH_SLEEVELEFT = 14,
    FECH_SLEEVERIGHT = 15,
    FECH_SHOE = 16,
    FECH_SOLE = 17,
    FECH_ARMS = 18,
    FECH_HANDS = 24,
    FECH_BATS = 30,
    FECH_GLOVE = 33,
    FECH_GLOVE2 = 34,
    FECH_BATTINGGLOVE = 35,
    FECH_BLANK = 36,
    FECH_LETTERS = 37,
    FECH_DIGITS = 63,
};

// Where triangle and quad records keep their count and list words, their size, the slot
// and how many corners they have.
struct FeFaceForm {
    int32_t countWord, listWord;
    uint32_t size, slotAt;
    int corners;
};
extern const FeFaceForm FEMODEL_FaceForms[2];

// Converts the packed texture coordinates of every face once a load; 0 (with
// ANIM_LastError() set) for a face whose slot is outside the slot tables.
int FEMODEL_ResolveUVs();
// Builds the part list and the part slots of the current display mode.
void FEMODEL_BuildPartSet();
// Forgets the tiles and resets the render module's textures.
void FEMODEL_ReleaseTextures();

// ---- Opening and drawing ---------------------------------------------------------------------

int FEMODEL_Open();
int FEMODEL_IsOpen();
// The model opened on an archive already in memory (what FEMODEL_Open does after loading).
int FEMODEL_OpenArchive(const void* archive, size_t size);
int FEMODEL_LoadTextures(const void* shapeFile, size_t size);
void FEMODEL_LoadHeadShapes(SHAPEFILE* heads, size_t size);
// The built-in places of the part textures and choices, before any tile is loaded.
void FEMODEL_ResetPartTables();
void FEMODEL_Draw();
void FEMODEL_DrawInElement();
// The binding slot the model is drawn into (FEMODEL_ELEMENT until a screen names another).
void FEMODEL_SetElement(int slot);
// Renders the model over the backdrop into the screen rectangle and reads it back into the
// capture window.
void FEMODEL_CaptureRect(int32_t x, int32_t y, int32_t width, int32_t height);
void FEMODEL_BlitToElement();
void FEMODEL_DrawBackdrop(int element);
// The captured picture; null before the first capture.
WINDOW* FEMODEL_CaptureWindow();

// Skinning output: the posed vertices of listed part k (three floats each).
const float* FEMODEL_PartVertices(int k, int32_t* count);
void FEMODEL_SkinVertices();

// Faces of the frame (for the drawing's tests).
int32_t FEMODEL_FaceCount();
struct FeFace {
    VEXHAL_VERTEX v[4];
    int32_t corners;
    uint32_t codes;  // OR of the corners' clip codes
    DTEX* texture;
    int32_t key;
    int32_t slot;
};
const FeFace* FEMODEL_Face(int32_t index);
// Starts an empty face list; collects one listed part's faces from the work vertices.
void FEMODEL_ResetFaces();
void FEMODEL_CollectFaces(const ModelRecord* part, int32_t bias, int mirrored);
void FEMODEL_FlushFaces(const ViewRecord* view);
VEXHAL_VERTEX* FEMODEL_WorkVertices();
uint32_t* FEMODEL_WorkCodes();

// The base head of the current skin choice and the 128 colours it paints with.
void FEMODEL_GetSkinPalette(SHAPE** shape, const uint32_t** palette);
void FEMODEL_GetSkinPalettes(SHAPE** white, SHAPE** black, const uint32_t* palettes[6]);
// The colour (0xRRGGBB) skin tone 0..5 paints at pixel (x, y) of its base head, the nearest
// edge pixel standing for one outside it; 0 without a loaded 8-bit head.
uint32_t FEMODEL_SkinTexel(int tone, int32_t x, int32_t y);
