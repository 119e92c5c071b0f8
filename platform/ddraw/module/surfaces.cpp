/*
 * Keeps a display's surfaces in ordinary memory and hands finished pictures to the window's
 * present call. A mode must be set before the primary is created; after that the caller locks,
 * draws, unlocks and then flips or blits. The primary and back surfaces name positions in the page
 * chain, and a flip rotates the pages beneath them. Other surfaces own their pixels but share the
 * local memory budget with the pages. Setting a mode or creating a primary discards the old chain
 * and leaves the owned surfaces alive.
 */
#include "platform/ddraw/module/surfaces.h"

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "platform/window/window.h"

// Either a position in the page chain or a surface with its own pixels, as own tells. For a page,
// the size, pitch, format and pixels here stay empty and the display's values apply.
struct DDRAW_Surface {
    DDRAW_Display* display;
    int32_t page;  // 0: the page shown; 1 the first back buffer
    bool locked;
    // A surface of its own (off-screen, texture, depth) rather than a page of the chain.
    bool own;
    int32_t memory;  // DDRAW_LOCALMEMORY or DDRAW_NONLOCALMEMORY
    int32_t width, height, pitch;
    DDRAW_PixelFormat format;
    std::vector<uint8_t> pixels;
};

// The primary and back surfaces are members, so pointers to them last as long as the display.
// After the chain is released they still point here, but mine refuses them.
struct DDRAW_Display {
    WindowHandle window;
    const WindowPageOps* ops;
    int32_t width, height, bits;
    bool modeset;
    // The pages of the flipping chain, the shown one first; surfaces name positions.
    std::vector<std::vector<uint8_t>> pages;
    DDRAW_Surface primary;
    DDRAW_Surface back;
    // Set by ddraw_losesurfaces and cleared by ddraw_restore. It is one flag for the whole
    // display, and the pixels are kept meanwhile.
    bool lost;
    DDRAW_PixelFormat pageformat;
    // Created surfaces not yet released; the destructor deletes what is left.
    std::vector<DDRAW_Surface*> owned;
    // How many coming window blits to refuse; a negative value refuses them until it is changed.
    int32_t refuseblits;
    // Pictures passed to showimage, including those no window received.
    int32_t shown;
    ~DDRAW_Display() {
        for (DDRAW_Surface* s : owned) delete s;
    }
};

