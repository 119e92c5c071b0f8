/*
 * Lets libtiff work on an open g-file: TIFFOpen passes the g-file as the client handle, and the
 * read, write, seek and size procedures cast it back.
 */
#include "imvex/tiffhost.h"

#include <cstdint>

namespace {

GFILE* file_of(thandle_t handle) { return static_cast<GFILE*>(handle); }

int32_t clamp_count(tmsize_t count) { return count < 0 ? 0 : count > INT32_MAX ? INT32_MAX : int32_t(count); }

tmsize_t read_proc(thandle_t handle, void* buffer, tmsize_t count) {
    return gread(file_of(handle), buffer, clamp_count(count));
}

tmsize_t write_proc(thandle_t handle, void* buffer, tmsize_t count) {
    return gwrite(file_of(handle), buffer, clamp_count(count));
}

toff_t seek_proc(thandle_t handle, toff_t offset, int origin) {
    GFILE* f = file_of(handle);
    int64_t base = origin == SEEK_CUR ? gtell(f) : origin == SEEK_END ? gsize(f) : 0;
    // The offset arrives unsigned; the cast makes a step back negative again, so -10 from the end
    // of 100 bytes gives 90.
    int64_t target = base + int64_t(offset);
    if (target < 0 || target > INT32_MAX || !gseek(f, int32_t(target))) return toff_t(-1);
    return toff_t(gtell(f));
}

int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t handle) { return toff_t(gsize(file_of(handle))); }
// Returning 0 declines memory mapping, so libtiff reads through read_proc.
int map_proc(thandle_t, void**, toff_t*) { return 0; }
void unmap_proc(thandle_t, void*, toff_t) {}

void silent(const char*, const char*, va_list) {}

}  // namespace

TIFF* TIFFOpen(const char* name, GFILE* file, const char* mode) {
    // libtiff keeps these handlers for the whole process, not for one file.
    TIFFSetErrorHandler(silent);
    TIFFSetWarningHandler(silent);
    if (!name) name = "";
    if (!file) {
        TIFFErrorExt(nullptr, "TIFFOpen", "%s: Cannot open", name);
        return nullptr;
    }
    return TIFFClientOpen(name, mode, file, read_proc, write_proc, seek_proc, close_proc, size_proc, map_proc,
                          unmap_proc);
}
