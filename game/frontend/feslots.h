#pragma once
// The front end's archives held whole in memory (layouts in "zlayout.big", common pictures
// in "zcommon.big", the screen's own archive between them) and the per-screen tables of
// shape files and fonts that the layout's LS and LF lines load.
#include <cstddef>
#include <cstdint>

#include "tolm/cmn/loadshp.h"

struct FeElement;

constexpr int32_t FE_SHAPESLOTS = 38;
constexpr int32_t FE_FONTSLOTS = 16;
constexpr int16_t FE_SLOTMARK = 0x4000;  // a shape number already turned into a slot
constexpr int8_t FE_FONTMARK = 64;       // a font number already turned into a slot

struct FeShapeSlot {
    const char* fileName;  // the LS element's file name
    const void* file;      // null when no archive held it
    size_t bytes;
};
struct FeFontSlot {
    const char* fileName;
    const void* font;
};

void FE_LoadFrontEndData();
void FE_FreeFrontEndData();
void* FE_OpenLayoutArchive(const char* path);
void FE_CloseLayoutArchive();
void* FE_LayoutArchive();
void* FE_CommonArchive();
// A packed layout of the layout archive by entry name, with its size; null when absent
// (reported through the archive lookup's failure reporting).
const void* FE_FindLayoutEntry(const char* entry, uint32_t* bytes);

// The entry name + extension from the common archive, else the screen's archive, else
// (for "placeholder.fsh") the placeholder file. Null, logged, when none holds it; the
// runtime's failure reporting is as it was before the call either way.
const void* FE_FindShapeFile(const char* name, const char* extension);
const void* FE_FindShapeFileSized(const char* name, const char* extension, size_t* bytes);
void FE_ForgetPlaceholder();
void FE_FreePlaceholder();

void FE_LoadLayoutShapes(FeElement* root);
void FE_LoadLayoutFonts(FeElement* root);
void FE_BindLayoutShapes(FeElement* chain);
void FE_BindLayoutFonts(FeElement* chain);
// A shape element shows the picture of another tag of its file (4 characters, no terminator).
void FEELEM_SetShapeTag(FeElement* element, const char* tag);
// Sets both slot counts to 0, as each screen start does before binding.
void FE_ResetSlots();

int32_t FE_ShapeSlotCount();
int32_t FE_FontSlotCount();
const FeShapeSlot* FE_GetShapeSlot(int32_t slot);
const FeFontSlot* FE_GetFontSlot(int32_t slot);
// Picture n of a shape slot's file by its directory; null when out of range.
SHAPE* FE_ShapeSlotPicture(int32_t slot, int32_t n);
