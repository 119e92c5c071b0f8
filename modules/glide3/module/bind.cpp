#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "modules/glide3/module/glide3module.h"

namespace {

constexpr const char* LIBRARYNAME = "glide3x.dll";

// Windows library names stand for shared objects of the same name ending in ".so",
// looked for beside this module first, then along the system's library search.
void* openlibrary(const char* dllname) {
    char file[256];
    size_t length = std::strlen(dllname);
    if (length > 4 && std::strcmp(dllname + length - 4, ".dll") == 0) length -= 4;
    std::snprintf(file, sizeof file, "%.*s.so", static_cast<int>(length), dllname);
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&GLIDE3_bind), &self) != 0 && self.dli_fname != nullptr) {
        if (const char* slash = std::strrchr(self.dli_fname, '/')) {
            char path[4096];
            int n = std::snprintf(path, sizeof path, "%.*s/%s",
                                  static_cast<int>(slash - self.dli_fname), self.dli_fname, file);
            if (n > 0 && n < static_cast<int>(sizeof path))
                if (void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL)) return handle;
        }
    }
    return dlopen(file, RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

bool GLIDE3_bind() {
    if (GLIDE3.library != nullptr) return true;
    void* library = openlibrary(LIBRARYNAME);
    if (library == nullptr) return false;
    const GLIDE3_EXPORT* table = nullptr;
    if (void* exports = dlsym(library, GLIDE3_EXPORTSNAME))
        table = reinterpret_cast<GLIDE3_EXPORTS>(exports)();
    void* entries[GLIDE3_ENTRYCOUNT] = {};
    for (const GLIDE3_EXPORT* e = table; e != nullptr && e->name != nullptr; ++e)
        for (int i = 0; i < GLIDE3_ENTRYCOUNT; ++i)
            if (std::strcmp(e->name, GLIDE3_NAMES[i]) == 0) entries[i] = e->entry;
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
    return GLIDE3.gr.grGlideInit != nullptr && GLIDE3.gr.grGet != nullptr &&
           GLIDE3.gr.grGetString != nullptr;
}

void GLIDE3_errorcallback(const char* text, int32_t fatal) { HAL_report(fatal ? 0 : 1, text); }
