/*
 * Loads the Glide library and fills GLIDE2.gr by matching names in the library's export table;
 * GLIDE2.library marks it as bound, so binding twice does nothing.
 */
#include <dlfcn.h>

#include <cstring>

#include "modules/glide2/module/glide2module.h"

bool GLIDE2_bind() {
    if (GLIDE2.library != nullptr) return true;
    void* library = HAL_openlibrary("glide2x.dll");
    if (library == nullptr) return false;
    const GLIDE2_EXPORT* table = nullptr;
    if (void* exports = dlsym(library, GLIDE2_EXPORTSNAME))
        table = reinterpret_cast<GLIDE2_EXPORTS>(exports)();
    void* entries[GLIDE2_ENTRYCOUNT] = {};
    for (const GLIDE2_EXPORT* e = table; e != nullptr && e->name != nullptr; ++e)
        for (int i = 0; i < GLIDE2_ENTRYCOUNT; ++i)
            if (std::strcmp(e->name, GLIDE2_NAMES[i]) == 0) entries[i] = e->entry;
    // Copied as raw pointers, so GLIDE2_NAMES must follow the member order of GLIDE2_Entries. A
    // name not found leaves a null entry, which is why GLIDE2_hasbasics exists.
    std::memcpy(static_cast<void*>(&GLIDE2.gr), entries, sizeof entries);
    GLIDE2.library = library;
    return true;
}

void GLIDE2_unbind() {
    if (GLIDE2.library != nullptr) dlclose(GLIDE2.library);
    GLIDE2.library = nullptr;
    GLIDE2.gr = {};
}

bool GLIDE2_hasbasics() {
    const GLIDE2_Entries& gr = GLIDE2.gr;
    return gr.grGlideInit != nullptr && gr.grSstQueryBoards != nullptr && gr.grSstQueryHardware != nullptr &&
           gr.grGlideGetVersion != nullptr && gr.grGlideShutdown != nullptr;
}