namespace {

constexpr DDRAW_PixelFormat PIXELS565 = {16, 0xF800, 0x07E0, 0x001F};
constexpr DDRAW_PixelFormat PIXELS555 = {16, 0x7C00, 0x03E0, 0x001F};
constexpr DDRAW_PixelFormat PIXELS8888 = {32, 0xFF0000, 0x00FF00, 0x0000FF};
// The modes the display lists, in its order.
constexpr int32_t SIZES[][2] = {{640, 480}, {800, 600}, {1024, 768}, {512, 384}};
// Every size a board of the time sets, listed or not.
constexpr int32_t SETTABLE[][2] = {{320, 200},  {320, 240},   {400, 300},  {512, 384}, {640, 400},
                                   {640, 480},  {720, 480},   {800, 600},  {848, 480}, {1024, 768},
                                   {1152, 864}, {1280, 1024}, {1600, 1200}};

// The environment is read at each call, so a changed value applies at once. Base 0 lets the value
// be decimal or hexadecimal: 0x200000 is 2 MB.
uint32_t budget() {
    const char* value = std::getenv("DDRAW_VIDEOMEMORY");
    return value != nullptr ? static_cast<uint32_t>(std::strtoul(value, nullptr, 0)) : 4u * 1024 * 1024;
}

// Rows have no padding: 640 by 480 at 16 bits takes 614400 bytes.
uint32_t pagebytes(const DDRAW_Display* d) {
    return static_cast<uint32_t>(d->width) * static_cast<uint32_t>(d->height) *
           static_cast<uint32_t>(d->bits / 8);
}

// Unset means 0, which is how a display without non-local memory is described.
uint32_t nonlocalbudget() {
    const char* value = std::getenv("DDRAW_NONLOCALMEMORY");
    return value != nullptr ? static_cast<uint32_t>(std::strtoul(value, nullptr, 0)) : 0;
}

// Bytes taken from one kind of memory; the pages are local.
uint64_t used(const DDRAW_Display* d, int32_t memory = DDRAW_LOCALMEMORY) {
    // The pages are not in the owned list, so they are added here, from the current mode's size.
    uint64_t bytes = memory == DDRAW_LOCALMEMORY ? static_cast<uint64_t>(d->pages.size()) * pagebytes(d) : 0;
    for (const DDRAW_Surface* s : d->owned)
        if (s->memory == memory) bytes += s->pixels.size();
    return bytes;
}

// Tells whether a surface can be used now. A page surface needs a live chain, which also guards
// pageof against dividing by zero; an owned one needs just its display.
bool mine(const DDRAW_Surface* s) {
    return s != nullptr && s->display != nullptr && (s->own || !s->display->pages.empty());
}

void showimage(DDRAW_Display* d, const uint8_t* pixels, int32_t pitch, int32_t width, int32_t height,
               const DDRAW_PixelFormat& format) {
    // Counted before the window is looked at, so the count rises even when there is nothing to
    // present to.
    ++d->shown;
    if (d->ops == nullptr) return;
    // The green mask tells the two 16-bit layouts apart: 0x3E0 has five bits, where 565 has six.
    if (format.bits == 16 && format.green == 0x3E0) {
        // The window takes 565: 555 pages are widened for it.
        std::vector<uint16_t> wide(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int32_t y = 0; y < height; ++y) {
            const uint16_t* row =
                reinterpret_cast<const uint16_t*>(pixels + static_cast<ptrdiff_t>(y) * pitch);
            for (int32_t x = 0; x < width; ++x) {
                const uint16_t p = row[x];
                // Green grows from five bits to six by repeating its top bit below, so 31 becomes
                // 63 and 16 becomes 33.
                const uint16_t g = static_cast<uint16_t>((p >> 5 & 31) << 1 | (p >> 9 & 1));
                wide[static_cast<size_t>(y) * width + x] =
                    static_cast<uint16_t>((p >> 10 & 31) << 11 | g << 5 | (p & 31));
            }
        }
        // The image points into the temporary buffer, so it is valid only until this function
        // returns.
        const WindowImage image{wide.data(), width * 2, width, height, WINDOW_PIXELS_565};
        d->ops->present(d->window, &image);
        return;
    }
    if (format.bits == 24) {
        // Three bytes a pixel, blue first: widened to words for the window.
        std::vector<uint32_t> wide(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int32_t y = 0; y < height; ++y) {
            // Bytes 0x10, 0x20, 0x30 in memory become the word 0x302010.
            const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
            for (int32_t x = 0; x < width; ++x)
                wide[static_cast<size_t>(y) * width + x] =
                    static_cast<uint32_t>(row[x * 3] | row[x * 3 + 1] << 8 | row[x * 3 + 2] << 16);
        }
        const WindowImage image{wide.data(), width * 4, width, height, WINDOW_PIXELS_8888};
        d->ops->present(d->window, &image);
        return;
    }
    // 8-bit pages name colours of a palette this layer does not hold: they are counted,
    // not shown.
    if (format.bits != 16 && format.bits != 32) return;
    // These layouts need no conversion, so the window gets the surface's own memory with its
    // pitch, padding included.
    const WindowImage image{pixels, pitch, width, height,
                            format.bits == 16 ? WINDOW_PIXELS_565 : WINDOW_PIXELS_8888};
    d->ops->present(d->window, &image);
}

// Finds the pixels now at the surface's position. The result changes with each flip of a longer
// chain, so it should not be kept across one.
std::vector<uint8_t>& pageof(DDRAW_Surface* s) {
    const size_t at = static_cast<size_t>(s->page) % s->display->pages.size();
    return s->display->pages[at];
}

void show(DDRAW_Display* d) {
    if (d->pages.empty()) return;
    showimage(d, d->pages[0].data(), d->width * (d->bits / 8), d->width, d->height, d->pageformat);
}

}  // namespace

DDRAW_Display* ddraw_create() { return new DDRAW_Display{}; }

void ddraw_release(DDRAW_Display* display) { delete display; }

