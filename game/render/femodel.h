#pragma once
// The front end's 3D player model: its own model and animation file, one animation at a
// time at half the match speed, a camera and a heading that move smoothly between presets,
// the part sets of the display modes and the poses of the create-a-player fields; the
// textures, appearance choices and the drawing into the screen element.
//
// "yfemot.mot" is used in place: its parts lie at fixed places and are reached through
// side tables resolved at load, every offset and count checked against the file.
#include <cstdint>

#include "game/render/anim.h"

constexpr int FEMODEL_SEQUENCES = 14;
constexpr int FEMODEL_MODELS = 18;
constexpr int FEMODEL_SLOTS = 30;
constexpr int FEMODEL_MAXPARTS = 11;
constexpr int FEMODEL_PARTTEXTURES = 74;
constexpr int FEMODEL_CHOICES = 73;
constexpr int FEMODEL_BATTINGSTANCES = 24;
constexpr int FEMODEL_PITCHINGSTANCES = 10;
constexpr int FEMODEL_NONE = -1;
constexpr int32_t FEMODEL_ONE = 65536;
constexpr int FEMODEL_ELEMENT = 111;

// Places inside "yfemot.mot".
constexpr uint32_t FEMODEL_SKELETONS = 20;
constexpr uint32_t FEMODEL_PARENTBASE = 56;
constexpr uint32_t FEMODEL_BONEBASE = 136;
constexpr uint32_t FEMODEL_SEQTABLE = 456;
constexpr uint32_t FEMODEL_KEYTABLES = 848;
constexpr uint32_t FEMODEL_KEYDATA = 3116;
constexpr uint32_t FEMODEL_RECORDS = 48296;
extern const int32_t FEMODEL_Relocation[12];

// Eye x, y, z; three angles (65536 a turn); two fields of view.
struct FeCamera {
    int32_t v[8];
};

struct FeModel {
    // Part slots: the part choice shown for faces of each slot.
    int32_t slots[FEMODEL_SLOTS];
    int32_t mirrored;

    // Playback.
    int32_t sequence;
    int32_t previousSequence;
    int32_t frame;
    int32_t previousFrame;
    int32_t position;  // 16.16 frames
    int32_t loop;
    int32_t interp;  // 0 idle, 2 stepping
    int32_t frameCount;
    int32_t keyIndex;
    int32_t stepIndex;
    int32_t lastStep;
    int16_t jointSteps[ANIM_MAXJOINTS][3];
    int16_t rootStep[3];
    int16_t keyPose[ANIM_MAXJOINTS][3];
    int16_t keyRoot[3];
    int32_t keyFrame;  // frames covered by the keys decoded so far, -1 before any

    // Appearance and mode (FEMODEL_NONE before the first mode and pose).
    int32_t displayMode;
    int32_t bat;
    int32_t glove;
    int32_t skin;
    int32_t facialHair;
    int32_t hairColour;
    int32_t hairStyle;
    int32_t throwingHand;
    int32_t battingSide;
    int32_t uniformNumber;
    char jerseyName[32];
    int32_t pose;

    FeCamera camera, cameraStart, cameraTarget;
    int32_t cameraProgress;  // 16.16, 0..1
    int32_t heading, headingStart, headingEnd;
    int32_t headingProgress;

    int32_t partCount;
    int32_t parts[FEMODEL_MAXPARTS];

    // Pose output.
    int32_t poseMirrored;
    int16_t root[3];
    float batJoint[3];
    int32_t heightScale, widthScale;
    int16_t angles[ANIM_MAXJOINTS][4];
};
static_assert(sizeof(FeModel) <= 24800);

// The model state; null while the model is not loaded.
FeModel* FEMODEL_State();
// The loaded file's side tables; null outside.
const AnimSequence* FEMODEL_Sequence(int index);
const ModelRecord* FEMODEL_Model(int index);
const AnimSkeleton* FEMODEL_Skeleton(int index);
const AnimSequence* FEMODEL_StanceSequence();
int FEMODEL_SequenceTotal(int index);

// 1 when loaded; 0 with ANIM_LastError() set, nothing kept.
int FEMODEL_Init();
// 1 when the stance loaded; a number outside the kind's range, or a file that does not
// load, keeps the current stance and answers 0.
int FEMODEL_LoadStance(int number, int kind);
// The stance file's name; null outside the range.
const char* FEMODEL_StanceName(int number, int kind);
void FEMODEL_FreeStance();
void FEMODEL_Free();
int FEMODEL_Animate(int32_t ticks);
void FEMODEL_Pose(int sequence, int frame, int previousSequence, int previousFrame, int16_t* root,
                  int16_t* angles, int32_t speed, int32_t heightScale, int32_t heading, int mirrored);
int32_t FEMODEL_Ease(int32_t t);

void FEMODEL_SetDisplayMode(int mode);
int FEMODEL_GetDisplayMode();
void FEMODEL_SetPose(int pose);
void FEMODEL_ShowForField(int field, int force);
void FEMODEL_ResetToFirstFrame();
void FEMODEL_SetCameraPosition(int32_t x, int32_t y, int32_t z);
void FEMODEL_SetCameraAngles(int32_t a, int32_t b, int32_t c);
void FEMODEL_SetHeading(int32_t heading);
void FEMODEL_SetBodySize(int32_t weight, int32_t height);
void FEMODEL_CameraToDefault();
void FEMODEL_CameraToCloseUp();
void FEMODEL_TurnToFront();
void FEMODEL_TurnSlightly();
void FEMODEL_TurnAround();

// ---- Appearance and part choices -----------------------------------------------------------

void FEMODEL_SetSkinTone(int skin);
int FEMODEL_GetSkinTone();
void FEMODEL_SetHeadPart(int kind);
void FEMODEL_SetPartColour(int colour);
void FEMODEL_SetHairStyle(int style);
void FEMODEL_SetGlove(int glove);
void FEMODEL_SetUniformNumber(int number);
void FEMODEL_SetJerseyName(const char* text);
void FEMODEL_SetThrowingHand(int hand);
void FEMODEL_SetBattingSide(int side);

int FEMODEL_CapChoice();
int FEMODEL_JerseyChoice();
int FEMODEL_BatChoice();
int FEMODEL_GloveChoice();
void FEMODEL_SetJerseyText();
// Shortens name into out (at least max + 1 bytes).
void FEMODEL_ShortenName(char* out, const char* name, int max, int surnameOnly);

// Slot tables.
extern const int8_t FEMODEL_SlotExtent[FEMODEL_SLOTS];
extern const uint8_t FEMODEL_SlotMirrored[FEMODEL_SLOTS];
extern const int8_t FEMODEL_SlotBias[FEMODEL_SLOTS];

// Repaints the head (set by the drawing module; the model keeps no textures without it).
void FEMODEL_BuildTextures();
