
/*
 * Builds the table by which a loader finds the Glide functions by name. A typed struct of function
 * pointers is filled first; a static constructor then reads it as a flat array and pairs each
 * pointer with its name. The one function exported here returns the finished rows.
 */
#include "platform/glide3/standin/standin.h"

namespace {

// Initialised in the order of GLIDE3_Entries, so the compiler checks every entry's type.
const GLIDE3_Entries entries = {grGlideInit,
                                grGlideShutdown,
                                grSstSelect,
                                grSstWinOpen,
                                grSstWinClose,
                                grAlphaTestReferenceValue,
                                grTexDownloadTable,
                                grRenderBuffer,
                                grBufferClear,
                                grBufferSwap,
                                grFinish,
                                grClipWindow,
                                grColorCombine,
                                grAlphaCombine,
                                grAlphaBlendFunction,
                                grCullMode,
                                grTexFilterMode,
                                grDitherMode,
                                grChromakeyMode,
                                grAlphaTestFunction,
                                grDepthBufferMode,
                                grDepthBufferFunction,
                                grDepthMask,
                                grFogColorValue,
                                grFogMode,
                                grFogTable,
                                grLfbLock,
                                grLfbUnlock,
                                grLfbWriteRegion,
                                grLfbReadRegion,
                                grDrawTriangle,
                                grDrawLine,
                                grDrawPoint,
                                guGammaCorrectionRGB,
                                grDepthBiasLevel,
                                grTexMipMapMode,
                                grTexCombine,
                                grTexCalcMemRequired,
                                grTexDownloadMipMap,
                                grTexMinAddress,
                                grTexMaxAddress,
                                grTexSource,
                                grTexClampMode,
                                grTexLodBiasValue,
                                grGet,
                                grGetString,
                                grAADrawTriangle,
                                grChromakeyValue,
                                grEnable,
                                grDisable,
                                grErrorSetCallback,
                                grTexDownloadMipMapLevelPartial,
                                grQueryResolutions,
                                grCoordinateSpace,
                                grVertexLayout};

// Holds two rows more than there are entries: one for the call log and a null row that ends the
// table. It is filled during static initialisation, so static initialisers elsewhere must not rely
// on it yet.
struct Table {
    GLIDE3_EXPORT rows[GLIDE3_ENTRYCOUNT + 2];
    Table() {
        // Reading the struct as an array needs it to hold nothing but function pointers, in the
        // order of GLIDE3_NAMES. A new entry has to take the same place in the struct, the list
        // above and the names, or a name would lead to the wrong function.
        void* const* entry = reinterpret_cast<void* const*>(&entries);
        for (int i = 0; i < GLIDE3_ENTRYCOUNT; ++i) rows[i] = {GLIDE3_NAMES[i], entry[i]};
        // The call log is no Glide call and has no member in the struct, so its row is added by
        // hand.
        rows[GLIDE3_ENTRYCOUNT] = {GLIDE3_CALLLOGNAME, reinterpret_cast<void*>(&glide3x::calllog)};
        rows[GLIDE3_ENTRYCOUNT + 1] = {nullptr, nullptr};
    }
} table;

}  // namespace

// C linkage keeps the name unmangled, so it can be looked up as written. The rows are static: the
// caller must not free them, and they last as long as the library stays loaded.
extern "C" __attribute__((visibility("default"))) const GLIDE3_EXPORT* GLIDE3_exports() { return table.rows; }
