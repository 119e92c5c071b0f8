/*
 * Shows single full-screen pictures and keeps the front end's pointer archive. Each picture call
 * loads the archive, draws one shape and frees the archive again. The pointer differs: its shape
 * is found inside an archive that stays loaded in a file-wide variable, so the shape is valid only
 * until FE_FreePointer runs.
 */
#include "game/frontend/splash.h"

#include "game/frontend/fepointer.h"
#include "game/frontend/feutil.h"
#include "game/screens/leaders.h"
#include "game/shell/datadirs.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/loadshp.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/cmn/font.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/textpc.h"

namespace {

void* pointerArchive = nullptr;

// The picture is drawn into the back page and flipped to the front; a missing archive or
// picture shows nothing.
void show_picture(const char* file, const char* tag) {
    void* archive = FE_LoadArchive(APP_DataPathAlt("zscreen.big"));
    if (archive == nullptr) return;
    const size_t bytes = static_cast<size_t>(MEM_size(archive));
    size_t entryBytes = 0;
    auto* shapes = static_cast<const SHAPEFILE*>(FE_ShapeFileNameIn(archive, bytes, file, &entryBytes));
    const SHAPE* shape = shapes != nullptr ? SHAPE_locatein(shapes, entryBytes, tag) : nullptr;
    // WINDOW_unset belongs to a WINDOW_hidden that succeeded, so it stays inside this branch.
    if (shape != nullptr && WINDOW_hidden()) {
        SHAPE_draw(shape, 0, 0);
        WINDOW_flip();
        WINDOW_unset();
    }
    MEM_free(archive);
}

}  // namespace

void FE_ShowLegalScreen() { show_picture("Legal.fsh", "legl"); }
void FE_ShowLoadingScreen() { show_picture("loading.fsh", "load"); }
void FE_ShowTitleScreen() { show_picture("title.fsh", "titl"); }

void FE_LoadPointer() {
    // Releasing first means that a second load does not leak the archive already held.
    FE_FreePointer();
    pointerArchive = FE_LoadArchive(APP_FrontendPath("zmisc.big"));
    if (pointerArchive != nullptr) {
        size_t entryBytes = 0;
        const auto* shapes = static_cast<const SHAPEFILE*>(FE_ShapeFileNameIn(
            pointerArchive, static_cast<size_t>(MEM_size(pointerArchive)), "mouse.fsh", &entryBytes));
        FE_SetPointerShape(shapes != nullptr ? SHAPE_locatein(shapes, entryBytes, "mous") : nullptr);
    }
    LEADERS_Compute(1);
}

void FE_FreePointer() {
    // The shape goes before the archive it lies in, so the pointer is not left on freed memory.
    FE_SetPointerShape(nullptr);
    if (pointerArchive != nullptr) MEM_free(pointerArchive);
    pointerArchive = nullptr;
    TEXT_setfont(FONT_defaultimage(nullptr));
}

const void* FE_PointerArchive() { return pointerArchive; }
