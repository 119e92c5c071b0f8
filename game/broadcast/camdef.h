#pragma once
// Camera definitions: the records of "zgamecam.def", the per-mode parameter table, the
// evaluation of a definition into a camera view, blends between two definitions and
// timed camera paths.
#include <cstdint>

constexpr int CAMDEF_WORDS = 73;  // words of a record, the name included
constexpr int CAMDEF_RECORDSIZE = 292;
constexpr int CAMDEF_MAX = 201;
constexpr int CAMDEF_NAMESIZE = 32;
constexpr int CAMDEF_PARAMROWS = 7;
constexpr int CAMDEF_PARAMCOLUMNS = 12;
constexpr int CAMDEF_PATHMAX = 9;
constexpr int CAMDEF_OBJECTS = 37;  // tracked objects 0..36

// Words of a definition (see the record layout in camdef.cpp for the rest).
enum : int {
    CD_OFFSET = 0,    // 0..2
    CD_FRACTION = 3,  // 3..5, 16.16
    CD_FIXED = 6,     // 6..8
    CD_SUBJECT = 9,
    CD_PLACEMODE = 10,  // 10..12
    CD_LOOKA = 13,
    CD_LOOKB = 14,
    CD_LOOKPOINT = 15,  // 15..17
    CD_YAWBASE = 18,
    CD_PITCHBASE = 19,
    CD_YAWMODE = 20,
    CD_PITCHMODE = 21,
    CD_BLENDPOS = 22,
    CD_BLENDANGLES = 23,
    CD_BLENDSPEED = 24,
    CD_POSMINACCEL = 25,  // 25..27
    CD_POSMAXACCEL = 28,  // 28..30
    CD_POSMINSPEED = 31,  // 31..33
    CD_POSMAXSPEED = 34,  // 34..36
    CD_BOUNDMINX = 37,
    CD_BOUNDMINY = 38,
    CD_BOUNDCORNERZ = 39,
    CD_BOUNDCORNERX = 40,
    CD_BOUNDMAXY = 41,
    CD_BOUNDMAXZ = 42,
    CD_ANGMINACCEL = 43,  // 43, 44
    CD_ANGMAXACCEL = 45,
    CD_ANGMINSPEED = 47,
    CD_ANGMAXSPEED = 49,
    CD_ANGLOWER = 51,  // 51, 52
    CD_ANGUPPER = 53,  // 53, 54
    CD_BOUNDRADIUS = 55,
    CD_BOUNDDEPTH = 56,
    CD_POSSMOOTH = 57,  // 57..59
    CD_ANGSMOOTH = 60,  // 60, 61
    CD_FOVSCALE = 63,
    CD_SUBJECT2 = 72,
};

// One record as stored: 64 words, the zero-terminated name, the second subject.
struct CameraDef {
    int32_t w[64];
    char name[CAMDEF_NAMESIZE];
    int32_t subject2;
    int32_t word(int n) const { return n < 64 ? w[n] : subject2; }
};
static_assert(sizeof(CameraDef) == CAMDEF_RECORDSIZE);

// One view record: angles are 16-bit turns, scales and velocities 16.16 (velocities per
// tick). Positions come in two units: the camera's own records (every view the evaluation
// works on, the base, path, free-camera and saved views) keep 16.16 field units so that a
// slow move keeps its fraction from frame to frame; the live view that the renderers, the
// HUD and the match sound read holds whole field units. CAMERA_SetLiveView turns the one
// into the other.
struct CameraView {
    int32_t yaw, pitch;
    int32_t pos[3];
    int32_t scale[2];
    int32_t yawVel, pitchVel;
    int32_t vel[3];
};
static_assert(sizeof(CameraView) == 48);

// Where the files come from; null restores the runtime's whole-file loads.
struct CAMERA_FileSource {
    int32_t (*size)(const char* name);                        // < 0 missing
    int (*read)(const char* name, void* dest, int32_t size);  // 1 when read whole
};
void CAMERA_SetFileSource(const CAMERA_FileSource* source);

// Figures seen by the camera; the default reads the figure's joint 4 and its angles.
struct FigureAnim;
struct CAMERA_FigureSource {
    void (*joint)(FigureAnim* fig, int32_t* position, int16_t* angles);
};
void CAMERA_SetFigureSource(const CAMERA_FigureSource* source);

// Loading. The parameter table and definition file names are the caller's.
int CAMERA_LoadDefsFrom(const char* name);
int CAMERA_LoadParamsFrom(const char* paramName, const char* defName);
int CAMERA_LoadDefs();
int CAMERA_LoadParams();
void CAMERA_FreeDefs();
int CAMERA_CountDefs();
int CAMERA_FindDef(const char* name);
const CameraDef* CAMERA_GetDef(int n);
int32_t CAMERA_Param(int row, int column);  // -1 outside the table
// Parses one file image (bounded); the number of records taken.
int CAMERA_ParseDefs(const uint8_t* data, int32_t size);
int CAMERA_ParseParams(const uint8_t* data, int32_t size);

// The working definition.
CameraDef* CAMERA_CopyDef(int n);
CameraDef* CAMERA_SelectDef(int n);
CameraDef* CAMERA_WorkingDef();
void CAMERA_SetDefRates(int32_t positionRate, int32_t angleRate);

// Tracked objects: 1 and the position when the object exists.
int CAMERA_TrackedPosition(int id, int32_t* position);

void CAMERA_EvalDef(CameraDef* def, CameraView* view, int32_t t);
void CAMERA_ApplyDef(int n, int32_t t);
int32_t CAMERA_LerpAngle(int32_t a, int32_t b, int32_t w);
// Smoothing of one coordinate (16.16 position, velocity and target), exposed for tests
// and benchmarks: limits are {lowest accel, highest accel, lowest speed, highest speed}.
void CAMERA_Smooth(int mode, int32_t* p, int32_t* v, int32_t g, int32_t t, const int32_t limits[4]);
// The bounds of a definition applied to a 16.16 position.
void CAMERA_ApplyBounds(const CameraDef* def, int32_t* pos);

enum : int { CAMPATH_CLEAR = 0, CAMPATH_ADD = 1, CAMPATH_STEP = 2, CAMPATH_ANGLES = 3, CAMPATH_POSITION = 4 };
// op 1 (camera id, duration); op 2 (t); op 3 writes yaw and pitch, op 4 the position in
// whole field units.
int CAMERA_Path(int op, int id, int32_t duration, int32_t* angles, int32_t* position);
int CAMERA_PathLength();
