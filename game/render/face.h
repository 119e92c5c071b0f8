#pragma once
// Faces painted into the head pages and the part choices that dress a figure: jersey,
// sleeves, cap or helmet, gloves, arms, legs, the letters of the name and the digits of
// the number.
#include <cstddef>
#include <cstdint>

#include "tolm/cmn/loadshp.h"
#include "tolm/patch2/pc/dyntexture.h"

struct PlayerActor;
struct PlayerRecord;

// ---- Part choices -------------------------------------------------------------

constexpr int FACE_CHOICES = 238;
constexpr int32_t FACE_SECONDSET = 103;  // the second uniform set's records lie this far on

// Records of the first set (and of the shared parts) that the choices name.
enum : int32_t {
    FACE_CH_HAT = 0,
    FACE_CH_HELMET = 2,
    FACE_CH_LOGO = 4,
    FACE_CH_GLOVEBACK = 6,
    FACE_CH_JERSEY = 7,
    FACE_CH_JERSEYMIRRORED = 8,
    FACE_CH_SLEEVELEFT = 9,
    FACE_CH_SLEEVERIGHT2 = 12,
    FACE_CH_LEG = 13,
    FACE_CH_LEGA = 14,
    FACE_CH_LEGB = 15,
    FACE_CH_SHOE = 16,
    FACE_CH_HELM = 17,
    FACE_CH_JERSEYGEAR = 18,
    FACE_CH_LEGGEAR = 19,
    FACE_CH_JERSEYBACK = 20,
    FACE_CH_LETTERS = 21,
    FACE_CH_DIGITS = 47,
    FACE_CH_MIRROREDLETTERS = 57,
    FACE_CH_MIRROREDDIGITS = 83,
    FACE_CH_HEADS = 93,
    FACE_CH_SOLE = 208,
    FACE_CH_HANDS = 209,
    FACE_CH_ARMS = 215,
    FACE_CH_CATCHERGLOVE = 221,
    FACE_CH_HMS2 = 224,
    FACE_CH_BATTINGGLOVE = 225,
    FACE_CH_USHOE = 227,
    FACE_CH_UJERSEY = 228,
    FACE_CH_UJERSEYBACK = 229,
    FACE_CH_USLEEVELEFT = 230,
    FACE_CH_USLEEVERIGHT = 231,
    FACE_CH_ULEG = 232,
    FACE_CH_UHAT = 233,
    FACE_CH_USHORTLEG = 236,
    FACE_CH_UHEAD = 237,
};

struct PartChoice {
    int32_t partTexture;
    int32_t mirrored;
    int32_t spare[2];
    uint8_t width;  // pixels of the entry on its tile
    uint8_t height;
    SHAPE* shape;
    DTEX* texture;
    int32_t chosen;  // -1 once chosen
};
extern PartChoice FACE_Choices[FACE_CHOICES];
// The part name of each record, in record order.
const char* FACE_ChoicePart(int32_t record);

// What dresses a figure: read from the player's record and actor, or given by tests.
struct PlayerAppearance {
    int32_t skinTone;    // 0..7
    int32_t hairColour;  // 0..7
    int32_t facialHair;  // 0..31
    int32_t hairStyle;   // 0..3
    int32_t number;      // 0..127
    int32_t createdFace;
    int32_t battingGloveVariant;
    int32_t catcherGloveVariant;
    int32_t legVariant;
};
struct FaceSubject {
    PlayerAppearance look;
    int32_t playerId;
    int32_t team;       // team bit
    int32_t orderSlot;  // batting-order slot 0..9
    int32_t uniformSide;
    int32_t helmet, mirrored, gear, glove;
    const char* name;  // the player's name
};

// Fills a subject from a player actor of the match (its record, name and figure flags).
int FACE_SubjectOf(const PlayerActor* actor, FaceSubject* out);
int FACE_ReadAppearance(const PlayerRecord* record, PlayerAppearance* out);

// The choices of the 39 figure slots; subject null for an umpire.
void FACE_ChooseSubjectParts(int32_t out[39], const FaceSubject* subject, int32_t figureMode);
void FACE_ChooseParts(int32_t out[39], const PlayerActor* actor, int32_t figureMode);

// ---- Jersey text ----------------------------------------------------------------

constexpr size_t FACE_NAMESIZE = 32;
void FACE_UpperCase(char* text);
void FACE_JerseyName(char out[FACE_NAMESIZE], const char* name);
int32_t FACE_JerseyNameLength(const FaceSubject* subject);
int32_t FACE_JerseyNameIsOdd(const FaceSubject* subject);
// The choice of letter slot 0..7; -1 for the slot past a seven-letter text.
int32_t FACE_JerseyLetter(const FaceSubject* subject, int32_t slot);
int32_t FACE_NumberDigits(const FaceSubject* subject);
int32_t FACE_JerseyDigit(const FaceSubject* subject, int32_t slot);

// ---- Faces ------------------------------------------------------------------------

constexpr int FACE_KINDS = 10;
constexpr int FACE_COLOURS = 5;
constexpr int FACE_SPECIALS = 183;
constexpr int FACE_GENERICS = 6;
constexpr int32_t FACE_CREATEDBYTES = 10680;
constexpr int32_t FACE_SIZE = 128;

struct SpecialFace {
    int32_t record;  // 1-based; 0 ends the table
    int32_t skinTone;
    int32_t playerId;
    char tag[4];
    int32_t spare;
    SHAPE* shape;
};
extern SpecialFace FACE_Specials[FACE_SPECIALS + 1];
// The special face's tag: skin letter and player id, blank-padded to four characters.
void FACE_SpecialTag(char tag[4], int32_t skinTone, int32_t playerId);

struct FaceCache {
    int32_t notBatting, skinTone, facialHair, hairColour, number, mirrored, helmet;
};
extern FaceCache FACE_Cache[20];

void FACE_LoadParts();
void FACE_InitMatch();
void FACE_Free();
// Per frame: repaints the faces of the players whose appearance changed.
void FACE_UpdateTextures();
// Compares with the cache; 1 when anything differs (the cache takes the new values).
int FACE_CheckChanged(const FaceSubject* subject, int32_t notBatting);
// The 1-based record of a named player's special face, 0 when he has none.
int32_t FACE_FindSpecial(int32_t playerId);
void FACE_DrawPart(int32_t kind, int32_t column, int32_t x, int32_t y);
void FACE_DrawFacialHair(int32_t kind, int32_t column, int32_t x, int32_t y);
// The head-part kinds a facial-hair kind 0..16 draws (three, -1 for none) and a kind's
// three-letter name.
const int8_t* FACE_FacialHairKinds(int32_t kind);
const char* FACE_HeadPartName(int32_t kind);
// Paints one 128 x 128 face at (x, y) of the current window; the skin tone of a special
// face is written back into the look.
void FACE_ComposeLook(PlayerAppearance* look, int32_t playerId, int32_t x, int32_t y, int32_t team);
void FACE_Compose(PlayerActor* actor, int32_t x, int32_t y, int32_t team);

// A created player's face as read: a shape when its type is a direct-colour one and
// header and pixels lie within the bytes read, else null.
const SHAPE* FACE_CheckCreated(uint8_t* block, size_t bytesRead);

// Whether a player actor's face needs painting and the uniform side it wears.
extern int32_t FACE_Rebuild[20];
extern int32_t FACE_UniformSide[20];
