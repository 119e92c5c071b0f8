/*
 * Turns images into file bytes and back by running the image library's format table over real
 * files. Both directions pass through a uniquely named file under /tmp: write_with lets a format
 * write it, then reads it back and removes it, while decode stores the bytes first and hands the
 * path to decode_file. Both routes call heap before they touch the library. Failure comes back as
 * an empty vector or as an Image whose ok stays false.
 */
#include "tests/support/imvexfiles.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/tolm/cmn/testheap.h"
#include "tolm/cmn/mem.h"

namespace imvexfiles {

// A heap already in use (a test's own) stays: a new default heap in its place would leave
// the blocks taken from it to be freed into the wrong heap.
void heap() {
    if (MEM_heaps[0] == nullptr) test_heap_up();
}

IMVEX_INFO info(int32_t width, int32_t height, int32_t bpp) {
    IMVEX_INFO i{};
    i.size = sizeof(IMVEX_INFO);
    i.version = IMVEX_VERSION;
    i.width = width;
    i.height = height;
    i.bpp = bpp;
    // Eight bits a pixel means a 256-colour image. Any other bpp gets depth 24 and no colour
    // count, so at bpp 32 a pixel takes four bytes but only three 8-bit channels count as depth.
    i.depth = bpp == 8 ? 8 : 24;
    i.colours = bpp == 8 ? 256 : 0;
    i.redbits = i.greenbits = i.bluebits = 8;
    i.quality = 100;
    return i;
}

namespace {

std::string unique_name(const char* extension) {
    // The process id keeps parallel test processes apart and the atomic counter keeps calls within
    // one process apart: process 41 gets "/tmp/imvex-41-0.img", then "/tmp/imvex-41-1.img".
    static std::atomic<int> serial{0};
    char name[256];
    std::snprintf(name, sizeof name, "/tmp/imvex-%d-%d%s", int(::getpid()), serial++, extension);
    return name;
}

std::vector<uint8_t> slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Needs one pixel buffer per information block, in the same order; the first page that fails stops
// the loop.
std::vector<uint8_t> write_with(int format, const std::vector<IMVEX_INFO>& infos,
                                const std::vector<std::vector<uint8_t>>& pixels) {
    heap();
    std::string path = unique_name(".img");
    GFILE* f = gwopen(path.c_str());
    if (!f) return {};
    const IMVEX_FORMAT& fmt = IMVEX_formats[format];
    IMVEX_INSTANCE* instance = nullptr;
    bool ok = fmt.writeopen(&instance, f, path.c_str(), int(infos.size())) == 1;
    for (size_t i = 0; ok && i < infos.size(); ++i)
        ok = fmt.write(instance, &infos[i], pixels[i].data(), infos[i].width * (infos[i].bpp / 8)) == 1;
    // An opened instance is closed even after a failed page, and before the file it writes to. A
    // failure in either close also voids the result.
    if (instance && fmt.writeclose(instance) != 1) ok = false;
    if (gclose(f) != 1) ok = false;
    std::vector<uint8_t> bytes = ok ? slurp(path) : std::vector<uint8_t>{};
    std::remove(path.c_str());
    return bytes;
}

}  // namespace

std::vector<uint8_t> encode(int format, const IMVEX_INFO& info, const std::vector<uint8_t>& pixels) {
    return write_with(format, {info}, {pixels});
}

std::vector<uint8_t> encode_pages(const std::vector<IMVEX_INFO>& infos,
                                  const std::vector<std::vector<uint8_t>>& pixels) {
    return write_with(IMVEX_PCX, infos, pixels);
}

std::string temp_file(const std::vector<uint8_t>& bytes, const char* extension) {
    std::string path = unique_name(extension);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

Image decode_file(int format, const std::string& path, int frame, size_t limit) {
    heap();
    Image image;
    GFILE* f = gopen(path.c_str());
    if (!f) return image;
    const IMVEX_FORMAT& fmt = IMVEX_formats[format];
    IMVEX_INSTANCE* instance = nullptr;
    if (fmt.open(&instance, f, path.c_str()) == 1) {
        image.frames = instance->frames;
        if (IMVEX_INFO* info = fmt.info(instance, frame)) {
            image.hasinfo = true;
            image.info = *info;
            // Multiplied as size_t because the product can pass 32 bits: 40000 x 40000 at 32 bpp
            // is 6,400,000,000 bytes. That is over the default limit of 67,108,864, so the pixels
            // are skipped while hasinfo and info stay filled in.
            size_t bytes = size_t(info->width) * size_t(info->height) * size_t(info->bpp / 8);
            if (info->width > 0 && info->height > 0 && bytes <= limit) {
                image.pixels.assign(bytes, 0);
                image.ok = fmt.read(instance, info, image.pixels.data(), info->width * (info->bpp / 8)) == 1;
            }
            MEM_libfree(info);
        }
        fmt.close(instance);
    }
    gclose(f);
    return image;
}

Image decode(int format, const std::vector<uint8_t>& bytes, int frame, size_t limit) {
    std::string path = temp_file(bytes, ".img");
    Image image = decode_file(format, path, frame, limit);
    std::remove(path.c_str());
    return image;
}

}  // namespace imvexfiles
