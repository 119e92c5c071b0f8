/*
 * Loads the ATI3DCIF library, fills RAGE.cif with its entries by name and starts it; unbinding
 * stops and closes it again. A second bind while it runs changes nothing.
 */
#include <dlfcn.h>

#include <cstring>

#include "modules/cif/module/rage.h"
#include "modules/common/module/hal.h"

namespace {

// A missing entry fails every call made to it.
int32_t failing() { return CIF_FAILED; }

}  // namespace

bool RAGE_bind() {
    if (RAGE.running) return true;
    if (RAGE.library == nullptr) {
        void* library = HAL_openlibrary("ati3dcif");
        if (library == nullptr) return false;
        const CIF_EXPORT* table = nullptr;
        if (void* exports = dlsym(library, CIF_EXPORTSNAME)) table = reinterpret_cast<CIF_EXPORTS>(exports)();
        void* entries[CIF_ENTRYCOUNT] = {};
        for (const CIF_EXPORT* e = table; e != nullptr && e->name != nullptr; ++e)
            for (int i = 0; i < CIF_ENTRYCOUNT; ++i)
                if (std::strcmp(e->name, CIF_NAMES[i]) == 0) entries[i] = e->entry;
        // With no export table at all every entry becomes failing, so Init below reports failure
        // and the library is closed again.
        for (void*& entry : entries)
            if (entry == nullptr) entry = reinterpret_cast<void*>(&failing);
        std::memcpy(static_cast<void*>(&RAGE.cif), entries, sizeof entries);
        RAGE.library = library;
    }
    if (RAGE.cif.Init() != CIF_OK) {
        RAGE_unbind();
        return false;
    }
    RAGE.running = true;
    return true;
}

// Term has to run before the library is closed. Context and render flags are cleared with the
// entries, so a later RAGE_endrender does not call through a null pointer.
void RAGE_unbind() {
    if (RAGE.running) RAGE.cif.Term();
    RAGE.running = false;
    RAGE.context = 0;
    RAGE.renderbegun = false;
    if (RAGE.library != nullptr) dlclose(RAGE.library);
    RAGE.library = nullptr;
    RAGE.cif = {};
}

bool RAGE_readinfo() {
    CIF_INFO info{};
    if (!RAGE.running || RAGE.cif.GetInfo(&info) != CIF_OK) return false;
    RAGE.info = info;
    RAGE.infoknown = true;
    return true;
}