// Lists the 565 modes first, then the 32-bit ones, and stops as soon as the callback returns
// false.
void ddraw_enummodes(DDRAW_Display* display, bool (*callback)(const DDRAW_ModeDesc&, void*), void* data) {
    if (display == nullptr || callback == nullptr) return;
    for (const DDRAW_PixelFormat& format : {PIXELS565, PIXELS8888})
        for (const auto& size : SIZES)
            if (!callback({size[0], size[1], format}, data)) return;
}

int32_t ddraw_freememory(const DDRAW_Display* display, uint32_t* bytes) {
    if (display == nullptr || bytes == nullptr) return DDRAW_FAILED;
    // The budget can be smaller than what is already taken; the free amount is then 0 rather than
    // a wrapped, huge number.
    const uint64_t total = budget(), taken = used(display);
    *bytes = taken < total ? static_cast<uint32_t>(total - taken) : 0;
    return DDRAW_OK;
}

int32_t ddraw_setcooperation(DDRAW_Display* display, intptr_t window, bool) {
    if (display == nullptr) return DDRAW_FAILED;
    display->window = reinterpret_cast<WindowHandle>(window);
    display->ops = window_page_ops(display->window);
    // A table shorter than the structure known here may lack entries, so it is dropped. Pictures
    // are then counted without being presented.
    if (display->ops != nullptr && display->ops->size < sizeof(WindowPageOps)) display->ops = nullptr;
    return DDRAW_OK;
}

// Plain 16 bits means 565 here; 555 has to be asked for through ddraw_setmodeformat.
int32_t ddraw_setmode(DDRAW_Display* display, int32_t width, int32_t height, int32_t bits) {
    return ddraw_setmodeformat(display, width, height,
                               bits == 16   ? PIXELS565
                               : bits == 32 ? PIXELS8888
                                            : DDRAW_PixelFormat{bits, 0, 0, 0});
}

