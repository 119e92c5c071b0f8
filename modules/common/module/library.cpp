#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "modules/common/module/hal.h"

// Windows library names stand for shared objects of the same name ending in ".so",
// looked for beside this module first, then along the system's library search.
void* HAL_openlibrary(const char* dllname) {
    char file[256];
    size_t length = std::strlen(dllname);
    if (length > 4 && std::strcmp(dllname + length - 4, ".dll") == 0) length -= 4;
    std::snprintf(file, sizeof file, "%.*s.so", static_cast<int>(length), dllname);
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&HAL_openlibrary), &self) != 0 && self.dli_fname != nullptr) {
        if (const char* slash = std::strrchr(self.dli_fname, '/')) {
            char path[4096];
            int n = std::snprintf(path, sizeof path, "%.*s/%s", static_cast<int>(slash - self.dli_fname),
                                  self.dli_fname, file);
            if (n > 0 && n < static_cast<int>(sizeof path))
                if (void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL)) return handle;
        }
    }
    return dlopen(file, RTLD_NOW | RTLD_LOCAL);
}
