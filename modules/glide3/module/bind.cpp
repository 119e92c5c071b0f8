/*
 * Loads the Glide 3 library and fills GLIDE3.gr by matching its export table against GLIDE3_NAMES.
 * Binding succeeds even if names are missing, so callers test GLIDE3_hasbasics before using the
 * entries.
 */
#include <dlfcn.h>

#include <cstring>

#include "modules/glide3/module/glide3module.h"

namespace {

constexpr const char* LIBRARYNAME = "glide3x.dll";

}  // namespace

bool GLIDE3_bind() {
    if (GLIDE3.library != nullptr) return true;
    void* library = HAL_openlibrary(LIBRARYNAME);
    if (library == nullptr) return false;
    const GLIDE3_EXPORT* table = nullptr;
    if (void* exports = dlsym(library, GLIDE3_EXPORTSNAME))
        table = reinterpret_cast<GLIDE3_EXPORTS>(exports)();
    void* entries[GLIDE3_ENTRYCOUNT] = {};
    for (const GLIDE3_EXPORT* e = table; e != nullptr && e->name != nullptr; ++e)
        for (int i = 0; i < GLIDE3_ENTRYCOUNT; ++i)
            if (std::strcmp(e->name, GLIDE3_NAMES[i]) == 0) entries[i] = e->entry;
    // Members of gr must stand in the order of GLIDE3_NAMES, since the pointers are copied by
    // position; unmatched ones stay null.
    std::memcpy(static_cast<void*>(&GLIDE3.gr), entries, sizeof entries);
    GLIDE3.library = library;
    return true;
}

void GLIDE3_unbind() {
    if (GLIDE3.library != nullptr) dlclose(GLIDE3.library);
    GLIDE3.library = nullptr;
    GLIDE3.gr = {};
}

bool GLIDE3_hasbasics() {
    return GLIDE3.gr.grGlideInit != nullptr && GLIDE3.gr.grGet != nullptr && GLIDE3.gr.grGetString != nullptr;
}

void GLIDE3_errorcallback(const char* text, int32_t fatal) { HAL_report(fatal ? 0 : 1, text); }
