#include "platform/cif/standin/standin.h"

namespace {

// Initialised in the order of CIF_Entries, so the compiler checks every entry's type.
const CIF_Entries entries = {
    ATI3DCIF_Init_lib,
    ATI3DCIF_Term_lib,
    ATI3DCIF_GetInfo_lib,
    ATI3DCIF_TextureReg_lib,
    ATI3DCIF_TextureUnreg_lib,
    ATI3DCIF_TexturePaletteCreate_lib,
    ATI3DCIF_TexturePaletteDestroy_lib,
    ATI3DCIF_TexturePaletteAnimate_lib,
    ATI3DCIF_ContextCreate_lib,
    ATI3DCIF_ContextDestroy_lib,
    ATI3DCIF_ContextSetState_lib,
    ATI3DCIF_RenderBegin_lib,
    ATI3DCIF_RenderEnd_lib,
    ATI3DCIF_RenderSwitch_lib,
    ATI3DCIF_RenderPrimStrip_lib,
    ATI3DCIF_RenderPrimList_lib,
    ATI3DCIF_RenderPrimMesh_lib,
};

// Reads the entries as an array of pointers, pairing member i with CIF_NAMES[i], so both must keep
// the same order. The three further rows are the two test entries and the terminator.
struct Table {
    CIF_EXPORT rows[CIF_ENTRYCOUNT + 3];
    Table() {
        void* const* entry = reinterpret_cast<void* const*>(&entries);
        for (int i = 0; i < CIF_ENTRYCOUNT; ++i) rows[i] = {CIF_NAMES[i], entry[i]};
        rows[CIF_ENTRYCOUNT] = {CIF_CALLLOGNAME, reinterpret_cast<void*>(&cifx::calllog)};
        rows[CIF_ENTRYCOUNT + 1] = {CIF_HELDNAME, reinterpret_cast<void*>(&cifx::held)};
        rows[CIF_ENTRYCOUNT + 2] = {nullptr, nullptr};
    }
} table;

}  // namespace

extern "C" __attribute__((visibility("default"))) const CIF_EXPORT* CIF_exports() { return table.rows; }
