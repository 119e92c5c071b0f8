#include "platform/ddraw/module/surfaces.h"

#include <cstdlib>
#include <vector>

#include "platform/window/window.h"

struct DDRAW_Surface {
    DDRAW_Display* display;
    int32_t page;  // 0: the page shown; 1 the first back buffer
    bool locked;
};

struct DDRAW_Display {
    WindowHandle window;
    const WindowPageOps* ops;
    int32_t width, height, bits;
    bool modeset;
    // The pages of the flipping chain, the shown one first; surfaces name positions.
    std::vector<std::vector<uint8_t>> pages;
    DDRAW_Surface primary;
    DDRAW_Surface back;
    bool lost;
};

namespace {

constexpr DDRAW_PixelFormat PIXELS565 = {16, 0xF800, 0x07E0, 0x001F};
constexpr DDRAW_PixelFormat PIXELS8888 = {32, 0xFF0000, 0x00FF00, 0x0000FF};
constexpr int32_t SIZES[][2] = {{640, 480}, {800, 600}, {1024, 768}, {512, 384}};

uint32_t budget() {
    const char* value = std::getenv("DDRAW_VIDEOMEMORY");
    return value != nullptr ? static_cast<uint32_t>(std::strtoul(value, nullptr, 0)) : 4u * 1024 * 1024;
}

uint32_t pagebytes(const DDRAW_Display* d) {
    return static_cast<uint32_t>(d->width) * static_cast<uint32_t>(d->height) * static_cast<uint32_t>(d->bits / 8);
}

uint32_t used(const DDRAW_Display* d) { return static_cast<uint32_t>(d->pages.size()) * pagebytes(d); }

bool mine(const DDRAW_Surface* s) { return s != nullptr && s->display != nullptr && !s->display->pages.empty(); }

std::vector<uint8_t>& pageof(DDRAW_Surface* s) {
    const size_t at = static_cast<size_t>(s->page) % s->display->pages.size();
    return s->display->pages[at];
}

void show(DDRAW_Display* d) {
    if (d->ops == nullptr || d->pages.empty()) return;
    const WindowImage image{d->pages[0].data(), d->width * (d->bits / 8), d->width, d->height,
                            d->bits == 16 ? WINDOW_PIXELS_565 : WINDOW_PIXELS_8888};
    d->ops->present(d->window, &image);
}

}  // namespace

DDRAW_Display* ddraw_create() { return new DDRAW_Display{}; }

void ddraw_release(DDRAW_Display* display) { delete display; }

void ddraw_enummodes(DDRAW_Display* display, bool (*callback)(const DDRAW_ModeDesc&, void*), void* data) {
    if (display == nullptr || callback == nullptr) return;
    for (const DDRAW_PixelFormat& format : {PIXELS565, PIXELS8888})
        for (const auto& size : SIZES)
            if (!callback({size[0], size[1], format}, data)) return;
}

int32_t ddraw_freememory(const DDRAW_Display* display, uint32_t* bytes) {
    if (display == nullptr || bytes == nullptr) return DDRAW_FAILED;
    const uint32_t total = budget(), taken = used(display);
    *bytes = taken < total ? total - taken : 0;
    return DDRAW_OK;
}

int32_t ddraw_setcooperation(DDRAW_Display* display, intptr_t window, bool) {
    if (display == nullptr) return DDRAW_FAILED;
    display->window = reinterpret_cast<WindowHandle>(window);
    display->ops = window_page_ops(display->window);
    if (display->ops != nullptr && display->ops->size < sizeof(WindowPageOps)) display->ops = nullptr;
    return DDRAW_OK;
}

int32_t ddraw_setmode(DDRAW_Display* display, int32_t width, int32_t height, int32_t bits) {
    if (display == nullptr) return DDRAW_FAILED;
    bool offered = false;
    for (const auto& size : SIZES) offered |= size[0] == width && size[1] == height;
    if (!offered || (bits != 16 && bits != 32)) return DDRAW_BADMODE;
    ddraw_releasesurfaces(display);
    display->width = width;
    display->height = height;
    display->bits = bits;
    display->modeset = true;
    return DDRAW_OK;
}

int32_t ddraw_createprimary(DDRAW_Display* display, int32_t backbuffers, DDRAW_Surface** primary) {
    if (display == nullptr || primary == nullptr || !display->modeset || backbuffers < 0) return DDRAW_FAILED;
    ddraw_releasesurfaces(display);
    const uint64_t need = static_cast<uint64_t>(backbuffers + 1) * pagebytes(display);
    if (need > budget()) return DDRAW_OUTOFVIDEOMEMORY;
    display->pages.assign(static_cast<size_t>(backbuffers + 1), std::vector<uint8_t>(pagebytes(display)));
    display->primary = {display, 0, false};
    display->back = {display, backbuffers > 0 ? 1 : 0, false};
    display->lost = false;
    *primary = &display->primary;
    return DDRAW_OK;
}

DDRAW_Surface* ddraw_backbuffer(DDRAW_Surface* primary) {
    return mine(primary) ? &primary->display->back : nullptr;
}

void ddraw_releasesurfaces(DDRAW_Display* display) {
    if (display == nullptr) return;
    display->pages.clear();
    display->primary = {};
    display->back = {};
}

int32_t ddraw_pixelformat(const DDRAW_Surface* surface, DDRAW_PixelFormat* format) {
    if (!mine(surface) || format == nullptr) return DDRAW_FAILED;
    *format = surface->display->bits == 16 ? PIXELS565 : PIXELS8888;
    return DDRAW_OK;
}

int32_t ddraw_lock(DDRAW_Surface* surface, DDRAW_LockDesc* desc) {
    if (!mine(surface) || desc == nullptr) return DDRAW_FAILED;
    DDRAW_Display* d = surface->display;
    if (d->lost) return DDRAW_SURFACELOST;
    if (surface->locked) return DDRAW_FAILED;
    surface->locked = true;
    *desc = {pageof(surface).data(), d->width * (d->bits / 8), d->width, d->height,
             d->bits == 16 ? PIXELS565 : PIXELS8888};
    return DDRAW_OK;
}

int32_t ddraw_unlock(DDRAW_Surface* surface, void*) {
    if (!mine(surface) || !surface->locked) return DDRAW_NOTLOCKED;
    surface->locked = false;
    return DDRAW_OK;
}

int32_t ddraw_restore(DDRAW_Surface* surface) {
    if (!mine(surface)) return DDRAW_FAILED;
    surface->display->lost = false;
    return DDRAW_OK;
}

int32_t ddraw_flip(DDRAW_Surface* primary) {
    if (!mine(primary)) return DDRAW_FAILED;
    DDRAW_Display* d = primary->display;
    if (d->lost) return DDRAW_SURFACELOST;
    if (d->primary.locked || d->back.locked) return DDRAW_FAILED;
    if (d->pages.size() > 1) {
        std::vector<uint8_t> shown = std::move(d->pages[0]);
        d->pages.erase(d->pages.begin());
        d->pages.push_back(std::move(shown));
    }
    show(d);
    return DDRAW_OK;
}

int32_t ddraw_waitvblank(DDRAW_Display* display) { return display != nullptr ? DDRAW_OK : DDRAW_FAILED; }

void ddraw_losesurfaces(DDRAW_Display* display) {
    if (display != nullptr && !display->pages.empty()) display->lost = true;
}
