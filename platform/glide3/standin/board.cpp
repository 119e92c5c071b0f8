/*
 * Runs the emulated boards: it opens, closes, clears, swaps, queries and locks their pages, all
 * kept in plain memory. The shared state hangs off LIB; grGlideInit comes first, grSstSelect picks
 * a slot, and opening a window gives that slot a nonzero context. Until then current() gives null
 * and drawing does nothing. Drawing lands in the page that the render buffer names, and a swap
 * moves the front index on and hands the new front page to the window. Refused arguments go to the
 * log and to the client's callback.
 */
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/glide3/standin/standin.h"
#include "platform/standin/calllog.h"
#include "platform/window/window.h"

namespace glide3x {

Library LIB;

// The decoded textures are bare pointers that the unit vectors do not free; -1 stands for the
// textures of all units.
Library::~Library() { texturestale(-1); }

// The environment is read anew at each call. The fallback serves only an unset variable: text that
// does not begin with a number counts as 0.
int32_t setting(const char* name, int32_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? static_cast<int32_t>(std::strtol(value, nullptr, 10)) : fallback;
}

// When the variable is set, the pointer leads into the environment itself, so a later change of
// the environment may invalidate it.
const char* text(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

int32_t tmucount() { return setting("GLIDE3X_TMUS", 2); }

// The logging flag goes along with the text, so callers need no test of their own unless building
// the arguments is costly, as for triangles.
void note(const char* format, ...) {
    va_list args;
    va_start(args, format);
    standin_note(LIB.logging, LIB.log, format, args);
    va_end(args);
}

const char* calllog(int32_t on) { return standin_takelog(LIB.log, LIB.logging, on); }

// The message lives in this stack frame, so a callback that wants to keep it must copy it. The 0
// tells the callback that the error is not fatal.
void refuse(const char* call) {
    note("refused %s", call);
    char message[128];
    std::snprintf(message, sizeof message, "%s: invalid argument", call);
    if (LIB.callback != nullptr) LIB.callback(message, 0);
}

bool inrange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// Null before grGlideInit, after grGlideShutdown and while the selected slot has no window.
// Context 0 marks a free slot, which is why openboard() skips that number.
Board* current() {
    Board* board = &LIB.boards[LIB.board];
    return LIB.started && board->context != 0 ? board : nullptr;
}

// The colour pages form a ring: with 3 buffers and front 2, the back page is (2 + 1) % 3 = 0. With
// one buffer, front and back are the same page. A null board, an unknown buffer or a missing depth
// buffer gives null, so callers may pass current() unchecked.
uint16_t* page(Board* board, int32_t buffer) {
    if (board == nullptr) return nullptr;
    if (buffer == GR_BUFFER_AUXBUFFER) return board->depth.empty() ? nullptr : board->depth.data();
    if (buffer != GR_BUFFER_FRONTBUFFER && buffer != GR_BUFFER_BACKBUFFER) return nullptr;
    int32_t index = board->front;
    if (buffer == GR_BUFFER_BACKBUFFER) index = (index + 1) % board->colourbuffers;
    return board->pages[index].data();
}

// The target points straight at the board's memory, so nothing is copied back after drawing. At
// width 640 the colour pitch is 1280 bytes and the key pitch 2560. The board must not be null; the
// keys are null when it was opened without an aux buffer.
void drawbegin(Board* board, RasterTarget* target) {
    *target = {page(board, board->renderbuffer),
               2 * board->width,
               board->width,
               board->height,
               RasterFormat::rgb565,
               board->keys.empty() ? nullptr : board->keys.data(),
               4 * board->width};
}

namespace {

int32_t boardcount() { return setting("GLIDE3X_BOARDS", 1); }
int64_t framebuffer() { return setting("GLIDE3X_FBMEM", 4 * 1024 * 1024); }

// An aux buffer costs as much as a colour buffer, 2 bytes a pixel. At 1024x768 a page takes
// 1572864 bytes: two fit the default 4194304, three need 4718592 and do not. The resolution must
// already be a valid index of the size tables.
bool fits(int32_t resolution, int32_t colourbuffers, int32_t auxbuffers) {
    int64_t page = int64_t{GLIDE3_WIDTHS[resolution]} * GLIDE3_HEIGHTS[resolution] * 2;
    return page * (colourbuffers + auxbuffers) <= framebuffer();
}

bool matches(int32_t pattern, int32_t value) { return pattern == GR_QUERY_ANY || pattern == value; }

WindowHandle windowof(const Board* board) { return reinterpret_cast<WindowHandle>(board->window); }

const WindowPageOps* pageops(const Board* board) {
    const WindowPageOps* ops = window_page_ops(windowof(board));
    // A table shorter than the one known here counts as none, so no call reads a pointer past its
    // end.
    return ops != nullptr && ops->size >= sizeof(WindowPageOps) ? ops : nullptr;
}

// Images handed to the window that it has not shown yet.
int32_t pending(const Board* board) {
    const WindowPageOps* ops = pageops(board);
    // Both counts share a base, as openboard() starts handed at the window's own count: 12 handed
    // and 10 presented leave 2.
    return ops != nullptr ? static_cast<int32_t>(board->handed - ops->presented(windowof(board))) : 0;
}

// The page now in front goes to the window.
void show(Board* board) {
    const WindowPageOps* ops = pageops(board);
    if (ops == nullptr) return;
    WindowImage image{page(board, GR_BUFFER_FRONTBUFFER), 2 * board->width, board->width, board->height,
                      WINDOW_PIXELS_565};
    // Only an image that the window took is counted; otherwise pending() would keep reporting one
    // that never gets shown.
    if (ops->present(windowof(board), &image)) ++board->handed;
}

// The 16-bit clear value as a key of the rasterizer's depth buffer; the top value is
// the farthest of both kinds of key.
uint32_t depthkey(uint32_t depth) {
    // 0x8000 becomes the key 0x800000. Shifting 0xFFFF would give 0xFFFF00, so the top value is
    // mapped to the far key by itself.
    depth &= 0xFFFF;
    return depth == 0xFFFF ? RASTER_DEPTH_FAR : depth << 8;
}

// Assigning a fresh Board releases the pages and depth and returns the context to 0, which frees
// the slot.
void closeboard(Board& board) { board = Board{}; }

}  // namespace

// Expects checked arguments and a free slot, since colourbuffers indexes the pages directly.
// Colour starts at 0 and depth at its farthest value. The clip rectangle belongs to LIB and not to
// the board, so an open sets it for whichever board is drawn to next.
GrContext openboard(uintptr_t window, int32_t width, int32_t height, int32_t colourbuffers,
                    int32_t auxbuffers) {
    Board& board = LIB.boards[LIB.board];
    board.width = width;
    board.height = height;
    board.colourbuffers = colourbuffers;
    size_t pixels = static_cast<size_t>(board.width) * board.height;
    for (int32_t i = 0; i < colourbuffers; ++i) board.pages[i].assign(pixels, 0);
    if (auxbuffers != 0) {
        board.depth.assign(pixels, 0xFFFF);
        board.keys.assign(pixels, RASTER_DEPTH_FAR);
    }
    board.window = window;
    // The window may have shown images before this open; starting from its count makes the backlog
    // begin at 0.
    if (const WindowPageOps* ops = pageops(&board)) board.handed = ops->presented(windowof(&board));
    board.renderbuffer = GR_BUFFER_BACKBUFFER;
    board.context = ++LIB.lastcontext;
    // A counter that has wrapped round would hand out 0, the mark of a free slot, so it steps once
    // more.
    if (board.context == 0) board.context = ++LIB.lastcontext;
    // The defaults come first, as they cover the whole state and would overwrite the clip
    // rectangle set below.
    raster_state_default(&LIB.raster, nullptr);
    LIB.raster.clip_x0 = 0;
    LIB.raster.clip_y0 = 0;
    LIB.raster.clip_x1 = board.width;
    LIB.raster.clip_y1 = board.height;
    return board.context;
}

int32_t pendingswaps(const Board* board) { return pending(board); }

// The resolution index is left to the caller, because openboard() takes plain pixel sizes and
// needs none.
bool validopen(int32_t refresh, int32_t colourformat, int32_t origin, int32_t colourbuffers,
               int32_t auxbuffers) {
    return inrange(refresh, 0, GR_REFRESH_RATES - 1) &&
           inrange(colourformat, GR_COLORFORMAT_ARGB, GR_COLORFORMAT_BGRA) &&
           inrange(origin, GR_ORIGIN_UPPER_LEFT, GR_ORIGIN_LOWER_LEFT) && inrange(colourbuffers, 1, 3) &&
           inrange(auxbuffers, 0, 1);
}

}  // namespace glide3x

using namespace glide3x;

void grGlideInit() {
    note("grGlideInit");
    LIB.started = true;
    LIB.board = 0;
    // Offset 0 is a valid place, the start of the vertex, so -1 marks a parameter as absent.
    for (int32_t& offset : LIB.layout) offset = -1;
    resettmus();
    resetpipeline();
}

void grGlideShutdown() {
    note("grGlideShutdown");
    for (Board& board : LIB.boards) closeboard(board);
    texturestale(-1);
    LIB.started = false;
}

// The environment may ask for more boards than the array holds, hence the second limit. A refused
// call keeps the earlier selection.
void grSstSelect(int32_t board) {
    note("grSstSelect %d", board);
    if (!inrange(board, 0, boardcount() - 1) || board >= BOARDS_MAX) return refuse("grSstSelect");
    LIB.board = board;
}

// Bad arguments and a slot already in use are refused through the callback; a valid mode that is
// too big for the frame buffer memory just returns 0. The resolution has to be checked before
// fits() and the size tables use it as an index.
GrContext grSstWinOpen(uintptr_t window, int32_t resolution, int32_t refresh, int32_t colourformat,
                       int32_t origin, int32_t colourbuffers, int32_t auxbuffers) {
    note("grSstWinOpen %d %d %d %d %d %d", resolution, refresh, colourformat, origin, colourbuffers,
         auxbuffers);
    Board& board = LIB.boards[LIB.board];
    if (!LIB.started || board.context != 0 || !inrange(resolution, 0, GR_RESOLUTIONS - 1) ||
        !validopen(refresh, colourformat, origin, colourbuffers, auxbuffers)) {
        refuse("grSstWinOpen");
        return 0;
    }
    if (!fits(resolution, colourbuffers, auxbuffers)) return 0;
    return openboard(window, GLIDE3_WIDTHS[resolution], GLIDE3_HEIGHTS[resolution], colourbuffers,
                     auxbuffers);
}

// The context may belong to a board other than the selected one. 0 is ruled out because each free
// slot would match it.
int32_t grSstWinClose(GrContext context) {
    note("grSstWinClose %u", context);
    for (Board& board : LIB.boards) {
        if (context != 0 && board.context == context) {
            closeboard(board);
            return 1;
        }
    }
    return 0;
}

// Returns bytes, not a number of modes. A null output only measures, so a client can ask for the
// size first and then pass an array with room for all the matches.
int32_t grQueryResolutions(const GrResolution* pattern, GrResolution* output) {
    if (pattern == nullptr) return 0;
    int32_t count = 0;
    for (int32_t res = 0; res < GR_RESOLUTIONS; ++res) {
        for (int32_t colour = 1; colour <= 3; ++colour) {
            for (int32_t aux = 0; aux <= 1; ++aux) {
                if (!matches(pattern->resolution, res) || !matches(pattern->refresh, GR_REFRESH_60Hz) ||
                    !matches(pattern->numColorBuffers, colour) || !matches(pattern->numAuxBuffers, aux) ||
                    !fits(res, colour, aux))
                    continue;
                if (output != nullptr) output[count] = {res, GR_REFRESH_60Hz, colour, aux};
                ++count;
            }
        }
    }
    return count * static_cast<int32_t>(sizeof(GrResolution));
}

// A case fills answer and raises words when it has more than one value. The answer is copied whole
// or not at all: GR_VIEWPORT needs 16 bytes, and a buffer of 8 gets nothing and a result of 0.
uint32_t grGet(uint32_t what, uint32_t bytes, int32_t* values) {
    int32_t answer[4] = {};
    uint32_t words = 1;
    Board* board = current();
    switch (what) {
    case GR_NUM_BOARDS: answer[0] = boardcount(); break;
    case GR_NUM_TMU: answer[0] = tmucount(); break;
    case GR_MEMORY_FB: answer[0] = static_cast<int32_t>(framebuffer()); break;
    case GR_MEMORY_TMU: answer[0] = setting("GLIDE3X_TMUMEM", 4 * 1024 * 1024); break;
    case GR_MEMORY_UMA:
        answer[0] = setting("GLIDE3X_UMAMEM", 0);
        // Without a positive size the query fails instead of answering 0.
        if (answer[0] <= 0) return 0;
        break;
    case GR_FOG_TABLE_ENTRIES: answer[0] = setting("GLIDE3X_FOGTABLE", GR_FOG_TABLE_SIZE); break;
    case GR_BITS_DEPTH: answer[0] = 16; break;
    case GR_MAX_TEXTURE_SIZE: answer[0] = 256; break;
    case GR_IS_BUSY: answer[0] = 0; break;
    case GR_PENDING_BUFFERSWAPS: answer[0] = board != nullptr ? pending(board) : 0; break;
    case GR_FIFO_FULLNESS:
        answer[0] = answer[1] = 0;
        words = 2;
        break;
    case GR_VIDEO_POSITION:
        // The beam is always in the retrace: a wait for it never spins.
        words = 2;
        break;
    case GR_VIEWPORT:
        if (board == nullptr) return 0;
        answer[2] = board->width;
        answer[3] = board->height;
        words = 4;
        break;
    default: return 0;
    }
    if (values == nullptr || bytes < words * 4) return 0;
    std::memcpy(values, answer, words * 4);
    return words * 4;
}

const char* grGetString(uint32_t what) {
    switch (what) {
    case GR_EXTENSION: return text("GLIDE3X_EXTENSION", "");
    case GR_HARDWARE: return text("GLIDE3X_HARDWARE", "Voodoo2");
    case GR_RENDERER: return text("GLIDE3X_RENDERER", "Glide");
    case GR_VENDOR: return text("GLIDE3X_VENDOR", "Stand-in");
    case GR_VERSION: return text("GLIDE3X_VERSION", "3.10.9");
    default: return nullptr;
    }
}

void grErrorSetCallback(GrErrorCallback callback) {
    note("grErrorSetCallback");
    LIB.callback = callback;
}

// The choice is kept as a role and not as a page, so after a swap the same setting leads to
// another page of the ring.
void grRenderBuffer(int32_t buffer) {
    note("grRenderBuffer %d", buffer);
    if (!inrange(buffer, GR_BUFFER_FRONTBUFFER, GR_BUFFER_BACKBUFFER)) return refuse("grRenderBuffer");
    if (Board* board = current()) board->renderbuffer = buffer;
}

// Depth is held twice, as the 16-bit buffer that a lock exposes and as the rasterizer's 32-bit
// keys, so a clear has to write both.
void grBufferClear(uint32_t colour, uint8_t, uint32_t depth) {
    note("grBufferClear %08x %u", colour, depth);
    Board* board = current();
    if (board == nullptr) return;
    RasterTarget target;
    drawbegin(board, &target);
    const RasterState& s = LIB.raster;
    raster_clear(&target, s.clip_x0, s.clip_y0, s.clip_x1, s.clip_y1, colour);
    if (board->depth.empty()) return;
    // The clip rectangle may reach beyond the board: only the board is cleared.
    for (int32_t y = std::max(s.clip_y0, 0); y < std::min(s.clip_y1, board->height); ++y)
        for (int32_t x = std::max(s.clip_x0, 0); x < std::min(s.clip_x1, board->width); ++x)
            board->depth[static_cast<size_t>(y) * board->width + x] = static_cast<uint16_t>(depth);
    raster_clear_depth(&target, s.clip_x0, s.clip_y0, s.clip_x1, s.clip_y1, depthkey(depth));
}

// No pixels are copied. With two buffers front goes 0, 1, 0, and it must move before show(), which
// sends whatever page is in front. The interval is only logged.
void grBufferSwap(uint32_t interval) {
    note("grBufferSwap %u", interval);
    Board* board = current();
    if (board == nullptr) return;
    board->front = (board->front + 1) % board->colourbuffers;
    ++board->swaps;
    show(board);
}

void grFinish() { note("grFinish"); }

void grClipWindow(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    note("grClipWindow %u %u %u %u", x0, y0, x1, y1);
    Board* board = current();
    if (board == nullptr) return;
    // The comparison is unsigned: a client's -1 arrives as 4294967295 and is cut to the board's
    // size instead of becoming a negative bound.
    auto limit = [](uint32_t v, int32_t most) { return static_cast<int32_t>(v < uint32_t(most) ? v : most); };
    LIB.raster.clip_x0 = limit(x0, board->width);
    LIB.raster.clip_y0 = limit(y0, board->height);
    LIB.raster.clip_x1 = limit(x1, board->width);
    LIB.raster.clip_y1 = limit(y1, board->height);
}

// The client gets a pointer into the page itself, valid until the board closes. The write mode and
// origin in info are fixed, whatever was asked for, so the client must go by info.
int32_t grLfbLock(int32_t type, int32_t buffer, int32_t writemode, int32_t origin, int32_t, GrLfbInfo* info) {
    note("grLfbLock %d %d %d %d", type, buffer, writemode, origin);
    Board* board = current();
    uint16_t* pixels = page(board, buffer);
    if (info == nullptr || !inrange(type, GR_LFB_READ_ONLY, GR_LFB_WRITE_ONLY) ||
        !inrange(origin, GR_ORIGIN_UPPER_LEFT, GR_ORIGIN_LOWER_LEFT)) {
        refuse("grLfbLock");
        return 0;
    }
    if (pixels == nullptr) return 0;
    info->lfbPtr = pixels;
    info->strideInBytes = static_cast<uint32_t>(board->width) * 2;
    info->writeMode = GR_LFBWRITEMODE_565;
    info->origin = GR_ORIGIN_UPPER_LEFT;
    ++board->locks;
    return 1;
}

// Locks are counted for the board as a whole, not for each buffer. An unlock without a lock fails,
// which keeps the count from going below 0.
int32_t grLfbUnlock(int32_t type, int32_t buffer) {
    note("grLfbUnlock %d %d", type, buffer);
    Board* board = current();
    if (board == nullptr || board->locks == 0 || page(board, buffer) == nullptr) return 0;
    --board->locks;
    return 1;
}

namespace {

// The region lies inside the board's pages: no copy runs outside them.
uint16_t* region(int32_t buffer, uint32_t x, uint32_t y, uint32_t width, uint32_t height, int32_t* pitch) {
    Board* board = current();
    uint16_t* pixels = page(board, buffer);
    // The sums are 64 bits wide: x = 4294967295 with width 2 would wrap to 1 in 32 bits and pass.
    if (pixels == nullptr || uint64_t{x} + width > uint32_t(board->width) ||
        uint64_t{y} + height > uint32_t(board->height))
        return nullptr;
    *pitch = board->width;
    return pixels + static_cast<size_t>(y) * board->width + x;
}

}  // namespace

int32_t grLfbWriteRegion(int32_t buffer, uint32_t x, uint32_t y, int32_t sourceformat, uint32_t width,
                         uint32_t height, int32_t, int32_t stride, const void* source) {
    note("grLfbWriteRegion %d %u %u %u %u", buffer, x, y, width, height);
    int32_t pitch = 0;
    uint16_t* pixels = region(buffer, x, y, width, height, &pitch);
    // The sign of stride is tested before the cast, which would turn a negative value into a huge
    // one that passes. Here stride counts bytes, while pitch counts pixels.
    if (pixels == nullptr || source == nullptr || sourceformat != GR_LFB_SRC_FMT_565 || stride < 0 ||
        uint64_t(stride) < uint64_t{width} * 2)
        return 0;
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(pixels + static_cast<size_t>(row) * pitch,
                    static_cast<const uint8_t*>(source) + static_cast<size_t>(row) * stride, width * 2);
    return 1;
}

int32_t grLfbReadRegion(int32_t buffer, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                        uint32_t stride, void* destination) {
    note("grLfbReadRegion %d %u %u %u %u", buffer, x, y, width, height);
    int32_t pitch = 0;
    const uint16_t* pixels = region(buffer, x, y, width, height, &pitch);
    // The null test comes first, so only a width that region() has bounded reaches the product,
    // which then cannot wrap.
    if (pixels == nullptr || destination == nullptr || stride < width * 2) return 0;
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(static_cast<uint8_t*>(destination) + static_cast<size_t>(row) * stride,
                    pixels + static_cast<size_t>(row) * pitch, width * 2);
    return 1;
}
