/*
 * Loads the board library and fills the shared table of entry points, all or nothing. Binding
 * succeeds only when the export list supplies each expected name; the stored handle then tells the
 * rest of the module that the table may be called. Unbinding clears both.
 */
#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "modules/sgl/module/powervr.h"

// The library's Windows name in lower case with ".so" for ".dll" ("SGL.DLL" and
// "sgl.dll" are one file), looked for beside this module first.
void* POWERVR_openlibrary(const char* dllname) {
    char file[64];
    size_t length = std::strlen(dllname);
    // Leaves four bytes for ".so" and its terminator; "SGL.DLL" is cut to length 3 and becomes
    // "sgl.so".
    if (length >= sizeof file - 4) return nullptr;
    for (size_t i = 0; i < length; ++i)
        file[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(dllname[i])));
    if (length > 4 && std::strncmp(file + length - 4, ".dll", 4) == 0) length -= 4;
    std::memcpy(file + length, ".so", 4);
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&POWERVR_openlibrary), &self) != 0 && self.dli_fname != nullptr) {
        if (const char* slash = std::strrchr(self.dli_fname, '/')) {
            char path[4096];
            const int n = std::snprintf(path, sizeof path, "%.*s/%s",
                                        static_cast<int>(slash - self.dli_fname), self.dli_fname, file);
            // A truncated path or a failed load falls through to the plain name and the loader's
            // own search.
            if (n > 0 && n < static_cast<int>(sizeof path))
                if (void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL)) return handle;
        }
    }
    return dlopen(file, RTLD_NOW | RTLD_LOCAL);
}

bool POWERVR_bind() {
    if (POWERVR.library != nullptr) return true;
    void* library = POWERVR_openlibrary("SGL.DLL");
    if (library == nullptr) return false;
    const SGL_EXPORT* table = nullptr;
    if (void* exports = dlsym(library, SGL_EXPORTSNAME)) table = reinterpret_cast<SGL_EXPORTS>(exports)();
    void* entries[SGL_ENTRYCOUNT] = {};
    for (const SGL_EXPORT* e = table; e != nullptr && e->name != nullptr; ++e)
        for (int i = 0; i < SGL_ENTRYCOUNT; ++i)
            if (std::strcmp(e->name, SGL_NAMES[i]) == 0) entries[i] = e->entry;
    for (void* entry : entries)
        if (entry == nullptr) {
            dlclose(library);
            return false;
        }
    // SGL_Entries must hold one pointer per name, in the order of SGL_NAMES, because the array is
    // copied over it whole.
    std::memcpy(static_cast<void*>(&POWERVR.sgl), entries, sizeof entries);
    POWERVR.library = library;
    return true;
}

void POWERVR_unbind() {
    if (POWERVR.library != nullptr) dlclose(POWERVR.library);
    POWERVR.library = nullptr;
    POWERVR.sgl = {};
}