int32_t ddraw_setmodeformat(DDRAW_Display* display, int32_t width, int32_t height,
                            const DDRAW_PixelFormat& format) {
    if (display == nullptr) return DDRAW_FAILED;
    const int32_t bits = format.bits;
    bool offered = false;
    for (const auto& size : SETTABLE) offered |= size[0] == width && size[1] == height;
    // A refused mode returns before anything is changed, so the old mode and its pages stay in
    // use.
    if (!offered || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return DDRAW_BADMODE;
    // The caller's masks are not stored. Apart from the bit count, only a green mask of 0x3E0
    // matters, and it selects 555 instead of 565 at 16 bits.
    display->pageformat = bits == 32              ? PIXELS8888
                          : bits == 24            ? DDRAW_PixelFormat{24, 0xFF0000, 0x00FF00, 0x0000FF}
                          : bits == 8             ? DDRAW_PixelFormat{8, 0, 0, 0}
                          : format.green == 0x3E0 ? PIXELS555
                                                  : PIXELS565;
    // The old pages were sized for the old mode, and lock takes its pitch and size from the
    // display, so they must go before those fields change.
    ddraw_releasesurfaces(display);
    display->width = width;
    display->height = height;
    display->bits = bits;
    display->modeset = true;
    return DDRAW_OK;
}

int32_t ddraw_createprimary(DDRAW_Display* display, int32_t backbuffers, DDRAW_Surface** primary) {
    if (display == nullptr || primary == nullptr || !display->modeset || backbuffers < 0) return DDRAW_FAILED;
    // Releasing first keeps the old chain out of the memory sum. It also means that running out of
    // memory below leaves no chain at all.
    ddraw_releasesurfaces(display);
    // The shown page counts too. At 800 by 600 and 32 bits a page is 1920000 bytes, so the default
    // 4 MB holds one back buffer but not two.
    const uint64_t need = static_cast<uint64_t>(backbuffers + 1) * pagebytes(display);
    if (need + used(display) > budget()) return DDRAW_OUTOFVIDEOMEMORY;
    // New pages start as zeros.
    display->pages.assign(static_cast<size_t>(backbuffers + 1), std::vector<uint8_t>(pagebytes(display)));
    display->primary = DDRAW_Surface{};
    display->primary.display = display;
    display->back = DDRAW_Surface{};
    display->back.display = display;
    // Without back buffers the back surface names the shown page itself.
    display->back.page = backbuffers > 0 ? 1 : 0;
    display->lost = false;
    *primary = &display->primary;
    return DDRAW_OK;
}

DDRAW_Surface* ddraw_backbuffer(DDRAW_Surface* primary) {
    return mine(primary) ? &primary->display->back : nullptr;
}

// Clearing the two surfaces resets their display pointer and any lock, so old pointers to them are
// refused by mine.
void ddraw_releasesurfaces(DDRAW_Display* display) {
    if (display == nullptr) return;
    display->pages.clear();
    display->primary = {};
    display->back = {};
}

int32_t ddraw_pixelformat(const DDRAW_Surface* surface, DDRAW_PixelFormat* format) {
    if (!mine(surface) || format == nullptr) return DDRAW_FAILED;
    *format = surface->own ? surface->format : surface->display->pageformat;
    return DDRAW_OK;
}

// Gives direct access to the pixels, one lock at a time for each surface. A lost display refuses
// owned surfaces as well as pages.
int32_t ddraw_lock(DDRAW_Surface* surface, DDRAW_LockDesc* desc) {
    if (!mine(surface) || desc == nullptr) return DDRAW_FAILED;
    DDRAW_Display* d = surface->display;
    if (d->lost) return DDRAW_SURFACELOST;
    if (surface->locked) return DDRAW_FAILED;
    surface->locked = true;
    if (surface->own) {
        *desc = {surface->pixels.data(), surface->pitch, surface->width, surface->height, surface->format};
        return DDRAW_OK;
    }
    *desc = {pageof(surface).data(), d->width * (d->bits / 8), d->width, d->height, d->pageformat};
    return DDRAW_OK;
}

// Does not look at lost, so a surface locked before the loss can still be unlocked. The second
// argument is ignored.
int32_t ddraw_unlock(DDRAW_Surface* surface, void*) {
    if (!mine(surface) || !surface->locked) return DDRAW_NOTLOCKED;
    surface->locked = false;
    return DDRAW_OK;
}

// Restoring one surface restores them all, because the flag belongs to the display. No pixels are
// changed.
int32_t ddraw_restore(DDRAW_Surface* surface) {
    if (!mine(surface)) return DDRAW_FAILED;
    surface->display->lost = false;
    return DDRAW_OK;
}

int32_t ddraw_flip(DDRAW_Surface* primary) {
    if (!mine(primary)) return DDRAW_FAILED;
    DDRAW_Display* d = primary->display;
    if (d->lost) return DDRAW_SURFACELOST;
    // Rotating the chain would move a locked page to another position while the caller still
    // writes through its pointer.
    if (d->primary.locked || d->back.locked) return DDRAW_FAILED;
    if (d->pages.size() > 1) {
        // Pages A, B, C become B, C, A. The buffers are moved, not copied, so the old shown page
        // becomes the last back buffer with its pixels intact. A single page is just shown again.
        std::vector<uint8_t> shown = std::move(d->pages[0]);
        d->pages.erase(d->pages.begin());
        d->pages.push_back(std::move(shown));
    }
    show(d);
    return DDRAW_OK;
}

// Returns at once; no time passes here.
int32_t ddraw_waitvblank(DDRAW_Display* display) { return display != nullptr ? DDRAW_OK : DDRAW_FAILED; }

void ddraw_losesurfaces(DDRAW_Display* display) {
    if (display != nullptr && !display->pages.empty()) display->lost = true;
}

bool ddraw_nonlocal(const DDRAW_Display* display) { return display != nullptr && nonlocalbudget() > 0; }

int32_t ddraw_createsurface(DDRAW_Display* display, int32_t width, int32_t height,
                            const DDRAW_PixelFormat& format, int32_t memory, DDRAW_Surface** surface) {
    if (display == nullptr || surface == nullptr || width <= 0 || height <= 0 || width > 4096 ||
        height > 4096 || (format.bits != 8 && format.bits != 16 && format.bits != 24 && format.bits != 32))
        return DDRAW_FAILED;
    // Rows are at least 8 pixels wide in memory, so a surface 4 pixels wide at 16 bits has a pitch
    // of 16 bytes. Callers must step by the pitch, not by the width.
    const int32_t pitch = (width > 8 ? width : 8) * (format.bits / 8);
    const uint64_t bytes = static_cast<uint64_t>(pitch) * static_cast<uint64_t>(height);
    // Padding counts towards the budget, since bytes comes from the pitch.
    auto fits = [&](int32_t kind) {
        const uint64_t total = kind == DDRAW_LOCALMEMORY ? budget() : nonlocalbudget();
        return used(display, kind) + bytes <= total;
    };
    int32_t kind = memory;
    // With no preference, local memory is tried first and non-local is the fallback. The check
    // below then covers the fallback too, which fails when the non-local budget is 0.
    if (memory == DDRAW_ANYMEMORY) kind = fits(DDRAW_LOCALMEMORY) ? DDRAW_LOCALMEMORY : DDRAW_NONLOCALMEMORY;
    if (!fits(kind)) return DDRAW_OUTOFVIDEOMEMORY;
    DDRAW_Surface* s = new DDRAW_Surface{};
    s->display = display;
    s->own = true;
    s->memory = kind;
    s->width = width;
    s->height = height;
    s->pitch = pitch;
    s->format = format;
    s->pixels.assign(static_cast<size_t>(bytes), 0);
    // The display keeps the surface until ddraw_releasesurface, or deletes it when it is itself
    // released.
    display->owned.push_back(s);
    *surface = s;
    return DDRAW_OK;
}

void ddraw_releasesurface(DDRAW_Surface* surface) {
    // Page surfaces are members of the display and must not be deleted, so they are left alone.
    if (surface == nullptr || !surface->own) return;
    std::vector<DDRAW_Surface*>& owned = surface->display->owned;
    for (size_t i = 0; i < owned.size(); ++i)
        if (owned[i] == surface) {
            // Taken off the list before deletion, or the display's destructor would delete it a
            // second time.
            owned.erase(owned.begin() + static_cast<ptrdiff_t>(i));
            delete surface;
            return;
        }
}

int32_t ddraw_fill(DDRAW_Surface* surface, uint32_t value) {
    if (!mine(surface)) return DDRAW_FAILED;
    DDRAW_Display* d = surface->display;
    // A loss stops fills of pages but not of owned surfaces.
    if (d->lost && !surface->own) return DDRAW_SURFACELOST;
    const int32_t bits = surface->own ? surface->format.bits : d->bits;
    uint8_t* pixels = surface->own ? surface->pixels.data() : pageof(surface).data();
    const size_t bytes = surface->own ? surface->pixels.size() : pageof(surface).size();
    const size_t step = static_cast<size_t>(bits / 8);
    // Writes the value lowest byte first, in as many bytes as a pixel has: 0x302010 at 24 bits is
    // stored as 0x10, 0x20, 0x30. Row padding is filled as well.
    for (size_t at = 0; at + step <= bytes; at += step)
        for (size_t b = 0; b < step; ++b) pixels[at + b] = static_cast<uint8_t>(value >> (8 * b));
    return DDRAW_OK;
}

int32_t ddraw_blittowindow(DDRAW_Surface* source) {
    if (!mine(source)) return DDRAW_FAILED;
    DDRAW_Display* d = source->display;
    // A count of 2 refuses the next two blits and then lets them through; -1 is not counted down.
    if (d->refuseblits != 0) {
        if (d->refuseblits > 0) --d->refuseblits;
        return DDRAW_SURFACELOST;
    }
    // Shows the source without rotating the chain, so the back buffer can be put on the window and
    // still keep its position.
    if (source->own)
        showimage(d, source->pixels.data(), source->pitch, source->width, source->height, source->format);
    else
        showimage(d, pageof(source).data(), d->width * (d->bits / 8), d->width, d->height, d->pageformat);
    return DDRAW_OK;
}

void ddraw_refuseblits(DDRAW_Display* display, int32_t count) {
    if (display != nullptr) display->refuseblits = count;
}

// Flips finish within ddraw_flip, so there is no pending state to report.
int32_t ddraw_flipstatus(DDRAW_Surface* primary) { return mine(primary) ? DDRAW_OK : DDRAW_FAILED; }

int32_t ddraw_shown(const DDRAW_Display* display) { return display != nullptr ? display->shown : 0; }
